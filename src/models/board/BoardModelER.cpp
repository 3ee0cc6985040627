// SPDX-License-Identifier: GPL-3.0-or-later
// Relations between entity tables, the starter diagram, arrangement and the text exchange.
#include "models/board/BoardModelER.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelEntitySupport.h"
#include "models/board/BoardModelMoves.h"

#include "domain/export/ERSchemaExport.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/project/TextCharacters.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>

namespace wexly {

using namespace entity_support;

namespace {

// Both gaps go to ERSchema::layered from arrangeEntities and addSchema, so arranged and imported
// tables are spaced alike. The starter diagram places its two tables itself, with a gap of its
// own.
constexpr double columnGap = 140;
constexpr double rowGap = 48;

// The first column marked as primary key, in column order. With a composite key of a and b only a
// is returned. None leaves the relation end without a column, which stands for the whole table.
std::optional<QString> primaryKey(const QList<EntityColumn>& columns)
{
    for (const EntityColumn& column : columns)
        if (column.key == EntityColumn::Key::pk)
            return column.name;
    return std::nullopt;
}

// Builds an edge from the referencing table to the referenced one, without touching the board; the
// caller sends it through act. The start is zeroOrMany because many child rows may point at one
// parent row. Swapping from and to would reverse the meaning of the relation.
BoardEdge relation(const BoardModel& model, const QUuid& from, const QUuid& to, std::optional<QString> fromColumn,
                   std::optional<QString> toColumn, Cardinality toEnd = Cardinality::one)
{
    BoardEdge edge;
    edge.id = newUuid();
    edge.from = from;
    edge.to = to;
    edge.kind = EdgeKind::relation;
    edge.author = model.humanAuthor();
    edge.fromColumn = std::move(fromColumn);
    edge.toColumn = std::move(toColumn);
    edge.fromEnd = Cardinality::zeroOrMany;
    edge.toEnd = toEnd;
    return edge;
}

// Builds a table in memory only. The size is measured from the title and columns, so the props
// must be filled before the frame. Callers that need the size to choose a position pass an empty
// origin and move the frame afterwards.
BoardNode tableNode(const BoardModel& model, const QString& title, const QList<EntityColumn>& columns, Point origin,
                    std::optional<QUuid> parent)
{
    BoardNode node;
    node.id = newUuid();
    node.kind = NodeKind::entity;
    node.props = JSONObject{{QStringLiteral("title"), title}, {QStringLiteral("columns"), EntityMetrics::encode(columns)}};
    node.frame = Rect(origin, EntityMetrics::size(node.props));
    node.parent = parent;
    node.author = model.humanAuthor();
    // One clock reading serves both stamps, so a new table has equal creation and update times.
    node.createdAt = node.updatedAt = Clock::shared().now();
    return node;
}

EntityColumn column(const char* name, const char* type, std::optional<EntityColumn::Key> key = std::nullopt)
{
    return EntityColumn{QString::fromUtf8(name), QString::fromUtf8(type), key, false};
}

// The pointer leads into the board's own edge list and must not be kept across a change of the
// board. The callers copy the edge before they act.
const BoardEdge* edgeNamed(const BoardModel& model, const QUuid& id)
{
    for (const BoardEdge& edge : model.board().edges)
        if (edge.id == id)
            return &edge;
    return nullptr;
}

} // namespace

// The from table is the referencing child. A missing or out-of-range child row starts the relation
// at the whole table, while a missing or out-of-range parent row falls back to the parent's
// primary key.
void connectEntities(BoardModel& model, const QUuid& from, std::optional<qint64> fromRow, const QUuid& to,
                     std::optional<qint64> toRow)
{
    const BoardNode* child = entityNode(model, from);
    const BoardNode* parent = entityNode(model, to);
    if (!child || !parent)
        return;
    QList<EntityColumn> childColumns = EntityMetrics::columns(child->props);
    const QList<EntityColumn> parentColumns = EntityMetrics::columns(parent->props);
    const bool childRowInside = fromRow && *fromRow >= 0 && *fromRow < childColumns.size();
    const std::optional<QString> childColumn =
        childRowInside ? std::optional(childColumns[*fromRow].name) : std::nullopt;
    const std::optional<QString> parentColumn = toRow && *toRow >= 0 && *toRow < parentColumns.size()
                                                    ? std::optional(parentColumns[*toRow].name)
                                                    : primaryKey(parentColumns);
    // The same pair of columns in the same direction is selected instead of being connected twice.
    // The comparison comes after the fallback, so a drop on the parent as a whole matches an edge
    // made on its primary key row. The reverse direction counts as a different relation.
    for (const BoardEdge& edge : model.board().edges) {
        if (edge.from == from && edge.to == to && edge.fromColumn == childColumn && edge.toColumn == parentColumn) {
            model.selectEdge(edge.id);
            return;
        }
    }
    const BoardEdge edge = relation(model, from, to, childColumn, parentColumn);
    QList<BoardCommand> commands{BoardCommand::connect(edge)};
    // Only a column without a key becomes a foreign key; a primary key that also references
    // another table stays primary. The mark and the edge share one act, so undoing takes both
    // back.
    if (childRowInside && !childColumns[*fromRow].key) {
        childColumns[*fromRow].key = EntityColumn::Key::fk;
        commands.append(columnsUpdate(from, childColumns));
    }
    // A result from act means the commands were refused, so there is no new edge to select.
    if (model.act(commands, QStringLiteral("関係をつなぐ")))
        return;
    model.selectEdge(edge.id);
}

void setEdgeEnd(BoardModel& model, const QUuid& edgeID, bool atStart, Cardinality value)
{
    const BoardEdge* found = edgeNamed(model, edgeID);
    if (!found)
        return;
    BoardEdge edge = *found;
    // The reference points into the local copy, so the board keeps its edge until the update
    // command runs. An end without a value differs from each cardinality and can therefore be set.
    std::optional<Cardinality>& end = atStart ? edge.fromEnd : edge.toEnd;
    if (end == value)
        return;
    end = value;
    (void)model.act({BoardCommand::updateEdge(edge)}, UIText::l(QStringLiteral("多重度を%@に"), {label(value)}));
}

// Only the multiplicities trade places: zeroOrMany to one becomes one to zeroOrMany. The tables
// and the columns at both ends stay as they are.
void swapEdgeEnds(BoardModel& model, const QUuid& edgeID)
{
    const BoardEdge* found = edgeNamed(model, edgeID);
    if (!found)
        return;
    BoardEdge edge = *found;
    std::swap(edge.fromEnd, edge.toEnd);
    (void)model.act({BoardCommand::updateEdge(edge)}, QStringLiteral("多重度を入れ替える"));
}

std::optional<QUuid> addReferencingEntity(BoardModel& model, const QUuid& parentID, EdgeSide side, double gap)
{
    const BoardNode* found = entityNode(model, parentID);
    if (!found || !std::isfinite(gap))
        return std::nullopt;
    const BoardNode parent = *found;
    const std::optional<QString> pk = primaryKey(EntityMetrics::columns(parent.props));
    QString base = parent.stringProp(u"title").value_or(QString());
    if (base.isEmpty())
        base = QStringLiteral("parent");
    // One final s is cut to name the key after a single row: users gives user. The length test
    // keeps a two-letter title such as us whole.
    if (base.endsWith(u's') && TextCharacters::count(base) > 2)
        base.chop(1);
    // The referenced key's name is the suffix: users with the key uid gives user_uid. Without a
    // primary key the suffix is id, and the relation then names no parent column.
    const QString foreignKey = base + u'_' + pk.value_or(QStringLiteral("id"));
    const QList<EntityColumn> columns{column("id", "uuid", EntityColumn::Key::pk),
                                      EntityColumn{foreignKey, QStringLiteral("uuid"), EntityColumn::Key::fk, false}};
    // The title stays empty because the editor opens on it at the end. The table is built at a
    // placeholder origin, since the top and left sides need its measured size, and it joins the
    // same containing frame as the parent.
    BoardNode node = tableNode(model, QString(), columns, {}, parent.parent);
    const Rect& p = parent.frame;
    const Size s = node.frame.size;
    // Top and left subtract the new table's own size as well as the gap. With a parent at x 500, a
    // gap of 80 and a width of 200, the left side gives 500 - 80 - 200 = 220.
    switch (side) {
    case EdgeSide::top: node.frame.origin = {p.minX(), p.minY() - gap - s.height}; break;
    case EdgeSide::right: node.frame.origin = {p.maxX() + gap, p.minY()}; break;
    case EdgeSide::bottom: node.frame.origin = {p.minX(), p.maxY() + gap}; break;
    case EdgeSide::left: node.frame.origin = {p.minX() - gap - s.width, p.minY()}; break;
    }
    // Finite inputs can still overflow when added, so the finished frame is checked before it
    // reaches the board.
    if (!node.frame.isFinite())
        return std::nullopt;
    const BoardEdge edge = relation(model, node.id, parentID, foreignKey, pk);
    if (model.act({BoardCommand::create(node), BoardCommand::connect(edge)}, QStringLiteral("テーブルを足してつなぐ")))
        return std::nullopt;
    beginEntityEditing(model, node.id, std::nullopt, false);
    return node.id;
}

// The rectangle decides the containing frame and its corner places the first table. Its width and
// height do not scale the tables, which keep their measured sizes.
std::optional<QUuid> addERDiagram(BoardModel& model, const Rect& in)
{
    if (!in.isFinite())
        return std::nullopt;
    const std::optional<QUuid> parent = containingFreeFrame(model, in, {});
    const BoardNode users = tableNode(model, QStringLiteral("users"),
                                      {column("id", "uuid", EntityColumn::Key::pk), column("name", "text")},
                                      in.origin, parent);
    // The second table starts 120 beyond the measured width of the first: a corner at x 100 and a
    // width of 200 give x 420.
    const BoardNode posts =
        tableNode(model, QStringLiteral("posts"),
                  {column("id", "uuid", EntityColumn::Key::pk), column("user_id", "uuid", EntityColumn::Key::fk),
                   column("title", "text")},
                  Point{in.minX() + users.frame.width() + 120, in.minY()}, parent);
    // The table holding user_id is the start of the edge. In the act below both tables are created
    // before the edge that refers to them.
    const BoardEdge edge = relation(model, posts.id, users.id, QStringLiteral("user_id"), QStringLiteral("id"));
    if (model.act({BoardCommand::create(users), BoardCommand::create(posts), BoardCommand::connect(edge)},
                  QStringLiteral("ER 図を置く")))
        return std::nullopt;
    beginEntityEditing(model, users.id, std::nullopt, false);
    return users.id;
}

void arrangeEntities(BoardModel& model, const QList<QUuid>& ids)
{
    // These pointers lead into the board, so nothing may change it until the commands are built.
    // Ids that are not tables enter the seen set but not this list.
    QList<const BoardNode*> tables;
    IdSet seen;
    for (const QUuid& id : ids) {
        // A repeated id counts where it first appears.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (const BoardNode* node = entityNode(model, id))
            tables.append(node);
    }
    if (tables.size() < 2)
        return;
    QList<std::pair<QUuid, QUuid>> references;
    // Only edges with both ends among the given tables shape the layers. The seen set may also
    // hold other nodes, hence the two table checks.
    for (const BoardEdge& edge : model.board().edges)
        if (seen.contains(edge.from) && seen.contains(edge.to) && entityNode(model, edge.from) &&
            entityNode(model, edge.to))
            references.append({edge.from, edge.to});
    IdMap<Size> sizes;
    // Starting from a real frame keeps the union from stretching to the zero point. Tables at
    // (300, 50) and (100, 200) give the layout the origin (100, 50), the group's present corner.
    Rect bounds = tables.first()->frame;
    for (const BoardNode* table : tables) {
        sizes.insert(table->id, table->frame.size);
        bounds = bounds.united(table->frame);
    }
    const IdMap<Point> positions = ERSchema::layered(sizes, references, bounds.origin, columnGap, rowGap);
    QList<BoardCommand> commands;
    for (const BoardNode* table : tables) {
        const auto at = positions.constFind(table->id);
        // Tables already in place get no command, so arranging an arranged group adds no step to
        // the history.
        if (at == positions.cend() || at.value() == table->frame.origin)
            continue;
        commands.append(BoardCommand::update(table->id, std::nullopt, Rect(at.value(), table->frame.size)));
    }
    if (!commands.isEmpty())
        (void)model.act(commands, QStringLiteral("テーブルを関係に沿って並べる"));
}

void copySchema(BoardModel& model, bool mermaid)
{
    // Copies in selection order; other selected nodes are passed over. The exporter gets all edges
    // of the board, not just those between these tables.
    QList<BoardNode> tables;
    for (const QUuid& id : model.selection())
        if (const BoardNode* node = entityNode(model, id))
            tables.append(*node);
    if (tables.isEmpty())
        return;
    const QList<BoardEdge>& edges = model.board().edges;
    const QString text = mermaid ? ERSchema::mermaid(tables, edges) : ERSchema::sql(tables, edges);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    model.showNotice(UIText::l(mermaid ? QStringLiteral("Mermaid としてコピーしました") : QStringLiteral("SQL としてコピーしました")));
}

// Works in stages: build the tables, resolve the foreign keys, lay everything out around zero,
// then shift it to the requested centre. The board is first touched by the single act near the
// end, so a refusal places nothing.
QList<QUuid> addSchema(BoardModel& model, const ERSchema::Parsed& schema, Point centeredAt)
{
    if (!std::isfinite(centeredAt.x) || !std::isfinite(centeredAt.y))
        return {};
    QList<BoardNode> nodes; // one per parsed table, in table order
    QHash<QString, qsizetype> byName; // the last table of each name
    QSet<QString> repeated;
    for (const ERSchema::Table& table : schema.tables) {
        if (byName.contains(table.name))
            repeated.insert(table.name);
        // A later table overwrites the index of an earlier one with its name. For users, posts,
        // users the map holds users at 2, and the node at 0 is never laid out or placed.
        byName.insert(table.name, nodes.size());
        nodes.append(tableNode(model, table.name, table.columns, {}, std::nullopt));
    }
    QList<BoardEdge> relations;
    QList<std::pair<QUuid, QUuid>> references;
    for (const ERSchema::ForeignKey& key : schema.foreignKeys) {
        const auto from = byName.constFind(key.table);
        const auto to = byName.constFind(key.refTable);
        // A key that names a table absent from the parsed text has nothing to attach to and is
        // dropped.
        if (from == byName.cend() || to == byName.cend())
            continue;
        const BoardNode& child = nodes[from.value()];
        const BoardNode& parent = nodes[to.value()];
        // The keys of a table that a later one of its name replaced go with it.
        const QList<EntityColumn>& own = schema.tables[from.value()].columns;
        // If the first users table had team_id and the last one lacks it, the key on team_id is
        // dropped. Tables with a unique name skip this test.
        if (repeated.contains(key.table) &&
            std::none_of(own.cbegin(), own.cend(), [&](const EntityColumn& c) { return c.name == key.column; }))
            continue;
        const std::optional<QString> toColumn =
            key.refColumn ? key.refColumn : primaryKey(EntityMetrics::columns(parent.props));
        // A nullable foreign key lets a child row exist without a parent, so the parent end
        // becomes zeroOrOne.
        relations.append(relation(model, child.id, parent.id, key.column, toColumn,
                                  key.nullable ? Cardinality::zeroOrOne : Cardinality::one));
        references.append({child.id, parent.id});
    }
    // Going through the name map limits the layout to the surviving table of each name.
    IdMap<Size> sizes;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sizes.insert(nodes[it.value()].id, nodes[it.value()].frame.size);
    const IdMap<Point> positions = ERSchema::layered(sizes, references, Point{0, 0}, columnGap, rowGap);
    std::optional<Rect> bounds;
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        const Rect r(it.value(), sizes.value(it.key()));
        bounds = bounds ? bounds->united(r) : r;
    }
    if (!bounds)
        return {};
    QList<BoardCommand> commands;
    QList<QUuid> placed;
    // Walking the schema rather than the hash keeps creation and the returned ids in the order of
    // the text.
    for (qsizetype i = 0; i < schema.tables.size(); ++i) {
        // Of tables sharing a name only the last is placed.
        if (byName.value(schema.tables[i].name) != i)
            continue;
        BoardNode node = nodes[i];
        const auto p = positions.constFind(node.id);
        if (p == positions.cend())
            continue;
        // Moves the middle of the whole layout onto the point. With a layout from 0 to 600, a
        // table at x 400 and a centre of 1000, the result is 1000 - 300 + 400 = 1100.
        node.frame.origin = {centeredAt.x - bounds->midX() + p.value().x, centeredAt.y - bounds->midY() + p.value().y};
        commands.append(BoardCommand::create(node));
        placed.append(node.id);
    }
    if (placed.isEmpty())
        return {};
    // The edges follow all the tables, so both ends exist by the time each is connected.
    for (const BoardEdge& edge : std::as_const(relations))
        commands.append(BoardCommand::connect(edge));
    if (model.act(commands, UIText::l(QStringLiteral("SQL から ER 図を置く（テーブル %lld）"), {qint64(placed.size())})))
        return {};
    model.select(placed);
    model.showNotice(UIText::l(QStringLiteral("SQL からテーブル %lld・関係 %lld を置きました"),
                               {qint64(placed.size()), qint64(relations.size())}));
    return placed;
}

} // namespace wexly
