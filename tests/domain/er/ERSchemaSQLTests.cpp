// SPDX-License-Identifier: GPL-3.0-or-later
#include "ERSchemaTestSupport.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace er_schemasql_tests {

using namespace wexly;
using wexly::test::dump;

namespace {

const QString fixtures = wexly::build::testData("/fixtures/sql");

} // namespace

// Each fixture shows one rule of the reader; its .expected file is the whole result.
TEST(ERSchemaSQL, Fixtures)
{
    const QStringList sqlFiles = QDir(fixtures).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_GE(sqlFiles.size(), 8);
    for (const QString& file : sqlFiles) {
        SCOPED_TRACE(file.toStdString());
        const QString sql = test::readText(fixtures + u'/' + file);
        ASSERT_FALSE(sql.isEmpty());
        QString expectedName = file;
        expectedName.replace(QStringLiteral(".sql"), QStringLiteral(".expected"));
        const QString expected = test::readText(fixtures + u'/' + expectedName);
        EXPECT_EQ(dump(ERSchema::parseSQL(sql)).toStdString(), expected.toStdString());
    }
}

TEST(ERSchemaSQL, Statements)
{
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT NOT NULL, bio TEXT)",
         "table users\n  id | integer | pk | not null\n  email | text | - | not null\n  bio | text | - | null\n"},
        {"create table t (user_id INT REFERENCES users(id))",
         "table t\n  user_id | int | fk | null\nref t.user_id -> users.id null\n"},
        {"create table t (user_id INT NOT NULL REFERENCES users(id))",
         "table t\n  user_id | int | fk | not null\nref t.user_id -> users.id not null\n"},
        {"create table t (author_id INT REFERENCES people)",
         "table t\n  author_id | int | fk | null\nref t.author_id -> people null\n"},
        // A column key replaces the fk of its own REFERENCES clause.
        {"create table t (id int primary key references other(id))",
         "table t\n  id | int | pk | not null\nref t.id -> other.id not null\n"},
        // A reference to a column that is not in the table keeps nullable.
        {"create table t (a int not null, foreign key (zz) references u(id))",
         "table t\n  a | int | - | not null\nref t.zz -> u.id null\n"},
        {"CREATE TABLE t ()", "table t\n"},
        {"CREATE TABLE t (id int", "none\n"},
        {"", "none\n"},
        {"create table if not exists main.orders (id int)", "table orders\n  id | int | - | null\n"},
        {"create table if not exists \"main\".\"orders\" (id int)", "none\n"},
        // The same name twice gives two tables; types are lower-cased, names are not.
        {"create table T (Id VARCHAR(5)); create table T (x int)",
         "table T\n  Id | varchar(5) | - | null\ntable T\n  x | int | - | null\n"},
        // Words of letters beyond ASCII are names too.
        {"create table 顧客 (番号 INT PRIMARY KEY, 氏名 TEXT)",
         "table 顧客\n  番号 | int | pk | not null\n  氏名 | text | - | null\n"},
        // Definitions that fit no rule become columns named after their first word.
        {"create table t (id int, EXCLUDE USING gist (c WITH &&))",
         "table t\n  id | int | - | null\n  EXCLUDE | using gist (c with &&) | - | null\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(dump(ERSchema::parseSQL(QString::fromUtf8(c.sql))).toStdString(), c.expected);
    }
}

TEST(ERSchemaSQL, BuildingBlocks)
{
    const struct {
        const char* text;
        const char* unquoted;
    } unquoteCases[] = {
        {"public.users", "users"}, {"\"users\"", "users"}, {" [x] ", "x"}, {"", ""}, {"a.", ""},
        // Only the ends are unquoted: the quote that opens the last part of a quoted
        // qualified name stays.
        {"`a`.`b`", "`b"},
    };
    for (const auto& c : unquoteCases)
        EXPECT_EQ(ERSchema::unquote(QString::fromUtf8(c.text)), QString::fromUtf8(c.unquoted)) << c.text;

    EXPECT_EQ(ERSchema::splitTopLevel(u"a, b(1, 2), c"), QStringList({"a", " b(1, 2)", " c"}));
    EXPECT_EQ(ERSchema::splitTopLevel(u"a,"), QStringList({"a", ""}));
    EXPECT_EQ(ERSchema::splitTopLevel(u""), QStringList({""}));
    // Quotes do not protect a comma.
    EXPECT_EQ(ERSchema::splitTopLevel(u"d text default 'a,b'"), QStringList({"d text default 'a", "b'"}));

    EXPECT_EQ(ERSchema::names(u"primary key", u"Primary Key ( `a` , \"b\",, )"), QStringList({"a", "b", ""}));
    EXPECT_EQ(ERSchema::names(u"primary key", u"primary key a, b"), QStringList());
    // The first ")" ends the list.
    EXPECT_EQ(ERSchema::names(u"key", u"key (f(x), y)"), QStringList({"f(x"}));

    const struct {
        const char* text;
        std::optional<ERSchema::Reference> reference;
    } referenceCases[] = {
        {"x int REFERENCES users(id)", ERSchema::Reference{"users", "id"}},
        {"x int references \t`users` (`id`, `k`)", ERSchema::Reference{"users", "id"}},
        {"x int references users", ERSchema::Reference{"users", std::nullopt}},
        {"x int references (id)", std::nullopt},
        {"x int", std::nullopt},
        {"preferences text", std::nullopt},
        {"references_count int", std::nullopt},
        {"x2references y", std::nullopt},
        {"preferences text references users(id)", ERSchema::Reference{"users", "id"}},
    };
    for (const auto& c : referenceCases)
        EXPECT_EQ(ERSchema::reference(QString::fromUtf8(c.text)), c.reference) << c.text;
}

// A paste is tried as SQL whatever it holds: unclosed heads by the thousand read as nothing,
// and heads nested inside each other's bodies stop being read once the work grows far
// beyond the size of the text, instead of reading every body again for every head.
TEST(ERSchemaSQL, HostileTexts)
{
    QString unclosed;
    for (int i = 0; i < 10000; ++i)
        unclosed += QStringLiteral("create table t%1 (\n").arg(i);
    EXPECT_FALSE(ERSchema::parseSQL(unclosed));
    EXPECT_EQ(dump(ERSchema::parseSQL(unclosed + QStringLiteral("create table last (id int)"))),
              QStringLiteral("table last\n  id | int | - | null\n"));

    const int depth = 20000;
    QString nested;
    for (int i = 0; i < depth; ++i)
        nested += QStringLiteral("create table t%1 (").arg(i);
    nested += QString(depth, u')');
    const std::optional<ERSchema::Parsed> parsed = ERSchema::parseSQL(nested);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->tables.first().name, QStringLiteral("t0"));
    EXPECT_EQ(parsed->tables.first().columns.first().name, QStringLiteral("create"));
    EXPECT_LT(parsed->tables.size(), 20);

    // Nesting a few levels deep, as a body holding a stray head, reads every table.
    const auto twoLevels = ERSchema::parseSQL(u"create table a (x int, note text default 'create table b (y int)')");
    ASSERT_TRUE(twoLevels);
    EXPECT_EQ(twoLevels->tables.size(), 2);
}

// A table whose every column references another table, inline or in its own clause, with a
// column name given twice: each reference marks the first column of its name and takes that
// column's nullability, however many there are.
TEST(ERSchemaSQL, ATableOfManyReferencesMarksTheFirstColumnOfEachName)
{
    const int count = 20000;
    QString sql = QStringLiteral("create table p (id bigint primary key);\ncreate table c (id bigint primary key");
    for (int i = 0; i < count; ++i)
        sql += i % 2 ? QStringLiteral(", c%1 bigint not null").arg(i) : QStringLiteral(", c%1 bigint references p(id)").arg(i);
    sql += QStringLiteral(", c1 text, extra int");
    for (int i = 1; i < count; i += 2)
        sql += QStringLiteral(", foreign key (c%1) references p(id)").arg(i);
    sql += QStringLiteral(", foreign key (missing) references p(id));");
    const std::optional<ERSchema::Parsed> parsed = ERSchema::parseSQL(sql);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->tables.size(), 2);
    const QList<EntityColumn>& columns = parsed->tables[1].columns;
    ASSERT_EQ(columns.size(), count + 3);
    ASSERT_EQ(parsed->foreignKeys.size(), count + 1);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(columns[i + 1].key, EntityColumn::Key::fk);
        ASSERT_EQ(columns[i + 1].nullable, i % 2 == 0);
    }
    EXPECT_EQ(columns[count + 1].name, QStringLiteral("c1"));
    EXPECT_FALSE(columns[count + 1].key) << "a repeated name is marked once, at its first column";
    EXPECT_FALSE(columns[count + 2].key);
    // Inline references come first, then the clauses in their order; a clause naming no column
    // keeps its reference, nullable.
    EXPECT_EQ(parsed->foreignKeys[0].column, QStringLiteral("c0"));
    EXPECT_EQ(parsed->foreignKeys[count / 2].column, QStringLiteral("c1"));
    EXPECT_FALSE(parsed->foreignKeys[count / 2].nullable);
    EXPECT_EQ(parsed->foreignKeys.last().column, QStringLiteral("missing"));
    EXPECT_TRUE(parsed->foreignKeys.last().nullable);
}

} // namespace er_schemasql_tests
