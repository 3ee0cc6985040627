// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideHTML.h"

#include <gtest/gtest.h>

#include <QtCore/QMap>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slidehtml_tests {

using namespace wexly;

namespace {

// A compact picture of a tree: tag.class{attr=value}[children], text in quotes.
QString dump(const SlideHTMLNode& node)
{
    // Quotes inside the text are not escaped, so an expected string may hold a bare quote, as in
    // "<a "x> ".
    if (node.isText())
        return u'"' + node.text + u'"';
    QString out = node.tag;
    // Classes keep their source order and their duplicates, so "lead small lead" is dumped as
    // .lead.small.lead.
    for (const QString& c : node.classes)
        out += u'.' + c;
    if (!node.attrs.isEmpty()) {
        // Sorting by name keeps the expected strings independent of the order in which attrs
        // iterates.
        QMap<QString, QString> sorted;
        for (auto it = node.attrs.cbegin(); it != node.attrs.cend(); ++it)
            sorted.insert(it.key(), it.value());
        QStringList pairs;
        for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
            pairs.append(it.key() + u'=' + it.value());
        out += u'{' + pairs.join(u',') + u'}';
    }
    if (!node.children.isEmpty()) {
        QStringList parts;
        for (const SlideHTMLNode& child : node.children)
            parts.append(dump(child));
        out += u'[' + parts.join(u',') + u']';
    }
    return out;
}

// Shows the tree alone; warnings() below covers the other half of the parse result.
QString tree(const char* html)
{
    return dump(SlideHTML::parse(QString::fromUtf8(html)).root);
}

QStringList warnings(const char* html)
{
    return SlideHTML::parse(QString::fromUtf8(html)).warnings;
}

} // namespace

TEST(SlideHTMLTests, Trees)
{
    // The root is a section in all cases. A lone section becomes the root itself, with its
    // classes, and blank text around it is dropped; two sections, or text beside one, get a new
    // section around them. Tag and attribute names are lowercased, values keep their case, and the
    // last duplicate wins. In "1 < 2 <b>x</b>" the tag body is "2 <b", giving tag 2 with attribute
    // "<b", and the later "</b>" finds nothing to close. "<!-->" opens a comment that never ends,
    // so the rest is lost.
    const struct {
        const char* html;
        const char* tree;
    } cases[] = {
        {"", "section"},
        {"   ", R"(section["   "])"},
        {"\n\n<section class=\"center\"><h1>T</h1></section>\n\n", R"(section.center[h1["T"]])"},
        {"<section>a</section><section>b</section>", R"(section[section["a"],section["b"]])"},
        {"x<section>a</section>", R"(section["x",section["a"]])"},
        {"<section>a</section>\n", R"(section["a"])"},
        // Siblings that close the one before.
        {"<p>a<p>b", R"(section[p["a"],p["b"]])"},
        {"<ul><li>a<li>b</ul>", R"(section[ul[li["a"],li["b"]]])"},
        {"<tr><th>a<td>b", R"(section[tr[th["a"],td["b"]]])"},
        // Only the innermost element is looked at.
        {"<ul><li><p>a<li>b", R"(section[ul[li[p["a",li["b"]]]]])"},
        // A closing tag with no open element of its name is dropped.
        {"<b>x</i>y", R"(section[b["xy"]])"},
        {"<div><b>x</div>y", R"(section[div[b["x"]],"y"])"},
        {"a</section>b", R"(section["ab"])"},
        // "<" without ">" is text; with one further on it is a tag, body trimmed.
        {"a < b", R"(section["a < b"])"},
        {"1 < 2 <b>x</b>", R"(section["1 ",2{<b=}["x"]])"},
        {"< b >x</b >", R"(section[b["x"]])"},
        {"<>x", R"(section["x"])"},
        {"<span title=\"a>b\">x</span>", R"(section[span{title=a>b}["x"]])"},
        {"<span title='it\"s'>x</span>", R"(section[span{title=it"s}["x"]])"},
        {"<a \"x> <b>y</b>", R"(section["<a "x> ",b["y"]])"},
        // Comments, doctypes and processing instructions.
        {"a<!-- c -->b", R"(section["ab"])"},
        {"a<!---->b", R"(section["ab"])"},
        {"a<!-->b", R"(section["a"])"},
        {"<!DOCTYPE html><?xml x?>a", R"(section["a"])"},
        // Void and self-closing elements.
        {"<img src=a.png>x", R"(section[img{src=a.png},"x"])"},
        {"a<br>b<br/>c<br />d", R"(section["a",br,"b",br,"c",br,"d"])"},
        {"<div/>x", R"(section[div,"x"])"},
        // Attributes.
        {"<wexly-frame REF=a data-h = 90 ref=b hidden>", R"(section[wexly-frame{data-h=90,hidden=,ref=b}])"},
        {"<span title=&quot;a&amp;b&quot;>", R"(section[span{title="a&b"}])"},
        {"<span =x a=1>", R"(section[span{a=1,x=}])"},
        {"<span a=\"unterminated>x", R"(section["<span a="unterminated>x"])"},
        {"<span a='b>x", R"(section["<span a='b>x"])"},
        {"<p class=\"  lead\tsmall lead \">x", R"(section[p.lead.small.lead["x"]])"},
        {"<P CLASS=Big>x</P>", R"(section[p.Big["x"]])"},
        // Entities in text; text interrupted by a comment stays one node.
        {"a &amp; b<!--x--> &lt;c&gt;", R"(section["a & b <c>"])"},
        // Japanese text.
        {"<h1>見出し</h1><p>本文です。</p>", R"(section[h1["見出し"],p["本文です。"]])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tree(c.html).toStdString(), c.tree) << c.html;
}

TEST(SlideHTMLTests, Warnings)
{
    EXPECT_EQ(warnings("<img src=x>"), QStringList{QStringLiteral("知らない要素は中身だけ読みました：img")});
    // Names are compared by case and listed once: Foo appears twice in the input and once in the
    // warning. Uppercase sorts before lowercase, and "stat" is known.
    EXPECT_EQ(warnings("<div class=\"stat Foo foo Foo\">"),
        QStringList{QStringLiteral("知らない class は無視しました：Foo, foo")});
    // One warning covers all unknown elements and a second all unknown classes, in that order. The
    // names are sorted, not listed as met: x-b comes first in the input and last here.
    EXPECT_EQ(warnings("<x-b class=q><a class=note><x-a>"),
        (QStringList{QStringLiteral("知らない要素は中身だけ読みました：a, x-a, x-b"),
            QStringLiteral("知らない class は無視しました：q")}));
    EXPECT_TRUE(warnings("<section class=center><p class=\"lead hi\">x<br><wexly-frame ref=a></section>").isEmpty());
    // Code-point order: a character beyond the basic plane sorts after U+FF21.
    EXPECT_EQ(warnings("<p class=\"\U0001F600 \uFF21\">"),
        QStringList{QStringLiteral("知らない class は無視しました：\uFF21, \U0001F600")});
}

TEST(SlideHTMLTests, DecodeEntities)
{
    // What cannot be decoded stays exactly as written. The window counts the "&" and the ";":
    // "&#1114111;" has ten characters and fits, "&#00000038;" has eleven and does not. 1114111 is
    // U+10FFFF, the last code point, so 1114112 is refused for its value, as is the surrogate
    // D800. Entity names are case-sensitive, while the x of a hex number may be either case.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&amp;", "&"},
        {"&#38;", "&"},
        {"&#x26;", "&"},
        {"&#X26;", "&"},
        {"&#+38;", "&"},
        {"&AMP;", "&AMP;"},
        {"&#xD800;", "&#xD800;"},
        {"&#;", "&#;"},
        {"&#x;", "&#x;"},
        {"&bogus;", "&bogus;"},
        {"&hellip", "&hellip"},
        {"&#1114111;", "\U0010FFFF"},
        {"&#1114112;", "&#1114112;"},
        {"&#00000038;", "&#00000038;"}, // past the ten-character window
        {"&amp;lt;", "&lt;"},          // one pass only
        {"&&amp;", "&&"},
        {"a&nbsp;b&minus;&times;&rarr;&larr;&mdash;&ndash;&yen;&quot;&apos;&gt;",
            "a\u00A0b\u2212\u00D7\u2192\u2190\u2014\u2013\u00A5\"'>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlideHTML::decodeEntities(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SlideHTMLTests, Collapse)
{
    // A run of whitespace becomes one space, unless it holds a line break and has a wide character
    // on both sides, when it disappears. So "あ い" keeps its space, and "\nあ" keeps one because
    // nothing wide precedes it. The ideographic space U+3000 counts as whitespace and the no-break
    // space does not. Ends are shortened but not trimmed.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"あ\nい", "あい"},
        {"あ い", "あ い"},
        {"あ\r\nい", "あい"},
        {"あ \n\t い", "あい"},
        {"a\nb", "a b"},
        {"  x  ", " x "},
        {"\nあ", " あ"},
        {"あ\n", "あ "},
        {"a\u00A0\u00A0b", "a\u00A0\u00A0b"},
        {"全角\nＡ", "全角Ａ"},
        {"a\u3000b", "a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlideHTML::collapse(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SlideHTMLTests, NodeQueries)
{
    const auto parsed = SlideHTML::parse(QStringLiteral("<p class=\"stat Hi\">a<b>b</b>  c</p>"));
    // The reference points into parsed, which therefore has to stay alive and unchanged for the
    // checks below.
    const SlideHTMLNode& p = parsed.root.children[0];
    // Both spaces survive: plainText joins the text nodes without collapsing them.
    EXPECT_EQ(p.plainText(), u"ab  c");
    EXPECT_TRUE(p.has(u"stat"));
    EXPECT_FALSE(p.has(u"hi"));
    EXPECT_TRUE(p.children[0].isText());
    EXPECT_EQ(parsed, SlideHTML::parse(QStringLiteral("<p class=\"stat Hi\">a<b>b</b>  c</p>")));
    // Results that differ merely in the case of one class are unequal.
    EXPECT_NE(parsed, SlideHTML::parse(QStringLiteral("<p class=\"stat hi\">a<b>b</b>  c</p>")));
    // These counts pin the vocabulary, so adding or removing a tag or class means changing the
    // number here as well.
    EXPECT_EQ(SlideHTML::blockTags().size(), 20);
    EXPECT_EQ(SlideHTML::inlineTags().size(), 8);
    EXPECT_EQ(SlideHTML::knownClasses().size(), 28);
}

TEST(SlideHTMLTests, DeepNestingIsBounded)
{
    QString html;
    for (int i = 0; i < 5000; ++i)
        html += QStringLiteral("<div>");
    html += QStringLiteral("x");
    const auto parsed = SlideHTML::parse(html);
    int depth = 0;
    const SlideHTMLNode* node = &parsed.root;
    // Follows first children in a loop, so the test itself needs no deep call stack. The text node
    // at the bottom counts as a step too, which the extra 1 in the limit leaves room for.
    while (!node->children.isEmpty()) {
        node = &node->children.first();
        ++depth;
    }
    EXPECT_LE(depth, SlideHTML::maxDepth + 1);
    // Limiting the depth must not cost any text: the "x" inside 5000 elements is still there.
    EXPECT_EQ(parsed.root.plainText(), u"x");
}

TEST(SlideHTMLTests, UnendedTagsAreText)
{
    // Every "<" here looks for its ">" to the end of the text in vain.
    for (const QString& unit : {QStringLiteral("<"), QStringLiteral("<\""), QStringLiteral("<a '")}) {
        // No unit contains a ">", so none of the 20000 can end a tag. The second and third also
        // put quotes in the way of the search.
        QString html;
        for (int i = 0; i < 20000; ++i)
            html += unit;
        // The text has to come back character for character, with no "<" or quote swallowed by a
        // failed tag.
        EXPECT_EQ(SlideHTML::parse(html).root.plainText(), html);
    }
}

} // namespace slidehtml_tests
