// SPDX-License-Identifier: GPL-3.0-or-later
// The four intro scenes, frame by frame: their figures at the times that matter, read back
// from a recording paint device, and their still frames held once they rest.
#include "ui/UiTestSupport.h"
#include "ui/design/Theme.h"
#include "ui/intro/PlanWelcomeArt.h"
#include "ui/intro/RecordedDrawing.h"
#include "ui/intro/Stage.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace intro_scenes_tests {

using namespace wexly;
using test::DrawnShape;

namespace {

QList<DrawnShape> frame(const PlanWelcomeArt& art, double t)
{
    return test::record([&](QPainter& painter) { art.draw(painter, t, false); });
}

QColor resolved(const ThemeColor& color, double opacity = 1)
{
    QColor c = Theme::resolve(color, false);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QList<DrawnShape> where(const QList<DrawnShape>& shapes, const std::function<bool(const DrawnShape&)>& holds)
{
    QList<DrawnShape> found;
    for (const DrawnShape& shape : shapes)
        if (holds(shape))
            found.append(shape);
    return found;
}

QList<DrawnShape> filled(const QList<DrawnShape>& shapes, const QColor& color)
{
    return where(shapes, [&](const DrawnShape& s) { return test::sameColor(s.fill, color); });
}

QImage picture(const PlanWelcomeArt& art, double t)
{
    QImage image(600, int(art.height()), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    art.draw(painter, t, false);
    return image;
}

const QColor claudeFill = QColor::fromRgbF(0.91f, 0.53f, 0.40f);
const QColor codexFill = QColor::fromRgbF(0.45f, 0.67f, 0.98f);

} // namespace

TEST(CursorsScene, PointersConnectorAndTableOnTime)
{
    const PlanWelcomeArt art = PlanWelcomeArt::cursors(true);
    // At 0.45 the three pointers have faded in to their own degrees.
    const QList<DrawnShape> early = frame(art, 0.45);
    EXPECT_NEAR(filled(early, claudeFill).value(0).opacity, 1, 1e-6);
    EXPECT_NEAR(filled(early, codexFill).value(0).opacity, 0.5, 1e-6);
    EXPECT_NEAR(filled(early, resolved(Theme::aiFill())).value(0).opacity, 0.98148, 1e-4);
    // At 0 only the ground and the chip: every pointer still transparent.
    EXPECT_TRUE(filled(frame(art, 0), claudeFill).isEmpty());

    const auto arrowhead = [&](double t) {
        return where(frame(art, t), [](const DrawnShape& s) {
                   return test::near(s.bounds, QRectF(328.54, 92.92, 7.46, 8.16), 0.01);
               }).size();
    };
    EXPECT_EQ(arrowhead(1.93), 0);
    EXPECT_EQ(arrowhead(1.94), 1);

    const auto tableBars = [&](double t) {
        const QList<DrawnShape> shapes = frame(art, t);
        return filled(shapes, resolved(Theme::text2(), 0.75)).size() + filled(shapes, resolved(Theme::text2(), 0.4)).size();
    };
    EXPECT_EQ(tableBars(2.3), 2 * 3) << "rows 0 and 1";
    EXPECT_EQ(tableBars(2.44), 4 * 3) << "all four rows";

    // At rest Codex's name pill starts 11 right of and 19 below its tip at (520, 262), whole
    // within the picture, as every pill of the still frame is.
    const QList<DrawnShape> still = frame(art, art.duration());
    const QList<DrawnShape> codex = filled(still, codexFill);
    ASSERT_EQ(codex.size(), 2);
    EXPECT_NEAR(codex[0].bounds.left(), 520, 0.01);
    EXPECT_NEAR(codex[0].bounds.top(), 262, 0.01);
    EXPECT_NEAR(codex[1].bounds.left(), 531, 0.01);
    EXPECT_NEAR(codex[1].bounds.top(), 281, 0.01);
    const QRectF scene(0, 0, 600, art.height());
    for (const QColor& fill : {codexFill, claudeFill, resolved(Theme::aiFill())})
        for (const DrawnShape& shape : filled(still, fill))
            EXPECT_TRUE(scene.adjusted(1, 1, -1, -1).contains(shape.bounds)) << fill.name().toStdString();
    // Nor is it cut in the picture: the lowest rows show none of its colour.
    const QImage image = picture(art, art.duration());
    for (int y = image.height() - 2; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_GT(test::distance(image.pixelColor(x, y), codexFill), 60) << x << "," << y;
}

TEST(EnsembleScene, BoxCMovesDownAndTheEndHolds)
{
    const PlanWelcomeArt art = PlanWelcomeArt::ensemble();
    const QColor plain = resolved(Theme::text3(), 0.6);
    const auto boxCentreY = [&](double t) {
        for (const DrawnShape& s : frame(art, t))
            if (test::sameColor(s.stroke, plain) && std::abs(s.bounds.center().x() - 482) < 0.5
                && std::abs(s.bounds.center().y() - 64) > 1)
                return s.bounds.center().y();
        return -1.0;
    };
    EXPECT_NEAR(boxCentreY(2.7), 152, 0.01) << "top at 132";
    EXPECT_NEAR(boxCentreY(3.4), 206, 0.01) << "top at 186";
    // The connector into C ends 2 short of its left edge, at its middle.
    // At t = 0 the ground only: nothing but the canvas, its dots and the glow.
    for (const DrawnShape& s : frame(art, 0))
        EXPECT_TRUE(s.kind == DrawnShape::Kind::rect || s.kind == DrawnShape::Kind::ellipse) << int(s.kind);

    // From 4.4 on every frame is the same, the still frame included.
    const QImage rest = picture(art, 4.4);
    EXPECT_EQ(picture(art, art.duration()), rest);
    EXPECT_EQ(picture(art, 1e9), rest);
    EXPECT_NE(picture(art, 4.2), rest);
    // The still frame shows the picture eased back to 95 %: box B's outline.
    bool scaled = false;
    for (const DrawnShape& s : frame(art, art.duration()))
        scaled = scaled || (test::sameColor(s.stroke, plain) && std::abs(s.bounds.width() - 95) < 0.01);
    EXPECT_TRUE(scaled);
}

TEST(WorkspaceScene, DotsTerminalAndLabels)
{
    const PlanWelcomeArt art = PlanWelcomeArt::workspace();
    const auto boardDots = [](const QList<DrawnShape>& shapes) {
        return where(shapes, [](const DrawnShape& s) {
            return s.kind == DrawnShape::Kind::ellipse && std::abs(s.bounds.width() - 1.6) < 0.01;
        });
    };
    const QList<DrawnShape> start = frame(art, 0);
    const QList<DrawnShape> dots = boardDots(start);
    EXPECT_EQ(dots.size(), 170);
    double lowest = 0;
    for (const DrawnShape& dot : dots)
        lowest = std::max(lowest, dot.bounds.center().y());
    EXPECT_NEAR(lowest, 204, 0.01);
    // No label and no terminal yet.
    EXPECT_TRUE(filled(start, resolved(Theme::aiFill())).isEmpty());
    EXPECT_TRUE(where(filled(start, resolved(Theme::ink(), 0.06)), [](const DrawnShape& s) {
                    return s.kind == DrawnShape::Kind::rect;
                }).isEmpty()) << "no terminal yet";

    const QList<DrawnShape> end = frame(art, art.duration());
    EXPECT_EQ(filled(end, resolved(Theme::aiFill())).size(), 4) << "four label pills in the AI colour";
    EXPECT_EQ(where(end, [](const DrawnShape& s) { return s.text.contains(QStringLiteral(".tessary")); }).size(), 1);
    const QList<DrawnShape> terminal =
        where(filled(end, resolved(Theme::ink(), 0.06)), [](const DrawnShape& s) { return s.kind == DrawnShape::Kind::rect; });
    ASSERT_EQ(terminal.size(), 1);
    EXPECT_TRUE(test::near(terminal[0].bounds, QRectF(136, 222, 278, 62)));
    // The prompt shows only once the terminal is more than 60 % open (k = 0.6 at t ≈ 1.768).
    const auto prompt = [&](double t) {
        return where(frame(art, t), [](const DrawnShape& s) { return s.text == QStringLiteral("›"); }).size();
    };
    EXPECT_EQ(prompt(1.76), 0);
    EXPECT_EQ(prompt(1.78), 1);
}

TEST(CommentAndCatchUpScene, WaveformFocusAndProgress)
{
    const PlanWelcomeArt art = PlanWelcomeArt::commentAndCatchUp();
    const QColor ai = resolved(Theme::ai());
    const auto waveform = [&](double t) {
        return where(filled(frame(art, t), ai), [](const DrawnShape& s) { return std::abs(s.bounds.width() - 3) < 0.01; });
    };
    for (double t : {0.0, 0.5, 0.8}) {
        const QList<DrawnShape> bars = waveform(t);
        ASSERT_EQ(bars.size(), 14) << t;
        for (const DrawnShape& bar : bars) {
            EXPECT_NEAR(bar.bounds.height(), 4, 1e-6) << t;
            EXPECT_NEAR(bar.bounds.center().y(), 224, 1e-6);
        }
    }
    for (double t : {1.2, 2.0, 4.3, 77.7}) {
        const QList<DrawnShape> bars = waveform(t);
        ASSERT_EQ(bars.size(), 14) << t;
        for (int i = 0; i < 14; ++i) {
            EXPECT_GE(bars[i].bounds.height(), 7.75 - 1e-6) << t;
            EXPECT_LE(bars[i].bounds.height(), 4 + 15 * (0.25 + 0.75 * (0.45 + 0.55 * std::abs(std::sin(0.37 * i)))) + 1e-6);
            EXPECT_NEAR(bars[i].bounds.center().y(), 224, 1e-6);
            EXPECT_NEAR(bars[i].bounds.left(), 366 + 6 * i, 1e-6);
        }
    }
    // The waveform keeps moving after the rest of the scene has stopped.
    EXPECT_NE(waveform(4.3)[0].bounds.height(), waveform(4.4)[0].bounds.height());

    const auto ring = [&](double t) {
        return where(frame(art, t), [&](const DrawnShape& s) {
            return s.stroke.isValid() && std::abs(s.penWidth - 2) < 1e-6 && std::abs(s.bounds.height() - 48) < 0.01;
        });
    };
    EXPECT_TRUE(test::near(ring(1.0).value(0).bounds, QRectF(317, 57, 104, 48)));
    EXPECT_TRUE(test::near(ring(1.8).value(0).bounds, QRectF(461, 57, 104, 48)));

    const auto played = [&](double t) {
        for (const DrawnShape& s : filled(frame(art, t), ai))
            if (std::abs(s.bounds.left() - 458) < 0.01 && std::abs(s.bounds.height() - 4) < 0.01)
                return s.bounds.width();
        return -1.0;
    };
    EXPECT_NEAR(played(0.8), 16.8, 1e-6);
    EXPECT_NEAR(played(3.0), 58.8, 1e-6);
    // No thread line before 0.5, and it never has an arrowhead.
    const QColor thread = resolved(Theme::text3());
    const auto threads = [&](double t) {
        return where(frame(art, t), [&](const DrawnShape& s) { return test::sameColor(s.stroke, thread) && !s.dashes.isEmpty(); }).size();
    };
    EXPECT_EQ(threads(0.5), 0);
    EXPECT_EQ(threads(2.0), 1);
}

TEST(IntroScenes, OddTimesAndSizesDrawBoundedFrames)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const PlanWelcomeArt& art : {PlanWelcomeArt::workspace(), PlanWelcomeArt::cursors(true),
                                      PlanWelcomeArt::commentAndCatchUp(), PlanWelcomeArt::ensemble()}) {
        EXPECT_EQ(picture(art, nan), picture(art, 0));
        EXPECT_EQ(picture(art, -3), picture(art, 0));
        for (double t : {1e9, std::numeric_limits<double>::infinity()})
            for (const DrawnShape& s : frame(art, t))
                EXPECT_TRUE(std::isfinite(s.bounds.left()) && std::isfinite(s.bounds.height()));
    }
}

} // namespace intro_scenes_tests
