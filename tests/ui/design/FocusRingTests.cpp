// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Button.h"
#include "ui/design/FocusRing.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

using namespace wexly;

namespace focus_ring_tests {

// A part rebuilt while its window is not the active one (another window shown a moment) still
// finds where its window's keyboard was and hands it to the new control of the same name.
TEST(FocusRing, ARebuildWhileTheWindowIsInactiveHandsTheKeyboardBack)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* part = new QWidget;
    layout->addWidget(part);
    auto* partLayout = new QVBoxLayout(part);
    auto* first = new QPushButton(QStringLiteral("first"));
    auto* next = new QPushButton(QStringLiteral("next"));
    first->setObjectName(QStringLiteral("first"));
    next->setObjectName(QStringLiteral("next"));
    partLayout->addWidget(first);
    partLayout->addWidget(next);
    window.show();
    next->setFocus();
    ASSERT_FALSE(window.isActiveWindow());
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(window.focusWidget(), next);

    const std::optional<FocusRing::Held> held = FocusRing::heldIn(part);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->name, QStringLiteral("next"));

    delete next;
    delete first;
    auto* again = new QPushButton(QStringLiteral("first"));
    auto* nextAgain = new QPushButton(QStringLiteral("next"));
    again->setObjectName(QStringLiteral("first"));
    nextAgain->setObjectName(QStringLiteral("next"));
    partLayout->addWidget(again);
    partLayout->addWidget(nextAgain);
    FocusRing::handBack(held, part);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), nextAgain);
}

// A push button of any class clicks on Return and keypad Enter once it has the focus, as on
// Space; a check box, a choice of a group and a button that leaves Return to its part do not,
// and neither does a key with a modifier.
TEST(FocusedButtonReturn, EveryFocusedPushButtonClicksOnReturnAndEnter)
{
    clickFocusedButtonsOnReturn();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* plain = new QPushButton(QStringLiteral("plain"));
    plain->setAutoDefault(false);
    auto* box = new QCheckBox(QStringLiteral("box"));
    auto* choice = new QPushButton(QStringLiteral("choice"));
    choice->setCheckable(true);
    choice->setAutoExclusive(true);
    choice->setAutoDefault(false);
    auto* elsewhere = new QPushButton(QStringLiteral("elsewhere"));
    elsewhere->setAutoDefault(false);
    elsewhere->setProperty("wexlyReturnIsElsewhere", true);
    for (QWidget* w : {static_cast<QWidget*>(plain), static_cast<QWidget*>(box), static_cast<QWidget*>(choice),
                       static_cast<QWidget*>(elsewhere)})
        layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        QAbstractButton* button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    for (const Case& c : {Case{plain, Qt::Key_Return, Qt::NoModifier, 1}, Case{plain, Qt::Key_Enter, Qt::KeypadModifier, 1},
                          Case{plain, Qt::Key_Return, Qt::ControlModifier, 0}, Case{box, Qt::Key_Return, Qt::NoModifier, 0},
                          Case{choice, Qt::Key_Return, Qt::NoModifier, 0}, Case{elsewhere, Qt::Key_Return, Qt::NoModifier, 0}}) {
        c.button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c.button);
        QSignalSpy clicked(c.button, &QAbstractButton::clicked);
        QTest::keyClick(c.button, c.key, c.modifiers);
        EXPECT_EQ(clicked.count(), c.clicks) << c.button->text().toStdString() << " " << c.key;
    }
    // Inside a part that takes Return for itself the focused button still gets it first.
    class Taking final : public QWidget {
    public:
        int returns = 0;

    protected:
        void keyPressEvent(QKeyEvent* event) override
        {
            if (event->key() == Qt::Key_Return)
                ++returns;
        }
    };
    auto* part = new Taking;
    layout->addWidget(part);
    auto* inside = new QPushButton(QStringLiteral("inside"), part);
    inside->setAutoDefault(false);
    part->show();
    inside->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(inside, &QAbstractButton::clicked);
    QTest::keyClick(inside, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(part->returns, 0);
}

// The focus a key sends on shows its ring as a Tab's does; after a click it shows none. A
// control that fills its window has its ring inside its edges.
TEST(FocusRing, AFocusMovedAfterAKeyIsRingedAndAFillingControlInside)
{
    FocusRing::install();
    QWidget window;
    window.resize(400, 300);
    auto* first = new QPushButton(QStringLiteral("first"), &window);
    first->setGeometry(10, 10, 100, 30);
    auto* filling = new QWidget(&window);
    filling->setFocusPolicy(Qt::StrongFocus);
    filling->setGeometry(0, 50, 400, 250);
    FocusRing::drawInside(filling);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(first, Qt::LeftButton);
    filling->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(FocusRing::shownIn(&window));
    QTest::keyClick(filling, Qt::Key_Escape);
    first->setFocus(Qt::OtherFocusReason);
    QWidget* ring = FocusRing::shownIn(&window);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->geometry().contains(first->geometry()));
    filling->setFocus(Qt::OtherFocusReason);
    ring = FocusRing::shownIn(&window);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(filling->geometry().contains(ring->geometry()));
    EXPECT_LT(ring->width(), filling->width());
}

} // namespace focus_ring_tests
