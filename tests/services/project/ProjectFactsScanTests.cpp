// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "domain/project/AIExclusionRules.h"
#include "services/project/ProjectFactsScan.h"
#include "support/ProjectFactsPrinting.h"

#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_facts_scan_tests {

// Cases name only the fields of the facts they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace wexly;
using namespace wexly::test;

namespace {

QStringList texts(std::initializer_list<const char*> values)
{
    QStringList out;
    for (const char* value : values)
        out.append(QString::fromUtf8(value));
    return out;
}

// The defaults suit tests about content. Those about depth or the entry budget pass an empty
// pattern list, so that no exclusion changes their counts.
ProjectFacts scanned(const TempTree& tree, const QStringList& excluded = AIExclusion::builtIn(), qint64 maxDepth = 4,
                     qint64 maxEntries = 3000)
{
    return ProjectFactsScan::scan(tree.root(), excluded, maxDepth, maxEntries);
}

TEST(ProjectFactsScan, projectWithCodeNotesBoardsAndThingsToLeaveOut)
{
    // Four Go files outnumber each language in the project itself. If the link to this folder were
    // followed, Go would show up among the languages and raise the number of code files.
    TempTree outside;
    for (const char* name : {"a.go", "b.go", "c.go", "d.go"})
        outside.write(QString::fromLatin1(name), "package x\n");
    outside.write(QStringLiteral("shared.rb"), "puts 1\n");

    TempTree tree;
    // counted
    tree.write(QStringLiteral("App/App.swift"), "");
    tree.write(QStringLiteral("App/Views/Main.swift"), "");
    tree.write(QStringLiteral("App/Model.swift"), "");
    tree.write(QStringLiteral("web/index.ts"), "");
    tree.write(QStringLiteral("docs/README.md"), "");
    tree.write(QStringLiteral("notes.txt"), "");
    tree.write(QStringLiteral("data/a.csv"), "");
    tree.write(QStringLiteral("data/b.csv"), "");
    tree.write(QStringLiteral("data/c.tsv"), "");
    // An empty folder: its name alone has to be enough for hasDatabase.
    tree.mkdir(QStringLiteral("App/Store.xcdatamodeld"));
    // A link to a file counts like a file by its own name, so this one brings in Ruby. Links to
    // folders are treated differently below.
    tree.link(QStringLiteral("tools/shared.rb"), outside.path(QStringLiteral("shared.rb")));
    // the project's own data, git and dependency folders, hidden and excluded entries
    tree.write(QStringLiteral(".tessary/project.json"), "{}");
    // The entries from here on must leave no trace beyond hasGit. Several have code suffixes, such
    // as the Python hook in .git, so that entering a wrong folder would change the languages or
    // the counts.
    tree.write(QStringLiteral(".tessary/boards/0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4.json"), "{}");
    tree.write(QStringLiteral(".git/HEAD"), "ref: refs/heads/main\n");
    tree.write(QStringLiteral(".git/hooks/pre-commit.py"), "");
    tree.write(QStringLiteral("web/node_modules/pkg/index.js"), "");
    tree.write(QStringLiteral("DerivedData/Build/x.swift"), "");
    tree.write(QStringLiteral("App/xcuserdata/state.swift"), "");
    tree.write(QStringLiteral(".hidden/tool.py"), "");
    tree.write(QStringLiteral("App/.generated.swift"), "");
    tree.write(QStringLiteral(".env"), "TOKEN=1\n");
    tree.write(QStringLiteral("private/plan.md"), "");
    tree.write(QStringLiteral("private/keys.py"), "");
    tree.write(QStringLiteral("certs/server.pem"), "");
    // links to folders are not followed
    tree.link(QStringLiteral("linked"), outside.root());
    // Leads back to the root, so a walk that followed it would go round in a circle and count
    // files again.
    tree.link(QStringLiteral("App/loop"), tree.root());

    QStringList excluded = AIExclusion::builtIn();
    // A project's own pattern beside the built-in ones. If it failed, plan.md would be a sixth
    // document and keys.py would add Python.
    excluded.append(QStringLiteral("private/"));
    const ProjectFacts facts = scanned(tree, excluded);
    // Code: three Swift files, the linked Ruby file and one TypeScript file make 5. Documents:
    // README.md, notes.txt, two .csv and one .tsv make 5. Swift comes first with the most files;
    // the two languages with one file each follow in alphabetical order.
    EXPECT_EQ(facts, (ProjectFacts{.languages = texts({"Swift", "Ruby", "TypeScript"}),
                                   .hasDocs = true,
                                   .hasUI = true,
                                   .hasDatabase = true,
                                   .hasResearch = true,
                                   .hasGit = true,
                                   .codeFiles = 5,
                                   .documentFiles = 5}));
}

TEST(ProjectFactsScan, everyEntryThatIsNoFolderCountsAsAFileByItsNameAndIsNeverOpened)
{
    TempTree outside;
    outside.write(QStringLiteral("inner/deep.go"), "");
    // The maker is a std::function because the lambda for the folder link captures the outside
    // tree, which a plain function pointer could not hold.
    struct Case {
        const char* what;
        std::function<void(const TempTree&)> make;
        QStringList languages;
    };
    // The suffix alone decides the language: a link whose target does not exist is still Swift.
    // The link to a folder counts as one Rust file, and deep.go behind it must not appear.
    const Case cases[] = {
        {"pipe", [](const TempTree& t) { t.fifo(QStringLiteral("pipe.py")); }, texts({"Python"})},
        {"dangling link",
         [](const TempTree& t) { t.link(QStringLiteral("gone.swift"), t.path(QStringLiteral("nowhere"))); },
         texts({"Swift"})},
        {"link to a folder",
         [&](const TempTree& t) { t.link(QStringLiteral("linked.rs"), outside.root()); }, texts({"Rust"})},
        {"socket",
         [](const TempTree& t) {
             const QByteArray path = QFile::encodeName(t.path(QStringLiteral("ipc.sh")));
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             // A failed ASSERT leaves only this lambda. The test goes on and then fails at the
             // counts as well.
             ASSERT_GE(fd, 0);
             // Zeroed, and the path must be strictly shorter than the array, so a terminating null
             // byte always remains after the copy.
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
             std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
             // bind() creates the socket's entry in the folder. Closing the descriptor does not
             // remove it, so the scan still finds it.
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
             ::close(fd);
         },
         texts({"Shell"})},
    };
    for (const Case& c : cases) {
        TempTree tree;
        c.make(tree);
        // A pipe opened for reading would block the walk for good.
        const ProjectFacts facts = scanned(tree);
        EXPECT_EQ(facts.languages, c.languages) << c.what;
        // Exactly one: the entry itself counts, and nothing behind it is added.
        EXPECT_EQ(facts.codeFiles, 1) << c.what;
    }
}

TEST(ProjectFactsScan, emptyMissingOrFileRootsGiveTheEmptyValue)
{
    TempTree tree;
    EXPECT_EQ(scanned(tree), ProjectFacts{});
    tree.write(QStringLiteral("file.swift"), "");
    // The root's own name is not looked at: a .swift file given as the root adds no Swift.
    EXPECT_EQ(ProjectFactsScan::scan(tree.path(QStringLiteral("file.swift")), {}, 4, 3000), ProjectFacts{});
    EXPECT_EQ(ProjectFactsScan::scan(tree.path(QStringLiteral("missing")), {}, 4, 3000), ProjectFacts{});
    EXPECT_EQ(ProjectFactsScan::scan(QString(), {}, 4, 3000), ProjectFacts{});
}

TEST(ProjectFactsScan, gitFileOfALinkedWorkingTreeCounts)
{
    TempTree tree;
    tree.write(QStringLiteral(".git"), "gitdir: /elsewhere/.git/worktrees/x\n");
    // A linked working tree has a file named .git in place of the folder. It sets the flag, and
    // the comparison of the whole value shows that it counts neither as code nor as a document.
    EXPECT_EQ(scanned(tree), ProjectFacts{.hasGit = true});
}

TEST(ProjectFactsScan, depthLimit)
{
    TempTree tree;
    // An entry directly in the root has depth 1, so this file is still found with a limit of 1.
    tree.write(QStringLiteral("top.py"), "");
    tree.write(QStringLiteral("a/b/c/four.rs"), "");  // depth 4
    tree.write(QStringLiteral("a/b/c/d/five.go"), ""); // depth 5
    // At depth 5 like five.go, so hasDatabase must turn true at the same limit at which Go
    // appears.
    tree.mkdir(QStringLiteral("a/b/c/d/deep.xcdatamodeld"));
    struct Case {
        qint64 maxDepth;
        QStringList languages;
    };
    // A limit of 0 or below reports nothing, not even the entries of the root.
    const Case cases[] = {
        {4, texts({"Python", "Rust"})}, {5, texts({"Go", "Python", "Rust"})}, {1, texts({"Python"})}, {0, {}}, {-3, {}},
    };
    for (const Case& c : cases) {
        const ProjectFacts facts = scanned(tree, {}, c.maxDepth);
        EXPECT_EQ(facts.languages, c.languages) << c.maxDepth;
        EXPECT_EQ(facts.hasDatabase, c.maxDepth >= 5) << c.maxDepth;
    }
}

TEST(ProjectFactsScan, excludedFolderIsEnteredAndItsEntriesTestedOneByOne)
{
    TempTree tree;
    // "*.pem" hides the folder itself, not what is inside it.
    tree.write(QStringLiteral("certs.pem/inner.py"), "");
    tree.write(QStringLiteral("certs.pem/server.key"), "");
    // "*.pem" has to match the whole name, so this folder is not hidden although its name contains
    // ".pem". It is the one that makes hasDatabase true, as "Hidden.*" takes out the next one.
    tree.mkdir(QStringLiteral("Model.pem.xcdatamodeld"));
    tree.mkdir(QStringLiteral("Hidden.xcdatamodeld"));
    const ProjectFacts facts = scanned(tree, texts({"*.pem", "*.key", "Hidden.*"}));
    // The one code file is inner.py inside the hidden folder; server.key next to it is taken out
    // by its own pattern.
    EXPECT_EQ(facts, (ProjectFacts{.languages = texts({"Python"}), .hasDatabase = true, .codeFiles = 1}));
    // With both model folders excluded by name, nothing is left that speaks for a database.
    EXPECT_FALSE(scanned(tree, texts({"*.pem", "*.key", "*.xcdatamodeld"})).hasDatabase);
}

TEST(ProjectFactsScan, entryBudget)
{
    TempTree tree;
    for (int i = 0; i < 3001; ++i)
        tree.write(QStringLiteral("src/f%1.py").arg(i), "");
    // Dot names are never reported, so they use none of the budget.
    for (int i = 0; i < 20; ++i)
        tree.write(QStringLiteral("src/.f%1.py").arg(i), "");
    // The folder takes one entry and each file another: 3000 entries leave room for 2999 files,
    // and 3002 are just enough for all 3001. More budget finds no more files, and with 1 only the
    // folder itself is reached.
    struct Case {
        qint64 maxEntries;
        qint64 codeFiles;
    };
    // The folder "src" is the first entry reported.
    const Case cases[] = {{3000, 2999}, {3001, 3000}, {3002, 3001}, {5000, 3001}, {1, 0}, {0, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(scanned(tree, {}, 4, c.maxEntries).codeFiles, c.codeFiles) << c.maxEntries;
}

TEST(ProjectFactsScan, hiddenFoldersUseOneEntryAndExcludedOnesUseOneEach)
{
    TempTree tree;
    // None of these may be counted or use up budget. The limit of 3 below is just enough for the
    // three entries reported, in whatever order the folder lists them.
    for (int i = 0; i < 50; ++i)
        tree.write(QStringLiteral("app/node_modules/m%1.py").arg(i), "");
    tree.write(QStringLiteral("app/main.py"), "");
    // app, node_modules and main.py
    EXPECT_EQ(scanned(tree, {}, 4, 3).codeFiles, 1);

    // An excluded folder is reported, counted and entered.
    TempTree excluded;
    // One entry for the folder and ten for its files make 11, so a budget of 10 loses exactly one
    // file. If the excluded folder cost nothing, both scans would count ten.
    for (int i = 0; i < 10; ++i)
        excluded.write(QStringLiteral("vendor.pem/m%1.py").arg(i), "");
    EXPECT_EQ(scanned(excluded, texts({"*.pem"}), 4, 11).codeFiles, 10);
    EXPECT_EQ(scanned(excluded, texts({"*.pem"}), 4, 10).codeFiles, 9);
}

} // namespace

} // namespace project_facts_scan_tests
