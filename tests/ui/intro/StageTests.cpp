// SPDX-License-Identifier: GPL-3.0-or-later
// The intro's drawing kit: its timing functions and the figures its primitives leave on the
// device, read back from a recording paint device.
#include "ui/design/Theme.h"
#include "ui/intro/PlanWelcomeArt.h"
#include "ui/intro/PlanWelcomeArtView.h"
#include "ui/intro/RecordedDrawing.h"
#include "ui/intro/Stage.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace intro_stage_tests {

using namespace wexly;
using test::DrawnShape;

namespace {

// The shapes a kit call leaves at time t.
QList<DrawnShape> drawn(double t, const std::function<void(Stage&)>& draw)
{
    // Each call paints on a fresh device, so the list holds this one frame and nothing from
    // earlier calls.
    return test::record([&](QPainter& painter) {
        Stage stage(painter, t, false);
        draw(stage);
    });
}

// Keeps the drawing order. The match covers the colour's own alpha but not the painter opacity, so
// a figure faded through the painter is still found by its full colour.
QList<DrawnShape> filled(const QList<DrawnShape>& shapes, const QColor& color)
{
    QList<DrawnShape> found;
    for (const DrawnShape& shape : shapes)
        if (test::sameColor(shape.fill, color))
            found.append(shape);
    return found;
}

double at(double t, const std::function<double(const Stage&)>& f)
{
    // A Stage needs a painter even when only its timing is asked for; one pixel is enough, as
    // nothing here looks at the image.
    QImage image(1, 1, QImage::Format_ARGB32);
    QPainter painter(&image);
    const Stage stage(painter, t, false);
    return f(stage);
}

QColor resolved(const ThemeColor& color, double opacity = 1)
{
    QColor c = Theme::resolve(color, false);
    // Scales the alpha the theme colour already has instead of replacing it, so a half-clear
    // colour at 0.4 comes out at 0.2.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace

TEST(IntroStage, TimingFunctions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double t;
        double p;
        double pop;
    };
    // p follows a cubic ease in and out: at 0.25 it is 4 * 0.25^3 = 0.0625, and at 0.75 it is 1 -
    // 4 * 0.25^3 = 0.9375. pop overshoots before it rests: with u = 1 - t the rows fit 1 - 2.5u^3
    // + 1.5u^2, which peaks at t = 0.6 with 1 - 0.16 + 0.24 = 1.08. Code that scales by pop must
    // therefore cope with values above 1.
    const QList<Row> rows{
        {-5, 0, 0},          {0, 0, 0},          {0.2, 0.032, 0.68},  {0.25, 0.0625, 0.7890625},
        {0.5, 0.5, 1.0625},  {0.6, 0.744, 1.08}, {0.75, 0.9375, 1.0546875}, {0.8, 0.968, 1.04},
        {1, 1, 1},           {1e9, 1, 1},        {nan, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(at(row.t, [](const Stage& s) { return s.p(0, 1); }), row.p, 1e-9) << row.t;
        EXPECT_NEAR(at(row.t, [](const Stage& s) { return s.pop(0, 1); }), row.pop, 1e-9) << row.t;
    }
    // Not-a-number has to become 0 here; plain comparisons are false for it and could let it
    // through into the geometry.
    EXPECT_EQ(Stage::clamp(nan), 0);
    EXPECT_EQ(Stage::clamp(-1), 0);
    EXPECT_EQ(Stage::clamp(2), 1);
}

TEST(IntroStage, TrackEasesBetweenKeysAndRestsOnThem)
{
    const QList<Stage::Key> one{{1.0, {5, 7}}};
    const QList<Stage::Key> keys{{1.0, {0, 0}}, {2.0, {100, 0}}, {3.0, {100, 50}}};
    // Before, on and after the only key: with nothing to ease towards, its point holds throughout.
    for (double t : {-1.0, 1.0, 1.5, 9.0})
        EXPECT_EQ(at(t, [&](const Stage& s) { return s.track(one).x(); }), 5) << t;
    // An empty track gives the origin instead of reading a first key that isn't there.
    EXPECT_EQ(at(0, [](const Stage& s) { return s.track({}).manhattanLength(); }), 0);
    EXPECT_EQ(at(0.5, [&](const Stage& s) { return s.track(keys).x(); }), 0) << "before the first key, the first point";
    EXPECT_EQ(at(2.0, [&](const Stage& s) { return s.track(keys).x(); }), 100) << "on a key's time, its point";
    EXPECT_EQ(at(2.0, [&](const Stage& s) { return s.track(keys).y(); }), 0);
    // A quarter of the way from key 1 to key 2, so the ease gives 0.0625 and x is 0.0625 * 100 =
    // 6.25; without easing it would be 25.
    EXPECT_NEAR(at(1.25, [&](const Stage& s) { return s.track(keys).x(); }), 6.25, 1e-9) << "eased in";
    EXPECT_NEAR(at(2.5, [&](const Stage& s) { return s.track(keys).y(); }), 25, 1e-9);
    EXPECT_EQ(at(7, [&](const Stage& s) { return s.track(keys).y(); }), 50) << "after the last key, the last point";
}

TEST(IntroStage, ARippleLastsHalfASecondGrowingAndFading)
{
    const auto ring = [](double t) {
        return drawn(t, [](Stage& s) { s.ripple({100, 50}, 2, Qt::black); });
    };
    // Nothing is drawn at either end, neither at the start time itself nor exactly half a second
    // later.
    EXPECT_TRUE(ring(2).isEmpty());
    EXPECT_TRUE(ring(2.5).isEmpty());
    const QList<DrawnShape> middle = ring(2.25);
    ASSERT_EQ(middle.size(), 1);
    // Halfway through, the radius is 12: the box starts at (100 - 12, 50 - 12) and is 24 wide.
    EXPECT_TRUE(test::near(middle[0].bounds, QRectF(88, 38, 24, 24)));
    // The fade sits in the pen colour's alpha, so it is read from the stroke and not from the
    // shape's opacity.
    EXPECT_NEAR(middle[0].stroke.alphaF(), 0.275, 0.01);
}

TEST(IntroStage, ATableFillsRowByRowAfterItsCard)
{
    // Four rows share the height of 80, so each is 20 high and the rule under the header lies at y
    // = 120.
    const QRectF rect(100, 100, 200, 80);
    // Header and body marks share one theme colour and differ only in alpha, which is enough for
    // filled() to tell them apart.
    const QColor header = resolved(Theme::text2(), 0.75);
    const QColor cell = resolved(Theme::text2(), 0.4);
    const QList<DrawnShape> half = drawn(0, [&](Stage& s) { s.table(rect, 4, 3, 0.5); });
    EXPECT_EQ(filled(half, header).size(), 3);
    EXPECT_EQ(filled(half, cell).size(), 3) << "rows 0 and 1 only";
    const QList<DrawnShape> rules = filled(half, resolved(Theme::line()));
    ASSERT_EQ(rules.size(), 1);
    EXPECT_TRUE(test::near(rules[0].bounds, QRectF(100, 120, 200, 0.8)));
    // value(0) gives an empty shape when nothing matches, so a missing header band fails the check
    // instead of reading past the list.
    EXPECT_TRUE(test::near(filled(half, resolved(Theme::ink(), 0.07)).value(0).bounds, QRectF(100, 100, 200, 20)));
    // The card: opaque from 0.185 on, at full size from a third on.
    const auto card = [&](double progress) {
        // Finds the card by its unfaded colour, because its fade is carried by the painter opacity
        // and not by the fill.
        return filled(drawn(0, [&](Stage& s) { s.table(rect, 4, 3, progress); }), resolved(Theme::raised())).value(0);
    };
    EXPECT_LT(card(0.17).opacity, 0.99);
    EXPECT_GE(card(0.186).opacity, 0.999);
    EXPECT_LT(card(0.3).bounds.width(), 200);
    EXPECT_TRUE(test::near(card(1.0 / 3).bounds, rect));
    EXPECT_TRUE(drawn(0, [&](Stage& s) { s.table(rect, 4, 3, 0); }).isEmpty());
}

TEST(IntroStage, ChipsAreWiderThanTheirLabels)
{
    QImage image(600, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    Stage stage(painter, 0, false);
    const QString label = QStringLiteral("MCP 接続中");
    // Measures the label in the font the chip is expected to use, so the checks below hold
    // whatever font the machine provides.
    const double w = QFontMetricsF(Theme::font(10.5, QFont::DemiBold)).boundingRect(QRectF(0, 0, 400, 40), 0, label).width();
    EXPECT_NEAR(stage.chip(label, {10, 10}, Qt::white, Qt::black, 1, 10.5).width(), w + 18, 1e-6);
    // The dot adds 12 to the plain chip's 18, the same 12 by which the label moves further down.
    EXPECT_NEAR(stage.chip(label, {10, 10}, Qt::white, Qt::black, 1, 10.5, Qt::red).width(), w + 30, 1e-6);
    EXPECT_TRUE(stage.chip(label, {10, 10}, Qt::white, Qt::black, 0, 10.5).isNull());
    painter.end();
    // With a dot the label moves 12 to the right.
    const auto textX = [&](std::optional<QColor> dot) {
        for (const DrawnShape& shape : drawn(0, [&](Stage& s) { s.chip(label, {10, 10}, Qt::white, Qt::black, 1, 10.5, dot); }))
            if (shape.kind == DrawnShape::Kind::text)
                return shape.bounds.left();
        // Without any text both calls would give -1 and a difference of 0, so the check for 12
        // still fails.
        return -1.0;
    };
    EXPECT_NEAR(textX(Qt::red) - textX(std::nullopt), 12, 0.01);
}

TEST(IntroStage, ALinkGetsItsArrowheadAfterNinetySevenPercent)
{
    const auto shapes = [](double progress) {
        return drawn(0, [&](Stage& s) { s.link({236, 121}, {336, 97}, progress, Qt::blue, false, true); });
    };
    // The bound is exclusive: at exactly 0.97 there is only the curve.
    EXPECT_EQ(shapes(0.97).size(), 1);
    const QList<DrawnShape> headed = shapes(0.98);
    // The tip is at (336, 97). Each stroke reaches back 8.5 * cos 0.5 = 7.46 and sideways 8.5 *
    // sin 0.5 = 4.08, which gives a box from x = 328.54 and y = 92.92 that is 8.16 high. Both
    // strokes arrive as one shape.
    ASSERT_EQ(headed.size(), 2);
    // Two 8.5-unit strokes at ±0.5 rad around the way in.
    EXPECT_TRUE(test::near(headed[1].bounds, QRectF(328.54, 92.92, 7.46, 8.16), 0.01)) << headed[1].bounds.x();
    EXPECT_TRUE(shapes(0).isEmpty());
    // The curve leaves along its main direction; equal spans count as horizontal.
    EXPECT_EQ(Stage::linkControls({236, 121}, {336, 97}), std::pair(QPointF(286, 121), QPointF(286, 97)));
    // The controls sit half the span from the ends, but at least 18 away: half of 10 would be 5,
    // so 18 is used and the second control lands at 10 - 18 = -8.
    EXPECT_EQ(Stage::linkControls({0, 0}, {10, 10}), std::pair(QPointF(18, 0), QPointF(-8, 10)));
    // Here the vertical span is the larger, so the controls move along y, by 40 / 2 = 20.
    EXPECT_EQ(Stage::linkControls({0, 0}, {10, 40}), std::pair(QPointF(0, 20), QPointF(10, 20)));
    // Half the progress, half the length.
    QPainterPath straight(QPointF(0, 0));
    // On a straight line the trimmed length can be read directly from the width of the bounds.
    straight.lineTo(100, 0);
    const QPainterPath line = Stage::trimmed(straight, 0.5);
    EXPECT_NEAR(line.boundingRect().width(), 50, 0.01);
}

TEST(IntroStage, TheGroundHasItsDotGrid)
{
    // The width gives 33 columns at both heights; only the rows grow, from 33 * 16 = 528 dots to
    // 33 * 25 = 825.
    for (const auto& [height, rows] : {std::pair(300.0, 16), std::pair(450.0, 25)}) {
        int dots = 0;
        // The height is copied into h because C++17 doesn't let a lambda capture a structured
        // binding by name.
        for (const DrawnShape& shape : drawn(0, [h = height](Stage& s) { s.ground(h, Stage::introTint()); }))
            dots += shape.kind == DrawnShape::Kind::ellipse && shape.bounds.size() == QSizeF(2, 2) ? 1 : 0;
        EXPECT_EQ(dots, 33 * rows) << height;
    }
}

TEST(IntroStage, TheSceneScalesWithTheCanvasWidthOnly)
{
    for (const auto& [width, scale] : {std::pair(300.0, 0.5), std::pair(600.0, 1.0), std::pair(10000.0, 10000.0 / 600)}) {
        // The canvas height stays at 100 for all widths, which shows that it has no say in the
        // scale.
        const QList<DrawnShape> shapes = test::record([w = width](QPainter& painter) {
            PlanWelcomeArtView::paintScene(painter, PlanWelcomeArt::workspace(), 4.3, w, false);
        }, QSize(int(width), 100));
        ASSERT_FALSE(shapes.isEmpty());
        // The first shape is the backdrop, 600 by 300 in scene units: a canvas 300 wide halves it
        // to 300 by 150.
        EXPECT_TRUE(test::near(shapes.first().bounds, QRectF(0, 0, 600 * scale, 300 * scale), 0.01)) << width;
    }
    // A canvas of no width draws nothing.
    EXPECT_TRUE(test::record([](QPainter& painter) {
                    PlanWelcomeArtView::paintScene(painter, PlanWelcomeArt::ensemble(), 1, 0, false);
                }).isEmpty());
}

TEST(IntroStage, ArtKinds)
{
    // These lengths are also the scene times at which still slides are shown, so changing one
    // moves the still frame too.
    EXPECT_EQ(PlanWelcomeArt::ensemble().duration(), 5.4);
    EXPECT_EQ(PlanWelcomeArt::ensemble().height(), 450);
    for (const PlanWelcomeArt& art : {PlanWelcomeArt::workspace(), PlanWelcomeArt::cursors(true), PlanWelcomeArt::commentAndCatchUp()}) {
        EXPECT_EQ(art.duration(), 4.3);
        EXPECT_FALSE(art.isFull());
    }
}

} // namespace intro_stage_tests
