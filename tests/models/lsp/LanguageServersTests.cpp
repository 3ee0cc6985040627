// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/lsp/LanguageServers.h"
#include "models/lsp/LanguageServersSupport.h"
#include "services/lsp/TextPositions.h"
#include "services/platform/FakeClock.h"

#include <gtest/gtest.h>

namespace LanguageServersTests {

using namespace wexly;
using wexly::test::spinUntil;
using State = LanguageServers::State;
using Feature = LanguageServers::Feature;
using QueryError = LanguageServers::QueryError;

TEST(LanguageServers, MinimalEditsOfOneChange)
{
    // An edit holds the range in the old text, the length removed and the new text. For "aaa" to
    // "aa" the common start takes two letters, which leaves the range from 2 to 3, length 1, and
    // no text. Equal texts give an empty edit at the end, not a missing one.
    const struct {
        QString from;
        QString to;
        LanguageServers::MinimalEdit edit;
    } rows[] = {
        {"abc", "abXc", {{{0, 2}, {0, 2}}, 0, "X"}},
        {"a\r\nb", "a\r\nbc", {{{1, 1}, {1, 1}}, 0, "c"}},
        {"aaa", "aa", {{{0, 2}, {0, 3}}, 1, ""}},
        {"same", "same", {{{0, 4}, {0, 4}}, 0, ""}},
        // Two characters outside the basic plane sharing a high surrogate: the whole pair goes.
        {QString::fromUtf8("x😀y"), QString::fromUtf8("x😁y"), {{{0, 1}, {0, 3}}, 2, QString::fromUtf8("😁")}},
        {QString::fromUtf8("😀"), QString::fromUtf8("🙀"), {{{0, 0}, {0, 2}}, 2, QString::fromUtf8("🙀")}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LanguageServers::minimalEdit(row.from, row.to), row.edit) << row.from.toStdString() << " → " << row.to.toStdString();
}

// The edit the plain way: the longest common prefix and suffix, whole characters, and both
// ends placed by the general position scan.
LanguageServers::MinimalEdit referenceEdit(const QString& from, const QString& to)
{
    // Counts the units both texts share at the start, stopping at the end of the shorter one.
    qsizetype i = 0;
    while (i < std::min(from.size(), to.size()) && from[i] == to[i])
        ++i;
    qsizetype j = from.size(), k = to.size();
    // The common end may not reach back into the common start, or the same letter would count
    // twice. For "aaa" to "aa" the start is 2, so k is already at its bound and the end part stays
    // empty.
    while (j > i && k > i && from[j - 1] == to[k - 1]) {
        --j;
        --k;
    }
    // The texts split between the halves of a surrogate pair, so the start steps back to take in
    // the whole character. For x😀y and x😁y it goes from 2 to 1.
    if (i > 0 && from[i - 1].isHighSurrogate())
        --i;
    // The same at the other end: two different characters may share their second half, and then
    // both ends move one unit on so that the half is not left behind.
    if (j < from.size() && from[j].isLowSurrogate() && k < to.size()) {
        ++j;
        ++k;
    }
    // The range names places in the old text, which the server still holds, so the positions are
    // counted in from and not in to.
    const TextPositions positions(from);
    return {{positions.position(i), positions.position(j)}, j - i, to.mid(i, k - i)};
}

// Long texts, so the changes fall on, before and after the blocks the search compares and
// counts line breaks in, with LF, CR LF and lone CR breaks before, inside and after the change.
TEST(LanguageServers, MinimalEditsOfLongTextsMatchThePlainWay)
{
    QString lines;
    // A line has 20 characters and a line feed, so 800 lines make 16800 units. That leaves 416
    // units before the last 16384, enough for changes on both sides of that boundary.
    for (int line = 0; line < 800; ++line)
        lines += QStringLiteral("line %1 of the text\n").arg(line, 3, 10, QLatin1Char('0'));
    const qsizetype size = lines.size();
    const struct {
        const char* what;
        qsizetype at;
        qsizetype removed;
        QString inserted;
    } changes[] = {
        {"a letter at the start", 0, 0, "x"},
        {"a letter on a block's last unit", 2047, 1, "x"},
        {"a letter on a block's first unit", 2048, 0, "x"},
        {"a line break typed mid-text", 7001, 0, "\n"},
        {"a line removed mid-text", 4100, 24, ""},
        {"a letter just inside the end's large block", size - 16384, 1, "x"},
        {"a letter just before the end's large block", size - 16385, 1, "x"},
        {"a letter at the end", size, 0, "x"},
        {"the last line feed removed", size - 1, 1, ""},
        {"a CR LF typed", 5000, 0, "\r\n"},
        {"a lone CR typed", 9000, 0, "\r"},
        {"a pair outside the basic plane", 3000, 0, QString::fromUtf8("😀")},
    };
    // The second and third variants replace a character inside a line, which adds one odd break
    // among the line feeds. The last one turns every break into CR LF and grows the text to 17600
    // units.
    const struct {
        const char* what;
        QString text;
    } texts[] = {
        {"LF breaks", lines},
        {"a CR LF before the changes", QString(lines).replace(10, 1, QStringLiteral("\r\n"))},
        {"a lone CR after the changes", QString(lines).replace(size - 30, 1, QStringLiteral("\r"))},
        {"CR LF breaks", QString(lines).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))},
    };
    for (const auto& text : texts)
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(text.what) + ", " + change.what);
            // Offsets were worked out for the plain text and are held within the length of the
            // variant. In the CR LF text offset 16800 is therefore 800 units before the end.
            const qsizetype at = std::min(change.at, text.text.size());
            // Works on a copy, because replace changes the string it is called on.
            const QString changed = QString(text.text).replace(at, std::min(change.removed, text.text.size() - at), change.inserted);
            EXPECT_EQ(LanguageServers::minimalEdit(text.text, changed), referenceEdit(text.text, changed));
            // The way back turns each insertion into a removal, so one table covers both.
            EXPECT_EQ(LanguageServers::minimalEdit(changed, text.text), referenceEdit(changed, text.text));
        }
}

// The text an edit makes of `from`: its range, found by positions, replaced by its text.
QString applied(const QString& from, const LanguageServers::MinimalEdit& edit)
{
    // Both ends of the range are looked up in the old text, before anything is replaced, so the
    // new text cannot shift them.
    const TextPositions positions(from);
    const qsizetype start = positions.offset(edit.range.start);
    return QString(from).replace(start, positions.offset(edit.range.end) - start, edit.text);
}

TEST(LanguageServers, EditsFromTheEditorsSpanMakeTheNewTextOfTheOld)
{
    QString lines;
    for (int line = 0; line < 800; ++line)
        lines += QStringLiteral("line %1 of the text\n").arg(line, 3, 10, QLatin1Char('0'));
    const qsizetype size = lines.size();
    // The offset counts in the text as it is when the replacement is made, so later steps of a
    // burst have to allow for earlier ones.
    struct Replacement {
        qsizetype at;
        qsizetype removed;
        QString inserted;
    };
    // The letter typed into a line break lands differently in the two texts. Offset 21 is the
    // start of the second line with LF breaks, but between the CR and the LF when lines are 22
    // units long.
    const struct {
        const char* what;
        QList<Replacement> burst; // applied in order, each to the text the one before made
    } bursts[] = {
        {"a letter mid-text", {{7001, 0, "x"}}},
        {"a letter at the start", {{0, 0, "x"}}},
        {"a letter at the end", {{size, 0, "x"}}},
        {"a letter typed then removed", {{500, 0, "x"}, {500, 1, ""}}},
        {"a letter replaced by the same letter", {{500, 1, "i"}}},
        {"a word typed and a line removed far before it", {{9000, 0, "w"}, {9001, 0, "o"}, {100, 24, ""}}},
        {"a line pasted over two lines near the end", {{size - 50, 48, "pasted\r\nlines"}}},
        {"a pair outside the basic plane typed after another", {{3000, 0, QString::fromUtf8("😀")}, {3002, 0, QString::fromUtf8("😀")}}},
        {"a letter typed into a line break", {{21, 0, "\r"}}},
        {"everything removed", {{0, size, ""}}},
    };
    const struct {
        const char* what;
        QString text;
    } texts[] = {
        {"LF breaks", lines},
        {"CR LF breaks", QString(lines).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))},
    };
    for (const auto& text : texts)
        for (const auto& burst : bursts) {
            SCOPED_TRACE(std::string(text.what) + ", " + burst.what);
            // The span starts from the very string that is later compared, and is then told of
            // each replacement in turn.
            TextChangeSpan span = TextChangeSpan::from(text.text);
            QString changed = text.text;
            for (const Replacement& r : burst.burst) {
                const qsizetype at = std::min(r.at, changed.size());
                const qsizetype removed = std::min(r.removed, changed.size() - at);
                changed.replace(at, removed, r.inserted);
                // Called after the replacement, because the last argument is the length of the
                // text that resulted. The span needs no copy of the text, just the place, the
                // inserted length and the new total.
                span.add(at, r.inserted.size(), changed.size());
            }
            const LanguageServers::MinimalEdit edit =
                LanguageServers::minimalEdit(text.text, changed, span.unchangedStart, span.unchangedEnd);
            // The result is checked by applying the edit, not against the plain edit. Among equal
            // letters several edits give the same text, and one taken from the span may sit
            // elsewhere than one found by comparing.
            EXPECT_EQ(applied(text.text, edit), changed);
            // No larger than the span allows, so the change sent stays as small as the burst.
            EXPECT_LE(edit.text.size(), changed.size() - std::min(span.unchangedStart + span.unchangedEnd, changed.size()));
        }
}

// For literals in these tests: the text has to be valid JSON with an object at the top, as nothing
// here handles a failed parse.
JSONObject object(const char* json) { return JSONValue::parse(QByteArrayView(json))->object(); }

TEST(LanguageServers, AbilitiesFromCapabilitiesAndRegistrations)
{
    LanguageServers::ServerAbilities abilities;
    EXPECT_FALSE(abilities.supports(Feature::hover));
    // A provider of false means no, while true or an object, even an empty one, means yes.
    // Neighbouring abilities do not stand in for each other: range formatting does not give
    // formatting, nor declaration definition. A sync value of 1 asks for whole texts.
    abilities.capabilities = object(R"J({"hoverProvider": false, "renameProvider": {}, "completionProvider": {"triggerCharacters": ["a","b","c"], "resolveProvider": true},
        "signatureHelpProvider": {"triggerCharacters": ["(", ","], "retriggerCharacters": [")"]}, "textDocumentSync": 1,
        "documentRangeFormattingProvider": true, "declarationProvider": true})J");
    EXPECT_FALSE(abilities.supports(Feature::hover));
    EXPECT_TRUE(abilities.supports(Feature::rename));
    EXPECT_TRUE(abilities.supports(Feature::completion));
    EXPECT_FALSE(abilities.supports(Feature::formatting));
    EXPECT_FALSE(abilities.supports(Feature::definition));
    EXPECT_FALSE(abilities.supportsIncrementalSync());
    // The characters that open the signature help and those that refresh it come back as one set.
    EXPECT_EQ(abilities.signatureTriggerCharacters(), (QSet<QString>{"(", ",", ")"}));
    EXPECT_EQ(abilities.completionTriggerCharacters(), (QSet<QString>{"a", "b", "c"}));
    EXPECT_TRUE(abilities.resolvesCompletionItems());

    // A registration made later by the server switches on what its capabilities denied.
    abilities.registrations.append({"1", "textDocument/hover", std::nullopt});
    // The options of a registration take the place of those in the capabilities, both for the
    // trigger characters and for resolving items. The 3 is no string and is left out.
    abilities.registrations.append({"2", "textDocument/completion", JSONValue::parse(QByteArrayView(R"({"triggerCharacters": [".", ":", 3], "resolveProvider": false})"))});
    EXPECT_TRUE(abilities.supports(Feature::hover));
    EXPECT_EQ(abilities.completionTriggerCharacters(), (QSet<QString>{".", ":"}));
    EXPECT_FALSE(abilities.resolvesCompletionItems());
    // This later registration for the same method wins over number 2. It names no trigger
    // characters, so those of the capabilities count again.
    abilities.registrations.append({"3", "textDocument/completion", JSONValue(JSONObject{})});
    EXPECT_EQ(abilities.completionTriggerCharacters(), (QSet<QString>{"a", "b", "c"}));

    // The sync kind may come inside an object or as a bare number; 2 is incremental in both forms.
    abilities.capabilities = object(R"({"textDocumentSync": {"change": 2}})");
    EXPECT_TRUE(abilities.supportsIncrementalSync());
    abilities.capabilities = object(R"({"textDocumentSync": 2})");
    EXPECT_TRUE(abilities.supportsIncrementalSync());
}

TEST(LanguageServers, QueryErrorTexts)
{
    EXPECT_EQ(QueryError::notSupported(LanguageServers::label(Feature::hover)).message(),
              QStringLiteral("この言語サーバーは説明に対応していません"));
    // An error built without arguments means that the language has no server.
    EXPECT_EQ(QueryError{}.message(), QStringLiteral("この言語の言語サーバーがありません"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((QueryError{QueryError::Kind::timedOut, {}}.message()), QStringLiteral("言語サーバーが時間内に答えませんでした"));
    EXPECT_EQ((QueryError{QueryError::Kind::cancelled, {}}.message()), QStringLiteral("取り消しました"));
    EXPECT_EQ(QueryError::server("x").message(), QStringLiteral("x"));
}

TEST(LanguageServers, WorkspaceEditsFlattenChangesThenDocumentChanges)
{
    // The same file appears under both keys, so its edits have to end up in one list. The rename
    // among the document changes carries no text edits.
    const JSONValue edit = *JSONValue::parse(QByteArrayView(R"({
        "changes": {"file:///a": [{"range": {"start": {"line":0,"character":0}, "end": {"line":0,"character":1}}, "newText": "1"}]},
        "documentChanges": [
          {"textDocument": {"uri": "file:///a", "version": 3}, "edits": [{"range": {"start": {"line":1,"character":0}, "end": {"line":1,"character":0}}, "newText": "2"}]},
          {"kind": "rename", "oldUri": "file:///a", "newUri": "file:///b"}
        ]})"));
    const LanguageServers::WorkspaceEdits flat = LanguageServers::flatten(edit);
    // The rename adds no entry, neither for its old nor for its new address.
    ASSERT_EQ(flat.keys(), QStringList{"file:///a"});
    // Order is part of the result: the edit from changes comes before the one from
    // documentChanges.
    ASSERT_EQ(flat["file:///a"].size(), 2);
    EXPECT_EQ(flat["file:///a"][0].newText, QStringLiteral("1"));
    EXPECT_EQ(flat["file:///a"][1].newText, QStringLiteral("2"));
    EXPECT_TRUE(LanguageServers::flatten(*JSONValue::parse(QByteArrayView(R"({"documentChanges": [{"kind": "rename", "oldUri": "a", "newUri": "b"}]})"))).isEmpty());
}

TEST(LanguageServers, FixActionsReadBothShapes)
{
    // With a string under "command" the object is itself a command, so its title serves both the
    // action and the command. With an object there, as in the next case, the command has a title
    // of its own.
    const auto bare = LanguageServers::decodeFixAction(*JSONValue::parse(QByteArrayView(R"({"title": "T", "command": "do.it", "arguments": [1, "x"]})")));
    ASSERT_TRUE(bare);
    ASSERT_TRUE(bare->command);
    EXPECT_EQ(bare->command->title, QStringLiteral("T"));
    EXPECT_EQ(bare->command->command, QStringLiteral("do.it"));
    EXPECT_EQ(bare->command->arguments->size(), 2);
    EXPECT_FALSE(bare->edit);
    const auto full = LanguageServers::decodeFixAction(*JSONValue::parse(QByteArrayView(
        R"({"title": "F", "kind": "quickfix", "isPreferred": true, "data": {"k": 1}, "disabled": {"reason": "no"},
            "command": {"title": "C", "command": "c"}, "edit": {"changes": {}}})")));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->kind, QStringLiteral("quickfix"));
    EXPECT_EQ(full->isPreferred, true);
    EXPECT_EQ(full->disabledReason, QStringLiteral("no"));
    EXPECT_EQ(full->command->command, QStringLiteral("c"));
    EXPECT_TRUE(full->data && full->edit);
    // Without a title there is nothing to show, so decoding gives an error that names the absent
    // field.
    const auto missing = LanguageServers::decodeFixAction(*JSONValue::parse(QByteArrayView(R"({"kind": "quickfix"})")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), QStringLiteral("応答に .title がない"));
}

TEST(LanguageServers, SymbolTreesAndFlatListsBecomeRows)
{
    // The rows come depth first, parents before their children. A child gets its parent's name as
    // container and a depth one higher, so b has container A and depth 1, and d is back at depth
    // 0.
    const JSONValue tree = *JSONValue::parse(QByteArrayView(R"J([
      {"name": "A", "kind": 5, "range": {"start": {"line":0,"character":0}, "end": {"line":9,"character":0}},
       "selectionRange": {"start": {"line":0,"character":6}, "end": {"line":0,"character":7}},
       "children": [
         {"name": "b", "detail": "()", "kind": 6, "range": {"start": {"line":1,"character":0}, "end": {"line":2,"character":0}}, "selectionRange": {"start": {"line":1,"character":2}, "end": {"line":1,"character":3}}},
         {"name": "c", "kind": 6, "range": {"start": {"line":3,"character":0}, "end": {"line":4,"character":0}}, "selectionRange": {"start": {"line":3,"character":2}, "end": {"line":3,"character":3}}}]},
      {"name": "d", "kind": 12, "range": {"start": {"line":10,"character":0}, "end": {"line":11,"character":0}}, "selectionRange": {"start": {"line":10,"character":9}, "end": {"line":10,"character":10}}}])J"));
    const QList<FlatSymbol> rows = LanguageServers::flattenSymbols(tree);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (FlatSymbol{"A", std::nullopt, SymbolKind::Class, std::nullopt, {{0, 6}, {0, 7}}, 0}));
    EXPECT_EQ(rows[1], (FlatSymbol{"b", QStringLiteral("()"), SymbolKind::Method, QStringLiteral("A"), {{1, 2}, {1, 3}}, 1}));
    EXPECT_EQ(rows[2].container, QStringLiteral("A"));
    EXPECT_EQ(rows[3], (FlatSymbol{"d", std::nullopt, SymbolKind::Function, std::nullopt, {{10, 9}, {10, 10}}, 0}));
    // The flat form has no nesting: the container is the name the server gives, the range is that
    // of the location, and the depth stays 0.
    const JSONValue flat = *JSONValue::parse(QByteArrayView(R"([{"name": "x", "kind": 13, "containerName": "C",
        "location": {"uri": "file:///x", "range": {"start": {"line":2,"character":1}, "end": {"line":2,"character":2}}}}])"));
    EXPECT_EQ(LanguageServers::flattenSymbols(flat),
              (QList<FlatSymbol>{{"x", std::nullopt, SymbolKind::Variable, QStringLiteral("C"), {{2, 1}, {2, 2}}, 0}}));
}

DocumentLanguage hostile() { return DocumentLanguage{QStringLiteral("hostile"), CodeLanguage::plainText(), QStringLiteral("H")}; }

// The client over the stand-in peer in one mode.
struct StandIn {
    // The client is built before the program and its registration exist, so a test has to open a
    // document or ask something only after this constructor is done. The folders are declared
    // before the client and so outlive it; their destructor empties the registry and restores
    // PATH.
    explicit StandIn(const char* mode) : servers(folders.path())
    {
        folders.standIn(QStringLiteral("hostile-lsp"));
        LanguageAddonRegistry::replace(
            {{}, {test::executableSpec("hostile", "hostile", "hostile-lsp", {QString::fromUtf8(mode)})}});
    }
    JSONValue dump()
    {
        std::optional<LanguageServers::Result<JSONValue>> answer;
        servers.ask(Feature::hover, hostile(), std::nullopt, 10000, "test/dump", JSONObject{},
                    [&](LanguageServers::Result<JSONValue> r) { answer = r; });
        EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }));
        return answer && *answer ? **answer : JSONValue();
    }
    std::optional<LanguageServers::Result<JSONValue>> hoverAt(qint64 line, const char* method = "textDocument/hover",
                                                              Feature feature = Feature::hover)
    {
        std::optional<LanguageServers::Result<JSONValue>> answer;
        const JSONObject params{{"textDocument", JSONObject{{"uri", "file:///tmp/x"}}},
                                {"position", JSONObject{{"line", JSONValue(line)}, {"character", 0}}}};
        servers.ask(feature, hostile(), std::nullopt, 5000, QString::fromUtf8(method), JSONValue(params),
                    [&](LanguageServers::Result<JSONValue> r) { answer = r; });
        // The wait uses real time. Under a fake clock the limit of 5000 in the request does not
        // pass by itself, so this wait is what ends a silent request.
        spinUntil([&] { return answer.has_value(); }, 10000);
        return answer;
    }
    test::LanguageServerFolders folders;
    LanguageServers servers;
};

TEST(LanguageServers, AnswersWhatServersAskAndKeepsWhatTheyPublish)
{
    StandIn peer("ask-client");
    QList<std::pair<QString, QString>> messages;
    peer.servers.onMessage = [&](const QString& label, const QString& text) { messages.append({label, text}); };
    peer.servers.didOpen(QStringLiteral("/tmp/doc.h"), QStringLiteral("abc"), hostile());
    ASSERT_TRUE(spinUntil([&] { return peer.servers.isReady(hostile()); }));
    EXPECT_EQ(peer.servers.state(hostile()), State::ready("hostile"));
    ASSERT_TRUE(spinUntil([&] { return peer.servers.counts(QStringLiteral("/tmp/a b.c")).first == 1 && messages.size() == 2; }));

    const JSONValue dump = peer.dump();
    const JSONObject replies = dump.find(u"replies")->object();
    const auto result = [&](const char* id) { return replies.find(QString::fromUtf8(id))->object().find(u"result"); };
    EXPECT_EQ(result("101")->encodedString(), QStringLiteral("[{},{},{}]"));
    EXPECT_TRUE(result("102")->isNull());
    EXPECT_TRUE(result("103")->isNull());
    EXPECT_EQ(replies.find(u"104")->object().find(u"error")->encodedString(), QStringLiteral(R"({"code":-32603,"message":"unsupported"})"));
    EXPECT_EQ(result("105")->encodedString(), QStringLiteral(R"({"success":false})"));
    EXPECT_TRUE(result("106")->isNull());
    // No handler for edits is set in this test, so the client has to answer that it did not apply
    // the edit, with a reason, and not leave the server waiting.
    EXPECT_EQ(result("107")->encodedString(),
              QStringLiteral(R"({"applied":false,"failureReason":"このエディタでは当てられませんでした"})"));
    // The workspace folder is named after the last part of the path the client was built with.
    EXPECT_EQ(result("108")->array()[0].find(u"name")->string(), QFileInfo(peer.folders.path()).fileName());

    // An integer token and a string of its digits are one entry.
    EXPECT_EQ(peer.servers.progressTitle(hostile()), QStringLiteral("Indexing"));
    EXPECT_EQ(peer.servers.completionTriggerCharacters(hostile()), (QSet<QString>{".", ":"}));
    EXPECT_EQ(peer.servers.counts(QStringLiteral("/tmp/a b.c")), (std::pair<int, int>{1, 1}));
    // A path nothing was published for counts as zero errors and zero warnings.
    EXPECT_EQ(peer.servers.counts(QStringLiteral("/unknown")), (std::pair<int, int>{0, 0}));
    // A diagnostics address that is no URL is kept under the text as sent, so its entries are not
    // lost.
    EXPECT_TRUE(peer.servers.diagnostics().contains(QStringLiteral("no url at all")));
    EXPECT_EQ(messages, (QList<std::pair<QString, QString>>{{"hostile", "pick one"}, {"hostile", "it broke"}}));
}

TEST(LanguageServers, DocumentsAreMirroredWithOneMinimalChangeEach)
{
    StandIn peer("ask-client");
    const QString path = QStringLiteral("/tmp/doc.h");
    peer.servers.didOpen(path, QStringLiteral("abc"), hostile());
    // Typing while the server starts sends nothing; the first change after the open does.
    peer.servers.didChange(path, QStringLiteral("abYc"), hostile());
    bool synced = false;
    // The open was sent with "abc", so the change is worked out from that text and not from
    // "abYc", which the server never saw. The edit thus inserts X at character 2 and removes
    // nothing.
    peer.servers.syncNow(path, QStringLiteral("abXc"), hostile(), [&] { synced = true; });
    ASSERT_TRUE(spinUntil([&] { return synced; }));
    // The text is the same as the last one sent, so this adds no change message.
    peer.servers.didChange(path, QStringLiteral("abXc"), hostile());
    // The saved text differs from what the server has, so a change with version 3 goes out before
    // the save. Without it the server would save a text it does not know.
    peer.servers.didSave(path, QStringLiteral("abXcd"), hostile());
    peer.servers.didClose(path, hostile());

    const JSONArray received = peer.dump().find(u"received")->array();
    QStringList methods;
    for (const JSONValue& message : received)
        methods.append(message.find(u"method")->string());
    // Two changes for three calls that carried new text after the open: the sync and the save sent
    // theirs.
    EXPECT_EQ(methods, (QStringList{"initialized", "textDocument/didOpen", "textDocument/didChange", "textDocument/didChange",
                                    "textDocument/didSave", "textDocument/didClose"}));
    EXPECT_EQ(received[1].find(u"params")->encodedString(),
              QStringLiteral(R"({"textDocument":{"languageId":"hostile","text":"abc","uri":"file:///tmp/doc.h","version":1}})"));
    EXPECT_EQ(received[2].find(u"params")->encodedString(),
              QStringLiteral(R"({"contentChanges":[{"range":{"end":{"character":2,"line":0},"start":{"character":2,"line":0}},"rangeLength":0,"text":"X"}],"textDocument":{"uri":"file:///tmp/doc.h","version":2}})"));
    EXPECT_EQ(received[3].find(u"params")->find(u"textDocument")->find(u"version")->number(), 3);
    EXPECT_EQ(received[4].find(u"params")->encodedString(),
              QStringLiteral(R"({"text":"abXcd","textDocument":{"uri":"file:///tmp/doc.h"}})"));
}

TEST(LanguageServers, TheEditorsSpanHoldsOnlyForTheTextItStartedFrom)
{
    StandIn peer("ask-client");
    const QString path = QStringLiteral("/tmp/doc.h");
    const QString opened = QStringLiteral("abc\ndef\n");
    peer.servers.didOpen(path, opened, hostile());
    bool synced = false;
    peer.servers.syncNow(path, opened, hostile(), [&] { synced = true; });
    ASSERT_TRUE(spinUntil([&] { return synced; }));
    // From the opened text the span is taken: a "d" typed before the "d" is sent where it was
    // typed, not after it as comparing the texts would place it.
    TextChangeSpan span = TextChangeSpan::from(opened);
    const QString typed = QStringLiteral("abc\nddef\n");
    span.add(4, 1, typed.size());
    peer.servers.didChange(path, typed, hostile(), span);
    // From a copy of another buffer with the same text: compared whole, so the wrong span
    // (it claims the start stayed) is not trusted.
    const QString other = QStringLiteral("Zbc\nddef\n");
    // Made from the raw characters so that the string gets a buffer of its own, equal in content
    // to the text the client last saw but not the same one.
    TextChangeSpan stale = TextChangeSpan::from(QString(typed.constData(), typed.size()));
    // Claims that nothing before offset 9 changed, although the first letter did. Following it
    // would leave the Z out of what is sent.
    stale.add(9, 0, other.size());
    peer.servers.didChange(path, other, hostile(), stale);
    // The flag is still true from the first sync and has to be cleared, or the wait below would
    // end at once.
    synced = false;
    peer.servers.syncNow(path, other, hostile(), [&] { synced = true; });
    ASSERT_TRUE(spinUntil([&] { return synced; }));

    const JSONArray received = peer.dump().find(u"received")->array();
    QStringList changes;
    for (const JSONValue& message : received)
        if (message.find(u"method")->string() == u"textDocument/didChange")
            changes.append(message.find(u"params")->find(u"contentChanges")->encodedString());
    // The first change sits at {1, 0}, as the span says. The second replaces one unit at {0, 0},
    // found by comparing the whole texts.
    EXPECT_EQ(changes, (QStringList{
                           R"([{"range":{"end":{"character":0,"line":1},"start":{"character":0,"line":1}},"rangeLength":0,"text":"d"}])",
                           R"([{"range":{"end":{"character":1,"line":0},"start":{"character":0,"line":0}},"rangeLength":1,"text":"Z"}])"}));
}

TEST(LanguageServers, RequestFailuresAndTheLastError)
{
    // Declared before the peer so that the client takes its limits from this clock, and so that
    // the clock is still there when the client goes.
    FakeClock clock;
    SharedClockScope scope(clock);
    StandIn peer("ask-client");
    peer.servers.didOpen(QStringLiteral("/tmp/doc.h"), QStringLiteral("x"), hostile());
    ASSERT_TRUE(spinUntil([&] { return peer.servers.isReady(hostile()); }));

    // An error answer to an automatic feature is only traced.
    auto answer = peer.hoverAt(1);
    ASSERT_TRUE(answer && !*answer);
    EXPECT_EQ(answer->error(), QueryError::server(QStringLiteral("サーバの応答 -32601：M")));
    EXPECT_EQ(peer.servers.lastError(hostile()), std::nullopt);
    // The same answer to a feature the person asked for is recorded.
    answer = peer.hoverAt(1, "textDocument/references", Feature::references);
    ASSERT_TRUE(answer && !*answer);
    EXPECT_EQ(peer.servers.lastError(hostile()), QStringLiteral("textDocument/references：サーバの応答 -32601：M"));
    // A null answer succeeds and clears it.
    answer = peer.hoverAt(3);
    ASSERT_TRUE(answer && *answer && (*answer)->isNull());
    EXPECT_EQ(peer.servers.lastError(hostile()), std::nullopt);

    // A hover answer without its contents.
    std::optional<std::optional<QString>> text;
    // An answer that cannot be read counts as a failure and is recorded even for an automatic
    // feature, unlike the error answer above. The caller just gets no text.
    peer.servers.hover(QStringLiteral("/tmp/doc.h"), hostile(), {2, 0}, [&](std::optional<QString> t) { text = t; });
    ASSERT_TRUE(spinUntil([&] { return text.has_value(); }));
    EXPECT_EQ(*text, std::nullopt);
    EXPECT_EQ(peer.servers.lastError(hostile()), QStringLiteral("textDocument/hover：応答に .contents がない"));
    text.reset();
    // The parts of the contents are joined with an empty line between them.
    peer.servers.hover(QStringLiteral("/tmp/doc.h"), hostile(), {5, 0}, [&](std::optional<QString> t) { text = t; });
    ASSERT_TRUE(spinUntil([&] { return text.has_value(); }));
    EXPECT_EQ(*text, QStringLiteral("plain\n\nint x"));

    // No answer: the limit ends it, counted from the send.
    std::optional<LanguageServers::Result<JSONValue>> late;
    const JSONObject params{{"position", JSONObject{{"line", 4}, {"character", 0}}}};
    peer.servers.ask(Feature::hover, hostile(), std::nullopt, 5000, "textDocument/hover", JSONValue(params),
                     [&](LanguageServers::Result<JSONValue> r) { late = r; });
    // The condition never holds, so this simply lets 200 real milliseconds pass. The request
    // reaches the peer and its limit starts before the clock is moved.
    spinUntil([] { return false; }, 200);
    EXPECT_FALSE(late);
    // Moving the clock runs the expired limit on the spot, so the answer is checked without
    // another wait.
    clock.advance(5000);
    ASSERT_TRUE(late && !*late);
    EXPECT_EQ(late->error().kind, QueryError::Kind::timedOut);
    EXPECT_EQ(peer.servers.lastError(hostile()), QStringLiteral("textDocument/hover：言語サーバーが時間内に答えませんでした"));

    // Cancelled: at once, and nothing recorded.
    late.reset();
    // The ticket is what names this request for cancelling; the callback still runs once, with the
    // kind cancelled.
    const LanguageServers::Ticket ticket = peer.servers.ask(Feature::hover, hostile(), std::nullopt, 5000, "textDocument/hover",
                                                            JSONValue(params), [&](LanguageServers::Result<JSONValue> r) { late = r; });
    peer.servers.cancel(ticket);
    ASSERT_TRUE(late && !*late);
    EXPECT_EQ(late->error().kind, QueryError::Kind::cancelled);

    // Not offered: refused before sending.
    std::optional<LanguageServers::Result<QList<TextEdit>>> formatted;
    peer.servers.formatting(QStringLiteral("/tmp/doc.h"), hostile(), 4, true, [&](auto r) { formatted = r; });
    ASSERT_TRUE(spinUntil([&] { return formatted.has_value(); }));
    EXPECT_EQ(formatted->error().message(), QStringLiteral("この言語サーバーは整形に対応していません"));
    // Parameters that cannot be made (a diagnostic without the text the server sent): refused
    // before anything is sent, and nothing recorded.
    std::optional<LanguageServers::Result<QList<LanguageServers::FixAction>>> fixes;
    peer.servers.codeActions(QStringLiteral("/tmp/doc.h"), hostile(), {{0, 0}, {0, 1}}, {LSPDiagnostic{}},
                             [&](auto r) { fixes = r; });
    // No event loop runs between the call and this check: the refusal comes before the call
    // returns.
    ASSERT_TRUE(fixes && !*fixes);
    EXPECT_EQ(fixes->error(), QueryError::server(QStringLiteral("要求を作れません")));
    // Still the text of the time limit, which shows that neither the cancelled request, the
    // refused formatting nor this refusal replaced it.
    EXPECT_EQ(peer.servers.lastError(hostile()), QStringLiteral("textDocument/hover：言語サーバーが時間内に答えませんでした"));
    // A language without a server.
    std::optional<QList<LSPLocation>> none;
    // Without a server the callback gets an empty list before the call returns, so a caller need
    // not treat the case apart.
    peer.servers.definition("/tmp/x.txt", DocumentLanguage::detect("/tmp/x.txt"), {0, 0}, [&](auto r) { none = r; });
    EXPECT_TRUE(none && none->isEmpty());
}

TEST(LanguageServers, AServerThatNeverAnswersInitializeFailsAfterAMinute)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    StandIn peer("never-initialize");
    std::optional<LanguageServers::Result<JSONValue>> waiting;
    peer.servers.didOpen(QStringLiteral("/tmp/doc.h"), QStringLiteral("x"), hostile());
    // Asked while the server is still starting, so the request is held back and not sent.
    peer.servers.ask(Feature::hover, hostile(), QStringLiteral("/tmp/doc.h"), 5000, "textDocument/hover", JSONObject{},
                     [&](LanguageServers::Result<JSONValue> r) { waiting = r; });
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(peer.servers.state(hostile()), State::starting());
    EXPECT_FALSE(waiting);
    // The request's own limit of 5000 has long passed by now, yet it ends with noServer and not
    // with timedOut. A request that waits for the start is ended by the start's failure.
    clock.advance(60000);
    EXPECT_EQ(peer.servers.state(hostile()), State::failed("言語サーバーが時間内に答えませんでした"));
    ASSERT_TRUE(waiting && !*waiting);
    EXPECT_EQ(waiting->error().kind, QueryError::Kind::noServer);
}

TEST(LanguageServers, CrashesMissingProgramsAndForgetting)
{
    StandIn peer("crash-mid-request");
    peer.servers.didOpen(QStringLiteral("/tmp/doc.h"), QStringLiteral("x"), hostile());
    ASSERT_TRUE(spinUntil([&] { return peer.servers.state(hostile())->kind == State::Kind::failed; }));
    EXPECT_EQ(peer.servers.state(hostile()), State::failed("サーバが終了しました"));
    // A failed server keeps its state until it is forgotten; then it is idle again and the next
    // open may start it anew.
    peer.servers.forget({QStringLiteral("hostile")});
    EXPECT_EQ(peer.servers.state(hostile()), State::idle());

    // The same server id now names a program that is not on PATH. The open finds this out before
    // it returns, so the state is checked without a wait, and its text is the install hint of the
    // description.
    LanguageAddonRegistry::replace({{}, {test::executableSpec("hostile", "hostile", "no-such-lsp", {})}});
    peer.servers.didOpen(QStringLiteral("/tmp/doc.h"), QStringLiteral("x"), hostile());
    EXPECT_EQ(peer.servers.state(hostile()), State::unavailable("no-such-lsp が見つかりません：install it"));
    // Text files have no server, which gives no state at all, as opposed to an idle one.
    EXPECT_EQ(peer.servers.state(DocumentLanguage::detect("/tmp/a.txt")), std::nullopt);
}

TEST(LanguageServers, AReadyServerThatEndsIsFailedAndAStreamErrorStopsIt)
{
    StandIn peer("polite");
    peer.servers.didOpen(QStringLiteral("/tmp/doc.h"), QStringLiteral("x"), hostile());
    ASSERT_TRUE(spinUntil([&] { return peer.servers.isReady(hostile()); }));
    // The description's label is "hostile" in the other modes too, so the 1 comes from what this
    // peer answers.
    EXPECT_EQ(peer.servers.state(hostile()), State::ready("hostile 1"));
    // Ask for the polite exit without the shutdown bookkeeping: the process ends while ready.
    peer.servers.ask(Feature::hover, hostile(), std::nullopt, 5000, "exit", std::nullopt, [](auto) {});
    ASSERT_TRUE(spinUntil([&] { return !peer.servers.isReady(hostile()); }));
    EXPECT_EQ(peer.servers.state(hostile()), State::failed("サーバが終了しました"));

    StandIn broken("garbage-after-ready");
    broken.servers.didOpen(QStringLiteral("/tmp/doc.h"), QStringLiteral("x"), hostile());
    ASSERT_TRUE(spinUntil([&] { return broken.servers.state(hostile())->kind == State::Kind::failed; }));
    EXPECT_EQ(broken.servers.state(hostile()), State::failed("サーバが終了しました"));
    // A failed server also has to leave the list of running ones.
    EXPECT_TRUE(broken.servers.runningServers().isEmpty());
}

TEST(LanguageServers, IdleServersStopAfterFiveMinutes)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    StandIn peer("polite");
    const QString path = QStringLiteral("/tmp/doc.h");
    peer.servers.didOpen(path, QStringLiteral("x"), hostile());
    ASSERT_TRUE(spinUntil([&] { return peer.servers.isReady(hostile()); }));
    peer.servers.didClose(path, hostile());
    // One second short of the 300 the server may stay without documents.
    clock.advance(299000);
    // Opening the file again ends the countdown, and closing it starts a new one from zero.
    peer.servers.didOpen(path, QStringLiteral("x"), hostile());
    peer.servers.didClose(path, hostile());
    // Now 598 seconds after the first close but 299 after the second, so the server is still
    // ready. The next second completes the 300 and stops it.
    clock.advance(299000);
    EXPECT_TRUE(peer.servers.isReady(hostile()));
    clock.advance(1000);
    // A server stopped for lack of documents is idle, not failed, so no error is shown for it.
    EXPECT_EQ(peer.servers.state(hostile()), State::idle());
    EXPECT_TRUE(peer.servers.runningServers().isEmpty());
}

} // namespace LanguageServersTests
