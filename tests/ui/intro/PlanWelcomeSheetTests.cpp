// SPDX-License-Identifier: GPL-3.0-or-later
// The intro sheet: its slides, paging with "次へ" and "戻る", the push from the side a slide
// comes from, the dots, and the ways out ("完了", the close button, Escape, Return).
#include "ui/UiTestSupport.h"
#include "ui/design/Button.h"
#include "ui/intro/PlanWelcomeArtView.h"
#include "ui/intro/PlanWelcomeSheet.h"
#include "ui/intro/PlanWelcomeSlideView.h"
#include "ui/platform/ReduceMotion.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace plan_welcome_sheet_tests {

using namespace wexly;

namespace {

// Drives the sheet with simulated clicks and key presses under a clock that moves only when a test
// advances it, so a push can be looked at midway or run to its end. A test builds a sheet, shows
// it, acts on it and reads back the page, the button text, the dots and the slide views. Motion is
// forced on before each test and the override is dropped after it, so the machine's own setting
// can't decide whether a push runs.
class IntroSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ReduceMotion::setOverride(false); }
    void TearDown() override { ReduceMotion::setOverride(std::nullopt); }

    // Lets every push and reveal run to its end.
    void settle() { time.clock.advance(10000); }

    // Built with the fixture, so it is in place before SetUp() and before the sheets in the test
    // body, and it outlives them. advance() counts in milliseconds, while the art's sceneTime() is
    // in seconds.
    test::ClockScope time;
};

// Reads the dots through their accessible name, which counts from 1: page index 2 of four slides
// gives "3 / 4".
QString dots(const PlanWelcomeSheet& sheet) { return sheet.pageDots()->accessibleName(); }

} // namespace

TEST(IntroSlides, FourSlidesInOrderWithTheirArt)
{
    const QList<PlanWelcomeSlide> slides = IntroSlides::slides();
    // Asserted, not just expected, because the lines below index up to slides[3].
    ASSERT_EQ(slides.size(), 4);
    EXPECT_EQ(slides[0].title, QStringLiteral("ボードもコードも、このプロジェクトの中に！"));
    EXPECT_EQ(slides[0].art, PlanWelcomeArt::workspace());
    EXPECT_EQ(slides[1].art, PlanWelcomeArt::cursors(true));
    // Shows that the flag takes part in the comparison; otherwise the check above would pass for
    // either kind of cursors.
    EXPECT_NE(slides[1].art, PlanWelcomeArt::cursors(false));
    EXPECT_EQ(slides[2].art, PlanWelcomeArt::commentAndCatchUp());
    EXPECT_EQ(slides[3].title, QStringLiteral("AI と同じボードで、考えて進めよう！"));
    EXPECT_EQ(slides[3].art, PlanWelcomeArt::ensemble());
    EXPECT_TRUE(slides[3].art.isFull());
    EXPECT_FALSE(slides[0].art.isFull());
}

TEST_F(IntroSheetTest, PagesForwardToDoneAndBack)
{
    PlanWelcomeSheet sheet(IntroSlides::slides());
    sheet.show();
    // A slide takes 600 by 450 of this, which leaves 66 of height for the rest of the sheet.
    EXPECT_EQ(sheet.size(), QSize(600, 516));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Wexly の紹介"));
    // The first slide: dots, "次へ", no "戻る", and no push.
    EXPECT_FALSE(sheet.backButton()->isVisible());
    EXPECT_EQ(sheet.mainButton()->text(), QStringLiteral("次へ"));
    EXPECT_EQ(dots(sheet), QStringLiteral("1 / 4"));
    EXPECT_EQ(sheet.leavingView(), nullptr);

    // Starts at 1 because page is the index expected after the click; the loop ends on index 3,
    // the last slide.
    for (int page = 1; page < 4; ++page) {
        QTest::mouseClick(sheet.mainButton(), Qt::LeftButton);
        // Ends the push before the next click, so these checks concern pages at rest and not
        // clicks during a push.
        settle();
        EXPECT_EQ(sheet.page(), page);
        EXPECT_TRUE(sheet.backButton()->isVisible());
        EXPECT_EQ(sheet.slideView()->slide(), IntroSlides::slides()[page]);
    }
    EXPECT_EQ(sheet.mainButton()->text(), QStringLiteral("完了"));
    EXPECT_EQ(dots(sheet), QStringLiteral("4 / 4"));

    QTest::mouseClick(sheet.backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet.page(), 2);
    // forward() tells the direction of the latest move, which decides the side a slide enters
    // from.
    EXPECT_FALSE(sheet.forward());
    EXPECT_EQ(sheet.mainButton()->text(), QStringLiteral("次へ"));
    EXPECT_TRUE(sheet.isVisible());
    // Arrow keys do nothing.
    QTest::keyClick(&sheet, Qt::Key_Right);
    QTest::keyClick(&sheet, Qt::Key_Left);
    EXPECT_EQ(sheet.page(), 2);
}

TEST_F(IntroSheetTest, EveryWayOutClosesTheSheet)
{
    struct Row {
        const char* way;
        int page;
        std::function<void(PlanWelcomeSheet&)> act;
    };
    const QList<Row> rows{
        {"完了 on the last", 3, [](PlanWelcomeSheet& s) { QTest::mouseClick(s.mainButton(), Qt::LeftButton); }},
        {"Return on the last", 3, [](PlanWelcomeSheet& s) { QTest::keyClick(&s, Qt::Key_Return); }},
        {"Escape on the first", 0, [](PlanWelcomeSheet& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"Escape on the third", 2, [](PlanWelcomeSheet& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"the close button", 1, [](PlanWelcomeSheet& s) { QTest::mouseClick(s.closeButton(), Qt::LeftButton); }},
    };
    // A fresh sheet for each row, opened straight on the row's page, since the act before has
    // closed the last one.
    for (const Row& row : rows) {
        PlanWelcomeSheet sheet(IntroSlides::slides(), row.page);
        sheet.show();
        row.act(sheet);
        EXPECT_FALSE(sheet.isVisible()) << row.way;
        // For the rows on page 3 this catches a handler that steps to 4 before closing; for the
        // others it shows that closing doesn't page.
        EXPECT_EQ(sheet.page(), row.page) << row.way << ": no page beyond the last";
    }
    // Return elsewhere pages on.
    PlanWelcomeSheet sheet(IntroSlides::slides());
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.page(), 1);
    EXPECT_EQ(sheet.closeButton()->accessibleName(), QStringLiteral("閉じる"));
    // QRect::topRight() lies one pixel inside the true edge (x + width - 1), hence the added 1:
    // the pixel at 585 becomes the edge at 586, which is 14 from the sheet's right side.
    EXPECT_EQ(sheet.closeButton()->geometry().topRight() + QPoint(1, 0), QPoint(600 - 14, 14));
}

TEST_F(IntroSheetTest, SlidesArePushedInFromTheSideTheyComeFrom)
{
    PlanWelcomeSheet sheet(IntroSlides::slides(), 2);
    sheet.show();
    // Back from slide 3: slide 2 comes in from the left and pushes slide 3 out to the right.
    QTest::mouseClick(sheet.backButton(), Qt::LeftButton);
    // Short enough to catch the push under way; after settle() there would be no leaving view to
    // look at.
    time.clock.advance(60);
    // Must hold before the x() call below, since leavingView() is null when no push runs.
    ASSERT_NE(sheet.leavingView(), nullptr);
    EXPECT_LT(sheet.slideView()->x(), 0);
    EXPECT_GT(sheet.leavingView()->x(), 0);
    EXPECT_GT(sheet.pushProgress(), 0);
    EXPECT_LT(sheet.pushProgress(), 1);
    settle();
    EXPECT_EQ(sheet.leavingView(), nullptr);
    EXPECT_EQ(sheet.slideView()->x(), 0);

    // Forward again: slide 3 comes in from the right; it is a new view, its art starting over.
    PlanWelcomeSlideView* const before = sheet.slideView();
    QTest::mouseClick(sheet.mainButton(), Qt::LeftButton);
    time.clock.advance(60);
    // The old view is still sliding out at this point, so a new view can't have been given its
    // address.
    EXPECT_NE(sheet.slideView(), before);
    EXPECT_GT(sheet.slideView()->x(), 0);
    EXPECT_LT(sheet.leavingView()->x(), 0);
    // The new scene's clock began at the click: 60 ms later it reads 0.06 s.
    EXPECT_NEAR(sheet.slideView()->artView()->sceneTime(), 0.06, 0.001);
}

TEST_F(IntroSheetTest, ASingleSlideIsDoneFromTheStart)
{
    // One slide is first and last at once, so "戻る" is hidden and the main button closes the sheet
    // instead of paging.
    PlanWelcomeSheet sheet({IntroSlides::slides().first()});
    sheet.show();
    EXPECT_FALSE(sheet.backButton()->isVisible());
    EXPECT_EQ(sheet.mainButton()->text(), QStringLiteral("完了"));
    EXPECT_EQ(dots(sheet), QStringLiteral("1 / 1"));
    QTest::mouseClick(sheet.mainButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(IntroSheetTest, StillShowsEverySlideAtItsEnd)
{
    // The third argument asks for still frames, even though the fixture has motion switched on.
    PlanWelcomeSheet sheet(IntroSlides::slides(), 3, true);
    sheet.show();
    EXPECT_EQ(sheet.slideView()->wordsOpacity(), 1);
    // 5.4 is the full length of this slide's art, so the still frame is the end of the scene; the
    // slide before it ends at 4.3.
    EXPECT_EQ(sheet.slideView()->artView()->sceneTime(), 5.4);
    // The clock isn't advanced after this click, so the slide has to be in place at once.
    QTest::mouseClick(sheet.backButton(), Qt::LeftButton);
    // No push either.
    EXPECT_EQ(sheet.leavingView(), nullptr);
    EXPECT_EQ(sheet.slideView()->artView()->sceneTime(), 4.3);
}

} // namespace plan_welcome_sheet_tests
