// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "domain/core/NativePath.h"
#include "domain/project/Project.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectInstructionFiles.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
#include <cerrno>
#include <cstring>

namespace file_tree_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Checks how paths are brought to one form and made relative to a project, how a folder is listed
// and its errors worded, and how the two instruction files are joined into one text. Links, loops
// and FIFOs are real entries in a temporary tree. The instruction test rewrites the same two files
// step by step, so each of its checks builds on the state left by the one before.
TEST(FileTree, canonicalPathsDropPrivatePrefixesDotsAndLinks)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("real/sub"));
    tree.link(QStringLiteral("alias"), QStringLiteral("real"));
    struct Case {
        QString in;
        QString out;
    };
    // The prefix goes when tmp, var or etc follows as a whole name, so /private/tmpfiles stays.
    // The paths need not exist: in alias/new/../file the link is resolved although "new" is
    // missing, which gives real/file.
    const QList<Case> cases{
        {QStringLiteral("/private/tmp"), QStringLiteral("/tmp")},
        {QStringLiteral("/private/var/x"), QStringLiteral("/var/x")},
        {QStringLiteral("/private/etc/nothing-here"), QStringLiteral("/etc/nothing-here")},
        {QStringLiteral("/private"), QStringLiteral("/private")},
        {QStringLiteral("/private/tmpfiles/a"), QStringLiteral("/private/tmpfiles/a")},
        {tree.path(QStringLiteral("real/./sub/../sub")), tree.path(QStringLiteral("real/sub"))},
        {tree.path(QStringLiteral("alias/sub")), tree.path(QStringLiteral("real/sub"))},
        {tree.path(QStringLiteral("alias/new/../file")), tree.path(QStringLiteral("real/file"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTree::canonicalPath(c.in), c.out) << c.in.toStdString();
}

TEST(FileTree, relativePathsOfLocationsInAndOutOfTheProject)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("app/src/x"));
    // The name begins with "app", so a plain comparison of leading text would take it for a part
    // of the project.
    tree.mkdir(QStringLiteral("app2"));
    tree.link(QStringLiteral("link"), QStringLiteral("app"));
    // The project is opened through a link, so real and linked locations must both come out
    // relative to it.
    const Project project{tree.path(QStringLiteral("link"))};
    EXPECT_EQ(FileTree::relativePath(tree.path(QStringLiteral("app")), project), QString());
    EXPECT_EQ(FileTree::relativePath(tree.path(QStringLiteral("app/src/x")), project), QStringLiteral("src/x"));
    EXPECT_EQ(FileTree::relativePath(tree.path(QStringLiteral("link/src")), project), QStringLiteral("src"));
    const QString sibling = tree.path(QStringLiteral("app2/f"));
    // A location outside comes back whole here, while relativeIfInside below returns no value for
    // it.
    EXPECT_EQ(FileTree::relativePath(sibling, project), sibling);
    // A path that is already relative is handed back unchanged, even with "..", so having a value
    // does not mean that the path lies inside.
    EXPECT_EQ(FileTree::relativeIfInside(QStringLiteral("../x/y"), project), QStringLiteral("../x/y"));
    EXPECT_FALSE(FileTree::relativeIfInside(sibling, project).has_value());
    // The root gives an empty string, not a missing value, so callers must test for the value and
    // not for emptiness.
    EXPECT_EQ(FileTree::relativeIfInside(tree.path(QStringLiteral("app")), project), QString());
}

TEST(FileTree, childrenListFoldersFirstInNaturalOrderWithoutHiddenNames)
{
    TempTree tree;
    for (const char* folder : {"src", "Docs", "node_modules", ".git"})
        tree.mkdir(QString::fromLatin1(folder));
    for (const char* file : {"b.txt", "A.txt", "file10", "file2", ".env", ".DS_Store"})
        tree.write(QString::fromLatin1(file), "x");
    QStringList names;
    for (const FileNode& node : FileTree::children(tree.root())) {
        names.append(node.name);
        // One level is read at a time: children without a value means not listed yet.
        EXPECT_FALSE(node.children.has_value());
        EXPECT_EQ(node.url, tree.path(node.name));
    }
    // Folders lead, case does not split the order, and numbers compare by value, so file2 comes
    // before file10.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Docs"), QStringLiteral("src"), QStringLiteral("A.txt"),
                                  QStringLiteral("b.txt"), QStringLiteral("file2"), QStringLiteral("file10")}));
    // A missing folder and a plain file both list as empty. The reason has to be asked for with
    // listingProblem.
    EXPECT_TRUE(FileTree::children(tree.path(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(FileTree::children(tree.path(QStringLiteral("A.txt"))).isEmpty());
}

TEST(FileTree, childrenSortAsTheNaturalComparisonDoes)
{
    TempTree tree;
    const QStringList names{"a10b", "a9b", "A9c", "a009b", "10", "9", "x1y22", "x1y3", "Äpfel", "apfel", "Zebra", "zebra2",
                            "b 2.txt", "b 10.txt", "b.txt", "名前2", "名前10", "1a", "a1", "__init__", "~tmp", "007", "7"};
    for (const QString& name : names)
        tree.write(name, "x");
    QStringList listed;
    for (const FileNode& node : FileTree::children(tree.root()))
        listed.append(node.name);
    // Sorting starts from the listed order and is stable, so names that compare as equal cannot
    // fail the test.
    QStringList expected = listed;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return FileTree::naturalCompare(a, b) < 0; });
    EXPECT_EQ(listed, expected);
    // The expected list is made from the listed one, so a lost name would show up nowhere else.
    EXPECT_EQ(listed.size(), names.size());
}

TEST(FileTree, aFolderThatCannotBeListedSaysWhyInOneLine)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("src"));
    // The link points at itself, so opening it fails with ELOOP, which has its own wording.
    tree.link(QStringLiteral("loop"), QStringLiteral("loop"));
    tree.write(QStringLiteral("file.txt"), "x");
    EXPECT_EQ(FileTree::listingProblem(tree.path(QStringLiteral("src"))), std::nullopt);
    EXPECT_EQ(FileTree::listingProblem(tree.path(QStringLiteral("loop"))),
              QStringLiteral("「loop」を開けません: リンクが自分自身をたどっています"));
    // Errors without their own wording use the system's text. That depends on the locale, so it is
    // fetched here and not spelled out.
    EXPECT_EQ(FileTree::listingProblem(tree.path(QStringLiteral("file.txt"))),
              QStringLiteral("「file.txt」を開けません: ") + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    // The error number is passed in directly, so no locked folder is needed and the rights of the
    // user running the test do not matter.
    EXPECT_EQ(FileTree::cannotOpenMessage(tree.path(QStringLiteral("locked")), EACCES),
              QStringLiteral("「locked」を開けません: 読む権限がありません"));
    // The byte 0xff is not valid UTF-8. It has to pass through the native path form and show up as
    // a replacement character in the message.
    EXPECT_EQ(FileTree::cannotOpenMessage(NativePath::decode(NativePath::encode(tree.root()) + "/bad\xff"), EACCES),
              QString::fromUtf16(u"「bad\uFFFD」を開けません: 読む権限がありません"));
}

TEST(ProjectInstructionFiles, sectionsOfTheFilesWithContent)
{
    TempTree tree;
    EXPECT_EQ(ProjectInstructionFiles::text(tree.root()), QString());
    EXPECT_FALSE(ProjectInstructionFiles::exists(tree.root()));

    tree.write(QStringLiteral("CLAUDE.md"), "\n  claude rules \n\n");
    EXPECT_EQ(ProjectInstructionFiles::text(tree.root()), QStringLiteral("## CLAUDE.md\nclaude rules"));
    // There is text from CLAUDE.md, yet exists stays false: it answers for AGENTS.md, and further
    // down a blank one is enough.
    EXPECT_FALSE(ProjectInstructionFiles::exists(tree.root()));

    tree.write(QStringLiteral("AGENTS.md"), "\n\n   \n");
    EXPECT_TRUE(ProjectInstructionFiles::exists(tree.root()));
    EXPECT_EQ(ProjectInstructionFiles::text(tree.root()), QStringLiteral("## CLAUDE.md\nclaude rules"));

    tree.write(QStringLiteral("AGENTS.md"), "a\n\n b");
    // AGENTS.md comes first although it was written later. Blank lines and indents inside the text
    // stay, as trimming touches the ends alone.
    EXPECT_EQ(ProjectInstructionFiles::text(tree.root()), QStringLiteral("## AGENTS.md\na\n\n b\n\n## CLAUDE.md\nclaude rules"));

    // 20000 user-perceived characters stay whole; one more is cut (a family emoji is one).
    const QByteArray family = "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";
    QByteArray exact = QByteArray(19999, 'x') + family;
    tree.write(QStringLiteral("AGENTS.md"), exact);
    EXPECT_TRUE(ProjectInstructionFiles::text(tree.root()).startsWith(QStringLiteral("## AGENTS.md\n") + QString::fromUtf8(exact) + QStringLiteral("\n\n## CLAUDE.md")));
    tree.write(QStringLiteral("AGENTS.md"), exact + "y");
    EXPECT_TRUE(ProjectInstructionFiles::text(tree.root()).startsWith(QStringLiteral("## AGENTS.md\n") + QString::fromUtf8(exact) + QStringLiteral("\n…（長いので省略）\n\n")));

    // Only the first MiB is read, even when it ends inside a character.
    tree.write(QStringLiteral("AGENTS.md"), QByteArray(1024 * 1024 - 1, 'x') + "\xc3\xa9 and more");
    EXPECT_TRUE(ProjectInstructionFiles::text(tree.root()).startsWith(QStringLiteral("## AGENTS.md\nxxx")));

    // Bytes that are really invalid drop the section without an error, and the other file is still
    // used.
    tree.write(QStringLiteral("AGENTS.md"), "\xff\xfe bad");
    EXPECT_EQ(ProjectInstructionFiles::text(tree.root()), QStringLiteral("## CLAUDE.md\nclaude rules"));

    // A link out of the project and a FIFO are not read; the FIFO still exists.
    TempTree other;
    other.write(QStringLiteral("x.md"), "outside");
    QFile::remove(tree.path(QStringLiteral("AGENTS.md")));
    tree.link(QStringLiteral("AGENTS.md"), other.path(QStringLiteral("x.md")));
    EXPECT_EQ(ProjectInstructionFiles::text(tree.root()), QStringLiteral("## CLAUDE.md\nclaude rules"));
    QFile::remove(tree.path(QStringLiteral("CLAUDE.md")));
    // AGENTS.md is still the link that leads out, so with a FIFO here neither file gives text.
    // Reading must also not wait for a writer.
    tree.fifo(QStringLiteral("CLAUDE.md"));
    EXPECT_EQ(ProjectInstructionFiles::text(tree.root()), QString());
}

} // namespace

} // namespace file_tree_tests
