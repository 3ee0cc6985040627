// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small boards for geometry tests: nodes and edges named by numbers.

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/content/ContentTestSupport.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/RectPrint.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace wexly::test {

// An id whose first field is n and every other field zero (no version bits, unlike uid()).
inline QUuid plainUid(int n) { return QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

// Order and repeats are kept, so the result suits comparison with an ordered list.
inline QList<QUuid> ids(std::initializer_list<int> numbers)
{
    QList<QUuid> result;
    for (int n : numbers)
        result.append(plainUid(n));
    return result;
}

inline IdSet idSet(std::initializer_list<int> numbers)
{
    // Held in a local so that both iterators below come from one list; two calls to ids() would
    // pair iterators of different temporaries.
    const QList<QUuid> list = ids(numbers);
    return IdSet(list.cbegin(), list.cend());
}

struct BoardBuilder {
    Board board;

    // The returned reference points into board.nodes, so it is for adjusting the new node at once:
    // a later add() may reallocate the list and leave it dangling. Repeated ids and absent parents
    // are not checked.
    BoardNode& add(int id, NodeKind kind, Rect frame, std::optional<int> parent = std::nullopt,
                   const char* props = "{}")
    {
        BoardNode n;
        n.id = plainUid(id);
        n.kind = kind;
        n.frame = frame;
        if (parent)
            n.parent = plainUid(*parent);
        const auto json = JSONValue::parse(QByteArrayView(props));
        EXPECT_TRUE(json.has_value()) << props;
        // Malformed text has already failed the test, but not stopped it, and the node goes in
        // with empty props. Valid JSON that is not an object also ends as empty props, without a
        // failure.
        n.props = json ? json->objectValue().value_or(JSONObject()) : JSONObject();
        board.nodes.append(n);
        return board.nodes.last();
    }
    BoardNode& note(int id, Rect frame, std::optional<int> parent = std::nullopt, const char* props = "{}")
    {
        return add(id, NodeKind::note, frame, parent, props);
    }
    BoardNode& frame(int id, Rect frame, std::optional<int> parent = std::nullopt, const char* props = "{}")
    {
        return add(id, NodeKind::frame, frame, parent, props);
    }
    // The end nodes need not be on the board, so a dangling edge can be built too.
    BoardEdge& edge(int id, int from, int to, EdgeKind kind = EdgeKind::flow,
                    std::optional<QString> label = std::nullopt)
    {
        BoardEdge e;
        e.id = plainUid(id);
        e.from = plainUid(from);
        e.to = plainUid(to);
        e.kind = kind;
        e.label = label;
        board.edges.append(e);
        return board.edges.last();
    }
};

// The frame an update command sets, by node number; nothing for other commands.
inline std::optional<Rect> framed(const BoardCommand& command, int id)
{
    const auto* u = std::get_if<BoardCommand::Update>(&command.value);
    // get_if gives null for another kind of command, so the null test must come before the id is
    // read.
    if (!u || u->id != plainUid(id))
        return std::nullopt;
    return u->frame;
}

} // namespace wexly::test
