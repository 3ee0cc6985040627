// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelEntityTestSupport.h"

#include "domain/export/ERSchemaExport.h"
#include "models/board/BoardModelClipboard.h"
#include "models/board/BoardModelConnect.h"
#include "models/board/BoardModelDiagrams.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_modeler_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// The last edge counts as the new one when the list has grown by exactly one; no change, or two
// added edges, gives null. The pointer refers into the model's own edge list, so read it before
// the next change to the model, such as the undo that closes a case.
const BoardEdge* onlyNewEdge(const BoardModel& model, const Board& before)
{
    if (model.board().edges.size() != before.edges.size() + 1)
        return nullptr;
    return &model.board().edges.last();
}

// Flattens a relation to "fromColumn>toColumn fromEnd:toEnd", so one comparison covers four
// fields. A missing column prints as "-" and an unset end as "?": a key user_id pointing at id
// reads "user_id>id 0..N:1", and an edge with nothing set reads "->- ?:?".
QString endsOf(const BoardEdge& e)
{
    return e.fromColumn.value_or("-") + u'>' + e.toColumn.value_or("-") + u' ' +
           (e.fromEnd ? label(*e.fromEnd) : QStringLiteral("?")) + u':' + (e.toEnd ? label(*e.toEnd) : QStringLiteral("?"));
}

} // namespace

// The from table is the child, whose plain column gains the fk mark, and the to table is the
// parent. The mark and the edge must land in one step, so that a single undo takes both back.
TEST(EntityRelations, ConnectingNamesColumnsAndMarksTheForeignKey)
{
    // In users the primary key sits in row 1, so falling back to the key can be told apart from
    // falling back to row 0. The tags table has no key at all, and node 4 is there to be refused.
    const Board start = board({table(1, QStringLiteral("posts"), {"id uuid pk", "user_id uuid", "title text"}),
                               table(2, QStringLiteral("users"), {"name text", "id uuid pk"}),
                               table(3, QStringLiteral("tags"), {"label text"}), node(4, NodeKind::note)});
    const struct {
        const char* name;
        unsigned from;
        // Rows count from zero. posts has rows 0 to 2, so 7 is treated like no row: the relation
        // is still made, but without a from column and without marking a key.
        std::optional<qint64> fromRow;
        unsigned to;
        // With no row the parent's primary key stands in: users gives "id", while tags has none
        // and the relation ends at "-". A given row wins over the key, so row 0 of users gives
        // "name".
        std::optional<qint64> toRow;
        std::optional<QString> ends; // none: nothing connected
        // Compared with table 1 in all cases, including the one whose from table is 99, to show
        // that a refused connection leaves posts alone.
        QStringList childColumns;
    } cases[] = {
        {"plain column becomes a foreign key", 1, 1, 2, std::nullopt, "user_id>id 0..N:1",
         {"id uuid pk", "user_id uuid fk", "title text"}},
        {"a primary key stays one", 1, 0, 2, 0, "id>name 0..N:1", {"id uuid pk", "user_id uuid", "title text"}},
        {"no parent row and no primary key: the whole table", 1, 2, 3, std::nullopt, "title>- 0..N:1",
         {"id uuid pk", "user_id uuid", "title text fk"}},
        {"no child row leaves the columns alone", 1, std::nullopt, 2, 1, "->id 0..N:1",
         {"id uuid pk", "user_id uuid", "title text"}},
        {"rows outside count as none", 1, 7, 2, -1, "->id 0..N:1", {"id uuid pk", "user_id uuid", "title text"}},
        {"a table to itself", 1, 1, 1, std::nullopt, "user_id>id 0..N:1", {"id uuid pk", "user_id uuid fk", "title text"}},
        {"a note is no table", 1, 1, 4, std::nullopt, std::nullopt, {"id uuid pk", "user_id uuid", "title text"}},
        {"a missing table", 99, 1, 2, std::nullopt, std::nullopt, {"id uuid pk", "user_id uuid", "title text"}},
    };
    for (const auto& c : cases) {
        // A new model for each case keeps the activity list and the undo stack free of earlier
        // cases.
        auto model = makeModel(start);
        connectEntities(*model, id(c.from), c.fromRow, id(c.to), c.toRow);
        EXPECT_EQ(columnLines(*model, 1), c.childColumns) << c.name;
        if (!c.ends) {
            EXPECT_TRUE(model->activities().isEmpty()) << c.name;
            continue;
        }
        const BoardEdge* e = onlyNewEdge(*model, start);
        // Stops the whole test, not just this case, because the lines below dereference the
        // pointer.
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(endsOf(*e), *c.ends) << c.name;
        EXPECT_EQ(e->kind, EdgeKind::relation) << c.name;
        EXPECT_EQ(e->author, person) << c.name;
        // A new relation starts plain; the check fails if any one of these five fields is set.
        EXPECT_FALSE(e->label || e->route || e->fromSide || e->color || e->arrow) << c.name;
        EXPECT_EQ(summaries(model->activities()), QStringList{"関係をつなぐ"}) << c.name;
        EXPECT_EQ(model->selectedEdgeID(), e->id) << c.name;
        model->undo();
        EXPECT_EQ(model->board().nodes, start.nodes) << c.name; // the key goes back in the same step
    }
}

TEST(EntityRelations, ConnectingTheSameColumnsTwiceSelectsTheFirst)
{
    auto model = makeModel(board({table(1, "a", {"x int"}), table(2, "b", {"id int pk"})}));
    connectEntities(*model, id(1), 0, id(2), std::nullopt);
    const QUuid first = model->board().edges.first().id;
    // Clears the selection left by the first connection, so the final check can succeed only if
    // the second call selects the edge again.
    model->selectEdge(std::nullopt);
    // Row 0 is named here, while the first call left it to the primary key. Both resolve to "id",
    // so the pair counts as the same relation and no edge or step is added.
    connectEntities(*model, id(1), 0, id(2), 0);
    EXPECT_EQ(model->board().edges.size(), 1);
    EXPECT_EQ(model->activities().size(), 1);
    EXPECT_EQ(model->selectedEdgeID(), first);
}

TEST(EntityRelations, EndsAreSetAndSwappedOnlyWhenTheyChange)
{
    BoardEdge bare = edge(10, 1, 2);
    auto model = makeModel(board({table(1, "a", {}), table(2, "b", {})}, {bare}));
    // The flag picks the end: true is the from end, false the to end.
    setEdgeEnd(*model, id(10), true, Cardinality::one); // an unset end always takes it
    setEdgeEnd(*model, id(10), true, Cardinality::one);
    setEdgeEnd(*model, id(10), false, Cardinality::zeroOrOne);
    setEdgeEnd(*model, id(10), false, Cardinality::many);
    // No edge has this id, so the call is ignored, as is the swap of edge 99 below. Seven calls in
    // this block therefore leave four steps.
    setEdgeEnd(*model, id(99), false, Cardinality::many);
    swapEdgeEnds(*model, id(10));
    swapEdgeEnds(*model, id(99));
    EXPECT_EQ(summaries(model->activities()),
              (QStringList{"多重度を1に", "多重度を0..1に", "多重度を1..Nに", "多重度を入れ替える"}));
    // Before the swap the from end was 1 and the to end 1..N; afterwards they read 1..N:1. The
    // columns were unset and stay "-".
    EXPECT_EQ(endsOf(model->board().edges.first()), "->- 1..N:1");

    auto unset = makeModel(board({table(1, "a", {}), table(2, "b", {})}, {bare}));
    swapEdgeEnds(*unset, id(10)); // recorded even when nothing differs
    EXPECT_EQ(summaries(unset->activities()), QStringList{"多重度を入れ替える"});
}

TEST(EntityRelations, AReferencingTableIsNamedAfterItsParentAndPlacedBesideIt)
{
    const struct {
        const char* name;
        QString title;
        QStringList columns;
        EdgeSide side;
        // Built from the parent's title without its plural s, then "_" and the primary key's name:
        // users with id gives user_id, ss with code gives ss_code. An empty title becomes
        // "parent", and a parent without a key contributes "id". The s is cut from three letters
        // up, so bus turns into bu_id.
        QString foreignKey;
        // None when the parent has no primary key to point at; the foreign key column is still
        // made.
        std::optional<QString> toColumn;
        // The gap is 40 and the new table measures 200 × 94. Right is 1000 + 200 + 40 = 1240,
        // bottom 1000 + 120 + 40 = 1160, left 1000 - 40 - 200 = 760 and top 1000 - 40 - 94 = 866.
        Point origin; // of the new table; the parent is at (1000, 1000), 200 × 120
    } cases[] = {
        {"users with id", "users", {"name text", "id uuid pk"}, EdgeSide::right, "user_id", "id", {1240, 1000}},
        {"untitled without key", "", {"n int"}, EdgeSide::bottom, "parent_id", std::nullopt, {1000, 1160}},
        {"two letters keep their s", "ss", {"code text pk"}, EdgeSide::left, "ss_code", "code", {760, 1000}},
        {"three letters lose it", "bus", {}, EdgeSide::top, "bu_id", std::nullopt, {1000, 1000 - 40 - 94}},
    };
    for (const auto& c : cases) {
        Board b = board({frame(9, std::nullopt, Rect(0, 0, 3000, 3000)),
                         table(1, c.title, c.columns, Rect(1000, 1000, 200, 120))});
        // The table helper creates nodes without a parent, so the frame is assigned here. Index 1
        // is the table because the frame comes first in the list; the new table must end up in the
        // same frame.
        b.nodes[1].parent = id(9);
        auto model = makeModel(b);
        const auto made = addReferencingEntity(*model, id(1), c.side, 40);
        ASSERT_TRUE(made) << c.name;
        const BoardNode& child = *model->board().node(*made);
        EXPECT_EQ(child.title(), QString()) << c.name;
        EXPECT_EQ(linesOf(EntityMetrics::columns(child.props)), (QStringList{"id uuid pk", c.foreignKey + " uuid fk"}))
            << c.name;
        EXPECT_EQ(child.frame.origin, c.origin) << c.name;
        EXPECT_EQ(child.parent, id(9)) << c.name;
        const BoardEdge& e = model->board().edges.last();
        // The new table holds the foreign key, so the relation runs from it to the table it was
        // made from.
        EXPECT_EQ(e.from, *made) << c.name;
        EXPECT_EQ(e.to, id(1)) << c.name;
        EXPECT_EQ(e.fromColumn, c.foreignKey) << c.name;
        EXPECT_EQ(e.toColumn, c.toColumn) << c.name;
        EXPECT_EQ(summaries(model->activities()), QStringList{"テーブルを足してつなぐ"}) << c.name;
        EXPECT_EQ(model->interaction()->editingID(), *made) << c.name;
        // Editing is open with no row, which means the title field: the new table is untitled and
        // waits for a name.
        EXPECT_EQ(model->state(*made)->editingRow(), std::nullopt) << c.name;
    }
    auto model = makeModel(board({node(1, NodeKind::note)}));
    // A note cannot be referenced, and node 2 does not exist; both give no id.
    EXPECT_FALSE(addReferencingEntity(*model, id(1), EdgeSide::right, 40));
    EXPECT_FALSE(addReferencingEntity(*model, id(2), EdgeSide::right, 40));
}

TEST(EntityRelations, TheNextNodeHandleOfATableAddsAReferencingTable)
{
    auto model = makeModel(board({table(1, "orders", {"id uuid pk"}, Rect(0, 0, 200, 68))}));
    const auto made = addNextNode(*model, id(1), EdgeSide::right, 60);
    ASSERT_TRUE(made);
    // Parent width 200 plus the gap of 60, on the parent's top line.
    EXPECT_EQ(model->board().node(*made)->frame.origin, (Point{260, 0}));
    EXPECT_EQ(columnLines(*model, 1), QStringList{"id uuid pk"});
    EXPECT_EQ(model->board().edges.last().fromColumn, QStringLiteral("order_id"));
    EXPECT_EQ(summaries(model->activities()), QStringList{"テーブルを足してつなぐ"});
}

TEST(EntityRelations, TheStarterDiagramIsTwoRelatedTables)
{
    for (const bool byMode : {false, true}) {
        auto model = makeModel(board());
        // The point is the middle of the rectangle used by the other call, so both ways must put
        // the first table at (0, 0) and produce the same diagram.
        const auto first = byMode ? addMode(*model, BoardMode::er, Point{160, 80})
                                  : addERDiagram(*model, Rect(0, 0, 320, 160));
        ASSERT_TRUE(first) << byMode;
        const QList<BoardNode>& nodes = model->board().nodes;
        // Must hold before the list is indexed below.
        ASSERT_EQ(nodes.size(), 2);
        EXPECT_EQ(nodes[0].id, *first);
        EXPECT_EQ(nodes[0].title(), "users");
        EXPECT_EQ(linesOf(EntityMetrics::columns(nodes[0].props)), (QStringList{"id uuid pk", "name text"}));
        EXPECT_EQ(nodes[0].frame.origin, (Point{0, 0}));
        EXPECT_EQ(nodes[1].title(), "posts");
        EXPECT_EQ(linesOf(EntityMetrics::columns(nodes[1].props)),
                  (QStringList{"id uuid pk", "user_id uuid fk", "title text"}));
        // The second table's offset follows the first one's real width plus 120, so a change in
        // table metrics does not break this check.
        EXPECT_EQ(nodes[1].frame.origin, (Point{nodes[0].frame.width() + 120, 0}));
        ASSERT_EQ(model->board().edges.size(), 1);
        const BoardEdge& e = model->board().edges.first();
        EXPECT_EQ(e.from, nodes[1].id);
        EXPECT_EQ(endsOf(e), "user_id>id 0..N:1");
        // Two tables and their relation are one step, which is why the single undo below empties
        // the board.
        EXPECT_EQ(summaries(model->activities()), QStringList{"ER 図を置く"});
        EXPECT_EQ(model->interaction()->editingID(), *first);
        model->undo();
        EXPECT_TRUE(model->board().nodes.isEmpty());
    }
    auto model = makeModel(board());
    // A rectangle that is not finite is refused.
    EXPECT_FALSE(addERDiagram(*model, Rect(qInf(), 0, 10, 10)));
}

TEST(EntityRelations, DoubleClickInAnERFrameAddsATableWithAnID)
{
    BoardNode erFrame = frame(9, std::nullopt, Rect(0, 0, 800, 600));
    // The mode is what makes a double click add a table here; the layout means the frame, not the
    // click, decides the position.
    erFrame.props.insert("mode", "er");
    erFrame.props.insert("layout", "graph");
    auto model = makeModel(board({erFrame}));
    const auto made = addByDoubleClick(*model, id(9), Point{400, 300});
    ASSERT_TRUE(made);
    const BoardNode& t = *model->board().node(*made);
    EXPECT_TRUE(t.frame.intersects(Rect(0, 0, 800, 600))); // the frame's layout places it
    EXPECT_EQ(t.parent, id(9));
    EXPECT_EQ(linesOf(EntityMetrics::columns(t.props)), QStringList{"id uuid pk"});
    EXPECT_EQ(summaries(model->activities()), QStringList{"テーブルを置く"});
    // A point with a NaN coordinate adds nothing.
    EXPECT_FALSE(addByDoubleClick(*model, id(9), Point{qQNaN(), 0}));
    // Other modes keep their own plans.
    auto flow = makeModel(board());
    EXPECT_TRUE(addDiagram(*flow, BoardMode::flowchart, Rect(0, 0, 320, 160)));
    EXPECT_EQ(flow->board().nodes.first().kind, NodeKind::shape);
}

TEST(EntityRelations, ArrangingLaysTablesOutAlongTheirRelations)
{
    // posts references users: users goes to the left.
    const Board start = board({table(1, "posts", {}, Rect(500, 300, 200, 68)), table(2, "users", {}, Rect(100, 100, 200, 68)),
                               node(3, NodeKind::note, std::nullopt, Rect(0, 0, 50, 50))},
                              {edge(10, 1, 2)});
    auto model = makeModel(start);
    // The note and the repeated id are dropped from the list, leaving two tables to arrange.
    arrangeEntities(*model, {id(1), id(3), id(2), id(1)});
    // The referenced table comes first, at the top-left corner of the area the two tables covered:
    // the smaller x and y are both 100. The other one follows 140 to its right, at 440.
    EXPECT_EQ(model->board().node(id(2))->frame.origin, (Point{100, 100}));
    EXPECT_EQ(model->board().node(id(1))->frame.origin, (Point{100 + 200 + 140, 100}));
    EXPECT_EQ(model->board().node(id(3))->frame.origin, (Point{0, 0}));
    EXPECT_EQ(summaries(model->activities()), QStringList{"テーブルを関係に沿って並べる"});
    arrangeEntities(*model, {id(1), id(2)}); // already in place
    EXPECT_EQ(model->activities().size(), 1);

    auto single = makeModel(start);
    // Fewer than two different tables leave nothing to arrange: a table with a note, one table
    // named twice, and an empty list record no step.
    arrangeEntities(*single, {id(1), id(3)});
    arrangeEntities(*single, {id(1), id(1)});
    arrangeEntities(*single, {});
    EXPECT_TRUE(single->activities().isEmpty());
}

TEST(EntitySchema, CopyWritesTheSelectedTablesAsText)
{
    BoardEdge fk = edge(10, 1, 2);
    fk.fromColumn = "user_id";
    fk.toColumn = "id";
    fk.fromEnd = Cardinality::zeroOrMany;
    fk.toEnd = Cardinality::one;
    auto model = makeModel(board({table(1, "posts", {"id uuid pk", "user_id uuid fk"}), table(2, "users", {"id uuid pk"}),
                                  node(3, NodeKind::note)},
                                 {fk}));
    // Known text on the clipboard shows that a selection without tables leaves it untouched and
    // gives no notice.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    model->select(QList<QUuid>{id(3)});
    copySchema(*model, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(model->notice(), std::nullopt);

    // Selected out of board order, with a note in between. The text must follow the selection,
    // users before posts, and skip the note.
    model->select(QList<QUuid>{id(2), id(3), id(1)});
    copySchema(*model, false);
    const QString sql = QGuiApplication::clipboard()->text();
    // Comparing with the generator's own result checks which tables are passed and in what order,
    // not the SQL wording.
    EXPECT_EQ(sql, ERSchema::sql({*model->board().node(id(2)), *model->board().node(id(1))}, model->board().edges));
    EXPECT_TRUE(sql.contains(u"users") && sql.contains(u"posts"));
    EXPECT_EQ(model->notice(), QStringLiteral("SQL としてコピーしました"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(pasteboardType()));

    copySchema(*model, true);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"erDiagram"));
    EXPECT_EQ(model->notice(), QStringLiteral("Mermaid としてコピーしました"));
    // Copying changes nothing on the board, so there is no step to undo.
    EXPECT_TRUE(model->activities().isEmpty());
}

TEST(EntitySchema, PlacingASchemaLaysItOutAroundThePoint)
{
    // The result is dereferenced at once, so the texts used here must be ones the parser accepts.
    auto parse = [](const char* sql) { return *ERSchema::parseSQL(QString::fromUtf8(sql)); };
    const struct {
        const char* name;
        const char* sql;
        QStringList titles; // placed, in order
        // In the form of endsOf. A nullable key gives the parent end 0..1 and a "not null" key
        // gives 1, so author and editor differ in that part alone.
        QStringList relations;
    } cases[] = {
        {"one table", "create table users (id uuid primary key, name text);", {"users"}, {}},
        {"nullable and required keys (a column without not null is nullable)",
         "create table users (id uuid primary key);\n"
         "create table posts (id uuid primary key, author uuid references users(id), editor uuid not null references users);",
         {"users", "posts"},
         {"author>id 0..N:0..1", "editor>id 0..N:1"}},
        {"a referenced table without a primary key",
         "create table tags (label text);\ncreate table posts (tag text references tags);", {"tags", "posts"},
         {"tag>- 0..N:0..1"}},
        {"a key to a table not in the text is skipped", "create table posts (u uuid references users(id));",
         {"posts"}, {}},
        {"a repeated name places the later table once",
         "create table t (a int references u);\ncreate table u (id int primary key);\n"
         "create table t (b int references u);",
         {"u", "t"}, {"b>id 0..N:0..1"}},
    };
    for (const auto& c : cases) {
        auto model = makeModel(board());
        // The returned ids are in the order of placing. For the repeated name the first t is
        // replaced by the last: three statements give u and t, and only the key b remains.
        const QList<QUuid> placed = addSchema(*model, parse(c.sql), Point{1000, 500});
        QStringList titles;
        // Grows to the union of the placed frames; it stays unset if nothing was placed, which the
        // assertion after the loop catches.
        std::optional<Rect> bounds;
        for (const QUuid& t : placed) {
            const BoardNode& n = *model->board().node(t);
            titles.append(n.title());
            EXPECT_EQ(n.parent, std::nullopt) << c.name;
            bounds = bounds ? bounds->united(n.frame) : n.frame;
        }
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_EQ(model->board().nodes.size(), placed.size()) << c.name;
        ASSERT_TRUE(bounds) << c.name;
        // The group as a whole is centred on the point, whether it holds one table or two.
        EXPECT_EQ(bounds->center(), (Point{1000, 500})) << c.name;
        QStringList relations;
        for (const BoardEdge& e : model->board().edges)
            relations.append(endsOf(e));
        EXPECT_EQ(relations, c.relations) << c.name;
        EXPECT_EQ(model->selection(), placed) << c.name;
        EXPECT_EQ(summaries(model->activities()),
                  QStringList{QStringLiteral("SQL から ER 図を置く（テーブル %1）").arg(placed.size())})
            << c.name;
        // Counts the relations really made: a key to an absent table is left out, so that case
        // reports 1 table and 0 relations.
        EXPECT_EQ(model->notice(),
                  QStringLiteral("SQL からテーブル %1・関係 %2 を置きました").arg(placed.size()).arg(relations.size()))
            << c.name;
    }
    auto model = makeModel(board());
    // An infinite coordinate refuses the whole schema, even though the text itself parses.
    EXPECT_TRUE(addSchema(*model, parse("create table a (x int);"), Point{qInf(), 0}).isEmpty());
    EXPECT_TRUE(model->board().nodes.isEmpty());
}

} // namespace board_modeler_tests
