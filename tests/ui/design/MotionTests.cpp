// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/Motion.h"
#include "ui/design/Transition.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace motion_tests {

using namespace wexly;

namespace {

TEST(Motion, LiftAndPanelAreOneSpringCurveWithTheirOwnParameters)
{
    EXPECT_TRUE(Motion::lift().isSpring());
    EXPECT_TRUE(Motion::panel().isSpring());
    EXPECT_EQ(Motion::lift().springParameters(), (Spring{0.28, 0.82, 0}));
    EXPECT_EQ(Motion::panel().springParameters(), (Spring{0.2, 0.85, 0}));

    for (const Curve& curve : {Motion::lift(), Motion::panel()}) {
        const Spring& spring = curve.springParameters();
        EXPECT_EQ(curve.progress(0), 0);
        EXPECT_EQ(curve.progress(curve.duration()), 1);
        // Lightly under-damped: it passes the target a little, then rests.
        double peak = 0;
        for (double t = 0; t < curve.duration(); t += 0.002)
            peak = std::max(peak, curve.progress(t));
        EXPECT_GT(peak, 1.0);
        EXPECT_LT(peak, 1.02);
        // By one response period it has covered nearly all the way.
        EXPECT_NEAR(spring.value(spring.response), 1, 0.03);
        EXPECT_LT(curve.duration(), 1.0);
        EXPECT_NEAR(spring.value(curve.duration()), 1, 0.0011);
    }
    // The quicker panel spring comes to rest first.
    EXPECT_LT(Motion::panel().duration(), Motion::lift().duration());
}

TEST(Motion, CriticallyAndOverDampedSpringsNeverOvershoot)
{
    for (const double damping : {1.0, 1.5}) {
        const Curve curve = Curve::spring({0.3, damping, 0});
        double previous = 0;
        for (double t = 0; t <= curve.duration() + 0.01; t += 0.005) {
            const double value = curve.progress(t);
            EXPECT_GE(value, previous - 1e-12);
            EXPECT_LE(value, 1.0);
            previous = value;
        }
        EXPECT_EQ(curve.progress(curve.duration()), 1);
    }
}

TEST(Motion, EaseOutStartsFastAndEndsOnTime)
{
    const Curve curve = Curve::easeOut(0.12);
    EXPECT_DOUBLE_EQ(curve.duration(), 0.12);
    EXPECT_EQ(curve.progress(0), 0);
    EXPECT_GT(curve.progress(0.06), 0.6);
    EXPECT_LT(curve.progress(0.11), 1);
    EXPECT_EQ(curve.progress(0.12), 1);
    EXPECT_EQ(Curve::immediate().progress(0), 1);
    EXPECT_EQ(Curve::easeOut(0), Curve::immediate());
}

TEST(Transition, RunsOnTheSharedClockAndRequestsFrames)
{
    test::ClockScope time;
    int frames = 0;
    Transition transition(0, [&frames] { ++frames; });
    transition.animateTo(10, Curve::easeOut(0.1));
    EXPECT_TRUE(transition.isRunning());
    EXPECT_EQ(transition.value(), 0);
    time.clock.advance(50);
    EXPECT_GT(transition.value(), 5);
    EXPECT_LT(transition.value(), 10);
    const int midway = frames;
    EXPECT_GE(midway, 3);
    time.clock.advance(60);
    EXPECT_FALSE(transition.isRunning());
    EXPECT_EQ(transition.value(), 10);
    // The frame after the end stops asking for frames.
    time.clock.advance(16);
    EXPECT_EQ(time.clock.activeTimerCount(), 0);

    // A new target mid-way starts from where it stands.
    transition.animateTo(0, Curve::easeOut(0.1));
    time.clock.advance(30);
    const double back = transition.value();
    transition.animateTo(10, Curve::easeOut(0.1));
    EXPECT_DOUBLE_EQ(transition.value(), back);
    transition.jumpTo(3);
    EXPECT_EQ(transition.value(), 3);
    EXPECT_FALSE(transition.isRunning());
}

} // namespace

} // namespace motion_tests
