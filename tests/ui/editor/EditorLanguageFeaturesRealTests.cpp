// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's tag features against the real HTML language server.
#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "models/lsp/LanguageServersSupport.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/lsp/LanguageAddonCatalog.h"
#include "services/lsp/LanguageAddonRegistry.h"
#include "services/lsp/TextPositions.h"
#include "ui/editor/CodeActionMenu.h"
#include "ui/editor/CompletionEngine.h"
#include "ui/editor/CompletionWindow.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/Hover.h"
#include "ui/editor/KeyablePanel.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/LinkedEditing.h"
#include "ui/editor/SignatureHelp.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace EditorLanguageFeaturesRealTests {

using namespace wexly;
using wexly::test::spinUntil;

// A real server's answers on a busy two-core machine (CI's, its cores shared with other
// tests) take several times what they take on idle cores; a wait lasts that long only when
// the answer never comes.
constexpr int answerMs = 90000;

// One document of a scratch project in a real editor view, joined to the real servers.
struct RealEditor {
    test::LanguageServerFolders folders;
    QTemporaryDir dir;
    LanguageServers servers{dir.path()};
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    QString path;
    std::unique_ptr<EditorLanguageSupport> support;
    SourceEditorView view;

    // `others` are written beside the document first (a compiler's flags, a module to import).
    RealEditor(const QString& name, const QByteArray& text, const QList<std::pair<QString, QByteArray>>& others = {})
        : path(dir.path() + u'/' + name)
    {
        // clangd comes as an add-on of the catalogue.
        QFile catalog(build::testData("/../src/services/lsp/addons/catalog.json"));
        EXPECT_TRUE(catalog.open(QIODevice::ReadOnly));
        LanguageAddonStore::shared();
        LanguageAddonRegistry::update(LanguageAddonCatalog::decode(catalog.readAll())->addons);
        for (const auto& [other, bytes] : others)
            write(dir.path() + u'/' + other, bytes);
        write(path, text);
        const DocumentLanguage language = DocumentLanguage::detect(path);
        support = std::make_unique<EditorLanguageSupport>(path, language, QString::fromUtf8(text), settings);
        support->useServers(&servers);
        support->useCompletionServer(&servers);
        support->attach(&view);
        servers.didOpen(path, QString::fromUtf8(text), language);
        view.resize(600, 300);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
    }
    ~RealEditor()
    {
        support->detach();
        servers.stopAll();
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    DocumentLanguage language() const { return DocumentLanguage::detect(path); }
    bool ready()
    {
        spinUntil([&] {
            const auto state = servers.state(language());
            return state && state->kind != LanguageServers::State::Kind::starting && state->kind != LanguageServers::State::Kind::idle;
        }, 2 * answerMs);
        return servers.isReady(language());
    }
    void caret(int offset)
    {
        view.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(EditorOffsets::toBytes(view, offset)));
    }
    int offsetOf(const QString& needle, int from = 0) const { return int(support->text().indexOf(needle, from)); }
    // The server's text for hovering at `offset`, once it answers.
    std::optional<QString> hoverAt(int offset)
    {
        std::optional<std::optional<QString>> answer;
        support->hoverText(offset, [&answer](std::optional<QString> text) { answer = std::move(text); });
        spinUntil([&] { return answer.has_value(); }, answerMs);
        return answer.value_or(std::nullopt);
    }
    QList<LSPDiagnostic> diagnostics() const { return servers.diagnostics().value(path); }
    // The fix titles the server offers over `range` with its diagnostics there.
    QStringList fixTitles(const TextRange& range, QList<LanguageServers::FixAction>* actions = nullptr)
    {
        const TextPositions positions(support->text());
        std::optional<QStringList> titles;
        servers.codeActions(path, language(), positions.lspRange(range), diagnostics(),
                            [&](LanguageServers::Result<QList<LanguageServers::FixAction>> answer) {
                                titles = QStringList();
                                if (!answer)
                                    return;
                                for (const LanguageServers::FixAction& action : *answer)
                                    titles->append(action.title);
                                if (actions)
                                    *actions = *answer;
                            });
        spinUntil([&] { return titles.has_value(); }, answerMs);
        return titles.value_or(QStringList());
    }
    // Peers this test needs are carried by scripts/setup: one that is missing fails.
    static bool carried(const QString& runtime, const char* package)
    {
        return QFileInfo(runtime + QStringLiteral("/servers/node_modules/") + QString::fromLatin1(package)).exists();
    }
};

TEST(EditorLanguageFeaturesReal, TheHtmlServerClosesATypedTagAndLinksAnEmptyDiv)
{
    RealEditor editor(QStringLiteral("page.html"), "\n<div></div>\n");
    ASSERT_TRUE(RealEditor::carried(editor.folders.runtime(), "vscode-langservers-extracted"))
        << "the test language servers are missing (run scripts/setup)";
    ASSERT_TRUE(editor.ready());
    editor.caret(0);
    QTest::keyClicks(&editor.view, QStringLiteral("<p>"));
    EXPECT_TRUE(spinUntil([&] { return editor.support->text() == QStringLiteral("<p></p>\n<div></div>\n"); }, answerMs))
        << editor.support->text().toStdString();
    EXPECT_EQ(editor.support->selections().value(0), (EditorSelection{3, 3}));

    // The empty div's names are linked: a letter at the end of the opening one goes to both.
    editor.caret(12);
    ASSERT_TRUE(spinUntil([&] { return editor.support->linkedEditing().ranges().size() == 2; }, answerMs));
    QTest::keyClicks(&editor.view, QStringLiteral("x"));
    EXPECT_TRUE(spinUntil([&] { return editor.support->text() == QStringLiteral("<p></p>\n<divx></divx>\n"); }, answerMs))
        << editor.support->text().toStdString();
}

// TypeScript: hover with a code fence, overloads counted and followed, every occurrence
// marked, and the spelling fix offered and picked through the fix menu.
TEST(EditorLanguageFeaturesReal, TypeScriptHoversCountsOverloadsMarksOccurrencesAndOffersFixes)
{
    RealEditor editor(QStringLiteral("main.ts"),
                      "function pick(value: number): number;\n"
                      "function pick(value: string, count: number): string;\n"
                      "function pick(value: unknown, count?: number): unknown { return value; }\n"
                      "const answer = 42;\n"
                      "const doubled = answer + answer;\n"
                      "answer.toFixd();\n"
                      "\n");
    ASSERT_TRUE(RealEditor::carried(editor.folders.runtime(), "typescript-language-server"));
    ASSERT_TRUE(editor.ready());

    // A server still loading the project answers a hover with nothing: ask again.
    std::optional<QString> hover;
    spinUntil([&] { return (hover = editor.hoverAt(editor.offsetOf(QStringLiteral("answer +")) + 2)).has_value(); }, answerMs);
    ASSERT_TRUE(hover.has_value());
    const QList<HoverBubble::Block> blocks = HoverBubble::split(*hover);
    ASSERT_FALSE(blocks.isEmpty()) << hover->toStdString();
    EXPECT_TRUE(blocks.first().code) << hover->toStdString();
    EXPECT_EQ(blocks.first().text, QStringLiteral("const answer: 42"));

    // The caret resting in the name marks its four places.
    editor.caret(editor.offsetOf(QStringLiteral("answer =")) + 1);
    EXPECT_TRUE(spinUntil([&] { return editor.support->occurrences().marks().size() == 4; }, answerMs))
        << editor.support->occurrences().marks().size();

    // "pick(" shows the first of two overloads; a string argument moves to the second.
    editor.caret(int(editor.support->text().size()));
    QTest::keyClicks(&editor.view, QStringLiteral("pick("));
    ASSERT_TRUE(spinUntil([&] { return editor.support->signatureHelp().isShown(); }, answerMs));
    EXPECT_EQ(editor.support->signatureHelp().bubble()->shownCounter(), QStringLiteral("1/2"));
    QTest::keyClicks(&editor.view, QStringLiteral("'a',"));
    EXPECT_TRUE(spinUntil([&] {
        return editor.support->signatureHelp().isShown() && editor.support->signatureHelp().bubble()->shownCounter() == u"2/2";
    }, answerMs));

    // The misspelt member: the server's spelling fix, picked with Return in the menu.
    ASSERT_TRUE(spinUntil([&] { return !editor.diagnostics().isEmpty(); }, answerMs));
    const int misspelt = editor.offsetOf(QStringLiteral("toFixd"));
    QList<LanguageServers::FixAction> actions;
    QStringList titles;
    // The semantic check that finds the misspelling can answer after the syntax's diagnostics
    // on a busy machine: until then the server offers refactorings only.
    spinUntil([&] {
        actions.clear();
        titles = editor.fixTitles({misspelt, 6}, &actions);
        return titles.contains(QStringLiteral("Change spelling to 'toFixed'"));
    }, answerMs);
    ASSERT_TRUE(titles.contains(QStringLiteral("Change spelling to 'toFixed'"))) << titles.join(u'|').toStdString();
    QList<LanguageServers::FixAction> spelling;
    for (const LanguageServers::FixAction& action : actions)
        if (action.title.startsWith(QStringLiteral("Change spelling")))
            spelling.append(action);
    std::optional<QString> picked;
    ASSERT_TRUE(editor.support->showFixMenu(spelling, misspelt, [&picked](const LanguageServers::FixAction& action) {
        picked = action.title;
    }));
    ASSERT_TRUE(spinUntil([&] { return editor.support->codeActionMenu().isOpen(); }, answerMs));
    QTest::keyClick(editor.support->codeActionMenu().list(), Qt::Key_Return);
    EXPECT_EQ(picked, QStringLiteral("Change spelling to 'toFixed'"));
}

// clangd on a C file: hover names the function's parameters, "add(" shows its signature,
// and the misspelt name gets clangd's fix.
TEST(EditorLanguageFeaturesReal, ClangdHoversShowsTheSignatureAndOffersTheFix)
{
    RealEditor editor(QStringLiteral("main.c"),
                      "int add(int left, int right) { return left + right; }\n"
                      "int value = 1;\n"
                      "int main(void)\n"
                      "{\n"
                      "    return valeu;\n"
                      "}\n",
                      {{QStringLiteral("compile_flags.txt"), "-std=c11\n"}});
    ASSERT_TRUE(editor.ready()) << "clangd (Debian package clangd) did not start";
    const std::optional<QString> hover = editor.hoverAt(editor.offsetOf(QStringLiteral("add")) + 1);
    ASSERT_TRUE(hover.has_value());
    EXPECT_TRUE(hover->contains(QStringLiteral("int left")) && hover->contains(QStringLiteral("int right")))
        << hover->toStdString();

    ASSERT_TRUE(spinUntil([&] { return !editor.diagnostics().isEmpty(); }, answerMs));
    const int misspelt = editor.offsetOf(QStringLiteral("valeu"));
    QStringList titles;
    // Asked again until the diagnostic behind the fix has come (a busy machine delays it).
    spinUntil([&] {
        titles = editor.fixTitles({misspelt, 5});
        return titles.contains(QStringLiteral("change 'valeu' to 'value'"));
    }, answerMs);
    EXPECT_TRUE(titles.contains(QStringLiteral("change 'valeu' to 'value'"))) << titles.join(u'|').toStdString();

    editor.caret(misspelt);
    QTest::keyClicks(&editor.view, QStringLiteral("add("));
    EXPECT_TRUE(spinUntil([&] { return editor.support->signatureHelp().isShown(); }, answerMs));
}

// Completion against real servers: the engine's list, its documentation and its edits.
struct Completing {
    RealEditor& editor;
    CompletionEngine& engine() { return editor.support->completion(); }
    CompletionWindow& window() { return static_cast<CompletionWindow&>(engine().presenter()); }
    // The labels of the shown rows; with `fromServer`, only the server's.
    QStringList labels(bool fromServer = false)
    {
        QStringList out;
        for (const Suggestion& item : window().items())
            if (!fromServer || item.source == Suggestion::Source::server)
                out.append(item.label.trimmed());
        return out;
    }
    // Types `text` and waits until the list shows a server row that is `wanted`. A server
    // still loading (TypeScript's exports of other modules, clangd before the file is built)
    // answers a shorter list, complete, which the open list only filters: the list is closed,
    // the text typed again, and a new list asked for.
    bool typeUntil(const QString& text, const std::function<bool(const Suggestion&)>& wanted)
    {
        QTest::keyClicks(&editor.view, text);
        const auto listed = [&] {
            if (!engine().isVisible())
                return false;
            for (const Suggestion& item : window().items())
                if (item.source == Suggestion::Source::server && wanted(item))
                    return true;
            return false;
        };
        for (int attempt = 0; attempt < 6 && !spinUntil(listed, answerMs / 6); ++attempt) {
            engine().close();
            for (qsizetype i = 0; i < text.size(); ++i)
                QTest::keyClick(&editor.view, Qt::Key_Backspace);
            QTest::keyClicks(&editor.view, text);
        }
        return listed();
    }
    bool typeUntilListed(const QString& text, const QString& label)
    {
        return typeUntil(text, [&label](const Suggestion& item) { return item.label.trimmed() == label; });
    }
    // Moves the selection with Down to the server row that is `wanted`.
    bool selectRow(const std::function<bool(const Suggestion&)>& wanted)
    {
        for (int i = 0; i < 300 && window().selectedRow() >= 0; ++i) {
            const Suggestion row = window().items().value(window().selectedRow());
            if (row.source == Suggestion::Source::server && wanted(row))
                return true;
            QTest::keyClick(&editor.view, Qt::Key_Down);
        }
        return false;
    }
    bool selectRow(const QString& label)
    {
        return selectRow([&label](const Suggestion& item) { return item.label.trimmed() == label; });
    }
};

TEST(CompletionReal, TypeScriptListsMembersAndResolvesTheirDocumentation)
{
    RealEditor editor(QStringLiteral("main.ts"),
                      "const point = {\n    /** How far across. */\n    across: 1,\n    down: 2,\n};\n");
    ASSERT_TRUE(RealEditor::carried(editor.folders.runtime(), "typescript-language-server"));
    ASSERT_TRUE(editor.ready());
    Completing c{editor};
    // Members after ".", the documented one resolved into the pane.
    editor.caret(int(editor.support->text().size()));
    ASSERT_TRUE(c.typeUntilListed(QStringLiteral("point."), QStringLiteral("across"))) << c.labels().join(u'|').toStdString();
    EXPECT_TRUE(c.labels().contains(QStringLiteral("down")));
    ASSERT_TRUE(c.selectRow(QStringLiteral("across")));
    EXPECT_TRUE(spinUntil([&] { return c.window().paneOpen(); }, answerMs)) << "no documentation for across";
    QTest::keyClick(&editor.view, Qt::Key_Return);
    EXPECT_TRUE(editor.support->text().endsWith(QStringLiteral("point.across"))) << editor.support->text().toStdString();
}

// The stylesheet, markup and Python servers each list what their language offers there.
TEST(CompletionReal, CssHtmlAndPythonServersListTheirNames)
{
    const struct {
        const char* file;
        const char* text;
        // Typed right after this.
        const char* caretAfter;
        const char* typed;
        const char* label;
        const char* package;
    } cases[] = {
        {"style.css", "a {\n    \n}\n", "a {\n    ", "col", "color", "vscode-langservers-extracted"},
        {"style.css", "a {\n    \n}\n", "a {\n    ", "color: r", "red", "vscode-langservers-extracted"},
        {"page.html", "<body>\n\n</body>\n", "<body>\n", "<art", "article", "vscode-langservers-extracted"},
        {"tool.py", "import os\n\n", "import os\n", "os.pa", "path", "pyright"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.file) + " " + test.typed);
        RealEditor editor(QString::fromLatin1(test.file), test.text);
        ASSERT_TRUE(RealEditor::carried(editor.folders.runtime(), test.package)) << test.package;
        ASSERT_TRUE(editor.ready());
        Completing c{editor};
        editor.caret(int(std::strlen(test.caretAfter)));
        EXPECT_TRUE(c.typeUntilListed(QString::fromLatin1(test.typed), QString::fromLatin1(test.label)))
            << c.labels().join(u'|').toStdString();
    }
}

// clangd: a function's row inserts its arguments as fields, the first one selected.
TEST(CompletionReal, ClangdGivesAFunctionItsArgumentsAsFields)
{
    RealEditor editor(QStringLiteral("main.c"),
                      "int add(int left, int right) { return left + right; }\n"
                      "int main(void)\n"
                      "{\n"
                      "    \n"
                      "}\n",
                      {{QStringLiteral("compile_flags.txt"), "-std=c11\n"}});
    ASSERT_TRUE(editor.ready()) << "clangd (Debian package clangd) did not start";
    Completing c{editor};
    editor.caret(editor.offsetOf(QStringLiteral("    \n")) + 4);
    const auto rows = [&] {
        QStringList out;
        for (const Suggestion& item : c.window().items())
            out.append(item.label + u'=' + item.edit.text + (item.edit.isSnippet ? QStringLiteral("(snippet)") : QString()));
        return out.join(u'|').toStdString();
    };
    // Until the file is built clangd answers the words of the file, plain.
    const auto function = [](const Suggestion& item) { return item.label.trimmed().startsWith(u"add") && item.edit.isSnippet; };
    ASSERT_TRUE(c.typeUntil(QStringLiteral("ad"), function)) << rows();
    ASSERT_TRUE(c.selectRow(function)) << rows();
    QTest::keyClick(&editor.view, Qt::Key_Return);
    EXPECT_TRUE(editor.support->text().contains(QStringLiteral("    add(int left, int right)"))) << editor.support->text().toStdString();
    const EditorSelection first = editor.support->selections().value(0);
    EXPECT_EQ(editor.support->text().mid(std::min(first.anchor, first.caret), std::abs(first.caret - first.anchor)),
              QStringLiteral("int left"));
}

// TypeScript: another module's export, offered once the configured project has loaded, comes
// with its import line when resolved; one undo takes both away.
TEST(CompletionReal, TypeScriptAutoImportAddsTheImportLineAndOneUndoTakesItBack)
{
    RealEditor editor(QStringLiteral("main.ts"), "\n",
                      {{QStringLiteral("tsconfig.json"), "{ \"compilerOptions\": { \"strict\": true }, \"include\": [\"*.ts\"] }\n"},
                       {QStringLiteral("shapes.ts"), "export function makeCircleShape(radius: number) {\n    return { radius };\n}\n"}});
    ASSERT_TRUE(RealEditor::carried(editor.folders.runtime(), "typescript-language-server"));
    ASSERT_TRUE(editor.ready());
    Completing c{editor};
    editor.caret(int(editor.support->text().size()));
    ASSERT_TRUE(c.typeUntilListed(QStringLiteral("makeCirc"), QStringLiteral("makeCircleShape"))) << c.labels().join(u'|').toStdString();
    ASSERT_TRUE(c.selectRow(QStringLiteral("makeCircleShape")));
    const qint64 id = c.window().items().value(c.window().selectedRow()).id;
    // The import line comes with the resolved item.
    ASSERT_TRUE(spinUntil([&] { return c.engine().resolvedRow() == id; }, answerMs)) << "the row was never resolved";
    const QString typed = editor.support->text();
    QTest::keyClick(&editor.view, Qt::Key_Return);
    const QString text = editor.support->text();
    EXPECT_TRUE(text.contains(QStringLiteral("import { makeCircleShape } from \"./shapes\";"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nmakeCircleShape"))) << text.toStdString();
    editor.view.undo();
    EXPECT_EQ(editor.support->text(), typed);
}

} // namespace EditorLanguageFeaturesRealTests
