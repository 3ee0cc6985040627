// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/NodeList.h"
#include "domain/core/IdTable.h"
#include "domain/json/JSONCoding.h"

namespace wexly {

// Keeps a board's nodes in chunks of 128 and groups of 32 chunks, and restores that packing after
// each insertion or removal. Appending fills the last chunk or starts a new one; changes in the
// middle shift one node across every later chunk boundary, or cut the tail off and append it
// again. Methods that alter nodes first call changed(), which drops the table of positions that
// repeated id lookups build. Lookups may run side by side on a list, but a writer must have it to
// itself.
NodeList::NodeList(std::initializer_list<BoardNode> nodes)
{
    reserve(qsizetype(nodes.size()));
    for (const BoardNode& n : nodes)
        append(n);
}

NodeList::NodeList(const QList<BoardNode>& nodes)
{
    append(nodes);
}

// A list of up to 128 nodes becomes the single chunk without touching its nodes. A longer one has
// to be split, so its nodes are moved out one by one.
NodeList::NodeList(QList<BoardNode>&& nodes)
{
    if (nodes.size() <= chunkSize) {
        append(nodes);
        return;
    }
    reserve(nodes.size());
    for (BoardNode& n : nodes)
        append(std::move(n));
}

struct NodeList::Positions {
    IdTable<qsizetype> first;
};

qsizetype NodeList::position(const QUuid& id) const
{
    // Short lists, and lookups between writes, read the nodes; a table costs many reads.
    constexpr qsizetype shortList = 32;
    // fetch_add returns the count before it adds, so lookups 1 to 16 after a change scan the nodes
    // and the 17th builds the table.
    constexpr int readsBeforeTable = 16;
    if (m_size > shortList) {
        std::shared_ptr<const Positions> table = m_positions.load(std::memory_order_acquire);
        if (!table && m_scans.fetch_add(1, std::memory_order_relaxed) >= readsBeforeTable) {
            auto made = std::make_shared<Positions>();
            made->first.reserve(m_size);
            // Back to front, so that the first node of a repeated id is the one kept.
            for (qsizetype i = m_size - 1; i >= 0; --i)
                made->first.insert(at(i).id, i);
            table = made;
            // Two readers may get here together and each build a table; both describe the same
            // unchanged list, so it does not matter which one stays.
            m_positions.store(table, std::memory_order_release);
            m_indexed.store(true, std::memory_order_relaxed);
        }
        if (table) {
            const auto it = table->first.constFind(id);
            return it == table->first.cend() ? -1 : *it;
        }
    }
    qsizetype i = 0;
    for (const Group& group : m_groups)
        for (const Chunk& chunk : group)
            for (const BoardNode& n : chunk) {
                if (n.id == id)
                    return i;
                ++i;
            }
    return -1;
}

QList<BoardNode> NodeList::toList() const
{
    // The empty list is kept out because it has no group whose first chunk could be returned.
    if (m_size <= chunkSize && m_size > 0)
        return m_groups.first().first(); // shared, not copied
    QList<BoardNode> result;
    result.reserve(m_size);
    for (const Group& group : m_groups)
        for (const Chunk& chunk : group)
            result.append(chunk);
    return result;
}

void NodeList::appendChunk(Chunk chunk)
{
    changed();
    Q_ASSERT((m_size & chunkMask) == 0);
    // Read before the chunk is moved away, which may leave it empty.
    const qsizetype added = chunk.size();
    // True when the last group is full or there is none: at 4096 nodes there are 32 chunks, and 32
    // & 31 is 0, so a new group begins.
    if (((m_size >> chunkShift) & groupMask) == 0) {
        Group fresh;
        fresh.reserve(groupSize);
        fresh.append(std::move(chunk));
        m_groups.append(std::move(fresh));
    } else {
        m_groups.last().append(std::move(chunk));
    }
    m_size += added;
}

void NodeList::removeLastChunk()
{
    changed();
    Group& group = m_groups.last();
    m_size -= group.last().size();
    // The group goes with its only chunk; an empty group left at the end would break last() and
    // the count of groups.
    if (group.size() == 1)
        m_groups.removeLast();
    else
        group.removeLast();
}

void NodeList::append(BoardNode&& node)
{
    changed();
    // At 0, 128, 256 and so on the last chunk is full or missing, so the node starts a new one.
    if ((m_size & chunkMask) == 0) {
        Chunk fresh;
        fresh.reserve(chunkSize);
        fresh.append(std::move(node));
        appendChunk(std::move(fresh));
        return;
    }
    m_groups.last().last().append(std::move(node));
    ++m_size;
}

void NodeList::append(const NodeList& nodes)
{
    changed();
    // Appending to the groups being walked would change them under the loop. The copy shares the
    // groups, so it costs little and keeps the old contents.
    if (&nodes == this) {
        const NodeList copy = nodes;
        append(copy);
        return;
    }
    // Whole groups are shared when this list ends on a group boundary, whole chunks when it
    // ends on a chunk boundary.
    if ((m_size & (chunkSize * groupSize - 1)) == 0) {
        m_groups.append(nodes.m_groups);
        m_size += nodes.m_size;
        return;
    }
    if ((m_size & chunkMask) == 0) {
        // Only the last chunk of `nodes` can be partly filled, so each appendChunk still starts on
        // a chunk boundary.
        for (const Group& group : nodes.m_groups)
            for (const Chunk& chunk : group)
                appendChunk(chunk);
        return;
    }
    reserve(m_size + nodes.m_size);
    for (const Group& group : nodes.m_groups)
        for (const Chunk& chunk : group)
            for (const BoardNode& n : chunk)
                append(n);
}

void NodeList::append(const QList<BoardNode>& nodes)
{
    changed();
    qsizetype from = 0;
    // A short list on a chunk boundary is shared as the chunk itself.
    if ((m_size & chunkMask) == 0 && nodes.size() <= chunkSize && !nodes.isEmpty()) {
        appendChunk(nodes);
        return;
    }
    reserve(m_size + nodes.size());
    for (; from < nodes.size(); ++from)
        append(nodes.at(from));
}

void NodeList::insert(qsizetype i, BoardNode node)
{
    changed();
    Q_ASSERT(i >= 0 && i <= m_size);
    if (i >= m_size) {
        append(std::move(node));
        return;
    }
    // Each chunk from the one at `i` on takes one node at its front and hands its last on.
    BoardNode carry = std::move(node);
    const qsizetype chunks = chunkCount();
    for (qsizetype c = i >> chunkShift; c < chunks; ++c) {
        Chunk& chunk = writableChunk(c);
        chunk.insert(c == (i >> chunkShift) ? (i & chunkMask) : 0, std::move(carry));
        if (chunk.size() <= chunkSize) {
            ++m_size;
            return;
        }
        carry = chunk.takeLast();
    }
    // Reached only when every chunk was full, so the node handed on last starts a chunk of its
    // own.
    append(std::move(carry));
}

void NodeList::removeAt(qsizetype i)
{
    changed();
    Q_ASSERT(i >= 0 && i < m_size);
    if (i == m_size - 1) {
        removeLast();
        return;
    }
    qsizetype c = i >> chunkShift;
    writableChunk(c).removeAt(i & chunkMask);
    // Every later chunk hands its first node back to the one before.
    const qsizetype chunks = chunkCount();
    // Each chunk is refilled before the next is looked at, so only the last one ends up a node
    // shorter.
    for (; c + 1 < chunks; ++c)
        writableChunk(c).append(writableChunk(c + 1).takeFirst());
    --m_size;
    // With 129 nodes the second chunk holds one, and handing it back leaves that chunk empty; it
    // must go, and its group too if it held nothing else.
    if (m_groups.last().last().isEmpty()) {
        if (m_groups.last().size() == 1)
            m_groups.removeLast();
        else
            m_groups.last().removeLast();
    }
}

void NodeList::remove(qsizetype i, qsizetype n)
{
    changed();
    Q_ASSERT(i >= 0 && n >= 0 && i + n <= m_size);
    if (n == 0)
        return;
    if (n == 1) {
        removeAt(i);
        return;
    }
    // The tail is copied out before the cut, since truncate drops it. Removing several nodes thus
    // costs one rebuild of the tail rather than a shift for each node.
    const QList<BoardNode> rest = mid(i + n);
    truncate(i);
    append(rest);
}

void NodeList::removeLast()
{
    changed();
    Q_ASSERT(m_size > 0);
    // A remainder of 1 means the last chunk holds a single node, so the whole chunk is dropped.
    if ((m_size & chunkMask) == 1) {
        removeLastChunk();
        return;
    }
    m_groups.last().last().removeLast();
    --m_size;
}

BoardNode NodeList::takeAt(qsizetype i)
{
    changed();
    // Copied out first, because removeAt shifts or destroys the node that at(i) refers to.
    BoardNode taken = at(i);
    removeAt(i);
    return taken;
}

BoardNode NodeList::takeLast()
{
    changed();
    BoardNode taken = last();
    removeLast();
    return taken;
}

void NodeList::truncate(qsizetype n)
{
    changed();
    if (n >= m_size)
        return;
    if (n <= 0) {
        clear();
        return;
    }
    // Rounded up: cutting 5000 nodes to 300 keeps 3 chunks in 1 group, and the third chunk is then
    // cut to 300 & 127 = 44 nodes. A remainder of 0 means the last group or chunk stays full and
    // needs no cut.
    const qsizetype chunks = (n + chunkMask) >> chunkShift;
    m_groups.resize((chunks + groupMask) >> groupShift);
    if (const qsizetype inLast = chunks & groupMask; inLast != 0)
        m_groups.last().resize(inLast);
    if (const qsizetype tail = n & chunkMask; tail != 0)
        m_groups.last().last().resize(tail);
    m_size = n;
}

void NodeList::resize(qsizetype n)
{
    changed();
    if (n <= m_size) {
        truncate(n);
        return;
    }
    reserve(n);
    while (m_size < n)
        append(BoardNode{});
}

// The nodes keep their ids and order, so the table of positions still holds and changed() is not
// called.
void NodeList::detach()
{
    for (Group& group : m_groups)
        for (Chunk& chunk : group)
            chunk.detach();
}

qsizetype NodeList::indexOf(const BoardNode& node, qsizetype from) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < m_size; ++i) {
        if (at(i) == node)
            return i;
    }
    return -1;
}

QList<BoardNode> NodeList::mid(qsizetype position, qsizetype length) const
{
    // Clamping lets last(n) ask for more than there is: the negative start becomes 0 and the end
    // stops at the size, giving the whole list.
    position = std::clamp<qsizetype>(position, 0, m_size);
    const qsizetype end = length < 0 ? m_size : std::min(m_size, position + length);
    QList<BoardNode> result;
    result.reserve(end - position);
    for (qsizetype i = position; i < end; ++i)
        result.append(at(i));
    return result;
}

// A plain list has no chunks to compare, so the nodes are compared one by one, after the cheap
// check of the sizes.
bool operator==(const NodeList& a, const QList<BoardNode>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (!(a.at(i) == b.at(i)))
            return false;
    }
    return true;
}

size_t qHash(const NodeList& nodes, size_t seed) noexcept
{
    return qHashRange(nodes.cbegin(), nodes.cend(), seed);
}

bool decode(JSONDecoder& d, const JSONValue& json, NodeList& out)
{
    // Decoded aside, so `out` keeps its old nodes when one of the new ones is refused.
    QList<BoardNode> list;
    if (!decode(d, json, list))
        return false;
    out = NodeList(std::move(list));
    return true;
}

JSONValue encode(const JSONEncoder& e, const NodeList& nodes)
{
    JSONArray array;
    array.reserve(nodes.size());
    for (const BoardNode& node : nodes)
        array.append(encode(e, node));
    return JSONValue(std::move(array));
}

} // namespace wexly
