// SPDX-License-Identifier: GPL-3.0-or-later
// The editor tabs: opening, activating, moving, closing and reopening them, the live ones, and
// files dropped on them.
#include "models/project/ProjectModelSupport.h"

#include "models/project/EditorTabs.h"
#include "models/project/WindowLayout.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace editor_tabs_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// The tests take root and make() from ProjectFixture. The helpers here put files on disk and read
// the tab strip back as plain paths, so a whole strip can be compared in one expectation.
class EditorTabsTest : public ProjectFixture {
protected:
    // Parent folders are made first because opening a file for writing does not create them;
    // "src/a.ts" would fail without that. An existing file is truncated and rewritten. A failed
    // ASSERT_TRUE returns from this helper alone: the test is marked as failed but carries on.
    void touch(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Keeps the order of the strip, which the move and drop tests depend on, and gives the paths
    // as the tabs hold them: relative inside the project, absolute outside it.
    static QStringList tabPaths(const ProjectHandle& model)
    {
        QStringList out;
        for (const EditorTab& tab : model.tabs().list())
            out.append(tab.path);
        return out;
    }
};

} // namespace

TEST_F(EditorTabsTest, TabsOpenActivateAndClose)
{
    ProjectHandle& model = make();
    // Nothing is written to disk in this test: openFile makes a tab from the path alone, whereas
    // moveTab and reopenClosedTab refuse or skip a missing file. The second call finds the tab
    // already there, and since neither call names a line, navigation stays at 0.
    model.tabs().openFile(QStringLiteral("a.ts"));
    model.tabs().openFile(QStringLiteral("a.ts"));
    ASSERT_EQ(model.tabs().list().size(), 1);
    EXPECT_EQ(model.tabs().list()[0].generation, 1);
    EXPECT_EQ(model.tabs().list()[0].navigation, 0);
    EXPECT_EQ(model.tabs().list()[0].url, root + QStringLiteral("/a.ts"));
    model.tabs().openFile(QStringLiteral("a.ts"), 10);
    model.tabs().openFile(QStringLiteral("a.ts"), 10);
    EXPECT_EQ(model.tabs().list()[0].pendingLine, 10);
    EXPECT_FALSE(model.tabs().list()[0].pendingColumn);
    EXPECT_EQ(model.tabs().list()[0].navigation, 2);

    // A path outside the project is kept in absolute form and serves as both path and url, while a
    // relative path gets the root put before it in the url.
    model.tabs().openFile(QStringLiteral("/elsewhere/b.ts"));
    model.tabs().openFile(QStringLiteral("c.ts"));
    EXPECT_EQ(model.tabs().list()[1].url, QStringLiteral("/elsewhere/b.ts"));
    // Activated c, a, b: closing b goes back to a.
    model.tabs().openFile(QStringLiteral("c.ts"));
    model.tabs().openFile(QStringLiteral("a.ts"));
    model.tabs().openFile(QStringLiteral("/elsewhere/b.ts"));
    // The strip reads a, b, c, so c is the right-hand neighbour of b. Going back to a therefore
    // shows that the order of activation picks the next tab here.
    model.tabs().closeTab(QStringLiteral("/elsewhere/b.ts"));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.ts"));
    EXPECT_EQ(model.tabs().recentlyClosed(), QStringList{QStringLiteral("/elsewhere/b.ts")});
    // Closing a path that has no tab must not enter it in the recently closed list, or a later
    // reopen could bring up a file that was never open.
    model.tabs().closeTab(QStringLiteral("missing.ts"));
    EXPECT_EQ(model.tabs().recentlyClosed().size(), 1);
    // c.ts is still open, so the editor surface stays. Closing that last tab clears the active
    // path and switches the layout to the board.
    model.tabs().closeTab(QStringLiteral("a.ts"));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    model.tabs().closeTab(QStringLiteral("c.ts"));
    EXPECT_FALSE(model.tabs().activeTabPath());
    EXPECT_EQ(model.layout().surface(), Surface::board);
}

TEST_F(EditorTabsTest, TabsAppendMoveReopenAndStayLive)
{
    // These files must exist: a move opens a path without a tab only if a file is there, and
    // reopening skips deleted files. The folder made next gives the move table a path that exists
    // but is not a file.
    for (const char* path : {"a.ts", "b.ts", "c.ts", "d.ts"})
        touch(QString::fromLatin1(path));
    QDir().mkpath(root + QStringLiteral("/folder"));
    ProjectHandle& model = make();
    model.tabs().openFile(QStringLiteral("a.ts"));
    model.layout().setSurface(Surface::board);

    // Appending neither activates nor shows the editor, and never doubles a tab.
    model.tabs().appendTab(QStringLiteral("b.ts"), root + QStringLiteral("/b.ts"));
    // The path decides whether a tab is a duplicate, not the url. The second append of b.ts is
    // dropped whole, so the tab keeps its first url, and it uses up no generation number: a is 1,
    // b is 2 and c still gets 3.
    model.tabs().appendTab(QStringLiteral("b.ts"), root + QStringLiteral("/other.ts"));
    model.tabs().appendTab(QStringLiteral("c.ts"), root + QStringLiteral("/c.ts"));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("a.ts"), QStringLiteral("b.ts"), QStringLiteral("c.ts")}));
    EXPECT_EQ(model.tabs().list()[1].url, root + QStringLiteral("/b.ts"));
    EXPECT_EQ(model.tabs().list()[2].generation, 3);
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.ts"));
    EXPECT_EQ(model.layout().surface(), Surface::board);

    // One move with the strip and active tab expected after it. An empty before means that no
    // target was given; a path without a tab has the same effect, the end of the strip.
    struct Move {
        const char* path;
        std::optional<QString> before;
        QStringList strip;
        QString active;
    };
    // The rows build on one another, each starting from the strip the row above left, so they
    // cannot be reordered or removed alone. From a, b, c, moving a before c gives b, a, c; moving
    // b to the end then gives a, c, b.
    const QList<Move> moves{
        {"a.ts", QStringLiteral("a.ts"), {"a.ts", "b.ts", "c.ts"}, "a.ts"},         // onto itself: nothing
        {"a.ts", QStringLiteral("c.ts"), {"b.ts", "a.ts", "c.ts"}, "a.ts"},         // before C
        {"c.ts", QStringLiteral("none.ts"), {"b.ts", "a.ts", "c.ts"}, "c.ts"},      // no such tab: the end
        {"b.ts", std::nullopt, {"a.ts", "c.ts", "b.ts"}, "b.ts"},                   // no target: the end
        {"d.ts", QStringLiteral("a.ts"), {"d.ts", "a.ts", "c.ts", "b.ts"}, "d.ts"}, // a file opens as a new tab
        {"missing.ts", std::nullopt, {"d.ts", "a.ts", "c.ts", "b.ts"}, "d.ts"},     // refused: no file
        {"folder", std::nullopt, {"d.ts", "a.ts", "c.ts", "b.ts"}, "d.ts"},         // refused: a folder
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.path);
        // Reset on every pass, because a successful move shows the editor. The surface check after
        // the loop thus reads what the last row, the folder, left behind.
        model.layout().setSurface(Surface::board);
        model.tabs().moveTab(QString::fromLatin1(m.path), m.before);
        EXPECT_EQ(tabPaths(model), m.strip);
        EXPECT_EQ(model.tabs().activeTabPath(), m.active);
    }
    EXPECT_EQ(model.layout().surface(), Surface::board); // the refused moves left the board alone
    model.tabs().moveTab(QStringLiteral("a.ts"), std::nullopt);
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    // a.ts was the first tab opened and so has generation 1. Finding that number at the end of the
    // strip, now d, c, b, a, shows that the tab was moved, not closed and opened anew with a
    // higher generation.
    EXPECT_EQ(model.tabs().list().last().generation, 1); // a moved tab keeps its editor

    // Reopening: most recently closed first; a deleted file or a path open again is skipped.
    model.tabs().closeTab(QStringLiteral("a.ts"));
    model.tabs().closeTab(QStringLiteral("b.ts"));
    model.tabs().closeTab(QStringLiteral("c.ts"));
    model.tabs().openFile(QStringLiteral("a.ts")); // open again: dropped when met
    // The closed list now holds c, b, a, newest first. c.ts is gone from disk and a.ts is open
    // again, so one reopen has to pass over c before it reaches b. Opening a.ts did not take it
    // off the list.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/c.ts")));
    // Read before reopening, because the request is a counter: the test asks that it has grown,
    // not by how much.
    const int focus = model.layout().editorFocusRequest();
    model.tabs().reopenClosedTab();
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("b.ts"));
    EXPECT_GT(model.layout().editorFocusRequest(), focus);
    EXPECT_EQ(model.tabs().recentlyClosed(), QStringList{QStringLiteral("a.ts")});
    // The one entry left is a.ts, which is open already, so it is dropped and no tab is added. The
    // strip stays d, a, b.
    model.tabs().reopenClosedTab();
    EXPECT_TRUE(model.tabs().recentlyClosed().isEmpty());
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("d.ts"), QStringLiteral("a.ts"), QStringLiteral("b.ts")}));
    model.tabs().reopenClosedTab(); // an empty list does nothing
    EXPECT_EQ(model.tabs().list().size(), 3);
}

TEST_F(EditorTabsTest, LiveTabsAreTheTwelveMostRecentPlusTheActiveOne)
{
    ProjectHandle& model = make();
    // One more tab than the limit of twelve: f0 to f12 are opened, and f0, the least recently
    // active, is the one left out.
    for (int i = 0; i < 13; ++i)
        model.tabs().openFile(QStringLiteral("f%1.ts").arg(i));
    QList<EditorTab> live = model.tabs().liveTabs();
    ASSERT_EQ(live.size(), 12);
    EXPECT_EQ(live.first().path, QStringLiteral("f1.ts"));
    // The active tab is live even when it is not among the recent twelve.
    model.tabs().setActiveTabPath(QStringLiteral("f0.ts"));
    // The count stays at twelve although f0 has come in, so another tab gave up its place. f0
    // stands first because live tabs follow the strip; by recency, newest first, the earlier check
    // would have found f12 in front instead of f1.
    EXPECT_EQ(model.tabs().liveTabs().size(), 12);
    EXPECT_EQ(model.tabs().liveTabs().first().path, QStringLiteral("f0.ts"));

    // A reload (new revision) gives a new view; a new position (navigation) keeps it.
    const QString before = model.tabs().livePanes().first().key();
    EXPECT_EQ(before, QStringLiteral("f0.ts#1#0"));
    model.tabs().openFile(QStringLiteral("f0.ts"), 4);
    EXPECT_EQ(model.tabs().livePanes().first().key(), before);
    model.tabs().filesChangedExternally({root + QStringLiteral("/f0.ts")}); // no such file: no reload
    touch(QStringLiteral("f0.ts"));
    // The revision goes from 0 to 1, not to 2, which also shows that the call made before the file
    // existed counted for nothing.
    model.tabs().filesChangedExternally({root + QStringLiteral("/f0.ts")});
    EXPECT_EQ(model.tabs().livePanes().first().key(), QStringLiteral("f0.ts#1#1"));
    EXPECT_EQ(model.tabs().activeTab()->path, QStringLiteral("f0.ts"));
}

TEST_F(EditorTabsTest, DroppedFilesOpenUnderTheirProjectOrAbsolutePaths)
{
    touch(QStringLiteral("src/a.ts"));
    touch(QStringLiteral("b.ts"));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // Temporary folders can lie behind a link. The canonical form is taken here so that the
    // absolute tab path expected further down matches.
    const QString elsewhere = QDir(outside.path()).canonicalPath();
    QFile outsideFile(elsewhere + QStringLiteral("/o.ts"));
    ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.close();
    // The project reached through a link still gives project-relative paths.
    const QString link = elsewhere + QStringLiteral("/project");
    ASSERT_TRUE(QFile::link(root, link));
    ProjectHandle& model = make();

    struct Case {
        const char* name;
        QList<DroppedItem> items;
        bool handled;
        QStringList strip;
    };
    // Each row comes close to something that opens: the folder exists, the database text ends in
    // the path of a real file, and the web address ends in a file name. None may add a tab, so the
    // shared model stays empty from row to row.
    const QList<Case> refused{
        {"folder", {DroppedItem::fromFile(root + QStringLiteral("/src"))}, false, {}},
        {"database row", {DroppedItem::fromText(QStringLiteral("tsry-db:src/a.ts"))}, false, {}},
        {"text naming nothing", {DroppedItem::fromText(QStringLiteral("nothing.ts"))}, false, {}},
        {"web", {DroppedItem::fromWeb(QUrl(QStringLiteral("https://example.org/a.ts")))}, false, {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.tabs().openDropped(c.items), c.handled);
        EXPECT_TRUE(model.tabs().list().isEmpty());
    }

    // The four items take different routes: text naming an existing project file, a file reached
    // through the link, a file outside the project, and a file that does not exist. Unlike text, a
    // dropped file opens a tab even when it is missing. Tabs follow the order of the items and the
    // last one ends up active.
    EXPECT_TRUE(model.tabs().openDropped({DroppedItem::fromText(QStringLiteral("src/a.ts")),
                                   DroppedItem::fromFile(link + QStringLiteral("/b.ts")),
                                   DroppedItem::fromFile(elsewhere + QStringLiteral("/o.ts")),
                                   DroppedItem::fromFile(root + QStringLiteral("/gone.ts"))}));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("src/a.ts"), QStringLiteral("b.ts"),
                                            elsewhere + QStringLiteral("/o.ts"), QStringLiteral("gone.ts")}));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("gone.ts"));

    // Reordering: before a tab, or to the end; a missing file is refused by the move, still handled.
    EXPECT_TRUE(model.tabs().openDropped({DroppedItem::fromFile(root + QStringLiteral("/b.ts"))},
                                  std::optional<QString>(QStringLiteral("src/a.ts"))));
    EXPECT_EQ(tabPaths(model).first(), QStringLiteral("b.ts"));
    // An empty optional as second argument asks for the end of the strip, while leaving the
    // argument out, as above, just opens the items. b.ts goes from first place to last: src/a, o,
    // gone, b.
    EXPECT_TRUE(model.tabs().openDropped({DroppedItem::fromFile(root + QStringLiteral("/b.ts"))},
                                  std::optional<QString>()));
    EXPECT_EQ(tabPaths(model).last(), QStringLiteral("b.ts"));
    // The tab has to go first: with gone.ts open the drop would reorder an existing tab. Without
    // one the move looks for the file, finds none and refuses, so three tabs remain although the
    // drop reports true.
    model.tabs().closeTab(QStringLiteral("gone.ts"));
    EXPECT_TRUE(model.tabs().openDropped({DroppedItem::fromFile(root + QStringLiteral("/gone.ts"))},
                                  std::optional<QString>()));
    EXPECT_EQ(model.tabs().list().size(), 3);
}

} // namespace editor_tabs_tests
