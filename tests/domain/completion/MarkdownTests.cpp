// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/Markdown.h"

#include <gtest/gtest.h>

namespace markdown_tests {

using namespace wexly;

namespace {

using Span = Markdown::Span;
using Style = Markdown::Span::Style;

Markdown::Styled rendered(const char16_t* markdown)
{
    // The text goes in marked as markdown; the plain constructor used in the first test bypasses
    // the parsing.
    return Markdown::attributed(CompletionDocumentation::markdown(QString::fromUtf16(markdown)));
}

TEST(Markdown, plainTextKeepsItsMarkup)
{
    const Markdown::Styled styled = Markdown::attributed(CompletionDocumentation::plain(QStringLiteral("a **b** `c`")));
    EXPECT_EQ(styled.text, u"a **b** `c`");
    EXPECT_TRUE(styled.spans.isEmpty());
}

TEST(Markdown, inlineStylesFallOnTheirOwnCharacters)
{
    const Markdown::Styled styled = rendered(u"Returns **true** if `x` is set.");
    EXPECT_EQ(styled.text, u"Returns true if x is set.");
    // Span offsets count characters of the rendered text, not of the source: 8 for "Returns ", 4
    // for "true" and 4 for " if " put the x at 16.
    EXPECT_EQ(styled.spans, (QList<Span>{{8, 4, Style::bold}, {16, 1, Style::code}}));

    // The line break before the second paragraph shifts its styles by one.
    const Markdown::Styled two = rendered(u"one *a*\n\ntwo *b* `c`");
    EXPECT_EQ(two.text, u"one a\ntwo b c");
    // Single asterisks come out as bold too. The first paragraph fills 0 to 4, the line break is
    // 5, and "two " puts the b at 10.
    EXPECT_EQ(two.spans, (QList<Span>{{4, 1, Style::bold}, {10, 1, Style::bold}, {12, 1, Style::code}}));
}

TEST(Markdown, blocksStartOnLinesOfTheirOwnWithoutMarkers)
{
    const Markdown::Styled styled = rendered(u"# Title\n\nSome text.\n\n```\nlet x = 1\n```\n");
    EXPECT_EQ(styled.text, u"Title\nSome text.\nlet x = 1");
    // The heading gets no span, only the code does: "Title" and a break take 6 characters, "Some
    // text." and a break 11, so the code starts at 17. The final line break of the fence is
    // dropped.
    EXPECT_EQ(styled.spans, (QList<Span>{{17, 9, Style::codeBlock}}));

    EXPECT_EQ(rendered(u"- one\n- two\n- three").text, u"one\ntwo\nthree");
    // Links show their text only.
    EXPECT_EQ(rendered(u"see [the docs](https://example.com)").text, u"see the docs");
}

TEST(Markdown, imagesAndEntities)
{
    const struct {
        const char16_t* markdown;
        // The space after an image stays, the tag is matched in lower case only, and entities are
        // decoded once: "&amp;lt;" becomes "&lt;" and not "<".
        const char16_t* stripped;
    } cases[] = {
        {u"![logo](a.png) Intro", u" Intro"},
        {u"<img src=a.png> Intro", u" Intro"},
        {u"<IMG src=a.png> Intro", u"<IMG src=a.png> Intro"},
        {u"a &lt; b &amp;&amp; c &gt; d", u"a < b && c > d"},
        {u"&amp;lt;", u"&lt;"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Markdown::strippingImages(QString::fromUtf16(test.markdown)), QStringView(test.stripped));
    // Rendering also drops the space that strippingImages leaves at the front.
    EXPECT_EQ(rendered(u"![x](y.png) Intro").text, u"Intro");
}

TEST(Markdown, escaping)
{
    // The C++ literals double each backslash: the result holds one before the star and one before
    // the underscore. Brackets, angle brackets and the hyphen stay as they are.
    EXPECT_EQ(Markdown::escaping(QStringLiteral("a*b_c")), u"a\\*b\\_c");
    EXPECT_EQ(Markdown::escaping(QStringLiteral("\\n")), u"\\\\n");
    EXPECT_EQ(Markdown::escaping(QStringLiteral("`#[x]<y>-")), u"\\`\\#[x]<y>-");
}

} // namespace

} // namespace markdown_tests
