// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/JSONSlices.h"
#include "services/lsp/LanguageServerConnection.h"
#include "services/lsp/LanguageServerFraming.h"
#include "services/lsp/LanguageServerProtocol.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace CompletionAnswerReaderTests {

using namespace wexly;

// The answer read the plain way: parsed whole, then each item decoded from its value.
Expected<LSPCompletionList, QString> decodedWhole(QByteArrayView json)
{
    // The whole text is parsed before an item is looked at, so a broken tail fails the answer even
    // when the first items are good. The error text here is this helper's own and differs from the
    // reader's, which is why the failure test compares the two only for answers that parse.
    const std::optional<JSONValue> answer = JSONValue::parse(json);
    if (!answer)
        return unexpected(QStringLiteral("not JSON"));
    LSPCompletionList list;
    // A bare list is its own items value. For an object the pointer is replaced by the "items"
    // member, or by null when there is none. It points into answer, which has to outlive the loop
    // below.
    const JSONValue* items = &*answer;
    if (answer->isObject()) {
        items = answer->object().find(u"items");
        const JSONValue* incomplete = answer->object().find(u"isIncomplete");
        // Only a real boolean true sets the flag. The text "yes" in one of the answers below gives
        // false and is not an error.
        list.isIncomplete = incomplete && incomplete->isBool() && incomplete->boolean();
    }
    // An answer without a list is an empty completion, not a failure: null, or items holding an
    // object, both end here with no items and with the flag already read.
    if (!items || !items->isArray())
        return list;
    LSPDecoder decoder;
    for (qsizetype i = 0; i < items->array().size(); ++i) {
        // The step puts the index at the front of the failure's path, and its scope is one turn of
        // the loop. A missing label in the second item is therefore told as "1.label", not as
        // "0.1.label".
        LSPDecoder::Step step(decoder, i);
        list.items.append(decoder.completionItem(items->array()[i]));
        // One unreadable item fails the whole answer. The items decoded before it are dropped, and
        // the shared decoder is not used again after a failure.
        if (decoder.failure())
            return unexpected(*decoder.failure());
    }
    return list;
}

// Each answer is read three ways: by the reader alone, by the reader when told where the items
// sit, and by decodedWhole. The items must agree in all three, so a member that the reader learns
// to handle has to be handled by the decoder in the same way.
TEST(CompletionAnswerReader, ReadsEveryShapeAsTheDecoderDoesAndKeepsEachItemsText)
{
    // Every answer here must be readable, as the loop asserts success; failing ones belong in the
    // next test. The records checked at the end are taken from answers[4], so a new answer put
    // before it shifts that index. The j delimiters are needed because a text such as "int a()"
    // holds the two characters that would close a plain raw string.
    const char* answers[] = {
        "null",
        "[]",
        R"({"isIncomplete":true,"items":[]})",
        R"({"isIncomplete":"yes","items":{"label":"x"}})",
        // Every member the records carry, in one item and spread over several.
        R"j([{"label":"a","kind":3,"detail":"int a()","documentation":{"kind":"markdown","value":"**a**"},"sortText":"0","filterText":"fa","insertText":"a($1)","insertTextFormat":2,"preselect":true,"deprecated":false,"commitCharacters":["(",".",7,""],"data":{"id":[1,{"x":"]"}]}},
            {"label":"b","kind":7.0,"documentation":"plain \"quoted\" ]} text","textEdit":{"range":{"start":{"line":1,"character":2},"end":{"line":1,"character":4}},"newText":"b"}},
            {"label":"c","textEdit":{"insert":{"start":{"line":0,"character":1},"end":{"line":0,"character":2}},"replace":{"start":{"line":0,"character":1},"end":{"line":0,"character":5}},"newText":"c"}},
            {"label":"d","textEdit":{"insert":{"start":{"line":0,"character":1},"end":{"line":0,"character":2}},"replace":{"start":{"line":0}},"newText":"d"}},
            {"label":"e","additionalTextEdits":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"newText":"import e;\n"}]},
            {"label":"f","documentation":["one",{"language":"c","value":"two"}]},
            {"label":"g","detail":null,"kind":null,"documentation":{"kind":7,"value":""},"preselect":null},
            {"label":"first","label":"h","kind":1,"kind":2}])j",
        // Blanks everywhere, escapes in keys and texts, backslashes before quotes.
        " { \"items\" :\n [ { \"label\" : \"\\u00e9t\\u00e9\\\\\" , \"detail\" : \"\\\"\\\\\\\"\" } ,\t{\"l\\u0061bel\":\"z\"} ] , \"isIncomplete\" : false }\n",
        R"({"it\u0065ms":[{"label":"escaped key"}]})",
        R"({"items":[{"label":"twice"}],"items":[{"label":"last"}]})",
        // Texts that repeat from item to item, stop and come back.
        R"j([{"label":"a","sortText":"s","filterText":"f","textEdit":{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}},"newText":"x"}},
            {"label":"b","sortText":"s","filterText":"f","textEdit":{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}},"newText":"x"}},
            {"label":"c","sortText":null,"textEdit":{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}},"newText":"y"}},
            {"label":"d","sortText":"s","filterText":"g","insertText":"i"},{"label":"e","sortText":"t","insertText":"i"}])j",
    };
    for (const char* answer : answers) {
        const Expected<LSPCompletionList, QString> read = readCompletionAnswer(QByteArrayView(answer));
        const Expected<LSPCompletionList, QString> plain = decodedWhole(QByteArrayView(answer));
        ASSERT_TRUE(read) << answer << " " << read.error().toStdString();
        // Given where the items sit, as the connection finds them, the reading is the same.
        std::optional<JSONSlices::ListSpans> found;
        // No list is found for null, for an escaped "items" key or for two "items" lists. The
        // optional then stays empty, and the reader has to reach the same items without its help.
        JSONSlices::listValue(answer, 0, found);
        const Expected<LSPCompletionList, QString> given = readCompletionAnswer(QByteArray(answer), found);
        ASSERT_TRUE(given) << answer;
        // The raw texts are part of this comparison, so both overloads must cut the items at the
        // same places.
        EXPECT_EQ(given->items, read->items) << answer;
        ASSERT_TRUE(plain) << answer;
        EXPECT_EQ(read->isIncomplete, plain->isIncomplete) << answer;
        // This has to stop the test on a mismatch, since the loop below indexes both lists with
        // one counter.
        ASSERT_EQ(read->items.size(), plain->items.size()) << answer;
        const std::optional<JSONValue> whole = JSONValue::parse(QByteArrayView(answer));
        // The parse cannot fail here, as decodedWhole has already parsed the same text. For null
        // or an items object the pointer leads to something that is no array, but then there are
        // no items and the loop that calls array() does not run.
        const JSONValue* items = whole->isObject() ? whole->object().find(u"items") : &*whole;
        for (qsizetype i = 0; i < read->items.size(); ++i) {
            LSPCompletionItem fast = read->items[i];
            LSPCompletionItem slow = plain->items[i];
            // The text is the item as sent, so that a resolve sends back every member.
            EXPECT_EQ(JSONValue::parse(fast.raw.view()), items->array()[i]) << answer << " " << i;
            EXPECT_EQ(JSONValue::parse(slow.raw.view()), items->array()[i]) << answer << " " << i;
            // The raw texts were compared by value just above. They are emptied so that a
            // difference in spelling, such as blanks or escapes, does not make otherwise equal
            // records differ.
            fast.raw = {};
            slow.raw = {};
            EXPECT_EQ(fast, slow) << answer << " " << i << " " << fast.label.toStdString();
        }
    }
    // The records themselves, where the two ways agreeing would hide a fault in both.
    const Expected<LSPCompletionList, QString> read = readCompletionAnswer(QByteArrayView(answers[4]));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->items[0].documentationKind, QStringLiteral("markdown"));
    // The number 7 among the commit characters is skipped without failing the item, while the
    // empty string is kept: four entries become three.
    EXPECT_EQ(read->items[0].commitCharacters, (QStringList{"(", ".", ""}));
    // A number written 7.0 counts as the integer 7. The next test has 1.5 for the same member, and
    // that one fails.
    EXPECT_EQ(read->items[1].kind, 7);
    EXPECT_EQ(read->items[1].documentation, QStringLiteral("plain \"quoted\" ]} text"));
    // Documentation sent as a plain string has no kind, which is told apart from an empty one.
    EXPECT_FALSE(read->items[1].documentationKind);
    // An edit with insert and replace is split in two: replace, 0:1 to 0:5, goes to replaceRange,
    // and insert, 0:1 to 0:2, becomes the range of textEdit.
    EXPECT_EQ(read->items[2].replaceRange, (LSPRange{{0, 1}, {0, 5}}));
    EXPECT_EQ(read->items[2].textEdit->range, (LSPRange{{0, 1}, {0, 2}}));
    // Item "d" has a replace range with no end. That costs it only its replaceRange; the item is
    // still read.
    EXPECT_FALSE(read->items[3].replaceRange);
    // With a member sent twice the last one wins, so "first" gives way to "h". A reader that walks
    // the text must not stop at the first match.
    EXPECT_EQ(read->items[7].label, QStringLiteral("h"));
    // The members stand in the order in which they were sent, so this is the server's own text and
    // not the value written out again with sorted keys.
    EXPECT_TRUE(read->items[0].raw.view().startsWith(R"({"label":"a","kind":3)"));
}

// The failure texts are compared word for word, path included. The path starts at the item's
// index, whether the list came bare or under "items", so the second row gives "0.label" with no
// mention of "items".
TEST(CompletionAnswerReader, ABadItemFailsTheAnswerWithTheDecodersText)
{
    // In the first row the bad item stands between two good ones, which shows that no partial list
    // is given. Rows with a null failure are those where the text itself cannot be parsed.
    const struct {
        const char* answer;
        const char* failure; // nullptr: not JSON
    } rows[] = {
        {R"([{"label":"a"},{"kind":1},{"label":"c"}])", "応答に 1.label がない"},
        {R"({"items":[{"label":null}]})", "応答の 0.label が空（String）"},
        {R"([{"label":"a","kind":1.5}])", "応答が読めない：0.kind Parsed JSON number <1.5> does not fit in Int."},
        {R"([{"label":"a","kind":"1"}])", "応答の 0.kind が Int でない：Expected to decode Int but found a string instead."},
        {R"([{"label":"a","textEdit":{"newText":"x"}}])", "応答に 0.textEdit.range がない"},
        {R"([{"label":"a","documentation":{"kind":"markdown"}}])", "応答に 0.documentation.value がない"},
        // Found by the fuzz target: the list of an item that is no list was walked.
        {R"([{"label":"a","additionalTextEdits":0}])",
         "応答の 0.additionalTextEdits が Array でない：Expected to decode Array but found a number instead."},
        {R"([{"label":"a"},)", nullptr},
        {R"([{"label":"a\xff"}])", nullptr},
    };
    for (const auto& row : rows) {
        const Expected<LSPCompletionList, QString> read = readCompletionAnswer(QByteArrayView(row.answer));
        ASSERT_FALSE(read) << row.answer;
        EXPECT_EQ(read.error(), QString::fromUtf8(row.failure ? row.failure : "the server sent a body that is not JSON"))
            << row.answer;
        // The same text as decoding the parsed answer gives.
        if (row.failure) {
            // Rows that are not JSON are left out here because decodedWhole words that error
            // differently.
            EXPECT_EQ(read.error(), decodedWhole(QByteArrayView(row.answer)).error()) << row.answer;
        }
    }
}

// Unlike a completion answer, a list of diagnostics survives a bad entry: the entry is left out
// and the others are kept. Only a fault in the parameters themselves makes the reader give
// nothing.
TEST(PublishedDiagnosticsReader, ReadsEntriesAsTheDecoderDoesAndKeepsEachEntrysText)
{
    // Every row needs a text uri and a diagnostics array, because the parsed way below uses both
    // members without checking that the list exists. The last row sends the list before the uri,
    // so the reader may not count on their order.
    const char* rows[] = {
        R"({"uri":"file:///a.c","diagnostics":[]})",
        R"j({"uri":"file:///a.c","version":3,"diagnostics":[
            {"range":{"start":{"line":1,"character":2},"end":{"line":1,"character":5}},"severity":1,"code":"E1","source":"clang","message":"bad \"x\"","relatedInformation":[{"message":"]"}]},
            {"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":1}},"severity":2.0,"code":2322,"source":"clang","message":"second"},
            {"range":{"start":{"line":3,"character":0},"end":{"line":3,"character":1}},"code":null,"source":null,"message":"third","tags":[1]},
            {"range":{"start":{"line":4,"character":0}},"message":"no end: left out"},
            {"range":{"start":{"line":5,"character":0},"end":{"line":5,"character":1}},"severity":1.5,"message":"left out"},
            {"range":{"start":{"line":6,"character":0},"end":{"line":6,"character":1}},"message":"first","message":"last"},
            {"range":{"start":{"line":7,"character":0},"end":{"line":7,"character":1}},"m\u0065ssage":"escaped","source":"other"},
            7]})j",
        R"({"diagnostics":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"message":"m"}],"uri":"file:///b.c"})",
    };
    for (const char* row : rows) {
        const QByteArray params(row);
        std::optional<JSONSlices::ListSpans> list;
        // The key names the member that holds the list. Without it, as in the completion tests,
        // "items" is looked for.
        JSONSlices::listValue(params, 0, list, "diagnostics");
        const std::optional<LSPPublishedDiagnostics> read = readPublishedDiagnostics(params, list);
        ASSERT_TRUE(read) << row;
        // The parsed way: each entry decoded from its value, the unreadable ones left out.
        const std::optional<JSONValue> value = JSONValue::parse(QByteArrayView(params));
        EXPECT_EQ(read->uri, value->object().findString(u"uri") ? *value->object().findString(u"uri") : QString()) << row;
        QList<LSPDiagnostic> plain;
        QList<JSONValue> entries;
        for (const JSONValue& entry : value->object().find(u"diagnostics")->array()) {
            // Each entry gets a decoder of its own, so that the failure of one does not count
            // against the entries after it.
            LSPDecoder decoder;
            LSPDiagnostic diagnostic = decoder.diagnostic(entry);
            if (!decoder.failure()) {
                plain.append(diagnostic);
                // Kept in step with plain, so that index i means the same entry in both once some
                // are left out. In the second row the entry at place 5 of the input is entries[3],
                // as places 3 and 4 are unreadable.
                entries.append(entry);
            }
        }
        ASSERT_EQ(read->diagnostics.size(), plain.size()) << row;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            LSPDiagnostic fast = read->diagnostics[i];
            EXPECT_EQ(JSONValue::parse(fast.raw.view()), entries[i]) << row << " " << i;
            fast.raw = {};
            plain[i].raw = {};
            EXPECT_EQ(fast, plain[i]) << row << " " << i;
        }
    }
    // The records themselves, where the two ways agreeing would hide a fault in both.
    const QByteArray params(rows[1]);
    // With no spans given the reader has to find the list itself. The loop above covered the case
    // where they are handed in.
    const std::optional<LSPPublishedDiagnostics> read = readPublishedDiagnostics(params, std::nullopt);
    ASSERT_TRUE(read);
    // Eight entries are sent and three are left out: the range without an end, the severity 1.5
    // and the bare number 7.
    ASSERT_EQ(read->diagnostics.size(), 5);
    EXPECT_EQ(read->diagnostics[0].message, QStringLiteral("bad \"x\""));
    EXPECT_EQ(read->diagnostics[0].code, JSONValue(QStringLiteral("E1")));
    EXPECT_EQ(read->diagnostics[1].severity, 2);
    EXPECT_EQ(read->diagnostics[1].source, QStringLiteral("clang"));
    // A null code or source reads as an absent one.
    EXPECT_FALSE(read->diagnostics[2].code);
    EXPECT_FALSE(read->diagnostics[2].source);
    EXPECT_EQ(read->diagnostics[3].message, QStringLiteral("last"));
    // This entry spells its message key with an escape. It is still counted among the five, so
    // keys are matched by what they mean and not only by how they are written.
    EXPECT_EQ(read->diagnostics[4].source, QStringLiteral("other"));
    // These fail as a whole: no uri, a uri that is not text, a list that is an object, text that
    // breaks off, and parameters that are no object.
    for (const char* unread : {R"({"diagnostics":[]})", R"({"uri":7,"diagnostics":[]})", R"({"uri":"u","diagnostics":{}})",
                               R"({"uri":"u","diagnostics":[})", "[]"})
        EXPECT_FALSE(readPublishedDiagnostics(QByteArray(unread), std::nullopt)) << unread;
}

TEST(LanguageServerConnection, NotificationsAskedForAsTextComeAsTextWithTheirList)
{
    // The sleep program stands in for a server that writes nothing, so the only bytes the
    // connection sees are those the test passes to receiveBytes.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    LanguageServerConnection connection(QStringLiteral("quiet"));
    // start gives something that tests true on failure, so false means that the process runs.
    ASSERT_FALSE(connection.start({sleep, {QStringLiteral("60")}, {}, QDir::tempPath()}));
    // This has to come before the messages, as the choice between text and parsed value is made
    // when a message is received.
    connection.receiveAsText(QStringLiteral("textDocument/publishDiagnostics"), "diagnostics");
    QList<std::pair<QByteArray, std::optional<JSONSlices::ListSpans>>> texts;
    QStringList parsed;
    QObject::connect(&connection, &LanguageServerConnection::notificationTextReceived,
                     [&](const QString& method, const QByteArray& params, const std::optional<JSONSlices::ListSpans>& list) {
                         EXPECT_EQ(method, QStringLiteral("textDocument/publishDiagnostics"));
                         texts.append({params, list});
                     });
    QObject::connect(&connection, &LanguageServerConnection::notificationReceived,
                     [&](const QString& method, const JSONValue&) { parsed.append(method); });
    // The prefix keeps a request apart from a notification with the same method, so the list below
    // shows which signal was sent.
    QObject::connect(&connection, &LanguageServerConnection::requestReceived,
                     [&](const JSONValue&, const QString& method, const JSONValue&) { parsed.append(QStringLiteral("request ") + method); });
    // The first two bodies are to arrive as text, the second with its params ahead of its method
    // and with blanks between. The other three are to be parsed: another method, a message with an
    // id, and a method whose slash is escaped, which equals the registered name only after
    // decoding.
    const char* bodies[] = {
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"u","diagnostics":[{"message":"a"}, 2]}})",
        R"({"params" : {"diagnostics":[]} , "method" : "textDocument/publishDiagnostics"})",
        R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":3,"message":"m"}})",
        R"({"jsonrpc":"2.0","id":4,"method":"textDocument/publishDiagnostics","params":{}})",
        R"({"jsonrpc":"2.0","method":"textDocument\/publishDiagnostics","params":{"diagnostics":[]}})",
    };
    for (const char* body : bodies)
        connection.receiveBytes(LanguageServerFraming::frame(body));
    // No event loop runs between the sending and this check, so receiveBytes must have sent the
    // signals before it returned.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].first, R"({"uri":"u","diagnostics":[{"message":"a"}, 2]})");
    EXPECT_EQ(texts[1].first, R"({"diagnostics":[]})");
    for (const auto& [params, list] : texts) {
        // The spans that come with the signal count from the start of the params and not of the
        // body. A scan of the params alone therefore has to give equal ones.
        std::optional<JSONSlices::ListSpans> scanned;
        JSONSlices::listValue(params, 0, scanned, "diagnostics");
        EXPECT_EQ(list, scanned) << params.constData();
    }
    // Written otherwise or with an id, a message takes the parsed way.
    EXPECT_EQ(parsed, (QStringList{"window/logMessage", "request textDocument/publishDiagnostics", "textDocument/publishDiagnostics"}));
    connection.terminate();
}

TEST(JSONSlices, FindsMembersAndElementsAndGivesNothingForBrokenText)
{
    // The brackets and quotes inside strings must not end a value. After "d" and "e" the backslash
    // is itself escaped, so the quote that follows does close the string.
    const QByteArray text = R"( {"a" : [1, "x\"]", {"b":"}"}] , "c":tru , "d\\":"e\\"} )";
    const std::optional<QList<JSONSlices::Member>> members = JSONSlices::members(text);
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 3);
    // A span is half open: end is the place just after the last character, so its length is end
    // minus start.
    const auto slice = [&](JSONSlices::Span span) { return text.sliced(span.start, span.end - span.start); };
    EXPECT_EQ((*members)[0].key, "a");
    EXPECT_EQ(slice((*members)[0].value), R"([1, "x\"]", {"b":"}"}])");
    // The slicer only finds where a value ends and does not check the word. Whether "tru" is JSON
    // is left to whoever parses the slice.
    EXPECT_EQ(slice((*members)[1].value), "tru");
    // Keys are given as written, with both backslashes still in place, so a caller that compares
    // them sees no match for an escaped spelling.
    EXPECT_EQ((*members)[2].key, R"(d\\)");
    EXPECT_EQ(slice((*members)[2].value), R"("e\\")");
    // The scan starts inside the larger text at the list's opening bracket, and the spans found
    // still count from the start of that text. That is why slice can be used on them unchanged.
    const std::optional<QList<JSONSlices::Span>> elements = JSONSlices::elements(text, (*members)[0].value.start);
    ASSERT_TRUE(elements);
    QList<QByteArray> found;
    for (const JSONSlices::Span& span : *elements)
        found.append(slice(span));
    EXPECT_EQ(found, (QList<QByteArray>{"1", R"("x\"]")", R"({"b":"}"})"}));
    for (const char* broken : {"", "{", R"({"a")", R"({"a":)", R"({"a":1)", R"({"a":"1})", R"({"a":[1,2})", "[1,", "[1 2]",
                               R"({"a":1,})", "[,]", R"({1:2})", R"({"a" 1})"})
        EXPECT_FALSE(JSONSlices::members(broken) && JSONSlices::elements(broken)) << broken;
    // Each function takes one shape only: members wants an object and elements wants a list.
    EXPECT_FALSE(JSONSlices::members("[1]"));
    EXPECT_FALSE(JSONSlices::elements("{}"));
}

TEST(JSONSlices, FindsTheListOfAListOrOfAnObjectsItemsWithTheValue)
{
    // The value's end and its list are separate results. Two lists under "items" still give an end
    // of 25 but no list, while broken text gives neither. In the first row the value ends at 15,
    // just after its closing bracket, and the x behind it is not looked at.
    const struct {
        const char* text;
        qsizetype end;            // of the value; -1: broken
        QList<const char*> items; // the elements found
        // A count of -1 means that the value is itself the list. From 0 up it is the number of
        // members of the object that holds the list, repeated keys included: "items" sent as 3 and
        // then as [1] gives 2.
        qsizetype members;        // -2: no list found
    } rows[] = {
        {R"( [1, {"a":"]"}] x)", 15, {"1", R"({"a":"]"})"}, -1},
        {R"({"isIncomplete":false,"items":[ {"label":"a"} , 2 ]})", 52, {R"({"label":"a"})", "2"}, 2},
        {R"({"items":[]})", 12, {}, 1},
        {R"({"items":3,"items":[1]})", 23, {"1"}, 2},
        // Which of two lists a reader takes is not agreed on; an escaped key is not looked into.
        {R"({"items":[1],"items":[2]})", 25, {}, -2},
        {R"({"it\u0065ms":[1]})", 18, {}, -2},
        {R"({"items":{"a":1}})", 17, {}, -2},
        {R"("items")", 7, {}, -2},
        {R"({"items":[1,})", -1, {}, -2},
        {R"([1,)", -1, {}, -2},
    };
    for (const auto& row : rows) {
        const QByteArray text(row.text);
        std::optional<JSONSlices::ListSpans> list;
        const std::optional<JSONSlices::Span> span = JSONSlices::listValue(text, 0, list);
        EXPECT_EQ(span ? span->end : -1, row.end) << row.text;
        ASSERT_EQ(list.has_value(), row.members != -2) << row.text;
        if (!list)
            continue;
        EXPECT_EQ(list->members, row.members) << row.text;
        QList<QByteArray> found;
        for (const JSONSlices::Span& element : list->elements)
            found.append(text.sliced(element.start, element.end - element.start));
        QList<QByteArray> expected;
        for (const char* item : row.items)
            expected.append(item);
        EXPECT_EQ(found, expected) << row.text;
    }
}

// The same reply is sent to two requests, one that asked for text and one that did not. The parsed
// result of the second is what the text of the first is measured against.
TEST(LanguageServerConnection, ARequestForTextGetsItsResultAsSentAndOthersAsBefore)
{
    // A null result is still a result and has the text "null". An id written as 1.0 must find its
    // request, and a reply with both a result and an error counts as an error.
    const struct {
        const char* reply; // %1 is the id
        const char* text;  // nullptr: the reply is an error
    } rows[] = {
        {R"({"jsonrpc":"2.0","id":%1,"result":[{"label":"a"}]})", R"([{"label":"a"}])"},
        {" { \"result\" : {\"items\" : [ ]} ,\n \"id\" : %1 } ", R"({"items" : [ ]})"},
        {R"({"id":%1,"result":null})", "null"},
        {R"({"id":%1.0,"result":{"b":[1,2]}})", R"({"b":[1,2]})"},
        {R"({"id":%1,"result":"x\"}"})", R"("x\"}")"},
        {R"({"id":%1,"error":{"code":-32801,"message":"gone"}})", nullptr},
        {R"({"id":%1,"result":1,"error":{"code":1,"message":"both"}})", nullptr},
        {R"({"id":%1,"result":{"isIncomplete":true,"items":[{"label":"a"}, {"label":"b"}]}})",
         R"({"isIncomplete":true,"items":[{"label":"a"}, {"label":"b"}]})"},
    };
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    for (const auto& row : rows) {
        // Each row has its own connection, so that a request left open by one row cannot show up
        // in the count of another.
        LanguageServerConnection connection(QStringLiteral("quiet"));
        ASSERT_FALSE(connection.start({sleep, {QStringLiteral("60")}, {}, QDir::tempPath()}));
        std::optional<RPCReply> asText, asValue;
        // The last argument asks for the result as text. The id it returns is needed to build a
        // reply that belongs to this request.
        const qint64 textID = connection.request(QStringLiteral("textDocument/completion"), JSONObject{},
                                                 [&](const RPCReply& r) { asText = r; }, true);
        const qint64 valueID = connection.request(QStringLiteral("textDocument/completion"), JSONObject{},
                                                  [&](const RPCReply& r) { asValue = r; });
        const QString reply = QString::fromUtf8(row.reply);
        // In small pieces, so that the body is gathered across reads.
        const QByteArray framed = LanguageServerFraming::frame(reply.arg(textID).toUtf8());
        // Pieces of five bytes split the header as well as the body; the last piece holds what is
        // left, so 12 bytes would go as 5, 5 and 2.
        for (qsizetype at = 0; at < framed.size(); at += 5)
            connection.receiveBytes(QByteArrayView(framed).sliced(at, std::min<qsizetype>(5, framed.size() - at)));
        connection.receiveBytes(LanguageServerFraming::frame(reply.arg(valueID).toUtf8()));
        ASSERT_TRUE(asText && asValue) << row.reply;
        // A reply fills only the form that was asked for: resultText for the first request, result
        // for the second.
        EXPECT_FALSE(asText->result) << row.reply;
        EXPECT_FALSE(asValue->resultText) << row.reply;
        if (!row.text) {
            EXPECT_TRUE(asText->error && asValue->error) << row.reply;
            EXPECT_FALSE(asText->resultText) << row.reply;
        } else {
            ASSERT_TRUE(asText->resultText) << row.reply;
            EXPECT_EQ(JSONValue::parse(QByteArrayView(*asText->resultText)), asValue->result) << row.reply;
            // As sent when the members can be found as written; written out again otherwise.
            if (!reply.contains(u".0")) {
                EXPECT_EQ(*asText->resultText, QByteArray(row.text)) << row.reply;
                // Where its list sits in it, as a scan of the result alone finds it.
                std::optional<JSONSlices::ListSpans> list;
                JSONSlices::listValue(*asText->resultText, 0, list);
                // The spans must count from the start of the result, not of the reply around it.
                // For a result that holds no list both sides are empty.
                EXPECT_EQ(asText->resultList, list) << row.reply;
            }
        }
        // Both requests must be closed by now, those answered with an error as well.
        EXPECT_EQ(connection.pendingRequests(), 0);
        connection.terminate();
    }
}

} // namespace CompletionAnswerReaderTests
