// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text through the SQL table import, as a paste would give it; what it reads
// becomes entity nodes and relation edges, copied as SQL and as Mermaid and laid out.
#include "domain/board/BoardEdge.h"
#include "domain/board/BoardNode.h"
#include "domain/content/EntityMetrics.h"
#include "domain/core/IdHash.h"
#include "domain/er/ERSchema.h"
#include "domain/export/ERSchemaExport.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <cmath>
#include <cstdlib>

namespace sql_ddl_fuzz {

using namespace wexly;

namespace {

// Ids come from the position alone, so a failing input fails the same way again. Adding 1 keeps
// index 0 from giving the null id.
QUuid idAt(qsizetype i) { return QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

void check(QStringView text)
{
    const std::optional<ERSchema::Parsed> parsed = ERSchema::parseSQL(text);
    if (!parsed)
        return;
    // A successful parse must hold at least one table; the exported SQL is expected to start with
    // one further down.
    if (parsed->tables.isEmpty())
        abort();
    QSet<QString> names;
    for (const ERSchema::Table& table : parsed->tables)
        names.insert(table.name);
    // The owning table must be among those parsed, while the referenced one only needs a name,
    // since the text may point at a table it does not define.
    for (const ERSchema::ForeignKey& key : parsed->foreignKeys) {
        if (!names.contains(key.table) || key.refTable.isEmpty())
            abort();
    }

    QList<BoardNode> nodes;
    QHash<QString, QUuid> ids;
    IdMap<Size> sizes;
    for (qsizetype i = 0; i < parsed->tables.size(); ++i) {
        const ERSchema::Table& table = parsed->tables[i];
        BoardNode node;
        node.id = idAt(i);
        node.kind = NodeKind::entity;
        node.props.insert(QStringLiteral("title"), table.name);
        node.props.insert(QStringLiteral("columns"), EntityMetrics::encode(table.columns));
        // For a repeated name the first table wins: two tables called "a" become nodes 1 and 2,
        // and each key naming "a" leads to node 1.
        if (!ids.contains(table.name))
            ids.insert(table.name, node.id);
        sizes.insert(node.id, {200, EntityMetrics::height(table.columns.size())});
        nodes.append(node);
    }
    QList<BoardEdge> edges;
    QList<std::pair<QUuid, QUuid>> references;
    for (const ERSchema::ForeignKey& key : parsed->foreignKeys) {
        // A key to a table outside the text has no node to end at, so it gives no edge.
        if (!ids.contains(key.refTable))
            continue;
        BoardEdge edge;
        edge.from = ids.value(key.table);
        edge.to = ids.value(key.refTable);
        edge.fromColumn = key.column;
        edge.toColumn = key.refColumn;
        edge.fromEnd = Cardinality::zeroOrMany;
        // A nullable key column lets a row refer to nothing, hence zero or one at the referenced
        // end.
        edge.toEnd = key.nullable ? Cardinality::zeroOrOne : Cardinality::one;
        edges.append(edge);
        // Self-references and repeated pairs are kept, so the layout has to cope with loops and
        // duplicates.
        references.append({edge.from, edge.to});
    }

    const QString sql = ERSchema::sql(nodes, edges);
    if (!sql.startsWith(QStringLiteral("create table ")))
        abort();
    (void)ERSchema::parseSQL(sql);
    const QString mermaid = ERSchema::mermaid(nodes, edges);
    if (!mermaid.startsWith(QStringLiteral("erDiagram")))
        abort();

    const IdMap<Point> placed = ERSchema::layered(sizes, references, {0, 0}, 140, 48);
    // Sizes are keyed by node id, not by name, so tables sharing a name each need a position of
    // their own.
    if (placed.size() != sizes.size())
        abort();
    for (const Point& point : placed) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || point.x < 0 || point.y < 0)
            abort();
    }
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The temporary string lives until the call returns, which keeps the view taken by check
    // valid.
    check(QString::fromUtf8(bytes));
    // The same bytes as Latin-1 text reach every code path cheaply.
    check(QString::fromLatin1(bytes));
    return 0;
}

} // namespace sql_ddl_fuzz
