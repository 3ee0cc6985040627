// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/CompletionPlace.h"

#include <gtest/gtest.h>

namespace completion_place_tests {

using namespace wexly;

namespace {

using Kind = CompletionPlace::Kind;
using Rules = CompletionPlace::Rules;

// Checks how the text before a cursor is sorted into a place for completion, under the rules for
// markup, for CSS or for neither. Each case gives that text and expects a kind, the part already
// typed and, where they apply, the attribute, tag or CSS property around it. Further tests cover
// cursor positions outside the text, the borders of a word, which suggestions a place allows, and
// a very long tag.
struct Case {
    Rules rules;
    const char16_t* before;
    Kind kind;
    const char16_t* text;
    const char16_t* attribute = u"";
    std::optional<const char16_t*> tag = std::nullopt;
    const char16_t* property = u"";
};

TEST(CompletionPlace, placesBeforeTheCursor)
{
    // The attribute name keeps its spelling, while tag and property are lowered: "<A HREF='x"
    // gives HREF and a, "COLOR : " gives color. In "< class=" no name follows the bracket, so the
    // tag is unset and not empty. The typed part keeps one colon or an @ in a selector, but not
    // the dot of a class. Text that fits no pattern, such as "</d v" or "a { co lor", is a plain
    // word.
    const Case cases[] = {
        {Rules::markup, u"<div cl", Kind::attributeName, u"cl"},
        {Rules::markup, u"<div ", Kind::attributeName, u""},
        {Rules::markup, u"<div\n  @cl", Kind::attributeName, u"@cl"},
        {Rules::markup, u"<a href=\"ht", Kind::attributeValue, u"ht", u"href", u"a"},
        {Rules::markup, u"<a href='ht", Kind::attributeValue, u"ht", u"href", u"a"},
        {Rules::markup, u"<A HREF='x", Kind::attributeValue, u"x", u"HREF", u"a"},
        {Rules::markup, u"<a b = \"", Kind::attributeValue, u"", u"b", u"a"},
        {Rules::markup, u"<b @click=\"go", Kind::attributeValue, u"go", u"@click", u"b"},
        {Rules::markup, u"< class=\"", Kind::attributeValue, u"", u"class"},
        {Rules::markup, u"</di", Kind::closingTagName, u"di"},
        {Rules::markup, u"</d v", Kind::word, u"v"},
        {Rules::markup, u"<", Kind::tagName, u""},
        {Rules::markup, u"<!DOC", Kind::tagName, u"!DOC"},
        {Rules::markup, u"<a:b", Kind::word, u"b"},
        {Rules::markup, u"<p>hel", Kind::markupText, u"hel"},
        {Rules::markup, u"no tags here", Kind::markupText, u"here"},
        {Rules::markup, u"", Kind::markupText, u""},
        {Rules::none, u"<div cl", Kind::word, u"cl"},
        {Rules::none, u"a.b-c", Kind::word, u"b-c"},
        {Rules::css, u"a { col", Kind::cssProperty, u"col"},
        {Rules::css, u"a { color: re", Kind::cssValue, u"re", u"", std::nullopt, u"color"},
        {Rules::css, u"a { COLOR : ", Kind::cssValue, u"", u"", std::nullopt, u"color"},
        {Rules::css, u"a { color: red; mar", Kind::cssProperty, u"mar"},
        {Rules::css, u"a { co lor", Kind::word, u"lor"},
        {Rules::css, u"a:ho", Kind::cssSelector, u":ho"},
        {Rules::css, u"a::bef", Kind::cssSelector, u":bef"},
        {Rules::css, u"@med", Kind::cssSelector, u"@med"},
        {Rules::css, u"@", Kind::cssSelector, u"@"},
        {Rules::css, u"@media scr", Kind::cssSelector, u"scr"},
        {Rules::css, u"a, .bt", Kind::cssSelector, u"bt"},
        {Rules::css, u".btn-pr", Kind::cssSelector, u"btn-pr"},
        {Rules::css, u"a { } b", Kind::cssSelector, u"b"},
    };
    for (const Case& test : cases) {
        const QString before = QString::fromUtf16(test.before);
        // Text after the cursor plays no part.
        const QString text = before + QStringLiteral("\"> }");
        // The added tail would close the quote, the tag and the rule. If at() read past the
        // cursor, the kinds above would change.
        const CompletionPlace place = CompletionPlace::at(before.size(), text, test.rules);
        const std::string name = before.toStdString();
        EXPECT_EQ(place.kind, test.kind) << name;
        EXPECT_EQ(place.text, QStringView(test.text)) << name;
        // The typed part ends at the cursor, so its start follows from its length. For "<div cl"
        // the cursor is at 7 and "cl" has 2 units, which gives the range {5, 2} and the anchor 5.
        const qsizetype length = QStringView(test.text).size();
        EXPECT_EQ(place.typed, (CompletionRange{before.size() - length, length})) << name;
        EXPECT_EQ(place.anchor(), before.size() - length) << name;
        EXPECT_EQ(place.attribute, QStringView(test.attribute)) << name;
        EXPECT_EQ(place.tag, test.tag ? std::optional<QString>(QString::fromUtf16(*test.tag)) : std::nullopt) << name;
        EXPECT_EQ(place.property, QStringView(test.property)) << name;
    }
}

TEST(CompletionPlace, locationsAreClampedToTheText)
{
    // 99 is beyond the six units of the text and is taken as its end, so "abc" is found. In the
    // next line -5 is taken as 0, where nothing has been typed.
    EXPECT_EQ(CompletionPlace::at(99, u"<p>abc", Rules::markup).text, u"abc");
    EXPECT_EQ(CompletionPlace::at(-5, u"abc", Rules::none).typed, (CompletionRange{0, 0}));
}

TEST(CompletionPlace, wordRanges)
{
    // A range is a start and a length in UTF-16 units, for the word that ends at the end of the
    // text. Hyphen, underscore, dollar sign and combining marks belong to a word, while signs such
    // as # or @ end it. After "ab " the range is empty and sits at the cursor, {3, 0}. The letter
    // in the last row but one takes two units, so "ab" starts at 2.
    const struct {
        const char16_t* text;
        CompletionRange range;
    } cases[] = {
        {u"font-si", {0, 7}},     {u"x data-x", {2, 6}}, {u"$el_1", {0, 5}},   {u"a.b", {2, 1}},
        {u"a#b", {2, 1}},         {u"a:b", {2, 1}},      {u"a@b", {2, 1}},     {u"a<b", {2, 1}},
        {u"a/b", {2, 1}},         {u"caf\u00e9", {0, 4}}, {u"e\u0301t", {0, 3}}, {u"ab ", {3, 0}},
        // A letter outside the first plane ends the word.
        {u"\U00010400ab", {2, 2}}, {u"", {0, 0}},
    };
    for (const auto& test : cases) {
        const QString text = QString::fromUtf16(test.text);
        EXPECT_EQ(CompletionPlace::wordRange(text.size(), text), test.range) << text.toStdString();
    }
}

TEST(CompletionPlace, emmetAndDocumentWordsByPlace)
{
    // Abbreviations are offered in markup text and for CSS property names. Words of the document
    // are offered in markup text and where no rules apply. Inside tags, attribute values, CSS
    // values and selectors both are off.
    const struct {
        Rules rules;
        const char16_t* before;
        bool emmet;
        bool words;
    } cases[] = {
        {Rules::markup, u"<p>ul", true, true},         {Rules::css, u"a { ma", true, false},
        {Rules::css, u"a { color: r", false, false},   {Rules::css, u"a:h", false, false},
        {Rules::markup, u"<a href=\"", false, false}, {Rules::markup, u"<a c", false, false},
        {Rules::markup, u"<di", false, false},         {Rules::markup, u"</di", false, false},
        {Rules::none, u"foo", false, true},
    };
    for (const auto& test : cases) {
        const QString before = QString::fromUtf16(test.before);
        const CompletionPlace place = CompletionPlace::at(before.size(), before, test.rules);
        EXPECT_EQ(place.allowsEmmet(), test.emmet) << before.toStdString();
        EXPECT_EQ(place.allowsDocumentWords(), test.words) << before.toStdString();
    }
}

TEST(CompletionPlace, longTagInsideStaysLinear)
{
    // Five million letters after "<a b=": each start the pattern would try scans the rest.
    QString text = QStringLiteral("<a ") + QString(5'000'000, u'x') + QStringLiteral("=\"v");
    // The test has no time limit of its own. A scan that starts anew at each letter would need
    // about 5,000,000 * 5,000,000 / 2 = 1.25e13 steps, so a return to it shows as a test that does
    // not come to an end.
    const CompletionPlace place = CompletionPlace::at(text.size(), text, Rules::markup);
    EXPECT_EQ(place.kind, Kind::attributeValue);
    // The whole name has to come back, so a shortcut that cuts long names or gives up on them
    // fails here.
    EXPECT_EQ(place.attribute.size(), 5'000'000);
    EXPECT_EQ(place.text, u"v");
}

} // namespace

} // namespace completion_place_tests
