// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "services/project/ProjectPaths.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_paths_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// contained() takes a path relative to the root and returns the joined path, or no value when
// following it could lead outside. Links are judged by where they end, also when the target
// doesn't exist yet, because writing through such a link would create the file there.
TEST(ProjectPaths, containedKeepsPathsInsideTheRootThroughLinks)
{
    TempTree tree;
    QTemporaryDir outside;
    tree.write(QStringLiteral("project/src/a.txt"), "a");
    // project2 begins with the same letters as project, so a plain comparison of text beginnings
    // would take it for a folder inside the root.
    tree.mkdir(QStringLiteral("project2"));
    tree.link(QStringLiteral("project/out"), outside.path());
    tree.link(QStringLiteral("project/in"), QStringLiteral("src"));
    tree.link(QStringLiteral("project/dangling-out"), outside.path() + QStringLiteral("/none/x"));
    tree.link(QStringLiteral("project/dangling-in"), QStringLiteral("src/none"));
    tree.link(QStringLiteral("project/sibling"), QStringLiteral("../project2"));
    // The two links point at each other, so following them never ends; resolving has to give up
    // and the path is refused.
    tree.link(QStringLiteral("project/loop1"), QStringLiteral("loop2"));
    tree.link(QStringLiteral("project/loop2"), QStringLiteral("loop1"));
    const QString root = tree.path(QStringLiteral("project"));

    struct Case {
        const char* path;
        bool accepted;
    };
    // A component of exactly ".." is refused even where it would stay inside, as in "src/../a",
    // while "..hidden" is an ordinary name. A leading "~" is refused and not expanded.
    const Case cases[] = {
        {"", true},          {"src/a.txt", true},       {"./src/./a.txt", true}, {"..hidden", true},
        {"new/file.txt", true}, {"in/a.txt", true},     {"dangling-in", true},   {"src//a.txt", true},
        {"../project/src", false}, {"src/../a", false}, {"/etc/hosts", false},   {"~/notes.txt", false},
        {"~", false},        {"out/x", false},          {"out", false},          {"dangling-out", false},
        {"sibling", false},  {"loop1", false},          {"loop1/x", false},
    };
    for (const Case& c : cases) {
        const std::optional<QString> result = ProjectPaths::contained(QString::fromUtf8(c.path), root);
        EXPECT_EQ(result.has_value(), c.accepted) << c.path;
        // The empty path is left out here because it gives the root without a slash at the end,
        // which the check after the loop covers. Other accepted paths come back unresolved:
        // "in/a.txt" stays root/in/a.txt and doesn't become root/src/a.txt.
        if (result && *c.path) {
            EXPECT_EQ(*result, root + u'/' + QString::fromUtf8(c.path)) << "returned as joined";
        }
    }
    EXPECT_EQ(ProjectPaths::contained(QString(), root), root);
}

// isInside() resolves links and ".." on both sides before comparing, so an alias may stand for
// either the path or the root. The root counts as inside itself.
TEST(ProjectPaths, insideComparesResolvedPathsWholeComponentsOnly)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("app/x"));
    tree.mkdir(QStringLiteral("app2"));
    tree.link(QStringLiteral("alias"), QStringLiteral("app"));
    const QString root = tree.path(QStringLiteral("app"));
    EXPECT_TRUE(ProjectPaths::isInside(root, root));
    EXPECT_TRUE(ProjectPaths::isInside(root + QStringLiteral("/"), root));
    EXPECT_TRUE(ProjectPaths::isInside(tree.path(QStringLiteral("alias/x")), root));
    EXPECT_TRUE(ProjectPaths::isInside(root + QStringLiteral("/x/../x"), tree.path(QStringLiteral("alias"))));
    // "app2" starts with "app" but is another folder: the comparison has to end at a component
    // boundary.
    EXPECT_FALSE(ProjectPaths::isInside(tree.path(QStringLiteral("app2")), root));
    EXPECT_FALSE(ProjectPaths::isInside(tree.root(), root));
    EXPECT_FALSE(ProjectPaths::isInside(root + QStringLiteral("/../app2"), root));
}

// Tidying the text alone would turn link/../secret into project/secret, an existing folder inside
// the root. The file system follows the link first and then goes up, ending beside the link's
// target, so the check has to do the same.
TEST(ProjectPaths, dotDotGoesUpFromWhereTheLinksLed)
{
    TempTree tree;
    QTemporaryDir outside;
    // The link's target is one level down, so "link/.." is the outside folder itself, a place
    // whose path the test knows.
    QDir().mkpath(outside.path() + QStringLiteral("/sub"));
    tree.mkdir(QStringLiteral("project/secret"));
    tree.link(QStringLiteral("project/link"), outside.path() + QStringLiteral("/sub"));
    const QString root = tree.path(QStringLiteral("project"));
    // "link/.." is the folder that holds the link's target, outside the project.
    EXPECT_FALSE(ProjectPaths::isInside(root + QStringLiteral("/link/../secret"), root));
    EXPECT_FALSE(ProjectPaths::isInside(root + QStringLiteral("/link/.."), root));
    EXPECT_EQ(ProjectPaths::resolved(root + QStringLiteral("/link/../x")),
              QFileInfo(outside.path()).canonicalFilePath() + QStringLiteral("/x"));
    // Past a missing folder, what follows is still looked at.
    EXPECT_FALSE(ProjectPaths::isInside(root + QStringLiteral("/missing/../link/x"), root));
    // Here ".." passes through a real folder and returns inside, so it is accepted; unlike
    // contained(), isInside() doesn't refuse ".." as such.
    EXPECT_TRUE(ProjectPaths::isInside(root + QStringLiteral("/secret/../secret"), root));
}

// System calls end a path at the first NUL. A name of "..", NUL and more text isn't the component
// ".." to a string check, yet the system would open "..". All three functions therefore refuse
// such paths outright.
TEST(ProjectPaths, aPathHoldingNulIsNeverInside)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("project"));
    const QString root = tree.path(QStringLiteral("project"));
    // This string has length one; it is not an empty string, which contained() would accept as the
    // root.
    const QString nul(QChar(0));
    for (const QString& path : {QStringLiteral("..") + nul + QStringLiteral("x/escaped.txt"), QStringLiteral("a") + nul,
                                nul}) {
        EXPECT_FALSE(ProjectPaths::contained(path, root).has_value());
        EXPECT_FALSE(ProjectPaths::isInside(root + u'/' + path, root));
        EXPECT_FALSE(ProjectPaths::resolved(root + u'/' + path).has_value());
    }
}

} // namespace

} // namespace project_paths_tests
