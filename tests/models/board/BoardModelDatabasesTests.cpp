// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModelDatabases.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_databases_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Builds boards that hold a database next to their nodes and checks edits to its content as well
// as the nodes that display it. A database lives in the board's own list and a node refers to it
// by id, so several nodes can show the same data. editDatabase returns an error on refusal and
// nothing on success, while addDatabase returns the new node's id or nothing.
Board withDatabase(const BoardDatabase& database, QList<BoardNode> nodes = {})
{
    Board b = board(std::move(nodes));
    b.databases.append(database);
    return b;
}

// Tests read the field and record ids from the returned value, because edits address both by id.
BoardDatabase tasks()
{
    DatabaseField state = DatabaseField::create(QStringLiteral("状態"), DatabaseField::Kind::select,
                                                {DatabaseOption::create(QStringLiteral("未着手"))});
    return BoardDatabase::create(QStringLiteral("タスク"), person, {state},
                                 {DatabaseRecord::create(QStringLiteral("一"))});
}

} // namespace

TEST(Databases, EditDatabaseIsOneStepOrTheChecksMessage)
{
    const BoardDatabase db = tasks();
    auto model = makeModel(withDatabase(db));
    const DatabaseRecord added = DatabaseRecord::create(QStringLiteral("二"));
    // An empty result means success here. The two edits go in as one list and must come out as one
    // activity, carrying the summary passed in.
    EXPECT_FALSE(editDatabase(*model, db.id, {DatabaseEdit::addRecord(added), DatabaseEdit::rename(QStringLiteral("課題"))},
                              QStringLiteral("DBを編集")));
    ASSERT_EQ(model->activities().size(), 1);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("DBを編集"));
    EXPECT_EQ(model->activities().last().author, person);
    const BoardDatabase* now = model->board().database(db.id);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->name, QStringLiteral("課題"));
    EXPECT_EQ(now->records.size(), 2);

    const struct {
        const char* name;
        QUuid database;
        QList<DatabaseEdit> edits;
        // An empty message leaves the wording unchecked for that row; the refusal itself and the
        // unchanged board are still tested.
        QString message;
    } refusals[] = {
        {"blank name", db.id, {DatabaseEdit::rename(QStringLiteral("   "))}, QStringLiteral("DBの名前を入力してください")},
        {"impossible date", db.id,
         {DatabaseEdit::addField(DatabaseField::create(QStringLiteral("期日"), DatabaseField::Kind::date)),
          DatabaseEdit::updateRecord(db.records[0].id, std::nullopt, {{QStringLiteral("x"), QStringLiteral("2025-02-30")}})},
         QString()},
        {"empty field name", db.id, {DatabaseEdit::renameField(db.fields[0].id, QString())},
         QStringLiteral("属性と選択肢の定義が正しくありません")},
    };
    for (const auto& c : refusals) {
        // Copied before each attempt, so that a list refused at a later edit can't leave an
        // earlier edit applied unnoticed.
        const Board before = model->board();
        const std::optional<BoardError> refusal = editDatabase(*model, c.database, c.edits, QStringLiteral("DBを編集"));
        ASSERT_TRUE(refusal) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(refusal->message(), c.message) << c.name;
        }
        EXPECT_EQ(model->board(), before) << c.name;
        // The one activity is the successful edit from above, so a refusal adds none.
        EXPECT_EQ(model->activities().size(), 1) << c.name;
    }
}

// The value must name an existing day and be zero padded: 2024-02-29 passes as a leap day,
// 2025-02-30 does not exist, and 2025-2-3 lacks its zeros. An empty value is accepted too.
TEST(Databases, DateValuesMustBeRealDays)
{
    BoardDatabase db = tasks();
    db.fields.append(DatabaseField::create(QStringLiteral("期日"), DatabaseField::Kind::date));
    // Record values are keyed by field id, not by the field's name.
    const QString due = db.fields.last().id;
    auto model = makeModel(withDatabase(db));
    const struct {
        const char* value;
        bool accepted;
    } cases[] = {{"2025-02-30", false}, {"2024-02-29", true}, {"", true}, {"2025-2-3", false}};
    for (const auto& c : cases) {
        const std::optional<BoardError> refusal = editDatabase(
            *model, db.id, {DatabaseEdit::updateRecord(db.records[0].id, std::nullopt, {{due, QString::fromUtf8(c.value)}})},
            QStringLiteral("DBを編集"));
        EXPECT_EQ(!refusal, c.accepted) << c.value;
        if (refusal) {
            EXPECT_EQ(refusal->message(), QStringLiteral("日付は実在する YYYY-MM-DD で入力してください")) << c.value;
        }
    }
}

// Without a source id, addDatabase creates an empty database together with the node that shows it.
// With one, it only adds another node for the existing data, so undo must treat the two cases
// differently.
TEST(Databases, AddDatabasePlacesANewDatabaseOrAnotherView)
{
    const BoardDatabase db = tasks();
    auto model = makeModel(withDatabase(db, {node(1)}));
    model->select(QList<QUuid>{id(1)});

    const std::optional<QUuid> first = addDatabase(*model, Point{120.5, -40});
    const std::optional<QUuid> second = addDatabase(*model, Point{0, 0});
    ASSERT_TRUE(first && second);
    // One database was there from the start, and each of the two calls adds its own.
    ASSERT_EQ(model->board().databases.size(), 3);
    const BoardNode& made = *model->board().node(*first);
    EXPECT_EQ(made.kind, NodeKind::database);
    // The point becomes the top left corner unchanged, including its fraction.
    EXPECT_EQ(made.frame, Rect(120.5, -40, 760, 420));
    EXPECT_EQ(made.author, person);
    EXPECT_FALSE(made.parent);
    EXPECT_EQ(made.stringProp(u"view"), QStringLiteral("table"));
    const std::optional<QUuid> shown = databaseID(made.props);
    ASSERT_TRUE(shown);
    const BoardDatabase* created = model->board().database(*shown);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, QStringLiteral("無題のデータベース"));
    EXPECT_TRUE(created->fields.isEmpty() && created->records.isEmpty());
    EXPECT_NE(databaseID(model->board().node(*second)->props), shown);
    EXPECT_EQ(model->selection(), QList<QUuid>{*second});
    EXPECT_EQ(summaries(model->activities()).last(), QStringLiteral("データベースを置く"));

    // Undo takes the node and its database away together.
    model->undo();
    EXPECT_FALSE(model->board().node(*second));
    EXPECT_EQ(model->board().databases.size(), 2);

    const std::optional<QUuid> view = addDatabase(*model, Point{892, 50}, db.id);
    ASSERT_TRUE(view);
    EXPECT_EQ(databaseID(model->board().node(*view)->props), db.id);
    EXPECT_FALSE(model->board().node(*view)->props.contains(u"row_field"));
    // Adding a view must not alter the source, so the whole database is compared with the original
    // value.
    EXPECT_EQ(*model->board().database(db.id), db);
    EXPECT_EQ(summaries(model->activities()).last(), QStringLiteral("同じデータの別表示を置く"));
    model->undo();
    EXPECT_FALSE(model->board().node(*view));
    // Undoing a view removes just the node, since the database was there before it.
    EXPECT_TRUE(model->board().database(db.id));

    // A source the board does not hold: nothing at all.
    model->select(QList<QUuid>{id(1)});
    const Board before = model->board();
    // The count is taken after the undos above, so the check doesn't depend on how undo affects
    // the list.
    const int steps = int(model->activities().size());
    EXPECT_FALSE(addDatabase(*model, Point{0, 0}, id(77)));
    // A point that is not finite is refused just like an unknown source.
    EXPECT_FALSE(addDatabase(*model, Point{qInf(), 0}));
    EXPECT_EQ(model->selection(), QList<QUuid>{id(1)});
    EXPECT_EQ(int(model->activities().size()), steps);
    EXPECT_EQ(model->board(), before);
}

} // namespace board_model_databases_tests
