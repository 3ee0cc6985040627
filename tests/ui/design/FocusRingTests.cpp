// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Button.h"
#include "ui/design/FocusRing.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <QtGui/QPainter>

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

// A control that was a window of its own, ringed there, and then put into another window is
// ringed in that window.
TEST(FocusRing, AControlRingedAsAWindowAndPutIntoAnotherIsRingedThere)
{
    FocusRing::install();
    QWidget control;
    control.setFocusPolicy(Qt::StrongFocus);
    control.resize(200, 100);
    control.show();
    QApplication::setActiveWindow(&control);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    control.clearFocus();
    control.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(FocusRing::shownIn(&control));
    QWidget window;
    window.resize(400, 300);
    control.setParent(&window);
    control.setGeometry(50, 40, 200, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus(Qt::MouseFocusReason);
    control.setFocus(Qt::TabFocusReason);
    const QWidget* ring = FocusRing::shownIn(&window);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->parentWidget(), &window);
    EXPECT_TRUE(ring->geometry().contains(control.geometry()));
    control.setParent(nullptr);
}

// A widget that fills its box with a colour, or draws nothing.
class Patch final : public QWidget {
public:
    Patch(QWidget* parent, const QRect& box, bool drawn) : QWidget(parent), m_drawn(drawn) { setGeometry(box); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_drawn)
            QPainter(this).fillRect(rect(), Qt::darkGreen);
    }

private:
    bool m_drawn;
};

// The ring shows only where its control can be seen: what draws over the control (a card over
// a pin, or over its parent) hides the ring there, what lies over it clear or only beside it
// does not, and the ring comes back whole when the cover moves away.
TEST(FocusRing, WhatLiesOverTheControlHidesItsRingThere)
{
    FocusRing::install();
    QWidget window;
    window.resize(400, 300);
    auto* board = new QWidget(&window);
    board->setGeometry(0, 0, 400, 300);
    auto* pin = new QWidget(board);
    pin->setFocusPolicy(Qt::TabFocus);
    pin->setGeometry(100, 100, 40, 40);
    struct Case {
        const char* what;
        bool overBoard; // a sibling of the board, not of the pin
        QRect box;
        bool drawn;
        bool hides;
    };
    const Case cases[] = {
        {"a card over the pin", false, {80, 80, 120, 120}, true, true},
        {"a panel over the board", true, {90, 0, 310, 300}, true, true},
        {"a clear layer over the pin", false, {0, 0, 400, 300}, false, false},
        {"a card beside the pin, under the ring's outer edge", false, {142, 80, 100, 100}, true, false},
    };
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QPoint middleOfTheTop(120, 100 - FocusRing::outset - 1);
    for (const Case& c : cases) {
        auto* cover = new Patch(c.overBoard ? &window : board, c.box, c.drawn);
        cover->show();
        pin->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QWidget* ring = FocusRing::shownIn(&window);
        ASSERT_TRUE(ring) << c.what;
        const bool shownThere = ring->mask().isEmpty() || ring->mask().contains(middleOfTheTop - ring->pos());
        EXPECT_EQ(!shownThere, c.hides) << c.what;
        // Moved off the pin, the cover leaves the whole ring.
        cover->move(300, 250);
        QCoreApplication::processEvents();
        ASSERT_TRUE(FocusRing::shownIn(&window)) << c.what;
        EXPECT_TRUE(ring->mask().isEmpty()) << c.what;
        delete cover;
        window.setFocus(Qt::MouseFocusReason);
    }
}

// A widget that fills its box but for a clear margin on each side, as a comment pin leaves room
// round its bubble and a floating panel round its body.
class Margined final : public QWidget {
public:
    Margined(QWidget* parent, const QRect& box, const QMargins& clear) : QWidget(parent), m_clear(clear) { setGeometry(box); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect() - m_clear, Qt::darkGreen); }

private:
    QMargins m_clear;
};

// A control wholly under what a cover draws shows no part of its ring, not even a side that
// falls in the cover's clear margin; once some of it shows again, the ring shows where the
// cover leaves it clear, and whole once the cover is gone.
TEST(FocusRing, NoSideOfTheRingShowsRoundAControlWhollyUnderACoversPaint)
{
    FocusRing::install();
    QWidget window;
    window.resize(400, 300);
    auto* board = new QWidget(&window);
    board->setGeometry(0, 0, 400, 300);
    // A 40-point pin drawing its middle 24 points.
    auto* pin = new Margined(board, {100, 100, 40, 40}, {8, 8, 8, 8});
    pin->setFocusPolicy(Qt::TabFocus);
    // A panel over the board whose body starts 16 points in from its box's left edge.
    auto* panel = new Margined(&window, {92, 0, 308, 300}, {16, 0, 0, 0});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The window gave its first control the keys as it came up: Tab comes to it from elsewhere.
    window.setFocus(Qt::MouseFocusReason);
    pin->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QWidget* ring = FocusRing::shownIn(&window);
    ASSERT_TRUE(ring);
    // The ring's left side lies in the panel's clear margin, its other sides under its body.
    const int side = FocusRing::outset + 1;
    const QPoint left(100 - side, 120), top(120, 100 - side), right(140 + side - 1, 120);
    const auto shows = [&](QPoint p) { return ring->mask().isEmpty() || ring->mask().contains(p - ring->pos()); };
    struct Case {
        const char* what;
        int panelX;
        bool left, top, right;
    };
    const Case cases[] = {
        {"the pin's drawing wholly under the panel's body", 92, false, false, false},
        {"its left 8 points out of the body", 100, true, false, false},
        {"the panel gone right of the pin", 200, true, true, true},
    };
    for (const Case& c : cases) {
        panel->move(c.panelX, 0);
        QCoreApplication::processEvents();
        ASSERT_EQ(FocusRing::shownIn(&window), ring) << c.what;
        EXPECT_EQ(shows(left), c.left) << c.what;
        EXPECT_EQ(shows(top), c.top) << c.what;
        EXPECT_EQ(shows(right), c.right) << c.what;
    }
}

// A window that a key opened rings the control it gives the keys to as it comes up; one opened
// after a click does not.
TEST(FocusRing, TheFirstControlOfAWindowAKeyOpenedIsRinged)
{
    FocusRing::install();
    QWidget main;
    auto* opener = new QPushButton(QStringLiteral("open"), &main);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    for (const bool byKey : {true, false}) {
        opener->setFocus(Qt::MouseFocusReason);
        if (byKey)
            QTest::keyClick(opener, Qt::Key_Comma, Qt::ControlModifier);
        else
            QTest::mouseClick(opener, Qt::LeftButton);
        QWidget opened;
        auto* first = new QPushButton(QStringLiteral("first"), &opened);
        first->setFocus();
        opened.show();
        QApplication::setActiveWindow(&opened);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&opened));
        ASSERT_EQ(QApplication::focusWidget(), first);
        EXPECT_EQ(FocusRing::shownIn(&opened) != nullptr, byKey) << (byKey ? "by a key" : "by a click");
        opened.hide();
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    }
}

// A part over its window that takes the keys as it shows (a sheet) rings its first control
// when a key opened it, as a window does, and not when a click did.
TEST(FocusRing, TheFirstControlOfAPartAKeyOpenedIsRinged)
{
    FocusRing::install();
    QWidget main;
    auto* opener = new QPushButton(QStringLiteral("open"), &main);
    main.resize(400, 300);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    for (const bool byKey : {true, false}) {
        opener->setFocus(Qt::MouseFocusReason);
        if (byKey)
            QTest::keyClick(opener, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        else
            QTest::mouseClick(opener, Qt::LeftButton);
        auto* sheet = new QWidget(&main);
        sheet->hide();
        FocusRing::opensLikeAWindow(sheet);
        auto* first = new QPushButton(QStringLiteral("first"), sheet);
        sheet->setGeometry(0, 0, 400, 300);
        first->setGeometry(20, 20, 80, 24);
        sheet->show();
        first->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), first);
        EXPECT_EQ(FocusRing::shownIn(&main) != nullptr, byKey) << (byKey ? "by a key" : "by a click");
        delete sheet;
    }
}

// The menu bar takes the keys and gives them back: the control they come back to shows the
// ring it had, and one that had none gets none.
TEST(FocusRing, TheMenuBarGivesTheKeysBackWithTheRing)
{
    FocusRing::install();
    QWidget main;
    auto* layout = new QVBoxLayout(&main);
    auto* bar = new QMenuBar;
    bar->addMenu(QStringLiteral("File"));
    bar->setFocusPolicy(Qt::StrongFocus);
    auto* control = new QPushButton(QStringLiteral("control"));
    layout->addWidget(bar);
    layout->addWidget(control);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    for (const bool ringed : {true, false}) {
        control->clearFocus();
        control->setFocus(ringed ? Qt::TabFocusReason : Qt::MouseFocusReason);
        ASSERT_EQ(FocusRing::shownIn(&main) != nullptr, ringed);
        QTest::keyClick(control, Qt::Key_F10);
        bar->setFocus(Qt::MenuBarFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), bar);
        EXPECT_EQ(FocusRing::shownIn(&main), nullptr) << "the menu bar shows where its keys are itself";
        QTest::keyClick(bar, Qt::Key_Escape);
        control->setFocus(Qt::MenuBarFocusReason);
        EXPECT_EQ(FocusRing::shownIn(&main) != nullptr, ringed) << (ringed ? "ringed before" : "not ringed before");
    }
    // The tests after this one start from a click.
    QTest::mouseClick(control, Qt::LeftButton);
}

} // namespace focus_ring_tests
