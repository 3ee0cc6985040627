// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Popover.h"

#include "ui/UiTestSupport.h"
#include "ui/design/FocusRing.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace popover_tests {

using namespace wexly;
using Edge = Popover::Edge;

// Checks where a popover opens, what closes it and where the keyboard focus lands. Placement is
// tested as plain geometry, by passing a made-up screen to the static frame function, so no window
// is needed. The other two tests open real popovers over a host window, from an anchor given in
// global coordinates, and delete each one before the next round. In the focus test the last input
// before opening, a key or a click, decides whether a ring is expected.
TEST(Popover, OpensOnTheAskedSideOrTheOtherWhenTheScreenLacksRoom)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize size(200, 100);
    const int a = Popover::arrowLength;
    const int g = Popover::gap;
    // The frame includes the arrow, so its length is added to the height above or below and to the
    // width at the sides. For the anchor at 400, 40 wide, the centre is 420 and a width of 200
    // starts at 420 - 100 = 320. An anchor at 0 would give 20 - 100 = -80, which is slid to 6. One
    // at 980, 20 wide, would give 890, which is slid to 1000 - 6 - 200 = 794.
    const struct {
        const char* what;
        QRect anchor;
        Edge edge;
        Edge used;
        QRect frame;
    } cases[] = {
        {"above", {400, 400, 40, 28}, Edge::top, Edge::top, {320, 400 - g - 100 - a, 200, 100 + a}},
        {"below", {400, 400, 40, 28}, Edge::bottom, Edge::bottom, {320, 428 + g, 200, 100 + a}},
        {"no room above", {400, 50, 40, 28}, Edge::top, Edge::bottom, {320, 78 + g, 200, 100 + a}},
        {"no room below", {400, 740, 40, 28}, Edge::bottom, Edge::top, {320, 740 - g - 100 - a, 200, 100 + a}},
        {"slid in from the left", {0, 400, 40, 28}, Edge::top, Edge::top, {6, 400 - g - 100 - a, 200, 100 + a}},
        {"slid in from the right", {980, 400, 20, 28}, Edge::bottom, Edge::bottom, {794, 428 + g, 200, 100 + a}},
        {"trailing", {400, 400, 40, 28}, Edge::trailing, Edge::trailing, {440 + g, 364, 200 + a, 100}},
        {"no room trailing", {900, 400, 40, 28}, Edge::trailing, Edge::leading, {900 - g - 200 - a, 364, 200 + a, 100}},
    };
    for (const auto& c : cases) {
        // Starts at a fixed side, so the rows that expect another one also prove that the function
        // writes its result here.
        Edge used = Edge::bottom;
        EXPECT_EQ(Popover::frame(size, c.anchor, c.edge, screen, &used), c.frame) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
    }
    // Room on neither side keeps the asked one.
    Edge used = Edge::bottom;
    // The anchor spans y 380 to 408 on a screen 800 high, which leaves 380 above and 392 below. A
    // height of 500 fits neither.
    Popover::frame({200, 500}, {400, 380, 40, 28}, Edge::top, screen, &used);
    EXPECT_EQ(used, Edge::top);
}

TEST(Popover, EscapeOrAClickOutsideClosesIt)
{
    test::Host host(Qt::white, {600, 400});
    host.show();
    // The window has to be on screen first, as the anchor and the click are worked out from its
    // global position.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (const char* how : {"escape", "outside"}) {
        SCOPED_TRACE(how);
        auto* popover = new Popover(new QLabel(QStringLiteral("中身")), &host);
        // The spy is attached before opening, so a signal sent too early or sent twice would spoil
        // the count of one below.
        QSignalSpy closed(popover, &Popover::closed);
        popover->open(QRect(host.mapToGlobal(QPoint(200, 200)), QSize(40, 28)), Edge::bottom);
        ASSERT_TRUE(popover->isVisible());
        EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
        // The anchor's lower edge is at host y 200 + 28 = 228, so the popover has to start there
        // or lower.
        EXPECT_GT(popover->y(), host.mapToGlobal(QPoint(200, 228)).y() - 1);
        // Going through string_view compares the characters, where two plain char pointers would
        // compare addresses. In the other branch the click lands near the host's corner, far from
        // the popover. It is sent to the popover in the popover's own coordinates because an open
        // Qt popup receives the mouse presses made outside it.
        if (how == std::string_view("escape"))
            QTest::keyClick(popover, Qt::Key_Escape);
        else
            QTest::mouseClick(popover, Qt::LeftButton, {}, popover->mapFromGlobal(host.mapToGlobal(QPoint(10, 10))));
        EXPECT_FALSE(popover->isVisible());
        EXPECT_EQ(closed.count(), 1);
        delete popover;
    }
}

// A popover a key opened has its keys on its content's first stop, ringed, as a window has;
// content that gives them to a control of its own keeps that, ringed as well. After a click
// they stay where the content put them, with no ring.
TEST(Popover, AKeyThatOpensItRingsItsFirstStop)
{
    FocusRing::install();
    test::Host host(Qt::white, {600, 400});
    auto* opener = new QPushButton(QStringLiteral("開く"), &host);
    opener->setGeometry(20, 20, 80, 24);
    host.show();
    QApplication::setActiveWindow(&host);
    // QApplication::focusWidget() reports focus within the active window, so the checks below need
    // the host to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    const struct {
        const char* what;
        bool byKey;
        bool ownField;
    } cases[] = {{"by a key", true, false}, {"by a key, to a field of its own", true, true}, {"by a click", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the focus back on the opener with a mouse reason, so that each round begins the
        // same way whatever the one before left behind.
        opener->setFocus(Qt::MouseFocusReason);
        // Nothing is connected to the opener: these events don't open the popover. They only make
        // a key or a click the latest input before open is called below.
        if (c.byKey)
            QTest::keyClick(opener, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        else
            QTest::mouseClick(opener, Qt::LeftButton);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("題"), content));
        auto* first = new QPushButton(QStringLiteral("一"), content);
        column->addWidget(first);
        auto* field = new QLineEdit(QStringLiteral("文字"), content);
        column->addWidget(field);
        // With a focus proxy, focus given to the content goes on to the field. This is how content
        // asks for a control of its own.
        if (c.ownField)
            content->setFocusProxy(field);
        auto* popover = new Popover(content, &host);
        popover->open(QRect(host.mapToGlobal(QPoint(200, 200)), QSize(40, 28)), Edge::bottom);
        // The field wins whenever the content names it. Otherwise a key leads to the button, the
        // first child that takes focus since the label doesn't, and a click leaves the focus on
        // the content itself.
        QWidget* expected = c.ownField ? static_cast<QWidget*>(field) : c.byKey ? static_cast<QWidget*>(first) : content;
        EXPECT_EQ(QApplication::focusWidget(), expected);
        EXPECT_EQ(FocusRing::shownIn(popover) != nullptr, c.byKey);
        // QLineEdit selects all its text when focus arrives by Tab, so the popover has to hand
        // focus over in a way that doesn't set this off.
        EXPECT_FALSE(field->hasSelectedText()) << "the field's text is left as it was";
        popover->close();
        delete popover;
    }
    // The tests after this one start from a click.
    QTest::mouseClick(opener, Qt::LeftButton);
}

} // namespace popover_tests
