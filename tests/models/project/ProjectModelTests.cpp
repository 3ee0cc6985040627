// SPDX-License-Identifier: GPL-3.0-or-later
// The root of a project window: one model per project folder, and the file tree's reports
// reaching the tabs and the boards.
#include "models/project/ProjectModelSupport.h"

#include "models/board/BoardModel.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Adds two helpers to the shared project fixture: one puts real files into the project folder, the
// other reduces a model's tabs to their paths, so that order and content can be compared in one
// expectation.
class ProjectModelTest : public ProjectFixture {
protected:
    // The assertion inside returns from this helper alone. A test that calls it goes on even when
    // the file could not be opened, though it is then marked as failed.
    void touch(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        const QString path = root + QLatin1Char('/') + relative;
        // QFile::open does not create folders, so the parent folder has to exist first. For
        // "src/b/c.ts" this makes both src and src/b.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QStringList tabPaths(const ProjectModel& model)
    {
        QStringList out;
        for (const EditorTab& tab : model.tabs().list())
            out.append(tab.path);
        return out;
    }
};

BoardNode fileCard(unsigned n, const QString& path, Rect frame = {100, 100, 120, 96})
{
    return node(n, NodeKind::fileCard, {}, frame, JSONObject{{QStringLiteral("path"), JSONValue(path)}});
}

// A text node with the role "path" holds one path per line. A folder move has to rewrite its text
// line by line, unlike a file card, whose single path is a property of its own.
BoardNode pathList(unsigned n, const QString& text)
{
    return node(n, NodeKind::text, {}, {0, 0, 200, 80},
                JSONObject{{QStringLiteral("role"), JSONValue(QStringLiteral("path"))},
                           {QStringLiteral("text"), JSONValue(text)}});
}

} // namespace

TEST_F(ProjectModelTest, RegistryKeepsOneModelPerPathText)
{
    ProjectRegistry registry;
    QTemporaryDir other;
    const QString link = other.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(root, link));
    ProjectModel& a = registry.model(project, *settings);
    EXPECT_EQ(&registry.model(project, *settings), &a);
    Project viaLink;
    viaLink.rootURL = link;
    Project elsewhere;
    elsewhere.rootURL = other.path();
    // The link leads to the same folder as the project's root, yet it gets a model of its own:
    // paths are compared as written, without resolving links.
    EXPECT_NE(&registry.model(viaLink, *settings), &a);
    EXPECT_NE(&registry.model(elsewhere, *settings), &a);
    // Three roots were asked for in four calls. The repeated one added no entry.
    EXPECT_EQ(registry.allModels().size(), 3);
    for (ProjectModel* model : registry.allModels())
        delete model;
}

TEST(FileTreeModel, SortsReportsOutToItsCallbacks)
{
    QTemporaryDir dir;
    FileTreeModel tree(dir.path());
    QStringList boards, outside;
    int git = 0;
    tree.onBoardFilesChange = [&](const QStringList& p) { boards += p; };
    tree.onExternalChange = [&](const QStringList& p) { outside += p; };
    tree.onGitChange = [&] { ++git; };
    const qint64 revision = tree.revision();
    // One report mixes the kinds of path. The finished board file, the git file and the source
    // file reach one callback each; the ".tmp" file, .DS_Store and project.json reach neither path
    // list. The paths lie outside the tree's own root, so the sorting goes by the path text.
    tree.handleReport({"/p/.tessary/boards/X.json", "/p/.tessary/boards/X.json.tmp", "/p/.git/index",
                       "/p/src/a.cpp", "/p/.DS_Store", "/p/.tessary/project.json"});
    EXPECT_EQ(boards, QStringList{"/p/.tessary/boards/X.json"});
    EXPECT_EQ(outside, QStringList{"/p/src/a.cpp"});
    EXPECT_EQ(git, 1);
    EXPECT_EQ(tree.revision(), revision + 1);
    tree.handleReport({"/p/.git/HEAD"});
    // A report with nothing but git files calls the git callback and leaves the revision alone.
    EXPECT_EQ(tree.revision(), revision + 1);
    EXPECT_EQ(git, 2);
}

TEST_F(ProjectModelTest, MovedPathsCarryTabsAndBoardItemsAlong)
{
    // "srcx" begins with the same letters as "src" but is another folder. It catches a move that
    // compares plain text prefixes instead of whole path components.
    for (const char* path : {"src/a.ts", "src/b/c.ts", "srcx/d.ts"})
        touch(QString::fromLatin1(path));
    const Board shown = namedBoard(QStringLiteral("一"), 1, {fileCard(1, QStringLiteral("src/a.ts"))});
    const Board other = namedBoard(
        QStringLiteral("二"), 2,
        {fileCard(2, QStringLiteral("src/b/c.ts")), fileCard(3, QStringLiteral("srcx/d.ts")),
         pathList(4, QStringLiteral("  src/a.ts  \n\ndocs/x.md"))});
    // Both boards have to be on disk before loaded() opens the project, which then shows the first
    // one.
    writeOutside(shown);
    writeOutside(other);
    ProjectModel& model = loaded();
    ASSERT_EQ(model.boards().boardModel()->board().id, shown.id);
    for (const char* path : {"src/b/c.ts", "srcx/d.ts", "src/a.ts"})
        model.tabs().openFile(QString::fromLatin1(path));

    // Tabs and boards are told of the move separately; neither call stands in for the other.
    model.tabs().pathMoved(QStringLiteral("src"), QStringLiteral("lib"));
    model.boards().pathMoved(QStringLiteral("src"), QStringLiteral("lib"));
    EXPECT_EQ(tabPaths(model), (QStringList{QStringLiteral("lib/b/c.ts"), QStringLiteral("srcx/d.ts"),
                                             QStringLiteral("lib/a.ts")}));
    EXPECT_EQ(model.tabs().list()[0].url, root + QStringLiteral("/lib/b/c.ts"));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("lib/a.ts"));
    // The tabs keep their places while the recent list runs from the newest to the oldest, so the
    // two orders differ after the same three openings.
    EXPECT_EQ(model.tabs().recentTabs(), (QStringList{QStringLiteral("lib/a.ts"), QStringLiteral("srcx/d.ts"),
                                                QStringLiteral("lib/b/c.ts")}));

    // The open board: one undoable step of the person.
    const BoardModel* board = model.boards().boardModel();
    EXPECT_EQ(board->board().nodes[0].path(), QStringLiteral("lib/a.ts"));
    ASSERT_FALSE(board->activities().isEmpty());
    EXPECT_EQ(board->activities().last().summary, QStringLiteral("ファイルの移動に追従"));
    // The other board is written at once.
    settle(model);
    // Read back from disk, since this board is not the one shown.
    const std::optional<Board> written = fileBoard(other.id);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->nodes[0].path(), QStringLiteral("lib/b/c.ts"));
    EXPECT_EQ(written->nodes[1].path(), QStringLiteral("srcx/d.ts"));
    // Rewriting the list also tidies it: spaces around a path and the blank line go, and a path
    // outside the moved folder stays.
    EXPECT_EQ(written->nodes[2].text(), QStringLiteral("lib/a.ts\ndocs/x.md"));

    // Trashing a folder closes its tabs; an outside change reloads what it touched.
    model.tabs().pathDeleted(QStringLiteral("lib"));
    EXPECT_EQ(tabPaths(model), QStringList{QStringLiteral("srcx/d.ts")});
    // Reports carry absolute paths while tabs hold relative ones. The second path belongs to no
    // tab and has no effect on the list.
    model.tabs().filesChangedExternally({root + QStringLiteral("/srcx/d.ts"), root + QStringLiteral("/other.ts")});
    EXPECT_EQ(model.tabs().list()[0].revision, 1);
    model.tabs().openFile(QStringLiteral("gone.ts"));
    model.tabs().filesChangedExternally({root + QStringLiteral("/gone.ts")});
    // No such file exists in the project folder, so there is nothing to reload and the tab's
    // revision stays at 0.
    EXPECT_EQ(model.tabs().list()[1].revision, 0);
}

} // namespace project_model_tests
