// SPDX-License-Identifier: GPL-3.0-or-later
// The export sheet: what it suggests, what it writes for each format and scope, a deck as a
// PDF of its slides with their text, and how it fails and recovers.
#include "ui/project/ExportSheet.h"

#include "domain/board/Board.h"
#include "domain/json/JSONValue.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsControls.h"

#include <QtCore/QBuffer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace export_sheet_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Replaces all of the node's properties and does not merge them. The text has to be a valid JSON
// object, as the parsed result is used without a check. The node is taken by value, so calls can
// be nested inside a node list.
BoardNode withProps(BoardNode n, const char* props)
{
    n.props = JSONValue::parse(QByteArrayView(props))->object();
    return n;
}

// A missing program, a run of over 20 seconds, a crash and a non-zero exit code all give a text
// such as "<pdfinfo failed>". The caller's comparison then fails with the program's name in its
// message. Error output is not returned.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so callers check for
// content.
QByteArray fileBytesAt(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers each render when the test says so; the answered pictures are the deck's.
class HeldRenderer final : public SlideWebRenderer {
public:
    // Requests for pictures, each with the callback that is still owed an answer.
    QList<std::pair<SlideRenderKey, std::function<void(std::optional<SlideWebOutput>)>>> held;
    // Answered pictures by their HTML alone; the size, theme and accent play no part.
    QHash<QString, SlideWebOutput> drawn;

    // Nothing is ever ready beforehand, so a caller that needs a slide has to ask for it and wait.
    std::optional<SlideWebOutput> output(const SlideRenderKey&) override { return std::nullopt; }
    void render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done) override
    {
        held.append({key, std::move(done)});
    }
    std::optional<SlideWebOutput> anyOutput(const QString& html, int, int, DeckTheme, DeckAccent) const override
    {
        const auto it = drawn.constFind(html);
        return it == drawn.cend() ? std::nullopt : std::optional<SlideWebOutput>(*it);
    }
    // Requests for PDFs are kept apart from those for pictures, so a test can tell which of the
    // two the export asked for.
    QList<std::pair<SlideRenderKey, std::function<void(std::optional<QByteArray>)>>> printing;
    void pdf(const SlideRenderKey& key, std::function<void(std::optional<QByteArray>)> done) override
    {
        printing.append({key, std::move(done)});
    }
    // Each PDF asked for: one page of the key's design size filled with the colour, with the text.
    void printAll(QColor colour, const QString& text)
    {
        // The list is taken out before any callback runs. A callback that asks for another PDF
        // adds to the new, empty list and not to the one being walked; that request waits for the
        // next call.
        const auto answering = std::exchange(printing, {});
        for (const auto& [key, done] : answering) {
            QByteArray bytes;
            {
                // The painter and the writer end with this inner block, which finishes the PDF.
                // Handing the bytes on before that would pass an incomplete file.
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                QPdfWriter writer(&buffer);
                // At 72 dots per inch one painter unit is one point, so a key of 960 by 540 gives
                // a page of 960 by 540 points that the fill covers fully.
                writer.setResolution(72);
                writer.setPageLayout(QPageLayout(QPageSize(QSizeF(key.width, key.height), QPageSize::Point),
                                                 QPageLayout::Portrait, QMarginsF()));
                QPainter painter(&writer);
                painter.fillRect(QRectF(0, 0, key.width, key.height), colour);
                // Drawn as text, so that pdftotext can find it again in the exported file.
                painter.drawText(QPointF(60, 100), text);
            }
            done(bytes);
        }
    }
    void answerAll(QColor colour)
    {
        const auto answering = std::exchange(held, {});
        for (const auto& [key, done] : answering) {
            SlideWebOutput out;
            out.image = QImage(key.width * key.scale, key.height * key.scale, QImage::Format_RGB32);
            out.image.fill(colour);
            // Stored before the callback runs, so a callback that looks the picture up through
            // anyOutput() finds it.
            drawn.insert(key.html, out);
            done(out);
        }
    }
};

class ExportSheetFixture : public ProjectFixture {
protected:
    // The board file has to be written before loaded() opens the project. The ASSERTs leave only
    // this helper: a test goes on after a failure here, although it is marked as failed.
    void open(const QString& name, const QList<BoardNode>& nodes)
    {
        writeOutside(namedBoard(name, 1, nodes));
        handle = &loaded();
        board = shownBoard(*handle);
        ASSERT_TRUE(board);
        ASSERT_TRUE(out.isValid());
    }
    // Each call replaces the sheet before it, so a reference, button or picker from an earlier
    // sheet must not be used after the next call.
    ExportSheet& sheet(bool selectionOnly = false, std::optional<QUuid> deck = std::nullopt)
    {
        const WindowLayout::ExportRequest request{QUuid::createUuid(), selectionOnly, deck};
        // The layout holds the same request that the sheet gets, so a test can see whether the
        // sheet is still open or has ended it.
        handle->layout().setExportSheet(request);
        made = std::make_unique<ExportSheet>(handle->root(), request);
        // Stands in for the system's save dialog. Each request is noted as "name extension", for
        // example "議事録.csv csv", and an empty `answer` acts as a cancelled dialog.
        made->setSavePanel([this](QWidget*, const QString& name, const QString& extension) -> std::optional<QString> {
            suggested.append(name + QStringLiteral(" ") + extension);
            if (answer.isEmpty())
                return std::nullopt;
            return answer;
        });
        return *made;
    }
    // Null when the sheet has no such button.
    QPushButton* button(const char* name) const { return made->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QString labelText(const char* name) const
    {
        const auto* label = made->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    void TearDown() override
    {
        // The sheet was built on the project's root, so it goes before the base fixture takes the
        // project down.
        made.reset();
        ProjectFixture::TearDown();
    }

    ProjectHandle* handle = nullptr;
    BoardModel* board = nullptr;
    QTemporaryDir out;
    // The path the save panel returns. It has to be set before exportNow().
    QString answer;
    QStringList suggested;
    std::unique_ptr<ExportSheet> made;
};

using ExportSheetTest = ExportSheetFixture;

} // namespace

TEST_F(ExportSheetTest, ADeckIsWrittenAsAPDFOfItsSlidesWithTheirTextAndTheHTMLSlidesPrintedFirst)
{
    // Slide 2 reads first (left); slide 3 is HTML, drawn by the renderer before the pages go.
    open(QStringLiteral("発表"),
         {withProps(frame(1, std::nullopt, Rect(0, 0, 2200, 800)), R"({"deck": true, "title": "四半期の資料"})"),
          withProps(frame(2, 1, Rect(40, 40, 960, 540)), R"({"slide": "16:9"})"),
          withProps(frame(3, 1, Rect(1100, 40, 960, 540)), R"({"slide": "16:9", "html": "<h1>題</h1>"})"),
          withProps(node(21, NodeKind::note, 2, Rect(140, 140, 300, 120)), R"({"text": "売上の見通し"})"),
          frame(9)});
    HeldRenderer renderer;
    // Set before the sheet is made and the export started, so the HTML slide's request lands in
    // this renderer's lists.
    board->setSlideRenderer(&renderer);
    // Deck mode keeps neither the stored format nor the scale.
    preferences.setObject(QStringLiteral("export.format"), JSONValue(QStringLiteral("csv")));
    preferences.setObject(QStringLiteral("export.scale"), JSONValue(1.0));
    // The stored csv format and the scale of 1 are in place before the sheet is made, so the
    // checks below show that a deck ignores them.
    ExportSheet& shown = sheet(false, id(1));
    EXPECT_TRUE(shown.deckMode());
    // The title comes from the deck's properties and the number counts its slides: frames 2 and 3.
    // Frame 9 stands outside the deck and is not counted.
    EXPECT_EQ(labelText("export.deck"), QStringLiteral("四半期の資料（2）"));
    EXPECT_EQ(shown.findChild<SegmentedPicker*>(QStringLiteral("export.format")), nullptr);

    answer = out.filePath(QStringLiteral("deck.pdf"));
    shown.exportNow();
    EXPECT_EQ(suggested, QStringList{QStringLiteral("四半期の資料.pdf pdf")});
    // The HTML slide waits for the web engine's PDF of it; both buttons are off.
    ASSERT_EQ(renderer.printing.size(), 1);
    // Only slide 3 has HTML, so one request is expected. The empty picture list shows that the
    // slide is asked for as a PDF and not as an image.
    EXPECT_EQ(renderer.printing.first().first.html, QStringLiteral("<h1>題</h1>"));
    EXPECT_EQ(renderer.held.size(), 0);
    // Half, with one of the two slides still waiting for its pages.
    EXPECT_EQ(shown.progress(), std::optional<double>(0.5));
    EXPECT_FALSE(button("export.run")->isEnabled());
    EXPECT_FALSE(button("export.cancel")->isEnabled());
    // Escape must not end the request while an export is running, and no file may exist until all
    // slides are ready.
    QTest::keyClick(&shown, Qt::Key_Escape);
    EXPECT_TRUE(handle->layout().exportSheet().has_value());
    EXPECT_FALSE(QFile::exists(answer));

    renderer.printAll(Qt::green, QStringLiteral("Heading"));
    // The renderer's answer leads straight to the finished file: the callback runs inside
    // printAll(), and the result is there when it returns.
    ASSERT_EQ(shown.saved(), std::optional<QString>(answer)) << shown.error().value_or(QString()).toStdString();
    EXPECT_EQ(shown.progress(), std::nullopt);
    EXPECT_EQ(labelText("export.file"), QStringLiteral("deck.pdf"));

    // The page range makes pdfinfo list the size of each page. A slide of 960 by 540 board units
    // becomes a page of 960 by 540 points.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("2"), answer});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  960 x 540 pts"))) << info.toStdString();
    // Both slides keep their text: the note drawn natively, the HTML from the engine's PDF. The writer maps
    // some kanji to their compatibility radicals (見 as ⾒), which the compatible form undoes.
    const QString first = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                            QStringLiteral("1"), answer, QStringLiteral("-")})
                              .normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(first.contains(QStringLiteral("売上の見通し"))) << first.toStdString();
    const QString web = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                          QStringLiteral("2"), answer, QStringLiteral("-")});
    // An exact match, so the engine's text has to be on the page once and with nothing beside it.
    // Trimming takes off the form feed pdftotext puts after a page.
    EXPECT_EQ(web.trimmed(), QStringLiteral("Heading"));
    const QString prefix = out.filePath(QStringLiteral("page"));
    // At 72 dots per inch one pixel is one point, so the picture is 960 by 540. pdftoppm adds the
    // page number to the prefix, which gives "page-2.png".
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("2"),
                                     QStringLiteral("-l"), QStringLiteral("2"), QStringLiteral("-png"), answer, prefix});
    const QImage second(prefix + QStringLiteral("-2.png"));
    ASSERT_FALSE(second.isNull());
    // The middle of the slide, well away from the heading at (60, 100), has the fill's green. The
    // tolerance leaves room for small colour differences from the conversion.
    EXPECT_LT(test::distance(test::pixel(second, 480, 270), QColor(Qt::green)), 16);

    // Return presses 閉じる, which ends the request.
    QTest::keyClick(&shown, Qt::Key_Return);
    EXPECT_FALSE(handle->layout().exportSheet().has_value());
}

TEST(ExportSheetFolder, TheSaveDialogStartsInTheProjectNeverInTheWorkingFolder)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    EXPECT_EQ(ExportSheet::saveFolder(project.path()), project.path());
    const QString gone = project.path() + QStringLiteral("/gone");
    // Both a folder that does not exist and an empty path have to lead to some existing folder
    // other than the current one. An existing project folder is returned unchanged.
    for (const QString& root : {gone, QString()}) {
        const QString folder = ExportSheet::saveFolder(root);
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_NE(folder, QDir::currentPath()) << "a dialog without a folder opens in the working folder";
    }
}

TEST_F(ExportSheetTest, TheButtonsReadAtTheSheetsSizeNotTheDesktopsLargerDefault)
{
    open(QStringLiteral("ボード"), {node(1, NodeKind::note, std::nullopt, Rect(0, 0, 100, 100))});
    const QFont appFont = QApplication::font();
    QFont large = appFont;
    large.setPointSizeF(20);
    // The large font is in force only while the sheet is built and is put back at once, so later
    // tests are not affected. Buttons that took the application's font would come out at 20 points
    // here.
    QApplication::setFont(large);
    ExportSheet& made = sheet();
    QApplication::setFont(appFont);
    // All three buttons exist from the start, the closing one too, although it is shown only after
    // a save.
    for (const char* name : {"export.cancel", "export.run", "export.close"}) {
        const QPushButton* b = made.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(b->font().pointSizeF(), Theme::font(13).pointSizeF()) << name;
    }
}

// A second click lands where the first did: choosing another format moves neither button,
// whatever its explanation and options. The saved state's mark is a tick on a disc.
TEST_F(ExportSheetTest, TheButtonsKeepTheirPlacesAcrossFormatsAndTheSavedMarkIsATick)
{
    open(QStringLiteral("ボード"), {node(1, NodeKind::note, std::nullopt, Rect(0, 0, 100, 100))});
    ExportSheet& shown = sheet();
    // The sheet has to be shown for its layout to run; the places of the buttons mean nothing
    // before that.
    shown.show();
    auto* formats = shown.findChild<SegmentedPicker*>(QStringLiteral("export.format"));
    ASSERT_TRUE(formats);
    const auto places = [&] {
        // Lets the layout that follows a click finish, so that the new places are read and not the
        // old ones.
        QApplication::processEvents();
        return std::pair{button("export.run")->mapTo(&shown, QPoint()), button("export.cancel")->mapTo(&shown, QPoint())};
    };
    formats->button(0)->click();
    const auto first = places();
    // The picker's buttons stand in the order of allFormats, so one index serves both. Every
    // format is compared with the places measured for the first.
    for (int i = 0; i < int(std::size(BoardExport::allFormats)); ++i) {
        formats->button(i)->click();
        EXPECT_EQ(places(), first) << ExportSheet::label(BoardExport::allFormats[i]).toStdString();
    }

    const QColor done(52, 168, 83);
    const QImage mark = ExportSheet::doneMark(done, 16, 2).toImage();
    int disc = 0, tick = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x) {
            const QColor c = mark.pixelColor(x, y);
            // Only fully opaque pixels of exactly this colour count, so the smoothed edges of the
            // disc and the tick fall in neither sum.
            disc += c.alpha() == 255 && c.rgb() == done.rgb() ? 1 : 0;
            tick += c.alpha() == 255 && c.red() > 240 && c.green() > 240 && c.blue() > 240 ? 1 : 0;
        }
    // The limits grow with the picture. One of 32 by 32 has 1024 pixels, so the disc needs more
    // than 341 of them and the tick more than 51.
    EXPECT_GT(disc, mark.width() * mark.height() / 3) << "a disc of the colour";
    EXPECT_GT(tick, mark.width() * mark.height() / 20) << "a white tick inside it";
    const auto* label = shown.findChild<QLabel*>(QStringLiteral("export.savedMark"));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->pixmap().isNull());
}

TEST_F(ExportSheetTest, EachTextFormatSuggestsItsNameAndWritesItsBytesForTheChosenScope)
{
    // Note 11 is the one selected in every case and note 12 never is, so the text "別案" in a file
    // shows that the whole board was written.
    open(QStringLiteral("議事録"), {withProps(node(11, NodeKind::note, std::nullopt, Rect(0, 0, 200, 100)), R"({"text": "アイデア"})"),
                                    withProps(node(12, NodeKind::note, std::nullopt, Rect(300, 0, 200, 100)), R"({"text": "別案"})")});
    const struct {
        const char* stored;
        bool selection;
        const char* name;
        // The CSV cases expect the UTF-8 byte order mark, the Markdown ones the board's name as a
        // heading, even for a selection, and the JSON one an object.
        const char* starts; // the file's first bytes
        bool hasOther;      // whether the unselected note is written
    } cases[] = {
        {"csv", true, "議事録（選んだ物）.csv csv", "\xEF\xBB\xBF", false},
        {"csv", false, "議事録.csv csv", "\xEF\xBB\xBF", true},
        {"markdown", false, "議事録.md md", "# 議事録", true},
        {"markdown", true, "議事録（選んだ物）.md md", "# 議事録", false},
        {"json", false, "議事録.json json", "{", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.selection ? " selection" : " board"));
        board->setSelection({id(11)});
        // Stored before the sheet is made, which takes its format from the preferences; no button
        // has to be clicked.
        preferences.setObject(QStringLiteral("export.format"), JSONValue(QString::fromLatin1(c.stored)));
        ExportSheet& shown = sheet(c.selection);
        EXPECT_EQ(shown.selectionOnly(), c.selection);
        // The list belongs to the fixture and would otherwise still hold the names from earlier
        // cases.
        suggested.clear();
        // Takes the part before the space, so "議事録.csv csv" gives the file name "議事録.csv". The
        // names in the table must therefore have no space of their own.
        answer = out.filePath(QString::fromUtf8(c.name).section(u' ', 0, 0));
        shown.exportNow();
        EXPECT_EQ(suggested, QStringList{QString::fromUtf8(c.name)});
        ASSERT_EQ(shown.saved(), std::optional<QString>(answer)) << shown.error().value_or(QString()).toStdString();
        const QByteArray bytes = fileBytesAt(answer);
        EXPECT_TRUE(bytes.startsWith(c.starts)) << bytes.left(40).toStdString();
        EXPECT_TRUE(bytes.contains(QStringLiteral("アイデア").toUtf8()));
        EXPECT_EQ(bytes.contains(QStringLiteral("別案").toUtf8()), c.hasOther);
        // The success view stands in for the options.
        EXPECT_FALSE(button("export.run")->isVisibleTo(&shown));
        // isVisibleTo() is used because the sheet itself is never shown in this test, and
        // isVisible() would be false for all its buttons.
        EXPECT_TRUE(button("export.close")->isVisibleTo(&shown));
    }
}

TEST_F(ExportSheetTest, TheScopeTheFormatAndTheScaleFollowTheBoardAndTheStoredChoices)
{
    open(QStringLiteral("空"), {});
    // No node: nothing to export, and a selection request falls back to the whole board.
    ExportSheet& empty = sheet(true);
    // A selection was asked for on a board with no nodes. The sheet switches to the whole board,
    // locks the scope and counts 0 selected items.
    EXPECT_FALSE(button("export.run")->isEnabled());
    EXPECT_FALSE(empty.selectionOnly());
    EXPECT_FALSE(empty.findChild<SegmentedPicker*>(QStringLiteral("export.scope"))->isEnabled());
    EXPECT_EQ(empty.findChild<SegmentedPicker*>(QStringLiteral("export.scope"))->button(1)->text(),
              QStringLiteral("選んだ物（0）"));
    // A deck id that names no node gives the ordinary sheet.
    EXPECT_FALSE(sheet(false, QUuid::createUuid()).deckMode());

    // A stored value that is no format acts as PNG; choosing a text format hides the scale
    // and is stored for the next sheet.
    preferences.setObject(QStringLiteral("export.format"), JSONValue(QStringLiteral("tiff")));
    ExportSheet& shown = sheet();
    EXPECT_EQ(shown.format(), BoardExport::Format::png);
    // The scale without a stored choice.
    EXPECT_EQ(shown.scale(), 2);
    auto* formats = shown.findChild<SegmentedPicker*>(QStringLiteral("export.format"));
    auto* scales = shown.findChild<SegmentedPicker*>(QStringLiteral("export.scale"));
    EXPECT_EQ(formats->selected(), 0);
    EXPECT_TRUE(scales->isVisibleTo(&shown));
    // Button 3 is CSV. The choice is stored at the click, with no export needed.
    formats->button(3)->click();
    EXPECT_EQ(preferences.stringValue(QStringLiteral("export.format")), std::optional<QString>(QStringLiteral("csv")));
    EXPECT_FALSE(scales->isVisibleTo(&shown));
    formats->button(1)->click();
    // The scale's buttons stand for 1, 2 and 3, so button 2 stores a scale of 3. PDF was chosen
    // first because its scale picker is visible again.
    scales->button(2)->click();
    // Each call makes a new sheet, so these values can only come from the preferences. The pickers
    // found above went with the old sheet, which is why the next check looks its picker up again.
    EXPECT_EQ(sheet().scale(), 3);
    EXPECT_EQ(sheet().format(), BoardExport::Format::pdf);
    EXPECT_EQ(made->findChild<SegmentedPicker*>(QStringLiteral("export.scale"))->selected(), 2);
}

TEST_F(ExportSheetTest, AFailedExportShowsWhyKeepsItsOptionsAndACancelledPanelClearsTheMessage)
{
    // Frame 5 is a deck with neither a title nor slides; it is used only at the end.
    open(QStringLiteral("議事録"), {withProps(node(11, NodeKind::note, std::nullopt, Rect(0, 0, 200, 100)), R"({"text": "アイデア"})"),
                                    withProps(frame(5, std::nullopt, Rect(0, 400, 800, 600)), R"({"deck": true})")});
    preferences.setObject(QStringLiteral("export.format"), JSONValue(QStringLiteral("markdown")));
    ExportSheet& shown = sheet();
    // The parent folders do not exist, so the write fails. The message names just the file,
    // "x.md", and not its path.
    answer = out.filePath(QStringLiteral("no/such/folder/x.md"));
    shown.exportNow();
    EXPECT_EQ(shown.saved(), std::nullopt);
    EXPECT_EQ(shown.error(), std::optional<QString>(QStringLiteral("「x.md」を保存できませんでした")));
    EXPECT_EQ(labelText("export.error"), QStringLiteral("「x.md」を保存できませんでした"));
    // Still enabled, so the person can try again with another place or format.
    EXPECT_TRUE(button("export.run")->isEnabled());

    // The picture formats without a canvas to draw with say so, and draw nothing.
    preferences.setObject(QStringLiteral("export.format"), JSONValue(QStringLiteral("pdf")));
    answer = out.filePath(QStringLiteral("x.pdf"));
    // The sheet was made with Markdown stored, yet it exports as PDF now: it follows the stored
    // format as it stands when asked. No capture function was set on the root, so there is nothing
    // to take a picture with.
    shown.exportNow();
    EXPECT_TRUE(shown.error().has_value());
    EXPECT_EQ(shown.progress(), std::nullopt);
    EXPECT_FALSE(QFile::exists(answer));

    // A cancelled panel removes the message and changes nothing else.
    answer.clear();
    // The empty answer acts as a cancelled dialog. The earlier error goes, and the format stays
    // PDF.
    shown.exportNow();
    EXPECT_EQ(shown.error(), std::nullopt);
    EXPECT_EQ(shown.saved(), std::nullopt);
    EXPECT_EQ(shown.format(), BoardExport::Format::pdf);

    // An untitled deck without slides writes nothing and says why.
    ExportSheet& deck = sheet(false, id(5));
    // A deck without a title goes by the general name for a frame, with 0 slides counted.
    EXPECT_EQ(labelText("export.deck"), QStringLiteral("フレーム（0）"));
    answer = out.filePath(QStringLiteral("deck.pdf"));
    suggested.clear();
    deck.exportNow();
    // The save panel is asked first, and only then is the deck found to be empty, so a name is
    // suggested although no file follows.
    EXPECT_EQ(suggested, QStringList{QStringLiteral("フレーム.pdf pdf")});
    EXPECT_EQ(deck.error(), std::optional<QString>(QStringLiteral("書き出す物がありません")));
    EXPECT_FALSE(QFile::exists(answer));
}


TEST_F(ExportSheetTest, PicturesAreCapturedOverTheScopedContentWithItsMarginAndAPDFPageRoundedOut)
{
    open(QStringLiteral("図"), {frame(11, std::nullopt, Rect(0.3, 0, 100.4, 50)),
                                withProps(node(12, NodeKind::note, std::nullopt, Rect(500, 500, 100, 100)), R"({"text": "b"})")});
    QList<std::pair<Rect, double>> asked;
    // Stands in for the canvas: it notes what was asked and answers at once with a blue picture of
    // the size a real capture would have.
    handle->root().setBoardCapture([&asked](const Rect& bounds, double scale, double margin, RenderReply reply) {
        asked.append({bounds, scale});
        EXPECT_EQ(margin, 32);
        // For the frame that is 100.4 + 64 = 164.4 by 114 units. At scale 3 this makes 493.2,
        // rounded up to 494 pixels, by 342.
        QImage image(int(std::ceil((bounds.width() + 2 * margin) * scale)), int(std::ceil((bounds.height() + 2 * margin) * scale)),
                     QImage::Format_RGB32);
        image.fill(Qt::blue);
        reply(image);
    });
    // Only frame 11 is selected. The note at (500, 500) would stretch the bounds far beyond the
    // frame if it were counted.
    board->setSelection({id(11)});
    preferences.setObject(QStringLiteral("export.scale"), JSONValue(3.0));
    for (const char* format : {"pdf", "png"}) {
        SCOPED_TRACE(format);
        preferences.setObject(QStringLiteral("export.format"), JSONValue(QString::fromLatin1(format)));
        ExportSheet& shown = sheet(true);
        answer = out.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
        shown.exportNow();
        ASSERT_EQ(shown.saved(), std::optional<QString>(answer)) << shown.error().value_or(QString()).toStdString();
        ASSERT_FALSE(asked.isEmpty());
        // The bounds come without the margin, which is passed on its own, and with their fractions
        // unrounded. The list grows over both formats, so the last entry belongs to the current
        // one.
        EXPECT_EQ(asked.last().first, Rect(0.3, 0, 100.4, 50));
        EXPECT_EQ(asked.last().second, 3);
    }
    // The one page is the content grown by 32 points and rounded out to whole points.
    const QString info = run(QStringLiteral("pdfinfo"), {out.filePath(QStringLiteral("picture.pdf"))});
    // 164.4 points round out to 165, while the height of 50 + 64 = 114 is already whole. The scale
    // of 3 sharpens the picture but does not enlarge the page.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       165 x 114 pts"))) << info.toStdString();
    // Reading the file back shows that it is a valid picture; a broken or missing one would have a
    // width of 0.
    EXPECT_TRUE(QImage(out.filePath(QStringLiteral("picture.png"))).size().width() > 0);
}

} // namespace export_sheet_tests
