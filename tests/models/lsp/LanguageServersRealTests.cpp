// SPDX-License-Identifier: GPL-3.0-or-later
// The client against real language servers. A server that is missing fails its test.
#include "models/lsp/LanguageServers.h"
#include "models/lsp/LanguageServersSupport.h"
#include "services/lsp/LanguageAddonCatalog.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace LanguageServersRealTests {

using namespace wexly;
using wexly::test::spinUntil;
using Feature = LanguageServers::Feature;

// Drives the language client against installed servers for C, TypeScript, Python, JSON and HTML,
// using small sources whose faults and positions are known. A Project holds a temporary folder and
// the client; a test writes and opens a file there, waits until its server is ready, and only then
// sends requests. Answers come through callbacks that fill optional slots, while the event loop
// runs until the slot has a value or a limit passes. Edits are checked by applying them to the
// source text, not by comparing their ranges.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Runs the event loop until a callback has filled the slot. When the limit passes first, the
// failure is recorded and a default value returned, so the test goes on and its next check sees an
// empty list or no value. The slot is passed by reference because the callback writes to the
// caller's variable.
template <class T>
T await(std::optional<T>& slot, int ms = 60000)
{
    EXPECT_TRUE(spinUntil([&] { return slot.has_value(); }, ms));
    return slot ? *slot : T{};
}

// The order of the members matters. The folders set PATH and the runtime folder before the client
// is built, and the client needs the path of dir. Destruction runs the other way: the client goes
// first, then the project folder, then PATH is restored.
struct Project {
    Project() : servers(dir.path()) {}
    QString file(const char* name) const { return dir.path() + u'/' + QString::fromUtf8(name); }
    void open(const char* name, const QByteArray& text)
    {
        // The file goes to disk before the client hears of it, with the same text, so a server
        // that reads the folder itself sees what was opened.
        write(file(name), text);
        servers.didOpen(file(name), QString::fromUtf8(text), DocumentLanguage::detect(file(name)));
    }
    bool awaitReady(const char* name, int ms = 60000)
    {
        const DocumentLanguage language = DocumentLanguage::detect(file(name));
        const bool ready = spinUntil([&] {
            const auto state = servers.state(language);
            // A failed or unavailable server ends the wait at once instead of using up the limit;
            // the check below then prints its state text. A language without a server has no
            // state, so that case waits the full time.
            return state && state->kind != LanguageServers::State::Kind::starting && state->kind != LanguageServers::State::Kind::idle;
        }, ms);
        EXPECT_TRUE(servers.isReady(language)) << (servers.state(language) ? servers.state(language)->text.toStdString() : "no server");
        return ready && servers.isReady(language);
    }
    bool awaitDiagnostics(const char* name, int ms = 60000)
    {
        // A missing path and an empty list look the same here, so a server that first publishes no
        // diagnostics does not end the wait.
        return spinUntil([&] { return !servers.diagnostics().value(file(name)).isEmpty(); }, ms);
    }
    test::LanguageServerFolders folders;
    QTemporaryDir dir;
    LanguageServers servers;
};

const char* const cSource = R"(#include <stdio.h>

static int add(int a,int b){return a+b;}

int main(void) {
    int total = add(1, 2);
    printf("%d\n", total);
    return total
}
)";

TEST(LanguageServersReal, ClangdOnACProject)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/clangd")).isExecutable()) << "clangd is missing (run scripts/setup)";
    Project project;
    const QFile catalogFile(build::testData("/../src/services/lsp/addons/catalog.json"));
    QFile catalog(catalogFile.fileName());
    ASSERT_TRUE(catalog.open(QIODevice::ReadOnly));
    // The registry has to know the catalog's servers before the file is opened, because opening is
    // what starts one.
    LanguageAddonRegistry::update(LanguageAddonCatalog::decode(catalog.readAll())->addons);
    const QString c = project.file("main.c");
    // The compile command names the file and the C standard for clangd. Both values go in by one
    // arg call, so a percent sign in the folder's path is not taken for a placeholder, and %2 is
    // filled in both places.
    write(project.file("compile_commands.json"),
          QStringLiteral(R"([{"directory": "%1", "file": "%2", "arguments": ["cc", "-std=c11", "-c", "%2"]}])")
              .arg(project.dir.path(), c)
              .toUtf8());
    project.open("main.c", cSource);
    const DocumentLanguage language = DocumentLanguage::detect(c);
    ASSERT_EQ(language.id, QStringLiteral("c"));
    ASSERT_TRUE(project.awaitReady("main.c"));
    EXPECT_TRUE(project.servers.state(language)->text.startsWith(u"clangd")) << project.servers.state(language)->text.toStdString();
    ASSERT_TRUE(project.awaitDiagnostics("main.c"));
    EXPECT_GE(project.servers.counts(c).first, 1);
    // Kept as a local list because the search for the semicolon error below holds a pointer into
    // it.
    const QList<LSPDiagnostic> diagnostics = project.servers.diagnostics().value(c);

    std::optional<QList<LSPLocation>> definition;
    project.servers.definition(c, language, {5, 17}, [&](auto r) { definition = r; });
    const QList<LSPLocation> found = await(definition);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].range.start.line, 2);

    std::optional<QList<LSPLocation>> references;
    project.servers.references(c, language, {2, 12}, [&](auto r) { references = r; });
    EXPECT_EQ(await(references).size(), 2);

    std::optional<LanguageServers::Result<LanguageServers::WorkspaceEdits>> renamed;
    project.servers.rename(c, language, {2, 12}, QStringLiteral("sum"), [&](auto r) { renamed = r; });
    spinUntil([&] { return renamed.has_value(); }, 60000);
    // The outer optional says that an answer came, the inner result that it succeeded. Both are
    // tested before the edits are read, and the message tells the two failures apart.
    ASSERT_TRUE(renamed && *renamed) << (renamed ? renamed->error().message().toStdString() : "no answer");
    const QList<TextEdit> renames = (*renamed)->value(LanguageServers::uri(c));
    EXPECT_EQ(renames.size(), 2);
    // The edits refer to the text as opened, so they are applied to the unchanged source. Applying
    // gives no value when it fails.
    const std::optional<QString> renamedText = TextEdits::apply(renames, QString::fromUtf8(cSource));
    ASSERT_TRUE(renamedText);
    EXPECT_TRUE(renamedText->contains(u"static int sum(") && renamedText->contains(u"= sum(1, 2)"));

    std::optional<LanguageServers::Result<QList<TextEdit>>> formatted;
    project.servers.formatting(c, language, 4, true, [&](auto r) { formatted = r; });
    spinUntil([&] { return formatted.has_value(); }, 60000);
    ASSERT_TRUE(formatted && *formatted);
    const std::optional<QString> formattedText = TextEdits::apply(**formatted, QString::fromUtf8(cSource));
    ASSERT_TRUE(formattedText);
    EXPECT_TRUE(formattedText->contains(u"static int add(int a, int b) { return a + b; }")) << formattedText->toStdString();

    std::optional<QList<FlatSymbol>> symbols;
    project.servers.documentSymbols(c, language, [&](auto r) { symbols = r; });
    QStringList names;
    for (const FlatSymbol& symbol : await(symbols))
        names.append(symbol.name);
    EXPECT_TRUE(names.contains(u"add") && names.contains(u"main")) << names.join(u',').toStdString();

    // The quick fix of the missing semicolon.
    const LSPDiagnostic* semicolon = nullptr;
    for (const LSPDiagnostic& diagnostic : diagnostics) {
        // Severity 1 is an error in the protocol. The message is matched too, so another error of
        // the same file is not sent for fixing.
        if (diagnostic.severity == 1 && diagnostic.message.contains(u"';'"))
            semicolon = &diagnostic;
    }
    ASSERT_TRUE(semicolon);
    std::optional<LanguageServers::Result<QList<LanguageServers::FixAction>>> fixes;
    project.servers.codeActions(c, language, semicolon->range, {*semicolon}, [&](auto r) { fixes = r; });
    spinUntil([&] { return fixes.has_value(); }, 60000);
    ASSERT_TRUE(fixes && *fixes);
    ASSERT_FALSE((*fixes)->isEmpty());
    const LanguageServers::FixAction fix = (*fixes)->first();
    std::optional<QString> fixed;
    std::optional<LanguageServers::Result<std::optional<int>>> performed;
    // The first callback receives the edit and applies it to the source, the second the outcome of
    // the whole action. A fix that never delivers an edit leaves fixed empty and fails the check
    // below.
    project.servers.performCodeAction(fix, language, [&](const JSONValue& edit) {
        fixed = TextEdits::apply(LanguageServers::flatten(edit).value(LanguageServers::uri(c)), QString::fromUtf8(cSource));
        return 1;
    }, [&](auto r) { performed = r; });
    spinUntil([&] { return performed.has_value(); }, 60000);
    ASSERT_TRUE(fixed);
    EXPECT_TRUE(fixed->contains(u"return total;"));
}

const char* const tsSource = R"(import { readFileSync } from "fs";
import { join } from "path";

export function greet(name: string, times: number): string {
    return join("hi", name).repeat(times);
}

greet("x", 2);
const s = "abc";
s.
)";

TEST(LanguageServersReal, TypeScriptLanguageServer)
{
    Project project;
    ASSERT_TRUE(QFileInfo(project.folders.runtime() + "/servers/node_modules/typescript-language-server/lib/cli.mjs").exists())
        << "the test language servers are missing (run scripts/setup)";
    // The empty types list keeps type packages found in surrounding folders from being loaded, so
    // the answers depend on this project alone.
    write(project.file("tsconfig.json"), R"({"compilerOptions": {"strict": true, "types": []}})");
    project.open("a.ts", tsSource);
    const QString ts = project.file("a.ts");
    const DocumentLanguage language = DocumentLanguage::detect(ts);
    ASSERT_TRUE(project.awaitReady("a.ts", 90000));

    // The first answer waits for the server to load the project, which on a busy machine takes
    // longer than the client's limit for a completion; a request past that limit answers an
    // empty list, so the test asks again until a list comes.
    QStringList labels;
    QElapsedTimer asking;
    asking.start();
    int asked = 0;
    // The limit is tested between requests, so one that starts just before 150 seconds still gets
    // its own wait.
    while (labels.isEmpty() && asking.elapsed() < 150000) {
        std::optional<LanguageServers::CompletionList> completion;
        project.servers.completionList(ts, language, {9, 2}, QStringLiteral("."), [&](auto r) { completion = r; });
        ++asked;
        for (const LSPCompletionItem& item : await(completion, 90000).items)
            labels.append(item.label);
    }
    EXPECT_TRUE(labels.contains(u"length")) << asked << " requests in " << asking.elapsed() << " ms answered "
                                            << labels.mid(0, 20).join(u',').toStdString();

    // The outer optional marks that the callback ran, the inner one whether there was any hover
    // text. A server with nothing to say is thus not mistaken for one that did not answer.
    std::optional<std::optional<QString>> hover;
    project.servers.hover(ts, language, {3, 18}, [&](auto r) { hover = r; });
    const std::optional<QString> hoverText = await(hover);
    ASSERT_TRUE(hoverText);
    EXPECT_TRUE(hoverText->contains(u"function greet(name: string, times: number): string")) << hoverText->toStdString();

    std::optional<std::optional<JSONValue>> signature;
    project.servers.signatureHelp(ts, language, {7, 11}, [&](auto r) { signature = r; });
    const std::optional<JSONValue> help = await(signature);
    ASSERT_TRUE(help && help->find(u"signatures"));
    EXPECT_EQ(help->find(u"activeParameter")->number(), 1);

    std::optional<LanguageServers::Result<LanguageServers::WorkspaceEdits>> renamed;
    project.servers.rename(ts, language, {3, 18}, QStringLiteral("welcome"), [&](auto r) { renamed = r; });
    spinUntil([&] { return renamed.has_value(); }, 60000);
    ASSERT_TRUE(renamed && *renamed);
    EXPECT_EQ((*renamed)->value(LanguageServers::uri(ts)).size(), 2);

    std::optional<QList<ProjectSymbol>> found;
    // This query names no language, so the rows carry the name of the server they came from.
    project.servers.workspaceSymbols(QStringLiteral("greet"), [&](QList<ProjectSymbol> rows) { found = rows; });
    const QList<ProjectSymbol> rows = await(found);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].name, QStringLiteral("greet"));
    EXPECT_EQ(rows[0].server, QStringLiteral("typescript-language-server"));

    // Organize imports comes back as a request to apply an edit.
    const QByteArray imports = "import { readFileSync } from \"fs\";\nimport { join } from \"path\";\n\nexport const p = join(\"a\", \"b\");\n";
    project.open("b.ts", imports);
    const QString b = project.file("b.ts");
    std::optional<JSONValue> applied;
    // Has to be set before the command runs, since the edit arrives as a request from the server.
    // Returning true reports the edit as applied.
    project.servers.onApplyEdit = [&](const JSONValue& edit) {
        applied = edit;
        return true;
    };
    std::optional<LanguageServers::Result<std::optional<int>>> performed;
    LanguageServers::FixAction organize;
    organize.title = QStringLiteral("Organize Imports");
    // The action has a command and no edit of its own. The command's argument is the plain file
    // path, not a URI.
    organize.command = LSPCommand{organize.title, QStringLiteral("_typescript.organizeImports"), JSONArray{b}};
    project.servers.performCodeAction(organize, language, [](const JSONValue&) { return 0; }, [&](auto r) { performed = r; });
    // The edit and the command's answer are separate messages, so the wait needs both and assumes
    // no order between them.
    ASSERT_TRUE(spinUntil([&] { return performed.has_value() && applied.has_value(); }, 60000))
        << performed.has_value() << " " << applied.has_value() << " "
        << (performed && !*performed ? performed->error().message().toStdString() : "");
    const std::optional<QString> organized =
        TextEdits::apply(LanguageServers::flatten(*applied).value(LanguageServers::uri(b)), QString::fromUtf8(imports));
    ASSERT_TRUE(organized);
    EXPECT_FALSE(organized->contains(u"readFileSync")) << organized->toStdString();
}

TEST(LanguageServersReal, PyrightDiagnosticsAndHover)
{
    Project project;
    ASSERT_TRUE(QFileInfo(project.folders.runtime() + "/servers/node_modules/pyright/langserver.index.js").exists())
        << "the test language servers are missing (run scripts/setup)";
    // The last line assigns the int that twice returns to a str, which is the error the
    // diagnostics have to show. The hover at {0, 5} is inside the name twice, which starts at
    // character 4.
    project.open("m.py", "def twice(x: int) -> int:\n    return x * 2\n\nvalue: str = twice(3)\n");
    const QString py = project.file("m.py");
    ASSERT_TRUE(project.awaitReady("m.py", 90000));
    ASSERT_TRUE(project.awaitDiagnostics("m.py", 90000));
    EXPECT_GE(project.servers.counts(py).first, 1);
    std::optional<std::optional<QString>> hover;
    project.servers.hover(py, DocumentLanguage::detect(py), {0, 5}, [&](auto r) { hover = r; });
    const std::optional<QString> text = await(hover);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(u"def twice(x: int) -> int")) << text->toStdString();
}

TEST(LanguageServersReal, JsonAndHtmlServers)
{
    Project project;
    ASSERT_TRUE(QFileInfo(project.folders.runtime() + "/servers/node_modules/vscode-langservers-extracted/bin/vscode-json-language-server").exists())
        << "the test language servers are missing (run scripts/setup)";
    // The comma after the last member is the fault the message below is about.
    project.open("data.json", "{\"a\": 1,}\n");
    ASSERT_TRUE(project.awaitReady("data.json"));
    ASSERT_TRUE(project.awaitDiagnostics("data.json"));
    QStringList messages;
    for (const LSPDiagnostic& diagnostic : project.servers.diagnostics().value(project.file("data.json")))
        messages.append(diagnostic.message);
    EXPECT_TRUE(messages.contains(u"Trailing comma")) << messages.join(u'|').toStdString();

    project.open("page.html", "<div></div>\n<p>\n");
    const QString html = project.file("page.html");
    const DocumentLanguage language = DocumentLanguage::detect(html);
    ASSERT_TRUE(project.awaitReady("page.html"));
    std::optional<std::optional<QString>> inserted;
    // Position {1, 3} is just after the opening p tag, as if its last character had been typed.
    // The $0 in the answer is a snippet mark for where the cursor stays, before the closing tag.
    project.servers.autoInsert(html, language, {1, 3}, QStringLiteral("autoClose"), [&](auto r) { inserted = r; });
    EXPECT_EQ(await(inserted), QStringLiteral("$0</p>"));
    std::optional<QList<LSPRange>> linked;
    project.servers.linkedEditingRanges(html, language, {0, 2}, [&](auto r) { linked = r; });
    // The name div sits at characters 1 to 4 in the opening tag and 7 to 10 in the closing one,
    // and the ends are exclusive.
    EXPECT_EQ(await(linked), (QList<LSPRange>{{{0, 1}, {0, 4}}, {{0, 7}, {0, 10}}}));
}

} // namespace LanguageServersRealTests
