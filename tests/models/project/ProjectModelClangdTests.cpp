// SPDX-License-Identifier: GPL-3.0-or-later
// The editor commands against clangd on a small C project.
#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "models/project/EditorTabs.h"
#include "models/project/FakeEditor.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelEditing.h"
#include "models/project/ProjectModelNavigation.h"
#include "services/lsp/LanguageAddonCatalog.h"
#include "services/lsp/LanguageAddonRegistry.h"
#include "models/lsp/LanguageServersSupport.h"
#include "support/BuildPaths.h"

namespace wexly::ProjectModelClangdTests {

// Runs navigation, reference search, rename, code actions and formatting against real language
// servers, with a fake editor standing in for the widget. A test writes its project files and
// compile commands first, then makes the model, opens a document in both the editor and the
// server, and waits for the feature it needs. Commands act on the active tab at the fake editor's
// caret, and their results are read from editor content, tab buffers, notices and the disk. Edits
// must stay unsaved, so several tests compare the disk with the old text.
class ProjectModelClangdTest : public project_test::EditorCommandFixture {
protected:
    // A failed ASSERT here leaves only this helper, not the test that called it; the test is
    // marked as failed but runs on.
    static void useCatalog()
    {
        QFile catalog(build::testData("/../src/services/lsp/addons/catalog.json"));
        ASSERT_TRUE(catalog.open(QIODevice::ReadOnly));
        // Called for its effect alone: the store exists before the registry is given the addons.
        LanguageAddonStore::shared();
        LanguageAddonRegistry::update(LanguageAddonCatalog::decode(catalog.readAll())->addons);
    }
    // Compile commands for C files of the project, the project root on the include path.
    void compileCommands(const QStringList& files)
    {
        // Both values go into one arg() call, which fills the places in a single pass, so a root
        // path that itself contains something like %2 is not filled in again. Two files give a
        // JSON array of two entries.
        QStringList entries;
        for (const QString& file : files)
            entries.append(QStringLiteral(R"({"directory": "%1", "file": "%1/%2", "arguments": ["cc", "-std=c11", "-I%1", "-c", "%1/%2"]})")
                               .arg(root, file));
        write(QStringLiteral("compile_commands.json"), ('[' + entries.join(u',') + ']').toUtf8());
    }
    // Opens the file in a live editor and with its server.
    std::shared_ptr<project_test::FakeEditor> openWithServer(ProjectModel& model, const QString& path, const QString& text,
                                                            LanguageServers::Feature feature)
    {
        // Editor and server get the same text, so the positions the server reports fit what the
        // editor holds. The wait comes last because the server can only answer for the path after
        // didOpen.
        const std::shared_ptr<project_test::FakeEditor> editor = open(model, path, text);
        const QString url = root + u'/' + path;
        model.languageServers().didOpen(url, text, DocumentLanguage::detect(url));
        awaitServer(model, feature, path);
        return editor;
    }
};

TEST_F(ProjectModelClangdTest, DefinitionAndRenameInTheEditor)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/clangd")).isExecutable()) << "clangd is missing (run scripts/setup)";
    QFile catalog(build::testData("/../src/services/lsp/addons/catalog.json"));
    ASSERT_TRUE(catalog.open(QIODevice::ReadOnly));
    LanguageAddonStore::shared();
    LanguageAddonRegistry::update(LanguageAddonCatalog::decode(catalog.readAll())->addons);
    const QString source = QStringLiteral(
        "struct point { int x; };\n"
        "static int total(int a, int b) { return a + b; }\n"
        "int main(void) {\n"
        "    struct point p = {1};\n"
        "    struct point* q = &p;\n"
        "    return total(q.x, 2);\n"
        "}\n");
    // Written before the model is made, so the file is in place when the server starts. No include
    // path is needed, as main.c includes nothing.
    write(QStringLiteral("compile_commands.json"),
          QStringLiteral(R"([{"directory": "%1", "file": "%1/main.c", "arguments": ["cc", "-std=c11", "-c", "%1/main.c"]}])")
              .arg(root)
              .toUtf8());
    ProjectModel& model = make().root();
    const std::shared_ptr<project_test::FakeEditor> editor = open(model, QStringLiteral("main.c"), source);
    const QString url = root + QStringLiteral("/main.c");
    const DocumentLanguage language = DocumentLanguage::detect(url);
    model.languageServers().didOpen(url, source, language);
    awaitServer(model, LanguageServers::Feature::rename, QStringLiteral("main.c"));

    // The call's definition is on line 2.
    editor->placeCaret(5, 12);
    run([&](auto done) { goToDefinition(model, done); });
    EXPECT_EQ(model.tabs().activeTab()->pendingLine, 2);

    // Now the caret is on the definition itself: "static int " takes 11 columns, so column 12 is
    // inside total.
    editor->placeCaret(1, 12);
    run([&](auto done) { performRename(model, QStringLiteral("sum"), done); });
    // The two places are the definition and the call in main.
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("「sum」に変更：1 ファイル 2 か所（未保存。Ctrl+Alt+S ですべて保存）"));
    EXPECT_TRUE(editor->content.contains(QStringLiteral("static int sum(")));
    EXPECT_TRUE(editor->content.contains(QStringLiteral("return sum(q.x")));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("main.c")));
}

TEST_F(ProjectModelClangdTest, ReferencesDefinitionAndRenameReachTheOtherFilesOnceIndexed)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/clangd")).isExecutable()) << "clangd is missing (run scripts/setup)";
    useCatalog();
    // The name helper occurs once in each file: declared in util.h, defined in util.c and called
    // in main.c. The counts of three further down rest on this.
    write(QStringLiteral("util.h"), "int helper(int x);\n");
    write(QStringLiteral("util.c"), "#include \"util.h\"\nint helper(int x) { return x + 1; }\n");
    compileCommands({QStringLiteral("main.c"), QStringLiteral("util.c")});
    const QString source = QStringLiteral("#include \"util.h\"\nint main(void) {\n    return helper(1);\n}\n");
    ProjectModel& model = make().root();
    const std::shared_ptr<project_test::FakeEditor> editor =
        openWithServer(model, QStringLiteral("main.c"), source, LanguageServers::Feature::rename);
    editor->identifier = QStringLiteral("helper");
    // Row 2 is the return line, where helper begins at column 11.
    editor->placeCaret(2, 12);

    // The background index has read util.c once the references reach it.
    const auto referencedFiles = [&] {
        // Stays empty as long as there are no results, so the loop below simply asks again.
        QStringList paths;
        if (model.referenceResults())
            for (const ProjectSearch::FileMatches& file : model.referenceResults()->files)
                paths.append(file.path);
        return paths;
    };
    // Every round starts a new search, because an early answer covers only what has been indexed
    // by then. If the time runs out, the message lists the files that were reached.
    ASSERT_TRUE(test::spinUntil([&] {
        run([&](auto done) { findReferences(model, done); });
        return referencedFiles().size() == 3;
    }, 60000)) << referencedFiles().join(u',').toStdString();
    EXPECT_EQ(model.referenceResults()->total(), 3);

    run([&](auto done) { goToDefinition(model, done); });
    ASSERT_EQ(model.tabs().activeTabPath(), QStringLiteral("util.c"));
    EXPECT_EQ(model.tabs().activeTab()->pendingLine, 2);
    EXPECT_EQ(model.tabs().activeTab()->pendingColumn, 5);

    // The jump made util.c the active tab. Rename works from the active tab, so main.c has to come
    // back first, with its caret still on the call.
    model.tabs().setActiveTabPath(QStringLiteral("main.c"));
    run([&](auto done) { performRename(model, QStringLiteral("sum"), done); });
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("「sum」に変更：3 ファイル 3 か所（未保存。Ctrl+Alt+S ですべて保存）"));
    EXPECT_EQ(editor->content, QStringLiteral("#include \"util.h\"\nint main(void) {\n    return sum(1);\n}\n"));
    // The test never opens util.h in an editor, so its changed text is found in the tab buffers.
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("util.h")), QStringLiteral("int sum(int x);\n"));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("util.h")));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("util.c")));
    // The disk still has the old name in both files, which shows that the rename changed buffers
    // only.
    EXPECT_EQ(disk(QStringLiteral("util.h")), "int helper(int x);\n");
    EXPECT_EQ(disk(QStringLiteral("util.c")), "#include \"util.h\"\nint helper(int x) { return x + 1; }\n");
}

TEST_F(ProjectModelClangdTest, TheArrowFixAndFormatting)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/clangd")).isExecutable()) << "clangd is missing (run scripts/setup)";
    useCatalog();
    compileCommands({QStringLiteral("get.c"), QStringLiteral("fmt.c")});
    // Here q is a pointer, so q.x is an error in C, and clangd offers to replace the dot with an
    // arrow.
    const QString source = QStringLiteral("struct point { int x; };\nint get(struct point* q) {\n    return q.x;\n}\n");
    ProjectModel& model = make().root();
    const std::shared_ptr<project_test::FakeEditor> editor =
        openWithServer(model, QStringLiteral("get.c"), source, LanguageServers::Feature::codeAction);
    const QString url = root + QStringLiteral("/get.c");
    // The fix belongs to a diagnostic, so the diagnostics must have arrived before the actions are
    // asked for.
    ASSERT_TRUE(test::spinUntil([&] { return !model.languageServers().diagnostics().value(url).isEmpty(); }, 60000));
    editor->placeCaret(2, 12);
    run([&](auto done) { showCodeActions(model, done); });
    // Stays at -1 when no title contains an arrow. The ASSERT_GE then ends the test before the
    // index is used and prints the editor's notice as a hint to the reason.
    qsizetype arrow = -1;
    for (qsizetype i = 0; i < editor->menuActions.size(); ++i)
        if (editor->menuActions[i].title.contains(QStringLiteral("->")))
            arrow = i;
    ASSERT_GE(arrow, 0) << model.tabs().editorNotice().value_or(QStringLiteral("(no notice)")).toStdString();
    run([&](auto done) {
        performCodeAction(model, editor->menuActions[arrow], *model.tabs().activeTab(), DocumentLanguage::detect(url), done);
    });
    EXPECT_EQ(editor->content, QStringLiteral("struct point { int x; };\nint get(struct point* q) {\n    return q->x;\n}\n"));

    // Formatting in the editor's indentation, nothing saved.
    const std::shared_ptr<project_test::FakeEditor> messy = open(model, QStringLiteral("fmt.c"), QStringLiteral("int  f( void ){\nreturn 1;}\n"));
    // fmt.c is announced to the server by hand, with the same text the editor holds; the wait for
    // the server was already done for get.c.
    model.languageServers().didOpen(root + QStringLiteral("/fmt.c"), messy->content, DocumentLanguage::detect(root + QStringLiteral("/fmt.c")));
    messy->indent = IndentStyle{false, 4};
    // The callback has not run while this is -1. A count of 0 would end the wait too, but would
    // mean that nothing was edited, which the check after it rejects.
    int count = -1;
    formatActiveDocument(model, [&](int n) { count = n; });
    ASSERT_TRUE(test::spinUntil([&] { return count >= 0; }, 30000));
    EXPECT_GT(count, 0);
    // The two lines of input become one, since the short body fits on the line of its function.
    EXPECT_EQ(messy->content, QStringLiteral("int f(void) { return 1; }\n"));
    EXPECT_EQ(disk(QStringLiteral("fmt.c")), "int  f( void ){\nreturn 1;}\n");
}

// Uses the same opening helper with the TypeScript server. The folders are a member, so they exist
// before the test body makes its model and last until the test is over.
class ProjectModelTypeScriptTest : public ProjectModelClangdTest {
protected:
    test::LanguageServerFolders folders;
};

TEST_F(ProjectModelTypeScriptTest, ARenameReachesAnUnopenedFileAsADirtyBackgroundTab)
{
    ASSERT_TRUE(QFileInfo(folders.runtime() + "/servers/node_modules/typescript-language-server/lib/cli.mjs").exists())
        << "the test language servers are missing (run scripts/setup)";
    // The include pattern makes b.ts part of the project although it is never opened; the server
    // finds its references through this. The empty types list keeps type packages installed
    // elsewhere out of the project.
    write(QStringLiteral("tsconfig.json"), R"({"compilerOptions": {"strict": true, "types": []}, "include": ["*.ts"]})");
    const QByteArray other = "import { greet } from \"./a\";\nexport const said = greet(\"x\");\n";
    write(QStringLiteral("b.ts"), other);
    ProjectModel& model = make().root();
    const std::shared_ptr<project_test::FakeEditor> editor = openWithServer(
        model, QStringLiteral("a.ts"), QStringLiteral("export function greet(name: string): string {\n    return name;\n}\n"),
        LanguageServers::Feature::rename);
    editor->identifier = QStringLiteral("greet");
    // "export function " takes 16 columns, so column 18 is inside greet.
    editor->placeCaret(0, 18);
    // The server has read the whole project once the references reach b.ts.
    ASSERT_TRUE(test::spinUntil([&] {
        run([&](auto done) { findReferences(model, done); });
        // The two files are a.ts with the declaration and b.ts with the import and the call.
        // Renaming before both are known could miss b.ts.
        return model.referenceResults() && model.referenceResults()->files.size() == 2;
    }, 60000));
    run([&](auto done) { performRename(model, QStringLiteral("welcome"), done); });
    // Three places: the declaration in a.ts, then the import and the call in b.ts.
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("「welcome」に変更：2 ファイル 3 か所（未保存。Ctrl+Alt+S ですべて保存）"));
    EXPECT_TRUE(editor->content.startsWith(QStringLiteral("export function welcome(name: string)")));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("b.ts")),
              QStringLiteral("import { welcome } from \"./a\";\nexport const said = welcome(\"x\");\n"));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("b.ts")));
    // The changed b.ts gets a tab, but must not take the place of the file being edited.
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.ts"));
    EXPECT_EQ(disk(QStringLiteral("b.ts")), other);
}

} // namespace wexly::ProjectModelClangdTests
