// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardViewTestSupport.h"

#include "models/board/CanvasInteraction.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_interaction_tests {

using namespace wexly;
using namespace wexly::view_test;

// Each case is checked from two sides, the interaction's editing id and the node's own flag, which
// must agree.
TEST(CanvasInteractionTests, BeginEditingOpensOnlyEditableKinds)
{
    // Same kind as node 7 but with its text filled in: 7 opens and 11 does not, so the decision
    // depends on the node's content as well as its kind.
    const BoardNode askedQuestion = withProp(makeNode(uid(11), NodeKind::question), QStringLiteral("text"), JSONValue(QStringLiteral("いつ？")));
    const QList<BoardNode> nodes{
        makeNode(uid(1), NodeKind::note),  makeNode(uid(2), NodeKind::text),   makeFrame(uid(3)),
        makeNode(uid(4), NodeKind::shape), makeNode(uid(5), NodeKind::table),  makeNode(uid(6), NodeKind::entity),
        makeNode(uid(7), NodeKind::question), askedQuestion,                   makeNode(uid(8), NodeKind::image),
        makeNode(uid(9), NodeKind::database), makeNode(uid(10), NodeKind::action),
    };
    const auto model = openModel(makeBoard(nodes));
    CanvasInteraction& interaction = *model->interaction();
    // Id 99 belongs to no node on the board; asking to edit it must leave nothing open.
    const struct {
        unsigned id;
        bool opens;
    } cases[] = {// A new question's text is written in place; one with text keeps it.
                 {1, true}, {2, true}, {3, true},  {4, true},  {5, true},   {6, true},
                 {7, true}, {11, false}, {8, false}, {9, false}, {10, false}, {99, false}};
    for (const auto& c : cases) {
        // Closing first makes a refusal visible: otherwise the id of the previous case could still
        // be set when this one is turned down.
        interaction.endEditing();
        interaction.beginEditing(uid(c.id));
        EXPECT_EQ(interaction.editingID(), c.opens ? std::optional(uid(c.id)) : std::nullopt) << c.id;
        // The pointer is null for id 99, which has no state to look at.
        if (NodeState* s = model->state(uid(c.id))) {
            EXPECT_EQ(s->isEditing(), c.opens) << c.id;
        }
    }
}

// One model is carried through the whole test, so each part starts from the state the part before
// left behind.
TEST(CanvasInteractionTests, EditingStatesComeAndGo)
{
    const auto model = openModel(makeBoard(
        {makeNode(uid(1), NodeKind::table), makeNode(uid(2), NodeKind::note), makeNode(uid(3), NodeKind::entity)}));
    CanvasInteraction& interaction = *model->interaction();
    NodeState& table = *model->state(uid(1));
    NodeState& note = *model->state(uid(2));

    // A leftover draft from before must not show up in the new edit, so beginEditing has to clear
    // it.
    note.setDraft(QStringLiteral("前の下書き"));
    // Both a cell and a caret point are passed to a note: the point is kept and the cell is
    // dropped.
    interaction.beginEditing(uid(2), TableMetrics::Cell{3, 3}, Point{12, 34});
    EXPECT_EQ(note.draft(), std::nullopt);
    EXPECT_EQ(note.caretPoint(), (Point{12, 34}));
    EXPECT_EQ(note.editingCell(), std::nullopt) << "cells are for tables";

    table.setCellRange(TableMetrics::CellRange{{0, 0}, {1, 1}});
    // No endEditing comes before this call: opening the table closes the note by itself. With no
    // cell given, the table opens at cell {0, 0}.
    interaction.beginEditing(uid(1));
    EXPECT_FALSE(note.isEditing()) << "the edit in progress ends first";
    EXPECT_EQ(table.editingCell(), (TableMetrics::Cell{0, 0}));
    // Beginning again on the node already being edited is allowed and moves the edit to the given
    // cell.
    interaction.beginEditing(uid(1), TableMetrics::Cell{2, 1});
    EXPECT_EQ(table.editingCell(), (TableMetrics::Cell{2, 1}));

    // Created after the edits above, so it counts just the signals from here on. The first
    // endEditing raises it to 1; the second finds nothing open and must stay silent, leaving it at
    // 1.
    Count closed(&interaction, &CanvasInteraction::editingIDChanged);
    interaction.endEditing();
    EXPECT_EQ(closed.n, 1);
    EXPECT_EQ(interaction.editingID(), std::nullopt);
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(table.editingCell(), std::nullopt);
    EXPECT_TRUE(table.cellRange().has_value()) << "the cell range stays";
    interaction.endEditing();
    EXPECT_EQ(closed.n, 1);

    // An entity's row edit goes with its edit.
    NodeState& entity = *model->state(uid(3));
    // Row, insertion, type and preview frame are set by hand after the edit opens, and endEditing
    // must reset all four along with the editing flag.
    interaction.beginEditing(uid(3));
    entity.setEditingRow(4);
    entity.setInsertingRow(true);
    entity.setEditingType(true);
    entity.setPreviewFrame(Rect(0, 0, 10, 10));
    interaction.endEditing();
    EXPECT_FALSE(entity.isEditing());
    EXPECT_EQ(entity.editingRow(), std::nullopt);
    EXPECT_FALSE(entity.insertingRow());
    EXPECT_FALSE(entity.editingType());
    EXPECT_EQ(entity.previewFrame(), std::nullopt);

    // A node deleted while it was edited still closes.
    interaction.beginEditing(uid(2));
    Board board = model->board();
    board.nodes.removeLast();
    replaceBoard(*model, board, IdSet{uid(2)});
    interaction.endEditing();
    EXPECT_EQ(interaction.editingID(), std::nullopt);
}

// Lights have two sources, the hovered row and the selected edge. Both end up in the interaction's
// set of lit edges and in each entity's set of lit columns.
TEST(CanvasInteractionTests, EntityRowsAndSelectedRelationshipsLight)
{
    const auto entity = [](unsigned n, std::initializer_list<const char*> columns) {
        JSONArray array;
        for (const char* column : columns)
            array.append(JSONValue(JSONObject{{QStringLiteral("name"), JSONValue(QString::fromUtf8(column))}}));
        return withProp(makeNode(uid(n), NodeKind::entity), QStringLiteral("columns"), JSONValue(std::move(array)));
    };
    // The edge runs from user_id in entity 2 to id in entity 1, so hovering either column should
    // light the same edge and both columns.
    BoardEdge relation = makeEdge(uid(10), uid(2), uid(1));
    relation.fromColumn = QStringLiteral("user_id");
    relation.toColumn = QStringLiteral("id");
    relation.fromEnd = Cardinality::many;
    relation.toEnd = Cardinality::one;
    // This edge names a column at its start alone and has no cardinality, so it can light one
    // column in entity 2 and none in entity 1.
    BoardEdge other = makeEdge(uid(11), uid(2), uid(1));
    other.fromColumn = QStringLiteral("name");
    BoardEdge plain = makeEdge(uid(12), uid(3), uid(1), EdgeKind::flow);
    Board board = makeBoard({entity(1, {"id", "name"}), entity(2, {"id", "user_id", "name"}), makeNode(uid(3))});
    board.edges = {relation, other, plain};
    const auto model = openModel(board);
    CanvasInteraction& interaction = *model->interaction();
    NodeState& users = *model->state(uid(1));
    NodeState& posts = *model->state(uid(2));
    const auto columns = [](std::initializer_list<const char*> names) {
        QSet<QString> set;
        for (const char* name : names)
            set.insert(QString::fromUtf8(name));
        return set;
    };

    // Row 0 of entity 1 is "id", the column at the far end of the relationship. The edge is
    // therefore found from its target end too, and "user_id" lights in the other entity. The last
    // field comes back as hoverKey.
    interaction.updateEntityLights(CanvasInteraction::EntityHover{uid(1), 0, true});
    EXPECT_EQ(users.hoverRow(), 0);
    EXPECT_TRUE(users.hoverKey());
    EXPECT_EQ(interaction.litEdges(), IdSet{uid(10)});
    EXPECT_EQ(users.litColumns(), columns({"id"}));
    EXPECT_EQ(posts.litColumns(), columns({"user_id"}));

    // Moving to another entity must also clear the first one's row, key flag and columns. Row 2 of
    // entity 2 is "name", where the second edge starts.
    interaction.updateEntityLights(CanvasInteraction::EntityHover{uid(2), 2, false});
    EXPECT_EQ(users.hoverRow(), std::nullopt);
    EXPECT_FALSE(users.hoverKey());
    EXPECT_EQ(posts.hoverRow(), 2);
    EXPECT_EQ(interaction.litEdges(), IdSet{uid(11)}) << "the edge leaving from that column, relationship or not";
    EXPECT_EQ(users.litColumns(), QSet<QString>());
    EXPECT_EQ(posts.litColumns(), columns({"name"}));

    // Entity 2 has three columns, rows 0 to 2, so row 7 matches no column and the lights of the
    // previous hover have to go out.
    interaction.updateEntityLights(CanvasInteraction::EntityHover{uid(2), 7, false});
    EXPECT_TRUE(interaction.litEdges().isEmpty()) << "a row out of range lights nothing";
    EXPECT_EQ(posts.litColumns(), QSet<QString>());
    // Clears the hover so that the lights checked below come from the selection alone.
    interaction.updateEntityLights(std::nullopt);

    // The selected edge lights when it is a relationship, through the model's edge selection.
    model->selectEdge(uid(10));
    EXPECT_EQ(interaction.litEdges(), IdSet{uid(10)});
    EXPECT_EQ(users.litColumns(), columns({"id"}));
    // The flow edge has neither columns nor cardinalities. Selecting it replaces the relationship,
    // so its lights must go out with nothing taking their place.
    model->selectEdge(uid(12));
    EXPECT_TRUE(interaction.litEdges().isEmpty());
    EXPECT_EQ(users.litColumns(), QSet<QString>());
}

} // namespace canvas_interaction_tests
