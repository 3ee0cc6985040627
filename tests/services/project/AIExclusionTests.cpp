// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "domain/board/Board.h"
#include "domain/project/Project.h"
#include "services/project/AIExclusion.h"
#include "support/PeerProcess.h"

#include <QtCore/QProcess>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ai_exclusion_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Checks the rules that decide which project files are held back: an ignore file is read into
// patterns, joined with the built-in and manifest lists, and applied to paths and to boards. The
// tests work on throwaway trees on disk, so links and FIFOs are real ones. The last test runs git
// over the same files and compares verdicts, which needs a git program on the path. No state is
// shared between the tests, so their order does not matter.
TEST(AIExclusionFiles, ignoreFileLinesAreTrimmedFilteredAndSplitAtEveryBreak)
{
    TempTree tree;
    // Six lines leave three patterns: the comment, the "!" line and the empty line go, blanks
    // around "*.tmp" are trimmed, and "\#literal" keeps its backslash in the list.
    tree.write(QStringLiteral(".gitignore"), "build/\n   *.tmp \t\n# comment\n!keep.tmp\n\n\\#literal\n");
    EXPECT_EQ(AIExclusion::gitignore(tree.root()),
              (QStringList{QStringLiteral("build/"), QStringLiteral("*.tmp"), QStringLiteral("\\#literal")}));
    // Since the "!" line is dropped and not applied, keep.tmp still falls under "*.tmp".
    EXPECT_TRUE(AIExclusion::isExcluded(QStringLiteral("keep.tmp"), AIExclusion::gitignore(tree.root())));

    // The literals are split because a hex escape takes in every hex digit after it: "\x0bd" would
    // be one escape. CR LF yields no empty entry, and the ideographic space after "h" is trimmed
    // like any blank.
    tree.write(QStringLiteral(".gitignore"), "a\r\nb\rc\x0b" "d\x0c" "e" "\xc2\x85" "f" "\xe2\x80\xa8" "g" "\xe2\x80\xa9" "h\xe3\x80\x80");
    EXPECT_EQ(AIExclusion::gitignore(tree.root()).join(u','), QStringLiteral("a,b,c,d,e,f,g,h"));

    // Invalid bytes on the second line discard the whole file, the good "ok" line included.
    tree.write(QStringLiteral(".gitignore"), "ok\n\xff\xfe");
    EXPECT_TRUE(AIExclusion::gitignore(tree.root()).isEmpty()) << "not UTF-8";
    QFile::remove(tree.path(QStringLiteral(".gitignore")));
    // Opening a FIFO to read normally waits for a writer, so a reader that did not check the file
    // type first could hang here.
    tree.fifo(QStringLiteral(".gitignore"));
    EXPECT_TRUE(AIExclusion::gitignore(tree.root()).isEmpty()) << "a FIFO is no file";

    // Only the root's own file, and never one that leads out of the project.
    TempTree other;
    // The target is readable and holds a pattern, so an empty result below comes from refusing the
    // link.
    other.write(QStringLiteral("ignore"), "secret\n");
    TempTree linked;
    linked.link(QStringLiteral(".gitignore"), other.path(QStringLiteral("ignore")));
    EXPECT_TRUE(AIExclusion::gitignore(linked.root()).isEmpty());
}

TEST(AIExclusionFiles, patternListKeepsFirstOccurrences)
{
    TempTree tree;
    tree.write(QStringLiteral(".gitignore"), "*.log\n.env\nlocal/\n");
    ProjectManifest manifest;
    manifest.excludedPatterns = {QStringLiteral("*.log"), QStringLiteral(".env"), QStringLiteral("tmp")};
    const QStringList list = AIExclusion::patterns(tree.root(), manifest);
    // The number 18 pins the length of the built-in list. Adding or removing a built-in pattern
    // means changing it here and in the next line.
    EXPECT_EQ(list.mid(0, 18), AIExclusion::builtIn());
    // The tail shows the order built-in, manifest, ignore file: "tmp" comes before "local/". The
    // ".env" entry is missing because the built-in list already has it, and "*.log" stays at its
    // manifest place.
    EXPECT_EQ(list.mid(18), (QStringList{QStringLiteral("*.log"), QStringLiteral("tmp"), QStringLiteral("local/")}));
}

TEST(AIExclusionFiles, allowedURLTestsTheWrittenAndTheRealPath)
{
    TempTree tree;
    QTemporaryDir outside;
    tree.write(QStringLiteral("p/secret.txt"), "s");
    tree.write(QStringLiteral("p/src/main.c"), "m");
    tree.write(QStringLiteral("p/keys/a.pem"), "k");
    tree.link(QStringLiteral("p/docs/alias.txt"), QStringLiteral("../keys/a.pem"));
    tree.link(QStringLiteral("p/out"), outside.path());
    const QString root = tree.path(QStringLiteral("p"));
    // The list passed in names one file, yet keys/a.pem is expected to be refused, so that refusal
    // cannot depend on the caller's patterns.
    const QStringList patterns{QStringLiteral("/secret.txt")};
    struct Case {
        const char* path;
        bool allowed;
    };
    // The empty path is the root itself and is allowed. docs/alias.txt looks harmless as written
    // but resolves to keys/a.pem, and out/x resolves to a folder outside the root, so checking the
    // written path alone would let both through.
    const Case cases[] = {
        {"src/main.c", true},      {"", true},           {"../outside.txt", false}, {"/etc/hosts", false},
        {"~/notes.txt", false},    {"./secret.txt", false}, {"secret.txt", false}, {"docs/alias.txt", false},
        {"src/.git/config", false}, {"keys/a.pem", false}, {"out/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIExclusion::allowedURL(QString::fromUtf8(c.path), root, patterns).has_value(), c.allowed) << c.path;
    EXPECT_FALSE(AIExclusion::allowedURL(QStringLiteral("src/.git/config"), root, {}).has_value());
}

TEST(AIExclusionFiles, renderCheckFollowsImagesFileCardsAndSlideImagesOnly)
{
    TempTree tree;
    tree.write(QStringLiteral("a.png"), "png");
    const QStringList patterns{QStringLiteral("*.secret"), QStringLiteral("hidden.pdf")};
    // Builds a board with a single node, so the verdict hangs on that node's kind and props.
    auto board = [](NodeKind kind, JSONObject props) {
        Board b;
        BoardNode node;
        node.id = QUuid::createUuid();
        node.kind = kind;
        node.props = std::move(props);
        b.nodes.append(node);
        return b;
    };
    auto path = [](const char* p) { return JSONObject{{QStringLiteral("path"), JSONValue(p)}}; };
    EXPECT_TRUE(AIExclusion::canRender(Board(), tree.root(), patterns));
    EXPECT_TRUE(AIExclusion::canRender(board(NodeKind::image, path("a.png")), tree.root(), patterns));
    // An image without a path names no file, so there is nothing to refuse.
    EXPECT_TRUE(AIExclusion::canRender(board(NodeKind::image, {}), tree.root(), patterns));
    // x.secret was not created: the name alone decides, whether or not the file exists.
    EXPECT_FALSE(AIExclusion::canRender(board(NodeKind::image, path("x.secret")), tree.root(), patterns));
    EXPECT_FALSE(AIExclusion::canRender(board(NodeKind::image, path("/etc/passwd")), tree.root(), patterns));
    EXPECT_FALSE(AIExclusion::canRender(board(NodeKind::image, path("../a.png")), tree.root(), patterns));
    EXPECT_FALSE(AIExclusion::canRender(board(NodeKind::fileCard, path("x.secret")), tree.root(), patterns));
    // The same prop that blocks an image or a file card has no effect on a note.
    EXPECT_TRUE(AIExclusion::canRender(board(NodeKind::note, path("x.secret")), tree.root(), patterns));
    EXPECT_TRUE(AIExclusion::canRender(
        board(NodeKind::frame, {{QStringLiteral("files"), JSONValue(JSONArray{JSONValue("x.secret")})}}), tree.root(), patterns));
    // Unlike the "files" list above, the "image" of a frame that has a "slide" prop is followed
    // and matched.
    EXPECT_FALSE(AIExclusion::canRender(board(NodeKind::frame, {{QStringLiteral("slide"), JSONValue("16:9")},
                                                                {QStringLiteral("image"), JSONValue("hidden.pdf")}}),
                                        tree.root(), patterns));
}

// Our rules beside git's, on real files with one ignore file per case. Every disagreement
// is one of the known, intended differences.
TEST(AIExclusionFiles, agreesWithGitExceptForTheKnownDifferences)
{
    // These labels appear in failure messages. The check itself looks at whether a case has one,
    // not at which.
    const char* starStar = "** works as *";
    const char* noNegation = "no negation";
    const char* nameOnly = "name-only extension and stem forms";
    const char* componentSelf = "component form matches the folder itself";
    const char* folderSelf = "folder patterns do not match the folder";
    const char* trimmed = "leading blanks trimmed";
    const char* breaks = "extra line breaks";
    struct Case {
        QByteArray ignoreFile;
        const char* path;
        // Git's verdict depends on this: "build/" ignores a folder named build but not a file of
        // that name. Our check receives the path alone.
        bool isFolder;
        const char* difference; // nullptr: both agree
    };
    const QList<Case> cases{
        {"*.pem", "keys/a.pem", false, nullptr},
        {"*.pem", "a.pem.bak", false, nullptr},
        {"*.pem", "x.pem/inner.txt", false, nameOnly},
        {".env.*", "deep/.env.local", false, nullptr},
        {".env.*", ".env.d/conf", false, nameOnly},
        {".env", "a/.env", false, nullptr},
        {".env", ".envrc", false, nullptr},
        {"**/node_modules/**", "web/node_modules/x/y.js", false, nullptr},
        {"**/node_modules/**", "node_modules", true, componentSelf},
        {"**/node_modules/**", "node_modules2/a", false, nullptr},
        {"**/*.pem", "keys/a.pem", false, nullptr},
        {"**/*.pem", "a.pem", false, starStar},
        {"**/*.pem", "x/keys/a.pem", false, starStar},
        {"**/.env.*", "a/b/.env.local", false, starStar},
        {"*.py[cod]", "m/a.pyc", false, nullptr},
        {"id_rsa*", "home/id_rsa.pub", false, nullptr},
        {"node_modules", "a/node_modules/b", false, nullptr},
        {"build/", "build/out.o", false, nullptr},
        {"build/", "src/build/x", false, nullptr},
        {"build/", "build", true, folderSelf},
        {"build/", "build", false, nullptr},
        {"/build", "src/build", false, nullptr},
        {"/build", "build/x", false, nullptr},
        {"docs/*.md", "docs/a.md", false, nullptr},
        {"docs/*.md", "docs/sub/a.md", false, nullptr},
        {"docs/private", "docs/private/x/y", false, nullptr},
        {"secret.txt", "Secret.txt", false, nullptr},
        {"*.tmp\n!keep.tmp", "keep.tmp", false, noNegation},
        {"  build.log", "build.log", false, trimmed},
        {"x.log\x0by.log", "y.log", false, breaks},
    };
    QStringList differences;
    for (const Case& c : cases) {
        TempTree tree;
        tree.write(QStringLiteral(".gitignore"), c.ignoreFile + '\n');
        const QString path = QString::fromUtf8(c.path);
        if (c.isFolder)
            tree.mkdir(path);
        else
            tree.write(path, "x");
        QProcess init;
        init.setProcessEnvironment(wexly::test::gitFreeEnvironment());
        init.start(QStringLiteral("git"), {QStringLiteral("-C"), tree.root(), QStringLiteral("init"), QStringLiteral("-q")});
        // If git cannot be started, waitForFinished returns false and the test ends here.
        ASSERT_TRUE(init.waitForFinished(30000) && init.exitCode() == 0) << "git is needed (scripts/setup)";
        QProcess check;
        check.setProcessEnvironment(wexly::test::gitFreeEnvironment());
        check.start(QStringLiteral("git"), {QStringLiteral("-C"), tree.root(), QStringLiteral("check-ignore"),
                                            QStringLiteral("--no-index"), QStringLiteral("-v"), QStringLiteral("--"), path});
        ASSERT_TRUE(check.waitForFinished(30000));
        // check-ignore exits with 0 for a match and 1 for none. Higher codes mean that git itself
        // failed, which is no verdict.
        ASSERT_LE(check.exitCode(), 1) << check.readAllStandardError().toStdString();
        // With -v a matching "!" line is reported too: that path is not ignored.
        const QByteArray verdict = check.readAllStandardOutput();
        // The output has the form source:line:pattern, a tab, then the path. For
        // ".gitignore:2:!keep.tmp" field 2 starts with "!", so the path counts as not ignored
        // although the exit code is 0.
        const bool gitIgnores = check.exitCode() == 0 && !verdict.split(':').value(2).startsWith('!');
        const bool ours = AIExclusion::isExcluded(path, AIExclusion::gitignore(tree.root()));
        // A listed difference that goes away fails too, so the table must follow each change in
        // the matching rules.
        if (c.difference) {
            EXPECT_NE(ours, gitIgnores) << c.ignoreFile.constData() << " on " << c.path << ": expected " << c.difference;
        } else {
            EXPECT_EQ(ours, gitIgnores) << c.ignoreFile.constData() << " on " << c.path << " (git: "
                                        << verdict.trimmed().constData() << ")";
        }
    }
}

} // namespace

} // namespace ai_exclusion_tests
