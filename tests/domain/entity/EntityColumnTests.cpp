// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/EntityMetrics.h"
#include "domain/entity/EntityColumn.h"
#include "domain/json/JSONValue.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace entity_column_tests {

using namespace wexly;

namespace {

using Key = EntityColumn::Key;

// Key and nullable default to a plain column, so each case below names only what differs.
EntityColumn column(const char* name, const char* type = "", std::optional<Key> key = {}, bool nullable = false)
{
    return {QString::fromUtf8(name), QString::fromUtf8(type), key, nullable};
}

// Dereferences the result without a check, so the text must be valid JSON.
JSONValue parse(const char* json)
{
    return *JSONValue::parse(QByteArrayView(json));
}

} // namespace

TEST(EntityColumn, ReadingLines)
{
    const struct {
        const char* line;
        std::optional<EntityColumn> expected;
    } cases[] = {
        {"id int pk", column("id", "int", Key::pk)},
        {"email varchar(255)?", column("email", "varchar(255)", {}, true)},
        {"user_id BIGINT FK null", column("user_id", "BIGINT", Key::fk, true)},
        {"memo", column("memo")},
        {"pk", std::nullopt},
        {"pk ? NULL", std::nullopt},
        {"", std::nullopt},
        {" \t\n", std::nullopt},
        {"a b c pk pk fk", column("a", "b c", Key::fk)},
        {"id?", column("id?")},
        {"id int ?", column("id", "int", {}, true)},
        {"id int NULL", column("id", "int", {}, true)},
        {"  名前\t\tvarchar( 10 )  ", column("名前", "varchar( 10 )")},
        {"id int??", column("id", "int?", {}, true)},
        {"a\u3000b", column("a", "b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(EntityColumn::fromLine(QString::fromUtf8(c.line)), c.expected);
    }
}

TEST(EntityColumn, WritingLinesAndRoundTrips)
{
    // The line form leaves the key out, so it can't replace JSON for storing a column. Nullability
    // is written as a mark on the type.
    EXPECT_EQ(column("id", "int", Key::pk).line(), QStringLiteral("id int"));
    EXPECT_EQ(column("email", "text", {}, true).line(), QStringLiteral("email text?"));
    EXPECT_EQ(column("memo", "", {}, true).line(), QStringLiteral("memo"));
    // A nullable column without a type loses its marker in the line form.
    EXPECT_EQ(EntityColumn::fromLine(column("memo", "", {}, true).line()), column("memo"));

    const EntityColumn columns[] = {column("id", "int", Key::pk), column("email", "varchar(255)", {}, true),
                                    column("memo"), column("ref", "uuid", Key::fk, true)};
    // JSON keeps the key and the nullable flag, so each column comes back equal.
    for (const EntityColumn& c : columns)
        EXPECT_EQ(EntityColumn::fromJSON(c.json()), c) << qPrintable(c.name);
    // Empty type, missing key and a false flag are left out of the object. The keys that remain
    // are written in alphabetical order.
    EXPECT_EQ(column("memo").json().encodedString(), QStringLiteral(R"({"name":"memo"})"));
    EXPECT_EQ(column("ref", "uuid", Key::fk, true).json().encodedString(),
              QStringLiteral(R"({"key":"fk","name":"ref","null":true,"type":"uuid"})"));
}

TEST(EntityColumn, ReadingJSON)
{
    // A string is read like a typed line, an object field by field. Only the name is required: a
    // missing, blank or non-string one gives no column. The other fields fall back quietly: a type
    // of 3 becomes empty, the key primary becomes none while PK is accepted, and null counts only
    // as a real true, not as yes. Trimming takes spaces and tabs but leaves the newline in the
    // name.
    const struct {
        const char* json;
        std::optional<EntityColumn> expected;
    } cases[] = {
        {R"("id int pk")", column("id", "int", Key::pk)},
        {R"({"name": " code ", "type": "\tchar(2) ", "key": "PK", "null": "yes"})", column("code", "char(2)", Key::pk)},
        {R"({"name": "a\n", "type": 3, "key": "primary", "null": true})", column("a\n", "", {}, true)},
        {R"({"name": "  "})", std::nullopt},
        {R"({"name": 1})", std::nullopt},
        {R"({"type": "int"})", std::nullopt},
        {R"(3)", std::nullopt},
        {R"(null)", std::nullopt},
        {R"(["id"])", std::nullopt},
        {R"({"name": "x", "key": 1, "null": false})", column("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(EntityColumn::fromJSON(parse(c.json)), c.expected);
    }
}

TEST(EntityColumn, SplittingRows)
{
    // Splitting cuts at the first run of whitespace and trims the ends. Unlike reading a line, it
    // gives pk and ? no meaning and leaves them in the type.
    const struct {
        const char* text;
        const char* name;
        const char* type;
    } cases[] = {
        {"id int pk", "id", "int pk"},
        {"  id \t varchar(255) ? ", "id", "varchar(255) ?"},
        {"memo", "memo", ""},
        {"", "", ""},
        {"\tname\ttext", "name", "text"},
    };
    for (const auto& c : cases) {
        const auto [name, type] = EntityColumn::split(QString::fromUtf8(c.text));
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(type, QString::fromUtf8(c.type)) << c.text;
    }
}

TEST(EntityColumn, KeysEqualityAndHashing)
{
    EXPECT_EQ(label(Key::pk), QStringLiteral("主キー"));
    EXPECT_EQ(label(Key::fk), QStringLiteral("外部キー"));
    EXPECT_EQ(symbol(Key::pk), QStringLiteral("key.horizontal.fill"));
    EXPECT_EQ(symbol(Key::fk), QStringLiteral("link"));
    EXPECT_NE(column("a", "int"), column("a", "int", {}, true));
    EXPECT_NE(column("a", "int"), column("a", "int", Key::pk));
    // Both hashes use the same seed, so the difference comes from the key alone.
    EXPECT_NE(qHash(column("a", "int"), 0), qHash(column("a", "int", Key::fk), 0));
    EXPECT_EQ(qHash(column("a", "int"), 0), qHash(column("a", "int"), 0));
}

TEST(EntityMetrics, ColumnsProp)
{
    const JSONObject props = parse(R"({"title": "users", "columns": ["id int pk", {"name": "  "}, 3, {"name": "mail", "null": true}]})").object();
    // The blank name and the number 3 are skipped, and the columns around them keep their order.
    EXPECT_EQ(EntityMetrics::columns(props), (QList<EntityColumn>{column("id", "int", Key::pk), column("mail", "", {}, true)}));
    const JSONObject normalized = EntityMetrics::normalized(props);
    // Normalizing rewrites a column given as a line into its object form, so both spellings end up
    // stored alike.
    EXPECT_EQ(normalized.find(u"columns")->encodedString(),
              QStringLiteral(R"([{"key":"pk","name":"id","type":"int"},{"name":"mail","null":true}])"));
    EXPECT_EQ(*normalized.find(u"title"), JSONValue("users"));
    // A second pass must change nothing.
    EXPECT_EQ(EntityMetrics::normalized(normalized), normalized);

    EXPECT_EQ(EntityMetrics::normalized(parse(R"({"columns": ["id int pk", {"name": "  "}, 3]})").object()),
              parse(R"({"columns": [{"name": "id", "type": "int", "key": "pk"}]})").object());
    // A columns value that is no list becomes an empty list, but a missing one is not added, as
    // the case without the prop shows.
    EXPECT_EQ(EntityMetrics::normalized(parse(R"({"columns": "id"})").object()), parse(R"({"columns": []})").object());
    EXPECT_EQ(EntityMetrics::normalized(parse(R"({"columns": null})").object()), parse(R"({"columns": []})").object());
    const JSONObject without = parse(R"({"title": "t"})").object();
    EXPECT_EQ(EntityMetrics::normalized(without), without);
    EXPECT_TRUE(EntityMetrics::columns(parse(R"({"columns": {"name": "x"}})").object()).isEmpty());
}

} // namespace entity_column_tests
