// SPDX-License-Identifier: GPL-3.0-or-later
// The editor brings its server up to date before a request with the span of its change, as
// its debounced reports do, and the reports after it go on from the text it sent.
#include "models/lsp/LanguageServers.h"
#include "models/lsp/LanguageServersSupport.h"
#include "models/settings/AppSettings.h"
#include "services/lsp/LanguageAddonRegistry.h"
#include "services/platform/Preferences.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/SourceEditorView.h"

#include <Qsci/qsciscintillabase.h>

#include <gtest/gtest.h>

namespace EditorServerSyncTests {

using namespace wexly;
using wexly::test::spinUntil;

DocumentLanguage plain() { return DocumentLanguage{QStringLiteral("hostile"), CodeLanguage::plainText(), QStringLiteral("H")}; }

QString changeText(const LSPRange& range, qint64 length, const QString& text)
{
    const auto position = [](const LSPPosition& p) {
        return JSONObject{{QStringLiteral("line"), JSONValue(p.line)}, {QStringLiteral("character"), JSONValue(p.character)}};
    };
    return JSONValue(JSONArray{JSONValue(JSONObject{
                         {QStringLiteral("range"), JSONObject{{QStringLiteral("start"), position(range.start)},
                                                              {QStringLiteral("end"), position(range.end)}}},
                         {QStringLiteral("rangeLength"), JSONValue(length)},
                         {QStringLiteral("text"), text}})})
        .encodedString();
}

// One document in a real editor view whose reports and syncs reach the stand-in server, which
// keeps every notification it was sent.
struct SyncedEditor {
    test::LanguageServerFolders folders;
    LanguageServers servers{folders.path()};
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    QString path = folders.path() + QStringLiteral("/doc.h");
    std::unique_ptr<EditorLanguageSupport> support;
    SourceEditorView view;
    int reports = 0;

    explicit SyncedEditor(const QString& opened)
    {
        folders.standIn(QStringLiteral("hostile-lsp"));
        LanguageAddonRegistry::replace({{}, {test::executableSpec("hostile", "hostile", "hostile-lsp", {"ask-client"})}});
        // One text for both, as the panes open them.
        support = std::make_unique<EditorLanguageSupport>(path, plain(), opened, settings);
        support->reportChange = [this](const QString& url, const QString& text, const DocumentLanguage& language,
                                       const std::optional<TextChangeSpan>& span) {
            servers.didChange(url, text, language, span);
            ++reports;
        };
        support->useServers(&servers);
        support->useCompletionServer(&servers);
        support->attach(&view);
        servers.didOpen(path, opened, plain());
    }
    ~SyncedEditor()
    {
        support->detach();
        servers.stopAll();
    }
    // The content changes of every didChange the server has had.
    QStringList changes()
    {
        std::optional<LanguageServers::Result<JSONValue>> answer;
        servers.ask(LanguageServers::Feature::hover, plain(), std::nullopt, 10000, "test/dump", JSONObject{},
                    [&](LanguageServers::Result<JSONValue> r) { answer = r; });
        EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }));
        QStringList found;
        if (!answer || !*answer)
            return found;
        for (const JSONValue& message : (*answer)->find(u"received")->array())
            if (message.find(u"method")->string() == u"textDocument/didChange")
                found.append(message.find(u"params")->find(u"contentChanges")->encodedString());
        return found;
    }
};

TEST(EditorServerSync, ASyncBeforeARequestSendsTheEditorsSpanAndTheReportsGoOnFromIt)
{
    SyncedEditor editor(QStringLiteral("abc\ndef\n"));
    ASSERT_TRUE(spinUntil([&] { return editor.servers.isReady(plain()); }));
    EditorLanguageSupport& support = *editor.support;
    enum class Way { hook, completion, report };
    const struct {
        int at, removed;
        const char* inserted;
        Way way;
        // The change sent, and whether comparing the texts finds the same one.
        LSPRange range;
        qint64 length;
        bool asCompared;
    } steps[] = {
        // "b" for "X": the one change either way.
        {1, 1, "X", Way::hook, {{0, 1}, {0, 2}}, 1, true},
        // A "d" before the "d": where it was typed, where comparing would put it one later.
        {4, 0, "d", Way::completion, {{1, 0}, {1, 0}}, 0, false},
        // The report after a sync starts from the synced text, so it keeps the span too.
        {6, 0, "e", Way::report, {{1, 2}, {1, 2}}, 0, false},
    };
    QStringList expected;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        const QString before = support.text();
        if (step.removed)
            editor.view.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(step.at), long(step.removed));
        editor.view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(step.at), step.inserted);
        const QString after = support.text();
        const int reportsBefore = editor.reports;
        bool synced = false;
        std::function<void()> cancel;
        switch (step.way) {
        case Way::hook:
            support.serverHooks.syncNow(after, [&] { synced = true; });
            break;
        case Way::completion:
            cancel = support.completionServer.complete(after, TextPositions(after).position(step.at + 1), std::nullopt,
                                                       [](QList<LSPCompletionItem>, bool) {});
            synced = true;
            break;
        case Way::report:
            synced = true;
            break;
        }
        ASSERT_TRUE(spinUntil([&] { return synced; }));
        // The report still due after a sync finds the server up to date and sends nothing.
        ASSERT_TRUE(spinUntil([&] { return editor.reports > reportsBefore; }));
        if (cancel)
            cancel();
        expected.append(changeText(step.range, step.length, QString::fromUtf8(step.inserted)));
        EXPECT_EQ(editor.changes(), expected);
        const LanguageServers::MinimalEdit compared = LanguageServers::minimalEdit(before, after);
        EXPECT_EQ(changeText(compared.range, compared.length, compared.text) == expected.last(), step.asCompared);
    }
    EXPECT_EQ(support.text(), QStringLiteral("aXc\nddeef\n"));
}

} // namespace EditorServerSyncTests
