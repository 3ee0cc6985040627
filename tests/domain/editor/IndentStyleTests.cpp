// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/editor/IndentStyle.h"

#include <gtest/gtest.h>

namespace IndentStyleTests {

using wexly::IndentSettings;
using wexly::IndentStyle;

IndentStyle spaces(int width)
{
    return {false, width};
}

TEST(IndentStyle, DetectsFromTheStepsBetweenNeighbouringLines)
{
    const std::vector<std::pair<QString, std::optional<IndentStyle>>> cases = {
        {QString(), std::nullopt},
        {QStringLiteral("a\nb\nc\n"), std::nullopt},
        // 2, 4, 2, 0, 2: steps 2, 2, 2, 2.
        {QStringLiteral("  a\n    b\n  c\nd\n  e\n"), spaces(2)},
        // Deep blocks indented two at a time.
        {QStringLiteral("f\n  a\n    b\n      c\n      d\n    e\n"), spaces(2)},
        // Three tab lines against two space steps: tabs; against three: spaces.
        {QStringLiteral("\ta\n\tb\n\tc\n  d\n    e\n"), IndentStyle{true, 4}},
        {QStringLiteral("\ta\n\tb\n\tc\n  d\n    e\n      f\n"), spaces(2)},
        // Equal counts: the smaller step wins.
        {QStringLiteral("  a\nb\n    c\n"), spaces(2)},
        {QStringLiteral("    a\nb\n  c\n"), spaces(2)},
        // Twelve spaces after none is no step, but the next line steps from twelve.
        {QStringLiteral("a\n            b\n               c\n"), spaces(3)},
        // Blank lines keep the comparison; a tab line resets it.
        {QStringLiteral("    a\n\n        b\n"), spaces(4)},
        {QStringLiteral("   a\n\tb\n   c\n      d\n"), spaces(3)},
        // A line of spaces only counts as that many leading spaces; CR and CRLF end lines too.
        {QStringLiteral("a\r  b\r\n    \rc"), spaces(2)},
        {QStringLiteral("\tonly tabs\n\tagain\n"), IndentStyle{true, 4}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IndentStyle::detected(text, IndentStyle::detectionLimit), expected) << text.toStdString();
}

TEST(IndentStyle, ReadsNoLineBeyondTheLimit)
{
    QString text;
    for (int i = 0; i < 600; ++i)
        text += QStringLiteral("line\n");
    // Line 601 and after are indented; none is read.
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("  x\n");
    EXPECT_EQ(IndentStyle::detected(text, 600), std::nullopt);
    EXPECT_EQ(IndentStyle::detected(text, 601), spaces(2));
    EXPECT_EQ(IndentStyle::resolve(text, IndentSettings{true, 8, true}), (IndentStyle{true, 8}));
}

TEST(IndentStyle, ResolvesFromTheSettingsWhenDetectionIsOffOrFindsNothing)
{
    const QString twoSpaces = QStringLiteral("a\n  b\n");
    EXPECT_EQ(IndentStyle::resolve(twoSpaces, IndentSettings{true, 8, true}), spaces(2));
    EXPECT_EQ(IndentStyle::resolve(twoSpaces, IndentSettings{true, 8, false}), (IndentStyle{true, 8}));
    EXPECT_EQ(IndentStyle::resolve(QStringLiteral("a\n"), IndentSettings{false, 3, true}), spaces(3));
    const IndentStyle zero = IndentStyle::resolve(twoSpaces, IndentSettings{false, 0, false});
    EXPECT_EQ(zero.width, 0);
    EXPECT_EQ(zero.tabSize(), 1);
    EXPECT_EQ(zero.unit(), " ");
}

TEST(IndentStyle, DerivedValues)
{
    const IndentStyle tabs{true, 4};
    EXPECT_EQ(tabs.unit(), "\t");
    EXPECT_FALSE(tabs.insertSpaces());
    EXPECT_EQ(tabs.description(), QStringLiteral("タブ（幅 4）"));
    EXPECT_EQ(tabs.descriptionKey(), QStringLiteral("タブ（幅 %lld）"));
    const IndentStyle two = spaces(2);
    EXPECT_EQ(two.unit(), "  ");
    EXPECT_TRUE(two.insertSpaces());
    EXPECT_EQ(two.description(), QStringLiteral("2 スペース"));
    EXPECT_EQ(two.descriptionKey(), QStringLiteral("%lld スペース"));
}

} // namespace IndentStyleTests
