// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlideLayoutDump.h"

#include "domain/content/TextMeasurer.h"
#include "domain/slides/SlideLayout.h"
#include "domain/slides/SlideLayoutEngine.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <atomic>
#include <thread>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_layout_tests {

using namespace wexly;
using namespace wexly::SlideLayout;

namespace {

QList<SlideBoxes::Text> textBoxes(const SlideLayoutResult& r)
{
    QList<SlideBoxes::Text> result;
    for (const SlideBox& box : r.boxes)
        if (const auto* t = std::get_if<SlideBoxes::Text>(&box))
            result.append(*t);
    return result;
}

// Exact metrics: a narrow character is half the size wide, a line 1.2 times the size high.
class SlideLayoutTest : public ::testing::Test {
protected:
    ScopedTextMeasurer fixed{std::make_shared<FixedTextMeasurer>()};

    static SlideLayoutResult lay(const char* html, double width = 960, double height = 540)
    {
        return layout(QString::fromUtf8(html), width, height);
    }
    static QList<SlideBoxes::Text> texts(const SlideLayoutResult& r) { return textBoxes(r); }
    template <typename T>
    static QList<T> only(const SlideLayoutResult& r)
    {
        QList<T> result;
        for (const SlideBox& box : r.boxes)
            if (const auto* b = std::get_if<T>(&box))
                result.append(*b);
        return result;
    }
};

// An engine of its own, for the rules that work below the whole layout.
struct Bench {
    SlideTextMetrics metrics{std::make_shared<FixedTextMeasurer>()};
    Engine engine;
    explicit Bench(double u = 1) : engine(u, metrics) {}

    SlideHTMLNode first(const char* html) const
    {
        return SlideHTML::parse(QString::fromUtf8(html)).root.children.value(0);
    }
    QList<SlideRun> runsOf(const char* html, const Style& style) const
    {
        return engine.runs(SlideHTML::parse(QString::fromUtf8(html)).root.children, style);
    }
};

std::string runsText(const QList<SlideRun>& runs)
{
    QStringList parts;
    for (const SlideRun& run : runs)
        parts.append(test::runText(run).trimmed());
    return parts.join(u'\n').toStdString();
}

} // namespace

TEST(SlideLayoutValues, ColorsAndAlignmentsByText)
{
    EXPECT_EQ(slideColorFromString(u"accentSoft"), SlideColor::accentSoft);
    EXPECT_EQ(toString(SlideColor::cardLine), QStringLiteral("cardLine"));
    EXPECT_FALSE(slideColorFromString(u"AccentSoft"));
    EXPECT_FALSE(slideColorFromString(u"accent-soft"));
    EXPECT_EQ(slideTextAlignFromString(u"center"), SlideTextAlign::center);
    EXPECT_FALSE(slideTextAlignFromString(u"left"));
    EXPECT_EQ(qHash(SlideColor::ink, 7), qHash(QStringLiteral("ink"), 7));
}

TEST(SlideLayoutStyles, BlockRules)
{
    Bench b;
    const Style body = b.engine.body();
    Style accent = body;
    accent.color = SlideColor::accent;
    Style boldItalic = body;
    boldItalic.bold = boldItalic.italic = true;
    using C = SlideColor;
    using A = SlideTextAlign;
    const struct {
        const char* html;
        Style inherited;
        Style expected;
    } cases[] = {
        {"<h1 class=\"display\">x</h1>", body, {58, true, false, C::ink, 5, A::leading}},
        {"<h1>x</h1>", body, {40, true, false, C::ink, 6, A::leading}},
        {"<h2>x</h2>", accent, {26, true, false, C::accent, 4, A::leading}},
        {"<h2>x</h2>", body, {26, true, false, C::ink, 4, A::leading}},
        {"<h3>x</h3>", body, {21, true, false, C::ink2, 4, A::leading}},
        {"<p class=\"lead small\">x</p>", body, {18, false, false, C::ink2, 4, A::leading}},
        {"<p class=\"kicker source\">x</p>", body, {14, false, false, C::ink3, 3, A::leading}},
        {"<p class=\"chapter muted\">x</p>", body, {22, true, false, C::ink2, 3, A::leading}},
        {"<tr class=\"hi\">", body, {25, true, false, C::ink, 9, A::leading}},
        {"<div class=\"hi\">x</div>", body, {25, true, false, C::accent, 9, A::leading}},
        {"<td>x</td>", boldItalic, {22, false, false, C::ink, 5, A::leading}},
        {"<span>x</span>", boldItalic, boldItalic},
        {"<p class=\"num center\">x</p>", body, {25, false, false, C::ink, 9, A::center}},
        {"<div class=\"center\">x</div>", body, body},
        {"<section class=\"center ask\">x</section><p></p>", body, {25, true, false, C::ink, 9, A::leading}},
        {"<th class=\"big\">x</th>", body, {46, true, false, C::ink2, 10, A::leading}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.engine.style(b.first(c.html), c.inherited), c.expected) << c.html;
}

TEST(SlideLayoutStyles, InlineRulesAndTidying)
{
    Bench b;
    const Style body = b.engine.body();
    Style ink3 = body;
    ink3.color = SlideColor::ink3;
    Style ink2 = body;
    ink2.color = SlideColor::ink2;
    const struct {
        const char* html;
        Style style;
        const char* runs;
    } cases[] = {
        {"a <strong>b</strong>", body, "run 25 ink \"a \"\nrun 25 accent bold \"b\""},
        {"<strong>b</strong>", ink2, "run 25 accent bold \"b\""},
        {"<b>b</b>", ink3, "run 25 ink3 bold \"b\""},
        {"<mark>m</mark>", ink3, "run 25 accent bold \"m\""},
        {"<small>s <span class=\"small\">t</span></small>", body, "run 18 ink \"s \"\nrun 12.96 ink \"t\""},
        {"<small class=\"small\">s</small>", body, "run 18 ink \"s\""},
        {"<span class=\"source\">s</span>", body, "run 14 ink3 \"s\""},
        {"<em>a<br>b</em>", body, "run 25 ink italic \"a\"\nrun 25 ink \"\\n\"\nrun 25 ink italic \"b\""},
        // One space where two meet, none around a line break, none at the ends.
        {"  <b>a </b><i> b</i>  ", body, "run 25 accent bold \"a \"\nrun 25 ink italic \"b\""},
        {"<b> a</b> <i>b </i>", body, "run 25 accent bold \"a\"\nrun 25 ink \" \"\nrun 25 ink italic \"b\""},
        {"one <br> two", body, "run 25 ink \"one\\ntwo\""},
        {"x<span></span>y", body, "run 25 ink \"xy\""},
        {"日本\n語 and\nmore", body, "run 25 ink \"日本語 and more\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runsText(b.runsOf(c.html, c.style)), std::string(c.runs)) << c.html;
}

TEST(SlideLayoutEngine, ChartValues)
{
    Bench b;
    const SlideHTMLNode chart = b.first(
        "<ul><li data-value=\"1,234.5\" data-label=\"A\">x</li>text<p data-value=\"9\"></p>"
        "<span value=\"7\"></span><div data-value=\"abc\" value=\"3\"></div><li>no value</li>"
        "<li data-value=\"1e999\"></li></ul>");
    const QList<Engine::Value> values = Engine::values(chart);
    ASSERT_EQ(values.size(), 5);
    const double numbers[] = {1234.5, 7, 0, 0, 0};
    const int offsets[] = {0, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(values[i].value, numbers[i]) << i;
        EXPECT_EQ(values[i].offset, offsets[i]) << i;
    }
    EXPECT_EQ(values[0].label, QStringLiteral("A"));
}

TEST_F(SlideLayoutTest, EmptyAndBlankFragments)
{
    EXPECT_EQ(lay(""), SlideLayoutResult{});
    EXPECT_EQ(lay("  \n <!-- nothing --> \n "), SlideLayoutResult{});
    // Spaces and line breaks between blocks give no box and no gap.
    const SlideLayoutResult r = lay("<p>a</p>\n   \n<p>b</p>");
    ASSERT_EQ(texts(r).size(), 2);
    EXPECT_EQ(texts(r)[1].box.rect.origin.y, 52 + 30 + 24);
}

TEST_F(SlideLayoutTest, TheUnitScalesEveryLength)
{
    const char* html =
        "<h1>T</h1><hr><div class=\"panel\">x</div><div><wexly-frame ref=\"s\" data-h=\"50\"></wexly-frame></div>";
    const SlideLayoutResult one = lay(html);
    const SlideLayoutResult two = lay(html, 1920, 1080);
    ASSERT_EQ(one.boxes.size(), two.boxes.size());
    EXPECT_EQ(texts(two)[0].box.rect, Rect(120, 104, 1680, 96));
    EXPECT_EQ(only<SlideBoxes::Fill>(two)[0].rect, Rect(120, 248, 1680, 2));
    EXPECT_EQ(two.slotRects.value("s"), Rect(one.slotRects.value("s").origin * 2,
                                             {one.slotRects.value("s").size.width * 2, 100}));
    // Below 960 points a rule is still one point thick.
    EXPECT_EQ(only<SlideBoxes::Fill>(lay("<hr>", 480, 270))[0].rect.size.height, 1);
}

TEST_F(SlideLayoutTest, OverflowIsTheNaturalHeightPastTheContentArea)
{
    // Available: 540 - 96 = 444. Ten 30-point paragraphs and nine gaps of 24 make 516.
    QString html;
    for (int i = 0; i < 10; ++i)
        html += QStringLiteral("<p>line</p>");
    const SlideLayoutResult r = layout(html, 960, 540);
    EXPECT_EQ(r.overflow, 72);
    EXPECT_EQ(texts(r).last().box.rect.origin.y, 52 + 9 * 54); // nothing is moved or clipped
    EXPECT_EQ(layout(html, 960, 720).overflow, 0);
}

TEST_F(SlideLayoutTest, FreeSpaceGoesToFillThenBottomThenCentre)
{
    // A "fill" div takes all the free height, so the last paragraph ends at the bottom.
    SlideLayoutResult r = lay("<p>a</p><div class=\"fill\"><p>in</p><p>side</p></div><p>b</p>");
    EXPECT_EQ(texts(r).last().box.rect.origin.y + 30, 496);
    // Split, split-rev, bars and placeholders share it equally.
    r = lay("<wexly-frame ref=\"a\" data-h=\"100\"></wexly-frame><wexly-frame ref=\"b\" data-h=\"100\"></wexly-frame>");
    EXPECT_EQ(r.slotRects.value("a"), Rect(60, 52, 840, 210));
    EXPECT_EQ(r.slotRects.value("b"), Rect(60, 286, 840, 210));
    // A source line without flexible items drops to the bottom, with what follows it.
    r = lay("<p>a</p><p class=\"source\">s</p><p class=\"bottom\">t</p>");
    EXPECT_EQ(texts(r)[1].box.rect.origin.y, 496 - 30 - 24 - 17);
    // A centred root with neither: the whole stack moves down by half the free space.
    r = lay("<section class=\"center\"><p>a</p></section>");
    EXPECT_EQ(texts(r)[0].box.rect.origin.y, 52 + (444 - 30) / 2.0);
}

TEST_F(SlideLayoutTest, Placeholders)
{
    const SlideLayoutResult r = lay("<div class=\"cols\"><wexly-frame ref=\"R\"></wexly-frame>"
                                    "<wexly-frame data-h=\"90\"></wexly-frame></div>");
    const QList<SlideBoxes::Slot> placed = only<SlideBoxes::Slot>(r);
    ASSERT_EQ(placed.size(), 2);
    // Stretched to the row: the taller one sets the height, 160 without "data-h".
    EXPECT_EQ(placed[0].rect.size.height, 160);
    EXPECT_EQ(placed[1].rect.size.height, 160);
    EXPECT_EQ(placed[1].ref, QString());
    EXPECT_EQ(r.slotRects.keys(), QStringList{QStringLiteral("R")});
    EXPECT_EQ(only<SlideBoxes::Slot>(lay("<div><wexly-frame data-h=\"90\"></wexly-frame></div>"))[0].rect.size.height,
              90);
}

TEST_F(SlideLayoutTest, ContainerGapsAndPadding)
{
    const auto secondTop = [&](const char* html) { return texts(lay(html))[1].box.rect.origin.y; };
    EXPECT_EQ(secondTop("<section><p>a</p><p>b</p></section>"), 52 + 30 + 24);
    EXPECT_EQ(secondTop("<div><p>a</p><p>b</p></div>"), 52 + 30 + 14);
    EXPECT_EQ(secondTop("<div class=\"center\"><p>a</p><p>b</p></div>"), 52 + 30 + 24);
    const SlideLayoutResult plain = lay("<div><section class=\"plain\"><p>a</p><p>b</p></section><p>c</p></div>");
    EXPECT_EQ(texts(plain)[0].box.rect.origin.y, 52 + 22);
    EXPECT_EQ(texts(plain)[1].box.rect.origin.y, 52 + 22 + 30 + 14);
    EXPECT_EQ(texts(plain)[2].box.rect.origin.y, 52 + 22 + 74 + 22 + 14);
}

TEST_F(SlideLayoutTest, TextBoxesAndGroups)
{
    SlideLayoutResult r = lay("<div>only <b>inline</b></div>");
    ASSERT_EQ(texts(r).size(), 1);
    EXPECT_FALSE(texts(r)[0].box.group);
    EXPECT_EQ(texts(r)[0].box.path, (QList<int>{0}));
    r = lay("<div><h3>H</h3>\n loose <i>text</i></div>");
    ASSERT_EQ(texts(r).size(), 2);
    EXPECT_FALSE(texts(r)[0].box.group);
    EXPECT_TRUE(texts(r)[1].box.group);
    EXPECT_EQ(texts(r)[1].box.path, (QList<int>{0, 1}));
    // An ask block: content inset by 18, an accent bar of 4 after it.
    r = lay("<p class=\"ask\">Why?</p>");
    EXPECT_EQ(texts(r)[0].box.rect, Rect(78, 52, 822, 30));
    EXPECT_EQ(std::get<SlideBoxes::Fill>(r.boxes.last()), (SlideBoxes::Fill{{60, 52, 4, 30}, SlideColor::accent, 0}));
}

TEST_F(SlideLayoutTest, Tables)
{
    // No cells in any row: nothing at all.
    EXPECT_EQ(lay("<table><tr></tr><tr><p>x</p></tr>text</table>"), SlideLayoutResult{});
    EXPECT_TRUE(lay("<table>text<caption>c</caption></table>").boxes.isEmpty());

    SlideLayoutResult r = lay("<table><tr><th>A</th><th>B</th></tr><tr><th>C</th><td>d</td></tr></table>");
    QList<SlideBoxes::Text> t = texts(r);
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0].box.runs[0], (SlideRun{"A", 17, true, false, SlideColor::ink2}));
    EXPECT_EQ(t[2].box.runs[0], (SlideRun{"C", 22, true, false, SlideColor::ink}));
    const QList<SlideBoxes::Fill> rules = only<SlideBoxes::Fill>(r);
    EXPECT_EQ(rules[0], (SlideBoxes::Fill{{60, 52 + 20 + 21 - 2, 840, 2}, SlideColor::ink, 0}));
    EXPECT_EQ(rules[1].color, SlideColor::rule);
    // Columns always fill the width together, growing or shrinking alike.
    EXPECT_DOUBLE_EQ(t[0].box.rect.size.width + t[1].box.rect.size.width + 48, 840);

    // Rows in a body count as headers only when first of all; "thead" rows always do.
    r = lay("<table><thead><tr><td>h</td></tr></thead><tbody><tr><th>x</th></tr></tbody></table>");
    EXPECT_EQ(texts(r)[0].box.runs[0].size, 17);
    EXPECT_EQ(texts(r)[1].box.runs[0].size, 22);
    r = lay("<table><tbody><tr><th>x</th></tr></tbody></table>");
    EXPECT_EQ(texts(r)[0].box.runs[0].size, 17);

    // A long cell claims at most 0.6 of the width before fitting; an empty cell keeps its box.
    r = lay("<table><tr class=\"hi\"><td>" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "</td><td></td></tr></table>");
    t = texts(r);
    EXPECT_DOUBLE_EQ(t[0].box.rect.size.width + 24, 840 * 504 / (504 + 40.0));
    EXPECT_TRUE(t[0].box.runs[0].bold);
    EXPECT_TRUE(t[1].box.runs.isEmpty());
    EXPECT_EQ(t[1].box.rect.size.height, 0);
}

TEST_F(SlideLayoutTest, BarCharts)
{
    EXPECT_EQ(lay("<ul class=\"bars\"><p>x</p></ul>"), SlideLayoutResult{});
    // All zero: every bar one point high; no labels, so the bottom band is 6.
    SlideLayoutResult r = lay("<div class=\"bars\" data-max=\"-3\"><span data-value=\"0\">0</span>"
                              "<span data-value=\"0\"></span></div><p>x</p>");
    QList<SlideBoxes::Fill> fills = only<SlideBoxes::Fill>(r);
    EXPECT_EQ(fills[0].rect.size.height, 1);
    EXPECT_EQ(fills[1].rect.size.height, 1);
    // Flexible: drawn at the height it is given, 444 - 24 - 30.
    EXPECT_EQ(fills.last().rect.origin.y, 52 + 28 + (390 - 28 - 6));
    // A horizontal chart of three items is 148 high; values above "data-max" fill the track.
    r = lay("<ul class=\"hbars\" data-max=\"10\"><li data-value=\"20\">a</li><li>b</li><li>c</li></ul><p>x</p>");
    EXPECT_EQ(texts(r).last().box.rect.origin.y, 52 + 148 + 24);
    fills = only<SlideBoxes::Fill>(r);
    EXPECT_EQ(fills[1].rect.size.width, fills[0].rect.size.width);
    EXPECT_EQ(fills[3].rect.size.width, 2);
}

TEST_F(SlideLayoutTest, FlowsListsAndStats)
{
    EXPECT_EQ(lay("<div class=\"flow\">\n  \n</div>"), SlideLayoutResult{});
    // One item: a card 26 plus its text, and no arrow.
    SlideLayoutResult r = lay("<div class=\"flow\"><div>one</div></div>");
    EXPECT_EQ(only<SlideBoxes::Fill>(r)[0].rect.size.height, 26 + 26);
    EXPECT_TRUE(only<SlideBoxes::Arrow>(r).isEmpty());
    // Column flow: arrows 1 clear of both cards, 18 between them.
    r = lay("<ol class=\"flow\"><li>a</li><li>b</li></ol>");
    const QList<SlideBoxes::Fill> cards = only<SlideBoxes::Fill>(r);
    const SlideBoxes::Arrow arrow = only<SlideBoxes::Arrow>(r)[0];
    EXPECT_EQ(arrow.from.y, cards[0].rect.maxY() + 1);
    EXPECT_EQ(arrow.to.y, cards[1].rect.minY() - 1);

    EXPECT_EQ(lay("<ul><p>no items</p></ul>"), SlideLayoutResult{});
    r = lay("<ol><li>a</li><p>x</p><li>b</li></ol>");
    EXPECT_EQ(texts(r)[3].box.runs[0].text, QStringLiteral("2."));
    // Classes on an item other than the four marks do not style it.
    r = lay("<ul><li class=\"lead small\">a</li></ul>");
    EXPECT_EQ(texts(r)[0].box.runs[0], (SlideRun{"a", 25, false, false, SlideColor::ink}));

    // An empty stat still takes its bar and the space under it.
    r = lay("<div class=\"stat\"></div><p>x</p>");
    EXPECT_EQ(texts(r)[0].box.rect.origin.y, 52 + 18.4 + 24);
    EXPECT_EQ(only<SlideBoxes::Fill>(r)[0].rect, Rect(60, 52, 840, 2.4));
}

TEST_F(SlideLayoutTest, ColumnsGridsAndSplits)
{
    const auto columnCount = [&](int items) {
        QString html = QStringLiteral("<div class=\"grid\">");
        for (int i = 0; i < items; ++i)
            html += QStringLiteral("<p>x</p>");
        QSet<double> lefts;
        for (const SlideBox& box : layout(html + QStringLiteral("</div>"), 960, 540).boxes)
            lefts.insert(std::get<SlideBoxes::Text>(box).box.rect.origin.x);
        return lefts.size();
    };
    EXPECT_EQ(columnCount(1), 1);
    EXPECT_EQ(columnCount(3), 3);
    EXPECT_EQ(columnCount(4), 2);
    EXPECT_EQ(columnCount(5), 3);
    // One item of a grid gets half the width.
    EXPECT_EQ(texts(lay("<div class=\"grid\"><p>x</p></div>"))[0].box.rect.size.width, (840 - 32) / 2.0);

    // Panels in a row are drawn at the row's height; their content stays at the top.
    SlideLayoutResult r = lay("<div class=\"cols\"><div class=\"panel\">a</div>"
                              "<div class=\"panel\"><p>b</p><p>c</p></div><div>d</div></div>");
    QList<SlideBoxes::Fill> fills = only<SlideBoxes::Fill>(r);
    EXPECT_EQ(fills[0].rect.size.height, 44 + 30 + 14 + 30);
    EXPECT_EQ(fills[1].rect.size.height, fills[0].rect.size.height);

    // A split centres the shorter side, never lays out a third child, and a bare text is a group.
    r = lay("<div><div class=\"split\">left<div><p>a</p><p>b</p></div><p>third</p></div></div>");
    QList<SlideBoxes::Text> t = texts(r);
    ASSERT_EQ(t.size(), 3);
    EXPECT_TRUE(t[0].box.group);
    EXPECT_EQ(t[0].box.rect.origin.y, 52 + (74 - 30) / 2.0);
    EXPECT_DOUBLE_EQ(t[0].box.rect.size.width, 1.25 * (840 - 32) / 2.25);
    r = lay("<div><div class=\"split-rev\"><span>s</span><p>b</p></div></div>");
    EXPECT_FALSE(texts(r)[0].box.group);
    EXPECT_DOUBLE_EQ(texts(r)[0].box.rect.size.width, (840 - 32) / 2.25);
}

TEST_F(SlideLayoutTest, Panels)
{
    SlideLayoutResult r = lay("<div class=\"panel\"></div>");
    EXPECT_EQ(r.boxes, (QList<SlideBox>{SlideBoxes::Fill{{60, 52, 840, 44}, SlideColor::accentSoft, 6}}));
    r = lay("<div class=\"panel hi\">t <strong>s</strong></div>");
    EXPECT_EQ(texts(r)[0].box.rect, Rect(84, 74, 792, 30));
    EXPECT_EQ(texts(r)[0].box.runs[0], (SlideRun{"t ", 25, true, false, SlideColor::ink}));
    EXPECT_EQ(texts(r)[0].box.runs[1].color, SlideColor::accent);
    r = lay("<div class=\"panel plain\"><h3>a</h3><p>b</p></div>");
    EXPECT_EQ(only<SlideBoxes::Fill>(r)[0].rect.size.height, 88 + 26 + 14 + 30);
    EXPECT_EQ(texts(r)[0].box.runs[0].color, SlideColor::ink2);
}

TEST_F(SlideLayoutTest, SizesThatCannotBeLaidOut)
{
    for (double width : {0.0, -960.0, qInf(), qQNaN(), 1e7}) {
        const SlideLayoutResult r = layout(QStringLiteral("<p>x</p><blink>"), width, 540);
        EXPECT_TRUE(r.boxes.isEmpty()) << width;
        EXPECT_EQ(r.warnings.size(), 1) << width;
    }
}

TEST_F(SlideLayoutTest, DeepNestingStaysBounded)
{
    // Far past what the parser keeps open: the tree stops growing, the layout stays finite.
    QString html;
    for (int i = 0; i < 20000; ++i)
        html += QStringLiteral("<div class=\"panel\"><b>");
    html += QStringLiteral("x");
    const SlideLayoutResult r = layout(html, 960, 540);
    EXPECT_FALSE(r.boxes.isEmpty());
    EXPECT_TRUE(std::isfinite(r.overflow));

    // A tree built by hand deeper than the engine's bound lays out its outer levels only.
    SlideHTMLNode root;
    root.tag = QStringLiteral("section");
    SlideHTMLNode* level = &root;
    for (int i = 0; i < maxDepth + 20; ++i) {
        SlideHTMLNode div;
        div.tag = QStringLiteral("div");
        div.classes = {QStringLiteral("panel")};
        level->children.append(div);
        level = &level->children.last();
    }
    Bench b;
    const SlideLayoutResult deep = b.engine.run(root, {960, 540});
    EXPECT_EQ(only<SlideBoxes::Fill>(deep).size(), maxDepth);
}

TEST_F(SlideLayoutTest, MemoisedPassesGiveTheSameBoxes)
{
    // The same two passes without the engine's memo of measured heights.
    const QDir fixtures(wexly::build::testData("/fixtures/slides"));
    for (const QString& name : fixtures.entryList({QStringLiteral("*.html")})) {
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const SlideHTMLNode root = SlideHTML::parse(QString::fromUtf8(file.readAll())).root;
        Bench memo, plain;
        const SlideLayoutResult expected = memo.engine.run(root, {960, 540});
        Engine& e = plain.engine;
        e.stack(root.children, {}, 60, 52, 840, 24, std::nullopt, false, e.body());
        e.emitting = true;
        e.stack(root.children, {}, 60, 52, 840, 24, 444.0, root.has(u"center"), e.body());
        EXPECT_EQ(test::dump({e.boxes, e.slotRects, expected.overflow, {}}), test::dump(expected)) << name.toStdString();
    }
}

namespace {

// Counts what the layout asks of the measurer.
class CountingMeasurer final : public TextMeasurer {
public:
    mutable std::atomic<int> calls{0};
    FixedTextMeasurer inner;
    double lineWidth(const QString& t, const QFont& f, double k) const override
    {
        ++calls;
        return inner.lineWidth(t, f, k);
    }
    double wrappedHeight(const QString& t, const QFont& f, double k, double w) const override
    {
        ++calls;
        return inner.wrappedHeight(t, f, k, w);
    }
    double defaultLineHeight(const QFont& f) const override
    {
        ++calls;
        return inner.defaultLineHeight(f);
    }
};

} // namespace

TEST(SlideLayoutCache, RepeatedLayoutsComeFromTheCache)
{
    auto counting = std::make_shared<CountingMeasurer>();
    const ScopedTextMeasurer scope(counting);
    const QString html = QStringLiteral("<h1>Cached</h1><p>text</p>");
    const SlideLayoutResult first = layout(html, 960, 540);
    const int calls = counting->calls;
    EXPECT_GT(calls, 0);
    EXPECT_EQ(layout(html, 960, 540), first);
    EXPECT_EQ(layout(QString(html.data(), html.size()), 960.0, 540.0), first); // the text, not the string, is the key
    EXPECT_EQ(counting->calls, calls);
    layout(html + u' ', 960, 540);
    EXPECT_GT(counting->calls, calls);
    {
        // Results measured with another measurer are not reused, and the other way round.
        const ScopedTextMeasurer other(std::make_shared<FixedTextMeasurer>());
        const int before = counting->calls;
        EXPECT_EQ(layout(html, 960, 540), first);
        EXPECT_EQ(counting->calls, before);
    }
    const int before = counting->calls;
    layout(html, 960, 540);
    EXPECT_GT(counting->calls, before);
}

// A size laid out after a nearby one gets its own result, as an empty cache gives it: sizes
// that share their whole points lay out differently.
TEST_F(SlideLayoutTest, NearbySizesAreLaidOutEachAtItsOwnSize)
{
    const QString html = QStringLiteral("<h1>Title</h1><p>body text that wraps</p><div data-slot=\"main\"></div>");
    const struct {
        Size before, after;
    } cases[] = {
        {{960.9, 540}, {960.1, 540}},
        {{960.1, 540}, {960.9, 540}},
        {{1280, 720.75}, {1280, 720.25}},
        {{960, 540}, {960.5, 540.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 after %3x%4")
                         .arg(c.after.width).arg(c.after.height).arg(c.before.width).arg(c.before.height)
                         .toStdString());
        clearCache();
        const SlideLayoutResult fresh = layout(html, c.after.width, c.after.height);
        clearCache();
        layout(html, c.before.width, c.before.height);
        const SlideLayoutResult after = layout(html, c.after.width, c.after.height);
        EXPECT_EQ(after, fresh);
        ASSERT_FALSE(texts(after).isEmpty());
        EXPECT_DOUBLE_EQ(texts(after).first().box.rect.size.width, c.after.width * (1 - 120.0 / 960));
    }
}

TEST(SlideLayoutRealFonts, MeasuresWithThePlatformFont)
{
    SlideLayout::clearCache();
    const SlideLayoutResult r =
        layout(QStringLiteral("<h1>見出し Heading</h1><p>本文の段落。Body paragraph text.</p>"
                              "<p class=\"small\">小さい文字</p>"),
               960, 540);
    const QList<SlideBoxes::Text> boxes = textBoxes(r);
    ASSERT_EQ(boxes.size(), 3);
    // Whole points, taller for larger type, stacked with the 24-point gap.
    for (const auto& t : boxes)
        EXPECT_EQ(t.box.rect.size.height, std::ceil(t.box.rect.size.height));
    EXPECT_GT(boxes[0].box.rect.size.height, boxes[1].box.rect.size.height);
    EXPECT_GT(boxes[1].box.rect.size.height, boxes[2].box.rect.size.height);
    EXPECT_EQ(boxes[1].box.rect.origin.y, 52 + boxes[0].box.rect.size.height + 24);
    // A long Japanese paragraph wraps into more lines in a narrower column, whole lines each.
    const QString paragraph = QStringLiteral("<p>%1</p>").arg(QString(60, QChar(0x6587)));
    const double wide = textBoxes(layout(paragraph, 960, 540)).value(0).box.rect.size.height;
    const double narrow =
        textBoxes(layout(QStringLiteral("<div class=\"cols\">%1<p>x</p><p>y</p></div>").arg(paragraph), 960, 540))
            .value(0)
            .box.rect.size.height;
    EXPECT_GT(wide, 0);
    EXPECT_GT(narrow, 2 * wide);
}

TEST_F(SlideLayoutTest, LayoutsFromSeveralThreadsAgree)
{
    const QDir fixtures(wexly::build::testData("/fixtures/slides"));
    QList<QString> htmls;
    QList<SlideLayoutResult> expected;
    for (const QString& name : fixtures.entryList({QStringLiteral("*.html")})) {
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        htmls.append(QString::fromUtf8(file.readAll()));
        expected.append(layout(htmls.last(), 960, 540));
    }
    clearCache();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const qsizetype i = (round * 7 + t) % htmls.size();
                if (round % 5 == t)
                    clearCache();
                if (!(layout(htmls[i], 960, 540) == expected[i]))
                    ++mismatches;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace slide_layout_tests
