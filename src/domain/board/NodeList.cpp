// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/NodeList.h"
#include "domain/json/JSONCoding.h"

namespace wexly {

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

QList<BoardNode> NodeList::toList() const
{
    if (m_chunks.size() == 1)
        return m_chunks.first(); // shared, not copied
    QList<BoardNode> result;
    result.reserve(m_size);
    for (const QList<BoardNode>& chunk : m_chunks)
        result.append(chunk);
    return result;
}

void NodeList::append(BoardNode&& node)
{
    if ((m_size & chunkMask) == 0) {
        QList<BoardNode> fresh;
        fresh.reserve(chunkSize);
        fresh.append(std::move(node));
        m_chunks.append(std::move(fresh));
    } else {
        m_chunks.last().append(std::move(node));
    }
    ++m_size;
}

void NodeList::append(const NodeList& nodes)
{
    if (&nodes == this) {
        const NodeList copy = nodes;
        append(copy);
        return;
    }
    // Whole chunks are shared when this list ends on a chunk boundary.
    if ((m_size & chunkMask) == 0) {
        m_chunks.append(nodes.m_chunks);
        m_size += nodes.m_size;
        return;
    }
    reserve(m_size + nodes.m_size);
    for (const QList<BoardNode>& chunk : nodes.m_chunks)
        for (const BoardNode& n : chunk)
            append(n);
}

void NodeList::append(const QList<BoardNode>& nodes)
{
    qsizetype from = 0;
    // A short list on a chunk boundary is shared as the chunk itself.
    if ((m_size & chunkMask) == 0 && nodes.size() <= chunkSize && !nodes.isEmpty()) {
        m_chunks.append(nodes);
        m_size += nodes.size();
        return;
    }
    reserve(m_size + nodes.size());
    for (; from < nodes.size(); ++from)
        append(nodes.at(from));
}

void NodeList::insert(qsizetype i, BoardNode node)
{
    Q_ASSERT(i >= 0 && i <= m_size);
    if (i >= m_size) {
        append(std::move(node));
        return;
    }
    // Each chunk from the one at `i` on takes one node at its front and hands its last on.
    BoardNode carry = std::move(node);
    for (qsizetype c = i >> chunkShift; c < m_chunks.size(); ++c) {
        QList<BoardNode>& chunk = m_chunks[c];
        chunk.insert(c == (i >> chunkShift) ? (i & chunkMask) : 0, std::move(carry));
        if (chunk.size() <= chunkSize) {
            ++m_size;
            return;
        }
        carry = chunk.takeLast();
    }
    QList<BoardNode> fresh;
    fresh.reserve(chunkSize);
    fresh.append(std::move(carry));
    m_chunks.append(std::move(fresh));
    ++m_size;
}

void NodeList::removeAt(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < m_size);
    if (i == m_size - 1) {
        removeLast();
        return;
    }
    qsizetype c = i >> chunkShift;
    m_chunks[c].removeAt(i & chunkMask);
    // Every later chunk hands its first node back to the one before.
    for (; c + 1 < m_chunks.size(); ++c)
        m_chunks[c].append(m_chunks[c + 1].takeFirst());
    if (m_chunks.last().isEmpty())
        m_chunks.removeLast();
    --m_size;
}

void NodeList::remove(qsizetype i, qsizetype n)
{
    Q_ASSERT(i >= 0 && n >= 0 && i + n <= m_size);
    if (n == 0)
        return;
    if (n == 1) {
        removeAt(i);
        return;
    }
    const QList<BoardNode> rest = mid(i + n);
    truncate(i);
    append(rest);
}

void NodeList::removeLast()
{
    Q_ASSERT(m_size > 0);
    if ((m_size & chunkMask) == 1)
        m_chunks.removeLast();
    else
        m_chunks.last().removeLast();
    --m_size;
}

BoardNode NodeList::takeAt(qsizetype i)
{
    BoardNode taken = at(i);
    removeAt(i);
    return taken;
}

BoardNode NodeList::takeLast()
{
    BoardNode taken = last();
    removeLast();
    return taken;
}

void NodeList::truncate(qsizetype n)
{
    if (n >= m_size)
        return;
    if (n <= 0) {
        clear();
        return;
    }
    m_chunks.resize((n + chunkMask) >> chunkShift);
    if (const qsizetype tail = n & chunkMask; tail != 0)
        m_chunks.last().resize(tail);
    m_size = n;
}

void NodeList::resize(qsizetype n)
{
    if (n <= m_size) {
        truncate(n);
        return;
    }
    reserve(n);
    while (m_size < n)
        append(BoardNode{});
}

void NodeList::detach()
{
    for (QList<BoardNode>& chunk : m_chunks)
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
    position = std::clamp<qsizetype>(position, 0, m_size);
    const qsizetype end = length < 0 ? m_size : std::min(m_size, position + length);
    QList<BoardNode> result;
    result.reserve(end - position);
    for (qsizetype i = position; i < end; ++i)
        result.append(at(i));
    return result;
}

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
