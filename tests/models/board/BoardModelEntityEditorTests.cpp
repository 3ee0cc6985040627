// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelEntityTestSupport.h"

#include "models/board/BoardModelPlacement.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_entity_editor_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// One run of the row editor: the starting columns and field, the steps to play, and the state
// expected afterwards. The cases fill it by position, so the order of the fields matters.
struct ScriptCase {
    const char* name;
    QStringList columns;
    // Together with inserting, a number is the place where a new row opens rather than an existing
    // column: 1 on three columns opens it between the first and the second.
    std::optional<qint64> row; // where editing begins; none: the title
    bool inserting = false;
    QStringList script;
    // Written as focusOf prints it: "off", "title", "row 1 name", "row 1 type" or "new 1".
    QString focus;
    QStringList after;     // the columns afterwards
    // Empty when the script moves the focus without changing anything, which tells a plain walk
    // from a needless write.
    QStringList summaries; // the steps recorded
    // Last and with a default, so that cases which do not rename the table can leave it out.
    QString title = QStringLiteral("users");
};

// Plays one script on table 1 of a new board. The event loop runs after each key inside play, so
// moves put off until then have happened before the focus is read. The checks do not stop at a
// failure, so the remaining cases still run.
void check(const ScriptCase& c)
{
    auto model = makeModel(board({table(1, QStringLiteral("users"), c.columns)}));
    beginEntityEditing(*model, id(1), c.row, c.inserting);
    play(*model, 1, c.script);
    EXPECT_EQ(focusOf(*model, 1), c.focus) << c.name;
    EXPECT_EQ(columnLines(*model, 1), c.after) << c.name;
    EXPECT_EQ(summaries(model->activities()), c.summaries) << c.name;
    EXPECT_EQ(model->board().node(id(1))->title(), c.title) << c.name;
}

} // namespace

// Leaving a field is what writes it, whichever key does so. Unchanged text records no step, a
// blank existing row is removed by Return, and a blank new row disappears without a trace.
TEST(EntityEditor, KeyScriptsWalkTheFieldsAndWriteWhatWasTyped)
{
    const QStringList abc{"a int", "b int", "c int"};
    // For {"type:x int", "Up"} on a new row at 1, x becomes row 1, the old b and c move down to 2
    // and 3, and the focus lands on row 0. For {"type:", "Return"} on row 1, b is removed, c
    // becomes row 1, and the new row opens at 1 instead of 2. A line is compared after parsing, so
    // "id  uuid" with two spaces equals the stored column, whose key is kept because the line
    // names none.
    const QList<ScriptCase> cases{
        {"Return on an empty new row ends editing", {"id uuid pk"}, 1, true, {"Return"}, "off", {"id uuid pk"}, {}},
        {"Return on a row without typing opens a new row after it", {"id uuid pk", "name text"}, 0, false, {"Return"},
         "new 1", {"id uuid pk", "name text"}, {}},
        {"a cleared row and Return removes the column; the new row takes its place", {"a int", "b int", "c int"}, 1,
         false, {"type:", "Return"}, "new 1", {"a int", "c int"}, {"列「b」を消す"}},
        {"Down on an empty new row in the middle goes to the row that followed", abc, 1, true, {"Down"}, "row 1 name",
         abc, {}},
        {"a line naming no key keeps the primary key", {"id uuid pk"}, 0, false, {"type:key bigint", "Return"}, "new 1",
         {"key bigint pk"}, {"列「key」を書く"}},
        {"a line naming a key sets it", {"id uuid pk"}, 0, false, {"type:id uuid fk", "Down"}, "new 1",
         {"id uuid fk"}, {"列「id」を書く"}},
        {"the same line writes nothing", {"id uuid pk"}, 0, false, {"type:id  uuid", "Return"}, "new 1",
         {"id uuid pk"}, {}},
        {"Shift-Tab on row 0's name goes to the title", abc, 0, false, {"S-Tab"}, "title", abc, {}},
        {"Shift-Tab on a row's name goes to the type of the row above", abc, 2, false, {"S-Tab"}, "row 1 type", abc,
         {}},
        {"Tab goes name, type, next name; Shift-Tab back to the type", abc, 0, false, {"Tab", "Tab", "S-Tab", "S-Tab"},
         "row 0 name", abc, {}},
        {"a typed type field commits on Tab", abc, 0, false, {"Tab", "type:a text", "Tab"}, "row 1 name",
         {"a text", "b int", "c int"}, {"列「a」を書く"}},
        {"Up from row 0 and from the title stays on the title", abc, 0, false, {"Up", "Up"}, "title", abc, {}},
        {"Down from the last row opens a new row; Down again on it ends", abc, 2, false, {"Down", "Down"}, "off", abc,
         {}},
        {"title spaces are not written", abc, std::nullopt, false, {"type:   ", "Return"}, "row 0 name", abc, {}},
        {"a typed title is trimmed and written", {}, std::nullopt, false, {"type: posts \n", "Return"}, "new 0", {},
         {"テーブルの名前を「posts」に"}, QStringLiteral("posts")},
        {"Tab on the title of a table without columns opens a new row", {}, std::nullopt, false, {"Tab"}, "new 0", {},
         {}},
        {"a new row typed and confirmed becomes a column and the next new row opens", {}, std::nullopt, false,
         {"Return", "type:id uuid pk", "Return", "type:name text", "Return", "Return"}, "off",
         {"id uuid pk", "name text"}, {"列「id」を足す", "列「name」を足す"}},
        {"a new row between rows goes in at its place", abc, 1, true, {"type:x int", "Up"}, "row 0 name",
         {"a int", "x int", "b int", "c int"}, {"列「x」を足す"}},
        {"Option-Down moves the column and the focus follows", abc, 0, false, {"A-Down"}, "row 1 name",
         {"b int", "a int", "c int"}, {"列「a」を下へ"}},
        {"Option-Up on the first column does nothing", abc, 0, false, {"A-Up"}, "row 0 name", abc, {}},
        {"Option-Down on the last column does nothing", abc, 2, false, {"A-Down"}, "row 2 name", abc, {}},
        {"Option-arrows on a new row do nothing", abc, 1, true, {"A-Up"}, "new 1", abc, {}},
        {"typed text is written before the move, as its own step", abc, 1, false, {"type:x int", "A-Up"}, "row 0 name",
         {"x int", "a int", "c int"}, {"列「x」を書く", "列「x」を上へ"}},
        {"a cleared row moves unchanged and its text is dropped", abc, 1, false, {"type:", "A-Down"}, "row 2 name",
         {"a int", "c int", "b int"}, {"列「b」を下へ"}},
        {"Backspace in an empty row 0 removes it and goes to the title", abc, 0, false, {"type:", "Delete"}, "title",
         {"b int", "c int"}, {"列「a」を消す"}},
        {"Backspace in an empty new row goes up without a change", abc, 2, true, {"Delete"}, "row 1 name", abc, {}},
        {"Backspace in an empty type field goes to the name", abc, 0, false, {"type:a", "Tab", "Delete"}, "row 0 name",
         abc, {}},
        {"keys with Command or marked text stay with the text field", abc, 0, false, {"C-Return", "M-Return", "M-Tab"},
         "row 0 name", abc, {}},
    };
    for (const ScriptCase& c : cases)
        check(c);
}

// The flag tells the text field whether to handle the key itself: false leaves the key to it.
TEST(EntityEditor, KeysReportWhetherTheyWereConsumed)
{
    auto model = makeModel(board({table(1, QStringLiteral("t"), {"id uuid pk"})}));
    beginEntityEditing(*model, id(1), 0, false);
    // Backspace in a field with text edits the text; with an empty type part it leaves it.
    EXPECT_EQ(play(*model, 1, {"type:id uuid", "Tab", "Delete"}), (QList<bool>{true, false}));
    // The focus is still on the type, and the draft "id" has none. The first Delete therefore
    // moves to the name; the second finds "id" there and is not consumed.
    EXPECT_EQ(play(*model, 1, {"type:id", "Delete", "Delete"}), (QList<bool>{true, false}));
    // Command and marked text turn off keys the editor would otherwise take, and Left is not one
    // of its keys.
    EXPECT_EQ(play(*model, 1, {"C-Return", "M-Delete", "Left"}), (QList<bool>{false, false, false}));
    // Return, Tab and the arrows run after the key event, not during it.
    EntityKeyPress down;
    down.key = QStringLiteral("Down");
    // Called directly because play would run the event loop before the focus could be checked. The
    // key is reported as consumed while the focus has not moved yet.
    EXPECT_TRUE(entityKey(*model, id(1), down));
    EXPECT_EQ(focusOf(*model, 1), "row 0 name");
    // Runs the postponed move; row 0 is the last column, so Down opens a new row at 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(focusOf(*model, 1), "new 1");
}

TEST(EntityEditor, RowsAndFieldTextShowTheNewRowAndTheDraft)
{
    auto model = makeModel(board({table(1, QStringLiteral("users"), {"id uuid pk", "name text?"})}));
    NodeState& state = *model->state(id(1));
    beginEntityEditing(*model, id(1), std::nullopt, false);
    EXPECT_EQ(entityFieldText(state), QStringLiteral("users"));
    // The title adds no row, so the table needs no larger frame while it is edited.
    EXPECT_EQ(state.previewFrame(), std::nullopt);
    beginEntityEditing(*model, id(1), 1, false);
    // With no draft the field shows the stored column as a full line, including the "?".
    EXPECT_EQ(entityFieldText(state), QStringLiteral("name text?"));
    // Replaces the type part of the line and keeps the name, so "name text?" becomes "name
    // varchar(20)". It changes the draft; the column is written on leaving the row.
    setEntityDraftType(*model, id(1), QStringLiteral("varchar(20)"));
    EXPECT_EQ(state.draft(), QStringLiteral("name varchar(20)"));

    beginEntityEditing(*model, id(1), 9, true); // leaves the row: the chip's type is written
    EXPECT_EQ(columnLines(*model, 1), (QStringList{"id uuid pk", "name varchar(20)"}));
    const QList<std::optional<EntityColumn>> rows = entityRows(state);
    // Two stored columns plus the row being inserted. Position 9 is past the end and is brought
    // back to 2.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(rows[2]); // the new row, held to the end
    EXPECT_EQ(entityFieldText(state), QString());
    const Rect frame = model->board().node(id(1))->frame;
    // The preview is one row of 26 taller than the frame on the board, which itself does not
    // change until a column is written.
    EXPECT_EQ(state.previewFrame(), Rect(frame.origin, Size{frame.width(), frame.height() + 26}));

    setEntityDraftType(*model, id(1), QStringLiteral("int")); // no name yet
    // The leading space keeps the place of the missing name, so the type is not read as one.
    EXPECT_EQ(state.draft(), QStringLiteral(" int"));
    beginEntityEditing(*model, id(1), std::nullopt, false);
    setEntityDraftType(*model, id(1), QStringLiteral("int")); // the title takes no type
    // Moving to the title has also dropped the " int" draft of the nameless row.
    EXPECT_EQ(state.draft(), std::nullopt);
}

TEST(EntityEditor, EndingTheEditCommitsAndOperationsNeedAnOpenTable)
{
    auto model = makeModel(board({table(1, QStringLiteral("t"), {"a int"}), node(2, NodeKind::note)}));
    beginEntityEditing(*model, id(2), std::nullopt, false); // not a table
    // Asking to edit a note opens nothing.
    EXPECT_EQ(model->interaction()->editingID(), std::nullopt);
    // Closed tables ignore the editor's keys.
    entityReturn(*model, id(1));
    entityStep(*model, id(1), 1);
    entityTab(*model, id(1), false);
    // Not consumed, since no field of this table is open.
    EXPECT_FALSE(entityDeleteBackward(*model, id(1)));
    moveEntityColumn(*model, id(1), 1);
    EXPECT_TRUE(model->activities().isEmpty());

    beginEntityEditing(*model, id(1), 0, false);
    // Opening the editor also selects the table.
    EXPECT_EQ(model->selection(), QList<QUuid>{id(1)});
    setDraft(*model, id(1), QStringLiteral("b text"));
    // Ending the edit writes the pending draft first and then clears it, so typed text is not lost
    // when the editor closes without Return.
    model->interaction()->endEditing();
    EXPECT_EQ(columnLines(*model, 1), QStringList{"b text"});
    EXPECT_EQ(focusOf(*model, 1), "off");
    EXPECT_EQ(model->state(id(1))->draft(), std::nullopt);

    // A final commit of a blank row removes the column.
    beginEntityEditing(*model, id(1), 0, false);
    setDraft(*model, id(1), QStringLiteral(" "));
    model->interaction()->endEditing();
    EXPECT_EQ(columnLines(*model, 1), QStringList{});
    // The two edits are separate steps. The first carries the new name b, not the old a, and the
    // removal uses the stored name because the draft was blank.
    EXPECT_EQ(summaries(model->activities()), (QStringList{"列「b」を書く", "列「b」を消す"}));
}

TEST(EntityEditor, AddEntityCentresTheTableAndOpensItsTitle)
{
    // Covers the point used below, so the new table should become a child of this frame.
    auto model = makeModel(board({frame(9, std::nullopt, Rect(-500, -500, 1000, 1000))}));
    const auto placed = addEntity(*model, Point{100, 100}, QStringLiteral("orders"), columnsOf({"id uuid pk", "n int"}));
    ASSERT_TRUE(placed);
    const BoardNode& node = *model->board().node(*placed);
    const Size size = EntityMetrics::size(node.props);
    // The point is the centre, not the corner: with a size of 200 × 94 the origin is (100 - 100,
    // 100 - 47) = (0, 53).
    EXPECT_EQ(node.frame, Rect(100 - size.width / 2, 100 - size.height / 2, size.width, size.height));
    EXPECT_EQ(size, (Size{200, 94}));
    EXPECT_EQ(node.parent, id(9));
    EXPECT_EQ(node.author, person);
    EXPECT_EQ(summaries(model->activities()), QStringList{"テーブルを置く"});
    EXPECT_EQ(model->selection(), QList<QUuid>{*placed});
    EXPECT_EQ(model->interaction()->editingID(), *placed);
    // No row while editing means that the title field is open.
    EXPECT_EQ(model->state(*placed)->editingRow(), std::nullopt);

    // A NaN coordinate is refused before anything is recorded, so the step count stays at 1.
    EXPECT_FALSE(addEntity(*model, Point{qQNaN(), 0}, QString(), {}));
    EXPECT_EQ(model->activities().size(), 1);
}

TEST(EntityColumns, RemovingAndRenamingRepointOnlyThisTablesRelationEnds)
{
    auto makeEdge = [](unsigned n, unsigned from, unsigned to, std::optional<QString> fromColumn,
                       std::optional<QString> toColumn) {
        BoardEdge e = edge(n, from, to);
        e.fromColumn = std::move(fromColumn);
        e.toColumn = std::move(toColumn);
        e.fromEnd = Cardinality::zeroOrMany; // a line from a table to itself must be a relation
        e.toEnd = Cardinality::one;
        return e;
    };
    // All three tables have a column called a, so matching by name alone would touch too much. The
    // edges cover table 1 as the from side, as the to side, not at all, on both sides, and through
    // its other column b.
    const Board start = board({table(1, QStringLiteral("N"), {"a int", "b int"}), table(2, QStringLiteral("M"), {"a int"}),
                               table(3, QStringLiteral("K"), {"a int"})},
                              {makeEdge(10, 1, 2, "a", "a"), makeEdge(11, 2, 1, "a", "a"), makeEdge(12, 2, 3, "a", "a"),
                               makeEdge(13, 1, 1, "a", "a"), makeEdge(14, 1, 2, "b", std::nullopt)});
    auto ends = [](const BoardModel& model) {
        QStringList out;
        for (const BoardEdge& e : model.board().edges)
            out.append(e.fromColumn.value_or("-") + u'>' + e.toColumn.value_or("-"));
        return out;
    };
    {
        auto model = makeModel(start);
        // The relations survive the loss of their column; just the ends that named table 1's a
        // become unset. Edge 12 keeps "a>a" because it joins tables 2 and 3, and edge 14 keeps b.
        removeEntityColumn(*model, id(1), 0);
        EXPECT_EQ(columnLines(*model, 1), QStringList{"b int"});
        EXPECT_EQ(ends(*model), (QStringList{"->a", "a>-", "a>a", "->-", "b>-"}));
        EXPECT_EQ(summaries(model->activities()), QStringList{"列「a」を消す"});
        model->undo();
        EXPECT_EQ(model->board().edges, start.edges); // one step
    }
    {
        auto model = makeModel(start);
        beginEntityEditing(*model, id(1), 0, false);
        // Typing a new name over the old one counts as a rename, so the same four ends that a
        // removal would clear now read z. Column and edges change in one step.
        play(*model, 1, {"type:z int", "Return"});
        EXPECT_EQ(ends(*model), (QStringList{"z>a", "a>z", "a>a", "z>z", "b>-"}));
        EXPECT_EQ(model->activities().size(), 1);
    }
    {
        auto model = makeModel(start);
        // Rows past the end, a negative row and an absent table are ignored without a step. For
        // the key cycle, 2 is the first row outside a table of two columns.
        removeEntityColumn(*model, id(1), 5);
        removeEntityColumn(*model, id(1), -1);
        removeEntityColumn(*model, id(99), 0);
        cycleEntityKey(*model, id(1), 2);
        EXPECT_TRUE(model->activities().isEmpty());
        removeEntityColumn(*model, id(2), 0); // the only column
        EXPECT_EQ(columnLines(*model, 2), QStringList{});
        // Removing the last column leaves an empty array under "columns" rather than dropping the
        // property.
        EXPECT_TRUE(model->board().node(id(2))->props.find(u"columns")->isArray());
    }
}

TEST(EntityColumns, KeyClicksCycleThroughPrimaryAndForeignKey)
{
    auto model = makeModel(board({table(1, QStringLiteral("t"), {"a int"})}));
    QStringList seen;
    // Three clicks go once round: no key, pk, fk, and back to no key.
    for (int i = 0; i < 3; ++i) {
        cycleEntityKey(*model, id(1), 0);
        seen.append(columnLines(*model, 1).first());
    }
    EXPECT_EQ(seen, (QStringList{"a int pk", "a int fk", "a int"}));
    // Each click is its own step, named after the key it has just set or taken away.
    EXPECT_EQ(summaries(model->activities()), (QStringList{"「a」を主キーに", "「a」を外部キーに", "「a」の鍵を外す"}));
}

} // namespace board_model_entity_editor_tests
