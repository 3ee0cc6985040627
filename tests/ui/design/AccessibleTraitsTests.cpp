// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/AccessibleHidden.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/FocusRing.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace accessible_traits_tests {

using namespace wexly;

namespace {

// Asks Qt anew on each call, so a check sees the interface that now answers for the widget. Don't
// keep the pointer across a trait change, since setting a trait may replace the interface.
QAccessibleInterface* reader(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

TEST(AccessibleTraits, RolesSelectionValuesAndPressesAreReadWhenAsked)
{
    QWidget parent;
    auto* tab = new QWidget(&parent);
    // The ampersand marks a mnemonic and isn't part of the spoken name, so the name read further
    // down is "Model".
    auto* button = new QPushButton(QStringLiteral("&Model"), &parent);
    // An interface made before the first trait is replaced, not left answering.
    ASSERT_TRUE(reader(tab));
    ASSERT_EQ(reader(button)->role(), QAccessible::Button);

    bool selected = false;
    int presses = 0;
    AccessibleTraits::setRole(tab, QAccessible::PageTab);
    // The callbacks capture locals by reference, so flipping `selected` or `value` later changes
    // the next answer without setting the trait again.
    AccessibleTraits::setSelected(tab, [&] { return selected; });
    AccessibleTraits::setPress(tab, [&] { ++presses; });
    QString value = QStringLiteral("Sonnet");
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    AccessibleTraits::setValue(button, [&] { return value; });

    EXPECT_EQ(reader(tab)->role(), QAccessible::PageTab);
    // Having a selection callback is what makes the tab selectable, even while that callback
    // returns false.
    EXPECT_TRUE(reader(tab)->state().selectable);
    EXPECT_FALSE(reader(tab)->state().selected);
    selected = true;
    EXPECT_TRUE(reader(tab)->state().selected) << "read afresh, not kept from the first question";
    ASSERT_TRUE(reader(tab)->actionInterface());
    EXPECT_TRUE(reader(tab)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    reader(tab)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);

    // A button keeps its role, its name from its text and its press, and tells its value.
    EXPECT_EQ(reader(button)->role(), QAccessible::Button);
    EXPECT_EQ(reader(button)->text(QAccessible::Name), QStringLiteral("Model"));
    EXPECT_EQ(reader(button)->text(QAccessible::Value), QStringLiteral("Sonnet"));
    value = QStringLiteral("Opus");
    EXPECT_EQ(reader(button)->text(QAccessible::Value), QStringLiteral("Opus"));
    // No menu is set on this button, so the popup state comes with the value trait.
    EXPECT_TRUE(reader(button)->state().hasPopup);
    // No event loop runs before the count is checked, so the press has to emit clicked() before
    // doAction returns.
    reader(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    button->setEnabled(false);
    EXPECT_FALSE(reader(button)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press is sent although it is no longer offered, as a client holding an older list of
    // actions might do. The count has to stay at 1.
    reader(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1) << "a disabled button is not pressed";
}

TEST(AccessibleTraits, TraitsAndTheHiddenMarkShareOneInterface)
{
    QWidget parent;
    auto* first = new QWidget(&parent);
    auto* second = new QWidget(&parent);
    // A widget that isn't shown reads as invisible anyway, so without this the last check in the
    // loop would fail after the mark is removed.
    parent.show();
    // Traits first, then hidden; and the other way round.
    AccessibleTraits::setRole(first, QAccessible::Button);
    setAccessibleHidden(first);
    setAccessibleHidden(second);
    AccessibleTraits::setRole(second, QAccessible::Button);
    // For `second` the role was set while it was already hidden: it reads NoRole until the mark
    // goes, then Button, so the role must be kept meanwhile.
    for (QWidget* widget : {first, second}) {
        EXPECT_EQ(reader(widget)->role(), QAccessible::NoRole);
        EXPECT_TRUE(reader(widget)->state().invisible);
        setAccessibleHidden(widget, false);
        EXPECT_EQ(reader(widget)->role(), QAccessible::Button);
        EXPECT_FALSE(reader(widget)->state().invisible);
    }
}

// Gives each test a shown, active window with three buttons in a row, the last one opted out of
// the ring.
class FocusRingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FocusRing::install();
        window = std::make_unique<QWidget>();
        window->resize(240, 80);
        auto* row = new QHBoxLayout(window.get());
        // The margin leaves room around the buttons for a ring drawn outside them, and for the
        // pixel the test samples above one.
        row->setContentsMargins(20, 20, 20, 20);
        for (int i = 0; i < 3; ++i) {
            auto* button = new QPushButton(QString::number(i), window.get());
            // Set explicitly so that Tab traversal reaches the buttons whatever the platform's
            // default policy for push buttons.
            button->setFocusPolicy(Qt::TabFocus);
            row->addWidget(button);
            buttons.append(button);
        }
        FocusRing::switchOff(buttons[2]);
        window->show();
        // Focus only takes effect in the active window, so the tests' setFocus() calls depend on
        // this.
        QApplication::setActiveWindow(window.get());
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        // The ring watches every later test's windows otherwise.
        delete FocusRing::instance();
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link, so these pointers dangle once TearDown has
    // reset it.
    QList<QPushButton*> buttons;
};

TEST_F(FocusRingTest, KeyboardFocusIsRingedAndAClickOrAControlOfItsOwnIsNot)
{
    buttons[1]->setFocus(Qt::TabFocusReason);
    QWidget* ring = FocusRing::shownIn(window.get());
    ASSERT_TRUE(ring);
    // Mapped into window coordinates so that it can be compared with the ring's geometry and used
    // to index the grabbed picture.
    const QRect control(buttons[1]->mapTo(window.get(), QPoint(0, 0)), buttons[1]->size());
    EXPECT_TRUE(ring->geometry().contains(control));
    // The ring's line shows in the window's picture, just outside the control.
    const QImage picture = test::grabImage(window.get());
    const QColor line = Theme::resolve(Theme::selection(), window.get());
    // With a control top of 20 and an outset of 2, say, this samples row 17, one pixel beyond the
    // outset.
    const QPoint above(control.center().x(), control.top() - FocusRing::outset - 1);
    EXPECT_LT(test::distance(test::pixel(picture, above.x(), above.y()), line), 60);

    // Tab and Shift+Tab move it with the focus; a layout change carries it along.
    QTest::keyClick(buttons[1], Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), buttons[0]);
    ASSERT_TRUE(FocusRing::shownIn(window.get()));
    // The ring is looked up again rather than reusing `ring`, so the check doesn't depend on one
    // widget being kept for the window's lifetime.
    EXPECT_TRUE(FocusRing::shownIn(window.get())->geometry().contains(QRect(buttons[0]->mapTo(window.get(), QPoint(0, 0)), buttons[0]->size())));
    window->resize(400, 80);
    // Lets posted layout and move events arrive before the geometry is compared.
    QApplication::processEvents();
    EXPECT_TRUE(FocusRing::shownIn(window.get())->geometry().contains(QRect(buttons[0]->mapTo(window.get(), QPoint(0, 0)), buttons[0]->size())));

    // A control that shows its own focus has none; nor has a control focused by the pointer.
    buttons[2]->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(FocusRing::shownIn(window.get()));
    // Brings the ring back first; otherwise the last check would pass merely because none was
    // shown for buttons[2].
    buttons[1]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(FocusRing::shownIn(window.get()));
    // This same button was ringed after Shift+Tab, so only the focus reason differs.
    buttons[0]->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(FocusRing::shownIn(window.get()));
}

} // namespace

} // namespace accessible_traits_tests
