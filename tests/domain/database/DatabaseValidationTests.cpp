// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/database/BoardDatabase.h"
#include "domain/json/JSONValue.h"

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace database_validation_tests {

using namespace wexly;

namespace {

// Covers three checks that report problems without changing the database: validate() for its whole
// content, isDate() for a single string and validateView() for the display settings of a node. The
// content cases each alter a valid base() and expect the message of the first broken rule. Cases
// with two faults fix the order of the rules, so a reordering inside validate() shows up here even
// if each rule still works. An empty message means accepted.
BoardDatabase base()
{
    BoardDatabase db;
    db.id = QUuid::createUuid();
    db.name = QStringLiteral("DB");
    db.author = Author::human(QStringLiteral("P"));
    // The two select fields have no option id in common: "a" and "b" belong to s, "x" to s2. A
    // value can thus be valid for one and unknown to the other, and the view cases have two
    // different fields to use for rows and columns. Cases refer to the fields by index, with the
    // date at 3.
    db.fields = {
        {QStringLiteral("t"), QStringLiteral("メモ"), DatabaseField::Kind::text, {}},
        {QStringLiteral("s"), QStringLiteral("状態"), DatabaseField::Kind::select,
         {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}}},
        {QStringLiteral("s2"), QStringLiteral("担当"), DatabaseField::Kind::select, {{QStringLiteral("x"), QStringLiteral("X")}}},
        {QStringLiteral("d"), QStringLiteral("期限"), DatabaseField::Kind::date, {}},
    };
    // The only record has no values, so a case that sets one is judged by that value alone.
    db.records = {{QStringLiteral("r1"), QString(), {}}};
    return db;
}

// Turns success into an empty string so that accepted and refused cases share one comparison.
QString messageOf(const Expected<void, DatabaseError>& result)
{
    return result ? QString() : result.error().message();
}

} // namespace

TEST(DatabaseValidation, RulesInOrder)
{
    struct Case {
        const char* what;
        // Gets a fresh base() and may break it in several places at once.
        std::function<void(BoardDatabase&)> change;
        const char* message; // empty: accepted
    };
    // Builds a change that stores one value in the first record. The inner lambda copies both
    // pointers, which stay valid after this call because the cases pass string literals.
    const auto setValue = [](const char* key, const char* value) {
        return [=](BoardDatabase& db) { db.records[0].values.insert(QString::fromUtf8(key), QString::fromUtf8(value)); };
    };
    // A database name made only of white space counts as blank, including the ideographic space
    // U+3000, while a field name only has to be nonempty. Ids must be unique among fields, among
    // records and within the options of one field, but may repeat across these groups. An unknown
    // key is refused even with an empty value; for a known select or date field, an empty value is
    // fine.
    const Case cases[] = {
        {"sample", [](BoardDatabase&) {}, ""},
        {"blank name", [](BoardDatabase& db) { db.name = QStringLiteral(" \n\t\u3000"); }, "DBの名前を入力してください"},
        {"blank field name is a name", [](BoardDatabase& db) { db.fields[0].name = QStringLiteral(" "); }, ""},
        {"repeated field id", [](BoardDatabase& db) { db.fields[3].id = QStringLiteral("t"); },
         "項目または属性のIDが重複しています"},
        {"two empty record ids",
         [](BoardDatabase& db) {
             // Each id is empty and also a repeat of the other. The expected message shows that
             // repeats are looked for before empty record ids.
             db.records = {{QString(), QString(), {}}, {QString(), QString(), {}}};
         },
         "項目または属性のIDが重複しています"},
        {"blank name wins over duplicates",
         [](BoardDatabase& db) {
             // Two faults at once: the name is judged before the ids.
             db.name.clear();
             db.fields[3].id = QStringLiteral("t");
         },
         "DBの名前を入力してください"},
        {"field and record ids may match", [](BoardDatabase& db) { db.records[0].id = QStringLiteral("t"); }, ""},
        {"empty field id", [](BoardDatabase& db) { db.fields[0].id.clear(); }, "属性と選択肢の定義が正しくありません"},
        {"empty field name", [](BoardDatabase& db) { db.fields[0].name.clear(); },
         "属性と選択肢の定義が正しくありません"},
        {"text field with an option",
         [](BoardDatabase& db) { db.fields[0].options = {{QStringLiteral("o"), QStringLiteral("O")}}; },
         "属性と選択肢の定義が正しくありません"},
        {"date field with an option",
         [](BoardDatabase& db) { db.fields[3].options = {{QStringLiteral("o"), QStringLiteral("O")}}; },
         "属性と選択肢の定義が正しくありません"},
        {"repeated option id", [](BoardDatabase& db) { db.fields[1].options[1].id = QStringLiteral("a"); },
         "属性と選択肢の定義が正しくありません"},
        {"empty option name", [](BoardDatabase& db) { db.fields[1].options[1].name.clear(); },
         "属性と選択肢の定義が正しくありません"},
        {"option ids of different fields may match",
         [](BoardDatabase& db) { db.fields[2].options[0].id = QStringLiteral("a"); }, ""},
        {"select without options", [](BoardDatabase& db) { db.fields[1].options.clear(); }, ""},
        {"empty record id", [](BoardDatabase& db) { db.records[0].id.clear(); }, "項目のIDが空です"},
        {"empty title", [](BoardDatabase& db) { db.records[0].title.clear(); }, ""},
        {"unknown key", setValue("k9", "x"), "属性が見つかりません: k9"},
        {"unknown key with empty value", setValue("k9", ""), "属性が見つかりません: k9"},
        {"text value", setValue("t", "何でも"), ""},
        {"select value", setValue("s", "b"), ""},
        {"empty select value", setValue("s", ""), ""},
        {"option of another field", setValue("s", "x"), "「状態」の選択肢が見つかりません"},
        {"unknown option", setValue("s2", "a"), "「担当」の選択肢が見つかりません"},
        {"leap day", setValue("d", "2024-02-29"), ""},
        {"empty date", setValue("d", ""), ""},
        {"short month", setValue("d", "2024-2-29"), "日付は実在する YYYY-MM-DD で入力してください"},
        {"no such day", setValue("d", "2024-02-30"), "日付は実在する YYYY-MM-DD で入力してください"},
        {"year zero", setValue("d", "0000-01-01"), "日付は実在する YYYY-MM-DD で入力してください"},
        {"five-digit year", setValue("d", "20240-01-01"), "日付は実在する YYYY-MM-DD で入力してください"},
        {"trailing blank", setValue("d", "2024-02-29 "), "日付は実在する YYYY-MM-DD で入力してください"},
        {"first broken record wins",
         [](BoardDatabase& db) {
             // The first record has a bad date and the second an empty id. Records are examined
             // one after the other, so the date is reported although ids would otherwise be the
             // simpler check.
             db.records[0].values.insert(QStringLiteral("d"), QStringLiteral("x"));
             db.records.append({QString(), QString(), {}});
         },
         "日付は実在する YYYY-MM-DD で入力してください"},
        {"empty id checked before a later record's values",
         [](BoardDatabase& db) {
             // The reverse arrangement: the empty id of the first record is found before the
             // unknown key "zz" of the second.
             db.records[0].id.clear();
             db.records.append({QStringLiteral("r2"), QString(), {{QStringLiteral("zz"), QString()}}});
         },
         "項目のIDが空です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardDatabase db = base();
        c.change(db);
        // Kept to show that validation only reads: it must not trim names or drop empty values,
        // whether it accepts or refuses.
        const BoardDatabase before = db;
        EXPECT_EQ(messageOf(db.validate()), QString::fromUtf8(c.message));
        EXPECT_EQ(db, before);
    }
}

TEST(DatabaseValidation, Dates)
{
    // The text must have the exact shape, with ASCII digits and hyphens, and name a real day. Leap
    // years follow the century rule: 1900 has no 29 February, 2000 has one. A plus sign in the
    // place of a leading digit is accepted while the width still fits, so "+024-01-01" passes as
    // year 24, but a blank in the same role is not. Years run from 0001 to 9999.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"2024-02-29", true},  {"2023-02-28", true},  {"0001-01-01", true},   {"9999-12-31", true},
        {"2023-02-29", false}, {"2023-13-01", false}, {"2023-04-31", false},  {"2023-00-10", false},
        {"2023-01-00", false}, {"2024/01/01", false}, {"2024-01-01-", false}, {"-2024-01-01", false},
        {"２０２４-01-01", false}, {"2024-0a-01", false}, {"", false},        {"2024--01", false},
        {"+024-01-01", true},  {"2024-+1-01", true},  {"2024-1 -01", false}, {"1900-02-29", false},
        {"2000-02-29", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardDatabase::isDate(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(DatabaseValidation, ViewSettings)
{
    // The view is judged before the fields, so a numeric view hides a bad row_field. A missing
    // view is fine but null is not, since null is no string. Row and column fields are checked
    // even for a table. An empty string means no field is chosen, so two empty ones do not count
    // as the same field. The database_id is not looked at.
    const struct {
        const char* props;
        const char* message;
    } cases[] = {
        {R"({})", ""},
        {R"({"view": "table"})", ""},
        {R"({"view": "lanes", "row_field": "s", "column_field": "s2"})", ""},
        {R"({"view": 1})", "DB表示は文字列で指定してください"},
        {R"({"view": null})", "DB表示は文字列で指定してください"},
        {R"({"view": "board"})", "未対応のDB表示です"},
        {R"({"view": "Table"})", "未対応のDB表示です"},
        {R"({"view": 1, "row_field": 3})", "DB表示は文字列で指定してください"},
        {R"({"row_field": "d"})", "行・列の分類には選択属性を指定してください"},
        {R"({"row_field": "t"})", "行・列の分類には選択属性を指定してください"},
        {R"({"row_field": "nope"})", "行・列の分類には選択属性を指定してください"},
        {R"({"row_field": 2})", "行・列の分類には選択属性を指定してください"},
        {R"({"column_field": ["s"]})", "行・列の分類には選択属性を指定してください"},
        {R"({"row_field": "s", "column_field": "d"})", "行・列の分類には選択属性を指定してください"},
        {R"({"row_field": "s", "column_field": "s"})", "行と列には別の属性を指定してください"},
        {R"({"view": "lanes", "row_field": "", "column_field": "s"})", ""},
        {R"({"view": "lanes", "row_field": "", "column_field": ""})", ""},
        {R"({"view": "lanes", "row_field": "s", "column_field": ""})", ""},
        {R"({"view": "table", "row_field": "s"})", ""},
        {R"({"database_id": "nonsense"})", ""},
    };
    // One database serves all cases because validateView() leaves it unchanged.
    const BoardDatabase db = base();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.props);
        const auto props = JSONValue::parse(QByteArrayView(c.props))->object();
        EXPECT_EQ(messageOf(db.validateView(props)), QString::fromUtf8(c.message));
    }
}

} // namespace database_validation_tests
