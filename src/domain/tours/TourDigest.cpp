// SPDX-License-Identifier: GPL-3.0-or-later
// The board digest given to the model that writes a tour.
#include "domain/tours/TourPlan.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/ComponentNames.h"
#include "domain/content/EntityMetrics.h"
#include "domain/core/IdHash.h"
#include "domain/core/Uuid.h"
#include "domain/slides/Graphemes.h"
#include "domain/table/TableMetrics.h"
#include "domain/tours/TourTexts.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace wexly::TourPlan {

namespace {

// Writes a board as plain text: a heading with its name and node count, one line per element, then
// one line per edge. Elements inside the scope are sorted to the front before the limit is
// applied, so what gets cut comes from the end of that order. Ids are shortened alike in element,
// parent and edge references, which lets the lines refer to one another.
constexpr qsizetype contentLength = 140;
constexpr qsizetype tableRows = 6;
constexpr qsizetype frameFiles = 4;
constexpr qsizetype edgeLines = 160;

// The heading in digest() states this length, so the two have to change together.
QString shortID(const QUuid& id) { return uuidString(id).left(8); }

// The whole part of a coordinate; what cannot be one counts as 0.
QString whole(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Clamped first, because converting a double outside the range of qint64 is undefined. The
    // fraction is dropped toward zero: 10.9 gives 10 and -3.7 gives -3.
    return QString::number(qint64(std::trunc(std::clamp(value, -9.0e15, 9.0e15))));
}

QString prop(const BoardNode& node, QStringView key) { return node.stringProp(key).value_or(QString()); }

QString joinedPresent(const QStringList& parts)
{
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            present.append(part);
    }
    return present.join(QStringLiteral(" · "));
}

QString content(const BoardNode& node)
{
    switch (node.kind) {
    case NodeKind::frame:
        return prop(node, QStringLiteral("title"));
    case NodeKind::fileCard:
        return prop(node, QStringLiteral("path"));
    case NodeKind::table: {
        QStringList rows;
        // Six rows at most, with cells split by | and rows by /; elementLine cuts the joined text
        // once more.
        for (const QStringList& row : TableMetrics::cells(node.props).mid(0, tableRows))
            rows.append(row.join(QStringLiteral(" | ")));
        return rows.join(QStringLiteral(" / "));
    }
    case NodeKind::entity: {
        QStringList columns;
        for (const EntityColumn& column : EntityMetrics::columns(node.props)) {
            QString text = column.name;
            if (column.key)
                text += *column.key == EntityColumn::Key::pk ? QStringLiteral(" pk") : QStringLiteral(" fk");
            columns.append(text);
        }
        return prop(node, QStringLiteral("title")) + QStringLiteral("（") + columns.join(QStringLiteral(", ")) + QStringLiteral("）");
    }
    case NodeKind::image:
        return joinedPresent({prop(node, QStringLiteral("alt")), prop(node, QStringLiteral("path"))});
    case NodeKind::chart: {
        const QString table = prop(node, QStringLiteral("table"));
        const Graphemes characters(table);
        // The table reference is cut to eight characters, as shortID does with ids; the min keeps
        // the slice inside a shorter text.
        return joinedPresent({prop(node, QStringLiteral("title")), prop(node, QStringLiteral("chart")),
                              table.isEmpty() ? QString() : QStringLiteral("表 ") + characters.slice(0, std::min<qsizetype>(8, characters.size())).toString()});
    }
    default:
        return prop(node, QStringLiteral("text"));
    }
}

QString elementLine(const BoardNode& node)
{
    QString line = shortID(node.id) + u' ' + ComponentRegistry::name(node.kind);
    if (node.parent)
        line += QStringLiteral(" in ") + shortID(*node.parent);
    // A node at 10.9,-3.2 of 200.5 by 80 reads "@10,-3 200x80".
    line += QStringLiteral(" @") + whole(node.frame.minX()) + u',' + whole(node.frame.minY()) + u' ' + whole(node.frame.width()) +
            u'x' + whole(node.frame.height());
    QString text = content(node);
    text.replace(u'\n', u' ');
    line += QStringLiteral("「") + TourTexts::cut(text, contentLength) + QStringLiteral("」");
    if (node.kind == NodeKind::frame) {
        const QStringList files = attachedFiles(node);
        if (!files.isEmpty())
            line += QStringLiteral(" files: ") + files.mid(0, frameFiles).join(QStringLiteral(", "));
    }
    return line;
}

QString edgeLine(const BoardEdge& edge)
{
    QString line = shortID(edge.id) + QStringLiteral(": ") + shortID(edge.from) + QStringLiteral(" → ") + shortID(edge.to) + u' ' + toString(edge.kind);
    if (edge.label && !edge.label->isEmpty())
        line += QStringLiteral("「") + *edge.label + QStringLiteral("」");
    // A missing column is left blank beside the arrow, so an edge with only a from column "id"
    // ends in "id→".
    if (edge.isRelationship())
        line += u' ' + edge.fromColumn.value_or(QString()) + QStringLiteral("→") + edge.toColumn.value_or(QString());
    return line;
}

} // namespace

QString digest(const Board& board, const Scope& scope, qsizetype limit)
{
    IdSet inScope;
    // Another kind of scope leaves the set empty; elements are then ordered by kind and position
    // alone.
    if (const auto* nodes = std::get_if<Scope::Nodes>(&scope.value)) {
        for (const QUuid& id : nodes->ids) {
            inScope.insert(id);
            for (const BoardNode& node : board.descendants(id))
                inScope.insert(node.id);
        }
    }
    struct Element {
        const BoardNode* node;
        bool scoped;
    };
    QList<Element> elements;
    for (const BoardNode& node : board.nodes) {
        if (!node.isPresetPart())
            elements.append({&node, inScope.contains(node.id)});
    }
    // Scope comes first, then frames before other kinds, then top to bottom and left to right;
    // elements that tie keep board order.
    std::stable_sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) {
        if (a.scoped != b.scoped)
            return a.scoped;
        const bool aFrame = a.node->kind == NodeKind::frame, bFrame = b.node->kind == NodeKind::frame;
        if (aFrame != bFrame)
            return aFrame;
        // Written so that a coordinate that is not a number keeps its place.
        if (a.node->frame.minY() < b.node->frame.minY() || b.node->frame.minY() < a.node->frame.minY())
            return a.node->frame.minY() < b.node->frame.minY();
        return a.node->frame.minX() < b.node->frame.minX();
    });

    QStringList lines;
    // A negative limit counts as 0 and a large one as the full list. With 80 elements and a limit
    // of 50, 50 lines are followed by a line for the other 30.
    const qsizetype shown = std::clamp<qsizetype>(limit, 0, elements.size());
    for (qsizetype i = 0; i < shown; ++i)
        lines.append(elementLine(*elements[i].node));
    if (elements.size() > shown)
        lines.append(QStringLiteral("…ほか ") + QString::number(elements.size() - shown) + QStringLiteral(" 件"));

    QString text = QStringLiteral("ボード「") + board.name + QStringLiteral("」 要素 ") + QString::number(board.nodes.size()) +
                   QStringLiteral(" 件。id は先頭 8 文字。\n") + lines.join(u'\n');
    if (!board.edges.isEmpty()) {
        QStringList edges;
        // The limit argument does not apply to edges; they have their own fixed cap, taken in
        // board order.
        for (const BoardEdge& edge : board.edges.mid(0, edgeLines))
            edges.append(edgeLine(edge));
        text += QStringLiteral("\n線：\n") + edges.join(u'\n');
    }
    return text;
}

} // namespace wexly::TourPlan
