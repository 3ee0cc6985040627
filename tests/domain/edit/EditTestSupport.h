// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builders for edit tests: ids whose first group spells a number, and nodes, edges and
// boards with only what a test needs.

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"
#include "domain/edit/EditLookups.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/slides/BoardSlides.h"

#include <algorithm>
#include <cmath>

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
template <typename List, typename T = typename List::value_type>
IdMap<T> byID(const List& list)
{
    IdMap<T> out;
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

// Whether a frame's layout places all its children and fits the frame around them. Not so
// for a free frame (nothing is placed), a slide (it keeps its size), a frame whose width is
// fixed or set by its parent's layout, or a hugging column with a maximum width (a child may
// be wider than either), nor for a tree in which every child has a parent (nothing is placed).
inline bool fitsAroundChildren(const Board& b, const BoardNode& frame, const Board::Index& index)
{
    if (frame.kind != NodeKind::frame || isSlide(frame) || frame.frameSizing() == FrameSizing::fixed)
        return false;
    const FrameLayout layout = frame.layout();
    if (layout == FrameLayout::free ||
        (layout == FrameLayout::column && frame.frameSizing() == FrameSizing::hug && frame.props.contains(u"maxWidth")))
        return false;
    if (frame.parent) {
        const auto parent = index.position.constFind(*frame.parent);
        if (parent != index.position.cend() && LayoutEngine::widthSetByParent(frame, b.nodes[*parent]))
            return false;
    }
    if (layout == FrameLayout::tree) {
        const QList<QUuid> kids = index.childIDs.value(frame.id);
        IdSet parented;
        for (const BoardEdge& e : b.edges) {
            if (e.kind == EdgeKind::hierarchy && e.from != e.to && kids.contains(e.from) && kids.contains(e.to))
                parented.insert(e.to);
        }
        return parented.size() < IdSet(kids.begin(), kids.end()).size();
    }
    return true;
}

// Whether `inner` lies within `outer`, edges included, up to the rounding of sums at the
// rectangles' magnitude.
inline bool liesWithin(const Rect& inner, const Rect& outer)
{
    const Rect a = inner.standardized(), b = outer.standardized();
    const double scale = std::max({1.0, std::abs(b.minX()), std::abs(b.maxX()), std::abs(b.minY()), std::abs(b.maxY())});
    const double slack = 1e-9 * scale;
    return a.minX() >= b.minX() - slack && a.minY() >= b.minY() - slack && a.maxX() <= b.maxX() + slack &&
           a.maxY() <= b.maxY() + slack;
}

// The children of laid-out frames that stick out of them.
inline QList<QUuid> childrenOutsideTheirFrames(const Board& b)
{
    QList<QUuid> outside;
    const Board::Index index = b.makeIndex();
    for (const BoardNode& n : b.nodes) {
        if (!fitsAroundChildren(b, n, index))
            continue;
        for (const BoardNode& child : b.children(n.id, index)) {
            if (!liesWithin(child.frame, n.frame))
                outside.append(child.id);
        }
    }
    return outside;
}

// The nodes that laying every frame out again through the edit path would change (their
// rectangle or their props); empty when the board is as its layouts leave it, and when the
// edit path refuses to lay it out (a layout would reach a number a board cannot hold).
inline QList<QUuid> changedByLayingOutAgain(const Board& b)
{
    QList<BoardCommand> touchAll;
    for (const BoardNode& n : b.nodes) {
        if (n.kind == NodeKind::frame)
            touchAll.append(BoardCommand::update(n.id, std::nullopt));
    }
    Board again = b;
    if (touchAll.isEmpty() || !again.apply(touchAll, person))
        return {};
    QList<QUuid> changed;
    for (qsizetype i = 0; i < b.nodes.size(); ++i) {
        if (!(again.nodes[i].frame == b.nodes[i].frame) || again.nodes[i].props != b.nodes[i].props)
            changed.append(b.nodes[i].id);
    }
    return changed;
}

// What of the lookups the last batch kept for the next one differs from a fresh pass over the
// board as it is: "positions", "children", "edge ends" or "edge positions"; empty when
// they agree or when nothing is kept for these lists.
inline QString keptIndexMismatch(const Board& b)
{
    const BoardEditCache* cache = b.editMemo.cache.get();
    if (!cache)
        return {};
    const Board::Index fresh = b.makeIndex();
    if (const Board::Index* kept = edit::keptNodeIndex(b)) {
        if (!(kept->position == fresh.position))
            return QStringLiteral("positions");
        if (!(kept->childIDs == fresh.childIDs))
            return QStringLiteral("children");
    }
    if (cache->edgesIndexed && cache->edges.constData() == b.edges.constData() &&
        cache->edges.size() == b.edges.size()) {
        if (!(cache->edgesAt == fresh.edgesAt))
            return QStringLiteral("edge ends");
        if (!cache->edgePositionsPending && cache->edgesUnique) {
            for (qsizetype i = 0; i < b.edges.size(); ++i) {
                if (cache->edgePosition.value(b.edges[i].id, -1) != i)
                    return QStringLiteral("edge positions");
            }
            if (cache->edgePosition.size() != b.edges.size())
                return QStringLiteral("edge positions");
        }
    }
    return {};
}

// A copy of the board that shares no node with it (nor any kept lookup).
inline Board unsharedCopy(const Board& b)
{
    Board copy = b;
    copy.editMemo = {};
    copy.nodes = NodeList(QList<BoardNode>(b.nodes.cbegin(), b.nodes.cend()));
    return copy;
}

// Whether the node list is out of shape: a chunk before the last not full, a group before the
// last short of chunks, or either empty.
inline bool nodeChunksOutOfShape(const Board& b)
{
    const QList<NodeList::Group>& groups = b.nodes.groups();
    qsizetype total = 0;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (groups[g].isEmpty() || (g + 1 < groups.size() && groups[g].size() != NodeList::groupSize))
            return true;
        for (qsizetype c = 0; c < groups[g].size(); ++c) {
            const bool lastChunk = g + 1 == groups.size() && c + 1 == groups[g].size();
            if (groups[g][c].isEmpty() || (!lastChunk && groups[g][c].size() != NodeList::chunkSize))
                return true;
            total += groups[g][c].size();
        }
    }
    return total != b.nodes.size();
}

// Whether two boards are equal but for the moments their nodes were stamped.
inline bool equalButStamps(Board a, const Board& b)
{
    if (a.nodes.size() != b.nodes.size())
        return false;
    for (qsizetype i = 0; i < a.nodes.size(); ++i) {
        if (a.nodes.at(i).updatedAt != b.nodes.at(i).updatedAt)
            a.nodes[i].updatedAt = b.nodes.at(i).updatedAt;
    }
    return a == b;
}

} // namespace wexly::edit_test
