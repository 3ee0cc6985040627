// SPDX-License-Identifier: GPL-3.0-or-later
// The project window's main screens in an English interface: every text they show, on widgets,
// as placeholders, hover names and the names assistive tools read, is English, apart from the
// names the person gave.
#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CommentState.h"
#include "models/project/ProjectBoards.h"
#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/git/GitTestSupport.h"
#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/intro/PlanWelcomeSheet.h"
#include "ui/project/ProjectWindowParts.h"
#include "ui/project/ProjectWindowView.h"
#include "ui/navigator/FileListView.h"
#include "ui/scm/ChangeListView.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace english_screens_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// One matching character is enough, wherever it stands. The ranges take in hiragana and katakana,
// the ideographs from 3400 to 9FFF, and the full-width forms, so "1 result" passes while a single
// full-width bracket "（" in an otherwise English text makes it count as Japanese. An empty text
// does not.
bool isJapanese(const QString& text)
{
    // Static, so the pattern is compiled once although the check runs for every text of every
    // screen.
    static const QRegularExpression kanaOrKanji(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(kanaOrKanji);
}

// Each Japanese text the visible widgets under `window` show, with the widget that shows it;
// `all` gets every text shown.
QStringList japaneseShown(QWidget& window, const QStringList& typed, QStringList& all)
{
    QStringList found;
    // The text comes in by value: `all` gets it whole, and the typed names are then cut from the
    // copy only. A finding therefore reports what was left after the cut, which may be shorter
    // than what the widget shows.
    const auto check = [&](const QWidget* w, const char* what, QString text) {
        all.append(text);
        for (const QString& name : typed)
            text.remove(name);
        if (isJapanese(text))
            found.append(QStringLiteral("%1 (%2) %3: %4")
                             .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                  QString::fromLatin1(what), text));
    };
    // findChildren() walks all descendants but leaves out the window itself, so the window is put
    // in front to have its own tooltip and names read too.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (const QWidget* w : std::as_const(widgets)) {
        // isVisibleTo() asks whether the widget would show if the window did, so pages and panels
        // that are hidden at the moment are left out. Each screen has to be opened before its
        // texts count.
        if (!w->isVisibleTo(&window) && w != &window)
            continue;
        check(w, "tooltip", w->toolTip());
        // Not every widget has a hover name, and of() gives null for those without one. What is
        // checked is the label that HoverName::shown() makes of the name, not the raw name.
        if (const HoverName* hover = HoverName::of(w))
            check(w, "hover name", HoverName::shown(hover->name()).label);
        check(w, "accessible name", w->accessibleName());
        if (const auto* label = qobject_cast<const QLabel*>(w))
            check(w, "text", label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            check(w, "text", button->text());
        // A line field has both its placeholder and its content read. The multi-line editors below
        // have only their placeholder read here; their content is seen when it is painted.
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
            check(w, "placeholder", line->placeholderText());
            check(w, "text", line->text());
        }
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w))
            check(w, "placeholder", edit->placeholderText());
        if (const auto* edit = qobject_cast<const QTextEdit*>(w))
            check(w, "placeholder", edit->placeholderText());
        // Every entry is read, not just the current one, because the closed box shows a single
        // entry and the others would go unnoticed.
        if (const auto* box = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                check(w, "entry", box->itemText(i));
    }
    return found;
}

// A device that keeps the texts painted on it: what the widgets draw themselves (section
// headers, segments, the canvas's own labels) is found as well.
class PaintedTexts final : public QPaintDevice {
public:
    // Declared before m_engine, which keeps a reference to this list; the engine writes straight
    // into it while a painter draws.
    QStringList texts;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // The numbers agree with each other and with the 1440 by 900 size the fixture gives the view.
    // At 96 dots per inch 1440 pixels are 15 inches, or 381 mm, and 900 pixels are 238 mm. A
    // change to one needs the others changed with it.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 1440;
        case PdmHeight: return 900;
        case PdmWidthMM: return 381;
        case PdmHeightMM: return 238;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this value by the same factor to get the ratio back, so the factor itself
        // stands for a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        // Claiming all features keeps QPainter from emulating missing ones, so that text arrives
        // as text items and not as something already turned into shapes.
        explicit Engine(QStringList& texts) : QPaintEngine(QPaintEngine::AllFeatures), m_texts(texts) {}
        // A false here would make QPainter::begin() fail, and no text at all would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Shapes and pictures are dropped; only the text items matter to the check.
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // A string that Qt draws in several runs arrives here in several pieces, so an entry can
        // be a part of a longer text. That does not hide Japanese, since each piece is checked on
        // its own.
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_texts.append(item.text()); }
        Type type() const override { return QPaintEngine::User; }

    private:
        QStringList& m_texts;
    };
    // Mutable because paintEngine() is const yet has to hand out an engine that can be changed.
    mutable Engine m_engine{texts};
};

// The texts of every menu that opens while it stands, submenus included; each menu closes as
// it shows, so a menu run with exec() returns.
class MenuWatch final : public QObject {
public:
    // A filter on the application sees the events of every object in its thread, so menus the
    // widgets create themselves are caught without the test having to know them.
    MenuWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~MenuWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    // The menu's items, filled as when it is about to show.
    void collect(QMenu* menu)
    {
        // Menus that are filled on demand get their items in handlers of this signal. Without it,
        // a menu that has not been opened yet would be read empty or out of date.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // Stored as "objectName: text", so a failure tells which menu the item is in. The part
            // before the first ": " is no interface text and is cut off again before the check.
            texts.append(menu->objectName() + QStringLiteral(": ") + action->text());
            if (QMenu* sub = action->menu())
                collect(sub);
        }
    }
    QStringList texts;
    int shown = 0;

protected:
    // By the time a popup gets its Show event, QMenu has already emitted aboutToShow, so the items
    // are read directly here. Submenus have not been opened and go through collect(), which emits
    // it for them.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(object)) {
                // Counts only menus that were really shown; collect() adds texts without raising
                // it.
                ++shown;
                for (QAction* action : menu->actions())
                    if (!action->isSeparator())
                        texts.append(menu->objectName() + QStringLiteral(": ") + action->text());
                for (QAction* action : menu->actions())
                    if (QMenu* sub = action->menu())
                        collect(sub);
                // Queued, so that the menu finishes showing first. For a menu run with exec(), the
                // call is then handled by the menu's own event loop, which ends when the menu
                // closes.
                QMetaObject::invokeMethod(menu, &QWidget::close, Qt::QueuedConnection);
            }
        // False lets the event go on to the menu, which shows as usual.
        return false;
    }
};

// Right-clicks down the whole height of a list, a row at a time, as a person would on each row.
void rightClickDown(QAbstractScrollArea& list)
{
    QWidget* port = list.viewport();
    // The steps are 4, 12, 20 and so on, so every row at least 8 pixels high is hit, and a 24
    // pixel row three times. Repeats do no harm, as the texts are only collected. The list is not
    // scrolled: only rows within the viewport are reached.
    for (int y = 4; y < port->height(); y += 8) {
        const QPoint at(40, y);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
        // A MenuWatch has to be standing: sendEvent() returns only after the handler does, and a
        // handler that runs its menu with exec() waits for the menu to close.
        QCoreApplication::sendEvent(port, &event);
        // These passes run the queued close, and what it posts in turn, before the next click, so
        // that menus do not pile up.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

class EnglishScreensTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        // As the application puts it in force: the table, and the translator behind tr().
        locale = QLocale();
        // English has to be in force before the project and the view are built, since texts set
        // while a widget is constructed are not looked up again by this fixture.
        UIText::install(QStringLiteral("en"));
        ProjectFixture::SetUp();
        // Written before the project is loaded. "alpha" occurs once in it, which is what the
        // search screen's "1 result / 1 file" counts on.
        QFile file(root + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alpha beta\n");
        file.close();
        model = &loaded();
        parts = std::make_shared<ProjectWindowParts>();
        view = std::make_unique<ProjectWindowView>(*model, parts);
        // Without animations a panel or sheet is in its final state when its texts are read.
        view->setAnimated(false);
        view->resize(1440, 900);
        view->show();
        settle(*model);
    }
    void TearDown() override
    {
        // The view was built on the project handle, so it goes before the base fixture takes the
        // project down. Only then do the language and the default locale change back for the tests
        // that follow.
        view.reset();
        ProjectFixture::TearDown();
        UIText::install(QStringLiteral("ja"));
        QLocale::setDefault(locale);
    }
    // Lets queued work and layouts run.
    void rest()
    {
        // Work done in one round may queue more, so there are twenty rounds with a wait of 10 ms
        // in each. A call therefore takes at least 200 ms.
        for (int i = 0; i < 20; ++i) {
            settle(*model);
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
    QStringList shown()
    {
        rest();
        // Cleared on each call, so a text left from an earlier screen cannot make a later one look
        // as if it were up.
        everything.clear();
        QStringList found = japaneseShown(*view, typed, everything);
        PaintedTexts painted;
        // render() paints the view with its children onto the recording device, which brings in
        // texts that no widget property holds.
        view->render(&painted);
        for (QString text : std::as_const(painted.texts)) {
            everything.append(text);
            for (const QString& name : typed)
                text.remove(name);
            if (isJapanese(text))
                found.append(QStringLiteral("painted: ") + text);
        }
        return found;
    }

    QLocale locale;
    ProjectHandle* model = nullptr;
    // Names cut from each text before it is checked. While the list is empty nothing is excused.
    QStringList typed;
    QStringList everything;
    std::shared_ptr<ProjectWindowParts> parts;
    std::unique_ptr<ProjectWindowView> view;
};

} // namespace

TEST_F(EnglishScreensTest, TheMainScreensShowNoJapanese)
{
    WindowLayout& layout = model->layout();
    // The screens build on each other: they run in order on the same window, and each starts from
    // the state the one before it left. The settings sheet, for example, is closed by the entry
    // after it, with the source-control page still open behind it.
    struct Screen {
        const char* name;
        // Compared with whole entries of `everything`, so it has to be the complete text of a
        // widget or of a painted piece, not a part of one.
        const char* shows; // a text that shows the screen is up
        // An ASSERT inside one of these leaves only the lambda. The loop goes on to that screen's
        // checks, and the test still counts as failed.
        std::function<void()> open;
    };
    const Screen screens[] = {
        {"the board with both panels", "What would you like to do?", [&] { layout.setLayout({true, true, 248, 380}); }},
        {"the editor without a file", "Open a file and it shows here", [&] { layout.setSurface(Surface::editor); layout.setLayout({true, true, 248, 380}); }},
        {"the search page with a hit", "1 result / 1 file", [&] {
             layout.setNavigatorMode(NavigatorMode::search);
             rest();
             auto* field = view->findChild<QLineEdit*>(QStringLiteral("navigator.search.field"));
             ASSERT_NE(field, nullptr);
             field->setFocus();
             QTest::keyClicks(field, QStringLiteral("alpha"));
             auto* status = view->findChild<QLabel*>(QStringLiteral("navigator.search.status"));
             ASSERT_NE(status, nullptr);
             // The result does not have to be there when the typing ends, so this waits for a 1 in
             // the status line. The exact wording is checked afterwards through `shows`.
             EXPECT_TRUE(waitFor([&] { rest(); return status->text().contains(u'1'); })) << status->text().toStdString();
         }},
        {"the source-control page outside a repository", "Start Git", [&] { layout.setNavigatorMode(NavigatorMode::sourceControl); }},
        {"the project settings sheet", "Instructions for the AI", [&] { layout.setProjectSettingsOpen(true); }},
        {"the board with the sheet closed", "Source Control", [&] { layout.setProjectSettingsOpen(false); }},
        {"the board again", "Source Control", [&] { layout.setSurface(Surface::board); layout.setNavigatorMode(NavigatorMode::tree); }},
        {"the comment composer", "Write a comment", [&] {
             BoardModel* board = shownBoard(*model);
             ASSERT_NE(board, nullptr);
             beginComment(*board, board->visibleCenter());
         }},
        {"a thread's card", "Reply", [&] {
             BoardModel* board = shownBoard(*model);
             const std::optional<QUuid> thread = postComment(*board, QStringLiteral("looks right"), false);
             ASSERT_TRUE(thread.has_value());
             board->comments().setOpenCommentID(thread);
         }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open();
        const QStringList japanese = shown();
        // A blank screen would pass this check, so the next one makes sure that the screen really
        // came up.
        EXPECT_TRUE(japanese.isEmpty()) << japanese.join(u'\n').toStdString();
        EXPECT_TRUE(everything.contains(QString::fromUtf8(screen.shows))) << everything.join(u'\n').toStdString();
    }
}

// The menus of the main screens: the file tree's and the boards' context menus, the project
// menu, the source-control page's rows and its menus, and the buttons' menus.
TEST_F(EnglishScreensTest, TheMenusAndContextMenusShowNoJapanese)
{
    // One commit, then a changed notes.txt and a new docs/a.md, gives the source-control page both
    // a modified and an untracked file. The name and address are passed with -c so that the commit
    // does not depend on the machine's git settings.
    gittest::git(root, {"init", "-q"});
    gittest::git(root, {"add", "-A"});
    gittest::git(root, {"-c", "user.name=t", "-c", "user.email=t@example.com", "commit", "-q", "-m", "first"});
    gittest::write(root + "/notes.txt", "alpha beta gamma\n");
    QDir().mkpath(root + "/docs");
    gittest::write(root + "/docs/a.md", "# a\n");
    model->root().gitStatus().refresh();
    model->root().sourceControl().refresh(true);
    WindowLayout& layout = model->layout();
    layout.setLayout({true, true, 248, 380});
    rest();

    MenuWatch watch;
    auto* files = view->findChild<FileListView*>();
    ASSERT_NE(files, nullptr);
    // The folder was made after the project was loaded, so its row may appear late. Clicking
    // before it is there would miss its menu.
    ASSERT_TRUE(waitFor([&] { rest(); return files->rowRect(root + "/docs").has_value(); }));
    rightClickDown(*files);

    layout.setNavigatorMode(NavigatorMode::sourceControl);
    auto* changes = view->findChild<ChangeListView*>();
    ASSERT_NE(changes, nullptr);
    ASSERT_TRUE(waitFor([&] { rest(); return changes->isVisible() && model->root().sourceControl().status().has_value(); }, 20000));
    rightClickDown(*changes);
    // The menus behind buttons (the page's more menu, the commit button's, the project menu).
    for (QMenu* menu : view->findChildren<QMenu*>())
        watch.collect(menu);
    auto* title = view->findChild<QWidget*>(QStringLiteral("navigator.project"));
    ASSERT_NE(title, nullptr);
    // A menu opened by this click is read and closed by the watch, and rest() runs the queued
    // close.
    QTest::mouseClick(title, Qt::LeftButton);
    rest();

    QStringList japanese;
    // section() from field 1 keeps everything after the first ": ", so "files: Copy" is checked as
    // "Copy", and a later ": " within the item's own text is kept.
    for (QString text : std::as_const(watch.texts))
        if (isJapanese(text.section(QStringLiteral(": "), 1)))
            japanese.append(text);
    EXPECT_TRUE(japanese.isEmpty()) << japanese.join(u'\n').toStdString();
    // The walk reached the menus it names.
    const QString all = watch.texts.join(u'\n');
    // Looked for anywhere in the joined texts, so "Pull" is also found in a longer item. This
    // guards against a pass in which no menu was reached.
    for (const char* shows : {"Copy Relative Path", "New Board", "Show Changes", "Pull", "Reload", "List Style", "Open Home"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(shows))) << shows << "\n" << all.toStdString();
    // Reading the menus behind buttons does not raise this count, so at least four menus have to
    // have opened through clicks.
    EXPECT_GT(watch.shown, 3);

    // While board items are written into the tree, its band says so in English.
    layout.setNavigatorMode(NavigatorMode::tree);
    model->fileTree().setWritingBoardFiles(true);
    const QStringList writing = shown();
    EXPECT_TRUE(writing.isEmpty()) << writing.join(u'\n').toStdString();
    EXPECT_TRUE(everything.contains(QStringLiteral("Saving…"))) << everything.join(u'\n').toStdString();
    // Put back so that the project is not taken down in the middle of a pretended write.
    model->fileTree().setWritingBoardFiles(false);
}

// The introduction (Help → its sheet), every page of it: its titles, bodies and buttons.
TEST_F(EnglishScreensTest, TheIntroductionShowsNoJapanese)
{
    // Asked for inside the test, after SetUp has put English in force. The check for an empty list
    // matters because the loop below would otherwise pass without looking at anything.
    const QList<PlanWelcomeSlide> slides = IntroSlides::slides();
    ASSERT_FALSE(slides.isEmpty());
    for (int page = 0; page < slides.size(); ++page) {
        SCOPED_TRACE(page);
        // A new sheet for each page, started at that page, so no page depends on the buttons of
        // the one before.
        PlanWelcomeSheet sheet(slides, page, true);
        sheet.show();
        rest();
        QStringList all;
        QStringList found = japaneseShown(sheet, {}, all);
        PaintedTexts painted;
        sheet.render(&painted);
        for (const QString& text : std::as_const(painted.texts))
            if (isJapanese(text))
                found.append(QStringLiteral("painted: ") + text);
        EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
        // The slide's own title and body are checked as well, whatever way the sheet lays them out
        // or draws them.
        EXPECT_FALSE(isJapanese(slides[page].title + slides[page].body)) << slides[page].title.toStdString();
    }
}

} // namespace english_screens_tests
