// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diagrams/DiagramQueries.h"
#include "models/board/CanvasInteraction.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/modes/EntityTypeChips.h"
#include "ui/modes/ModeAffordances.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace mode_affordances_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

BoardNode withProps(BoardNode node, std::initializer_list<std::pair<const char*, JSONValue>> props)
{
    for (const auto& [key, value] : props)
        node.props.insert(QString::fromUtf8(key), value);
    return node;
}

BoardNode swimlane(unsigned n, Rect frame, const char* direction = "right", const char* lanes = "担当 A|担当 B")
{
    return withProps(makeNode(uid(n), NodeKind::frame, {}, frame),
                     {{"mode", QStringLiteral("swimlane")},
                      {"layout", QStringLiteral("lanes")},
                      {"direction", QString::fromLatin1(direction)},
                      {"lanes", QString::fromUtf8(lanes)},
                      {"steps", QStringLiteral("工程 1|工程 2|工程 3")}});
}

BoardNode timeline(unsigned n, Rect frame, const char* direction = "right", const char* points = "時点 1|時点 2|時点 3")
{
    return withProps(makeNode(uid(n), NodeKind::frame, {}, frame),
                     {{"mode", QStringLiteral("timeline")},
                      {"layout", QStringLiteral("timeline")},
                      {"direction", QString::fromLatin1(direction)},
                      {"points", QString::fromUtf8(points)}});
}

BoardNode card(unsigned n, unsigned parent, Rect frame, std::initializer_list<std::pair<const char*, JSONValue>> props)
{
    return withProps(makeNode(uid(n), NodeKind::note, uid(parent), frame), props);
}

class ModeAffordancesTest : public CanvasFixture {
protected:
    void show(QList<BoardNode> nodes, CanvasViewport viewport = CanvasViewport({0, 0}, 1))
    {
        setNodes(std::move(nodes));
        if (!view)
            makeView({1400, 900});
        shown().setViewport(viewport);
        turn();
    }
    static void turn() { QCoreApplication::processEvents(); }
    CanvasInteraction& interaction() { return *shown().interaction(); }
    ModeAffordances* layer() const
    {
        return static_cast<ModeAffordances*>(view->layer(BoardCanvasView::Slot::modeAffordances));
    }
    const BoardNode& frame(unsigned n) { return *shown().board().node(uid(n)); }
    Rect cellRect(unsigned frameID, const LaneCell& cell)
    {
        for (const LaneCellRect& entry : laneCellRects(shown().board(), frame(frameID)))
            if (entry.cell == cell)
                return entry.rect;
        ADD_FAILURE() << "no such cell";
        return {};
    }
    Rect columnRect(unsigned frameID, const QString& label)
    {
        for (const TimePointColumn& column : timelineColumns(shown().board(), frame(frameID)))
            if (column.label == label)
                return column.rect;
        ADD_FAILURE() << "no such column";
        return {};
    }
    QPointF toView(Point p) const
    {
        const CanvasViewport& v = shown().viewport();
        return QPointF(v.offset.width + p.x * v.scale, v.offset.height + p.y * v.scale);
    }
};

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "y";
}

const LaneCell cellA1{QStringLiteral("担当 A"), QStringLiteral("工程 1")};

} // namespace

// Only the hovered cell gets its round button: 12 view points in from an empty cell's corner,
// or 13 past the farthest card along the lane's cross direction, at any zoom from 0.35 up.
TEST_F(ModeAffordancesTest, TheHoveredCellsButtonSitsBesideItsCards)
{
    for (const double scale : {0.35, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        show({swimlane(1, {0, 0, 900, 400})}, CanvasViewport({30, -20}, scale));
        interaction().setLaneHover(CanvasInteraction::LaneHover{uid(1), cellA1});
        QList<QuickAdd> buttons = ModeAffordances::quickAdds(shown());
        ASSERT_EQ(buttons.size(), 1);
        const Rect empty = cellRect(1, cellA1);
        expectNear(buttons[0].at, toView(empty.origin) + QPointF(12, 12));
        EXPECT_EQ(buttons[0].identity, QStringLiteral("担当 A") + QChar(0x1F) + QStringLiteral("工程 1"));
        EXPECT_EQ(buttons[0].hoverName, QStringLiteral("「担当 A」×「工程 1」に足す"));

        // Two cards stacked in the cell: 13 below the lower one, still 12 in from the left.
        const Rect cell = cellRect(1, cellA1);
        show({swimlane(1, {0, 0, 900, 400}),
              card(3, 1, {cell.minX() + 10, cell.minY() + 10, 100, 40}, {{"lane", cellA1.lane}, {"step", cellA1.step}}),
              card(4, 1, {cell.minX() + 10, cell.minY() + 60, 100, 40}, {{"lane", cellA1.lane}, {"step", cellA1.step}})},
             CanvasViewport({30, -20}, scale));
        interaction().setLaneHover(CanvasInteraction::LaneHover{uid(1), cellA1});
        buttons = ModeAffordances::quickAdds(shown());
        ASSERT_EQ(buttons.size(), 1);
        const double lowest = std::max(shown().state(uid(3))->displayFrame().maxY(),
                                       shown().state(uid(4))->displayFrame().maxY());
        expectNear(buttons[0].at, QPointF(toView(cellRect(1, cellA1).origin).x() + 12, toView({0, lowest}).y() + 13));

        // Running down: 13 right of the rightmost card, 12 below the cell's top.
        show({swimlane(2, {0, 0, 900, 400}, "down")}, CanvasViewport({30, -20}, scale));
        const Rect downCell = cellRect(2, cellA1);
        show({swimlane(2, {0, 0, 900, 400}, "down"),
              card(3, 2, {downCell.minX() + 10, downCell.minY() + 10, 60, 40}, {{"lane", cellA1.lane}, {"step", cellA1.step}}),
              card(4, 2, {downCell.minX() + 80, downCell.minY() + 10, 60, 40}, {{"lane", cellA1.lane}, {"step", cellA1.step}})},
             CanvasViewport({30, -20}, scale));
        interaction().setLaneHover(CanvasInteraction::LaneHover{uid(2), cellA1});
        buttons = ModeAffordances::quickAdds(shown());
        ASSERT_EQ(buttons.size(), 1);
        const double rightmost = std::max(shown().state(uid(3))->displayFrame().maxX(),
                                          shown().state(uid(4))->displayFrame().maxX());
        expectNear(buttons[0].at, QPointF(toView({rightmost, 0}).x() + 13, toView(cellRect(2, cellA1).origin).y() + 12));
    }
}

// A frame that is not engaged dims its cell button; selecting the frame or one of its cards,
// or the pointer within its reach, brings it to full opacity.
TEST_F(ModeAffordancesTest, CellButtonsDimUnlessTheirFrameIsEngaged)
{
    show({swimlane(1, {0, 0, 900, 400}), card(3, 1, {60, 60, 100, 40}, {{"lane", cellA1.lane}, {"step", cellA1.step}})});
    interaction().setLaneHover(CanvasInteraction::LaneHover{uid(1), cellA1});
    EXPECT_EQ(ModeAffordances::quickAdds(shown()).value(0).opacity, 0.45);
    shown().select({uid(1)});
    EXPECT_EQ(ModeAffordances::quickAdds(shown()).value(0).opacity, 1);
    shown().select({uid(3)});
    EXPECT_EQ(ModeAffordances::quickAdds(shown()).value(0).opacity, 1);
    shown().select(QList<QUuid>{});
    interaction().setModeReach(uid(1));
    EXPECT_EQ(ModeAffordances::quickAdds(shown()).value(0).opacity, 1);
}

// Time point buttons: an empty point's button lies past its header, dimmed on a frame that is
// not engaged; a point with items keeps full opacity; an item without "when" counts for the
// unnamed point.
TEST_F(ModeAffordancesTest, TimePointButtonsAndTheirNames)
{
    show({timeline(1, {0, 0, 800, 300}), timeline(2, {0, 400, 800, 600}, "down")}, CanvasViewport({0, 0}, 2));
    interaction().setTimeHover(CanvasInteraction::TimeHover{uid(1), QStringLiteral("時点 2")});
    QList<QuickAdd> buttons = ModeAffordances::quickAdds(shown());
    ASSERT_EQ(buttons.size(), 1);
    const Rect column = columnRect(1, QStringLiteral("時点 2"));
    expectNear(buttons[0].at, QPointF(toView(column.origin).x() + 12, toView({0, column.minY() + 30}).y() + 14));
    EXPECT_EQ(buttons[0].opacity, 0.45);
    EXPECT_EQ(buttons[0].hoverName, QStringLiteral("「時点 2」に出来事を足す"));

    interaction().setTimeHover(CanvasInteraction::TimeHover{uid(2), QStringLiteral("時点 1")});
    buttons = ModeAffordances::quickAdds(shown());
    ASSERT_EQ(buttons.size(), 1);
    const Rect row = columnRect(2, QStringLiteral("時点 1"));
    expectNear(buttons[0].at, QPointF(toView({row.minX() + 100, 0}).x() + 14, toView(row.origin).y() + 12));

    const Rect first = columnRect(1, QStringLiteral("時点 1"));
    show({timeline(1, {0, 0, 800, 300}),
          card(3, 1, {first.minX() + 10, first.minY() + 40, 100, 50}, {{"when", QStringLiteral("時点 1")}})},
         CanvasViewport({0, 0}, 1));
    interaction().setTimeHover(CanvasInteraction::TimeHover{uid(1), QStringLiteral("時点 1")});
    buttons = ModeAffordances::quickAdds(shown());
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0].opacity, 1);
    expectNear(buttons[0].at, QPointF(toView(first.origin).x() + 12, shown().state(uid(3))->displayFrame().maxY() + 13));
}

// A lane with no name reads 「未分類」 in hover names (an empty entry of "lanes" is no lane;
// cards with no lane make that lane); an item without "when" belongs to no named point, so a
// point's button ignores it.
TEST_F(ModeAffordancesTest, EmptyNamesInHoverNames)
{
    BoardNode derived = withProps(makeNode(uid(1), NodeKind::frame, {}, {0, 0, 900, 400}),
                                  {{"mode", QStringLiteral("swimlane")}, {"layout", QStringLiteral("lanes")}});
    show({derived, card(6, 1, {40, 60, 100, 40}, {{"step", QStringLiteral("設計")}})});
    const LaneCell unfiled{QStringLiteral("未分類"), QStringLiteral("設計")};
    ASSERT_EQ(laneCellRects(shown().board(), frame(1)).value(0).cell, unfiled);
    interaction().setLaneHover(CanvasInteraction::LaneHover{uid(1), unfiled});
    QList<QuickAdd> buttons = ModeAffordances::quickAdds(shown());
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0].hoverName, QStringLiteral("「未分類」×「設計」に足す"));

    // A card without "when" inside the first point's column is none of its items.
    show({timeline(2, {0, 0, 800, 300}, "right", "時点 1|時点 2")});
    const Rect first = columnRect(2, QStringLiteral("時点 1"));
    show({timeline(2, {0, 0, 800, 300}, "right", "時点 1|時点 2"), card(3, 2, {first.minX() + 10, first.minY() + 40, 100, 50}, {})});
    interaction().setTimeHover(CanvasInteraction::TimeHover{uid(2), QStringLiteral("時点 1")});
    buttons = ModeAffordances::quickAdds(shown());
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0].opacity, 0.45);
    const Rect column = columnRect(2, QStringLiteral("時点 1"));
    expectNear(buttons[0].at, QPointF(toView(column.origin).x() + 12, toView({0, column.minY() + 30}).y() + 14));
}

// The group shows only while the interaction is idle, no header is edited and the zoom is at
// least 0.35; frames wholly outside the canvas get nothing, even selected.
TEST_F(ModeAffordancesTest, TheGroupHidesWhileBusyZoomedOutOrOffCanvas)
{
    show({swimlane(1, {0, 0, 900, 400}), swimlane(2, {5000, 5000, 900, 400})});
    shown().select({uid(1), uid(2)});
    interaction().setLaneHover(CanvasInteraction::LaneHover{uid(1), cellA1});
    // The cell button and the frame's lane and step chips.
    EXPECT_EQ(ModeAffordances::quickAdds(shown()).size(), 3);
    EXPECT_TRUE(ModeAffordances::touchedAxisModes(shown()).size() == 1);

    shown().setViewport(CanvasViewport({0, 0}, 0.34));
    EXPECT_TRUE(ModeAffordances::quickAdds(shown()).isEmpty());
    shown().setViewport(CanvasViewport({0, 0}, 1));
    interaction().setEditingHeader(HeaderHit{uid(1), QStringLiteral("lanes"), QStringLiteral("担当 A"), {}});
    EXPECT_TRUE(ModeAffordances::quickAdds(shown()).isEmpty());
    interaction().setEditingHeader(std::nullopt);
    EXPECT_EQ(ModeAffordances::quickAdds(shown()).size(), 3);

    // Off the canvas: hovered and selected, still nothing.
    interaction().setLaneHover(CanvasInteraction::LaneHover{uid(2), cellA1});
    EXPECT_EQ(ModeAffordances::quickAdds(shown()).size(), 2);
    EXPECT_EQ(ModeAffordances::swimlanesToShow(shown()).size(), 1);
}

// Empty diagrams get a capsule named after the mode and their first item; a timeline with
// points and an empty swimlane get none.
TEST_F(ModeAffordancesTest, FirstItemButtonsOfEmptyDiagrams)
{
    const auto diagram = [](unsigned n, const char* mode, Rect frame) {
        return withProps(makeNode(uid(n), NodeKind::frame, {}, frame), {{"mode", QString::fromLatin1(mode)}});
    };
    show({diagram(1, "flowchart", {0, 0, 320, 160}), diagram(2, "tree", {400, 0, 320, 160}),
          timeline(3, {0, 300, 600, 200}, "right", ""), timeline(4, {700, 300, 600, 200}), swimlane(5, {0, 600, 600, 250})});
    QStringList names;
    QList<QuickAdd> buttons = ModeAffordances::quickAdds(shown());
    for (const QuickAdd& b : buttons) {
        names.append(b.hoverName + u'/' + b.text);
        EXPECT_EQ(b.kind, QuickAdd::Kind::firstItem);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("フローチャートの最初の処理を置く/最初の処理"),
                                  QStringLiteral("ツリーの根を置く/根"),
                                  QStringLiteral("タイムラインの最初の出来事を置く/最初の出来事")}));
    ASSERT_EQ(buttons.size(), 3);
    expectNear(buttons[1].at, QPointF(560, 80));
}

// Chips of an engaged swimlane running right with three lanes and two steps: the step chip
// right of the last step column in the header row, the lane chip under the last lane at the
// inner left edge, both lifted by 10 view points; a timeline's chip after its last point.
TEST_F(ModeAffordancesTest, HeaderChipsFollowTheLastBands)
{
    BoardNode lanes = swimlane(1, {0, 0, 900, 500}, "right", "担当 A|担当 B|担当 C");
    lanes.props.insert(QStringLiteral("steps"), QStringLiteral("工程 1|工程 2"));
    show({lanes, timeline(2, {0, 700, 800, 300})}, CanvasViewport({10, 10}, 0.5));
    shown().select({uid(1), uid(2)});
    const QList<QuickAdd> chips = ModeAffordances::quickAdds(shown());
    ASSERT_EQ(chips.size(), 3);
    const double padding = frame(1).layoutPadding();
    const QList<LaneCellRect> cells = laneCellRects(shown().board(), frame(1));
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(chips[0].band, QStringLiteral("steps"));
    EXPECT_EQ(chips[0].text, QStringLiteral("工程"));
    EXPECT_NEAR(chips[0].at.x(), toView({cells.last().rect.maxX() + 8, 0}).x(), 1e-6);
    EXPECT_LT(chips[0].at.y(), toView({0, cells.first().rect.minY()}).y()); // in the header row
    EXPECT_EQ(chips[1].band, QStringLiteral("lanes"));
    EXPECT_EQ(chips[1].hoverName, QStringLiteral("レーンを足す"));
    expectNear(chips[1].at, toView({padding, cells.last().rect.maxY() + 8}) - QPointF(0, 10));
    const Rect lastPoint = columnRect(2, QStringLiteral("時点 3"));
    EXPECT_EQ(chips[2].band, QStringLiteral("points"));
    expectNear(chips[2].at, toView({lastPoint.maxX() + 8, 700 + frame(2).layoutPadding() + 10}) - QPointF(0, 10));
}

// Drop hints by case: lane and point labels over their target, the ring of a new parent,
// and nothing for a target that is gone.
TEST_F(ModeAffordancesTest, DropHintsPinTheirLabelAndMarker)
{
    BoardNode start = makeNode(uid(6), NodeKind::shape, {}, {1000, 100, 120, 60});
    BoardNode end = makeNode(uid(7), NodeKind::shape, {}, {1300, 100, 120, 60});
    show({swimlane(1, {0, 0, 900, 400}), timeline(2, {0, 500, 800, 500}, "down"), start, end},
         CanvasViewport({0, 0}, 0.34));
    Board b = shown().board();
    BoardEdge edge;
    edge.id = uid(9);
    edge.from = uid(6);
    edge.to = uid(7);
    b.edges = {edge};
    shown().setBoard(b);
    const double s = 0.34;

    const auto lane = ModeAffordances::dropHint(shown(), ModeDrop::lane(uid(1), cellA1));
    ASSERT_TRUE(lane);
    EXPECT_EQ(lane->pill.text, QStringLiteral("「担当 A」×「工程 1」へ"));
    expectNear(lane->pill.at, toView(cellRect(1, cellA1).origin) - QPointF(0, 26));
    EXPECT_FALSE(lane->marker);
    EXPECT_FALSE(ModeAffordances::dropHint(shown(), ModeDrop::lane(uid(1), {QStringLiteral("改名済み"), cellA1.step})));

    const auto point = ModeAffordances::dropHint(shown(), ModeDrop::point(uid(2), QStringLiteral("時点 2")));
    ASSERT_TRUE(point);
    const Rect row = columnRect(2, QStringLiteral("時点 2"));
    expectNear(point->pill.at, toView(row.origin) + QPointF(100 * s, -24));

    const auto parent = ModeAffordances::dropHint(shown(), ModeDrop::treeParent(uid(6)));
    ASSERT_TRUE(parent && parent->marker);
    EXPECT_EQ(parent->marker->kind, OverlayMarker::Kind::ring);
    EXPECT_NEAR(parent->marker->rect.width(), 120 * s + 8, 1e-9);
    EXPECT_NEAR(parent->marker->rect.center().x(), (1000 + 60) * s, 1e-9);
    expectNear(parent->pill.at, QPointF(1000 * s, 100 * s - 30));

    const auto insert = ModeAffordances::dropHint(shown(), ModeDrop::flowInsert(uid(9)));
    ASSERT_TRUE(insert && insert->marker);
    EXPECT_EQ(insert->marker->kind, OverlayMarker::Kind::plus);
    EXPECT_EQ(insert->marker->rect.size(), QSizeF(14, 14));
    expectNear(insert->pill.at, insert->marker->rect.center() + QPointF(12, -30));
    EXPECT_FALSE(ModeAffordances::dropHint(shown(), ModeDrop::flowInsert(uid(10))));
    b.nodes.removeIf([](const BoardNode& n) { return n.id == uid(7); });
    shown().setBoard(b);
    EXPECT_FALSE(ModeAffordances::dropHint(shown(), ModeDrop::flowInsert(uid(9))));
    EXPECT_FALSE(ModeAffordances::dropHint(shown(), ModeDrop::treeParent(uid(7))));
}

// A point drop into a timeline running right pins its label on the column's left edge, 26
// points above it.
TEST_F(ModeAffordancesTest, APointDropAcrossPinsItsLabelOverTheColumn)
{
    show({timeline(2, {0, 100, 900, 300}, "right")}, CanvasViewport({30, 20}, 0.5));
    const auto point = ModeAffordances::dropHint(shown(), ModeDrop::point(uid(2), QStringLiteral("時点 3")));
    ASSERT_TRUE(point);
    expectNear(point->pill.at, toView(columnRect(2, QStringLiteral("時点 3")).origin) - QPointF(0, 26));
    EXPECT_FALSE(point->marker);
    EXPECT_FALSE(ModeAffordances::dropHint(shown(), ModeDrop::point(uid(2), QStringLiteral("時点 9"))));
}

// The label of a hovered plus port: its top-left corner 15 right of and 10 above a right port's
// centre, 12 left of and 15 below a bottom port's; a side without a quick-add shows none, nor
// does a port while nothing is hovered.
TEST_F(ModeAffordancesTest, APlusPortsLabelSitsBesideIt)
{
    show({swimlane(1, {0, 0, 900, 400}), card(3, 1, {200, 100, 120, 80}, {{"lane", QStringLiteral("担当 A")}})},
         CanvasViewport({30, 20}, 1.5));
    const struct {
        EdgeSide side;
        const char* text; // none: no label
        QPointF offset;
    } cases[] = {
        {EdgeSide::right, "次の工程に足してつなぐ", {15, -10}},
        {EdgeSide::bottom, "同じ升に足す", {-12, 15}},
        {EdgeSide::left, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.side));
        interaction().setHoveredID(uid(3));
        interaction().setHoveredPort(c.side);
        const std::optional<OverlayPill> label = ModeAffordances::quickAddLabel(shown());
        if (!c.text) {
            EXPECT_FALSE(label);
            continue;
        }
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text, QString::fromUtf8(c.text));
        const Point port = interaction().plusPoint(c.side, shown().board().node(uid(3))->frame);
        expectNear(label->at, toView(port) + c.offset);
    }
    interaction().setHoveredID(std::nullopt);
    EXPECT_FALSE(ModeAffordances::quickAddLabel(shown()));
}

// The layer makes a button only for what the group shows, moves it with the viewport, and a
// press adds a card to the hovered cell as one step, opened for typing.
TEST_F(ModeAffordancesTest, ACellButtonAddsACardInOneStep)
{
    show({swimlane(1, {0, 0, 900, 400})});
    ASSERT_TRUE(layer());
    EXPECT_TRUE(layer()->buttons().isEmpty());
    interaction().setLaneHover(CanvasInteraction::LaneHover{uid(1), cellA1});
    turn();
    ASSERT_EQ(layer()->buttons().size(), 1);
    Button* plus = layer()->buttons().first();
    EXPECT_EQ(HoverName::of(plus)->name(), QStringLiteral("「担当 A」×「工程 1」に足す"));
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(plus->graphicsEffect())->opacity(), 0.45);
    const QPointF centre = toView(cellRect(1, cellA1).origin) + QPointF(12, 12);
    expectNear(QRectF(plus->geometry()).center(), centre, 0.5);
    shown().setViewport(CanvasViewport({100, 50}, 1));
    EXPECT_EQ(layer()->buttons().first(), plus) << "the same button moves";
    expectNear(QRectF(plus->geometry()).center(), centre + QPointF(100, 50), 0.5);

    const qsizetype before = shown().board().nodes.size();
    plus->click();
    ASSERT_EQ(shown().board().nodes.size(), before + 1);
    const BoardNode& added = shown().board().nodes.last();
    EXPECT_EQ(added.stringProp(u"lane"), cellA1.lane);
    EXPECT_EQ(added.stringProp(u"step"), cellA1.step);
    EXPECT_EQ(interaction().editingID(), added.id);
    EXPECT_EQ(shown().activities().size(), 1);
    EXPECT_EQ(shown().activities().last().summary, QStringLiteral("カードを足す"));

    // Off the cell only the chips of the frame, engaged through its selected card, stay.
    interaction().setLaneHover(std::nullopt);
    turn();
    ASSERT_EQ(layer()->buttons().size(), 2);
    EXPECT_EQ(layer()->buttons()[0]->text(), QStringLiteral("工程"));
    EXPECT_EQ(layer()->buttons()[1]->text(), QStringLiteral("レーン"));

    // The card is selected, and one undo takes it away.
    const QUuid card = shown().board().nodes.last().id;
    EXPECT_EQ(shown().selection(), QList<QUuid>{card});
    shown().undo();
    EXPECT_EQ(shown().board().nodes.size(), before);
    EXPECT_FALSE(shown().board().node(card));
}

// Under an entity row whose type is typed the chips show, 6 points under the node, and no
// hint; once the caret leaves the type the long hint of entity tables shows 4 points under it.
TEST_F(ModeAffordancesTest, TypeChipsAndTheHintShareTheirPlace)
{
    BoardNode entity = makeNode(uid(1), NodeKind::entity, {}, {100, 100, 240, 120});
    entity.props.insert(QStringLiteral("title"), QStringLiteral("users"));
    entity.props.insert(QStringLiteral("columns"), JSONArray{QStringLiteral("id uuid pk")});
    show({entity}, CanvasViewport({10, 20}, 1));
    interaction().beginEditing(uid(1));
    NodeState* state = shown().state(uid(1));
    ASSERT_TRUE(state);
    state->setEditingRow(0);
    state->setEditingType(true);
    state->setDraft(QStringLiteral("id b?"));
    turn();
    const QRectF node = QRectF(toView(state->displayFrame().origin), QSizeF(state->displayFrame().width(), state->displayFrame().height()));
    ASSERT_TRUE(layer()->typeChips());
    EXPECT_EQ(layer()->typeChips()->pos(), QPoint(int(node.left()), int(node.bottom() + 6)));
    ASSERT_EQ(layer()->typeChips()->chips().size(), 2);
    EXPECT_EQ(layer()->typeChips()->chips()[1]->text(), QStringLiteral("boolean"));
    EXPECT_EQ(layer()->typeChips()->chips()[1]->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(ModeAffordances::keyboardHint(shown()));
    layer()->typeChips()->chips()[1]->click();
    EXPECT_EQ(state->draft(), QStringLiteral("id boolean?"));
    EXPECT_EQ(shown().board().node(uid(1))->props, entity.props) << "nothing is written until the row is saved";

    // A type part that begins no listed type leaves the reminder alone under the row.
    state->setDraft(QStringLiteral("id zzz"));
    turn();
    ASSERT_TRUE(layer()->typeChips());
    EXPECT_TRUE(layer()->typeChips()->chips().isEmpty());
    const QWidget* reminder = layer()->typeChips()->findChild<QWidget*>(QStringLiteral("entity.typeHint"));
    ASSERT_TRUE(reminder);
    EXPECT_FALSE(reminder->isHidden());
    EXPECT_EQ(reminder->accessibleName(), QStringLiteral("? で空を許す"));
    EXPECT_FALSE(ModeAffordances::keyboardHint(shown()));

    state->setEditingType(false);
    turn();
    EXPECT_FALSE(layer()->typeChips());
    const auto hint = ModeAffordances::keyboardHint(shown());
    ASSERT_TRUE(hint);
    EXPECT_FALSE(hint->strong);
    EXPECT_EQ(hint->text, ModeAffordances::hintText(BoardMode::er, true));
    expectNear(hint->at, QPointF(node.left(), node.bottom() + 4));
}

} // namespace mode_affordances_tests
