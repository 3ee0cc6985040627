// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "domain/database/BoardDatabase.h"
#include "domain/layout/LayoutEngine.h"
#include "services/tools/BoardTools.h"
#include "services/tools/DatabaseTools.h"
#include "services/tools/FakeToolHost.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace database_tools_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Drives the database tools with JSON input against a fake host and checks the result text, the
// board and its version. Reading returns summaries or pages of records. Writing needs the version
// the caller last read, and either applies a whole list of operations or leaves the board as it
// was. Each test builds its host with hostWithDatabase, whose record ids, titles and option
// pattern explain the numbers expected further down.
const Author agent = Author::agent(uid(0xAAAA), QStringLiteral("AI"));
const QString dbID = uuidString(uid(0xDB));

// Also used on the tools' own output. Text that is not JSON marks the test as failed and then goes
// on with a default value, so the remaining checks still run.
JSONValue json(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const std::optional<JSONValue> value = JSONValue::parse(QByteArrayView(bytes));
    EXPECT_TRUE(value) << text.toStdString();
    return value.value_or(JSONValue());
}

// A board holding one database of `records` records titled "件 0"... with a select field
// "状態" whose option "済" is set on every third record, and one view node of it.
test::FakeToolHost hostWithDatabase(int records)
{
    test::FakeToolHost host;
    host.value = makeBoard();
    BoardDatabase database;
    database.id = uid(0xDB);
    database.name = QStringLiteral("課題");
    database.author = agent;
    // The select field stores the option's id, o1, in a record, not its name. The text field stays
    // empty in all records.
    database.fields = {DatabaseField{QStringLiteral("s"), QStringLiteral("状態"), DatabaseField::Kind::select,
                                     {DatabaseOption{QStringLiteral("o1"), QStringLiteral("済")}}},
                       DatabaseField{QStringLiteral("t"), QStringLiteral("メモ"), DatabaseField::Kind::text, {}}};
    for (int i = 0; i < records; ++i) {
        QHash<QString, QString> values;
        // Records 0, 3, 6 and so on are set, so 120 records have 40 with the option.
        if (i % 3 == 0)
            values.insert(QStringLiteral("s"), QStringLiteral("o1"));
        database.records.append(DatabaseRecord{QStringLiteral("r%1").arg(i), QStringLiteral("件 %1").arg(i), values});
    }
    host.value.databases.append(database);
    BoardNode view = makeNode(uid(5), NodeKind::database);
    // Stored in lower case, while dbID is in the form uuidString gives. The view must still be
    // found, so ids are matched as ids and not as text.
    view.props.insert(QStringLiteral("database_id"), JSONValue(dbID.toLower()));
    host.value.nodes.append(view);
    return host;
}

BoardTools::Outcome call(test::FakeToolHost& host, const char* name, const QString& input)
{
    return BoardTools::execute(QString::fromLatin1(name), json(input), host, agent);
}

TEST(DatabaseToolReading, summariesAndPages)
{
    test::FakeToolHost host = hostWithDatabase(120);
    // Holds the option's name where an id belongs. If the search looked at the raw value, the
    // query for 済 would find 41 records instead of 40.
    host.value.databases[0].records[1].values.insert(QStringLiteral("s"), QStringLiteral("済")); // no option id
    const BoardTools::Outcome list = call(host, "read_database", QStringLiteral("{}"));
    EXPECT_FALSE(list.isError);
    // The whole text is compared, so the order of the keys counts. The version is 0 because
    // nothing has been written yet.
    EXPECT_EQ(list.result, QStringLiteral(R"({"databases":[{"count":120,"id":"%1","name":"課題","views":["%2"]}],"version":0})")
                               .arg(dbID, uuidString(uid(5))));
    // Without a limit a page has 50 records, and next_offset is where the next page starts. An
    // offset past the end is no error: it gives no records but still the full total. With ids the
    // records come in the database's order, not the caller's, and unknown ids are left out. The
    // query 件 11 matches 件 11 and 件 110 to 件 119, which makes 11. An option's id is not searched,
    // so O1 finds nothing.
    const struct {
        QString input;
        qsizetype records;
        QString first;
        qint64 total;
        JSONValue next;
    } cases[] = {
        {QStringLiteral(R"({"id":"%1"})"), 50, QStringLiteral("r0"), 120, JSONValue(qint64(50))},
        {QStringLiteral(R"({"id":"%1","offset":100})"), 20, QStringLiteral("r100"), 120, JSONValue()},
        {QStringLiteral(R"({"id":"%1","offset":500})"), 0, QString(), 120, JSONValue()},
        {QStringLiteral(R"({"id":"%1","offset":9007199254740991})"), 0, QString(), 120, JSONValue()},
        {QStringLiteral(R"({"id":"%1","limit":200,"offset":1})"), 119, QStringLiteral("r1"), 120, JSONValue()},
        {QStringLiteral(R"({"id":"%1","ids":["r7","r3","nope"]})"), 2, QStringLiteral("r3"), 2, JSONValue()},
        // A select value is found by its option's name; a value that is no option id adds nothing.
        {QStringLiteral(R"({"id":"%1","query":"済","limit":1})"), 1, QStringLiteral("r0"), 40, JSONValue(qint64(1))},
        {QStringLiteral(R"({"id":"%1","query":"件 11"})"), 11, QStringLiteral("r11"), 11, JSONValue()},
        {QStringLiteral(R"({"id":"%1","query":"O1"})"), 0, QString(), 0, JSONValue()},
    };
    for (const auto& c : cases) {
        const QString input = c.input.arg(dbID.toLower());
        const BoardTools::Outcome outcome = call(host, "read_database", input);
        ASSERT_FALSE(outcome.isError) << input.toStdString() << outcome.result.toStdString();
        const JSONValue read = json(outcome.result);
        // The id comes back in the lower case form in which it was sent.
        EXPECT_EQ(read.find(u"id")->string(), dbID.toLower());
        EXPECT_EQ(read.find(u"name")->string(), QStringLiteral("課題"));
        EXPECT_EQ(read.find(u"fields")->array().size(), 2);
        const JSONArray& records = read.find(u"records")->array();
        EXPECT_EQ(records.size(), c.records) << input.toStdString();
        // An empty page has no first record to read, so it is compared as an empty string.
        EXPECT_EQ(records.isEmpty() ? QString() : records[0].find(u"id")->string(), c.first) << input.toStdString();
        // The total counts what matches before paging, so it can exceed the number of records
        // returned.
        EXPECT_EQ(read.find(u"total")->number(), double(c.total)) << input.toStdString();
        // The key is there on the last page too, with an empty JSON value in place of a number.
        EXPECT_EQ(*read.find(u"next_offset"), c.next) << input.toStdString();
    }
}

TEST(DatabaseToolReading, inputMessages)
{
    test::FakeToolHost host = hostWithDatabase(3);
    // Shared by inputs that are no integer, are negative or are too large. A limit of 0 passes
    // this check and fails the next one, which has its own message.
    const QString range = QStringLiteral("版・件数・位置は範囲内の整数を指定してください");
    // An id that is no UUID and a UUID that no database has get the same answer, but an id that is
    // no string gets a different one. A plan flag of the wrong type is refused even for a read.
    const struct {
        const char* name;
        QString input;
        QString result;
    } cases[] = {
        {"read_database", QStringLiteral(R"({"id":"nope"})"), QStringLiteral("DBが見つかりません")},
        {"read_database", QStringLiteral(R"({"id":"%1"})").arg(uuidString(uid(1))), QStringLiteral("DBが見つかりません")},
        {"read_database", QStringLiteral(R"({"id":5})"), QStringLiteral("idは文字列で指定してください")},
        {"read_database", QStringLiteral(R"({"id":"%1","limit":0})").arg(dbID), QStringLiteral("limitは1〜200です")},
        {"read_database", QStringLiteral(R"({"id":"%1","limit":500})").arg(dbID), range},
        {"read_database", QStringLiteral(R"({"id":"%1","limit":2.5})").arg(dbID), range},
        {"read_database", QStringLiteral(R"({"id":"%1","limit":-1})").arg(dbID), range},
        {"read_database", QStringLiteral(R"({"id":"%1","limit":"10"})").arg(dbID), range},
        {"read_database", QStringLiteral(R"({"id":"%1","offset":1e300})").arg(dbID), range},
        {"read_database", QStringLiteral(R"({"id":"%1","ids":"r1"})").arg(dbID), QStringLiteral("idsは配列で指定してください")},
        {"read_database", QStringLiteral(R"({"id":"%1","ids":[1]})").arg(dbID), QStringLiteral("idsは文字列の配列で指定してください")},
        {"read_database", QStringLiteral(R"({"id":"%1","query":1})").arg(dbID), QStringLiteral("queryは文字列で指定してください")},
        {"read_database", QStringLiteral(R"({"plan":"yes"})"), QStringLiteral("planは真偽値で指定してください")},
    };
    for (const auto& c : cases) {
        const BoardTools::Outcome outcome = call(host, c.name, c.input);
        EXPECT_TRUE(outcome.isError) << c.input.toStdString();
        EXPECT_EQ(outcome.result, c.result) << c.input.toStdString();
    }
    // Calls DatabaseTools directly, because the name is no tool that BoardTools is known here to
    // pass on.
    EXPECT_EQ(DatabaseTools::execute(QStringLiteral("drop_database"), json("{}"), host, agent).result,
              QStringLiteral("未対応のDBツールです"));
}

TEST(DatabaseToolWriting, refusalsChangeNothing)
{
    const QString id = dbID;
    const struct {
        // The version comes first: without base_version nothing else is looked at, and a string
        // "0" is not taken as a number. A record must have a title, though it may be empty, while
        // a name may not. In the case of rename followed by drop the first operation is valid, but
        // the unknown second one refuses the whole list, so the name must stay. A stale version is
        // refused for a plan as well.
        const char* name;
        QString input;
        QString result;
    } cases[] = {
        {"create_database", QStringLiteral(R"({"id":"%1","name":"x"})"),
         QStringLiteral("read_board/read_databaseで読んだbase_versionを指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":"0","id":"%1","name":"x"})"),
         QStringLiteral("版・件数・位置は範囲内の整数を指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":0,"name":"x"})"), QStringLiteral("id を指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":0,"id":"x1","name":"x"})"), QStringLiteral("idはUUIDで指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":0,"id":"%2","name":""})"), QStringLiteral("name を指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":0,"id":"%2","name":"x","fields":{}})"),
         QStringLiteral("fieldsは配列で指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":0,"id":"%2","name":"x","fields":[{"id":"f","name":"n","kind":"number"}]})"),
         QStringLiteral("属性の種類が不正です")},
        {"create_database", QStringLiteral(R"({"base_version":0,"id":"%2","name":"x","fields":[{"id":"f","name":"n","kind":"select","options":[{"name":"a"}]}]})"),
         QStringLiteral("id を指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":0,"id":"%2","name":"x","records":[{"id":"r"}]})"),
         QStringLiteral("titleを文字列で指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":0,"id":"%2","name":"x","records":[{"id":"r","title":"","values":{"f":3}}]})"),
         QStringLiteral("属性値は文字列で指定してください")},
        {"create_database", QStringLiteral(R"({"base_version":0,"id":"%2","name":"x","records":[{"id":"r","title":"","values":[]}]})"),
         QStringLiteral("valuesはオブジェクトで指定してください")},
        {"update_database", QStringLiteral(R"({"base_version":0,"id":"%1","operations":[]})"), QStringLiteral("operationsを指定してください")},
        {"update_database", QStringLiteral(R"({"base_version":0,"id":"%1","operations":[{"op":"update_record","id":"r1"}]})"),
         QStringLiteral("更新するtitleまたはvaluesを指定してください")},
        {"update_database", QStringLiteral(R"({"base_version":0,"id":"%1","operations":[{"op":"update_record","title":5}]})"),
         QStringLiteral("titleは文字列で指定してください")},
        {"update_database", QStringLiteral(R"({"base_version":0,"id":"%1","operations":[{"op":"rename","name":"y"},{"op":"drop"}]})"),
         QStringLiteral("未対応のDB操作です")},
        {"update_database", QStringLiteral(R"({"base_version":0,"id":"%1","operations":[{"op":"add_option","field_id":"s","option":{"id":"o2"}}]})"),
         QStringLiteral("name を指定してください")},
        {"update_database", QStringLiteral(R"({"base_version":3,"id":"%1","operations":[{"op":"rename","name":"y"}]})"),
         QStringLiteral("ボードが更新されている（版 3 に対して現在 0）")},
        {"update_database", QStringLiteral(R"({"base_version":3,"plan":true,"id":"%1","operations":[{"op":"rename","name":"y"}]})"),
         QStringLiteral("ボードが更新されている（版 3 に対して現在 0）")},
    };
    for (const auto& c : cases) {
        test::FakeToolHost host = hostWithDatabase(3);
        // Compared after the call to show that no earlier operation of a refused list was left
        // behind.
        const Board before = host.value;
        const QString input = c.input.arg(id, uuidString(uid(0xD2)));
        const BoardTools::Outcome outcome = call(host, c.name, input);
        EXPECT_TRUE(outcome.isError) << input.toStdString();
        EXPECT_EQ(outcome.result, c.result) << input.toStdString();
        EXPECT_TRUE(outcome.actions.isEmpty());
        // No activity may be recorded for a refused call, as there is nothing to undo.
        EXPECT_FALSE(outcome.activityID);
        EXPECT_EQ(host.value, before);
    }
    // The board's own rules refuse a select value that is no option and a date that is no day.
    for (const char* values : {R"({"s":"nope"})", R"({"d":"2025-02-30"})"}) {
        test::FakeToolHost host = hostWithDatabase(3);
        const Board before = host.value;
        const BoardTools::Outcome outcome = call(
            host, "update_database",
            QStringLiteral(R"({"base_version":0,"id":"%1","operations":[{"op":"add_field","field":{"id":"d","name":"日","kind":"date"}},
                {"op":"update_record","id":"r1","values":%2}]})")
                .arg(id, QString::fromLatin1(values)));
        EXPECT_TRUE(outcome.isError) << values;
        // Only asks for some message here; the wording belongs to the board's rules and is not
        // fixed by this test.
        EXPECT_FALSE(outcome.result.isEmpty());
        EXPECT_EQ(host.value, before);
    }
}

TEST(DatabaseToolWriting, plansChangeNothingAndAppliedChangesAreOneActivityEach)
{
    test::FakeToolHost host = hostWithDatabase(3);
    // The new view is placed around this point. At 760 × 420 its wished origin is 1000 − 380 = 620
    // and 600 − 210 = 390, the values given to freeSpot below.
    host.centre = {1000, 600};
    const Board before = host.value;
    const QString newID = uuidString(uid(0xD2));
    // The second placeholder takes either the plan flag or nothing, so the plan and the real call
    // carry the same data. The empty record title is accepted.
    const QString create = QStringLiteral(
        R"({"base_version":0,"id":"%1","name":"新","fields":[{"id":"f","name":"種","kind":"select","options":[{"id":"a","name":"A"}]}],
            "records":[{"id":"r","title":"","values":{"f":"a"}}]%2})");
    // A plan runs the checks and reports the version it was checked against, but leaves that
    // version as it is. This is why the next call can use base_version 0 again.
    const BoardTools::Outcome planned = call(host, "create_database", create.arg(newID, QStringLiteral(R"(,"plan":true)")));
    EXPECT_FALSE(planned.isError);
    EXPECT_EQ(planned.result, QStringLiteral("検証成功。未適用です。DB ") + newID + QStringLiteral("、元の版 0"));
    EXPECT_EQ(host.value, before);

    // The id is sent in lower case, and the result below must give it in the form of uuidString.
    const BoardTools::Outcome created = call(host, "create_database", create.arg(newID.toLower(), QString()));
    ASSERT_FALSE(created.isError) << created.result.toStdString();
    ASSERT_TRUE(created.activityID);
    EXPECT_EQ(host.value.version, 1);
    // Refers into the host's node list, so it is used only until the next call changes the board.
    const BoardNode& view = host.value.nodes.last();
    EXPECT_EQ(view.kind, NodeKind::database);
    EXPECT_EQ(view.frame.size, (Size{760, 420}));
    // Worked out from the nodes as they were before the call; with the new view in the list, the
    // spot it occupies would count as taken.
    EXPECT_EQ(view.frame.origin, LayoutEngine::freeSpot({760, 420}, {620, 390}, before.nodes, false, 32));
    EXPECT_EQ(created.result, QStringLiteral(R"({"count":1,"database_id":"%1","version":1,"view_id":"%2"})")
                                  .arg(newID, uuidString(view.id)));
    ASSERT_EQ(created.actions.size(), 1);
    // Creating puts a new node on the board and has the kind put; the update further down has the
    // kind edit, though it changes a database too.
    EXPECT_EQ(created.actions[0].kind, ActionRow::Kind::put);
    EXPECT_EQ(created.actions[0].text, QStringLiteral("データベースを更新"));
    EXPECT_EQ(created.actions[0].nodeIDs, QList<QUuid>{view.id});

    // base_version is 1 because the create raised it. The four operations run in order and raise
    // the version once, to 2.
    const BoardTools::Outcome updated = call(
        host, "update_database",
        QStringLiteral(R"({"base_version":1,"id":"%1","operations":[{"op":"delete_record","id":"r0"},
            {"op":"add_record","record":{"id":"r9","title":"新しい"}},{"op":"update_record","id":"r1","title":"改"},
            {"op":"rename","name":"課題2"}]})")
            .arg(dbID));
    ASSERT_FALSE(updated.isError) << updated.result.toStdString();
    // One record deleted and one added leaves 3. view_id is null because an update makes no new
    // view.
    EXPECT_EQ(updated.result, QStringLiteral(R"({"count":3,"database_id":"%1","version":2,"view_id":null})").arg(dbID));
    EXPECT_EQ(updated.actions.value(0).kind, ActionRow::Kind::edit);
    // The row names the view that was already on the board, uid(5), since it shows the edited
    // database.
    EXPECT_EQ(updated.actions.value(0).nodeIDs, QList<QUuid>{uid(5)});
    const BoardDatabase* edited = host.value.database(uid(0xDB));
    // Stops the test before the pointer is followed if the database is not found.
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->name, QStringLiteral("課題2"));
    // With r0 deleted, r1 has moved to the front and carries the new title.
    EXPECT_EQ(edited->records[0].title, QStringLiteral("改"));
    // An added record goes to the end of the list.
    EXPECT_EQ(edited->records.last().id, QStringLiteral("r9"));
}

} // namespace
} // namespace database_tools_tests
