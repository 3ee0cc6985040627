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
#include "support/BuildPaths.h"

namespace wexly::ProjectModelClangdTests {

class ProjectModelClangdTest : public project_test::EditorCommandFixture {};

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

    editor->placeCaret(1, 12);
    run([&](auto done) { performRename(model, QStringLiteral("sum"), done); });
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("「sum」に変更：1 ファイル 2 か所（未保存。Ctrl+Alt+S ですべて保存）"));
    EXPECT_TRUE(editor->content.contains(QStringLiteral("static int sum(")));
    EXPECT_TRUE(editor->content.contains(QStringLiteral("return sum(q.x")));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("main.c")));
}

} // namespace wexly::ProjectModelClangdTests
