// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/localization/UIText.h"
#include "ui/canvas/StageLayout.h"
#include "ui/chrome/ChromeLayers.h"
#include "ui/chrome/ZoomChip.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"

#include "ui/canvas/CanvasTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace zoom_chip_tests {

using namespace wexly;
using namespace wexly::canvas_test;

namespace {

// Tests take the chip through chip(), which makes a view on demand, so a test that needs its own
// window size calls makeView() before it. The language is process-wide state that a test may
// change, and TearDown() puts it back.
class ZoomChipTest : public CanvasFixture {
protected:
    void TearDown() override
    {
        // The expected titles and hover name are Japanese. Without this, the test that installs
        // English would leave its language to whichever test runs next. TearDown() also runs after
        // a failed assertion.
        UIText::install(QStringLiteral("ja"));
        CanvasFixture::TearDown();
    }
    ZoomChip& chip()
    {
        // A view the test has already made is kept, so its size holds; otherwise the canvas is 900
        // by 600.
        if (!view)
            makeView({900, 600});
        // The chip follows the canvas's size at the next turn.
        QCoreApplication::processEvents();
        // The static_cast has no check at run time: it relies on the zoomChip slot holding a
        // ZoomChipLayer.
        auto* layer = static_cast<ZoomChipLayer*>(view->layer(BoardCanvasView::Slot::zoomChip));
        EXPECT_TRUE(layer);
        return *layer->chip();
    }
};

// std::get throws if the item holds another kind than an action, so a changed menu order fails the
// test instead of passing silently.
void run(const PopUpItem& item) { std::get<PopUpItem::Action>(item.kind).run(); }

} // namespace

TEST(ZoomChipLabel, WholePercentagesHalvesAwayFromZero)
{
    // 0.125 is 12.5 percent and must give 13, where rounding halves to even would give 12. 0.994
    // rounds down to 99 and 0.995, at 99.5, up to 100. NaN and 1e300 have no usable whole
    // percentage and leave the bare sign.
    const struct {
        double scale;
        const char* text;
    } cases[] = {{1, "100%"}, {0.05, "5%"}, {4, "400%"}, {0.125, "13%"}, {1.25, "125%"}, {0.8, "80%"},
                 {0.994, "99%"}, {0.995, "100%"}, {std::nan(""), "%"}, {1e300, "%"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZoomChip::label(c.scale), QString::fromUtf8(c.text)) << c.scale;
}

// Clicked in the window's bottom corner, the chip's menu opens upward inside the window.
TEST_F(ZoomChipTest, TheMenuOpensInsideTheWindowAboveTheChip)
{
    makeView({500, 300});
    view->move(20, 20);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ZoomChip& z = chip();
    QRect menuFrame;
    // Queued before the click because menuFrame is read right after it: the timer has to fire
    // while the click is still being handled. If no popup is open by then, the frame stays empty
    // and the assertion below stops the test.
    QTimer::singleShot(0, [&menuFrame] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuFrame = menu->geometry();
            menu->close();
        }
    });
    QTest::mouseClick(z.face(), Qt::LeftButton);
    ASSERT_FALSE(menuFrame.isEmpty()) << "the menu opened";
    // The popup's geometry is in screen coordinates, so the window and the chip's face are mapped
    // to the screen before comparing.
    const QRect window(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QRect face(z.face()->mapToGlobal(QPoint(0, 0)), z.face()->size());
    EXPECT_LE(menuFrame.bottom(), window.bottom());
    EXPECT_LE(menuFrame.bottom(), face.top());
    EXPECT_GE(menuFrame.top(), window.top());
    EXPECT_LE(menuFrame.right(), window.right());
}

// Below the control where it fits, above it where it does not, and within the window's sides.
TEST(PopUpMenuPlacement, BelowAboveAndWithinTheWindow)
{
    // The menu goes below if it fits: 150 + 30 gives y 180. From y 470 a height of 100 would pass
    // the bottom, so it goes above, at 440 - 100 = 340. At x 640 a width of 120 would pass the
    // right side, so it slides to 700 - 120 = 580. The tall one ends at the bottom: 500 - 380 =
    // 120.
    const QRect window(100, 100, 600, 400); // x 100..699, y 100..499
    EXPECT_EQ(PopUpMenu::placeBeside({120, 100}, QRect(200, 150, 60, 30), window), QPoint(200, 180));
    EXPECT_EQ(PopUpMenu::placeBeside({120, 100}, QRect(200, 440, 60, 30), window), QPoint(200, 340));
    EXPECT_EQ(PopUpMenu::placeBeside({120, 100}, QRect(640, 440, 60, 30), window), QPoint(580, 340));
    // Too tall for either side: it keeps to the window's bottom.
    EXPECT_EQ(PopUpMenu::placeBeside({120, 380}, QRect(200, 250, 60, 30), window), QPoint(200, 120));
}

TEST_F(ZoomChipTest, MenuStepsTheZoomAndTheLabelFollows)
{
    ZoomChip& z = chip();
    EXPECT_EQ(z.text(), QStringLiteral("100%"));
    EXPECT_EQ(HoverName::of(z.face())->name(), QStringLiteral("拡大率"));
    QStringList titles;
    for (const PopUpItem& item : z.menuItems())
        titles << item.title;
    EXPECT_EQ(titles, (QStringList{"拡大 Ctrl++", "縮小 Ctrl+−", "等倍 Ctrl+0", "全体を表示 Ctrl+Shift+1"}));

    // The list is taken once at 100% and its actions run at later scales, so each action has to
    // work from the viewport of the moment. The indices follow the title order checked above.
    const QList<PopUpItem> items = z.menuItems();
    run(items[0]);
    EXPECT_DOUBLE_EQ(shown().viewport().scale, 1.25);
    EXPECT_EQ(z.text(), QStringLiteral("125%"));
    run(items[1]);
    EXPECT_DOUBLE_EQ(shown().viewport().scale, 1);
    // One step up from 3.5 lands exactly on 4, and the next step stays there, so 4 is the ceiling
    // for stepping.
    shown().setViewport(CanvasViewport({10, 20}, 3.5));
    run(items[0]);
    EXPECT_DOUBLE_EQ(shown().viewport().scale, 4);
    EXPECT_EQ(z.text(), QStringLiteral("400%"));
    run(items[0]);
    EXPECT_EQ(z.text(), QStringLiteral("400%"));
    run(items[2]);
    EXPECT_EQ(z.text(), QStringLiteral("100%"));

    // The titles are fetched again after the switch, since the items held above were built in
    // Japanese. The character class matches any single one of the four modifier symbols.
    UIText::install(QStringLiteral("en"));
    for (const PopUpItem& item : z.menuItems())
        EXPECT_FALSE(item.title.contains(QRegularExpression(QStringLiteral("[⌘⌥⇧⌃]")))) << item.title.toStdString();
}

TEST_F(ZoomChipTest, SitsInTheBottomTrailingCorner)
{
    ZoomChip& z = chip();
    // Copied before the zoom changes, so the last check compares with the corner as it was under
    // the first label.
    const QPointF corner = view->chrome().zoomChipCorner;
    // QRect::right() is the last column inside, x + width - 1, so 1 is added to get the outer
    // edge. The tolerance covers a fractional corner against whole-pixel geometry.
    EXPECT_NEAR(z.geometry().right() + 1, corner.x(), 1);
    EXPECT_NEAR(z.geometry().bottom() + 1, corner.y(), 1);
    EXPECT_EQ(z.height(), 30);
    // A wider label keeps the trailing corner where it is.
    shown().setViewport(CanvasViewport({0, 0}, 0.05));
    // Going through 0.05 first makes the label grow from "5%" to "400%", a larger change of width
    // than from "100%".
    shown().setViewport(CanvasViewport({0, 0}, 4));
    QCoreApplication::processEvents();
    EXPECT_NEAR(z.geometry().right() + 1, corner.x(), 1);
}

} // namespace zoom_chip_tests
