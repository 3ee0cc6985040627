// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/ArrangementControl.h"
#include "ui/style/IconPicker.h"
#include "ui/style/StyleColorWell.h"

#include "models/board/BoardModelTestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/platform/ReduceMotion.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace popover_anchors_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// One control that opens a popover from a press on itself.
struct Anchor {
    QAbstractButton* button = nullptr;
    std::function<bool()> isOpen;
};

} // namespace

// The press that closes an open popover from outside and lands on its own control closes it and
// no more: the click it ends in must not open it again. The next click opens it.
TEST(PopoverAnchors, ThePressThatClosesAPopoverOnItsControlDoesNotReopenIt)
{
    ReduceMotion::setOverride(true);
    auto model = makeModel(board({node(1, NodeKind::note), node(2, NodeKind::note)}));
    model->select({id(1), id(2)});
    const struct {
        const char* name;
        std::function<Anchor(QWidget*)> make;
    } cases[] = {
        {"colour well",
         [](QWidget* host) {
             auto* well = new StyleColorWell(QStringLiteral("塗り"), std::nullopt, true, {}, host);
             return Anchor{well, [well] { return well->isOpen(); }};
         }},
        {"icon picker",
         [](QWidget* host) {
             auto* picker = new IconPickerButton(QStringLiteral("star"), {}, Popover::Edge::bottom, {}, host);
             return Anchor{picker, [picker] { return picker->isOpen(); }};
         }},
        {"arrangement control",
         [&model](QWidget* host) {
             auto* control = new ArrangementControl(*model, host);
             return Anchor{control, [control] { return control->isOpen(); }};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Host host(Qt::white, {500, 400});
        const Anchor anchor = c.make(&host);
        anchor.button->move(40, 40);
        anchor.button->resize(anchor.button->sizeHint().expandedTo(QSize(26, 24)));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        const QPoint centre = anchor.button->mapTo(&host, anchor.button->rect().center());

        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, centre);
        QCoreApplication::processEvents();
        ASSERT_TRUE(anchor.isOpen());
        ASSERT_TRUE(QApplication::activePopupWidget());

        // Pressed on the control while its popover is up: the press closes the popover, and the
        // window system then hands the same press to the control in the same turn of the loop
        // (done by hand: the offscreen platform hands nothing on).
        QWidget* popup = QApplication::activePopupWidget();
        QTest::mousePress(popup, Qt::LeftButton, {}, popup->mapFromGlobal(anchor.button->mapToGlobal(QPoint(4, 4))));
        ASSERT_FALSE(popup->isVisible());
        QTest::mouseClick(anchor.button, Qt::LeftButton, {}, anchor.button->rect().center());
        QCoreApplication::processEvents();
        EXPECT_FALSE(anchor.isOpen());
        EXPECT_FALSE(QApplication::activePopupWidget());

        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, centre);
        QCoreApplication::processEvents();
        EXPECT_TRUE(anchor.isOpen());
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
        QCoreApplication::processEvents();
    }
    ReduceMotion::setOverride(std::nullopt);
}

} // namespace popover_anchors_tests
