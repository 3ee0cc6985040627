// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/BoardFont.h"
#include "domain/content/TextFace.h"

#include "domain/content/ContentTestSupport.h"

#include <QtGui/QColor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_font_tests {

using namespace wexly;

namespace {

// How far the ink of a vertical bar leans to the right: the mean ink column of its top quarter
// less that of its bottom quarter, in pixels.
double lean(const QFont& font)
{
    QImage image(160, 160, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and any dark leftovers would count as ink.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, 160, 160), Qt::AlignCenter, QStringLiteral("|"));
    }
    // Both start outside the image, so the first ink pixel replaces them. Without ink they stay
    // crossed, which the check below relies on.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Comparisons with NaN are false, so a bar that was never drawn fails both the upright and the
    // slanted expectation instead of passing as upright.
    if (bottom < top)
        return std::numeric_limits<double>::quiet_NaN();
    // Integer division: ink on rows 30 to 119 is 90 rows, so a quarter is 22, and the means cover
    // rows 30 to 51 and 98 to 119.
    const int quarter = (bottom - top + 1) / 4;
    // Rows are taken from "from" up to but not including "to", with the same darkness limit that
    // found the top and bottom.
    auto meanColumn = [&](int from, int to) {
        double sum = 0;
        int count = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    sum += x;
                    ++count;
                }
        return count ? sum / count : 0.0;
    };
    // Only the difference counts, so it doesn't matter where the centred bar lands. It is positive
    // when the top lies to the right of the bottom.
    return meanColumn(top, top + quarter) - meanColumn(bottom + 1 - quarter, bottom + 1);
}

} // namespace

TEST(BoardFont, EveryFamilyReadsBackFromItsFont)
{
    for (BoardFont family : allBoardFonts()) {
        for (QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
            for (bool italic : {false, true}) {
                SCOPED_TRACE(qPrintable(toString(family) + u' ' + QString::number(int(weight)) + u' ' +
                                        QString::number(italic)));
                const QFont font = nsFont(family, 17, weight, italic);
                // The family has to be recognised whatever the weight and slant, which is why all
                // combinations are walked.
                EXPECT_EQ(boardFontOf(font), family);
                EXPECT_EQ(font.pointSizeF(), 17);
                EXPECT_EQ(font.italic(), italic);
            }
        }
    }
}

TEST(BoardFont, FamiliesWithoutAnItalicFaceAreSlanted)
{
    // Neither installed family has an italic face of its own.
    for (BoardFont family : {BoardFont::mono, BoardFont::hand}) {
        SCOPED_TRACE(qPrintable(toString(family)));
        // The large size makes the slant many pixels wide, well clear of the rounding that the
        // one-pixel limit for the upright bar allows.
        const double upright = lean(nsFont(family, 96, QFont::Normal, false));
        const double slanted = lean(nsFont(family, 96, QFont::Normal, true));
        // A shear of about 0.2 over half the bar's height.
        EXPECT_LT(std::abs(upright), 1);
        EXPECT_GT(slanted, 6);
    }
}

TEST(BoardFont, SizesOutOfAnyRangeStillMakeFonts)
{
    struct Case {
        double size;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Finite sizes are held between 1 and 4000, but a size that is not finite becomes 1, so
    // positive infinity gives the smallest font and 1e300 the largest.
    const Case cases[] = {
        {12.5, 12.5}, {inf, 1}, {-inf, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}, {-3, 1}, {0, 1}, {1e300, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        for (BoardFont family : allBoardFonts()) {
            const QFont font = nsFont(family, c.size, QFont::Normal, false);
            EXPECT_EQ(font.pointSizeF(), c.expected);
            // Real metrics are asked for as well, since a font object could carry a size that
            // yields no usable line.
            EXPECT_GT(QFontMetricsF(font).height(), 0);
        }
    }
}

TEST(TextFace, PlatformFontOverABaseSizeAndWeight)
{
    struct Case {
        const char* face;
        // The weight handed in by the caller, which applies when the face says nothing about bold.
        QFont::Weight base;
        QFont::Weight weight;
        double size;
        BoardFont family;
        bool italic;
    };
    // "bold": true raises a lighter base to DemiBold but never lowers a heavier one, so Black
    // stays Black. "bold": false goes back to Normal even from Bold. The size of 14 holds unless
    // the face names its own.
    const Case cases[] = {
        {"{}", QFont::Light, QFont::Light, 14, BoardFont::sans, false},
        {R"({"bold": true})", QFont::Light, QFont::DemiBold, 14, BoardFont::sans, false},
        {R"({"bold": true})", QFont::Black, QFont::Black, 14, BoardFont::sans, false},
        {R"({"bold": false})", QFont::Bold, QFont::Normal, 14, BoardFont::sans, false},
        {R"({"size": 30, "italic": true, "font": "mono"})", QFont::Normal, QFont::Normal, 30, BoardFont::mono, true},
        {R"({"italic": false, "font": "serif"})", QFont::Normal, QFont::Normal, 14, BoardFont::serif, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // TextFace takes the address of the value, so the parsed value needs a name and a life
        // beyond the font call.
        const JSONValue json = test::parseJSON(c.face);
        const QFont font = TextFace(&json).nsFont(14, c.base);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.pointSizeF(), c.size);
        EXPECT_EQ(boardFontOf(font), c.family);
        EXPECT_EQ(font.italic(), c.italic);
    }
}

} // namespace board_font_tests
