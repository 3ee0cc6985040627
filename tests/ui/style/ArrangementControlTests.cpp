// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/ArrangementControl.h"

#include "domain/board/Activity.h"
#include "services/localization/UIText.h"
#include "ui/platform/ReduceMotion.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace arrangement_control_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;
using A = BoardArrangement;

namespace {

const QString idle = QStringLiteral("一度だけ揃えます。あとも自由に動かせます。");

class ArrangementControlTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        UIText::setLanguage(QStringLiteral("ja"));
        ReduceMotion::setOverride(true);
    }
    void TearDown() override
    {
        ReduceMotion::setOverride(std::nullopt);
        CanvasFixture::TearDown();
    }
    static QList<QUuid> ids(std::initializer_list<unsigned> numbers)
    {
        QList<QUuid> out;
        for (const unsigned n : numbers)
            out.append(uid(n));
        return out;
    }
    static BoardNode note(unsigned n, Rect frame, std::optional<QUuid> parent = {})
    {
        return makeNode(uid(n), NodeKind::note, parent, frame);
    }
    // Two notes at different heights and a third to the right, all loose.
    void threeNotes() { setNodes({note(1, {0, 40, 100, 80}), note(2, {200, 0, 100, 80}), note(3, {400, 90, 100, 80})}); }
    static void enter(QWidget* widget)
    {
        QEvent event(QEvent::Enter);
        QCoreApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
};

} // namespace

// Which choices two nodes get, and what each says on hover.
TEST_F(ArrangementControlTest, TwoNodesEnableAlignmentsAndLayoutsOnly)
{
    threeNotes();
    shown().select(ids({1, 2}));
    ArrangementControl control(shown());
    EXPECT_EQ(control.text(), QStringLiteral("整列"));
    EXPECT_EQ(control.symbol(), QStringLiteral("align.horizontal.left"));
    control.setOpen(true);
    ArrangementPanel* panel = control.panel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->reason());
    for (const A a : A::allCases()) {
        QAbstractButton* button = panel->choice(a);
        ASSERT_TRUE(button) << a.rawValue().toStdString();
        EXPECT_EQ(button->accessibleName(), a.label());
        const bool spacing = a == A::horizontalSpacing || a == A::verticalSpacing;
        const bool graph = a == A::flow || a == A::tree; // no edges join them
        EXPECT_EQ(button->isEnabled(), !spacing && !graph) << a.rawValue().toStdString();
        EXPECT_EQ(button->toolTip(), spacing ? QStringLiteral("等間隔には、重なりのない3つ以上の要素が必要です") : a.label());
    }
    EXPECT_EQ(panel->caption(), idle);

    // Hovering a disabled choice names it and previews nothing.
    enter(panel->choice(A::horizontalSpacing));
    EXPECT_EQ(panel->caption(), A(A::horizontalSpacing).label());
    EXPECT_TRUE(shown().arrangementPreview().isEmpty());
    leave(panel->choice(A::horizontalSpacing));
    EXPECT_EQ(panel->caption(), idle);
}

// The sentence shown in place of the choices.
TEST_F(ArrangementControlTest, ReasonsReplaceTheChoices)
{
    BoardNode pinned = note(2, {20, 20, 100, 100}, uid(1));
    pinned.pinned = true;
    setNodes({makeFrame(uid(1), std::nullopt, {0, 0, 600, 400}), pinned, note(3, {0, 500, 100, 100})});
    const struct {
        QList<QUuid> selection;
        const char* reason;
    } cases[] = {
        {ids({1, 2}), "2つ以上の要素を選択してください"},
        {ids({1, 3}), "固定されている要素を含むため整列できません"},
        {ids({2, 3}), "同じフレーム内の要素を選択してください"},
    };
    for (const auto& c : cases) {
        shown().select(c.selection);
        ArrangementControl control(shown());
        control.setOpen(true);
        ASSERT_TRUE(control.panel());
        EXPECT_EQ(control.panel()->reason(), QString::fromUtf8(c.reason));
        EXPECT_FALSE(control.panel()->choice(A::left));
        const auto* shownReason = control.panel()->findChild<QLabel*>(QStringLiteral("arrangement.reason"));
        ASSERT_TRUE(shownReason);
        EXPECT_EQ(shownReason->text(), QString::fromUtf8(c.reason));
    }
}

// Hover previews the plan; a press arranges once as the choice's label and closes; a press
// with nothing to move records nothing.
TEST_F(ArrangementControlTest, HoverPreviewsAndPressArrangesOnce)
{
    threeNotes();
    shown().select(ids({1, 2, 3}));
    const qsizetype before = shown().activities().size();
    ArrangementControl control(shown());
    control.setOpen(true);
    ArrangementPanel* panel = control.panel();
    QAbstractButton* top = panel->choice(A::top);
    enter(top);
    const std::optional<A::Plan> plan = A(A::top).plan(shown().board(), shown().selection(), 24);
    ASSERT_TRUE(plan);
    EXPECT_EQ(shown().arrangementPreview(), plan->frames);
    EXPECT_EQ(panel->caption(), A(A::top).label());
    EXPECT_TRUE(panel->choice(A::horizontalSpacing)->isEnabled());

    top->click();
    EXPECT_FALSE(control.isOpen());
    EXPECT_TRUE(shown().arrangementPreview().isEmpty());
    ASSERT_EQ(shown().activities().size(), before + 1);
    EXPECT_EQ(shown().activities().last().summary, A(A::top).label());
    for (const int n : {1, 2, 3})
        EXPECT_EQ(shown().board().node(uid(unsigned(n)))->frame.origin.y, 0);

    control.setOpen(true);
    control.panel()->choice(A::top)->click();
    EXPECT_FALSE(control.isOpen());
    EXPECT_EQ(shown().activities().size(), before + 1);
}

// Three notes that overlap across: horizontal spacing is off with its reason, vertical spacing
// on; leaving a hovered choice, for the divider, empties the preview and brings back the idle
// caption.
TEST_F(ArrangementControlTest, OverlapsTurnOneSpacingOffAndLeavingClearsThePreview)
{
    setNodes({note(1, {0, 0, 100, 80}), note(2, {60, 150, 100, 80}), note(3, {120, 400, 100, 80})});
    shown().select(ids({1, 2, 3}));
    ArrangementControl control(shown());
    control.setOpen(true);
    ArrangementPanel* panel = control.panel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->choice(A::horizontalSpacing)->isEnabled());
    EXPECT_EQ(panel->choice(A::horizontalSpacing)->toolTip(), QStringLiteral("等間隔には、重なりのない3つ以上の要素が必要です"));
    QAbstractButton* vertical = panel->choice(A::verticalSpacing);
    ASSERT_TRUE(vertical->isEnabled());
    enter(vertical);
    const std::optional<A::Plan> plan = A(A::verticalSpacing).plan(shown().board(), shown().selection(), 24);
    ASSERT_TRUE(plan);
    EXPECT_EQ(shown().arrangementPreview(), plan->frames);
    EXPECT_EQ(panel->caption(), A(A::verticalSpacing).label());
    leave(vertical);
    EXPECT_TRUE(shown().arrangementPreview().isEmpty());
    EXPECT_EQ(panel->caption(), idle);
    EXPECT_TRUE(control.isOpen());
}

// An edit while a choice is hovered drops the preview but keeps the popover, its caption, and
// plans again; a selection change closes it; the control going away takes its preview along.
TEST_F(ArrangementControlTest, BoardAndSelectionChanges)
{
    threeNotes();
    shown().select(ids({1, 2}));
    auto control = std::make_unique<ArrangementControl>(shown());
    control->setOpen(true);
    enter(control->panel()->choice(A::left));
    ASSERT_FALSE(shown().arrangementPreview().isEmpty());

    // Someone else takes the third note away.
    setNodes({note(1, {0, 40, 100, 80}), note(2, {200, 0, 100, 80})});
    EXPECT_TRUE(shown().arrangementPreview().isEmpty());
    ASSERT_TRUE(control->isOpen());
    EXPECT_EQ(control->panel()->caption(), A(A::left).label());
    enter(control->panel()->choice(A::left));
    EXPECT_FALSE(shown().arrangementPreview().isEmpty());

    shown().select(ids({1}));
    EXPECT_FALSE(control->isOpen());
    EXPECT_TRUE(shown().arrangementPreview().isEmpty());

    shown().select(ids({1, 2}));
    control->setOpen(true);
    enter(control->panel()->choice(A::row));
    ASSERT_FALSE(shown().arrangementPreview().isEmpty());
    control.reset();
    EXPECT_TRUE(shown().arrangementPreview().isEmpty());
}

TEST(ReduceMotion, OverrideDecidesAnimation)
{
    ReduceMotion::setOverride(true);
    EXPECT_FALSE(ArrangementControl::animates());
    ReduceMotion::setOverride(false);
    EXPECT_TRUE(ArrangementControl::animates());
    ReduceMotion::setOverride(std::nullopt);
}

} // namespace arrangement_control_tests
