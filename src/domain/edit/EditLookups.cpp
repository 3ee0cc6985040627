// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/EditLookups.h"

#include "domain/core/IdTable.h"

#include <vector>

namespace wexly::edit {

namespace {

struct Place {
    qsizetype at = -1;
    std::optional<QUuid> parent;
};

struct Row {
    QUuid id;
    QUuid parent;
    bool hasParent = false;
};

} // namespace

// A few passes over the lists that read ids and parents, and tables the size of the part: on a
// large board a small batch costs a few ms where indexing the whole board costs tens.
std::optional<LocalLookups> localLookups(const Board& board, const QList<QUuid>& ids, qsizetype limit)
{
    const NodeList& nodes = board.nodes;
    IdSet wanted;
    wanted.reserve(ids.size());
    for (const QUuid& id : ids)
        wanted.insert(id);

    // 1. Where the frames and the wanted nodes are, and which parents they hang from. The ids
    // and parents are read into one short array on the way, so the later passes read that,
    // not the nodes.
    IdTable<Place> frames;
    IdTable<Place> found;
    LocalLookups out;
    std::vector<Row> rows;
    rows.reserve(size_t(nodes.size()));
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const BoardNode& node = nodes.at(i);
        rows.push_back({node.id, node.parent.value_or(QUuid()), node.parent.has_value()});
        if (node.kind == NodeKind::frame) {
            if (frames.contains(node.id))
                return std::nullopt;
            frames.insert(node.id, {i, node.parent});
        }
        if (node.kind == NodeKind::database) {
            out.databaseNodes.append(node.id);
            if (!out.outside.contains(node.id))
                out.outside.insert(node.id, i);
        }
        if (wanted.contains(node.id)) {
            if (found.contains(node.id))
                return std::nullopt;
            found.insert(node.id, {i, node.parent});
        }
    }

    // 2. The outermost frame of each wanted node: the part holds those trees, and the wanted
    // nodes that hang from nothing.
    IdSet roots;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        QUuid top = it.key();
        std::optional<QUuid> parent = it->parent;
        IdSet walked{top};
        while (parent) {
            const auto up = frames.constFind(*parent);
            if (up == frames.cend() || walked.contains(*parent))
                return std::nullopt;
            walked.insert(*parent);
            top = *parent;
            parent = up->parent;
        }
        roots.insert(top);
    }
    // Whether a frame lies in one of those trees, each chain walked once.
    IdTable<bool> inPart;
    const auto frameInPart = [&](const QUuid& frame) {
        QList<QUuid> chain;
        std::optional<QUuid> at = frame;
        bool result = false;
        while (at) {
            if (const auto known = inPart.constFind(*at); known != inPart.cend()) {
                result = *known;
                break;
            }
            const auto up = frames.constFind(*at);
            if (up == frames.cend() || chain.size() > frames.size())
                break; // no frame, or a loop: outside
            chain.append(*at);
            if (roots.contains(*at)) {
                result = true;
                break;
            }
            at = up->parent;
        }
        for (const QUuid& id : std::as_const(chain))
            inPart.insert(id, result);
        return result;
    };

    // 3. The part's nodes in list order, with their children.
    Board::Index& index = out.index;
    QList<QUuid> otherParents; // parents that are no frame, of nodes in or out of the part
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        const Row& node = rows[size_t(i)];
        bool member = roots.contains(node.id);
        if (!member && node.hasParent) {
            if (frames.contains(node.parent))
                member = frameInPart(node.parent);
            else
                otherParents.append(node.parent);
        }
        if (!member)
            continue;
        if (index.position.contains(node.id) || index.position.size() >= limit)
            return std::nullopt;
        index.position.insert(node.id, i);
        if (node.hasParent)
            index.childIDs[node.parent].append(node.id);
    }
    // A node of the part holding children while no frame: its children are in the part too,
    // which the frames alone do not tell.
    for (const QUuid& parent : std::as_const(otherParents)) {
        if (index.position.contains(parent))
            return std::nullopt;
    }
    // An id of the part repeated outside it.
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        const auto at = index.position.constFind(rows[size_t(i)].id);
        if (at != index.position.cend() && *at != i)
            return std::nullopt;
    }

    // 4. The edges at the part's nodes, ascending, each once.
    for (qsizetype i = 0; i < board.edges.size(); ++i) {
        const BoardEdge& edge = board.edges.at(i);
        if (index.position.contains(edge.from))
            index.edgesAt[edge.from].append(i);
        if (edge.to != edge.from && index.position.contains(edge.to))
            index.edgesAt[edge.to].append(i);
    }
    return out;
}

} // namespace wexly::edit
