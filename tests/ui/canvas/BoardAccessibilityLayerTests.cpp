// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's elements for screen readers, read through Qt's accessibility interfaces the
// way an assistive client reads them, offscreen.
#include "models/project/ProjectModelSupport.h"

#include "domain/export/BoardExport.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "ui/canvas/BoardAccessibilityLayer.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"

#include <QtGui/QAccessible>
#include <QtGui/QAccessibleActionInterface>
#include <QtGui/QAccessibleInterface>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_accessibility_layer_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Each test reads a layer built here by hand on the same model, board and view. It is separate
// from any layer the view itself keeps in its accessibility slot, so most tests don't depend on
// whether assistive technology is listening.
class BoardAccessibilityTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the project and its board come from it. Board
        // and view both get 800 by 600, and the viewport starts at offset 0 and scale 1, so until
        // a test moves the viewport, board points and canvas points are the same numbers.
        ProjectFixture::SetUp();
        model = &loaded();
        board = model->boards().boardModel();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the board
        // without checking it again.
        ASSERT_TRUE(board);
        board->setCanvasSize(Size{800, 600});
        board->setViewport(CanvasViewport(Size{0, 0}, 1));
        view = std::make_unique<BoardCanvasView>(*model, stageLayers());
        view->resize(800, 600);
        layer =
            std::make_unique<BoardAccessibilityLayer>(CanvasContext{model->layout(), model->seams(), *board, *view});
    }
    void TearDown() override
    {
        // Reverse order of construction: the layer was given the view and the board, so it goes
        // before the view, and both go before the base takes the project down.
        layer.reset();
        view.reset();
        ProjectFixture::TearDown();
    }

    // Sends all nodes as one list of create commands through the board's edit path, in the given
    // order, which then is the document order the tests expect. The ASSERT leaves only this
    // helper, not the calling test.
    void add(QList<BoardNode> nodes)
    {
        QList<BoardCommand> commands;
        for (BoardNode& n : nodes)
            commands.append(BoardCommand::create(std::move(n)));
        ASSERT_TRUE(board->apply(commands, board->humanAuthor(), QStringLiteral("置く")).hasValue());
    }
    static BoardNode box(unsigned n, Rect frame, JSONObject props = {})
    {
        return node(n, NodeKind::box, {}, frame, std::move(props));
    }

    // Reads the names through the container's interface, as a client would, and so in child order.
    QStringList childNames() const
    {
        QStringList names;
        QAccessibleInterface* list = layer->container();
        for (int i = 0; i < list->childCount(); ++i)
            names.append(list->child(i)->text(QAccessible::Name));
        return names;
    }

    // Both raw pointers are borrowed: the model is the one the base fixture loaded, and the board
    // belongs to that model. Only the view and the layer are owned here.
    ProjectHandle* model = nullptr;
    BoardModel* board = nullptr;
    std::unique_ptr<BoardCanvasView> view;
    std::unique_ptr<BoardAccessibilityLayer> layer;
};

TEST_F(BoardAccessibilityTest, ContainerIsNamedAfterTheBoardAndHoldsTheNodesOnTheCanvasInDocumentOrder)
{
    // Node 5 spans -50 to 10 on both axes, so just a 10-point corner shows, and that is enough to
    // be listed. Node 1 lies further down and right than node 5 yet comes first, because document
    // order counts and not position.
    add({box(1, {500, 300, 100, 80}, {{QStringLiteral("text"), JSONValue(QStringLiteral("後ろ\n二行目"))}}),
         box(2, {20, 20, 100, 80}, {{QStringLiteral("role"), JSONValue(QStringLiteral("title"))}}), // preset part
         box(3, {40, 40, 100, 80}, {{QStringLiteral("role"), JSONValue(QStringLiteral("group"))}}), // group
         box(4, {900, 20, 100, 80}),                                                                 // off the canvas
         box(5, {-50, -50, 60, 60}, {{QStringLiteral("text"), JSONValue(QStringLiteral("端"))}}),
         box(6, {200, 100, 0, 0})});
    QAccessibleInterface* list = layer->container();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->text(QAccessible::Name), board->board().name);
    EXPECT_EQ(list->object(), layer.get());
    EXPECT_EQ(layer->elementIDs(), (QList<QUuid>{id(1), id(5), id(6)}));
    QStringList spoken;
    for (const unsigned n : {1u, 5u, 6u})
        spoken.append(BoardExport::spokenName(*board->board().node(id(n)), board->board()));
    EXPECT_EQ(childNames(), spoken);
    // Only the first line of a node's text is spoken: the second line after the break is not in
    // the name.
    EXPECT_TRUE(spoken[0].endsWith(QStringLiteral("、後ろ")));
    for (int i = 0; i < list->childCount(); ++i) {
        EXPECT_EQ(list->child(i)->parent(), list);
        EXPECT_EQ(list->indexOfChild(list->child(i)), i);
    }
    // A node without width or height (the edit path sizes new nodes; a file need not) still
    // gets a point, centred where it is.
    Board zero = board->board();
    for (BoardNode& n : zero.nodes) {
        if (n.id == id(6))
            n.frame = Rect(200, 100, 0, 0);
    }
    // Replacing the whole board bypasses the create commands, so the zero size set above stays as
    // it is.
    board->setBoard(zero);
    EXPECT_EQ(layer->elementIDs(), (QList<QUuid>{id(1), id(5), id(6)}));
    EXPECT_EQ(layer->elementRect(id(6)), QRectF(199.5, 99.5, 1, 1));
    // Through the viewport: board (500, 300) at scale 2 and offset (10, 20) is canvas (1010, 620).
    board->setViewport(CanvasViewport(Size{10, 20}, 2));
    // Node 5 by the same rule: -50 × 2 + 10 = -90, -50 × 2 + 20 = -80, and 60 × 2 = 120 for each
    // side.
    EXPECT_EQ(layer->elementRect(id(5)), QRectF(-90, -80, 120, 120));
    // Node 1 now starts beyond the 800 by 600 canvas and drops out. Node 6 moves to (410, 220) and
    // stays.
    EXPECT_EQ(layer->elementIDs(), (QList<QUuid>{id(5), id(6)}));
    // An interface's rectangle is in screen coordinates, which depend on where the window is, so
    // only the size is compared.
    EXPECT_EQ(list->child(0)->rect().size(), QSize(120, 120));
}

TEST_F(BoardAccessibilityTest, AtMostThreeHundredElementsTheFirstInDocumentOrder)
{
    QList<BoardNode> many;
    // Twenty-five columns 30 apart and twenty rows 28 apart end at x 740 and y 552. All 500 boxes
    // fit on the canvas, so only the limit can leave any out.
    for (unsigned i = 0; i < 500; ++i)
        many.append(box(100 + i, {double(i % 25) * 30, double(i / 25) * 28, 20, 20}));
    add(many);
    ASSERT_EQ(layer->container()->childCount(), BoardAccessibilityLayer::maximumElements);
    EXPECT_EQ(layer->elementIDs().first(), id(100));
    EXPECT_EQ(layer->elementIDs().last(), id(399));
    // Panning the first rows away lets later nodes in.
    board->setViewport(CanvasViewport(Size{0, -290}, 1));
    // Row 9 ends at y 272, which becomes -18 and is off the canvas. Row 10 covers 280 to 300,
    // which becomes -10 to 10 and still shows. Its first box is number 10 × 25 = 250.
    EXPECT_EQ(layer->elementIDs().first(), id(100 + 250));
}

TEST_F(BoardAccessibilityTest, PressSelectsOnlyItsNodeAndTheSelectedStateFollows)
{
    add({box(1, {10, 10, 100, 80}), box(2, {200, 10, 100, 80}), box(3, {400, 10, 100, 80})});
    // Starting with the two other nodes selected lets the press show both effects: node 2 is added
    // and the old selection is dropped.
    board->select(QList<QUuid>{id(1), id(3)});
    QAccessibleInterface* list = layer->container();
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_TRUE(list->child(0)->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);
    EXPECT_TRUE(list->child(1)->state().selectable);

    QAccessibleActionInterface* action = list->child(1)->actionInterface();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(board->selection(), QList<QUuid>{id(2)});
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_FALSE(list->child(2)->state().selected);
    // Other actions do nothing.
    list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(board->selection(), QList<QUuid>{id(2)});
}

TEST_F(BoardAccessibilityTest, ElementsFollowTheBoardAndOutliveNoLayer)
{
    add({box(1, {10, 10, 100, 80}), box(2, {200, 10, 100, 80})});
    QAccessibleInterface* second = layer->element(id(2));
    ASSERT_TRUE(second);
    // The ids are taken while the interfaces live. Once the layer is gone the pointers must not be
    // used, and only an id can still be looked up.
    const QAccessible::Id secondID = QAccessible::uniqueId(second);
    ASSERT_TRUE(board->apply({BoardCommand::delete_({id(1)})}, board->humanAuthor()).hasValue());
    EXPECT_EQ(layer->elementIDs(), QList<QUuid>{id(2)});
    // A node that stays keeps its element.
    EXPECT_EQ(layer->element(id(2)), second);
    const QAccessible::Id containerID = QAccessible::uniqueId(layer->container());
    // The fixture's TearDown resets the layer again, which does nothing on an empty pointer.
    layer.reset();
    EXPECT_FALSE(QAccessible::accessibleInterface(secondID));
    EXPECT_FALSE(QAccessible::accessibleInterface(containerID));
}

TEST_F(BoardAccessibilityTest, TheCanvasInterfaceHoldsTheStagesContainer)
{
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_TRUE(canvas);
    // This is the view's own layer, not the fixture's, and it may be null.
    auto* own = dynamic_cast<BoardAccessibilityLayer*>(view->layer(BoardCanvasView::Slot::accessibility));
    if (!own) {
        // The stage holds the layer only while assistive technology listens.
        EXPECT_FALSE(BoardAccessibilityLayer::wanted(*board));
        return;
    }
    ASSERT_GE(canvas->childCount(), 1);
    // The canvas may have other children, so the container is looked for at the last index rather
    // than at 0.
    QAccessibleInterface* last = canvas->child(canvas->childCount() - 1);
    EXPECT_EQ(last, own->container());
    EXPECT_EQ(last->parent(), canvas);
    EXPECT_EQ(canvas->indexOfChild(last), canvas->childCount() - 1);
}

TEST_F(BoardAccessibilityTest, ATablesCellsAreItsChildrenNamedByTheirTextsWithTheSelectedRange)
{
    // Three by three, the first two cells of the top row one merged block.
    const std::optional<JSONValue> props = JSONValue::parse(QByteArrayView(
        R"({"cells":[["a","",""],["d","e","f"],["g","h","i"]],"widths":[100,100,100],"rowHeight":40,"header":"none",)"
        R"("merges":[{"row":0,"column":0,"rows":1,"columns":2}]})"));
    ASSERT_TRUE(props && props->objectValue());
    // Three widths of 100 and three rows of 40 fill the 300 by 120 frame exactly, so the cell
    // rectangles below follow by plain addition.
    add({node(7, NodeKind::table, {}, Rect(100, 50, 300, 120), *props->objectValue()), box(8, {500, 300, 80, 80})});
    QAccessibleInterface* table = layer->element(id(7));
    ASSERT_TRUE(table);
    QStringList names;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* cell = table->child(i);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->parent(), table);
        EXPECT_EQ(table->indexOfChild(cell), i);
        names.append(cell->text(QAccessible::Name));
    }
    // Row by row; the merged block is one cell, the one it covers none.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("d"), QStringLiteral("e"),
                                  QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("i")}));
    EXPECT_EQ(layer->element(id(8))->childCount(), 0);
    // The block spans its two columns; a cell lies where the table draws it, through the viewport.
    EXPECT_EQ(layer->cellRect(id(7), {0, 0}), QRectF(100, 50, 200, 40));
    // Cells are given as row, then column: 100 + 2 × 100 = 300 across and 50 + 40 = 90 down.
    EXPECT_EQ(layer->cellRect(id(7), {1, 2}), QRectF(300, 90, 100, 40));
    board->setViewport(CanvasViewport(Size{10, 20}, 2));
    EXPECT_EQ(layer->cellRect(id(7), {1, 2}), QRectF(610, 200, 200, 80));
    // childAt takes screen coordinates, so the canvas point is mapped first. It lies 10 points
    // inside the cell at row 1, column 2. That cell would be index 5 in a plain grid, but is 4
    // here because the merged block takes one index for two columns.
    const QPoint inside = view->mapToGlobal(QPoint(620, 210));
    EXPECT_EQ(table->childAt(inside.x(), inside.y()), table->child(4));

    // With the table alone selected and the keyboard on a cell, that cell is the selected one.
    board->select(QList<QUuid>{id(7)});
    NodeState* state = board->state(id(7));
    ASSERT_TRUE(state);
    state->setEditingCell(TableMetrics::Cell{2, 1});
    QStringList selected;
    for (int i = 0; i < table->childCount(); ++i) {
        if (table->child(i)->state().selected)
            selected.append(table->child(i)->text(QAccessible::Name));
    }
    EXPECT_EQ(selected, QStringList{QStringLiteral("h")});
    EXPECT_TRUE(layer->cellCurrent(id(7), {2, 1}));
    // The range includes both corners, so rows 1 to 2 and columns 1 to 2 give four cells. It takes
    // the place of the single cell as what counts as selected.
    state->setCellRange(TableMetrics::CellRange({1, 1}, {2, 2}));
    selected.clear();
    for (int i = 0; i < table->childCount(); ++i) {
        if (table->child(i)->state().selected)
            selected.append(table->child(i)->text(QAccessible::Name));
    }
    EXPECT_EQ(selected, (QStringList{QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("h"), QStringLiteral("i")}));
    // Another node selected with it: no cells are selected.
    board->select(QList<QUuid>{id(7), id(8)});
    for (int i = 0; i < table->childCount(); ++i)
        EXPECT_FALSE(table->child(i)->state().selected) << i;
}

TEST(BoardAccessibilityActivation, ReportsActivationChanges)
{
    AccessibilityActivation watch;
    QList<bool> seen;
    QObject::connect(&watch, &AccessibilityActivation::activeChanged, [&](bool on) { seen.append(on); });
    // Activation is shared by the whole process, so the earlier state is kept and put back for the
    // tests that run after this one.
    const bool was = QAccessible::isActive();
    QAccessible::setActive(true);
    QAccessible::setActive(false);
    QAccessible::setActive(was);
    // Putting the earlier state back may report once more, so only the first two reports are
    // compared.
    EXPECT_EQ(seen.mid(0, 2), (QList<bool>{true, false}));
}

} // namespace

} // namespace board_accessibility_layer_tests
