// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlidePalette.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_palette_tests {

using namespace wexly;

namespace {

// Checks the colours a SlidePalette gives for a deck's theme and accent, as CSS text and as native
// QColor values. A table of style and token pairs goes through css() and is compared as exact
// text, so a change in rounding or in the number of decimals shows up as well as a changed colour.
// The second test reads the light green accentMid as numbers, then the paper colour, which has its
// own call. No state passes between the tests.
TEST(SlidePaletteCSS, TokensWriteRoundedBytesAndTwoDecimalAlpha)
{
    struct Row {
        DeckTheme theme;
        DeckAccent accent;
        SlideColor token;
        const char* css;
    };
    const Row rows[] = {
        {DeckTheme::dark, DeckAccent::teal, SlideColor::accent, "rgba(130,207,203,1.00)"},
        {DeckTheme::light, DeckAccent::green, SlideColor::accentMid, "rgba(46,107,58,0.36)"},
        {DeckTheme::dark, DeckAccent::indigo, SlideColor::card, "rgba(40,41,44,1.00)"},
        // 0.098 × 255 = 24.99 gives 25; 0.929 × 255 = 236.9 gives 237.
        {DeckTheme::light, DeckAccent::indigo, SlideColor::ink, "rgba(27,28,25,1.00)"},
        {DeckTheme::dark, DeckAccent::indigo, SlideColor::ink, "rgba(237,237,235,1.00)"},
        {DeckTheme::dark, DeckAccent::red, SlideColor::rule, "rgba(255,255,255,0.14)"},
        {DeckTheme::light, DeckAccent::indigo, SlideColor::accentSoft, "rgba(47,75,124,0.08)"},
        {DeckTheme::dark, DeckAccent::orange, SlideColor::accentSoft, "rgba(242,179,107,0.14)"},
        {DeckTheme::light, DeckAccent::teal, SlideColor::cardLine, "rgba(27,28,25,0.16)"},
        // With the ink accent the accent is the theme's ink.
        {DeckTheme::light, DeckAccent::ink, SlideColor::accent, "rgba(27,28,25,1.00)"},
        {DeckTheme::dark, DeckAccent::ink, SlideColor::accentMid, "rgba(237,237,235,0.42)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SlidePalette(DeckStyle{row.theme, row.accent}).css(row.token), QString::fromLatin1(row.css))
            << row.css;
}

TEST(SlidePaletteColor, NativeColoursCarryTheTokensComponentsAndAlphaAndThePaperIsNoToken)
{
    const SlidePalette light(DeckStyle{DeckTheme::light, DeckAccent::green});
    const QColor mid = light.color(SlideColor::accentMid);
    // QColor keeps ordinary RGB components as integers, so 0.18 need not come back exactly; 0.002
    // is about half of one 8-bit step (1/255 = 0.0039). The CSS table has the same colour in
    // bytes: 0.18 × 255 = 45.9 gives 46.
    EXPECT_NEAR(mid.redF(), 0.18, 0.002);
    EXPECT_NEAR(mid.greenF(), 0.42, 0.002);
    EXPECT_NEAR(mid.alphaF(), 0.36, 0.002);
    EXPECT_EQ(light.paperCSS(), QStringLiteral("rgb(250,250,249)"));
    EXPECT_EQ(SlidePalette(DeckStyle{DeckTheme::dark, DeckAccent::green}).paperCSS(), QStringLiteral("rgb(27,28,30)"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(rgb(DeckAccent::red, true), (SlideRGB{0.941, 0.6, 0.561}));
}

} // namespace

} // namespace slide_palette_tests
