// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableMetrics.h"
#include "domain/table/TableSizing.h"
#include "models/board/CanvasInteraction.h"
#include "ui/chrome/NodeAffordances.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_affordances_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Builds a table node whose "cells" prop holds a two-by-two grid, so columns() and rows() both
// start at 2 and one click on a plus button shows as 3.
BoardNode table(unsigned n, Rect frame)
{
    BoardNode node = makeNode(uid(n), NodeKind::table, {}, frame);
    node.props.insert(QStringLiteral("cells"), TableMetrics::encode(TableMetrics::Rows{{"a", "b"}, {"c", "d"}}));
    return node;
}

// Each test starts with a table (uid 1) and a note (uid 2) on the board. Tests change the
// selection, phase or viewport, then read what the affordance layer shows.
class NodeAffordancesTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        Board b = shown().board();
        b.nodes = {table(1, {100, 100, 300, 120}), makeNode(uid(2), NodeKind::note, {}, {600, 100, 100, 80})};
        b.version += 1;
        shown().setBoard(b);
        shown().rebuildStates();
        makeView({1000, 700});
        // With no offset and a scale of 1, board points and view points start out the same.
        shown().setViewport(CanvasViewport({0, 0}, 1));
    }
    // The cast is unchecked, so this slot must hold a NodeAffordances, and makeView must have run
    // before the first call.
    NodeAffordances& layer() { return *static_cast<NodeAffordances*>(view->layer(BoardCanvasView::Slot::nodeAffordances)); }
    // Runs pending events. Call it after changing the selection or the phase and before reading
    // the buttons.
    static void turn() { QCoreApplication::processEvents(); }
    // value(0) gives an empty row when there are no cells, so the count is then 0 instead of an
    // access out of range.
    qsizetype columns() { return TableMetrics::cells(shown().board().node(uid(1))->props).value(0).size(); }
    qsizetype rows() { return TableMetrics::cells(shown().board().node(uid(1))->props).size(); }
};

} // namespace

TEST_F(NodeAffordancesTest, ATableGetsPlusButtonsBesideItAtEveryZoom)
{
    shown().select({uid(1)});
    turn();
    ASSERT_EQ(layer().buttons().size(), 2);
    // The top left cell in the table's own unscaled points, laid out at the frame's width of 300.
    // The checks below multiply it by the scale.
    const Rect first = TableMetrics::rect(0, 0, shown().board().node(uid(1))->props, 300);
    for (const double scale : {1.0, 2.5}) {
        SCOPED_TRACE(scale);
        // No turn() follows, so the buttons must already have moved when setViewport returns.
        shown().setViewport(CanvasViewport({-50, 20}, scale));
        const QList<Button*> buttons = layer().buttons();
        ASSERT_EQ(buttons.size(), 2);
        // A board point lands at offset + point * scale. At 2.5 the table's left edge is -50 + 250
        // = 200 and its top 20 + 250 = 270, so the right button centres on x = 200 + 750 + 16 =
        // 966.
        const double left = -50 + 100 * scale;
        const double top = 20 + 100 * scale;
        // 16 points right of the table, level with the first row; 16 under it, below the first column.
        EXPECT_NEAR(buttons[0]->geometry().center().x(), left + 300 * scale + 16, 1);
        EXPECT_NEAR(buttons[0]->geometry().center().y(), top + scale * first.height() / 2, 1);
        EXPECT_NEAR(buttons[1]->geometry().center().x(), left + scale * first.width() / 2, 1);
        EXPECT_NEAR(buttons[1]->geometry().center().y(), top + 120 * scale + 16, 1);
        // The size is the same at both scales: the buttons follow the table but do not grow with
        // it.
        for (Button* button : buttons)
            EXPECT_EQ(button->size(), QSize(20, 20));
    }
    EXPECT_EQ(HoverName::of(layer().buttons()[0])->name(), QStringLiteral("列を足す"));
    EXPECT_EQ(HoverName::of(layer().buttons()[1])->name(), QStringLiteral("行を足す"));

    layer().buttons()[0]->click();
    EXPECT_EQ(columns(), 3);
    // The list is asked for again after the first click, so the test does not rely on the layer
    // keeping the same Button objects.
    layer().buttons()[1]->click();
    EXPECT_EQ(rows(), 3);
}

TEST_F(NodeAffordancesTest, NothingForOtherSelectionsOrDuringAGesture)
{
    const struct {
        const char* what;
        QList<QUuid> selection;
    } cases[] = {{"nothing", {}}, {"a note", {uid(2)}}, {"two nodes", {uid(1), uid(2)}}};
    for (const auto& c : cases) {
        shown().select(c.selection);
        turn();
        EXPECT_TRUE(layer().buttons().isEmpty()) << c.what;
    }
    shown().select({uid(1)});
    // The table stays selected here, so only the phase can make the buttons go.
    shown().interaction()->setPhase(Phase{Phase::Brushing{{0, 0}, {10, 10}}});
    turn();
    EXPECT_TRUE(layer().buttons().isEmpty());
    shown().interaction()->setPhase(Phase{});
    turn();
    EXPECT_EQ(layer().buttons().size(), 2) << "back when the gesture ends";
}

} // namespace node_affordances_tests
