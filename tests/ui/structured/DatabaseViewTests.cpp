// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseCardLayout.h"
#include "ui/structured/DatabaseView.h"

#include "models/board/BoardModelTestSupport.h"

#include "domain/core/Uuid.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace database_view_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// One board with a three-field database shown by node 1, and the view under test. The view works
// on model and card by reference, so it is declared last and destroyed first. Tests set card as
// the widget would and read errors and pending state back from it.
struct Fixture {
    // The database as first built. Edits go to the model's board and do not reach this copy; use
    // now() to see them.
    BoardDatabase db;
    QString state, due, note;   // field ids
    QString todo, doing;        // option ids of state
    std::unique_ptr<BoardModel> model;
    DatabaseCardState card;
    std::unique_ptr<DatabaseView> view;

    explicit Fixture(JSONObject extraProps = {}, bool secondView = false)
    {
        DatabaseField status = DatabaseField::create(QStringLiteral("状態"), DatabaseField::Kind::select,
                                                     {DatabaseOption::create(QStringLiteral("未着手")),
                                                      DatabaseOption::create(QStringLiteral("Doing"))});
        DatabaseField date = DatabaseField::create(QStringLiteral("期日"), DatabaseField::Kind::date);
        DatabaseField text = DatabaseField::create(QStringLiteral("メモ"), DatabaseField::Kind::text);
        state = status.id;
        due = date.id;
        note = text.id;
        todo = status.options[0].id;
        doing = status.options[1].id;
        // The records differ on purpose: the first has only "未着手", the second has "Doing" and a
        // memo, the third has no values. No record has a date. Tests refer to them by index 0, 1
        // and 2.
        db = BoardDatabase::create(QStringLiteral("タスク"), person, {status, date, text},
                                   {DatabaseRecord::create(QStringLiteral("xABCx"), {{state, todo}}),
                                    DatabaseRecord::create(QStringLiteral("二"), {{state, doing}, {note, QStringLiteral("abc memo")}}),
                                    DatabaseRecord::create(QStringLiteral("三"))});
        JSONObject props{{"database_id", uuidString(db.id)}};
        // Added after database_id, so a test can replace the id itself as well as add props such
        // as "view".
        for (auto it = extraProps.begin(); it != extraProps.end(); ++it)
            props.insert(it->first, it->second);
        // Tests that check where new nodes land count from this frame: origin 100, 50 and width
        // 760.
        QList<BoardNode> nodes{node(1, NodeKind::database, std::nullopt, {100, 50, 760, 420}, props)};
        // Node 2 shows the same database, for the rules that reach across views: locks, and props
        // that belong to one view only.
        if (secondView)
            nodes.append(node(2, NodeKind::database, std::nullopt, {0, 600, 760, 420}, JSONObject{{"database_id", uuidString(db.id)}}));
        Board b = board(nodes);
        b.databases.append(db);
        model = makeModel(b);
        view = std::make_unique<DatabaseView>(*model, id(1), card);
    }

    // Looks the database up anew at each call and requires that the board still holds it.
    const BoardDatabase& now() const { return *model->board().database(db.id); }
    // Empty when nothing has been recorded yet.
    QString lastSummary() const { return model->activities().isEmpty() ? QString() : model->activities().last().summary; }
    // An agent's change beside the person's.
    void agentEdits(const QList<DatabaseEdit>& edits)
    {
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(model->apply({BoardCommand::editDatabase(db.id, edits)}, otherAgent).hasValue());
    }
};

// Builds the layout from the present board and card. Nothing is kept between calls, so a test must
// call it again after each change. The default size is that of node 1's frame.
DatabaseCardLayout layoutOf(const Fixture& f, Size size = {760, 420})
{
    return DatabaseCardLayout::make(f.model->board(), *f.model->board().node(id(1)), f.card, size);
}

} // namespace

TEST(DatabaseCard, MissingDataAndLockAcrossViews)
{
    const struct {
        const char* name;
        JSONValue databaseID;
        // With the first two values there is no id to send, so change() fails without setting an
        // error; with the third, the board's refusal becomes the card's error.
        bool refused; // an id that names nothing reaches the board, which refuses it
    } missing[] = {
        {"a number", 3.0, false},
        {"no UUID", "database", false},
        {"a database the board lacks", uuidString(id(90)), true},
    };
    for (const auto& c : missing) {
        Fixture f(JSONObject{{"database_id", c.databaseID}});
        const DatabaseCardLayout l = layoutOf(f);
        EXPECT_EQ(l.content, DatabaseCardLayout::Content::missing) << c.name;
        // A rename is a valid edit in itself, so only the missing database can make it fail.
        EXPECT_FALSE(f.view->change({DatabaseEdit::rename(QStringLiteral("x"))}, QStringLiteral("DBを編集"))) << c.name;
        EXPECT_EQ(bool(f.card.error), c.refused) << c.name;
        EXPECT_TRUE(f.model->activities().isEmpty()) << c.name;
    }

    // Pinning the other view, or a frame holding it, locks this one too.
    for (const bool throughFrame : {false, true}) {
        Fixture f({}, true);
        EXPECT_FALSE(layoutOf(f).locked);
        QList<BoardCommand> commands;
        if (throughFrame) {
            // Surrounds node 2 by 10 on each side at the left and top: the frame covers x -10 to
            // 790 and y 590 to 1050, the node x 0 to 760 and y 600 to 1020.
            BoardNode holder = frame(5, std::nullopt, {-10, 590, 800, 460});
            holder.pinned = true;
            // The frame must exist before node 2 can be moved into it. Node 2 itself is not pinned
            // here, so the lock has to come through its parent.
            commands = {BoardCommand::create(holder), BoardCommand::update(id(2), std::nullopt, std::nullopt, id(5))};
        } else {
            commands = {BoardCommand::pin({id(2)}, true)};
        }
        // act() gives back something true only on failure, hence ASSERT_FALSE for a step that must
        // succeed.
        ASSERT_FALSE(f.model->act(commands, QStringLiteral("固定"))) << throughFrame;
        EXPECT_TRUE(layoutOf(f).locked) << throughFrame;
        EXPECT_TRUE(f.view->locked()) << throughFrame;
        // The payload names a real record and the value a real option, so the lock alone is the
        // reason for the refusal.
        EXPECT_FALSE(f.view->drop({DatabaseView::dragPayload(f.db.id, f.db.records[0].id)}, {{f.state, f.doing}}));
    }
}

TEST(DatabaseCard, FilterMatchesTitlesAndShownValuesIgnoringCase)
{
    Fixture f;
    const struct {
        const char* filter;
        // Indexes into the database's records, in their stored order.
        QList<qsizetype> shown;
    } cases[] = {
        {"", {0, 1, 2}},
        {"abc", {0, 1}},          // a title, and a text value
        {"未着手", {0}},           // an option's name
        {"doing", {1}},           // ignoring case
        {"zzz", {}},
        {" memo", {1}},           // as typed, not trimmed
        {" abc", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filteredRecords(f.db, QString::fromUtf8(c.filter)), c.shown) << c.filter;
    // An option's id never matches.
    EXPECT_EQ(filteredRecords(f.db, f.todo), QList<qsizetype>{});

    f.card.filter = QStringLiteral("zzz");
    DatabaseCardLayout l = layoutOf(f);
    EXPECT_TRUE(l.showsNoMatch);
    // The footer counts the records of the database, not the rows left by the filter: 3 here,
    // though none match.
    EXPECT_EQ(l.footerCount, QStringLiteral("3 項目"));
    EXPECT_EQ(l.footerHint, QStringLiteral("セルを編集 · Returnで確定"));
    // 240 for the title, 180 for each of the three fields and 58 at the end: 838. The width does
    // not depend on whether rows are shown.
    EXPECT_EQ(l.contentSize.width, 240 + 3 * 180 + 58);
    f.card.filter.clear();

    // Adding clears the filter, as one step with an empty title and no values.
    f.card.filter = QStringLiteral("zzz");
    // The new record has an empty title, which "zzz" could not match, so with the filter kept it
    // would be added out of sight.
    f.view->add();
    EXPECT_TRUE(f.card.filter.isEmpty());
    ASSERT_EQ(f.now().records.size(), 4);
    EXPECT_TRUE(f.now().records.last().title.isEmpty());
    EXPECT_TRUE(f.now().records.last().values.isEmpty());
    EXPECT_EQ(f.lastSummary(), QStringLiteral("DBに項目を追加"));
    // Clearing the filter changes only the card, so the one activity is the added record.
    EXPECT_EQ(f.model->activities().size(), 1);
}

TEST(DatabaseCard, TableWidthRowsInViewAndHits)
{
    Fixture f;
    // 100003 records in all: the fixture's three, then these.
    BoardDatabase big = f.db;
    for (int i = 0; i < 100000; ++i)
        big.records.append(DatabaseRecord::create(QString::number(i)));
    Board b = f.model->board();
    b.databases[0] = big;
    auto model = makeModel(b);
    DatabaseCardState state;
    // Rows are 40 high, so this scrolls 2,000,000 down, to about the middle of the table.
    state.scroll = Point{0, 40 * 50000};
    const DatabaseCardLayout l = DatabaseCardLayout::make(model->board(), *model->board().node(id(1)), state, {700, 420});
    EXPECT_EQ(l.contentSize.width, 240 + 3 * 180 + 58);
    // 32 above the first row, 40 for each record and 44 below the last for the row that adds one:
    // 32 + 4,000,120 + 44 = 4,000,196.
    EXPECT_EQ(l.contentSize.height, 32 + 40 * 100003 + 44);
    // Only the rows in view are placed.
    EXPECT_LT(l.rows.size(), 12);
    ASSERT_FALSE(l.rows.isEmpty());
    // The first placed row must begin at or above the top of the visible part, or a gap would show
    // there. The 1 allows for rounding.
    EXPECT_LE(l.rows.first().y, l.scroll.y + 1);

    // A point over the first placed row's title and over its minus button.
    const DatabaseCardLayout::Row row = l.rows[1];
    // Row positions count from the top of the whole table, and hit() takes points on the card. So
    // the scroll area's origin is added and the scroll subtracted; the point is then 20 in from
    // the left and 5 below the row's top.
    const Point title{l.scrollArea.origin.x + 20 - l.scroll.x, l.scrollArea.origin.y + row.y + 5 - l.scroll.y};
    const auto hit = l.hit(title, model->board().database(f.db.id));
    EXPECT_EQ(hit.kind, DatabaseCardLayout::Hit::Kind::title);
    // row.record is an index into all the records, not into the rows placed, so it must be looked
    // up in big.
    EXPECT_EQ(hit.record, big.records[row.record].id);

    // At 900 wide the 838 of content fits, so the points below need no correction for sideways
    // scrolling.
    const DatabaseCardLayout wide = layoutOf(f, {900, 420});
    // 14 is the left edge of the scroll area, and 10 past the last field lies in the closing 58.
    // Downwards, 32 + 45 is 5 into the second row, which begins at 72, hence record 1.
    const Point minus{14 + 240 + 3 * 180 + 10, wide.scrollArea.origin.y + 32 + 45};
    const auto removing = wide.hit(minus, &f.db);
    EXPECT_EQ(removing.kind, DatabaseCardLayout::Hit::Kind::remove);
    EXPECT_EQ(removing.record, f.db.records[1].id);
    // The first field begins at 240 and the second at 420, so 5 past that is the date column, in
    // the first row.
    const Point value{14 + 240 + 180 + 5, wide.scrollArea.origin.y + 32 + 5};
    EXPECT_EQ(wide.hit(value, &f.db).field, f.due);
    // The three rows end at 32 + 120 = 152, so 157 falls into the row below them.
    EXPECT_EQ(wide.hit(Point{20, wide.scrollArea.origin.y + 32 + 3 * 40 + 5}, &f.db).kind,
              DatabaseCardLayout::Hit::Kind::addRecord);
    const DatabaseCardLayout small = layoutOf(f);
    EXPECT_EQ(small.hit(Point{20, 10}, &f.db).kind, DatabaseCardLayout::Hit::Kind::strip);
    // One step left of the card's edge, a point at the same height as the strip hits nothing.
    EXPECT_EQ(small.hit(Point{-1, 10}, &f.db).kind, DatabaseCardLayout::Hit::Kind::none);

    // A database without fields is at least 298 wide.
    BoardDatabase bare = f.db;
    bare.fields.clear();
    Board nb = f.model->board();
    nb.databases[0] = bare;
    auto narrow = makeModel(nb);
    // With no fields only 240 + 58 remains. The card is 200 wide here, so the content may be wider
    // than the card and does not shrink to it.
    EXPECT_EQ(DatabaseCardLayout::make(narrow->board(), *narrow->board().node(id(1)), {}, {200, 300}).contentSize.width, 298);
}

TEST(DatabaseCard, DeleteWaitsForTheConfirmation)
{
    Fixture f({}, true);
    const QString doomed = f.db.records[1].id;
    // Asking only marks the record on the card; the board changes in confirmDelete().
    f.view->askDelete(doomed);
    EXPECT_EQ(f.now().records.size(), 3);
    f.view->cancelDelete();
    EXPECT_FALSE(f.card.pendingDelete);
    f.view->confirmDelete(); // nothing pending: nothing happens
    EXPECT_EQ(f.now().records.size(), 3);

    f.view->askDelete(doomed);
    f.view->confirmDelete();
    EXPECT_FALSE(f.now().record(doomed));
    EXPECT_FALSE(f.card.pendingDelete);
    EXPECT_EQ(f.lastSummary(), QStringLiteral("DBの項目を削除"));
    // The cancelled request and the confirmation with nothing pending left no activity, so the
    // deletion is the only one and a single undo brings the record back.
    EXPECT_EQ(f.model->activities().size(), 1);
    f.model->undo();
    EXPECT_TRUE(f.now().record(doomed));
}

TEST(DatabaseCard, CommitsRefuseMovedValuesWithTheirOwnersTexts)
{
    Fixture f;
    const QString rec = f.db.records[1].id;
    // In each case an agent first changes the text that the person is editing. The commit then
    // passes the new text and the text the edit began from; because the board no longer holds the
    // latter, it must fail with the message for that kind of text.
    const struct {
        const char* name;
        std::function<void(Fixture&)> meanwhile;
        std::function<bool(DatabaseView&)> commit;
        QString message;
    } cases[] = {
        {"name",
         [](Fixture& x) { x.agentEdits({DatabaseEdit::rename(QStringLiteral("外から"))}); },
         [](DatabaseView& v) { return v.commitName(QStringLiteral("新"), QStringLiteral("タスク")); },
         QStringLiteral("名前が変更されています。確認してから再編集してください")},
        {"title",
         [&](Fixture& x) { x.agentEdits({DatabaseEdit::updateRecord(rec, QStringLiteral("外"), {})}); },
         [&](DatabaseView& v) { return v.commitTitle(rec, QStringLiteral("新"), QStringLiteral("二")); },
         QStringLiteral("この項目は更新されています。確認してから再編集してください")},
        {"title of a deleted record",
         [&](Fixture& x) { x.agentEdits({DatabaseEdit::deleteRecord(rec)}); },
         [&](DatabaseView& v) { return v.commitTitle(rec, QStringLiteral("新"), QStringLiteral("二")); },
         QStringLiteral("この項目は更新されています。確認してから再編集してください")},
        {"value",
         [&](Fixture& x) { x.agentEdits({DatabaseEdit::updateRecord(rec, std::nullopt, {{x.note, QStringLiteral("外")}})}); },
         [&](DatabaseView& v) { return v.commitValue(rec, f.note, QStringLiteral("新"), QStringLiteral("abc memo")); },
         QStringLiteral("この値は更新されています。確認してから再編集してください")},
        {"field name",
         [](Fixture& x) { x.agentEdits({DatabaseEdit::renameField(x.note, QStringLiteral("外"))}); },
         [&](DatabaseView& v) { return v.commitFieldName(f.note, QStringLiteral("新"), QStringLiteral("メモ")); },
         QStringLiteral("属性名は更新されています")},
        {"option name",
         [](Fixture& x) { x.agentEdits({DatabaseEdit::renameOption(x.state, x.todo, QStringLiteral("外"))}); },
         [&](DatabaseView& v) { return v.commitOptionName(f.state, f.todo, QStringLiteral("新"), QStringLiteral("未着手")); },
         QStringLiteral("選択肢は更新されています")},
    };
    for (const auto& c : cases) {
        Fixture x;
        // agentEdits() sends its edits to db.id, so the copied database has to come with the
        // model.
        x.db = f.db;
        // Same ids as f: rebuild the fixture's model from f's database.
        Board b = f.model->board();
        x.model = makeModel(b);
        // The view made by the constructor works on the model just replaced, so a new one is
        // needed. It uses the same card, where the error is read below.
        x.view = std::make_unique<DatabaseView>(*x.model, id(1), x.card);
        // The ids that the agent's edits read from x. No case uses due or doing, so those two
        // still belong to the old database.
        x.state = f.state, x.note = f.note, x.todo = f.todo;
        c.meanwhile(x);
        // Taken after the agent's edit, so the comparison shows two things: the refused commit
        // wrote nothing, and the agent's text stayed.
        const BoardDatabase before = *x.model->board().database(f.db.id);
        EXPECT_FALSE(c.commit(*x.view)) << c.name;
        EXPECT_EQ(x.card.error, c.message) << c.name;
        EXPECT_EQ(*x.model->board().database(f.db.id), before) << c.name;
    }

    // Unmoved values go through as one step each; a success clears the banner.
    f.card.error = QStringLiteral("前の失敗");
    // A title may be empty, unlike the names of the database and its fields refused below.
    EXPECT_TRUE(f.view->commitTitle(rec, QString(), QStringLiteral("二")));
    EXPECT_FALSE(f.card.error);
    EXPECT_EQ(f.now().record(rec)->title, QString());
    // An empty text removes the field's entry from the record instead of storing an empty value.
    EXPECT_TRUE(f.view->commitValue(rec, f.note, QString(), QStringLiteral("abc memo")));
    EXPECT_FALSE(f.now().record(rec)->values.contains(f.note));
    // The form is right but February has no 30th, so the day itself is checked. The original is
    // empty because no record has a date yet.
    EXPECT_FALSE(f.view->commitValue(rec, f.due, QStringLiteral("2025-02-30"), QString()));
    EXPECT_EQ(f.card.error, QStringLiteral("日付は実在する YYYY-MM-DD で入力してください"));
    // 2024 is a leap year, so its 29 February exists. The success also clears the error left by
    // the refused date.
    EXPECT_TRUE(f.view->commitValue(rec, f.due, QStringLiteral("2024-02-29"), QString()));
    EXPECT_FALSE(f.card.error);
    // Spaces alone count as no name. The original matches the board, so this is not refused as
    // stale.
    EXPECT_FALSE(f.view->commitName(QStringLiteral("  "), QStringLiteral("タスク")));
    EXPECT_EQ(f.card.error, QStringLiteral("DBの名前を入力してください"));
    EXPECT_FALSE(f.view->commitFieldName(f.note, QString(), QStringLiteral("メモ")));
    EXPECT_EQ(f.card.error, QStringLiteral("属性と選択肢の定義が正しくありません"));
    // The title, the memo and the date make three steps. The refused commits add none.
    EXPECT_EQ(f.model->activities().size(), 3);
    EXPECT_EQ(summaries(f.model->activities()), QStringList(3, QStringLiteral("DBを編集")));

    // A select choice has no stale check; the empty choice removes the value.
    f.view->choose(rec, f.state, QString());
    EXPECT_FALSE(f.now().record(rec)->values.contains(f.state));
}

TEST(DatabaseCard, SchemaEditorAddsFieldsAndNumberedOptions)
{
    Fixture f;
    // Spaces alone do not enable the button.
    f.card.newFieldName = QStringLiteral("   ");
    EXPECT_FALSE(f.view->canAddField());
    f.card.newFieldName = QStringLiteral("  担当 \n");
    f.card.newFieldKind = DatabaseField::Kind::select;
    ASSERT_TRUE(f.view->canAddField());
    f.view->addField();
    // The name is stored without the spaces and the line break around it.
    EXPECT_EQ(f.now().fields.last().name, QStringLiteral("担当"));
    EXPECT_EQ(f.now().fields.last().kind, DatabaseField::Kind::select);
    EXPECT_TRUE(f.card.newFieldName.isEmpty());
    // The name is cleared for the next field but the chosen kind stays, so several fields of one
    // kind can be added in a row.
    EXPECT_EQ(f.card.newFieldKind, DatabaseField::Kind::select);

    // The second argument is the number of options there are now; the new one is named with the
    // next number, so 2 gives "選択肢 3".
    f.view->addOption(f.state, 2);
    EXPECT_EQ(f.now().field(f.state)->options.last().name, QStringLiteral("選択肢 3"));
    EXPECT_EQ(summaries(f.model->activities()), QStringList(2, QStringLiteral("DBを編集")));

    // Grouping offers "なし" and the select fields only.
    const auto options = DatabaseView::groupingOptions(f.now());
    // "なし", "状態" and the "担当" added above. The date and text fields are left out. The second half
    // of each pair is the field's id, empty for "なし".
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0], (QPair<QString, QString>{QStringLiteral("なし"), QString()}));
    EXPECT_EQ(options[1].second, f.state);
}

TEST(DatabaseCard, GroupingViewKindAndTheViewMenu)
{
    Fixture f(JSONObject{{"view", "lanes"}}, true);
    f.view->chooseGrouping(QStringLiteral("row_field"), f.state);
    // One field cannot group both rows and columns: choosing it for the columns takes it away from
    // the rows.
    f.view->chooseGrouping(QStringLiteral("column_field"), f.state);
    const BoardNode* n = f.model->board().node(id(1));
    EXPECT_EQ(n->stringProp(u"column_field"), f.state);
    // The freed prop is present but empty. This differs from a prop that was never set, which
    // gives nullopt as in the check after the undo.
    EXPECT_EQ(n->stringProp(u"row_field"), QString());
    EXPECT_EQ(f.lastSummary(), QStringLiteral("DBの分類を変更"));
    const int before = int(f.model->activities().size());
    // One undo brings back both props, so moving the field from rows to columns was a single step.
    // The node is looked up again afterwards instead of using n.
    f.model->undo();
    EXPECT_EQ(f.model->board().node(id(1))->stringProp(u"row_field"), f.state);
    EXPECT_EQ(f.model->board().node(id(1))->stringProp(u"column_field"), std::nullopt);
    EXPECT_EQ(before, 2);
    // Choosing "なし" for the columns must not touch the field that groups the rows.
    f.view->chooseGrouping(QStringLiteral("column_field"), QString());
    EXPECT_EQ(f.model->board().node(id(1))->stringProp(u"row_field"), f.state);

    // The grouping has no use in the table but must outlast a visit to it.
    f.view->switchView(QStringLiteral("table"));
    f.view->switchView(QStringLiteral("lanes"));
    EXPECT_EQ(f.model->board().node(id(1))->stringProp(u"row_field"), f.state);
    // The kind of view is a prop of the node, so node 2 keeps its table while node 1 changes.
    EXPECT_EQ(databaseView(f.model->board().node(id(2))->props), QStringLiteral("table"));
    EXPECT_EQ(f.lastSummary(), QStringLiteral("DBの表示を切り替える"));

    f.view->placeAnotherView();
    // The new node becomes the selection, which is how the test finds it.
    const QUuid placed = f.model->selection().value(0);
    const BoardNode* another = f.model->board().node(placed);
    ASSERT_TRUE(another);
    // Beside the first view with a gap of 32: 100 + 760 + 32 = 892, at the same height.
    EXPECT_EQ(another->frame.origin, (Point{892, 50}));
    EXPECT_EQ(databaseID(another->props), f.db.id);

    f.view->makeCopy();
    const BoardNode* copy = f.model->board().node(f.model->selection().value(0));
    ASSERT_TRUE(copy);
    // 24 to the right and 24 down from the original's 100, 50.
    EXPECT_EQ(copy->frame.origin, (Point{124, 74}));
    // A copy gets a database of its own, so edits in one do not show in the other; the view placed
    // before shares the first database.
    EXPECT_NE(databaseID(copy->props), f.db.id);
    EXPECT_EQ(f.model->board().databases.size(), 2);

    f.view->removeView();
    EXPECT_FALSE(f.model->board().node(id(1)));
    // Taking a view off the board leaves its database and records there.
    EXPECT_TRUE(f.model->board().database(f.db.id));
    EXPECT_EQ(f.lastSummary(), QStringLiteral("DBの表示を外す（データは保持）"));
}

TEST(DatabaseCard, LanesBucketRecordsAndDropsMoveThem)
{
    Fixture f(JSONObject{{"view", "lanes"}}, true);
    DatabaseCardLayout l = layoutOf(f);
    // With no grouping field there is a single cell that holds every record, and the hint is
    // shown.
    EXPECT_TRUE(l.showsLaneHint);
    ASSERT_EQ(l.cells.size(), 1);
    EXPECT_EQ(l.cells[0].records, (QList<qsizetype>{0, 1, 2}));
    EXPECT_EQ(l.rowGroups.value(0).name, QStringLiteral("すべて"));
    EXPECT_EQ(l.footerHint, QStringLiteral("カードを移動して分類を変更"));

    ASSERT_FALSE(f.model->act({BoardCommand::update(id(1), JSONObject{{"row_field", f.state}})}, QStringLiteral("分類")));
    l = layoutOf(f);
    ASSERT_EQ(l.rowGroups.size(), 3);
    EXPECT_EQ(l.rowGroups[0].name, QStringLiteral("未分類"));
    // The group for records without a value comes first and the options follow in their own order.
    // So "三", which has no state, is in cell 0, "xABCx" in cell 1 and "二" in cell 2.
    EXPECT_EQ(l.cells[0].records, QList<qsizetype>{2});
    EXPECT_EQ(l.cells[1].records, QList<qsizetype>{0});
    EXPECT_EQ(l.cells[2].records, QList<qsizetype>{1});

    // A card dragged from another database is refused; from this one (any view) it moves.
    const QString rec = f.db.records[0].id;
    EXPECT_FALSE(f.view->drop({DatabaseView::dragPayload(id(70), rec)}, {{f.state, f.doing}}));
    // The database is right but no such record exists.
    EXPECT_FALSE(f.view->drop({DatabaseView::dragPayload(f.db.id, QStringLiteral("nobody"))}, {{f.state, f.doing}}));
    EXPECT_FALSE(f.view->drop({}, {{f.state, f.doing}}));
    // A payload put together by hand with the database id in lower case is refused as well.
    EXPECT_FALSE(f.view->drop({QStringLiteral("tsry-db:") + uuidString(f.db.id).toLower() + u':' + rec}, {{f.state, f.doing}}));
    // The one activity is the grouping set above; the refused drops recorded nothing.
    EXPECT_TRUE(f.model->activities().size() == 1);
    // cellValues() takes the row field and its group, then the column field and its group. The
    // empty column pair adds no value, so only the state changes.
    EXPECT_TRUE(f.view->drop({DatabaseView::dragPayload(f.db.id, rec)}, DatabaseView::cellValues(f.state, f.doing, {}, {})));
    EXPECT_EQ(f.now().record(rec)->values.value(f.state), f.doing);
    EXPECT_EQ(f.lastSummary(), QStringLiteral("DBの分類を変更"));
    // Into "未分類": the value goes.
    EXPECT_TRUE(f.view->drop({DatabaseView::dragPayload(f.db.id, rec)}, DatabaseView::cellValues(f.state, {}, {}, {})));
    EXPECT_FALSE(f.now().record(rec)->values.contains(f.state));

    // Adding in a cell classifies the record; in "未分類" it carries no value.
    f.view->add(DatabaseView::cellValues(f.state, f.todo, {}, {}));
    EXPECT_EQ(f.now().records.last().values, (QHash<QString, QString>{{f.state, f.todo}}));
    f.view->add(DatabaseView::cellValues(f.state, {}, {}, {}));
    // No entry at all for the state, not an entry with an empty text.
    EXPECT_TRUE(f.now().records.last().values.isEmpty());
}

TEST(DatabaseCard, ViewKindsRepeatedChoicesAndWhatALockedViewKeeps)
{
    // Only "lanes" shows the lanes; every other value, or none, the table and its search.
    const struct {
        const char* name;
        std::optional<JSONValue> view;
        bool lanes;
    } kinds[] = {
        {"lanes", JSONValue("lanes"), true}, {"table", JSONValue("table"), false},
        {"another word", JSONValue("kanban"), false}, {"a number", JSONValue(2.0), false},
        {"absent", std::nullopt, false},
    };
    for (const auto& c : kinds) {
        Fixture f(c.view ? JSONObject{{"view", *c.view}} : JSONObject{});
        const DatabaseCardLayout l = layoutOf(f);
        EXPECT_EQ(l.content == DatabaseCardLayout::Content::lanes, c.lanes) << c.name;
        // The search box and the grouping boxes exclude each other; the one not in use has no
        // width.
        EXPECT_EQ(l.searchBox.width() > 0, !c.lanes) << c.name;
        EXPECT_EQ(l.groupRowsBox.width() > 0, c.lanes) << c.name;
        EXPECT_EQ(l.footerHint, c.lanes ? QStringLiteral("カードを移動して分類を変更") : QStringLiteral("セルを編集 · Returnで確定"))
            << c.name;
    }

    // Choosing the option already chosen still issues the edit; a success of any kind clears
    // the banner.
    Fixture f({}, true);
    const QString rec = f.db.records[0].id;
    // The first record already has "未着手", so this edit changes no value and is still recorded as a
    // step.
    f.view->choose(rec, f.state, f.todo);
    EXPECT_EQ(f.model->activities().size(), 1);
    f.card.error = QStringLiteral("前の失敗");
    f.view->switchView(QStringLiteral("lanes"));
    EXPECT_FALSE(f.card.error);
    f.card.error = QStringLiteral("前の失敗");
    f.view->chooseGrouping(QStringLiteral("row_field"), f.state);
    EXPECT_FALSE(f.card.error);

    // Neither grouping field set: a drop into "すべて" changes no value.
    Fixture lanes(JSONObject{{"view", "lanes"}});
    const BoardDatabase before = lanes.now();
    const DatabaseCardLayout l = layoutOf(lanes);
    ASSERT_EQ(l.cells.size(), 1);
    // Both field ids come from the layout and are empty, so there is nothing to set. The drop
    // still succeeds.
    EXPECT_TRUE(lanes.view->drop({DatabaseView::dragPayload(lanes.db.id, lanes.db.records[0].id)},
                                 DatabaseView::cellValues(l.rowField, l.rowGroups[0].id, l.columnField, l.columnGroups[0].id)));
    EXPECT_EQ(lanes.now().records[0].values, before.records[0].values);

    // While another view is pinned, this view cannot be taken off the board.
    ASSERT_FALSE(f.model->act({BoardCommand::pin({id(2)}, true)}, QStringLiteral("固定")));
    // Counted after the pin, which is a step of its own, so the comparison covers removeView()
    // alone.
    const qsizetype steps = f.model->activities().size();
    f.view->removeView();
    EXPECT_TRUE(f.model->board().node(id(1)));
    EXPECT_EQ(f.model->activities().size(), steps);
}

TEST(DatabaseCard, AnEmptyDatabaseOffersItsFirstRecord)
{
    Fixture f;
    // All three deletions go in one call, as a single change to the board.
    f.agentEdits({DatabaseEdit::deleteRecord(f.db.records[0].id), DatabaseEdit::deleteRecord(f.db.records[1].id),
                  DatabaseEdit::deleteRecord(f.db.records[2].id)});
    DatabaseCardLayout l = layoutOf(f);
    EXPECT_TRUE(l.rows.isEmpty());
    // A database with no records is not a search without results: the message needs a filter, as
    // the last check shows.
    EXPECT_FALSE(l.showsNoMatch);
    EXPECT_EQ(l.footerCount, QStringLiteral("0 項目"));
    // With no rows, the row that adds a record moves up to directly below the 32 at the top.
    EXPECT_EQ(l.hit(Point{20, l.scrollArea.origin.y + 32 + 5}, &f.now()).kind, DatabaseCardLayout::Hit::Kind::addRecord);
    f.card.filter = QStringLiteral("x");
    EXPECT_TRUE(layoutOf(f).showsNoMatch);
}

TEST(DatabaseCard, LanesOfFieldsThatGroupNothingAndValuesThatNameNoOption)
{
    // Records: xABCx (未着手), 二 (Doing, a memo), 三 (a value naming no option).
    const struct {
        const char* name;
        bool rowIsText;
        QStringList groups;
        QList<QList<qsizetype>> cells;
    } cases[] = {
        // A text field groups as "すべて" with the empty id: only records without a memo.
        {"a text field for the rows", true, {QStringLiteral("すべて")}, {{0, 2}}},
        {"a select field", false, {QStringLiteral("未分類"), QStringLiteral("未着手"), QStringLiteral("Doing")}, {{}, {0}, {1}}},
    };
    for (const auto& c : cases) {
        Fixture f(JSONObject{{"view", "lanes"}});
        // As a file from outside holds it: the edit checks would refuse the value.
        Board b = f.model->board();
        b.databases[0].records[2].values.insert(f.state, QStringLiteral("gone"));
        b.nodes[0].props.insert("row_field", c.rowIsText ? f.note : f.state);
        // The changed board needs its own model, since b is a copy and the fixture's model does
        // not see it.
        auto model = makeModel(b);
        const DatabaseCardLayout l = DatabaseCardLayout::make(model->board(), *model->board().node(id(1)), {}, {760, 420});
        QStringList groups;
        for (const DatabaseOption& g : l.rowGroups)
            groups.append(g.name);
        EXPECT_EQ(groups, c.groups) << c.name;
        QList<QList<qsizetype>> cells;
        for (const DatabaseCardLayout::LaneCell& cell : l.cells)
            cells.append(cell.records);
        EXPECT_EQ(cells, c.cells) << c.name;
        // The hint depends on whether a grouping field is set, not on whether it forms useful
        // groups, so it is absent for the text field too.
        EXPECT_FALSE(l.showsLaneHint) << c.name;
    }
}

} // namespace database_view_tests
