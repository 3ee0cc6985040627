// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Random boards built through the value types, seeded so that every run sees the same ones:
// every node kind, props of any shape, odd ids and parents, edges with every option, valid
// databases, comments and activity records.

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QRandomGenerator>

#include <cmath>
#include <cstring>

namespace wexly::test {

// Turns a seed into boards, and into activity records that refer to a given board's contents. Each
// value comes from one shared generator, so what a call returns depends on the seed and on every
// draw before it; adding or moving a draw changes the values that follow. A board is built in
// stages, and each stage picks ids from what the board already holds, so that most references
// resolve while a few deliberately lead nowhere. The private helpers supply the scalars, texts and
// nested JSON that the larger builders put together.
class RandomBoards {
public:
    explicit RandomBoards(quint32 seed) : m_random(seed) {}

    // The order matters: databases come before the nodes that name them, and nodes before the
    // edges and comments that point at them. A node is appended before the next is drawn, so later
    // nodes can take earlier ones as parents.
    Board board()
    {
        Board board;
        board.id = id();
        board.name = text();
        board.kind = chance(2) ? BoardKind::free : BoardKind::structure;
        // Two rolls in a row: one board in three gets a count from 0 to 2, so 2 boards in 9 hold a
        // database at all.
        const int databaseCount = chance(3) ? int(m_random.bounded(3)) : 0;
        for (int i = 0; i < databaseCount; ++i)
            board.databases.append(database());
        const int nodeCount = int(m_random.bounded(40));
        for (int i = 0; i < nodeCount; ++i)
            board.nodes.append(node(board));
        const int edgeCount = int(m_random.bounded(20));
        for (int i = 0; i < edgeCount; ++i)
            board.edges.append(edge(board));
        const int commentCount = chance(4) ? int(m_random.bounded(4)) : 0;
        for (int i = 0; i < commentCount; ++i)
            board.comments.append(comment(board));
        // Stays below 2^53, where a double still holds every whole number exactly.
        board.version = qint64(m_random.bounded(quint64(1) << 53));
        board.viewport = {number(), number(), m_random.bounded(4.0)};
        board.createdAt = date();
        return board;
    }

    BoardNode node(const Board& board)
    {
        const QList<NodeKind> kinds = allCases<NodeKind>();
        BoardNode node;
        // Asking for a non-empty list comes before pick, which needs at least one element.
        node.id = chance(30) && !board.nodes.isEmpty() ? pick(board.nodes).id : id(); // an odd repeated id
        node.kind = pick(kinds);
        node.frame = Rect(number(), number(), number(), number());
        // The parent is picked from all earlier nodes whatever their kind, so a note can end up as
        // the parent of a frame.
        if (!board.nodes.isEmpty() && chance(2))
            node.parent = chance(8) ? id() : pick(board.nodes).id; // sometimes a missing frame
        else if (chance(20))
            node.parent = node.id; // its own parent: files can hold loops
        node.props = object(3);
        if (node.kind == NodeKind::database && !board.databases.isEmpty()) {
            node.props.insert(QStringLiteral("database_id"), uuidText(pick(board.databases).id));
            node.props.insert(QStringLiteral("view"), chance(2) ? QStringLiteral("table") : QStringLiteral("lanes"));
            node.props.remove(u"row_field");
            node.props.remove(u"column_field");
        } else if (node.kind == NodeKind::database) {
            // With no database on the board to name, the node becomes a note, so no database node
            // leaves here without a database_id.
            node.kind = NodeKind::note;
        }
        if (node.kind == NodeKind::frame && chance(4)) {
            node.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
            node.props.insert(QStringLiteral("image"), QStringLiteral("a.png"));
        }
        node.author = author();
        if (chance(2))
            node.editedBy = author();
        node.pinned = chance(4);
        node.createdAt = date();
        node.updatedAt = date();
        return node;
    }

    BoardEdge edge(const Board& board)
    {
        BoardEdge edge;
        edge.id = id();
        // The two ends are drawn independently: an edge can start and end at the same node, and
        // about one end in ten gets a fresh id instead of a node's. A board without nodes gives
        // fresh ids only.
        edge.from = board.nodes.isEmpty() || chance(10) ? id() : pick(board.nodes).id;
        edge.to = board.nodes.isEmpty() || chance(10) ? id() : pick(board.nodes).id;
        edge.kind = pick(allCases<EdgeKind>());
        edge.author = author();
        // An optional text can be absent or present but empty, as text() may return no characters;
        // the two have to stay apart when read back.
        edge.label = maybe([&] { return text(); });
        edge.route = maybe([&] { return pick(allCases<EdgeRouteStyle>()); });
        edge.fromSide = maybe([&] { return pick(QList<EdgeSide>{EdgeSide::top, EdgeSide::right, EdgeSide::bottom, EdgeSide::left}); });
        edge.toSide = maybe([&] { return pick(QList<EdgeSide>{EdgeSide::top, EdgeSide::right, EdgeSide::bottom, EdgeSide::left}); });
        edge.fromColumn = maybe([&] { return text(); });
        edge.toColumn = maybe([&] { return text(); });
        const QList<Cardinality> ends{Cardinality::one, Cardinality::zeroOrOne, Cardinality::many, Cardinality::zeroOrMany};
        edge.fromEnd = maybe([&] { return pick(ends); });
        edge.toEnd = maybe([&] { return pick(ends); });
        edge.color = maybe([&] { return text(); });
        edge.width = maybe([&] { return number(); });
        edge.dash = maybe([&] { return pick(allCases<EdgeDash>()); });
        edge.arrow = maybe([&] { return pick(allCases<EdgeArrow>()); });
        return edge;
    }

    // Always valid: a board with a broken database does not read.
    BoardDatabase database()
    {
        BoardDatabase database;
        database.id = id();
        // The fixed prefix keeps the name from being empty when text() is; the full stop in the
        // note field's name below does the same.
        database.name = QStringLiteral("DB ") + text();
        DatabaseField select{QStringLiteral("status"), QStringLiteral("状態"), DatabaseField::Kind::select,
                             {{QStringLiteral("a"), QStringLiteral("未着手")}, {QStringLiteral("b"), QStringLiteral("完了")}}};
        DatabaseField day{QStringLiteral("due"), QStringLiteral("期限"), DatabaseField::Kind::date, {}};
        DatabaseField note{QStringLiteral("note"), text() + QStringLiteral("."), DatabaseField::Kind::text, {}};
        database.fields = {select, day, note};
        const int records = int(m_random.bounded(5));
        for (int i = 0; i < records; ++i) {
            // Record ids count up from r0, so they are unique within their database.
            DatabaseRecord record{QStringLiteral("r%1").arg(i), text(), {}};
            if (chance(2))
                record.values.insert(QStringLiteral("status"), chance(2) ? QStringLiteral("a") : QString());
            if (chance(2))
                record.values.insert(QStringLiteral("due"), QStringLiteral("2026-02-28"));
            if (chance(2))
                record.values.insert(QStringLiteral("note"), text());
            database.records.append(record);
        }
        database.author = author();
        if (chance(2))
            database.editedBy = author();
        return database;
    }

    BoardComment comment(const Board& board)
    {
        BoardComment comment;
        comment.id = id();
        if (!board.nodes.isEmpty() && chance(2))
            comment.target = pick(board.nodes).id;
        // Each anchor coordinate lies in [0, 1), while the point below takes any finite number.
        comment.anchor = {m_random.generateDouble(), m_random.generateDouble()};
        comment.point = {number(), number()};
        const int messages = int(m_random.bounded(3));
        for (int i = 0; i < messages; ++i)
            comment.messages.append({id(), author(), text(), date()});
        if (chance(3))
            comment.resolved = BoardComment::Resolution{author(), date()};
        comment.createdAt = date();
        // Three outcomes: absent half the time, otherwise true or false with equal odds, so an
        // explicit false is told apart from no value.
        comment.asksAI = maybe([&] { return chance(2); });
        comment.work = maybe([&] { return text(); });
        comment.handedOff = maybe([&] { return chance(2); });
        // Fresh ids, not picked from the board's nodes, unlike target above.
        comment.additionalTargets = maybe([&] { return QList<QUuid>{id(), id()}; });
        comment.intent = maybe([&] { return pick(QList<CommentIntent>{CommentIntent::comment, CommentIntent::question, CommentIntent::task}); });
        comment.sessionID = maybe([&] { return id(); });
        return comment;
    }

    Activity activity(const Board& board)
    {
        Activity activity;
        activity.author = author();
        activity.summary = text();
        // From -1e8 up to 9e8 seconds, so some records date from before 2001.
        activity.date = Date{m_random.bounded(1.0e9) - 1.0e8}; // fractions survive in the undo file
        activity.version = qint64(m_random.bounded(1000000));
        for (const BoardNode& node : board.nodes) {
            if (chance(2)) {
                // Before and after are rolled separately, each empty one time in three. Of the
                // nodes chosen, 2 in 9 read as added, 2 in 9 as removed, 4 in 9 as unchanged and 1
                // in 9 as empty on both sides.
                activity.nodesBefore.insert(node.id, chance(3) ? std::nullopt : std::optional<BoardNode>(node));
                activity.nodesAfter.insert(node.id, chance(3) ? std::nullopt : std::optional<BoardNode>(node));
            }
        }
        // Edges are all recorded as removed and the databases below as added, so both directions
        // occur whenever the board has some of each.
        for (const BoardEdge& edge : board.edges) {
            activity.edgesBefore.insert(edge.id, edge);
            activity.edgesAfter.insert(edge.id, std::nullopt);
        }
        for (const BoardDatabase& database : board.databases) {
            activity.databasesBefore.insert(database.id, std::nullopt);
            activity.databasesAfter.insert(database.id, database);
        }
        return activity;
    }

private:
    // True once in oneIn calls on average: chance(4) holds for a quarter of them. Every call uses
    // up a draw, whatever the result.
    bool chance(quint32 oneIn) { return m_random.bounded(oneIn) == 0; }

    // The list must not be empty, since there would be no valid index to return. The result refers
    // into the list, so when the list is a temporary the element has to be copied or used within
    // the same expression, as the callers here do.
    template <typename T>
    const T& pick(const QList<T>& list)
    {
        return list[qsizetype(m_random.bounded(quint32(list.size())))];
    }
    const BoardNode& pick(const NodeList& list)
    {
        return list[qsizetype(m_random.bounded(quint32(list.size())))];
    }

    // Calls make only when there is to be a value, so an absent option uses one draw and a present
    // one also uses those of make.
    template <typename F>
    auto maybe(F make) -> std::optional<decltype(make())>
    {
        if (chance(2))
            return std::nullopt;
        return make();
    }

    QUuid id()
    {
        // All 128 bits are random, with no version or variant bits set, so the ids are not
        // confined to the usual version 4 form.
        return QUuid(m_random.generate(), quint16(m_random.generate()), quint16(m_random.generate()),
                     uchar(m_random.generate()), uchar(m_random.generate()), uchar(m_random.generate()),
                     uchar(m_random.generate()), uchar(m_random.generate()), uchar(m_random.generate()),
                     uchar(m_random.generate()), uchar(m_random.generate()));
    }

    // QUuid puts braces around its text by default; the props hold the id without them.
    static QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

    // Any finite double, from small whole numbers to extreme magnitudes and -0.
    double number()
    {
        switch (m_random.bounded(6)) {
        case 0:
            return double(int(m_random.bounded(2000)) - 1000);
        case 1:
            // -0.0 == 0.0 holds for doubles, so a lost sign can slip past a comparison by value
            // and show only in the written bytes.
            return -0.0;
        case 2: {
            quint64 bits = m_random.generate64();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            // Random bits can spell an infinity or a NaN. JSON has no number for either, and a NaN
            // is unequal even to itself, which would fail any comparison after reading back.
            return std::isfinite(value) ? value : 1.0;
        }
        default:
            // Half of all calls land here, with a fraction between -10000 and 10000.
            return (m_random.generateDouble() - 0.5) * 20000;
        }
    }

    // Whole seconds half the time; the file keeps only those.
    Date date()
    {
        // From -1e9 up to 2e9 seconds around the start of 2001, roughly 1969 to 2064, so negative
        // values are common.
        const double seconds = m_random.bounded(3.0e9) - 1.0e9;
        return Date{chance(2) ? std::floor(seconds) : seconds};
    }

    QString text()
    {
        // Pieces that strain escaping and encoding: quotes, backslashes and control characters, é
        // as one code point and as a letter with a combining accent, and an emoji that takes two
        // UTF-16 units. Pieces are added whole, so that pair is never split.
        static const char16_t* const pieces[] = {u"付箋", u"a", u"\"", u"\\", u"\n", u"\t", u"\u0001", u"é",
                                                  u"e\u0301", u"😀", u" ", u"/", u"データ", u"\u3000", u"}"};
        QString result;
        // Zero to five pieces, so one text in six is empty.
        const int count = int(m_random.bounded(6));
        for (int i = 0; i < count; ++i)
            result += QString::fromUtf16(pick(QList<const char16_t*>(std::begin(pieces), std::end(pieces))));
        return result;
    }

    Author author()
    {
        return chance(2) ? Author::human(text()) : Author::agent(id(), text());
    }

    JSONValue value(int depth)
    {
        // At depth 0 only cases 0 to 4 can come up, which ends the recursion. From object(3),
        // values are drawn at depth 3, then 2, 1 and 0, so at most three arrays or objects nest
        // inside the props.
        switch (m_random.bounded(depth > 0 ? 7 : 5)) {
        case 0:
            return JSONValue();
        case 1:
            return JSONValue(chance(2));
        case 2:
            return JSONValue(number());
        case 3:
        case 4:
            return JSONValue(text());
        case 5: {
            JSONArray array;
            const int count = int(m_random.bounded(4));
            for (int i = 0; i < count; ++i)
                array.append(value(depth - 1));
            return JSONValue(array);
        }
        default:
            return JSONValue(object(depth - 1));
        }
    }

    JSONObject object(int depth)
    {
        static const char* const keys[] = {"text", "title", "path", "color", "layout", "style", "cells", "x", "日本語"};
        JSONObject object;
        // Counts the insertions, and the same key can be drawn twice. One key in three is random
        // text, so keys too can be empty or need escaping.
        const int count = int(m_random.bounded(5));
        for (int i = 0; i < count; ++i)
            object.insert(chance(3) ? text() : QString::fromUtf8(keys[m_random.bounded(int(std::size(keys)))]),
                          value(depth));
        return object;
    }

    // Seeded once and never reset: a second call to board() on the same object carries on from
    // where the first stopped and gives a different board.
    QRandomGenerator m_random;
};

} // namespace wexly::test
