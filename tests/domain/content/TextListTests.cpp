// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentTestSupport.h"
#include "TextTestSupport.h"

#include "domain/content/TextList.h"

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace text_list_tests {

using namespace wexly;

namespace {

using test::propsOf;

// Checks lists kept as plain text, where leading tabs give an item's level. Text is split into
// lines with levels, markers are worked out from those levels and the list style, and the lines
// can be joined to text again. Other tests cover recognising a typed list start and the size a
// list needs, the latter with the fixed measurer. This helper builds lines whose text is
// irrelevant, for tests that look at levels alone.
QList<TextList::Line> atLevels(std::initializer_list<int> levels)
{
    QList<TextList::Line> lines;
    for (int level : levels)
        lines.append({level, QStringLiteral("item")});
    return lines;
}

TEST(TextListTest, StyleFromProps)
{
    EXPECT_EQ(TextList::style(propsOf(R"({"list": "bullet"})")), TextListStyle::bullet);
    EXPECT_EQ(TextList::style(propsOf(R"({"list": "number"})")), TextListStyle::number);
    // Only the exact lower-case strings name a style; another case, another type or a missing key
    // gives none.
    for (const char* props : {R"({"list": "Bullet"})", R"({"list": true})", R"({})"})
        EXPECT_EQ(TextList::style(propsOf(props)), std::nullopt) << props;
    EXPECT_EQ(label(TextListStyle::number), QStringLiteral("番号付き"));
    EXPECT_EQ(symbol(TextListStyle::bullet), QStringLiteral("list.bullet"));
}

TEST(TextListTest, SplittingAndJoining)
{
    EXPECT_EQ(TextList::lines(QString()), (QList<TextList::Line>{{0, QString()}}));
    // Each newline starts a line, so the two at the end leave two empty items. Even an empty text
    // has one line.
    EXPECT_EQ(TextList::lines(QStringLiteral("a\n\tb\n\n")),
              (QList<TextList::Line>{{0, "a"}, {1, "b"}, {0, ""}, {0, ""}}));
    // Seven tabs are held to level 6, and the surplus tab is dropped rather than left in the
    // item's text. Joining therefore gives six tabs.
    const QString deep = QStringLiteral("\t\t\t\t\t\t\tdeep");
    EXPECT_EQ(TextList::lines(deep), (QList<TextList::Line>{{6, "deep"}}));
    EXPECT_EQ(TextList::text(TextList::lines(deep)), QStringLiteral("\t\t\t\t\t\tdeep"));
    // Joining holds levels to 0 to 6 as well, for lines not made by splitting: -2 becomes 0 and 9
    // becomes 6.
    EXPECT_EQ(TextList::text({{-2, "a"}, {9, "b"}}), QStringLiteral("a\n\t\t\t\t\t\tb"));
    const QString text = QStringLiteral("one\n\ttwo\n\t\tthree\nfour");
    EXPECT_EQ(TextList::text(TextList::lines(text)), text);
}

TEST(TextListTest, Markers)
{
    struct Case {
        QList<TextList::Line> lines;
        TextListStyle style;
        QStringList expected;
    };
    // Each level has its own counter, and a line resets the counters of deeper levels. In 0, 1, 1,
    // 0, 1 the second level 0 line restarts the letters, so the last marker is "a." again. Marker
    // kinds repeat every three levels, so levels 3 and 6 use numbers like level 0.
    const Case cases[] = {
        {TextList::lines(QString()), TextListStyle::bullet, {"•"}},
        {TextList::lines(QString()), TextListStyle::number, {"1."}},
        {atLevels({0, 1, 1, 0, 1}), TextListStyle::number, {"1.", "a.", "b.", "2.", "a."}},
        {atLevels({0, 1, 2, 3}), TextListStyle::number, {"1.", "a.", "i.", "1."}},
        {atLevels({0, 1, 2, 3}), TextListStyle::bullet, {"•", "◦", "▪︎", "•"}},
        {atLevels({0, 2}), TextListStyle::number, {"1.", "i."}},
        {atLevels({6, 6, 0, 6}), TextListStyle::number, {"1.", "2.", "1.", "1."}},
        // A deeper line does not reset a shallower counter.
        {atLevels({1, 0, 1, 2, 1}), TextListStyle::number, {"a.", "1.", "a.", "i.", "b."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextList::markers(c.lines, c.style), c.expected);

    QList<TextList::Line> level1(28, {1, "x"});
    EXPECT_EQ(TextList::markers(level1, TextListStyle::number).last(), QStringLiteral("ab."));
    QList<TextList::Line> level2(14, {2, "x"});
    const QStringList roman = TextList::markers(level2, TextListStyle::number);
    // Indexes start at 0, so roman[3] is the fourth item.
    EXPECT_EQ(roman[3], QStringLiteral("iv."));
    EXPECT_EQ(roman[8], QStringLiteral("ix."));
    EXPECT_EQ(roman[13], QStringLiteral("xiv."));
}

TEST(TextListTest, LettersAndNumerals)
{
    // The letters have no zero digit: after "z" comes "aa", 28 is 1 * 26 + 2 or "ab", and 702 is
    // 26 * 26 + 26 or "zz".
    const std::pair<qint64, const char*> letters[] = {{1, "a"},   {26, "z"},  {27, "aa"},  {28, "ab"},
                                                      {52, "az"}, {53, "ba"}, {702, "zz"}, {703, "aaa"}};
    for (const auto& [n, text] : letters)
        EXPECT_EQ(TextList::letter(n), QString::fromUtf8(text)) << n;
    EXPECT_EQ(TextList::roman(39), QStringLiteral("xxxix"));
    // "x" is the largest numeral used, so tens are only repeated: 49 is four "x" and then "ix".
    EXPECT_EQ(TextList::roman(40), QStringLiteral("xxxx"));
    EXPECT_EQ(TextList::roman(49), QStringLiteral("xxxxix"));
    EXPECT_EQ(TextList::letter(0), QString());
    // Thirteen letters reach about 2.6e18 and the largest qint64 is about 9.2e18, so it needs a
    // fourteenth.
    EXPECT_EQ(TextList::letter(std::numeric_limits<qint64>::max()).size(), 14);
}

TEST(TextListTest, TypedListStarts)
{
    using Result = std::optional<std::pair<TextListStyle, QString>>;
    // The result holds the style and the text after the marker; the typed number itself is not
    // returned. Markers need a following space, except "・", which is accepted directly before the
    // text. Full-width digits and kanji numerals count as numbers, but a number mixed with letters
    // does not.
    const std::pair<const char*, Result> cases[] = {
        {"- ", Result{{TextListStyle::bullet, ""}}},
        {"* item", Result{{TextListStyle::bullet, "item"}}},
        {"・項目", Result{{TextListStyle::bullet, "項目"}}},
        {"• x", Result{{TextListStyle::bullet, "x"}}},
        {"12. twelve", Result{{TextListStyle::number, "twelve"}}},
        {"１２. 全角", Result{{TextListStyle::number, "全角"}}},
        {"三. 漢数字", Result{{TextListStyle::number, "漢数字"}}},
        {"-", std::nullopt},
        {"-x", std::nullopt},
        {"3.x", std::nullopt},
        {"3.", std::nullopt},
        {". x", std::nullopt},
        {"1a. x", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TextList::shortcut(QString::fromUtf8(text)), expected) << text;
}

class TextListSizeTest : public test::FixedTextTest {};

TEST_F(TextListSizeTest, HeightsAndAutomaticSizes)
{
    // 18 for each level, counting level 0: 3 * 18 = 54.
    EXPECT_EQ(TextList::leading(2), 54);
    const JSONObject list = propsOf(R"({"list": "bullet"})");
    // An empty list still has room for one marker and one line; the automatic height is 1 more
    // than the lines' 18.
    EXPECT_EQ(BoardText::listAutoSize(QString(), list), (Size{18, 19}));
    // "abcd" is 30 wide; at level 2 the item needs 54 more.
    EXPECT_EQ(BoardText::listAutoSize(QStringLiteral("a\n\t\tabcd"), list), (Size{84, 37}));
    // 70 - 54 leaves 16, which holds two 7.5-wide characters. "abcd" takes two lines and "a" one:
    // 3 * 18 = 54.
    EXPECT_EQ(BoardText::listHeight(QStringLiteral("a\n\t\tabcd"), list, 70), 54); // the item at 16 wide
    EXPECT_EQ(measurer->widths().last(), 16);
    // The marker space alone exceeds 10, so the least width applies. It holds one character a
    // line: 4 * 18 = 72.
    EXPECT_EQ(BoardText::listHeight(QStringLiteral("\t\t\tabcd"), list, 10), 72); // at least 8 wide
    // A node whose props name a list style is sized as a list.
    EXPECT_EQ(BoardText::fittedHeight(QStringLiteral("a\n\t\tabcd"), list, 70), 54);
    EXPECT_EQ(BoardText::autoSize(QString(), list), (Size{18, 19}));
}

} // namespace

} // namespace text_list_tests
