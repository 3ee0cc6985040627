// SPDX-License-Identifier: GPL-3.0-or-later
// Agents' replies cut into blocks and styled inline.
#include "domain/session/ReplyMarkdown.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace reply_markdown_tests {

using namespace wexly;
using namespace wexly::ReplyMarkdown;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs written compactly: each run's text, marked by its styles ("e", "s", "x" for struck,
// "c", "l=" and the link).
QStringList marks(const QList<Run>& runs)
{
    QStringList out;
    for (const Run& r : runs) {
        QString m;
        if (r.emphasis)
            m += u'e';
        if (r.strong)
            m += u's';
        if (r.strikethrough)
            m += u'x';
        if (r.code)
            m += u'c';
        if (r.link)
            m += QStringLiteral("l=") + *r.link;
        out.append(m.isEmpty() ? r.text : m + u':' + r.text);
    }
    return out;
}

} // namespace

TEST(ReplyMarkdown, Blocks)
{
    const struct {
        const char* text;
        QList<Block> blocks;
    } cases[] = {
        {"", {}},
        {"\n  \n\u3000\n", {}},
        {"#word", {Block::paragraph(q("#word"))}},
        {"####### word", {Block::paragraph(q("####### word"))}},
        {"# ", {Block::paragraph(q("#"))}},
        {"### word ###", {Block::heading(3, q("word ###"))}},
        {"  - a\n    * b\n• c", {Block::bullet({q("a"), q("b"), q("c")})}},
        {"---\n***\n**bold** text", {Block::paragraph(q("---\n***\n**bold** text"))}},
        {"1.5 cups\n2) two", {Block::paragraph(q("1.5 cups")), Block::numbered({q("two")})}},
        {"1. a\n\n2. b", {Block::numbered({q("a")}), Block::numbered({q("b")})}},
        {"5. a\n9. b", {Block::numbered({q("a"), q("b")})}},
        {"- a\n1. b\n- c", {Block::bullet({q("a")}), Block::numbered({q("b")}), Block::bullet({q("c")})}},
        {"- a\nplain", {Block::bullet({q("a")}), Block::paragraph(q("plain"))}},
        {"plain\n# h\nmore\n- b", {Block::paragraph(q("plain")), Block::heading(1, q("h")), Block::paragraph(q("more")),
                                   Block::bullet({q("b")})}},
        {"plain\n1. x", {Block::paragraph(q("plain")), Block::numbered({q("x")})}},
        // Tabs and every space separator are white space, around lines and after markers;
        // line-break characters are neither.
        {"  a \t\n\u00A0b\u3000", {Block::paragraph(q("a\nb"))}},
        {"#\u3000見出し\n-\u3000項目\n\t1.\u00A0一", {Block::heading(1, q("見出し")), Block::bullet({q("項目")}),
                                                     Block::numbered({q("一")})}},
        {"a\r\nb\r", {Block::paragraph(q("a\r\nb\r"))}},
        {"```swift\n  indented\n# not\n\n```", {Block::code(q("  indented\n# not\n"))}},
        {"text\n```", {Block::paragraph(q("text")), Block::code(QString())}},
        {"```\nrest\n- still code", {Block::code(q("rest\n- still code"))}},
        {"```\nx\n``` dropped\nafter", {Block::code(q("x")), Block::paragraph(q("after"))}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blocks(q(c.text)), c.blocks) << c.text;
}

TEST(ReplyMarkdown, InlineRuns)
{
    const struct {
        const char* text;
        QStringList runs;
    } cases[] = {
        {"plain  text\nnext", {q("plain  text\nnext")}},
        {"*a* **b** ***c***", {q("e:a"), q(" "), q("s:b"), q(" "), q("es:c")}},
        {"_a_ __b__ snake_case_name", {q("e:a"), q(" "), q("s:b"), q(" snake_case_name")}},
        {"**a*", {q("*"), q("e:a")}},
        {"*a **b** c*", {q("e:a "), q("es:b"), q("e: c")}},
        {"a * b * c", {q("a * b * c")}},
        {"~a~ ~~b~~ ~~~c~~~", {q("x:a"), q(" "), q("x:b"), q(" ~~~c~~~")}},
        {"`a *b*` `` c`d ``", {q("c:a *b*"), q(" "), q("c:c`d")}},
        {"`unclosed *x*", {q("`unclosed "), q("e:x")}},
        {"\\*no\\* &amp; &#65;&#x42; &bogus; &#0;", {q("*no* & AB &bogus; \uFFFD")}},
        {"&AElig;&ngE;&HilbertSpace; &aelig &Aelig;", {q("Æ≧̸ℋ &aelig &Aelig;")}},
        {"[a *b*](http://x.y \"t\") [c](<d e>)", {q("l=http://x.y:a "), q("el=http://x.y:b"), q(" "), q("l=d e:c")}},
        {"[a](b", {q("[a](b")}},
        {"[a [b](c) d](e)", {q("[a "), q("l=c:b"), q(" d](e)")}},
        {"<https://a.b/c> <me@x.org> <b>html</b>", {q("l=https://a.b/c:https://a.b/c"), q(" "),
                                                   q("l=mailto:me@x.org:me@x.org"), q(" <b>html</b>")}},
        {"![img](x.png)", {q("![img](x.png)")}},
        // An image's bracket takes its own "]", so an outer link still finds its end.
        {"[![a](b)](c) [x ![y] z](d)", {q("l=c:![a](b)"), q(" "), q("l=d:x ![y] z")}},
        {"line\\\nbreak", {q("line\nbreak")}},
        {"日本語の**強調**です", {q("日本語の"), q("s:強調"), q("です")}},
        // As GitHub reads them: emphasis marks look past tildes beside them, tildes pair with the
        // nearest opening run or none, a destination ending at white space may keep an open
        // parenthesis, and a destination's entities are decoded before its escapes.
        {"b~_a_ <~_a_", {q("b~_a_ <~"), q("e:a")}},
        {"~x.~~.y~ ~~a ~b~~ c~", {q("x:x.~~.y"), q(" ~~a "), q("x:b~~ c")}},
        {"[a](b( ) [c](d\\&amp;)", {q("l=b(:a"), q(" "), q("l=d&:c")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marks(inlineRuns(q(c.text))), c.runs) << c.text;
}

TEST(ReplyMarkdown, HostileInlineTextStaysPlainText)
{
    // Many unmatched delimiters, brackets, backticks and link openings: linear work, and the
    // text comes back whole.
    const QString stars = QString(100000, u'*') + QStringLiteral("a");
    const QList<ReplyMarkdown::Run> starRuns = inlineRuns(stars);
    qsizetype length = 0;
    for (const ReplyMarkdown::Run& r : starRuns)
        length += r.text.size();
    EXPECT_LE(length, stars.size());
    EXPECT_TRUE(starRuns.last().text.endsWith(u'a'));

    QString mixed = QStringLiteral("```");
    for (int i = 0; i < 20000; ++i)
        mixed += QStringLiteral("[a](b c *d _e ~f <g <h:i ");
    QString joined;
    for (const ReplyMarkdown::Run& r : inlineRuns(mixed))
        joined += r.text;
    EXPECT_EQ(joined, mixed);

    // Many openings left open before many links: each link closes out the openings once.
    const QString links = QStringLiteral("[").repeated(50000) + QStringLiteral("[a](b)").repeated(20000);
    const QList<ReplyMarkdown::Run> linkRuns = inlineRuns(links);
    ASSERT_EQ(linkRuns.size(), 2); // the links' texts join: one destination
    EXPECT_EQ(linkRuns.first().text, QStringLiteral("[").repeated(50000));
    EXPECT_EQ(linkRuns.last(),
              (ReplyMarkdown::Run{QStringLiteral("a").repeated(20000), false, false, false, false, QStringLiteral("b")}));

    // Link openings before a run of failing destinations: each destination gives up at the
    // 33rd open parenthesis; 32 nest.
    const QString tails = QStringLiteral("[").repeated(20000) + QStringLiteral("](aaaaaaaaaa").repeated(20000);
    QString tailText;
    for (const ReplyMarkdown::Run& r : inlineRuns(tails))
        tailText += r.text;
    EXPECT_EQ(tailText, tails);
    const QString deep = QStringLiteral("(").repeated(32) + QStringLiteral("b") + QStringLiteral(")").repeated(32);
    EXPECT_EQ(marks(inlineRuns(QStringLiteral("[a](") + deep + QStringLiteral(")"))), QStringList{QStringLiteral("l=") + deep + QStringLiteral(":a")});
    const QString deeper = QStringLiteral("(") + deep + QStringLiteral(")");
    EXPECT_EQ(marks(inlineRuns(QStringLiteral("[a](") + deeper + QStringLiteral(")"))),
              QStringList{QStringLiteral("[a](") + deeper + QStringLiteral(")")});

    // A megabyte reply of every kind of block, ended by a fence never closed: one pass, every
    // block in order, the unclosed fence running to the end.
    const QString unit = QStringLiteral("# 見出し\n- 項目\n1. 手順\n```\ncode *x*\n```\n段落 *強調*\n\n");
    const qsizetype repeats = 1024 * 1024 / unit.size() + 1;
    const QString megabyte = unit.repeated(repeats) + QStringLiteral("```sh\n- a\n# b");
    const QList<Block> cut = blocks(megabyte);
    ASSERT_EQ(cut.size(), 5 * repeats + 1);
    EXPECT_EQ(cut[5 * repeats - 1], Block::paragraph(q("段落 *強調*")));
    EXPECT_EQ(cut.last(), Block::code(q("- a\n# b")));

    const QString bidi = QString::fromUtf8("\u202Eevil") + QChar(0) + QStringLiteral("*x*");
    EXPECT_EQ(marks(inlineRuns(bidi)), (QStringList{QString::fromUtf8("\u202Eevil") + QChar(0), q("e:x")}));
}

TEST(ReplyMarkdown, AGrowingTextParsedOnFromItsResumeGivesTheBlocksOfTheWhole)
{
    // Streamed piece by piece, each prefix parsed on from where the one before could resume.
    const QString text = q("# 見出し\n段落の一行目\n二行目\n\n- a\n* b\n1. 一\n2) 二\n```py\n  code\n\n# not\n```\n"
                           "後の段落\n## 次\n\n\n   \n- 最後");
    for (const qsizetype step : {1, 3, 7}) {
        QList<Block> shown;
        Resume resume;
        for (qsizetype end = 0; end <= text.size(); end = end == text.size() ? end + 1 : std::min(end + step, text.size())) {
            const QString prefix = text.left(end);
            Resume next;
            const QList<Block> parsed = blocksAfter(shown, resume, prefix, next);
            ASSERT_EQ(parsed, blocks(prefix)) << end;
            // The resume never goes back, and what lies before it stays.
            EXPECT_GE(next.offset, resume.offset);
            EXPECT_EQ(parsed.first(next.blocks), blocks(prefix).first(next.blocks));
            shown = parsed;
            resume = next;
        }
        // The last complete block before the open list is where the next piece would start.
        EXPECT_EQ(resume.offset, text.lastIndexOf(u'\n') + 1);
    }
}

} // namespace reply_markdown_tests
