// SPDX-License-Identifier: GPL-3.0-or-later
// A slide's two layouts, the reveal of the words over the full illustration, and the art
// view's clock: still frames, ticking while the scene moves, and stopping once it rests.
#include "ui/UiTestSupport.h"
#include "ui/design/Button.h"
#include "ui/intro/PlanWelcomeArtView.h"
#include "ui/intro/PlanWelcomeSheet.h"
#include "ui/intro/PlanWelcomeSlideView.h"
#include "ui/platform/ReduceMotion.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace plan_welcome_slide_view_tests {

using namespace wexly;

namespace {

class IntroSlideViewTest : public ::testing::Test {
protected:
    void SetUp() override { ReduceMotion::setOverride(false); }
    void TearDown() override { ReduceMotion::setOverride(std::nullopt); }

    test::ClockScope time;
};

PlanWelcomeSlide slide(int index) { return IntroSlides::slides()[index]; }

} // namespace

TEST_F(IntroSlideViewTest, TheWordsComeInOverTheEnsemble)
{
    PlanWelcomeSlideView view(slide(3), false);
    view.show();
    const int restingTop = 450 - int(std::ceil(PlanWelcomeSlideView::wordsHeight(slide(3))));
    EXPECT_EQ(view.wordsOpacity(), 0);
    EXPECT_EQ(view.wordsTop(), restingTop + 10);
    time.clock.advance(3499);
    EXPECT_EQ(view.wordsOpacity(), 0) << "hidden for 3.5 s";
    time.clock.advance(1 + 350);
    EXPECT_GT(view.wordsOpacity(), 0.3);
    EXPECT_LT(view.wordsOpacity(), 1);
    EXPECT_GT(view.wordsTop(), restingTop);
    time.clock.advance(350);
    EXPECT_EQ(view.wordsOpacity(), 1) << "in place 0.7 s later";
    EXPECT_EQ(view.wordsTop(), restingTop);
    EXPECT_EQ(view.artView()->size(), QSize(600, 450));
}

TEST_F(IntroSlideViewTest, StillOrReducedMotionShowsTheWordsAtOnce)
{
    for (const bool reduced : {false, true}) {
        ReduceMotion::setOverride(reduced);
        PlanWelcomeSlideView view(slide(3), !reduced);
        view.show();
        EXPECT_EQ(view.wordsOpacity(), 1) << reduced;
        EXPECT_EQ(view.artView()->sceneTime(), 5.4) << reduced;
        EXPECT_FALSE(view.artView()->isTicking()) << reduced;
        time.clock.advance(1000);
        EXPECT_EQ(view.artView()->sceneTime(), 5.4) << "the still frame never changes";
    }
}

TEST_F(IntroSlideViewTest, OtherSlidesStackTheirWordsUnderTheArt)
{
    // Each slide's words end within it, above the bar of dots, whatever the font's lines take.
    for (int index : {0, 1, 2}) {
        PlanWelcomeSlideView view(slide(index), false);
        view.show();
        EXPECT_EQ(view.artView()->size(), QSize(600, 300)) << index;
        const int height = int(std::ceil(PlanWelcomeSlideView::wordsHeight(slide(index))));
        EXPECT_EQ(view.wordsTop(), std::min(300, 450 - height)) << index;
        EXPECT_LE(view.wordsTop() + height, 450) << index;
        EXPECT_EQ(view.wordsOpacity(), 1) << index;
        EXPECT_EQ(view.size(), QSize(600, 450));
    }
}

TEST_F(IntroSlideViewTest, ComingBackToTheEnsembleStartsItsRevealAnew)
{
    PlanWelcomeSheet sheet(IntroSlides::slides(), 3);
    sheet.show();
    time.clock.advance(2000);
    QTest::mouseClick(sheet.backButton(), Qt::LeftButton);
    time.clock.advance(1000);
    QTest::mouseClick(sheet.mainButton(), Qt::LeftButton);
    time.clock.advance(3000);
    EXPECT_EQ(sheet.slideView()->wordsOpacity(), 0);
    EXPECT_NEAR(sheet.slideView()->artView()->sceneTime(), 3.0, 0.001);
    time.clock.advance(1500);
    EXPECT_EQ(sheet.slideView()->wordsOpacity(), 1);
}

TEST_F(IntroSlideViewTest, TheArtTicksUntilItsSceneRests)
{
    PlanWelcomeArtView cursors(PlanWelcomeArt::cursors(true));
    PlanWelcomeArtView voice(PlanWelcomeArt::commentAndCatchUp());
    cursors.show();
    voice.show();
    EXPECT_TRUE(cursors.isTicking());
    time.clock.advance(4400);
    EXPECT_FALSE(cursors.isTicking());
    // The voice bar's waveform keeps moving while shown, and stops when hidden.
    EXPECT_TRUE(voice.isTicking());
    voice.hide();
    EXPECT_FALSE(voice.isTicking());
}

} // namespace plan_welcome_slide_view_tests
