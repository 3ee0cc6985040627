// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/LocalCompletions.h"

#include "support/BuildPaths.h"

#include "domain/json/JSONValue.h"

#include <QtCore/QFile>
#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace local_completions_tests {

using namespace wexly;
using namespace wexly::LocalCompletions;

namespace {

// Decoded once and shared by reference. `stitle` is there to match `ti` in its middle, `class`
// appears both on `input` and among the global attributes, and the `ignored` key shows that
// unknown keys do not make decoding fail.
const std::optional<HTMLData>& htmlFixture()
{
    static const std::optional<HTMLData> data = HTMLData::decode(R"j({
      "tags": [
        {"n": "div", "a": [], "void": false},
        {"n": "title", "a": [], "void": false},
        {"n": "input", "a": [{"n": "type", "v": "t", "d": "The kind"}, {"n": "checked", "v": "v"}, {"n": "class"}], "void": true},
        {"n": "br", "a": [], "void": true},
        {"n": "img", "a": [], "void": true},
        {"n": "stitle", "a": [], "void": false},
        {"n": "span", "d": "Inline", "a": [], "void": false}
      ],
      "globalAttributes": [{"n": "class"}, {"n": "id"}, {"n": "hidden", "v": "v"}],
      "valueSets": {"t": ["text", "checkbox", "check"]},
      "ignored": 1
    })j");
    return data;
}

// `margin` comes first but has a lower `r` than `color`, and it ties with `cursor`, so both the
// ranking and its ties can be seen.
const std::optional<CSSData>& cssFixture()
{
    static const std::optional<CSSData> data = CSSData::decode(R"j({
      "properties": [{"n": "margin", "r": 50, "v": []}, {"n": "color", "r": 90, "v": ["red", "rebeccapurple", "blue"], "d": "Colour"},
                     {"n": "cursor", "r": 50, "v": []}],
      "pseudoClasses": [":hover", ":active"],
      "pseudoElements": ["::before", "::after"],
      "atDirectives": ["@media", "@import"]
    })j");
    return data;
}

QStringList labels(const QList<Item>& items)
{
    QStringList out;
    for (const Item& item : items)
        out.append(item.label);
    return out;
}

// Text follows the cursor, so the completion must work from the offset and not from the end of the
// document. No value means that nothing applies at the cursor; an empty list means that the place
// was recognised but nothing fits.
std::optional<QList<Item>> htmlAt(const QString& before)
{
    return htmlItems(before + QStringLiteral(" tail"), before.size(), htmlFixture());
}

TEST(LocalCompletions, closingTags)
{
    ASSERT_TRUE(htmlFixture());
    // Void and self-closed elements do not count as open, so `div` remains after `<br><img/>`.
    // Closing `a` also closes the `b` inside it, which leaves nothing to offer. A closing tag
    // without a partner, `</q>`, is skipped, and names come out in lower case.
    const struct {
        const char* before;
        std::optional<const char*> label;
    } cases[] = {
        {"<div><span></", "span"},   {"<ul><li>a</li></", "ul"}, {"<div><br><img/></", "div"},
        {"<a><b></a></", std::nullopt}, {"<DIV></", "div"},        {"<p></q></", "p"},
    };
    for (const auto& test : cases) {
        const auto items = htmlAt(QString::fromUtf8(test.before));
        ASSERT_TRUE(items) << test.before;
        if (!test.label) {
            EXPECT_TRUE(items->isEmpty()) << test.before;
            continue;
        }
        ASSERT_EQ(items->size(), 1) << test.before;
        const Item& item = items->first();
        const QString label = QString::fromUtf8(*test.label);
        EXPECT_EQ(item.label, label);
        // The closing bracket is part of the insertion and the cursor goes behind it. Nothing was
        // typed after `</`, so the range is empty.
        EXPECT_EQ(item.insert, label + u'>');
        EXPECT_EQ(item.cursor, label.size() + 1);
        EXPECT_EQ(item.range.length, 0);
    }
    // A space after the name ends the closing tag's completion, and plain text starts none: both
    // give no value, unlike the empty list above.
    EXPECT_FALSE(htmlAt(QStringLiteral("</d v")));
    EXPECT_FALSE(htmlAt(QStringLiteral("<p>text")));
    EXPECT_FALSE(htmlItems(u"<", 1, std::nullopt));
}

TEST(LocalCompletions, tagsAttributesAndValues)
{
    EXPECT_EQ(labels(*htmlAt(QStringLiteral("<"))), (QStringList{"div", "title", "input", "br", "img", "stitle", "span"}));
    // `title` starts with the typed letters and `stitle` merely contains them; both are offered.
    EXPECT_EQ(labels(*htmlAt(QStringLiteral("<ti"))), (QStringList{"title", "stitle"}));

    const QList<Item> input = *htmlAt(QStringLiteral("<input "));
    // The tag's own attributes come first, then the global ones. `class` is in both lists but
    // appears once, under the tag's own detail.
    EXPECT_EQ(labels(input), (QStringList{"type", "checked", "class", "id", "hidden"}));
    EXPECT_EQ(input[0].detail, u"input");
    EXPECT_EQ(input[0].insert, u"type=\"\"");
    // In `type=""` index 6 lies between the quotes, ready for the value. `checked` is inserted
    // bare, so its cursor goes to the end, after seven letters.
    EXPECT_EQ(input[0].cursor, 6);
    EXPECT_EQ(input[0].documentation, u"The kind");
    EXPECT_EQ(input[1].insert, u"checked");
    EXPECT_EQ(input[1].cursor, 7);
    EXPECT_EQ(input[2].detail, u"input");
    EXPECT_EQ(input[3].detail, u"全体");
    // An unknown tag still gets the global attributes, but without the detail that they carry on a
    // known tag.
    const QList<Item> foo = *htmlAt(QStringLiteral("<foo hi"));
    EXPECT_EQ(labels(foo), (QStringList{"hidden"}));
    EXPECT_FALSE(foo[0].detail);
    EXPECT_EQ(foo[0].range.length, 2);

    const QList<Item> values = *htmlAt(QStringLiteral("<input type=\""));
    // The attribute's `v` names a value set, here `t`, whose order is kept. Either kind of quote
    // opens a value.
    EXPECT_EQ(labels(values), (QStringList{"text", "checkbox", "check"}));
    EXPECT_EQ(values[0].detail, u"type");
    EXPECT_EQ(labels(*htmlAt(QStringLiteral("<input type='ch"))), (QStringList{"checkbox", "check"}));
    // The result is dereferenced, so it must hold a list even where nothing fits: an attribute the
    // tag lacks, one without a value set, or a name that matches nothing.
    EXPECT_TRUE(htmlAt(QStringLiteral("<input name=\""))->isEmpty());
    EXPECT_TRUE(htmlAt(QStringLiteral("<input class=\""))->isEmpty());
    EXPECT_TRUE(htmlAt(QStringLiteral("<div data-x1"))->isEmpty());
    EXPECT_TRUE(htmlAt(QStringLiteral("<div a:"))->isEmpty());
}

TEST(LocalCompletions, css)
{
    // The closing brace after the cursor must not affect what is offered.
    const auto at = [](const char* before) {
        const QString text = QString::fromUtf8(before);
        return cssItems(text + QStringLiteral(" }"), text.size(), cssFixture());
    };
    const QList<Item> properties = at("a { ");
    // A higher `r` goes first: `color` with 90, then `margin` and `cursor`, equal at 50, in the
    // order of the data.
    EXPECT_EQ(labels(properties), (QStringList{"color", "margin", "cursor"}));
    EXPECT_EQ(properties[0].insert, u"color: ;");
    // Index 7 in `color: ;` is just before the semicolon, so the value is typed in its place.
    EXPECT_EQ(properties[0].cursor, 7);
    EXPECT_EQ(labels(at("a { c")), (QStringList{"color", "cursor"}));
    const QList<Item> values = at("a { color: re");
    EXPECT_EQ(labels(values), (QStringList{"red", "rebeccapurple"}));
    EXPECT_EQ(values[0].detail, u"color");
    EXPECT_EQ(values[0].range.length, 2);
    EXPECT_TRUE(at("a { colour: ").isEmpty());
    const QList<Item> elements = at("a::");
    EXPECT_EQ(labels(elements), (QStringList{"::before", "::after"}));
    // Both colons are replaced because the labels bring their own; otherwise they would be
    // doubled. After a single colon, classes and elements are both offered, since either label
    // starts with one.
    EXPECT_EQ(elements[0].range.length, 2);
    EXPECT_EQ(labels(at("a:")), (QStringList{":hover", ":active", "::before", "::after"}));
    EXPECT_EQ(labels(at("@")), (QStringList{"@media", "@import"}));
    EXPECT_EQ(labels(at("@im")), (QStringList{"@import"}));
    EXPECT_TRUE(at(".btn").isEmpty());
    // Without data the result is an empty list, whereas htmlItems gives no value at all.
    EXPECT_TRUE(cssItems(u"a { ", 4, std::nullopt).isEmpty());
}

TEST(LocalCompletions, brokenDataIsRejectedWhole)
{
    // Each entry breaks one rule: not JSON, not an object, no `tags`, a tag without `void`, a name
    // that is a number, a value that is not a string. One bad entry rejects the whole data, so
    // callers never get a partly filled table.
    const char* broken[] = {
        "not json",
        "[]",
        R"j({"globalAttributes": [], "valueSets": {}})j",
        R"j({"tags": [{"n": "a", "a": []}], "globalAttributes": [], "valueSets": {}})j",
        R"j({"tags": [{"n": 3, "a": [], "void": false}], "globalAttributes": [], "valueSets": {}})j",
        R"j({"tags": [], "globalAttributes": [], "valueSets": {"x": [1]}})j",
    };
    for (const char* json : broken)
        EXPECT_FALSE(HTMLData::decode(json)) << json;
    // The first lacks the property's `r`, the second the `atDirectives` list.
    EXPECT_FALSE(CSSData::decode(R"j({"properties": [{"n": "a", "v": []}], "pseudoClasses": [], "pseudoElements": [], "atDirectives": []})j"));
    EXPECT_FALSE(CSSData::decode(R"j({"properties": [], "pseudoClasses": [], "pseudoElements": []})j"));
}

TEST(LocalCompletions, bundledDataHoldsEveryNameOfTheSource)
{
    ASSERT_TRUE(html());
    ASSERT_TRUE(css());
    QFile htmlSource(build::testData("/../third_party/web-data/node_modules/@vscode/web-custom-data/data/browsers.html-data.json"));
    QFile cssSource(build::testData("/../third_party/web-data/node_modules/@vscode/web-custom-data/data/browsers.css-data.json"));
    ASSERT_TRUE(htmlSource.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cssSource.open(QIODevice::ReadOnly));
    const std::optional<JSONValue> h = JSONValue::parse(QByteArrayView(htmlSource.readAll()));
    const std::optional<JSONValue> c = JSONValue::parse(QByteArrayView(cssSource.readAll()));
    ASSERT_TRUE(h && c);
    // An entry without a name adds a null string instead of being passed over, so it shows up as a
    // difference. Sets ignore order and repeats.
    const auto namesOf = [](const JSONValue& list) {
        QSet<QString> out;
        for (const JSONValue& entry : list.array())
            out.insert(entry.object().findString(u"name") ? *entry.object().findString(u"name") : QString());
        return out;
    };
    QSet<QString> tags;
    QSet<QString> attributes;
    QSet<QString> builtAttributes;
    // A copy: the lookup's value lives only as long as its expression.
    const JSONValue sourceTags = *(*h)[u"tags"];
    for (const JSONValue& tag : sourceTags.array()) {
        tags.insert(*tag.object().findString(u"name"));
        // A source tag may have no attribute list. Names are stored as `tag/name`, so an attribute
        // under the wrong tag is noticed too.
        if (const JSONValue* list = tag.object().find(u"attributes"))
            for (const QString& name : namesOf(*list))
                attributes.insert(*tag.object().findString(u"name") + u'/' + name);
    }
    QSet<QString> builtTags;
    for (const HTMLData::Tag& tag : html()->tags) {
        builtTags.insert(tag.n);
        for (const HTMLData::Attribute& a : tag.a)
            builtAttributes.insert(tag.n + u'/' + a.n);
    }
    // Equality works both ways: a name lost from the bundled data fails, and so does one that the
    // source does not have.
    EXPECT_EQ(builtTags, tags);
    EXPECT_EQ(builtAttributes, attributes);
    QSet<QString> globals;
    for (const HTMLData::Attribute& a : html()->globalAttributes)
        globals.insert(a.n);
    EXPECT_EQ(globals, namesOf(*(*h)[u"globalAttributes"]));
    QSet<QString> properties;
    for (const CSSData::Property& p : css()->properties)
        properties.insert(p.n);
    EXPECT_EQ(properties, namesOf(*(*c)[u"properties"]));
    EXPECT_EQ(QSet<QString>(css()->pseudoClasses.begin(), css()->pseudoClasses.end()), namesOf(*(*c)[u"pseudoClasses"]));
    EXPECT_EQ(QSet<QString>(css()->pseudoElements.begin(), css()->pseudoElements.end()), namesOf(*(*c)[u"pseudoElements"]));
    EXPECT_EQ(QSet<QString>(css()->atDirectives.begin(), css()->atDirectives.end()), namesOf(*(*c)[u"atDirectives"]));
    const auto br = std::find_if(html()->tags.begin(), html()->tags.end(), [](const HTMLData::Tag& t) { return t.n == u"br"; });
    // Must stop the test here, since the iterator is dereferenced next.
    ASSERT_NE(br, html()->tags.end());
    EXPECT_TRUE(br->isVoid);
    // Called without data, so the bundled set is used. The cursor at 11 is the end of the text,
    // and `br` is passed over because it is void.
    EXPECT_EQ(labels(*htmlItems(u"<div><br></", 11)), (QStringList{"div"}));
}

TEST(LocalCompletions, closingTagInALargeDocumentEnds)
{
    QString text;
    for (int i = 0; i < 100'000; ++i)
        text += QStringLiteral("<div><p>some text here</p></div>\n");
    // Each of the 100,000 lines closes what it opens, so after some 3.3 million characters
    // `section` alone is open. No time is measured; the search has to finish and find it.
    text += QStringLiteral("<section></");
    const auto items = htmlItems(text, text.size(), htmlFixture());
    ASSERT_TRUE(items);
    EXPECT_EQ(labels(*items), (QStringList{"section"}));
}

} // namespace

} // namespace local_completions_tests
