// SPDX-License-Identifier: GPL-3.0-or-later
// A deck written as a PDF: a page per slide in reading order, sized to the slide, with the
// slide's nodes drawn on it and the model as it was.
#include "ui/slides/DeckPDF.h"

#include "models/board/BoardModelTestSupport.h"
#include "services/tools/SlideWebRenderer.h"
#include "services/platform/FakeClock.h"
#include "ui/UiTestSupport.h"
#include "ui/canvas/BoardImageCapture.h"
#include "ui/canvas/CanvasTestSupport.h"
#include "ui/slides/PDFPages.h"

#include <QtCore/QBuffer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace deck_pdf_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Writes decks as PDF files and judges them from outside with pdfinfo, pdftotext, pdftoppm and
// pdfimages; PDFPages is also tried directly on documents put together byte by byte. pdfOf makes
// source PDFs, small renderers stand in for the web engine and capture callbacks for the canvas,
// each with its own colour or text, so a page's pixels and words tell which way it was made. Tests
// whose parts all reply at once go through written; those that may have to wait call
// DeckPDF::write themselves and keep the answer in an optional until it arrives.
BoardNode withProps(BoardNode n, JSONObject props)
{
    n.props = std::move(props);
    return n;
}

// Gives an empty string when the program does not start or end within 20 seconds. Nothing is
// reported here; it is the caller's comparison of the text or image that fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Pages of the app's PDF writer, each with its text in black on a filled background.
QByteArray pdfOf(const QList<std::pair<QString, QColor>>& pages, QSizeF size = {960, 540})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch a painter unit is one point, so the sizes and positions below are in the
    // same units as the page.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The writer opens with its first page in place, so only later pages ask for a new one;
        // calling newPage every time would put a blank page in front.
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRectF(QPointF(0, 0), size), pages[i].second);
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("Sans"), 24));
        painter.drawText(QPointF(40, 80), pages[i].first);
    }
    // Ending the painter finishes the document in the buffer. Bytes returned before that would
    // lack the cross-reference table and trailer.
    painter.end();
    return bytes;
}

// First and last page are the same number, so only this page's text comes back. The compatibility
// normalization turns radicals that the font map may name into the ordinary ideographs.
QString textOf(const QString& path, int page)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), path, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_KC);
}

// Renders a single page at 72 dpi, where one pixel is one point, so callers can sample at slide
// coordinates. The result is a null image when pdftoppm wrote no file.
QImage pageImage(const QString& path, int page, const QString& prefix)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), path, prefix});
    QImage image(prefix + QStringLiteral("-") + QString::number(page) + QStringLiteral(".png"));
    // pdftoppm may pad the number in the file name with a zero, so page 3 can be in page-3.png or
    // page-03.png.
    if (image.isNull())
        image = QImage(prefix + QStringLiteral("-0") + QString::number(page) + QStringLiteral(".png"));
    return image;
}

// Answers each PDF asked for with the one made for its fragment, or nothing.
class PrintingRenderer final : public SlideWebRenderer {
public:
    QHash<QString, QByteArray> printed;
    QStringList asked;
    std::optional<SlideWebOutput> output(const SlideRenderKey&) override { return std::nullopt; }
    void render(const SlideRenderKey&, std::function<void(std::optional<SlideWebOutput>)> done) override
    {
        done(std::nullopt);
    }
    // The request is noted before the lookup, so asked also holds HTML for which there is no PDF.
    // The reply comes before this returns, which is what lets written expect an answer at once.
    void pdf(const SlideRenderKey& key, std::function<void(std::optional<QByteArray>)> done) override
    {
        asked.append(key.html);
        const auto it = printed.constFind(key.html);
        done(it == printed.cend() ? std::nullopt : std::optional(*it));
    }
};

// The pages written, or 0 with the reason printed.
int count(const Expected<int, QString>& result)
{
    if (!result)
        ADD_FAILURE() << result.error().toStdString();
    return result ? *result : 0;
}

// Runs the writer with a capture scale of 3 and hands back its answer. The callbacks write to
// locals and the caller's list by reference, which holds because the reply is expected before
// write returns. If none came, the failure is recorded and an error value returned, so a caller
// can still read the result without touching an empty optional.
Expected<int, QString> written(BoardModel& model, const QUuid& deck, const QString& path, DeckPDF::Capture capture = {},
                               QList<double>* progress = nullptr)
{
    std::optional<Expected<int, QString>> answer;
    DeckPDF::write(model, deck, path, 3, std::move(capture), [progress](double share) {
        if (progress)
            progress->append(share);
    }, [&answer](Expected<int, QString> result) { answer = std::move(result); });
    EXPECT_TRUE(answer.has_value()) << "the writer answers at once when nothing waits";
    if (!answer)
        return unexpected(QStringLiteral("<no answer>"));
    return *answer;
}

} // namespace

TEST(DeckPDFPages, EachSlideIsAPageOfItsSizeDrawnWithItsNodes)
{
    // Slide 3 reads before slide 2 (it lies to the left); the second is 4:3 with a fractional edge.
    auto model = makeModel(board({withProps(frame(1, std::nullopt, Rect(0, 0, 3000, 1000)), {{"deck", true}, {"title", "資料"}}),
                                  withProps(frame(2, 1, Rect(1100, 40, 800, 600.5)), {{"slide", "4:3"}}),
                                  withProps(frame(3, 1, Rect(40, 40, 960, 540)), {{"slide", "16:9"}}),
                                  node(31, NodeKind::note, 3, Rect(140, 140, 200, 100)), frame(9)}));
    // The note is selected so that the two checks after the write can tell whether drawing
    // disturbed the selection or left the model exporting.
    model->setSelection({id(31)});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deck.pdf"));
    ASSERT_EQ(count(written(*model, id(1), path)), 2);
    EXPECT_EQ(model->selection(), QList<QUuid>{id(31)});
    EXPECT_FALSE(model->exporting());

    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("2"), path});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  960 x 540 pts"))) << info.toStdString();
    // The slide of 800 by 600.5 has a page 601 points high: the fraction is not cut off, which
    // would lose the slide's lower edge.
    EXPECT_TRUE(info.contains(QStringLiteral("Page    2 size:  800 x 601 pts"))) << info.toStdString();

    // At 72 dpi a point is a pixel: the note sits 100 points into the first page.
    const QString prefix = folder.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), path, prefix});
    const QImage first(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(960, 540));
    // The slide starts at (40, 40) and the note at (140, 140), so on the page the note covers 100
    // to 300 across and 100 to 200 down. (200, 190) is inside it near the lower edge; the two
    // points at height 450 are both bare slide and must match.
    EXPECT_GT(test::distance(test::pixel(first, 200, 190), QColor(Qt::white)), 20);
    EXPECT_LT(test::distance(test::pixel(first, 700, 450), test::pixel(first, 650, 450)), 8);

    // What is no deck, or a deck without slides, writes nothing.
    EXPECT_EQ(written(*model, id(9), folder.filePath(QStringLiteral("none.pdf"))).error(), QStringLiteral("書き出す物がありません"));
    // Node 3 is a slide, not a deck. Being inside a deck is not enough to be written as one.
    EXPECT_FALSE(written(*model, id(3), folder.filePath(QStringLiteral("slide.pdf"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("none.pdf"))));
}

TEST(DeckPDFPages, TextStaysTextFromShownPagesAndTheWebEnginesPDFAndTheRestIsCapturedFromTheCanvas)
{
    QTemporaryDir root;
    {
        QFile handout(root.filePath(QStringLiteral("handout.pdf")));
        ASSERT_TRUE(handout.open(QIODevice::WriteOnly));
        // A portrait page shown on a landscape slide: centred, white either side.
        handout.write(pdfOf({{QStringLiteral("first"), Qt::yellow}, {QStringLiteral("handout two"), Qt::cyan}}, {400, 540}));
    }
    QImage png(10, 10, QImage::Format_RGB32);
    png.fill(Qt::magenta);
    ASSERT_TRUE(png.save(root.filePath(QStringLiteral("photo.png"))));

    // Makes a 16:9 slide inside deck 1. The callers place them 1000 apart on one line, so reading
    // order is number order and node n becomes page n - 1.
    const auto slideAt = [](int n, double x, JSONObject props) {
        props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
        return withProps(frame(n, 1, Rect(x, 0, 960, 540)), std::move(props));
    };
    // One slide for each way a page can be made: 2 is printable HTML, 3 is HTML under a note, 4 is
    // a page the handout has, 5 one it lacks, 6 a plain picture, 7 HTML with no PDF to be had, and
    // 8 has both HTML and an image, where the HTML is expected to win.
    auto model = std::make_unique<BoardModel>(
        board({withProps(frame(1, std::nullopt, Rect(0, 0, 12000, 1000)), {{"deck", true}}),
               slideAt(2, 0, {{"html", "<h1>web</h1>"}}),
               slideAt(3, 1000, {{"html", "<h1>web under a note</h1>"}}), node(31, NodeKind::note, 3, Rect(1100, 100, 200, 100)),
               slideAt(4, 2000, {{"image", "handout.pdf"}, {"page", 2}}),
               slideAt(5, 3000, {{"image", "handout.pdf"}, {"page", 3}}),
               slideAt(6, 4000, {{"image", "photo.png"}}),
               slideAt(7, 5000, {{"html", "<h1>not printed</h1>"}}),
               slideAt(8, 6000, {{"html", "<h1>web</h1>"}, {"image", "handout.pdf"}})}),
        model_test::person, root.path(), QStringList{});
    PrintingRenderer renderer;
    renderer.printed.insert(QStringLiteral("<h1>web</h1>"), pdfOf({{QStringLiteral("webtext"), Qt::green}}));
    model->setSlideRenderer(&renderer);
    QList<Rect> captured;
    // Stands in for the canvas: a 960 by 540 frame at scale 3 becomes a blue picture of 2880 by
    // 1620. Blue is used by no other source, so a blue page is a captured one. It replies before
    // returning, as written requires.
    const auto capture = [&captured](const Rect& frame, double scale, RenderReply reply) {
        captured.append(frame);
        EXPECT_EQ(scale, 3);
        QImage shot(int(frame.width() * scale), int(frame.height() * scale), QImage::Format_RGB32);
        shot.fill(Qt::blue);
        reply(shot);
    };
    const QString path = root.filePath(QStringLiteral("deck.pdf"));
    QList<double> progress;
    ASSERT_EQ(count(written(*model, id(1), path, capture, &progress)), 7);
    // One report for each finished page, in equal steps whether the page was copied or captured,
    // and exactly 1 at the end.
    EXPECT_EQ(progress, (QList<double>{1.0 / 7, 2.0 / 7, 3.0 / 7, 4.0 / 7, 5.0 / 7, 6.0 / 7, 1.0}));
    // A note over HTML, a page the file lacks, a picture and HTML the engine cannot print.
    EXPECT_EQ(captured, (QList<Rect>{Rect(1000, 0, 960, 540), Rect(3000, 0, 960, 540), Rect(4000, 0, 960, 540),
                                     Rect(5000, 0, 960, 540)}));
    // Slide 3 is missing from the list: with a note on top its HTML is captured without asking for
    // a PDF. The HTML shared by slides 2 and 8 is asked for once for each.
    EXPECT_EQ(renderer.asked, (QStringList{QStringLiteral("<h1>web</h1>"), QStringLiteral("<h1>not printed</h1>"),
                                           QStringLiteral("<h1>web</h1>")}));

    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("7"), path});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           7"))) << info.toStdString();
    EXPECT_EQ(info.count(QStringLiteral("size:  960 x 540 pts")), 7) << info.toStdString();
    struct Page {
        int number;
        const char* text; // nothing: a captured picture
        QColor middle;
    };
    const QString prefix = root.filePath(QStringLiteral("page"));
    for (const Page& p : {Page{1, "webtext", Qt::green}, Page{2, nullptr, Qt::blue}, Page{3, "handout two", Qt::cyan},
                          Page{4, nullptr, Qt::blue}, Page{5, nullptr, Qt::blue}, Page{6, nullptr, Qt::blue},
                          Page{7, "webtext", Qt::green}}) {
        const QString text = textOf(path, p.number).trimmed();
        if (p.text)
            EXPECT_EQ(text, QString::fromUtf8(p.text)) << p.number;
        else
            EXPECT_TRUE(text.isEmpty()) << p.number << " " << text.toStdString();
        const QImage image = pageImage(path, p.number, prefix);
        ASSERT_EQ(image.size(), QSize(960, 540)) << p.number;
        // (480, 400) lies well below the text line at 80 and inside the narrow handout page, which
        // spans 280 to 680, so the sample is plain background on every page.
        EXPECT_LT(test::distance(test::pixel(image, 480, 400), p.middle), 16) << p.number;
    }
    // The 400-wide page sits in the middle: 280 points of white either side.
    const QImage shown = pageImage(path, 3, prefix);
    // The three samples stand 10 points from the edges at 280 and 680: outside, inside, outside. A
    // page stretched to the slide or pushed to one side would fail at least one.
    EXPECT_LT(test::distance(test::pixel(shown, 270, 270), QColor(Qt::white)), 8);
    EXPECT_LT(test::distance(test::pixel(shown, 290, 270), QColor(Qt::cyan)), 16);
    EXPECT_LT(test::distance(test::pixel(shown, 690, 270), QColor(Qt::white)), 8);

    // Without a canvas to capture from, nothing is written.
    QFile::remove(path);
    // Four of the slides need a capture, so without one the whole deck is refused, although the
    // others could be made. The earlier file was removed first, otherwise the check on the path
    // would prove nothing.
    EXPECT_EQ(written(*model, id(1), path).error(), message(BoardExportError::noWindow));
    EXPECT_FALSE(QFile::exists(path));
    const auto refusing = [](const Rect&, double, RenderReply reply) { reply(unexpected(QStringLiteral("busy"))); };
    // The capture's own message becomes the writer's error, and no partly written file stays
    // behind.
    EXPECT_EQ(written(*model, id(1), path, refusing).error(), QStringLiteral("busy"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(DeckPDFPages, ANativeSlidesTextExtractsAsTyped)
{
    // Noto's CJK faces draw a Kangxi radical and its ideograph with one glyph (⼆ and 二, ⽂ and 文,
    // ⼈ and 人), so a text map built from the glyphs alone names the radical.
    const QString typed = QStringLiteral("二枚目の字 文と人 ABC");
    auto model = makeModel(board({withProps(frame(1, std::nullopt, Rect(0, 0, 2000, 1000)), {{"deck", true}}),
                                  withProps(frame(2, 1, Rect(40, 40, 960, 540)), {{"slide", "16:9"}}),
                                  withProps(node(21, NodeKind::text, 2, Rect(100, 100, 700, 80)), {{"text", typed}})}));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deck.pdf"));
    ASSERT_EQ(count(written(*model, id(1), path)), 1);
    // The text is deliberately not normalized as in textOf: that would turn a radical into its
    // ideograph and hide the very difference tested here. Only white space is tidied, such as the
    // form feed pdftotext puts after a page.
    const QString extracted = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).simplified();
    EXPECT_EQ(extracted, typed) << extracted.toStdString();
}

// A document of these objects, numbered from 1, with its cross-reference table.
QByteArray handMade(const QList<QByteArray>& objects)
{
    QByteArray out("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte where "N 0 obj" begins, as the
        // table needs. The header is 9 bytes long, so object 1 is at offset 9.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = out.size();
    // The table has one entry more than there are objects, because entry 0 heads the free list.
    // Three objects give "0 4".
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An entry is exactly 20 bytes, counting the space before the line break, and its offset is
    // padded to ten digits: 9 becomes 0000000009. Readers find an entry by multiplying, so a
    // shorter one would shift those after it.
    for (const qsizetype at : offsets)
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    return out + "trailer\n<</Root 1 0 R>>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
}

// A page drawing with this many objects laid over each other: each from the second on starts
// inside the one before, every one a string to the same end.
QByteArray laidOver(int count)
{
    QByteArray out("%PDF-1.4\n");
    QList<qsizetype> offsets;
    // Notes the offset and opens an object but does not close it; the caller adds the body. That
    // split is what allows the objects from 4 on to be left open.
    const auto begin = [&](int number) {
        offsets.append(out.size());
        out += QByteArray::number(number) + " 0 obj ";
    };
    begin(1);
    out += "<</Type /Catalog /Pages 2 0 R>>\nendobj\n";
    begin(2);
    out += "<</Type /Pages /Kids [3 0 R] /Count 1>>\nendobj\n";
    begin(3);
    out += "<</Type /Page /MediaBox [0 0 10 10] /Resources <<";
    // The page's resources refer to every one of these objects, so taking the page means following
    // them all.
    for (int i = 4; i < 4 + count; ++i)
        out += "/S" + QByteArray::number(i) + ' ' + QByteArray::number(i) + " 0 R ";
    out += ">> >>\nendobj\n";
    // Each object opens a hex string and none is closed until the single "00>" after the loop.
    // With a count of 2 the file holds "4 0 obj <5 0 obj <00>", so object 4 runs across the whole
    // of object 5. With 2000, the openings take about 23 kB, and a copy of each object up to the
    // common end would add up to more than 20 MB.
    for (int i = 4; i < 4 + count; ++i) {
        begin(i);
        out += '<';
    }
    out += "00>\nendobj\n";
    const qsizetype table = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype at : offsets)
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    return out + "trailer\n<</Root 1 0 R>>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
}

TEST(DeckPDFPages, HostileDocumentsAreReadWithinBounds)
{
    // handMade numbers objects by their place in the list, so the catalog must come first and the
    // page tree second for the references "2 0 R" and "3 0 R" to hold.
    const QByteArray catalog = "<</Type /Catalog /Pages 2 0 R>>";
    const QByteArray pages = "<</Type /Pages /Kids [3 0 R] /Count 1>>";
    // A stream whose length is itself: its contents read as missing, the page still comes.
    EXPECT_TRUE(PDFPages::take(handMade({catalog, pages, "<</Type /Page /MediaBox [0 0 10 10] /Contents 4 0 R>>",
                                         "<</Length 4 0 R>>\nstream\nq Q\nendstream"}),
                               1));
    // A chain of lengths each waiting on the next, and a count past any number.
    QList<QByteArray> chain{catalog, "<</Type /Pages /Kids [3 0 R] /Count 1e300>>",
                            "<</Type /Page /MediaBox [0 0 10 10] /Contents 4 0 R>>"};
    // Objects 4 to 2999 each take their length from the next one, and the "0" appended afterwards
    // is object 3000, where the chain ends. Reading the length of object 4 therefore leads through
    // nearly 3000 others, and the page must still be found.
    for (int i = 4; i < 3000; ++i)
        chain.append("<</Length " + QByteArray::number(i + 1) + " 0 R>>\nstream\nendstream");
    chain.append("0");
    EXPECT_TRUE(PDFPages::take(handMade(chain), 1));
    // A page tree that holds itself.
    EXPECT_FALSE(PDFPages::take(handMade({catalog, "<</Type /Pages /Kids [2 0 R] /Count 1>>"}), 1));
    // A length past the end of the file.
    EXPECT_TRUE(PDFPages::take(handMade({catalog, pages, "<</Type /Page /MediaBox [0 0 10 10] /Contents 4 0 R>>",
                                         "<</Length 1e300>>\nstream\nendstream"}),
                               1));

    // Numbers that are none, which Qt reads "nan" as: the stream reads as missing, the branch
    // holds no page and the crop box is not one. Corners too far apart give no size either.
    const struct {
        const char* what;
        // In the "count" case the tree names object 4, the branch with the bad count, before
        // object 3. The expected width of 20 shows that the branch was passed over and the real
        // page after it still counted as page 1.
        QList<QByteArray> objects;
        // Nothing means the document has to be refused. The corners at -1e308 and 1e308 are 2e308
        // apart, more than a double can hold, so the width would be infinite.
        std::optional<QSizeF> size;
    } numbers[] = {
        {"length",
         {catalog, pages, "<</Type /Page /MediaBox [0 0 10 10] /Contents 4 0 R>>",
          "<</Length nan>>\nstream\nq Q\nendstream"},
         QSizeF(10, 10)},
        {"count",
         {catalog, "<</Type /Pages /Kids [4 0 R 3 0 R] /Count 1>>", "<</Type /Page /MediaBox [0 0 20 10]>>",
          "<</Type /Pages /Kids [] /Count nan>>"},
         QSizeF(20, 10)},
        {"crop box", {catalog, pages, "<</Type /Page /MediaBox [0 0 10 10] /CropBox [0 0 nan 5]>>"}, QSizeF(10, 10)},
        {"media box", {catalog, pages, "<</Type /Page /MediaBox [-1e308 0 1e308 10]>>"}, std::nullopt},
    };
    for (const auto& c : numbers) {
        const std::optional<PDFPages::Page> page = PDFPages::take(handMade(c.objects), 1);
        // The page is reduced to an optional size, so a refused document and a wrong size are
        // caught by the same comparison.
        EXPECT_EQ(page ? std::optional(page->size()) : std::nullopt, c.size) << c.what;
    }

    // Objects laid over each other would each copy most of the file: past reading the whole
    // file once, the document is refused. Fewer than that read as they are.
    EXPECT_FALSE(PDFPages::take(laidOver(2000), 1));
    EXPECT_TRUE(PDFPages::take(laidOver(2), 1));
}

TEST(DeckPDFPages, PagesAreTakenFromReadableDocumentsOnly)
{
    const QByteArray two = pdfOf({{QStringLiteral("one"), Qt::white}, {QStringLiteral("two"), Qt::white}}, {300, 200});
    const std::optional<PDFPages::Page> second = PDFPages::take(two, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), QSizeF(300, 200));
    // The replacement is as long as the original, so every offset stays right and only the table's
    // keyword is unknown. The startxref line is untouched, since the pattern needs a line break
    // directly before xref.
    QByteArray crossReferenceStream = two;
    crossReferenceStream.replace("\nxref\n", "\nxrex\n");
    struct Case {
        const char* what;
        QByteArray bytes;
        int page;
    };
    // Page numbers start at 1, so 0 and 3 both miss a document of two pages. The "deep" case nests
    // 100000 arrays that never close, which a reader calling itself for each bracket could not
    // survive. Its table offset is correct, 8 bytes of object header, the brackets and 8 bytes of
    // "\nendobj\n" making 100016, so the reader really gets as far as the nesting.
    for (const Case& c : {Case{"no page 3", two, 3}, Case{"no page 0", two, 0}, Case{"empty", QByteArray(), 1},
                          Case{"not a PDF", QByteArray("%PDF-1.4\nstartxref\n999999\n%%EOF"), 1},
                          Case{"no table", crossReferenceStream, 1}, Case{"cut short", two.left(two.size() / 2), 1},
                          Case{"deep", QByteArray("1 0 obj ") + QByteArray(100000, '[') + "\nendobj\nxref\n0 2\n0000000000 65535 f \n0000000000 00000 n \ntrailer <</Root 1 0 R>>\nstartxref\n" + QByteArray::number(8 + 100000 + 8) + "\n%%EOF", 1}})
        EXPECT_FALSE(PDFPages::take(c.bytes, c.page)) << c.what;
    // Joining no pages gives no document, not an empty one.
    EXPECT_FALSE(PDFPages::join({}));
}

namespace {

// Every slide picture is green; no PDF is printed.
class GreenRenderer final : public SlideWebRenderer {
public:
    // Has a picture ready for any key, so no slide waits for rendering. The size is the key's size
    // times its scale, with fractions dropped when the image is made.
    std::optional<SlideWebOutput> output(const SlideRenderKey& key) override { return drawn(key.width * key.scale, key.height * key.scale); }
    void render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done) override
    {
        done(output(key));
    }
    std::optional<SlideWebOutput> anyOutput(const QString&, int width, int height, DeckTheme, DeckAccent) const override
    {
        return drawn(width, height);
    }
    static SlideWebOutput drawn(double width, double height)
    {
        SlideWebOutput out;
        out.image = QImage(int(width), int(height), QImage::Format_RGB32);
        out.image.fill(Qt::green);
        return out;
    }
};

TEST(DeckPDFPages, APageOfAFileWithObjectStreamsIsDrawnAsVectorOnceRewritten)
{
    QTemporaryDir root;
    {
        QFile plain(root.filePath(QStringLiteral("plain.pdf")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(pdfOf({{QStringLiteral("first"), Qt::yellow}, {QStringLiteral("packed two"), Qt::cyan}}));
    }
    // As PDF 1.5 writers save: a cross-reference stream, objects packed in object streams.
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), root.filePath(QStringLiteral("plain.pdf")),
                                        root.filePath(QStringLiteral("packed.pdf"))});
    ASSERT_TRUE(qpdf.waitForFinished(20000) && qpdf.exitCode() == 0) << qpdf.readAllStandardError().toStdString();
    QFile packedFile(root.filePath(QStringLiteral("packed.pdf")));
    ASSERT_TRUE(packedFile.open(QIODevice::ReadOnly));
    const QByteArray packed = packedFile.readAll();
    // These checks secure the premise: the file really is packed, and the page reader refuses it
    // as it stands. Only then does the vector page found below show that the file was rewritten
    // first.
    ASSERT_TRUE(packed.contains("/ObjStm"));
    ASSERT_FALSE(PDFPages::take(packed, 2)) << "the page reader itself reads classic tables only";

    auto model = std::make_unique<BoardModel>(
        board({withProps(frame(1, std::nullopt, Rect(0, 0, 2000, 1000)), {{"deck", true}}),
               withProps(frame(2, 1, Rect(0, 0, 960, 540)), {{"slide", "16:9"}, {"image", "packed.pdf"}, {"page", 2}})}),
        model_test::person, root.path(), QStringList{});
    bool captured = false;
    // Falling back to a picture would show twice, in the flag and as a refused deck, since this
    // capture never delivers one.
    const auto capture = [&captured](const Rect&, double, RenderReply reply) {
        captured = true;
        reply(unexpected(QStringLiteral("no canvas")));
    };
    const QString path = root.filePath(QStringLiteral("deck.pdf"));
    std::optional<Expected<int, QString>> answer;
    DeckPDF::write(*model, id(1), path, 3, capture, {}, [&answer](Expected<int, QString> result) { answer = std::move(result); });
    // Here the answer may arrive after write has returned, so the event loop is run for up to 15
    // seconds. The locals the callbacks refer to stay alive through the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
    ASSERT_EQ(count(*answer), 1);
    EXPECT_FALSE(captured);
    EXPECT_EQ(textOf(path, 1).trimmed(), QStringLiteral("packed two"));
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2) << "the two heading lines of the list, and no image: " << images.join(u'\n').toStdString();
}

// Adds nothing to the canvas fixture; the subclass only gives the test a suite name of its own.
class DeckPDFCanvasTest : public canvas_test::CanvasFixture {};

} // namespace

TEST_F(DeckPDFCanvasTest, AnHTMLSlideWithANoteOnItIsThePageAsTheCanvasShowsItWithTheNoteOverThePicture)
{
    FakeClock clock;
    // Puts the fake clock behind the shared one before the view exists, so waiting for pictures
    // takes no real time and ends when the test moves the clock.
    SharedClockScope clockScope(clock);
    setNodes({withProps(frame(1, std::nullopt, Rect(0, 0, 1200, 700)), {{"deck", true}}),
              withProps(frame(2, 1, Rect(40, 40, 960, 540)), {{"slide", "16:9"}, {"html", "<h1>題</h1>"}}),
              withProps(node(21, NodeKind::note, 2, Rect(440, 240, 200, 140)), {{"text", "メモ"}})});
    GreenRenderer renderer;
    shown().setSlideRenderer(&renderer);
    makeView({1200, 800});
    view->show();
    BoardCanvasView* canvas = view.get();
    const auto capture = [canvas](const Rect& frame, double scale, RenderReply reply) {
        BoardImageCapture::capture(canvas, frame, scale, 0, std::move(reply));
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deck.pdf"));
    std::optional<Expected<int, QString>> answer;
    DeckPDF::write(shown(), id(1), path, 1, capture, {}, [&answer](Expected<int, QString> result) { answer = std::move(result); });
    // The capture waits for its pictures on the clock.
    if (!answer)
        clock.advance(BoardImageCapture::pictureWaitMs);
    ASSERT_TRUE(answer);
    ASSERT_EQ(count(*answer), 1) << (*answer ? std::string() : answer->error().toStdString());

    const QImage page = pageImage(path, 1, folder.filePath(QStringLiteral("page")));
    ASSERT_EQ(page.size(), QSize(960, 540));
    // The slide's picture around the note, and the note (500 × 270 in the slide) over it.
    EXPECT_LT(test::distance(test::pixel(page, 150, 450), QColor(Qt::green)), 24);
    // On the page the note covers 400 to 600 across and 200 to 340 down, so (500, 270) is its
    // centre. Being far from green means the picture does not cover the note, and differing from
    // white means something was drawn there, not left as blank paper.
    EXPECT_GT(test::distance(test::pixel(page, 500, 270), QColor(Qt::green)), 80);
    EXPECT_GT(test::distance(test::pixel(page, 500, 270), QColor(Qt::white)), 8);
    // The renderer is a local while the model belongs to the fixture and lives on into its
    // teardown, so the model must let go of it here.
    shown().setSlideRenderer(nullptr);
}

} // namespace deck_pdf_tests
