// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/CompletionProviders.h"

#include <gtest/gtest.h>

namespace completion_providers_tests {

using namespace wexly;

namespace {

using Documentation = Suggestion::Documentation;

// Each call gets a fresh decoder, so a failure reported here belongs to this item alone. The text
// must be well-formed JSON: EXPECT_ macros record a failure and carry on, so the parsed value is
// dereferenced whatever the expectation before it found.
LSPCompletionItem decoded(const char* json)
{
    LSPDecoder decoder;
    const std::optional<JSONValue> value = JSONValue::parse(QByteArrayView(json));
    EXPECT_TRUE(value.has_value()) << json;
    LSPCompletionItem item = decoder.completionItem(*value);
    EXPECT_FALSE(decoder.failure().has_value()) << json;
    return item;
}

TEST(CompletionProviders, serverItemsToSuggestions)
{
    // The ranges below count into this text: `foo` starts at 8, the typed `ba` fills 12 and 13,
    // and the line break is at 14.
    const QString text = QStringLiteral("let a = foo.ba\nsecond");
    const TextPositions positions(text);
    const QList<LSPCompletionItem> items{
        decoded(R"j({"label":"bar"})j"),
        decoded(R"j({"label":"baz","insertText":"baz()","kind":2,"sortText":"1","filterText":"bz","preselect":true})j"),
        decoded(R"j({"label":"qux","textEdit":{"range":{"start":{"line":0,"character":12},"end":{"line":0,"character":14}},"newText":"qux"}})j"),
        decoded(R"j({"label":"ir","textEdit":{"insert":{"start":{"line":0,"character":12},"end":{"line":0,"character":14}},"replace":{"start":{"line":0,"character":8},"end":{"line":0,"character":20}},"newText":"ir"}})j"),
        decoded(R"j({"label":"p","insertTextFormat":2,"insertText":"a\\$b"})j"),
        decoded(R"j({"label":"f","insertTextFormat":2,"insertText":"f($0)"})j"),
        decoded(R"j({"label":"imp","commitCharacters":[".","("],"additionalTextEdits":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"newText":"import x;\n"}]})j"),
    };
    // The last argument is the first id. An item's id is that base plus its index, so with base 0
    // the second item gets 1.
    const QList<Suggestion> out = CompletionProviders::fromServer(items, positions, 0);
    ASSERT_EQ(out.size(), 7);
    // Neither edit nor insert text: the label.
    EXPECT_EQ(out[0].edit.text, u"bar");
    // Without a text edit the range stays unset, which leaves the choice of what to replace to
    // CompletionSession::replacementRange.
    EXPECT_FALSE(out[0].edit.range);
    // The label also stands in for a missing filter text; the next item shows that a given one
    // wins, `bz` over `baz`.
    EXPECT_EQ(out[0].filterText, u"bar");
    EXPECT_EQ(out[0].kind, Suggestion::Kind::other);
    EXPECT_EQ(out[1].id, 1);
    EXPECT_EQ(out[1].edit.text, u"baz()");
    EXPECT_EQ(out[1].filterText, u"bz");
    EXPECT_EQ(out[1].sortText, u"1");
    EXPECT_TRUE(out[1].preselect);
    EXPECT_EQ(out[1].kind, Suggestion::Kind::function);
    EXPECT_EQ(out[2].edit.range, (TextRange{12, 2}));
    // The replace range of an insert-replace edit.
    EXPECT_EQ(out[3].edit.range->location, 8);
    // A snippet without stops becomes plain text with the cursor at its end.
    EXPECT_EQ(out[4].edit.text, u"a$b");
    // JSON unescaping leaves `a\$b`, and resolving the snippet escape yields the three characters
    // `a$b`, hence the offset 3. With the snippet flag still set, the bare `$b` would read as
    // snippet syntax.
    EXPECT_FALSE(out[4].edit.isSnippet);
    EXPECT_EQ(out[4].edit.cursorOffset, 3);
    // A final stop is a field: the body stays a snippet.
    EXPECT_EQ(out[5].edit.text, u"f($0)");
    EXPECT_TRUE(out[5].edit.isSnippet);
    // `$0` itself says where the cursor goes, so no separate offset is set.
    EXPECT_FALSE(out[5].edit.cursorOffset);
    EXPECT_EQ(out[6].commitCharacters, (QSet<QString>{QStringLiteral("."), QStringLiteral("(")}));
    // Asserted rather than expected, since `first()` needs a non-empty list.
    ASSERT_EQ(out[6].edit.additionalEdits.size(), 1);
    EXPECT_EQ(out[6].edit.additionalEdits.first().newText, u"import x;\n");
    EXPECT_EQ(out[6].lspItem, items[6]);
}

TEST(CompletionProviders, documentationWithDetail)
{
    // Empty documentation counts as none, as a bare string or as markup, and so does a detail of
    // white space. A detail is trimmed and put in a code fence, which makes the whole result
    // markdown. Plain documentation joined to it must then be escaped: `a*b_c` becomes `a\*b\_c`,
    // so that its characters are shown and not taken as emphasis. Without a detail, `plain *a*`
    // stays plain and unescaped.
    const struct {
        const char* documentation; // JSON, or null for none
        std::optional<QString> detail;
        std::optional<Documentation> expected;
    } cases[] = {
        {nullptr, std::nullopt, std::nullopt},
        {R"j("")j", std::nullopt, std::nullopt},
        {R"j({"kind":"markdown","value":""})j", std::nullopt, std::nullopt},
        {R"j("plain *a*")j", std::nullopt, Documentation::plain(QStringLiteral("plain *a*"))},
        {R"j({"kind":"plaintext","value":"p"})j", std::nullopt, Documentation::plain(QStringLiteral("p"))},
        {R"j({"kind":"markdown","value":"**m**"})j", std::nullopt, Documentation::markdown(QStringLiteral("**m**"))},
        {nullptr, QStringLiteral("  \n "), std::nullopt},
        {nullptr, QStringLiteral(" int f() "), Documentation::markdown(QStringLiteral("```\nint f()\n```"))},
        {R"j({"kind":"markdown","value":"**m**"})j", QStringLiteral("T"), Documentation::markdown(QStringLiteral("```\nT\n```\n\n**m**"))},
        {R"j("a*b_c")j", QStringLiteral("T"), Documentation::markdown(QStringLiteral("```\nT\n```\n\na\\*b\\_c"))},
    };
    for (const auto& test : cases) {
        // The parsed value needs a name because the call takes a pointer to it. No documentation
        // is passed as a null pointer, which is a different input from a parsed empty string.
        const std::optional<JSONValue> value = test.documentation ? JSONValue::parse(QByteArrayView(test.documentation)) : std::nullopt;
        EXPECT_EQ(CompletionProviders::documentation(value ? &*value : nullptr, test.detail), test.expected)
            << (test.documentation ? test.documentation : "none");
    }
}

TEST(CompletionProviders, kinds)
{
    using K = Suggestion::Kind;
    // Several numbers share one kind. A missing number and an unlisted one such as 999 both fall
    // to `other`, so an unfamiliar number still gives a usable suggestion.
    const std::pair<std::optional<int>, K> server[] = {
        {1, K::word},      {2, K::function}, {3, K::function}, {4, K::function}, {5, K::property}, {10, K::property},
        {6, K::variable},  {21, K::variable}, {7, K::type},    {8, K::type},     {13, K::type},    {22, K::type},
        {25, K::type},     {9, K::file},     {17, K::file},    {19, K::file},    {11, K::value},   {12, K::value},
        {16, K::value},    {20, K::value},   {14, K::keyword}, {15, K::snippet}, {18, K::other},   {23, K::other},
        {24, K::other},    {std::nullopt, K::other}, {999, K::other},
    };
    for (const auto& [number, expected] : server)
        EXPECT_EQ(CompletionProviders::kind(number), expected) << number.value_or(-1);

    using L = LocalCompletions::Item::Kind;
    using S = Suggestion::Source;
    // The source matters beyond display: CompletionSession breaks ties by it, and there words come
    // after data.
    EXPECT_EQ(CompletionProviders::kind(L::word), std::pair(K::word, S::word));
    EXPECT_EQ(CompletionProviders::kind(L::pseudo), std::pair(K::keyword, S::data));
    EXPECT_EQ(CompletionProviders::kind(L::directive), std::pair(K::keyword, S::data));
    EXPECT_EQ(CompletionProviders::kind(L::tag), std::pair(K::tag, S::data));
}

TEST(CompletionProviders, localSnippetAndEmmetCandidates)
{
    // In `color: ;` the semicolon has index 7, so the cursor lands where the value is to be typed.
    LocalCompletions::Item color{QStringLiteral("color"), std::nullopt, QStringLiteral("The colour"), QStringLiteral("color: ;"),
                                 TextRange{4, 2}, 7, LocalCompletions::Item::Kind::property};
    const QList<Suggestion> data = CompletionProviders::fromData({color, color}, CompletionProviders::dataBase);
    // The same item is passed twice. Ids follow from the position and not the content, 200000 + 1
    // here, so duplicates stay apart.
    EXPECT_EQ(data[1].id, 200001);
    EXPECT_EQ(data[0].edit.cursorOffset, 7);
    EXPECT_EQ(data[0].edit.range, (TextRange{4, 2}));
    EXPECT_EQ(data[0].documentation, Documentation::plain(QStringLiteral("The colour")));

    // A snippet yields one suggestion per prefix, with consecutive ids. The prefix becomes the
    // label and the snippet's name the detail.
    UserSnippet snippet{QStringLiteral("Log"), {QStringLiteral("log"), QStringLiteral("cl"), QStringLiteral("out")},
                        QStringLiteral("console.log(${1:$TM_FILENAME})$0"), std::nullopt, std::nullopt, QStringLiteral("me")};
    SnippetVariables::Context context;
    // The file name holds `$` and `}`, which could begin a variable or close the placeholder early
    // if they went unescaped into `${1:...}`.
    context.fileURL = QStringLiteral("/p/a$}.js");
    const QList<Suggestion> made = CompletionProviders::snippets({snippet}, context, CompletionProviders::snippetBase);
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[0].id, 400000);
    EXPECT_EQ(made[2].id, 400002);
    EXPECT_EQ(made[1].label, u"cl");
    EXPECT_EQ(made[0].detail, u"Log");
    EXPECT_EQ(made[0].edit.text, u"console.log(${1:a\\$\\}.js})$0");
    // The documentation shows the body as it would read once inserted: the stops are gone, their
    // default text stays, and the escapes are resolved.
    EXPECT_EQ(made[0].documentation, Documentation::plain(QStringLiteral("console.log(a$}.js)")));
    EXPECT_TRUE(made[0].edit.isSnippet);

    // The field at 8 lies between `<li>` and `</li>`, as `<ul>` and `<li>` take four characters
    // each. Fields come as ranges, so the text holds no stop syntax and is not flagged as a
    // snippet.
    const Suggestion e = CompletionProviders::emmet({QStringLiteral("ul>li"), QStringLiteral("<ul>…"), QStringLiteral("<ul><li></li></ul>"),
                                                     8, {TextRange{8, 0}}, TextRange{3, 5}},
                                                    CompletionProviders::emmetId);
    EXPECT_EQ(e.source, Suggestion::Source::emmet);
    EXPECT_EQ(e.documentation, Documentation::plain(QStringLiteral("Emmet\n\n<ul><li></li></ul>")));
    EXPECT_FALSE(e.edit.isSnippet);
    EXPECT_EQ(e.edit.fields.size(), 1);
}

TEST(CompletionProviders, longLabelsAreCut)
{
    const QString huge(1'000'000, u'x');
    LSPCompletionItem item;
    item.label = huge;
    item.detail = huge;
    // An item without edits needs no positions, so an empty document will do. The filter text
    // comes from the label here and keeps to the same limit of 200.
    const QList<Suggestion> out = CompletionProviders::fromServer({item}, TextPositions(QString()), 0);
    EXPECT_EQ(out[0].label.size(), 200);
    EXPECT_EQ(out[0].detail->size(), 200);
    EXPECT_EQ(out[0].filterText.size(), 200);
}

} // namespace

} // namespace completion_providers_tests
