// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"
#include "models/navigator/FileTreeModel.h"
#include "ui/palette/CommandPaletteView.h"
#include "ui/palette/ProjectPaletteHost.h"

#include "FakePaletteHost.h"
#include "domain/core/Uuid.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/UiTestSupport.h"
#include "ui/design/GlassPanel.h"
#include "ui/palette/PaletteList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace command_palette_view_tests {

using namespace wexly;

namespace {

// Records symbol requests; answers arrive when the test says.
class SymbolHost : public test::FakePaletteHost {
public:
    // A query sits at the same index as its callback in pending, so a test can answer one given
    // request: pending.at(1) belongs to asked.at(1).
    QStringList asked;
    // Callbacks are held uncalled here, which lets a test answer late, out of order or not at all.
    QList<std::function<void(QList<ProjectSymbol>)>> pending;
    int documentFetches = 0;
    void activeDocumentSymbols(std::function<void(QList<FlatSymbol>)> reply) override
    {
        ++documentFetches;
        FlatSymbol symbol;
        symbol.name = QStringLiteral("main");
        symbol.kind = SymbolKind::Function;
        // This reply runs before the call returns, unlike the project search, whose answers wait
        // in pending.
        reply({symbol});
    }
    void workspaceSymbols(const QString& query, std::function<void(QList<ProjectSymbol>)> reply) override
    {
        asked.append(query);
        pending.append(std::move(reply));
    }
};

// Builds a project in a temporary folder, with process-wide settings pointed at test storage, and
// a palette over the fake host. A test either calls open() or builds its own palette on the stack;
// in the second case view stays null and the delete in TearDown does nothing.
class PaletteViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The standard preferences and the store root are global, so they are replaced before the
        // settings and the model are built and put back in TearDown.
        Preferences::setStandard(&preferences);
        ASSERT_TRUE(storeFolder.isValid());
        ProjectLocalStore::setRootOverride(storeFolder.path());
        settings = std::make_unique<AppSettings>(preferences);
        // A temporary path can run through a symbolic link, as under /var on macOS. The canonical
        // form gives the model the resolved path.
        model = std::make_unique<project_test::ProjectHandle>(Project{QDir(folder.path()).canonicalPath()}, *settings);
        // The size matters: the panel's expected x and the click beside it are worked out from a
        // width of 1440.
        window.resize(1440, 900);
        // Two-digit padding gives file00 to file39, so the query "file3" matches at least the ten
        // names file30 to file39.
        for (int i = 0; i < 40; ++i)
            host.files.append(QStringLiteral("src/file%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    }
    void TearDown() override
    {
        // The view holds references to the model's layout and to the host, so it goes before the
        // model. The pointer is null if the view is already gone, and deleting directly also drops
        // a pending deleteLater.
        delete view;
        // The model is destroyed while the test preferences and store root are still set, so
        // nothing it does on the way out can reach the real ones.
        model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    CommandPaletteView& open(PaletteMode mode)
    {
        // The mode is set before the connection below exists, so that handler sees later changes
        // and not this one.
        model->layout().openPalette(mode);
        // Created as a child before the window is shown, the view becomes visible along with it. A
        // child added to a window already on screen stays hidden until shown itself.
        view = new CommandPaletteView(model->layout(), host, mode, &window);
        // The window removes the view when the palette closes.
        QObject::connect(&model->layout(), &WindowLayout::paletteModeChanged, view, [this] {
            // Closing can start inside the view's own key or mouse handling, so deletion is
            // deferred to the event loop. The view is also the connection's context, which ends
            // the connection with it.
            if (!model->layout().paletteMode())
                view->deleteLater();
        });
        window.show();
        return *view;
    }
    void key(Qt::Key k) { QTest::keyClick(view->field(), k); }
    // rowRect is in list content coordinates, so the scroll offset is taken off to get a widget
    // position. A row centred at y 500 in a list scrolled by 200 is hit at y 300. The row must be
    // scrolled into view for the result to be usable.
    QPoint rowCentre(int index) const
    {
        const QRect row = view->list()->rowRect(index);
        return row.center() - QPoint(0, view->list()->scrollOffset());
    }
    // Asks the layout and not the view, which may be deleted once the palette closes.
    bool closed() const { return !model->layout().paletteMode(); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    test::ClockScope clockScope;
    QTemporaryDir folder;
    QTemporaryDir storeFolder; // removed with the test, unlike a fresh override
    MemoryPreferences preferences;
    // The order of declaration counts: the settings use the preferences above, and the model uses
    // the settings.
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<project_test::ProjectHandle> model;
    SymbolHost host;
    QWidget window;
    QPointer<CommandPaletteView> view;
};

TEST_F(PaletteViewTest, ArrowsStopAtTheEndsAndReturnRunsTheHighlightedEntry)
{
    open(PaletteMode::all);
    QTest::keyClicks(view->field(), QStringLiteral("file3"));
    const int count = int(view->items().size());
    ASSERT_GE(count, 10);
    key(Qt::Key_Up);
    EXPECT_EQ(view->highlighted(), 0);
    // Three presses more than there are rows, so going past the end or wrapping to the top would
    // show.
    for (int i = 0; i < count + 3; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(view->highlighted(), count - 1);
    // The list scrolled the least to show the last row.
    const QRect last = view->list()->rowRect(count - 1);
    // QRect::bottom() is the last pixel inside the row, hence the + 1. A last row starting at 400
    // and 40 high has bottom 439, so a list 420 high scrolls to 440 - 420 = 20.
    EXPECT_EQ(view->list()->scrollOffset(), last.bottom() + 1 - view->list()->height());
    // Down on the last row leaves the scroll request set; hovering then scrolls to the row.
    key(Qt::Key_Down);
    EXPECT_TRUE(view->scrollToHighlighted());
    // Back at the top, row 2 is inside the widget and the mouse can reach it.
    view->list()->scrollTo(0);
    QTest::mouseMove(view->list(), rowCentre(2));
    EXPECT_EQ(view->highlighted(), 2);
    EXPECT_FALSE(view->scrollToHighlighted());

    // Moves from the hovered row 2 to row 1, showing that the keys go on from where the mouse left
    // the highlight.
    key(Qt::Key_Up);
    // The title is read before Return, since running the entry closes the palette.
    const QString expected = view->items().at(1).title;
    key(Qt::Key_Return);
    EXPECT_TRUE(closed());
    ASSERT_FALSE(host.log.isEmpty());
    EXPECT_TRUE(host.log.last().contains(expected)) << host.log.last().toStdString();
}

TEST_F(PaletteViewTest, EmptyListsAndEscape)
{
    open(PaletteMode::all);
    QTest::keyClicks(view->field(), QStringLiteral("zzzzqqq"));
    ASSERT_TRUE(view->items().isEmpty());
    key(Qt::Key_Down);
    // With no rows the highlight rests at 0, which is then not a valid index into items().
    EXPECT_EQ(view->highlighted(), 0);
    key(Qt::Key_Return);
    // Return on an empty list neither runs anything nor closes the palette.
    EXPECT_FALSE(closed());
    EXPECT_TRUE(host.log.isEmpty());
    key(Qt::Key_Escape); // with a query: closes at once
    EXPECT_TRUE(closed());
}

TEST_F(PaletteViewTest, HoverHighlightsWithoutScrollingAndAClickRunsItsOwnRow)
{
    open(PaletteMode::all);
    QTest::keyClicks(view->field(), QStringLiteral("file"));
    QTest::mouseMove(view->list(), rowCentre(4));
    EXPECT_EQ(view->highlighted(), 4);
    EXPECT_EQ(view->list()->scrollOffset(), 0);
    QTest::mouseMove(view->list(), QPoint(2, rowCentre(4).y())); // off the rows: kept
    EXPECT_EQ(view->highlighted(), 4);
    QTest::keyClicks(view->field(), QStringLiteral("0"));
    // Changing the query to "file0" builds a new list and puts the highlight back on its first
    // row.
    EXPECT_EQ(view->highlighted(), 0);
    // The highlight is left on row 3 while the click lands on row 1, so a click that ran the
    // highlighted entry would fail the test.
    QTest::mouseMove(view->list(), rowCentre(3));
    const QString second = view->items().at(1).title;
    QTest::mouseClick(view->list(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_TRUE(closed());
    EXPECT_TRUE(host.log.last().contains(second));
}

TEST_F(PaletteViewTest, HeadersPanelAndDimming)
{
    open(PaletteMode::all);
    // With nothing typed: commands, then files; one header per run of a section.
    const auto headers = view->list()->headers();
    ASSERT_GE(headers.size(), 2);
    EXPECT_EQ(headers.first().second, 8);
    for (qsizetype i = 1; i < headers.size(); ++i)
        EXPECT_EQ(headers.at(i).second, 12);
    // Counts the places where the section changes, not the distinct sections: the order A, A, B, A
    // gives 3, since a section that returns gets a new header.
    int runs = 0;
    for (qsizetype i = 0; i < view->items().size(); ++i)
        runs += i == 0 || view->items().at(i).section != view->items().at(i - 1).section;
    EXPECT_EQ(headers.size(), runs);

    const QRect frame = view->panelFrame();
    EXPECT_EQ(frame.width(), 620);
    EXPECT_EQ(frame.x(), (1440 - 620) / 2);
    EXPECT_LE(view->list()->height(), 420);
    ASSERT_TRUE(model->layout().scrollExclusions.contains(QStringLiteral("palette")));
    // The excluded area has to match the painted panel exactly, so both come from the same frame.
    EXPECT_EQ(model->layout().scrollExclusions.value(QStringLiteral("palette")),
              Rect(frame.x(), frame.y(), frame.width(), frame.height()));
    EXPECT_FALSE(model->layout().canvasReceivesScroll(Point{720, 10}));

    // A click on the panel outside the rows does nothing; on the dimmed area it closes.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(frame.x() + 300, 72 + 20));
    EXPECT_FALSE(closed());
    // x 100 is left of the panel's edge at 410, so the point is outside whatever the panel's
    // height.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 800));
    EXPECT_TRUE(closed());
    // A leftover entry would go on excluding an area where no palette is shown.
    EXPECT_FALSE(model->layout().scrollExclusions.contains(QStringLiteral("palette")));
}

// A typed query is sent 150 clock units after the last key, while an empty one goes out at once.
// The fake clock makes both sides of that limit exact.
TEST_F(PaletteViewTest, ProjectSearchWaitsForAPauseInTyping)
{
    FakeClock& clock = clockScope.clock;
    open(PaletteMode::projectSymbols);
    EXPECT_EQ(host.asked, QStringList{QString()}); // opened in this mode: asks at once
    QTest::keyClicks(view->field(), QStringLiteral("a"));
    clock.advance(100);
    QTest::keyClicks(view->field(), QStringLiteral("b"));
    clock.advance(100);
    QTest::keyClicks(view->field(), QStringLiteral("c"));
    // The keys fall at 0, 100 and 200, so this reaches 349, one short of 200 + 150. Had a key not
    // restarted the wait, "a" would have been asked at 150.
    clock.advance(149);
    EXPECT_EQ(host.asked.size(), 1);
    clock.advance(1);
    EXPECT_EQ(host.asked, (QStringList{QString(), QStringLiteral("abc")}));

    view->field()->clear();
    EXPECT_EQ(host.asked.last(), QString()); // emptied: at once
    view->field()->setText(QStringLiteral("  "));
    EXPECT_EQ(host.asked.size(), 4);
    EXPECT_EQ(host.asked.last(), QString()); // spaces only: the empty query, at once

    // A late answer is stored with the query it answers.
    ProjectSymbol symbol;
    symbol.name = QStringLiteral("abcThing");
    symbol.uri = QStringLiteral("file:///x/a.ts");
    // Index 1 is the request for "abc"; two later requests for the empty query have been made
    // since, and the field now holds spaces.
    host.pending.at(1)({symbol});
    EXPECT_TRUE(view->palette().projectSymbolsLoaded);
    EXPECT_EQ(view->palette().projectSymbolsQuery, QStringLiteral("abc"));

    // Switching modes keeps the state; into the file's symbols fetches them once.
    model->layout().openPalette(PaletteMode::symbols);
    // The open view follows the layout's mode, and no second view is built.
    EXPECT_EQ(view->mode(), PaletteMode::symbols);
    EXPECT_EQ(host.documentFetches, 1);
    EXPECT_EQ(view->field()->text(), QStringLiteral("  "));
    EXPECT_EQ(view->placeholder(), QStringLiteral("記号を探す"));
    // Back in the project mode with the same key: nothing asked.
    view->field()->clear();
    // Counted after the field is cleared, so a request caused by clearing is not blamed on the
    // mode switch.
    const qsizetype before = host.asked.size();
    model->layout().openPalette(PaletteMode::projectSymbols);
    EXPECT_EQ(host.asked.size(), before);
}

TEST_F(PaletteViewTest, HostileQueriesGiveAListAndDraw)
{
    open(PaletteMode::all);
    // Covers great length, combining marks, joined emoji and line breaks. A QLineEdit cuts text at
    // its maxLength, 32767 characters by default, so the query may arrive shorter.
    for (const QString& query : {QString(100000, QChar(u'e')), QStringLiteral("e\u0301\u0301\n👩‍👩‍👧"), QStringLiteral("\n\n")}) {
        view->field()->setText(query);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Down);
        (void)view->grab();
    }
    model->layout().openPalette(PaletteMode::goToLine);
    // The line number has twenty digits and does not fit in 64 bits, and the column is negative.
    view->field()->setText(QStringLiteral("99999999999999999999:-1"));
    key(Qt::Key_Return);
    // There is no expected result here: the test passes by getting through typing, drawing and
    // Return without a crash.
    SUCCEED();
}

} // namespace

namespace {

TEST_F(PaletteViewTest, TheProjectHostReadsAndDrivesTheModel)
{
    ProjectPaletteHost projectHost(*model);
    EXPECT_EQ(projectHost.currentBoardID(), model->boards().boardModel()->board().id);
    projectHost.togglePanel(PanelSide::left);
    EXPECT_FALSE(projectHost.layout().leftOpen);
    // The cast comes before the shift because 1 << 40 would overflow an int. The line,
    // 1099511627776, is beyond what pendingLine holds and is clamped to the largest int.
    projectHost.openFile(QStringLiteral("a.txt"), qint64(1) << 40, 3, std::nullopt);
    ASSERT_EQ(model->tabs().list().size(), 1);
    EXPECT_EQ(model->tabs().list().first().pendingLine, std::numeric_limits<int>::max());
    EXPECT_EQ(projectHost.activeTabPath(), QStringLiteral("a.txt"));
    projectHost.setSurface(Surface::editor);
    EXPECT_EQ(projectHost.surface(), Surface::editor);

    // The palette over the real host: "all" lists the model's boards and runs them.
    model->layout().setSurface(Surface::board);
    model->layout().openPalette(PaletteMode::all);
    // Declared after its host, the palette is destroyed first. It also leaves its parent window at
    // that point, so the window does not delete it again.
    CommandPaletteView palette(model->layout(), projectHost, PaletteMode::all, &window);
    EXPECT_FALSE(palette.items().isEmpty());
}

TEST_F(PaletteViewTest, TheShownListFollowsTheProjectsBoardsWhileOpen)
{
    ProjectPaletteHost projectHost(*model);
    model->layout().setSurface(Surface::board);
    model->layout().openPalette(PaletteMode::all);
    CommandPaletteView palette(model->layout(), projectHost, PaletteMode::all, &window);
    // Reads items() afresh on each call, so the counts before and after the change come from the
    // list as it then stands.
    const auto boardEntries = [&palette] {
        qsizetype count = 0;
        for (const CommandPalette::Item& item : palette.items())
            count += item.section == CommandPalette::Section::boards;
        return count;
    };
    const qsizetype before = boardEntries();
    ASSERT_EQ(before, model->boards().list().size());

    // Nothing is called on the palette between this and the count, so the new entry can appear
    // only if the palette follows the model by itself.
    model->boards().createBoard(BoardKind::free);
    EXPECT_EQ(boardEntries(), before + 1);
    EXPECT_EQ(boardEntries(), model->boards().list().size());
    // Typing ranks the entries built after the change.
    palette.field()->setText(model->boards().list().last().name);
    bool listed = false;
    // Matched by the board's id, as names need not be unique; endsWith leaves room for a prefix in
    // the entry's id.
    for (const CommandPalette::Item& item : palette.items())
        listed |= item.id.endsWith(uuidString(model->boards().list().last().id));
    EXPECT_TRUE(listed);
}

// A real tree of a few thousand files: the project host lists them in the navigator's walk,
// leaving out what the navigator leaves out, and the palette finds them by name.
TEST_F(PaletteViewTest, TheProjectHostListsTheProjectsFilesAndThePaletteFindsThem)
{
    const QDir root(model->project().rootURL);
    // Creates an empty file along with its parent folders. A failed ASSERT leaves only this
    // lambda, which must return void for the macro to compile; the test itself goes on.
    const auto write = [&](const QString& relative) {
        ASSERT_TRUE(root.mkpath(QFileInfo(root.filePath(relative)).path()));
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    for (int folder = 0; folder < 30; ++folder)
        for (int i = 0; i < 100; ++i)
            write(QStringLiteral("src/m%1/f%2.c").arg(folder).arg(i));
    write(QStringLiteral("README.md"));
    write(QStringLiteral("lib/Xlib/Xlib.h"));
    // These six must stay out of the list: names starting with a dot, at the root or deeper, and
    // files under node_modules or DerivedData.
    for (const char* left : {".git/HEAD", ".tessary/project.json", "node_modules/x/index.js", ".env", "a/.hidden.c",
                             "b/DerivedData/x.c"})
        write(QString::fromUtf8(left));
    // A link to the src folder: a walk that followed it would list the 3000 files twice.
    ASSERT_EQ(::symlink(QFile::encodeName(root.filePath(QStringLiteral("src"))).constData(),
                        QFile::encodeName(root.filePath(QStringLiteral("linked"))).constData()),
              0);

    ProjectPaletteHost projectHost(*model);
    const QStringList files = projectHost.allFiles(CommandPalette::fileLimit);
    // 30 folders of 100 files make 3000, and README.md and Xlib.h bring it to 3002.
    EXPECT_EQ(files.size(), 3002) << "the link's files are not listed a second time";
    EXPECT_EQ(files.value(0), QStringLiteral("lib/Xlib/Xlib.h")) << "folders first, then names";
    EXPECT_EQ(files.last(), QStringLiteral("README.md"));
    EXPECT_TRUE(files.contains(QStringLiteral("src/m10/f99.c")));
    // The first check catches dot names at the root, the "/." check those further down, such as
    // a/.hidden.c.
    for (const QString& path : files)
        EXPECT_FALSE(path.startsWith(u'.') || path.contains(QStringLiteral("/.")) || path.contains(QStringLiteral("node_modules"))
                     || path.contains(QStringLiteral("DerivedData")))
            << path.toStdString();
    EXPECT_EQ(projectHost.allFiles(10).size(), 10);
    // A smaller limit gives the start of the full list, not some other choice of ten.
    EXPECT_EQ(projectHost.allFiles(10), files.first(10));

    // A file made outside appears once the watcher reports it.
    write(QStringLiteral("NEWS.md"));
    EXPECT_FALSE(projectHost.allFiles(CommandPalette::fileLimit).contains(QStringLiteral("NEWS.md"))) << "kept until then";
    // The report is passed in by hand, so the test does not depend on when a real watcher would
    // notice the file.
    model->fileTree().handleReport({root.filePath(QStringLiteral("NEWS.md"))});
    EXPECT_TRUE(projectHost.allFiles(CommandPalette::fileLimit).contains(QStringLiteral("NEWS.md")));

    model->layout().openPalette(PaletteMode::all);
    CommandPaletteView palette(model->layout(), projectHost, PaletteMode::all, &window);
    for (const char* query : {"Xlib", "README"}) {
        palette.field()->setText(QString::fromUtf8(query));
        // Kept in a local list so that begin() and end() belong to the same container.
        const QList<CommandPalette::Item> found = palette.items();
        const bool file = std::any_of(found.begin(), found.end(), [](const CommandPalette::Item& item) {
            return item.section == CommandPalette::Section::files;
        });
        EXPECT_TRUE(file) << query;
    }
}

} // namespace

} // namespace command_palette_view_tests
