// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/database/BoardDatabase.h"
#include "domain/json/JSONCoding.h"
#include "domain/json/JSONValue.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_database_tests {

using namespace wexly;

namespace {

// Pins the JSON form of a board database and the answers of its lookup, grouping and naming
// helpers. Most tests start from sample(), which builds a new value on every call, so a test may
// change its copy freely. The encoding tests send that value through encodeJSON and compare the
// text or the decoded result, while the refusal test feeds hand-written JSON to the decoder and
// compares the path of the error. Both ids below are repeated inside expected JSON literals, so
// they must change together with those.
const QUuid dbID = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
// The expected text holds this id in upper case, while QUuid::toString writes lower case. Its
// letters make that difference visible; dbID has only digits and could not show it.
const QUuid session = QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));

// Record r1 fills all three fields, and its select value is the option id "o2", not the option's
// name. Record r2 has an empty title and no values, for the empty cases. editedBy stays unset.
// Tests index fields and records by position, so new entries belong at the end.
BoardDatabase sample()
{
    BoardDatabase db;
    db.id = dbID;
    db.name = QStringLiteral("タスク");
    db.fields = {
        {QStringLiteral("f1"), QStringLiteral("メモ"), DatabaseField::Kind::text, {}},
        {QStringLiteral("f2"),
         QStringLiteral("状態"),
         DatabaseField::Kind::select,
         {{QStringLiteral("o1"), QStringLiteral("未着手")}, {QStringLiteral("o2"), QStringLiteral("完了")}}},
        {QStringLiteral("f3"), QStringLiteral("期限"), DatabaseField::Kind::date, {}},
    };
    db.records = {
        {QStringLiteral("r1"),
         QStringLiteral("買い物"),
         {{QStringLiteral("f1"), QStringLiteral("牛乳")},
          {QStringLiteral("f2"), QStringLiteral("o2")},
          {QStringLiteral("f3"), QStringLiteral("2024-02-29")}}},
        {QStringLiteral("r2"), QString(), {}},
    };
    db.author = Author::agent(session, QStringLiteral("AI"));
    return db;
}

// The parse result is dereferenced without a test, so the argument must be well-formed JSON text
// of an object.
JSONObject props(const char* json)
{
    return JSONValue::parse(QByteArrayView(json))->object();
}

} // namespace

TEST(BoardDatabase, RoundTripsThroughJSON)
{
    BoardDatabase db = sample();
    // The same db runs through both passes, so false has to come first: once the editor is set,
    // nothing clears it again.
    for (bool edited : {false, true}) {
        if (edited)
            db.editedBy = Author::human(QStringLiteral("佐藤"));
        const JSONValue json = encodeJSON(db);
        // An unset editor leaves its key out altogether instead of writing null.
        EXPECT_EQ(json.find(u"editedBy") != nullptr, edited);
        const auto back = decodeJSONText<BoardDatabase>(*json.encoded(true));
        ASSERT_TRUE(back.hasValue()) << qPrintable(back.error().detail());
        EXPECT_EQ(*back, db);
        // Equal databases must hash alike under the same seed, even if decoding filled the QHash
        // of record values in a different order.
        EXPECT_EQ(qHash(*back, 3), qHash(db, 3));
        // Undo records store dates as numbers; databases have none, so both rules agree.
        EXPECT_EQ(*decodeJSON<BoardDatabase>(encodeJSON(db, DateRule::secondsSince2001), DateRule::secondsSince2001), db);
    }
}

TEST(BoardDatabase, WritesEveryRecordKey)
{
    const QString text = encodeJSON(sample()).encodedString();
    // Keys come out sorted, so "editedBy" would stand between "author" and "fields"; this prefix
    // therefore also shows that it is absent. A text field still writes its empty options list.
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"author":{"agent":{"name":"AI","sessionID":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}},"fields":[{"id":"f1","kind":"text","name":"メモ","options":[]})")))
        << qPrintable(text);
    // Empty members of a record are written too, because the decoder refuses a record without
    // "values".
    EXPECT_TRUE(text.contains(QStringLiteral(R"({"id":"r2","title":"","values":{}})")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("id":"11111111-2222-3333-4444-555555555555")")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("values":{"f1":"牛乳","f2":"o2","f3":"2024-02-29"})")));
}

TEST(BoardDatabase, ReadingRefusesMalformedObjects)
{
    const char* author = R"("author": {"human": {"name": "A"}})";
    struct Case {
        QString json;
        bool ok;
        // Names the failing place, with array positions counted from zero; it is not compared when
        // ok is true.
        const char* path;
    };
    // Both parts go into one arg() call, which replaces the markers in a single pass, so a percent
    // sign inside the inserted text could not be taken for a marker.
    const auto db = [&](const char* rest) {
        return QStringLiteral(R"({"id": "11111111-2222-3333-4444-555555555555", "name": "D", %1, %2})")
            .arg(QString::fromUtf8(author), QString::fromUtf8(rest));
    };
    // Unknown keys are ignored and a null editedBy counts as unset, but the other members must be
    // present with the right type. A missing key is reported as if it were there: an option
    // without a name in the first field gives "fields.0.options.0.name". Kinds are case-sensitive,
    // so "Text" fails. A root that is not an object fails with an empty path.
    const Case cases[] = {
        {db(R"("fields": [], "records": [], "extra": 1)"), true, ""},
        {db(R"("fields": [], "records": [], "editedBy": null)"), true, ""},
        {db(R"("fields": [])"), false, "records"},
        {db(R"("fields": [{"id": "f", "name": "n", "kind": "text"}], "records": [])"), false, "fields.0.options"},
        {db(R"("fields": [{"id": "f", "name": "n", "kind": "number", "options": []}], "records": [])"), false,
         "fields.0.kind"},
        {db(R"("fields": [{"id": "f", "name": "n", "kind": "Text", "options": []}], "records": [])"), false,
         "fields.0.kind"},
        {db(R"("fields": [{"id": "f", "name": "n", "kind": "select", "options": [{"id": "o"}]}], "records": [])"),
         false, "fields.0.options.0.name"},
        {db(R"("fields": [], "records": [{"id": "r", "title": "t"}])"), false, "records.0.values"},
        {db(R"("fields": [], "records": [{"id": "r", "title": "t", "values": {"f": 3}}])"), false,
         "records.0.values.f"},
        {db(R"("fields": [], "records": [{"id": "r", "title": null, "values": {}}])"), false, "records.0.title"},
        {QStringLiteral(R"({"id": "db-1", "name": "D", "fields": [], "records": [], %1})").arg(QString::fromUtf8(author)),
         false, "id"},
        {QStringLiteral(R"({"id": "11111111-2222-3333-4444-555555555555", "name": "D", "fields": [], "records": []})"),
         false, "author"},
        {QStringLiteral("[]"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.json));
        const auto result = decodeJSONText<BoardDatabase>(c.json.toUtf8());
        // Stops the test on a mismatch, so error() is not read from a result that holds a value.
        ASSERT_EQ(result.hasValue(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(result.error().codingPath.join(u'.'), QString::fromUtf8(c.path));
        }
    }
}

TEST(BoardDatabase, Lookups)
{
    BoardDatabase db = sample();
    // A second field with the id "f2" shows that the first match wins: the lookup below still
    // finds the select field.
    db.fields.append({QStringLiteral("f2"), QStringLiteral("二つ目"), DatabaseField::Kind::text, {}});
    ASSERT_NE(db.field(u"f2"), nullptr);
    EXPECT_EQ(db.field(u"f2")->name, QStringLiteral("状態"));
    EXPECT_EQ(db.field(u"nope"), nullptr);
    EXPECT_EQ(db.record(u"r1")->title, QStringLiteral("買い物"));
    EXPECT_EQ(db.record(u"r9"), nullptr);
}

TEST(BoardDatabase, GroupsAndDisplayValues)
{
    BoardDatabase db = sample();
    db.fields.append({QStringLiteral("f4"), QStringLiteral("空"), DatabaseField::Kind::select, {}});
    // Joins id and name with an equals sign, so a group with an empty id shows up as "=name".
    const auto names = [](const QList<DatabaseOption>& groups) {
        QStringList result;
        for (const DatabaseOption& group : groups)
            result.append(group.id + u'=' + group.name);
        return result;
    };
    // A select field yields the group for records without a choice first, under an empty id, and
    // then its options in their stored order. With no options, as in f4, that first group stands
    // alone.
    EXPECT_EQ(names(db.groups(QStringLiteral("f2"))), (QStringList{"=未分類", "o1=未着手", "o2=完了"}));
    EXPECT_EQ(names(db.groups(QStringLiteral("f4"))), QStringList{"=未分類"});
    // A text field, a date field, an unknown id and no id at all each give one group for
    // everything, so a caller gets at least one group in these cases too.
    for (const std::optional<QString>& id : {std::optional<QString>(QStringLiteral("f1")),
                                             std::optional<QString>(QStringLiteral("f3")),
                                             std::optional<QString>(QStringLiteral("x")), std::optional<QString>()})
        EXPECT_EQ(names(db.groups(id)), QStringList{"=すべて"});

    DatabaseRecord record = db.records[0];
    EXPECT_EQ(BoardDatabase::displayValue(record, db.fields[0]), QStringLiteral("牛乳"));
    EXPECT_EQ(BoardDatabase::displayValue(record, db.fields[1]), QStringLiteral("完了"));
    EXPECT_EQ(BoardDatabase::displayValue(record, db.fields[2]), QStringLiteral("2024-02-29"));
    // "o2" was shown by its option name; "o9" matches neither option of f2, so the result is empty
    // and the raw id does not leak into the display.
    record.values[QStringLiteral("f2")] = QStringLiteral("o9");
    EXPECT_EQ(BoardDatabase::displayValue(record, db.fields[1]), QString());
    EXPECT_EQ(BoardDatabase::displayValue(db.records[1], db.fields[0]), QString());
}

TEST(BoardDatabase, KindsAndNodeProps)
{
    EXPECT_EQ(databaseFieldKind(u"select"), DatabaseField::Kind::select);
    EXPECT_EQ(databaseFieldKind(u"Date"), std::nullopt);
    EXPECT_EQ(label(DatabaseField::Kind::text), QStringLiteral("テキスト"));
    EXPECT_EQ(label(DatabaseField::Kind::select), QStringLiteral("選択"));
    EXPECT_EQ(label(DatabaseField::Kind::date), QStringLiteral("日付"));
    EXPECT_EQ(symbol(DatabaseField::Kind::text), QStringLiteral("text.alignleft"));
    EXPECT_EQ(symbol(DatabaseField::Kind::select), QStringLiteral("tag"));
    EXPECT_EQ(symbol(DatabaseField::Kind::date), QStringLiteral("calendar"));

    EXPECT_EQ(databaseID(props(R"({"database_id": "11111111-2222-3333-4444-555555555555"})")), dbID);
    // The last part has 11 digits instead of 12, so it does not parse as a UUID. A number and a
    // missing key give the same empty result.
    EXPECT_EQ(databaseID(props(R"({"database_id": "11111111-2222-3333-4444-55555555555"})")), std::nullopt);
    EXPECT_EQ(databaseID(props(R"({"database_id": 1})")), std::nullopt);
    EXPECT_EQ(databaseID(props(R"({})")), std::nullopt);
    // A missing view or one that is not a string falls back to "table". An unknown string such as
    // "board" passes through unchanged, and it is validateView() that refuses it.
    EXPECT_EQ(databaseView(props(R"({"view": 1})")), QStringLiteral("table"));
    EXPECT_EQ(databaseView(props(R"({})")), QStringLiteral("table"));
    EXPECT_EQ(databaseView(props(R"({"view": "board"})")), QStringLiteral("board"));
}

TEST(BoardDatabase, NewValuesGetFreshIDs)
{
    const BoardDatabase a = BoardDatabase::create(QStringLiteral("A"), Author::human(QStringLiteral("P")));
    const BoardDatabase b = BoardDatabase::create(QStringLiteral("A"), Author::human(QStringLiteral("P")));
    // Both calls had equal arguments, so the difference can come only from a newly made id.
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.editedBy);
    const DatabaseField field = DatabaseField::create(QStringLiteral("名前"), DatabaseField::Kind::text);
    // 36 characters are 32 hex digits and 4 hyphens, which leaves no room for the braces
    // QUuid::toString adds by default.
    EXPECT_EQ(field.id.size(), 36);
    EXPECT_EQ(field.id, field.id.toUpper());
    EXPECT_NE(DatabaseRecord::create().id, DatabaseRecord::create().id);
    EXPECT_NE(DatabaseOption::create(QStringLiteral("x")).id, DatabaseOption::create(QStringLiteral("x")).id);
}

} // namespace board_database_tests
