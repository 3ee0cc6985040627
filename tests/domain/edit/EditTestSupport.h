// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builders for edit tests: ids whose first group spells a number, and nodes, edges and
// boards with only what a test needs.

#include "board/Activity.h"
#include "board/Board.h"
#include "board/BoardCommand.h"
#include "board/BoardError.h"
#include "core/Expected.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace wexly::edit_test {

// A fixed id whose first eight hexadecimal digits are "AB" and n.
inline QUuid id(unsigned n)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(0xAB000000u + n, 8, 16, QLatin1Char('0')));
}
// The first group of id(n) as an error message shows it.
inline QString id8(unsigned n) { return QStringLiteral("%1").arg(0xAB000000u + n, 8, 16, QLatin1Char('0')).toUpper(); }

inline const Author person = Author::human(QStringLiteral("佐藤"));
inline const Author agent = Author::agent(QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-000000000000}")),
                                          QStringLiteral("助手"));

inline BoardNode node(unsigned n, NodeKind kind = NodeKind::note, std::optional<unsigned> parent = {},
                      Rect frame = {0, 0, 120, 96}, JSONObject props = {})
{
    BoardNode out;
    out.id = id(n);
    out.kind = kind;
    out.frame = frame;
    if (parent)
        out.parent = id(*parent);
    out.props = std::move(props);
    out.author = person;
    out.createdAt = Date{800000000};
    out.updatedAt = Date{800000060};
    return out;
}

inline BoardNode frame(unsigned n, std::optional<unsigned> parent = {}, Rect rect = {0, 0, 400, 300})
{
    return node(n, NodeKind::frame, parent, rect);
}

inline BoardEdge edge(unsigned n, unsigned from, unsigned to, EdgeKind kind = EdgeKind::relation)
{
    BoardEdge out;
    out.id = id(n);
    out.from = id(from);
    out.to = id(to);
    out.kind = kind;
    out.author = person;
    return out;
}

inline Board board(QList<BoardNode> nodes = {}, QList<BoardEdge> edges = {})
{
    Board out;
    out.id = id(0xB0A4D);
    out.name = QStringLiteral("ボード");
    out.nodes = std::move(nodes);
    out.edges = std::move(edges);
    out.version = 5;
    out.createdAt = Date{800000000};
    return out;
}

inline QList<QUuid> nodeIDs(const Board& b)
{
    QList<QUuid> ids;
    for (const BoardNode& n : b.nodes)
        ids.append(n.id);
    return ids;
}

// Items by id (the later wins for a repeated id).
template <typename T>
QHash<QUuid, T> byID(const QList<T>& list)
{
    QHash<QUuid, T> out;
    for (const T& item : list)
        out.insert(item.id, item);
    return out;
}

// Nodes, edges and databases compared by id: restoring puts re-created items at the end.
inline bool sameContentByID(const Board& a, const Board& b)
{
    return byID(a.nodes) == byID(b.nodes) && byID(a.edges) == byID(b.edges) && byID(a.databases) == byID(b.databases);
}

// The message of a refused batch, or empty when it was applied.
inline QString refusal(const Expected<Activity, BoardError>& result)
{
    return result ? QString() : result.error().message();
}

} // namespace wexly::edit_test
