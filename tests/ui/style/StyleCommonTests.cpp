// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/AppearancePanel.h"
#include "ui/style/StyleCommon.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace style_common_tests {

using namespace wexly;
using Paint = NodeStyle::Paint;
using StyleColor = NodeStyle::StyleColor;

namespace {

Paint colour(const char* text) { return Paint{Paint::Color{*StyleColor::fromText(QString::fromLatin1(text))}}; }

NodeStyle full()
{
    NodeStyle s;
    s.fill = colour("#E5484D");
    s.stroke = NodeStyle::Stroke{*StyleColor::fromText(u"var(--ink)"), 2, NodeStyle::Stroke::Dash::dashed};
    s.radius = NodeStyle::Radius(8);
    s.shadows = {NodeStyle::Shadow{}};
    s.opacity = 0.5;
    s.fit = NodeStyle::ImageFit{};
    s.weight = 700;
    s.lineHeight = 1.3;
    s.letterSpacing = 1;
    return s;
}

} // namespace

// Each group is kept where every style agrees and left unset where any differs; text
// fields are never kept; an empty list is the empty style.
TEST(StyleCommon, MergedKeepsOnlyWhatEveryStyleAgreesOn)
{
    EXPECT_EQ(StyleCommon::merged({}), NodeStyle());
    NodeStyle single = StyleCommon::merged({full()});
    NodeStyle expected = full();
    expected.weight.reset();
    expected.lineHeight.reset();
    expected.letterSpacing.reset();
    EXPECT_EQ(single, expected);

    // The same colour once as a token and once as its value is no agreement.
    NodeStyle ink = full(), inkValue = full();
    ink.fill = colour("var(--ink)");
    inkValue.fill = colour("#1B1C19");
    EXPECT_EQ(StyleCommon::merged({ink, inkValue}).fill, std::nullopt);
    EXPECT_EQ(StyleCommon::merged({ink, inkValue}).stroke, full().stroke);

    // Equal shadow lists with different flags: no shadows and no flag.
    NodeStyle flagged = full();
    flagged.shadowNone = true;
    const NodeStyle shadows = StyleCommon::merged({full(), flagged});
    EXPECT_TRUE(shadows.shadows.isEmpty());
    EXPECT_FALSE(shadows.shadowNone);

    // Disagreeing and all-unset give the same result, whatever the order.
    NodeStyle other = full();
    other.opacity = 0.7;
    NodeStyle unset = full();
    unset.opacity.reset();
    EXPECT_EQ(StyleCommon::merged({full(), other}), StyleCommon::merged({unset, unset}));
    EXPECT_EQ(StyleCommon::merged({other, full(), full()}), StyleCommon::merged({full(), full(), other}));
    // NaN never agrees, so an agent's NaN opacity shows as unset.
    NodeStyle nan = full();
    nan.opacity = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(StyleCommon::merged({nan, nan}).opacity, std::nullopt);
}

TEST(StyleCommon, NumbersReadAsMenusShowThem)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2, "2"},       {0.5, "0.5"},   {-1, "-1"},           {-0.0, "0"},
        {1.25, "1.2"},  {-0.5, "-0.5"}, {1e15, "1000000000000000"}, {1e300, "1e+300"},
        {-2e16, "-2e+16"}, {std::numeric_limits<double>::infinity(), "–"}, {std::numeric_limits<double>::quiet_NaN(), "–"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppearancePanel::number(c.value), QString::fromUtf8(c.text)) << c.value;
}

} // namespace style_common_tests
