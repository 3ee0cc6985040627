// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/database/DatabaseEdit.h"

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace database_edit_tests {

using namespace wexly;

namespace {

// Runs lists of edits through BoardDatabase::apply and compares the resulting message and state.
// apply() carries out the edits in order, each on the result of the one before, and validates the
// whole database after the last. A refusal can therefore come from a single edit or from that
// final validation, and the two leave different states behind, because nothing is rolled back.
// Each table case and each scenario starts from a new base() for that reason.
const Author person = Author::human(QStringLiteral("佐藤"));
// Author of the base database. As an editor it leaves editedBy alone, unlike the person above.
const Author agent = Author::agent(QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")),
                                   QStringLiteral("AI"));

// Field 0 is text and field 1 is a select with the single option "a"; r1 has a value for both and
// r2 has none. The checks address fields and records by these positions. The id is random, so two
// results of this function do not compare equal and tests look at single members instead.
BoardDatabase base()
{
    BoardDatabase db;
    db.id = QUuid::createUuid();
    db.name = QStringLiteral("DB");
    db.author = agent;
    db.fields = {
        {QStringLiteral("t"), QStringLiteral("メモ"), DatabaseField::Kind::text, {}},
        {QStringLiteral("s"), QStringLiteral("状態"), DatabaseField::Kind::select, {{QStringLiteral("a"), QStringLiteral("A")}}},
    };
    db.records = {
        {QStringLiteral("r1"), QStringLiteral("一"), {{QStringLiteral("t"), QStringLiteral("メモ1")}, {QStringLiteral("s"), QStringLiteral("a")}}},
        {QStringLiteral("r2"), QStringLiteral("二"), {}},
    };
    return db;
}

// Success becomes an empty string, so a single comparison covers both outcomes. This works as long
// as every refusal carries a text.
QString messageOf(const Expected<void, DatabaseError>& result)
{
    return result ? QString() : result.error().message();
}

// The field is valid apart from its id, so the id alone decides whether adding it is accepted: "n"
// is new, "t" is taken.
DatabaseField textField(const char* id)
{
    return {QString::fromUtf8(id), QStringLiteral("名"), DatabaseField::Kind::text, {}};
}

using Values = QHash<QString, QString>;

} // namespace

TEST(DatabaseEdit, Table)
{
    struct Case {
        const char* what;
        QList<DatabaseEdit> edits;
        const char* message; // empty: accepted
        // Null where the message says enough.
        std::function<void(const BoardDatabase&)> check;
    };
    // Adding a record whose id exists is refused even if the content is identical. A text field
    // and a missing field give the same message when an option is added. Validation sees only the
    // end state, so a record may take the value "b" before a later edit adds option "b". In the
    // last case the new field must come first: without it the update would fail on an unknown
    // field, not on month 13.
    const Case cases[] = {
        {"rename", {DatabaseEdit::rename(QStringLiteral("新しい名前"))}, "",
         [](const BoardDatabase& db) { EXPECT_EQ(db.name, QStringLiteral("新しい名前")); }},
        {"rename to blanks", {DatabaseEdit::rename(QStringLiteral("  "))}, "DBの名前を入力してください", nullptr},
        {"add field", {DatabaseEdit::addField(textField("n"))}, "",
         [](const BoardDatabase& db) { EXPECT_EQ(db.fields.last().id, QStringLiteral("n")); }},
        {"add field twice", {DatabaseEdit::addField(textField("t"))}, "属性IDが既にあります", nullptr},
        {"rename field", {DatabaseEdit::renameField(QStringLiteral("s"), QStringLiteral("段階"))}, "",
         [](const BoardDatabase& db) { EXPECT_EQ(db.fields[1].name, QStringLiteral("段階")); }},
        {"rename missing field", {DatabaseEdit::renameField(QStringLiteral("z"), QStringLiteral("x"))},
         "属性が見つかりません", nullptr},
        {"add option", {DatabaseEdit::addOption(QStringLiteral("s"), {QStringLiteral("b"), QStringLiteral("B")})}, "",
         [](const BoardDatabase& db) { EXPECT_EQ(db.fields[1].options.size(), 2); }},
        {"add option to text field", {DatabaseEdit::addOption(QStringLiteral("t"), {QStringLiteral("b"), QStringLiteral("B")})},
         "選択属性が見つかりません", nullptr},
        {"add option to missing field", {DatabaseEdit::addOption(QStringLiteral("z"), {QStringLiteral("b"), QStringLiteral("B")})},
         "選択属性が見つかりません", nullptr},
        {"add repeated option", {DatabaseEdit::addOption(QStringLiteral("s"), {QStringLiteral("a"), QStringLiteral("B")})},
         "属性と選択肢の定義が正しくありません", nullptr},
        {"rename option", {DatabaseEdit::renameOption(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("済"))}, "",
         [](const BoardDatabase& db) { EXPECT_EQ(db.fields[1].options[0].name, QStringLiteral("済")); }},
        {"rename option of text field", {DatabaseEdit::renameOption(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("x"))},
         "選択肢が見つかりません", nullptr},
        {"rename missing option", {DatabaseEdit::renameOption(QStringLiteral("s"), QStringLiteral("q"), QStringLiteral("x"))},
         "選択肢が見つかりません", nullptr},
        {"add record", {DatabaseEdit::addRecord({QStringLiteral("r3"), QString(), {}})}, "",
         [](const BoardDatabase& db) { EXPECT_EQ(db.records.last().id, QStringLiteral("r3")); }},
        {"add identical record", {DatabaseEdit::addRecord(base().records[1])},
         "項目IDが既にあります。追加せず既存項目を更新してください", nullptr},
        {"update keeps title and other values",
         {DatabaseEdit::updateRecord(QStringLiteral("r1"), std::nullopt, Values{{QStringLiteral("t"), QStringLiteral("新")}})}, "",
         [](const BoardDatabase& db) {
             // A title of nullopt means leave it as it is.
             EXPECT_EQ(db.records[0].title, QStringLiteral("一"));
             // Given values are merged into the stored ones: "t" is replaced, while "s" was not
             // mentioned and survives.
             EXPECT_EQ(db.records[0].values,
                       (Values{{QStringLiteral("t"), QStringLiteral("新")}, {QStringLiteral("s"), QStringLiteral("a")}}));
         }},
        {"update clears title and removes empty values",
         {DatabaseEdit::updateRecord(QStringLiteral("r1"), QString(),
                                     Values{{QStringLiteral("s"), QString()}, {QStringLiteral("gone"), QString()}})},
         "",
         [](const BoardDatabase& db) {
             // An empty title that is present does overwrite, which is what separates it from
             // nullopt.
             EXPECT_EQ(db.records[0].title, QString());
             // An empty value deletes its key instead of being stored. That also lets "gone",
             // which names no field, pass here, whereas validation would refuse an unknown key
             // stored with an empty value.
             EXPECT_EQ(db.records[0].values, (Values{{QStringLiteral("t"), QStringLiteral("メモ1")}}));
         }},
        {"update with unknown field",
         {DatabaseEdit::updateRecord(QStringLiteral("r2"), std::nullopt, Values{{QStringLiteral("k9"), QStringLiteral("x")}})},
         "属性が見つかりません: k9", nullptr},
        {"update missing record", {DatabaseEdit::updateRecord(QStringLiteral("r9"), QString(), {})}, "項目が見つかりません",
         nullptr},
        {"delete record", {DatabaseEdit::deleteRecord(QStringLiteral("r1"))}, "",
         [](const BoardDatabase& db) { EXPECT_EQ(db.records.size(), 1); }},
        {"delete missing record", {DatabaseEdit::deleteRecord(QStringLiteral("r9"))}, "項目が見つかりません", nullptr},
        {"delete every record",
         {DatabaseEdit::deleteRecord(QStringLiteral("r1")), DatabaseEdit::deleteRecord(QStringLiteral("r2"))}, "",
         [](const BoardDatabase& db) { EXPECT_TRUE(db.records.isEmpty()); }},
        {"a value set before its option is added",
         {DatabaseEdit::updateRecord(QStringLiteral("r2"), std::nullopt, Values{{QStringLiteral("s"), QStringLiteral("b")}}),
          DatabaseEdit::addOption(QStringLiteral("s"), {QStringLiteral("b"), QStringLiteral("B")})},
         "",
         [](const BoardDatabase& db) { EXPECT_EQ(db.records[1].values.value(QStringLiteral("s")), QStringLiteral("b")); }},
        {"each edit sees the ones before",
         {DatabaseEdit::addField({QStringLiteral("d"), QStringLiteral("期限"), DatabaseField::Kind::date, {}}),
          DatabaseEdit::updateRecord(QStringLiteral("r2"), std::nullopt, Values{{QStringLiteral("d"), QStringLiteral("2024-13-01")}})},
         "日付は実在する YYYY-MM-DD で入力してください", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new database per case is needed because a refused list can leave its earlier edits in
        // place.
        BoardDatabase db = base();
        EXPECT_EQ(messageOf(db.apply(c.edits, person)), QString::fromUtf8(c.message));
        // An empty std::function throws when called, hence the test.
        if (c.check)
            c.check(db);
    }
}

TEST(DatabaseEdit, EditorIsStampedOnlyForPeopleAndOnlyWhenEditsRun)
{
    BoardDatabase db = base();
    // The agent's run succeeds without leaving a trace in editedBy.
    ASSERT_TRUE(db.apply({}, agent));
    EXPECT_FALSE(db.editedBy);
    // An empty list still counts as a successful run, so the person is recorded although nothing
    // changed.
    ASSERT_TRUE(db.apply({}, person));
    EXPECT_EQ(db.editedBy, person);

    // A refused edit stops at once: earlier edits stay, later ones do not run, no editor is set.
    db = base();
    // The rename runs, deleting the unknown r9 fails, and the deletion of r1 is not reached. That
    // is why the name is "X" and both records are still there.
    const auto result = db.apply({DatabaseEdit::rename(QStringLiteral("X")), DatabaseEdit::deleteRecord(QStringLiteral("r9")),
                                  DatabaseEdit::deleteRecord(QStringLiteral("r1"))},
                                 person);
    EXPECT_EQ(messageOf(result), QStringLiteral("項目が見つかりません"));
    EXPECT_EQ(db.name, QStringLiteral("X"));
    EXPECT_EQ(db.records.size(), 2);
    EXPECT_FALSE(db.editedBy);

    // A refusal by the final validation keeps the edits and the editor.
    db = base();
    // The rename itself accepts an empty name. The refusal comes after the editor has been set, so
    // editedBy differs here from the case above.
    EXPECT_EQ(messageOf(db.apply({DatabaseEdit::rename(QString())}, person)), QStringLiteral("DBの名前を入力してください"));
    EXPECT_EQ(db.editedBy, person);
}

TEST(DatabaseEdit, DeleteRemovesEveryRecordWithTheID)
{
    BoardDatabase db = base();
    // The order is now r2, r1, r2 and, after the append, r3. Deleting r2 has to remove the first
    // and third entries and keep the other two in order. The repeated id would fail validation,
    // but it is gone by the time validation runs.
    db.records.insert(0, {QStringLiteral("r2"), QStringLiteral("重複"), {}});
    db.records.append({QStringLiteral("r3"), QString(), {}});
    ASSERT_TRUE(db.apply({DatabaseEdit::deleteRecord(QStringLiteral("r2"))}, agent));
    // Must stop on a wrong size, since the next lines index both records.
    ASSERT_EQ(db.records.size(), 2);
    EXPECT_EQ(db.records[0].id, QStringLiteral("r1"));
    EXPECT_EQ(db.records[1].id, QStringLiteral("r3"));
}

TEST(DatabaseEdit, EqualityAndHashing)
{
    const DatabaseEdit a = DatabaseEdit::updateRecord(QStringLiteral("r"), std::nullopt, {});
    const DatabaseEdit b = DatabaseEdit::updateRecord(QStringLiteral("r"), QString(), {});
    // These two edits do different things: the first keeps the title and the second clears it.
    // Comparing them as equal would lose that.
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a, 0), qHash(b, 0));
    EXPECT_EQ(a, DatabaseEdit::updateRecord(QStringLiteral("r"), std::nullopt, {}));
    // The same id in edits of different kinds must not make them equal.
    EXPECT_NE(DatabaseEdit::deleteRecord(QStringLiteral("r")), DatabaseEdit::renameField(QStringLiteral("r"), QString()));
    // With equal text in both, only the kind of edit can set the hashes apart, so the kind has to
    // be part of the hash.
    EXPECT_NE(qHash(DatabaseEdit::rename(QStringLiteral("x")), 0), qHash(DatabaseEdit::deleteRecord(QStringLiteral("x")), 0));
}

} // namespace database_edit_tests
