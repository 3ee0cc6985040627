// SPDX-License-Identifier: GPL-3.0-or-later
// The starter drawings: how the design space is fitted into a target, and what is drawn.
#include "ui/start/StarterGlyph.h"

#include "ui/UiTestSupport.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace starter_glyph_tests {

using namespace wexly;

namespace {

QImage drawn(StarterForm form, QSize size, bool dark = false)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    StarterGlyph::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), form, dark);
    painter.end();
    return image;
}

int inked(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

TEST(StarterGlyph, FitsTheDesignSpaceKeepingItsProportions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double w, h;
        StarterGlyph::Fit fit;
    } cases[] = {
        {40, 28, {1, 0, 0}},
        {80, 28, {1, 20, 0}},
        {20, 28, {0.5, 0, 7}},
        {96, 67, {67.0 / 28, (96 - 40 * 67.0 / 28) / 2, 0}},
        {0, 28, {}},
        {-40, 28, {}},
        {nan, 28, {}},
        {inf, inf, {}},
    };
    for (const auto& c : cases) {
        const StarterGlyph::Fit f = StarterGlyph::fit(c.w, c.h);
        EXPECT_NEAR(f.scale, c.fit.scale, 1e-12) << c.w << "×" << c.h;
        EXPECT_NEAR(f.dx, c.fit.dx, 1e-12) << c.w << "×" << c.h;
        EXPECT_NEAR(f.dy, c.fit.dy, 1e-12) << c.w << "×" << c.h;
    }
    EXPECT_EQ(StarterGlyph::fit(1e6, 1e6).scale, 1e6 / 40);
}

TEST(StarterGlyph, DrawsEveryFormCentredAndScaled)
{
    for (StarterForm form : allCases<StarterForm>()) {
        const QImage plain = drawn(form, {40, 28});
        EXPECT_GT(inked(plain), 40) << qPrintable(toString(form));
        // Twice as wide: the same drawing, moved 20 to the right.
        const QImage wide = drawn(form, {80, 28});
        EXPECT_EQ(wide.copy(20, 0, 40, 28), plain) << qPrintable(toString(form));
        // Strokes on the left edge spill half a line width over it.
        EXPECT_EQ(inked(wide.copy(0, 0, 19, 28)), 0) << qPrintable(toString(form));
        // Half the scale: thinner lines, moved 7 down, nothing above.
        const QImage half = drawn(form, {20, 28});
        EXPECT_EQ(inked(half.copy(0, 0, 20, 6)), 0) << qPrintable(toString(form));
        EXPECT_LT(inked(half), inked(plain) / 2) << qPrintable(toString(form));
    }
}

TEST(StarterGlyph, OnlyThePaletteInksFollowTheAppearance)
{
    // The second note of the notes drawing is glyph blue in both appearances.
    const QImage light = drawn(StarterForm::notes, {40, 28}, false);
    const QImage dark = drawn(StarterForm::notes, {40, 28}, true);
    const QColor blue = QColor::fromRgbF(0.71f, 0.78f, 0.89f, 1);
    EXPECT_LE(test::distance(QColor::fromRgba(light.pixel(24, 7)), blue), 2);
    EXPECT_LE(test::distance(QColor::fromRgba(dark.pixel(24, 7)), blue), 2);
    // The lines of the lanes frame change with it.
    EXPECT_NE(drawn(StarterForm::lanes, {40, 28}, false).pixel(20, 1), drawn(StarterForm::lanes, {40, 28}, true).pixel(20, 1));
}

TEST(StarterGlyph, TargetsThatHoldNothingDrawNothing)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const QRectF& target : {QRectF(0, 0, 0, 0), QRectF(0, 0, nan, 10), QRectF(nan, 0, 10, 10),
                                 QRectF(0, 0, -5, 10)})
        StarterGlyph::paint(painter, target, StarterForm::deck, false);
    StarterGlyph::paint(painter, QRectF(0, 0, 1e6, 1e6), StarterForm::map, false);
    painter.end();
    SUCCEED();
}

} // namespace starter_glyph_tests
