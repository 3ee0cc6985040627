// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL import and the SQL and Mermaid exports against real readers: SQLite's C library,
// PostgreSQL's parser (npm libpg-query) and mermaid (npm, in a jsdom window), on the schemas
// that Debian's roundcube and zabbix packages ship. scripts/setup fetches the schemas into
// third_party/debian-schemas and installs the npm packages into third_party/schema-peers.

#include "ERSchemaTestSupport.h"

#include "domain/board/BoardTestSupport.h"
#include "domain/content/EntityMetrics.h"
#include "domain/export/ERSchemaExport.h"
#include "support/BuildPaths.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace schema_peer_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// The PostgreSQL test passes paths built from this string to the peer and then looks up each
// file's result under the same path. Both uses need the same spelling, ".." included.
const QString schemas = wexly::build::testData("/../third_party/debian-schemas");
const QString nodeModules = wexly::build::testData("/../third_party/schema-peers/node_modules");
const QString peerScripts = wexly::build::testData("/domain/er/peers");

QString schemaText(const QString& name)
{
    // readText gives an empty string for a file it can't open. The check is an EXPECT because
    // gtest's ASSERT macros need a function returning void, so the caller goes on with empty text
    // in a test already marked as failed.
    const QString text = readText(schemas + u'/' + name);
    EXPECT_FALSE(text.isEmpty()) << "missing schema " << name.toStdString() << ": run scripts/setup";
    return text;
}

ERSchema::Parsed parsed(const QString& text)
{
    const std::optional<ERSchema::Parsed> result = ERSchema::parseSQL(text);
    EXPECT_TRUE(result.has_value());
    // An empty schema stands in for a failed parse, so callers can go on without testing an
    // optional. The EXPECT above has already failed the test by then.
    return result.value_or(ERSchema::Parsed{});
}

// References in a fixed order, for peers that list them in an order of their own.
ERSchema::Parsed withSortedReferences(ERSchema::Parsed schema)
{
    // Only the references are sorted. Tables and columns keep their order, so a comparison still
    // checks it. Two references equal in table, column and refTable may land in either order.
    std::sort(schema.foreignKeys.begin(), schema.foreignKeys.end(), [](const auto& a, const auto& b) {
        return std::tie(a.table, a.column, a.refTable) < std::tie(b.table, b.column, b.refTable);
    });
    return schema;
}

// ---------------------------------------------------------------- SQLite

struct Database {
    // An in-memory database belongs to its one connection and goes with it, so each Database
    // starts empty. The destructor closes the handle, so pass the struct by reference: a copy
    // would close the same handle twice.
    sqlite3* db = nullptr;
    Database() { sqlite3_open(":memory:", &db); }
    ~Database() { sqlite3_close(db); }

    // Runs the statements in the text one after another and stops at the first that fails. An
    // empty result means success, which is why the tests compare it with QString().
    QString exec(const QString& sql) const
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
            return QString();
        // The fallback word keeps a failure that has no message from looking like success. The
        // message is copied into a QString first, because SQLite allocated the buffer and
        // sqlite3_free releases it on the next line.
        const QString message = QString::fromUtf8(error ? error : "error");
        sqlite3_free(error);
        return message;
    }

    // Returns each row as text, with SQL NULL turned into an empty string. A query that doesn't
    // compile gives no rows, just like one that finds nothing, so callers see a difference in
    // counts or content and not an error.
    QList<QStringList> rows(const QString& sql) const
    {
        QList<QStringList> result;
        sqlite3_stmt* statement = nullptr;
        // On failure SQLite leaves the statement null, so the early return has nothing to
        // finalize.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                // The pointer from sqlite3_column_text holds only until the next step or finalize,
                // so the text is copied here.
                row.append(text ? QString::fromUtf8(text) : QString());
            }
            result.append(row);
        }
        sqlite3_finalize(statement);
        return result;
    }
};

// What SQLite makes of a schema, in the import's terms: a key column is never nullable.
ERSchema::Parsed sqliteSchema(const Database& database)
{
    ERSchema::Parsed schema;
    // The rowid order of sqlite_master is the order in which the tables were created, which
    // matches the order of the CREATE TABLE statements that the import follows.
    for (const QStringList& table :
         database.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"))) {
        const QString name = table[0];
        // The column names from, table and to are SQL keywords and so need the double quotes. seq
        // numbers the columns inside one foreign key, so seq = 0 gives one row per key, naming its
        // first column.
        const QList<QStringList> references =
            database.rows(QStringLiteral("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list('%1') "
                                         "WHERE seq = 0").arg(name));
        ERSchema::Table parsedTable{name, {}};
        for (const QStringList& info : database.rows(
                 QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info('%1')").arg(name))) {
            // pk is the column's position in the primary key, counted from 1, and 0 outside it.
            // For "id INTEGER PRIMARY KEY" SQLite reports notnull 0 and pk 1, so testing notnull
            // alone would call the column nullable where the import says not null.
            EntityColumn column{info[0], info[1].toLower(), std::nullopt, info[2] == u"0" && info[3] == u"0"};
            // The primary key is tested first, so a column that is both a key and a reference is
            // marked pk, as the import marks it. Its reference is still listed below.
            if (info[3] != u"0")
                column.key = EntityColumn::Key::pk;
            else if (std::any_of(references.begin(), references.end(), [&](const QStringList& r) { return r[0] == info[0]; }))
                column.key = EntityColumn::Key::fk;
            parsedTable.columns.append(column);
        }
        for (const QStringList& reference : references) {
            const auto column = std::find_if(parsedTable.columns.begin(), parsedTable.columns.end(),
                                             [&](const EntityColumn& c) { return c.name == reference[0]; });
            // SQLite reports NULL as the target column of a bare "REFERENCES people". It arrives
            // here as an empty string and becomes nullopt, the import's form for the same clause.
            // The end() test comes before the dereference, and a column that isn't found counts as
            // nullable.
            schema.foreignKeys.append({name, reference[0], reference[1],
                                       reference[2].isEmpty() ? std::nullopt : std::optional<QString>(reference[2]),
                                       column == parsedTable.columns.end() || column->nullable});
        }
        schema.tables.append(parsedTable);
    }
    return schema;
}

// ---------------------------------------------------------------- PostgreSQL's parser

QJsonObject postgresTables(const QStringList& files)
{
    // The script gets the module folder first and then the SQL files, and its output is one JSON
    // object with a member per file path. If the run fails or prints something else, the object
    // lacks those members, and the caller checks for them.
    QStringList arguments{peerScripts + QStringLiteral("/pg_tables.mjs"), nodeModules};
    arguments += files;
    const PeerOutput output = runPeer(QStringLiteral("node"), arguments);
    EXPECT_TRUE(output.ok) << output.failure.toStdString();
    return QJsonDocument::fromJson(output.out).object();
}

// One line per table, column and reference, names in lower case (PostgreSQL folds
// unquoted names); types are left out, since PostgreSQL names them its own way.
struct Compared {
    // Both sides write a table line, then its columns, then its references, so the lists compare
    // as one text. peerLines fills alterAdded and ourLines fills cut; the other list stays empty
    // on each side.
    QStringList lines;
    QStringList cut;        // table.column cut short at a comma of a quoted default
    QStringList alterAdded; // references that only ALTER TABLE adds
};

QString columnLine(const QString& name, bool pk, bool nullable)
{
    // For example, name "Id" with pk true and nullable false gives "  id pk not null", and a plain
    // nullable column gives just its indented name.
    return QStringLiteral("  %1%2%3").arg(name.toLower(), pk ? QStringLiteral(" pk") : QString(),
                                          nullable ? QString() : QStringLiteral(" not null"));
}

QString referenceLine(const QString& column, const QString& table, const QString& refColumn)
{
    // A reference that names no column ends in a bare dot, as in "  ref author_id -> people.", on
    // both sides alike.
    return QStringLiteral("  ref %1 -> %2.%3").arg(column.toLower(), table.toLower(), refColumn.toLower());
}

Compared peerLines(const QJsonObject& file)
{
    Compared result;
    for (const QJsonValue& tableValue : file[u"tables"].toArray()) {
        const QJsonObject table = tableValue.toObject();
        result.lines.append(QStringLiteral("table ") + table[u"name"].toString().toLower());
        for (const QJsonValue& columnValue : table[u"columns"].toArray()) {
            const QJsonObject column = columnValue.toObject();
            // A key column is written as not null even if the peer sets no notnull flag for it,
            // because the import treats every primary key column that way.
            const bool pk = column[u"pk"].toBool();
            result.lines.append(columnLine(column[u"name"].toString(), pk, !pk && !column[u"notnull"].toBool()));
        }
        for (const QJsonValue& refValue : table[u"refs"].toArray()) {
            const QJsonObject ref = refValue.toObject();
            result.lines.append(referenceLine(ref[u"column"].toString(), ref[u"refTable"].toString(),
                                              ref[u"refColumn"].toString()));
        }
    }
    for (const QJsonValue& refValue : file[u"alterRefs"].toArray()) {
        const QJsonObject ref = refValue.toObject();
        result.alterAdded.append(ref[u"table"].toString() + u'.' + ref[u"column"].toString());
    }
    return result;
}

// Our import in the same terms. Where the peer's column has a quoted default holding a
// comma, the import cuts the definition there: the column loses what follows the comma
// (its NOT NULL) and the pieces after it become columns of their own. That column is
// written as the peer has it, the pieces are dropped, and the cut is listed.
Compared ourLines(const ERSchema::Parsed& schema, const QJsonObject& peerFile)
{
    Compared result;
    QHash<QString, QJsonArray> peerColumns;
    for (const QJsonValue& table : peerFile[u"tables"].toArray())
        peerColumns.insert(table[u"name"].toString().toLower(), table[u"columns"].toArray());
    // One cursor runs through the references of all tables. This relies on the import listing them
    // table by table in table order: a reference out of that order stops the cursor, and it and
    // those after it go missing from the lines.
    qsizetype reference = 0;
    for (const ERSchema::Table& table : schema.tables) {
        const QString name = table.name.toLower();
        result.lines.append(QStringLiteral("table ") + name);
        // A table unknown to the peer gives an empty array. Its columns are then written as the
        // import read them, and the difference shows in the final comparison.
        const QJsonArray peer = peerColumns.value(name);
        // p counts the peer's columns and c the import's. They advance together until a cut, where
        // c also moves over the extra pieces, so each pass uses up one peer column and one or more
        // of the import's.
        qsizetype p = 0;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            const EntityColumn& column = table.columns[c];
            const QJsonObject peerColumn = p < peer.size() ? peer[p].toObject() : QJsonObject();
            const bool pk = column.key == EntityColumn::Key::pk;
            if (peerColumn[u"commaDefault"].toBool() && peerColumn[u"name"].toString() == column.name.toLower()) {
                result.cut.append(name + u'.' + column.name.toLower());
                EXPECT_TRUE(column.nullable) << "a cut definition loses its NOT NULL";
                // Take "a text default '1,2' not null, b int". The import sees three definitions:
                // "a text default '1", "2' not null" and "b int". At a, next is "b", so the loop
                // moves c over the middle piece, and the next pass pairs b with b. After the
                // peer's last column next is empty, and the named pieces left in the table are
                // dropped.
                const QString next = p + 1 < peer.size() ? peer[p + 1].toObject()[u"name"].toString() : QString();
                while (c + 1 < table.columns.size() && table.columns[c + 1].name.toLower() != next)
                    ++c;
                result.lines.append(columnLine(column.name, pk, !pk && !peerColumn[u"notnull"].toBool()));
            } else {
                result.lines.append(columnLine(column.name, pk, column.nullable));
            }
            ++p;
        }
        // Takes the run of references that belong to this table and leaves the cursor at the first
        // one of a later table.
        for (; reference < schema.foreignKeys.size() && schema.foreignKeys[reference].table == table.name; ++reference) {
            const ERSchema::ForeignKey& key = schema.foreignKeys[reference];
            result.lines.append(referenceLine(key.column, key.refTable, key.refColumn.value_or(QString())));
        }
    }
    return result;
}

// ---------------------------------------------------------------- boards from schemas

struct SchemaBoard {
    QList<BoardNode> nodes;
    QList<BoardEdge> edges;
};

// One entity node per table and one relation edge per reference, the way a pasted schema
// becomes a diagram.
SchemaBoard boardOf(const ERSchema::Parsed& schema)
{
    SchemaBoard board;
    QHash<QString, QUuid> ids;
    for (qsizetype i = 0; i < schema.tables.size(); ++i) {
        // Node ids count up from 1 and edge ids from 0x10000, so the two ranges stay apart for
        // schemas of fewer than 65,536 tables.
        BoardNode node = makeNode(uid(unsigned(i + 1)), NodeKind::entity);
        node.props.insert(QStringLiteral("title"), schema.tables[i].name);
        node.props.insert(QStringLiteral("columns"), EntityMetrics::encode(schema.tables[i].columns));
        // If a name occurs twice, the first table keeps it, and references by that name join the
        // first node. A plain insert would replace it with the later one.
        if (!ids.contains(schema.tables[i].name))
            ids.insert(schema.tables[i].name, node.id);
        board.nodes.append(node);
    }
    for (qsizetype i = 0; i < schema.foreignKeys.size(); ++i) {
        const ERSchema::ForeignKey& key = schema.foreignKeys[i];
        // A reference to a table outside the schema has no node to join and gets no edge.
        // SQLExportReadsBack expects every reference back, so it needs schemas whose references
        // stay inside the file.
        if (!ids.contains(key.refTable))
            continue;
        BoardEdge edge = makeEdge(uid(unsigned(0x10000 + i)), ids.value(key.table), ids.value(key.refTable));
        edge.fromColumn = key.column;
        edge.toColumn = key.refColumn;
        // Many rows may hold the same value, or none may, so the referencing end is zeroOrMany.
        // The other end follows the column: "user_id INT NOT NULL REFERENCES users(id)" points to
        // exactly one user, and without NOT NULL to one or none.
        edge.fromEnd = Cardinality::zeroOrMany;
        edge.toEnd = key.nullable ? Cardinality::zeroOrOne : Cardinality::one;
        board.edges.append(edge);
    }
    return board;
}

bool isPlainWord(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return word.match(text).hasMatch();
}

// A type SQLite's grammar takes: words, then at most one list of one or two numbers
// (MySQL's "int(10) unsigned" is not one).
bool isPlainType(const QString& text)
{
    // "varchar(255)", "decimal(10, 2)" and "double precision" match. A list of quoted values
    // doesn't, since only digits may stand in the parentheses, and neither does an empty type,
    // which callers test for themselves.
    static const QRegularExpression type(
        QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*( [A-Za-z_][A-Za-z0-9_]*)*(\(\d+(, ?\d+)?\))?$)"));
    return type.match(text).hasMatch();
}

struct NamedSchema {
    // Points to a string literal from allSchemas, which lives as long as the program, so copies of
    // the struct can share it.
    const char* file;
    ERSchema::Parsed schema;
};

QList<NamedSchema> allSchemas()
{
    QList<NamedSchema> result;
    for (const char* file : {"roundcube/sqlite3.sql", "roundcube/mysql.sql", "roundcube/pgsql.sql", "zabbix/mysql.sql",
                             "zabbix/pgsql.sql"})
        result.append({file, parsed(schemaText(QString::fromLatin1(file)))});
    return result;
}

qsizetype columnCount(const ERSchema::Parsed& schema)
{
    qsizetype count = 0;
    for (const ERSchema::Table& table : schema.tables)
        count += table.columns.size();
    return count;
}

} // namespace

TEST(SchemaPeers, RoundcubeSQLiteReadsAsSQLiteReadsIt)
{
    const QString sql = schemaText(QStringLiteral("roundcube/sqlite3.sql"));
    Database database;
    ASSERT_EQ(database.exec(sql), QString());
    // SQLite runs the schema and is then asked what it holds, while the import reads the same text
    // directly. The dumps must agree on table and column order, lower-cased types, keys,
    // nullability and references.
    const ERSchema::Parsed expected = sqliteSchema(database);
    const ERSchema::Parsed ours = parsed(sql);
    // The fixed counts belong to SQLite's reading. They keep two empty or partly loaded results
    // from passing as equal, and they need updating when the fetched schema changes.
    EXPECT_EQ(expected.tables.size(), 17);
    EXPECT_EQ(columnCount(expected), 94);
    EXPECT_EQ(expected.foreignKeys.size(), 14);
    EXPECT_EQ(dump(withSortedReferences(ours)).toStdString(), dump(withSortedReferences(expected)).toStdString());
}

TEST(SchemaPeers, RoundcubeMySQLHasTheTablesAndReferencesOfItsSQLiteSchema)
{
    Database database;
    ASSERT_EQ(database.exec(schemaText(QStringLiteral("roundcube/sqlite3.sql"))), QString());
    const ERSchema::Parsed sqlite = sqliteSchema(database);
    const ERSchema::Parsed mysql = parsed(schemaText(QStringLiteral("roundcube/mysql.sql")));
    // Only names are compared here, since the two files spell their types in different dialects.
    // Both lists are sorted because the files needn't declare their tables in the same order.
    const auto tables = [](const ERSchema::Parsed& schema) {
        QStringList names;
        for (const ERSchema::Table& table : schema.tables)
            names.append(table.name);
        names.sort();
        return names;
    };
    const auto references = [](const ERSchema::Parsed& schema) {
        QStringList lines;
        for (const ERSchema::ForeignKey& key : schema.foreignKeys)
            lines.append(key.table + u'.' + key.column + QStringLiteral(" -> ") + key.refTable + u'.' +
                         key.refColumn.value_or(QString()));
        lines.sort();
        return lines;
    };
    EXPECT_EQ(tables(mysql), tables(sqlite));
    EXPECT_EQ(references(mysql), references(sqlite));
    // Keeps the comparison above from passing on two empty lists.
    EXPECT_EQ(sqlite.foreignKeys.size(), 14);
}

// PostgreSQL's parser reads the same tables, columns, keys, not-null flags and references.
// The only differences are the two the import states: a quoted default holding a comma
// cuts its definition, and references that ALTER TABLE adds are not read.
TEST(SchemaPeers, PostgreSQLSchemasReadAsPostgreSQLReadsThem)
{
    const QString roundcube = schemas + QStringLiteral("/roundcube/pgsql.sql");
    const QString zabbix = schemas + QStringLiteral("/zabbix/pgsql.sql");
    const QJsonObject peer = postgresTables({roundcube, zabbix});
    // A missing member would read as an empty object, and the cases below would then compare
    // against a peer that found nothing.
    ASSERT_TRUE(peer.contains(roundcube) && peer.contains(zabbix));

    const struct {
        const char* name;
        QString peerFile;
        const char* ourFile;
        // Expected cuts in table order, then column order, because ourLines appends them as it
        // walks the schema.
        QStringList cut;
        qsizetype tables;
        qsizetype columns;
        qsizetype alterReferences;
    } cases[] = {
        {"roundcube", roundcube, "roundcube/pgsql.sql", {}, 17, 94, 0},
        {"zabbix", zabbix, "zabbix/pgsql.sql",
         {"config.work_period", "config.uri_valid_schemes", "media.period"}, 173, 1335, 226},
        // Zabbix's MySQL schema holds the tables of its PostgreSQL one.
        {"zabbix in MySQL", zabbix, "zabbix/mysql.sql",
         {"config.work_period", "config.uri_valid_schemes", "media.period"}, 173, 1335, 226},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject file = peer[c.peerFile].toObject();
        const ERSchema::Parsed ours = parsed(schemaText(QString::fromLatin1(c.ourFile)));
        const Compared expected = peerLines(file);
        const Compared got = ourLines(ours, file);
        EXPECT_EQ(file[u"tables"].toArray().size(), c.tables);
        EXPECT_EQ(got.lines.join(u'\n').toStdString(), expected.lines.join(u'\n').toStdString());
        EXPECT_EQ(got.cut, c.cut);
        EXPECT_EQ(expected.alterAdded.size(), c.alterReferences);
        // ourLines stops at a reference out of table order, so one picked up from ALTER TABLE and
        // listed at the end might not reach the compared lines. This loop looks at every reference
        // the import returned.
        for (const ERSchema::ForeignKey& key : ours.foreignKeys)
            EXPECT_FALSE(expected.alterAdded.contains(key.table + u'.' + key.column)) << key.column.toStdString();
        // Columns are counted on the peer's side, because the import's own count also includes the
        // pieces left by cut defaults.
        qsizetype peerColumns = 0;
        for (const QJsonValue& table : file[u"tables"].toArray())
            peerColumns += table[u"columns"].toArray().size();
        EXPECT_EQ(peerColumns, c.columns);
    }
}

// Each schema as a diagram, copied as SQL, reads back to the same tables and references;
// its tables whose names (and types) are all plain words, copied alone, load in SQLite.
TEST(SchemaPeers, SQLExportReadsBack)
{
    for (const NamedSchema& named : allSchemas()) {
        SCOPED_TRACE(named.file);
        const SchemaBoard board = boardOf(named.schema);
        const QString sql = ERSchema::sql(board.nodes, board.edges);
        ERSchema::Parsed expected = named.schema;
        // The export writes "text" for a column without a type, so such a column doesn't come back
        // empty, and the expected schema is adjusted to match.
        for (ERSchema::Table& table : expected.tables) {
            for (EntityColumn& column : table.columns) {
                if (column.type.isEmpty())
                    column.type = QStringLiteral("text");
            }
        }
        // The references are not sorted here, so the export also has to keep them in the order of
        // the board's edges.
        EXPECT_EQ(dump(ERSchema::parseSQL(sql)).toStdString(), dump(expected).toStdString());

        QList<BoardNode> plainNodes;
        for (const BoardNode& node : board.nodes) {
            // One column with an unusual name or type rules out its whole table. An empty type is
            // accepted because the export writes "text" for it.
            bool plain = isPlainWord(node.title());
            for (const EntityColumn& column : EntityMetrics::columns(node.props))
                plain = plain && isPlainWord(column.name) && (column.type.isEmpty() || isPlainType(column.type));
            if (plain)
                plainNodes.append(node);
        }
        EXPECT_FALSE(plainNodes.isEmpty());
        Database database;
        // All edges are passed, including those whose tables were left out of plainNodes, and the
        // SQL still has to load. SQLite doesn't check that a referenced table exists when it
        // creates a table.
        EXPECT_EQ(database.exec(ERSchema::sql(plainNodes, board.edges)), QString());
        // value(0) gives an empty string if the query returns no row, so the comparison fails
        // where indexing would be out of range.
        EXPECT_EQ(database.rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).value(0).value(0),
                  QString::number(plainNodes.size()));
    }
}

namespace {

QString cardinalityName(Cardinality value)
{
    // The switch has no default, so a compiler that checks enum switches can point out a
    // Cardinality added later. The return below it covers values outside the enum.
    switch (value) {
    case Cardinality::one:
        return QStringLiteral("ONLY_ONE");
    case Cardinality::zeroOrOne:
        return QStringLiteral("ZERO_OR_ONE");
    case Cardinality::many:
        return QStringLiteral("ONE_OR_MORE");
    case Cardinality::zeroOrMany:
        return QStringLiteral("ZERO_OR_MORE");
    }
    return {};
}

QString unquoted(QString name)
{
    // Removes one surrounding pair, so "to-do" in quotes becomes to-do, the form in which mermaid
    // reports a name. The size test keeps a lone quote character from counting as both ends.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

// What mermaid should report for a diagram of these nodes and edges: entities by name with
// their attributes, then the relationships in edge order.
QStringList expectedReading(const SchemaBoard& board)
{
    QStringList entities;
    for (const BoardNode& node : board.nodes) {
        QStringList attributes;
        for (const EntityColumn& column : EntityMetrics::columns(node.props)) {
            // Types and names pass through the exporter's own attributeIdent, so a name it changes
            // is expected in its changed form. The test checks that mermaid reads back what was
            // written, not how a name gets changed.
            attributes.append(ERSchema::attributeIdent(column.type.isEmpty() ? QStringLiteral("text") : column.type) +
                              u' ' + ERSchema::attributeIdent(column.name) +
                              (column.key ? u' ' + toString(*column.key).toUpper() : QString()));
        }
        entities.append(QStringLiteral("entity ") + unquoted(ERSchema::ident(node.title())) + QStringLiteral(": ") +
                        attributes.join(QStringLiteral(", ")));
    }
    // Entities are sorted here and in peerReading, so their order is not compared. Relationships
    // stay unsorted and must come back in edge order.
    entities.sort();
    QStringList relationships;
    for (const BoardEdge& edge : board.edges) {
        const auto title = [&](const QUuid& id) {
            for (const BoardNode& node : board.nodes) {
                if (node.id == id)
                    return std::optional<QString>(unquoted(ERSchema::ident(node.title())));
            }
            return std::optional<QString>();
        };
        const auto to = title(edge.to), from = title(edge.from);
        // An edge with an end that isn't on the board is expected to be absent from the diagram.
        if (!to || !from)
            continue;
        // The referenced table comes first. For t.user_id, not null, pointing to users, the line
        // is "users ONLY_ONE--ZERO_OR_MORE t : user_id". A label that is set wins over the column
        // name, even when it is empty.
        relationships.append(QStringLiteral("%1 %2--%3 %4 : %5")
                                 .arg(*to, cardinalityName(edge.toEnd.value_or(Cardinality::one)),
                                      cardinalityName(edge.fromEnd.value_or(Cardinality::zeroOrMany)), *from,
                                      edge.label ? *edge.label : edge.fromColumn.value_or(QString())));
    }
    return entities + relationships;
}

QStringList peerReading(const QJsonObject& result)
{
    QStringList entities;
    for (const QJsonValue& value : result[u"entities"].toArray()) {
        const QJsonObject entity = value.toObject();
        QStringList attributes;
        for (const QJsonValue& attributeValue : entity[u"attributes"].toArray()) {
            const QJsonObject attribute = attributeValue.toObject();
            QString line = attribute[u"type"].toString() + u' ' + attribute[u"name"].toString();
            for (const QJsonValue& key : attribute[u"keys"].toArray())
                line += u' ' + key.toString();
            attributes.append(line);
        }
        entities.append(QStringLiteral("entity ") + entity[u"name"].toString() + QStringLiteral(": ") +
                        attributes.join(QStringLiteral(", ")));
    }
    entities.sort();
    QStringList relationships;
    for (const QJsonValue& value : result[u"relationships"].toArray()) {
        const QJsonObject relation = value.toObject();
        // Mermaid's cardB is the mark written next to entityA, and cardA the one next to entityB.
        // The crossed order therefore matches expectedReading, and pairing A with A would swap the
        // two ends.
        relationships.append(QStringLiteral("%1 %2--%3 %4 : %5")
                                 .arg(relation[u"entityA"].toString(), relation[u"cardB"].toString(),
                                      relation[u"cardA"].toString(), relation[u"entityB"].toString(),
                                      relation[u"roleA"].toString()));
    }
    return entities + relationships;
}

// Names and labels that Mermaid's grammar refuses or reads as something else.
SchemaBoard hostileBoard()
{
    const char* const titles[] = {"",       "class",     "End",   "one",         "to-do",      "2024 sales",
                                  "a:b{c}", "say \"hi\"", "PK",   "u",           "direction TB", "accTitle",
                                  "日本語 テーブル", "--x", "erDiagram", "many"};
    SchemaBoard board;
    unsigned n = 0;
    for (const char* title : titles) {
        // Ids count from 1 in the order of titles, and the edges below rely on this to reach nodes
        // by number.
        BoardNode node = makeNode(uid(++n), NodeKind::entity);
        node.props.insert(QStringLiteral("title"), QString::fromUtf8(title));
        board.nodes.append(node);
    }
    // These columns go to the node with the empty title. The raw string needs its JSON delimiter
    // because the text itself contains )" after decimal(10, 2, which would end a plain raw string.
    // The parse result is dereferenced unchecked, so the literal must stay valid JSON.
    board.nodes[0].props.insert(
        QStringLiteral("columns"),
        *JSONValue::parse(QByteArrayView(R"JSON([
            {"name": "PK", "type": "int", "key": "pk"}, {"name": "1st", "type": "2int"}, {"name": "", "type": "x"},
            {"name": "a b", "type": "decimal(10, 2)", "key": "fk"}, {"name": "x:y", "type": "int~x~"},
            {"name": "名前", "type": ""}, {"name": "uk-1", "type": "Fk"}, {"name": "\"q\"", "type": "{t}"}])JSON")));
    const char* const labels[] = {"say \"hi\"", "direction TB", "%%{init: {}}%%", "a:b", "#quot;", "two\nlines", "", "50% {x}"};
    for (unsigned i = 0; i < std::size(labels); ++i) {
        // The eight labels form a chain from node 1 to node 9, each edge joining neighbours, so
        // there must be at least one more title than there are labels.
        BoardEdge edge = makeEdge(uid(0x100 + i), uid(i + 1), uid(i + 2));
        edge.label = QString::fromUtf8(labels[i]);
        // The ends step through the four cardinalities one apart: edge 0 takes entries 0 and 1,
        // edge 3 takes 3 and 0. Over eight edges each entry appears twice at either end.
        edge.fromEnd = allCardinalities[i % 4];
        edge.toEnd = allCardinalities[(i + 1) % 4];
        board.edges.append(edge);
    }
    // A table that references itself, here the one titled "End". It is given a column and no
    // label, so the relationship's text is expected to be "self".
    board.edges.append(makeEdge(uid(0x200), uid(3), uid(3)));
    board.edges.last().fromColumn = QStringLiteral("self");
    return board;
}

} // namespace

// Each schema's Mermaid text, and one of hostile names, parses with mermaid, which reports
// the board's entities, attributes, keys and relationships.
TEST(SchemaPeers, MermaidExportReadsBack)
{
    QList<std::pair<QString, SchemaBoard>> boards;
    for (const NamedSchema& named : allSchemas())
        boards.append({QString::fromLatin1(named.file), boardOf(named.schema)});
    boards.append({QStringLiteral("hostile names"), hostileBoard()});

    // All diagrams go to mermaid in one run. The answers carry no names and are matched to boards
    // by position, which is why the sizes are checked before the loop indexes them.
    QJsonArray texts;
    for (const auto& [name, board] : boards)
        texts.append(ERSchema::mermaid(board.nodes, board.edges));
    const PeerOutput output = runPeer(QStringLiteral("node"),
                                      {peerScripts + QStringLiteral("/mermaid_er.mjs"), nodeModules},
                                      QJsonDocument(texts).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(output.ok) << output.failure.toStdString();
    const QJsonArray results = QJsonDocument::fromJson(output.out).array();
    ASSERT_EQ(results.size(), boards.size());
    for (qsizetype i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE(boards[i].first.toStdString());
        const QJsonObject result = results[i].toObject();
        // Mermaid's own parse error becomes the failure message. The ASSERT ends the test at the
        // first diagram that doesn't parse, so later boards are not compared.
        ASSERT_TRUE(result[u"ok"].toBool()) << result[u"error"].toString().toStdString();
        EXPECT_EQ(result[u"type"].toString(), QStringLiteral("er"));
        QStringList expected = expectedReading(boards[i].second);
        if (boards[i].first == u"hostile names") {
            // Labels come back as written, except for the changes that keep them readable.
            for (QString& line : expected) {
                // The leading ": " ties each replacement to a relationship's label. The entity
                // titled "direction TB" follows "entity " in its line and so stays as it is. The
                // other labels, even the one with a line break, are expected back unchanged.
                line.replace(QStringLiteral(": say \"hi\""), QStringLiteral(": say 'hi'"));
                line.replace(QStringLiteral(": direction TB"), QStringLiteral(": direction_TB"));
                line.replace(QStringLiteral(": %%{init: {}}%%"), QStringLiteral(": % %{init: {}}% %"));
            }
        }
        EXPECT_EQ(peerReading(result).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }
}

} // namespace schema_peer_tests
