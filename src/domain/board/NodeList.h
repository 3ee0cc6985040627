// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/BoardNode.h"

#include <QtCore/QList>

#include <atomic>
#include <compare>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace wexly {

// A board's nodes, read and written like a QList<BoardNode>, kept in shared chunks of a fixed
// size, the chunks in shared groups of a fixed count. A copy shares every group; a write to a
// shared list copies the short table of groups, the one group and the one chunk it writes.
// So an edit while an earlier copy of the board is held (the project's, the history's)
// copies a few nodes and handles whatever the board's size, and dropping that copy frees as
// few. Every chunk but the last holds exactly `chunkSize` nodes and every group but the last
// exactly `groupSize` chunks, so a position finds its group and chunk by shifts.
class NodeList {
public:
    static constexpr int chunkShift = 7;
    static constexpr qsizetype chunkSize = qsizetype(1) << chunkShift;
    static constexpr qsizetype chunkMask = chunkSize - 1;
    static constexpr int groupShift = 5;
    static constexpr qsizetype groupSize = qsizetype(1) << groupShift;
    static constexpr qsizetype groupMask = groupSize - 1;
    using Chunk = QList<BoardNode>;
    using Group = QList<Chunk>;

    using value_type = BoardNode;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = BoardNode&;
    using const_reference = const BoardNode&;
    using pointer = BoardNode*;
    using const_pointer = const BoardNode*;
    using parameter_type = const BoardNode&;

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = BoardNode;
        using difference_type = qsizetype;
        using List = std::conditional_t<Const, const NodeList, NodeList>;
        using reference = std::conditional_t<Const, const BoardNode&, BoardNode&>;
        using pointer = std::conditional_t<Const, const BoardNode*, BoardNode*>;

        Iterator() = default;
        Iterator(List* list, qsizetype i) : m_list(list), m_i(i) {}
        // A writing iterator reads as a reading one.
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iterator(const Iterator<false>& other) : m_list(other.list()), m_i(other.position())
        {
        }

        reference operator*() const { return (*m_list)[m_i]; }
        pointer operator->() const { return &(*m_list)[m_i]; }
        reference operator[](qsizetype n) const { return (*m_list)[m_i + n]; }

        Iterator& operator++() { ++m_i; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++m_i; return old; }
        Iterator& operator--() { --m_i; return *this; }
        Iterator operator--(int) { Iterator old = *this; --m_i; return old; }
        Iterator& operator+=(qsizetype n) { m_i += n; return *this; }
        Iterator& operator-=(qsizetype n) { m_i -= n; return *this; }
        friend Iterator operator+(Iterator it, qsizetype n) { return it += n; }
        friend Iterator operator+(qsizetype n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, qsizetype n) { return it -= n; }
        friend qsizetype operator-(const Iterator& a, const Iterator& b) { return a.m_i - b.m_i; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_i == b.m_i; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_i <=> b.m_i; }

        List* list() const { return m_list; }
        qsizetype position() const { return m_i; }

    private:
        List* m_list = nullptr;
        qsizetype m_i = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    NodeList() = default;
    // A copy shares the table of positions, which holds for both until either changes.
    NodeList(const NodeList& other) : m_groups(other.m_groups), m_size(other.m_size) { sharePositions(other); }
    NodeList(NodeList&& other) noexcept : m_groups(std::move(other.m_groups)), m_size(std::exchange(other.m_size, 0))
    {
        movePositions(other);
    }
    NodeList& operator=(const NodeList& other)
    {
        if (this != &other) {
            m_groups = other.m_groups;
            m_size = other.m_size;
            sharePositions(other);
        }
        return *this;
    }
    NodeList& operator=(NodeList&& other) noexcept
    {
        if (this != &other) {
            m_groups = std::move(other.m_groups);
            m_size = std::exchange(other.m_size, 0);
            movePositions(other);
        }
        return *this;
    }
    NodeList(std::initializer_list<BoardNode> nodes);
    NodeList(const QList<BoardNode>& nodes);
    NodeList(QList<BoardNode>&& nodes);
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    NodeList(It first, It last)
    {
        for (; first != last; ++first)
            append(*first);
    }

    // A copy as one plain list; for callers that take a QList<BoardNode>.
    QList<BoardNode> toList() const;
    operator QList<BoardNode>() const { return toList(); }

    qsizetype size() const noexcept { return m_size; }
    qsizetype count() const noexcept { return m_size; }
    qsizetype length() const noexcept { return m_size; }
    bool isEmpty() const noexcept { return m_size == 0; }
    bool empty() const noexcept { return m_size == 0; }

    const BoardNode& at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return m_groups.at(i >> (chunkShift + groupShift)).at((i >> chunkShift) & groupMask).at(i & chunkMask);
    }
    const BoardNode& operator[](qsizetype i) const { return at(i); }
    // Parts the one chunk that holds the node (and its group and the table) from any copy.
    BoardNode& operator[](qsizetype i)
    {
        Q_ASSERT(i >= 0 && i < m_size);
        changed();
        return m_groups[i >> (chunkShift + groupShift)][(i >> chunkShift) & groupMask][i & chunkMask];
    }
    BoardNode value(qsizetype i) const { return i >= 0 && i < m_size ? at(i) : BoardNode{}; }
    BoardNode value(qsizetype i, const BoardNode& fallback) const { return i >= 0 && i < m_size ? at(i) : fallback; }

    const BoardNode& first() const { return at(0); }
    const BoardNode& constFirst() const { return at(0); }
    BoardNode& first() { return (*this)[0]; }
    const BoardNode& last() const { return at(m_size - 1); }
    const BoardNode& constLast() const { return at(m_size - 1); }
    BoardNode& last() { return (*this)[m_size - 1]; }
    const BoardNode& front() const { return first(); }
    BoardNode& front() { return first(); }
    const BoardNode& back() const { return last(); }
    BoardNode& back() { return last(); }

    void append(const BoardNode& node) { append(BoardNode(node)); }
    void append(BoardNode&& node);
    void append(const NodeList& nodes);
    void append(const QList<BoardNode>& nodes);
    void push_back(const BoardNode& node) { append(node); }
    void push_back(BoardNode&& node) { append(std::move(node)); }
    BoardNode& emplaceBack(BoardNode node)
    {
        append(std::move(node));
        return last();
    }
    BoardNode& emplace_back(BoardNode node) { return emplaceBack(std::move(node)); }
    BoardNode& emplace_back() { return emplaceBack(BoardNode{}); }
    NodeList& operator+=(const BoardNode& node) { append(node); return *this; }
    NodeList& operator+=(BoardNode&& node) { append(std::move(node)); return *this; }
    NodeList& operator+=(const NodeList& nodes) { append(nodes); return *this; }
    NodeList& operator+=(const QList<BoardNode>& nodes) { append(nodes); return *this; }
    NodeList& operator+=(std::initializer_list<BoardNode> nodes)
    {
        for (const BoardNode& n : nodes)
            append(n);
        return *this;
    }
    NodeList& operator<<(const BoardNode& node) { append(node); return *this; }
    NodeList& operator<<(BoardNode&& node) { append(std::move(node)); return *this; }

    void insert(qsizetype i, BoardNode node);
    iterator insert(const_iterator before, BoardNode node)
    {
        const qsizetype i = before.position();
        insert(i, std::move(node));
        return begin() + i;
    }
    void prepend(BoardNode node) { insert(0, std::move(node)); }
    void removeAt(qsizetype i);
    void remove(qsizetype i, qsizetype n = 1);
    void removeFirst() { removeAt(0); }
    void removeLast();
    void pop_back() { removeLast(); }
    BoardNode takeAt(qsizetype i);
    BoardNode takeFirst() { return takeAt(0); }
    BoardNode takeLast();
    iterator erase(const_iterator first, const_iterator last)
    {
        const qsizetype i = first.position();
        remove(i, last.position() - i);
        return begin() + i;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    template <typename Pred>
    qsizetype removeIf(Pred pred)
    {
        qsizetype kept = 0;
        while (kept < m_size && !pred(at(kept)))
            ++kept;
        if (kept == m_size)
            return 0;
        NodeList rest;
        for (qsizetype i = kept + 1; i < m_size; ++i) {
            if (!pred(at(i)))
                rest.append(at(i));
        }
        const qsizetype before = m_size;
        truncate(kept);
        append(rest);
        return before - m_size;
    }
    // Drops the nodes at the positions, given ascending and each once, in one pass.
    void removePositions(const QList<qsizetype>& ascending)
    {
        if (ascending.isEmpty())
            return;
        // From the start of the first removal's chunk, so that the rest goes back as whole
        // chunks, shared rather than copied a second time.
        const qsizetype from = ascending.first() & ~chunkMask;
        NodeList rest;
        qsizetype next = 0;
        for (qsizetype i = from; i < m_size; ++i) {
            if (next < ascending.size() && ascending[next] == i)
                ++next;
            else
                rest.append(at(i));
        }
        truncate(from);
        append(rest);
    }
    // Drops the nodes from position `n` on.
    void truncate(qsizetype n);
    void resize(qsizetype n);
    void clear()
    {
        changed();
        m_groups.clear();
        m_size = 0;
    }
    void reserve(qsizetype n) { m_groups.reserve((n + chunkSize * groupSize - 1) >> (chunkShift + groupShift)); }
    void squeeze() { m_groups.squeeze(); }
    // Parts every chunk from any copy.
    void detach();
    // Whether both lists are one and the same list, not copies that have parted.
    bool isSharedWith(const NodeList& other) const
    {
        return m_size == other.m_size && m_groups.constData() == other.m_groups.constData();
    }
    void swap(NodeList& other) noexcept
    {
        changed();
        other.changed();
        m_groups.swap(other.m_groups);
        std::swap(m_size, other.m_size);
    }

    // The position of the first node with the id, or -1. Lookups that come one after another
    // without a change in between read a table of positions, made once they are many.
    qsizetype position(const QUuid& id) const;

    bool contains(const BoardNode& node) const { return indexOf(node) >= 0; }
    qsizetype indexOf(const BoardNode& node, qsizetype from = 0) const;
    QList<BoardNode> mid(qsizetype position, qsizetype length = -1) const;
    QList<BoardNode> first(qsizetype n) const { return mid(0, n); }
    QList<BoardNode> last(qsizetype n) const { return mid(m_size - n, n); }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }
    const_iterator cbegin() const { return {this, 0}; }
    const_iterator cend() const { return {this, m_size}; }
    const_iterator constBegin() const { return {this, 0}; }
    const_iterator constEnd() const { return {this, m_size}; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator crend() const { return const_reverse_iterator(begin()); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }

    // The groups of chunks as stored, for walks that read every node.
    const QList<Group>& groups() const { return m_groups; }
    qsizetype chunkCount() const noexcept { return (m_size + chunkMask) >> chunkShift; }
    const Chunk& chunk(qsizetype c) const { return m_groups.at(c >> groupShift).at(c & groupMask); }

    friend bool operator==(const NodeList& a, const NodeList& b) { return a.m_size == b.m_size && a.m_groups == b.m_groups; }
    friend bool operator==(const NodeList& a, const QList<BoardNode>& b);
    friend bool operator==(const QList<BoardNode>& a, const NodeList& b) { return b == a; }

private:
    struct Positions;
    // Every write may change ids or order: the table goes.
    void changed()
    {
        if (m_indexed.load(std::memory_order_relaxed)) {
            m_positions.store({});
            m_indexed.store(false, std::memory_order_relaxed);
        }
        m_scans.store(0, std::memory_order_relaxed);
    }
    void holdPositions(std::shared_ptr<const Positions> table)
    {
        m_indexed.store(bool(table), std::memory_order_relaxed);
        m_positions.store(std::move(table));
        m_scans.store(0, std::memory_order_relaxed);
    }
    void sharePositions(const NodeList& other) { holdPositions(other.m_positions.load()); }
    void movePositions(NodeList& other)
    {
        holdPositions(other.m_positions.exchange({}));
        other.m_indexed.store(false, std::memory_order_relaxed);
    }
    Chunk& writableChunk(qsizetype c)
    {
        changed();
        return m_groups[c >> groupShift][c & groupMask];
    }
    // Adds a chunk after the last, which must be full (or the list empty).
    void appendChunk(Chunk chunk);
    void removeLastChunk();

    QList<Group> m_groups;
    qsizetype m_size = 0;
    // Made by readers, so atomic; dropped by writers, who hold the list alone.
    mutable std::atomic<std::shared_ptr<const Positions>> m_positions;
    mutable std::atomic<int> m_scans{0};
    mutable std::atomic<bool> m_indexed{false}; // whether a table may be held
};

size_t qHash(const NodeList& nodes, size_t seed = 0) noexcept;

bool decode(JSONDecoder& d, const JSONValue& json, NodeList& out);
JSONValue encode(const JSONEncoder& e, const NodeList& nodes);

} // namespace wexly

Q_DECLARE_TYPEINFO(wexly::NodeList, Q_RELOCATABLE_TYPE);
