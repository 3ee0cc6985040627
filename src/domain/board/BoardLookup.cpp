// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardLookup.h"

#include "domain/board/BoardMode.h"
#include "domain/core/IdHash.h"

#include <QtCore/QSet>

namespace wexly {

// Indexes one board by node id and by parent id, then answers structural questions from those two
// tables instead of scanning the nodes again. Both tables hold positions in board.nodes, and the
// lookup keeps a reference to the board, so the board must outlive it and its node list must not
// change meanwhile. Walks up go through node(), walks down through children(). A repeated id
// resolves to its first node, yet each of its nodes is listed under its own parent. The free
// functions read frame props and need no lookup.
BoardLookup::BoardLookup(const Board& board) : board_(board)
{
    first_.reserve(board.nodes.size());
    // Back to front, so that the first node of a repeated id is the one kept.
    for (qsizetype i = board.nodes.size() - 1; i >= 0; --i)
        first_.insert(board.nodes[i].id, i);
    for (qsizetype i = 0; i < board.nodes.size(); ++i) {
        if (const std::optional<QUuid>& parent = board.nodes[i].parent)
            children_[*parent].append(i);
    }
}

const BoardNode* BoardLookup::node(const QUuid& id) const
{
    const auto it = first_.constFind(id);
    return it == first_.cend() ? nullptr : &board_.nodes[*it];
}

qsizetype BoardLookup::position(const QUuid& id) const { return first_.value(id, -1); }

const BoardNode* BoardLookup::parent(const BoardNode& n) const { return n.parent ? node(*n.parent) : nullptr; }

QList<const BoardNode*> BoardLookup::children(const QUuid& id) const
{
    // The list is copied out, but its pointers lead into the board. Children are recorded even
    // when no node has the parent id.
    QList<const BoardNode*> result;
    const auto it = children_.constFind(id);
    if (it == children_.cend())
        return result;
    result.reserve(it->size());
    for (qsizetype p : *it)
        result.append(&board_.nodes[p]);
    return result;
}

QList<const BoardNode*> BoardLookup::descendants(const QUuid& id, bool framesOnly) const
{
    QList<const BoardNode*> result;
    // The starting id counts as seen, so a loop back to it never lists the node among its own
    // descendants.
    IdSet seen{id};
    QList<QUuid> open{id};
    // `open` grows while it is walked, hence the index instead of iterators. For A holding B and
    // C, with D in B, the result is B, C, D.
    for (qsizetype next = 0; next < open.size(); ++next) {
        for (const BoardNode* child : children(open[next])) {
            if (seen.contains(child->id))
                continue;
            seen.insert(child->id);
            result.append(child);
            if (!framesOnly || child->kind == NodeKind::frame)
                open.append(child->id);
        }
    }
    return result;
}

const BoardNode* BoardLookup::outermost(const QUuid& id) const
{
    const BoardNode* n = node(id);
    // A chain longer than the board has nodes must loop.
    for (qsizetype steps = 0; n && n->parent; ++steps) {
        if (steps > board_.nodes.size())
            return nullptr;
        n = node(*n->parent);
    }
    return n;
}

QList<QUuid> BoardLookup::ancestorIDs(const BoardNode& start) const
{
    // Chains are short; a loop shows as an id met again.
    QList<QUuid> result;
    for (const BoardNode* n = parent(start); n && n->id != start.id && !result.contains(n->id); n = parent(*n))
        result.append(n->id);
    return result;
}

const BoardNode* BoardLookup::slideContaining(const BoardNode& start) const
{
    // The walk starts at the parent, so a slide is not reported as containing itself.
    const BoardNode* n = parent(start);
    for (qsizetype steps = 0; n && steps <= board_.nodes.size(); ++steps) {
        if (isSlide(*n))
            return n;
        n = parent(*n);
    }
    return nullptr;
}

bool isDeck(const BoardNode& node) { return node.kind == NodeKind::frame && node.boolProp(u"deck") == true; }

bool isSlide(const BoardNode& node)
{
    if (node.kind != NodeKind::frame)
        return false;
    const std::optional<QString> size = node.stringProp(u"slide");
    if (!size)
        return false;
    for (const char* name : {"16:9", "4:3", "a4-landscape", "a4-portrait", "a3-landscape", "square"}) {
        if (*size == QLatin1StringView(name))
            return true;
    }
    return false;
}

bool isBand(const BoardNode& node)
{
    const std::optional<BoardMode> m = mode(node);
    return m == BoardMode::swimlane || m == BoardMode::timeline;
}

QStringList attachedFiles(const BoardNode& node)
{
    QStringList files;
    const JSONValue* value = node.props.find(u"files");
    // A missing or non-array prop gives an empty list. Elements that are not strings are skipped
    // one by one, while empty and repeated strings stay.
    if (!value || !value->isArray())
        return files;
    for (const JSONValue& element : value->array()) {
        if (element.isString())
            files.append(element.string());
    }
    return files;
}

} // namespace wexly
