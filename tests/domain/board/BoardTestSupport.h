// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small builders for board tests: readable ids and nodes with only what a test needs.

#include "domain/board/Board.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cmath>

namespace wexly::test {

// A fixed id whose first group spells n in hexadecimal.
inline QUuid uid(unsigned n)
{
    // The number is padded to eight hex digits, so uid(0x1F) is
    // 0000001f-0000-4000-8000-000000000000. A 32-bit n fits the group in full, so different
    // numbers give different ids, and uid(0) is not the null id because the later groups are not
    // all zero.
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
}

// A whole number of seconds, so withWholeSecondDates leaves these dates as they are.
inline Date day(int secondsAfter = 0) { return Date{800000000.0 + secondsAfter}; }

inline BoardNode makeNode(QUuid id, NodeKind kind = NodeKind::note, std::optional<QUuid> parent = {},
                          Rect frame = {0, 0, 100, 80})
{
    BoardNode node;
    node.id = id;
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.author = Author::human(QStringLiteral("佐藤"));
    node.createdAt = day();
    // One minute after createdAt, so a mix-up of the two dates shows in a comparison.
    node.updatedAt = day(60);
    return node;
}

inline BoardNode makeFrame(QUuid id, std::optional<QUuid> parent = {}, Rect frame = {0, 0, 400, 300})
{
    return makeNode(id, NodeKind::frame, parent, frame);
}

inline BoardEdge makeEdge(QUuid id, QUuid from, QUuid to, EdgeKind kind = EdgeKind::relation)
{
    BoardEdge edge;
    edge.id = id;
    edge.from = from;
    edge.to = to;
    edge.kind = kind;
    edge.author = Author::human(QStringLiteral("佐藤"));
    return edge;
}

inline Board makeBoard(QList<BoardNode> nodes = {})
{
    Board board;
    board.id = uid(0xB0A4D);
    board.name = QStringLiteral("ボード");
    board.nodes = std::move(nodes);
    board.createdAt = day();
    return board;
}

inline QList<QUuid> idsOf(const QList<BoardNode>& nodes)
{
    QList<QUuid> ids;
    for (const BoardNode& node : nodes)
        ids.append(node.id);
    return ids;
}

// The board as a board file keeps it: every date cut to whole seconds.
inline Board withWholeSecondDates(Board board)
{
    // Floor rounds down before 2001 too: -1.5 becomes -2, where dropping the fraction would give
    // -1. The board came in by value, so the caller's keeps its fractions.
    const auto whole = [](Date& date) { date.secondsSince2001 = std::floor(date.secondsSince2001); };
    whole(board.createdAt);
    for (BoardNode& node : board.nodes) {
        whole(node.createdAt);
        whole(node.updatedAt);
    }
    for (BoardComment& comment : board.comments) {
        whole(comment.createdAt);
        for (BoardComment::Message& message : comment.messages)
            whole(message.at);
        // An open comment has no resolution, hence no date to cut.
        if (comment.resolved)
            whole(comment.resolved->at);
    }
    return board;
}

} // namespace wexly::test
