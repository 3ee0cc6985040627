// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A list of positions that keeps up to two inline. Most nodes are the end of one or two edges:
// a heap block per node was most of the cost of indexing a large board's edges. Longer lists
// live on the heap and are copied deeply (they are few).

#include <QtCore/qglobal.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace wexly {

// Stores positions in a union of a two-element array and a heap pointer, with m_capacity telling
// which one is live. Access goes through data(), which makes that choice, and growth goes through
// reserve. The list owns its heap block: release frees it and returns to the empty inline state,
// which assign and take expect to start from.
class PositionList {
public:
    PositionList() = default;
    PositionList(std::initializer_list<qsizetype> values)
    {
        reserve(qsizetype(values.size()));
        for (const qsizetype value : values)
            append(value);
    }
    PositionList(const PositionList& other) { assign(other); }
    PositionList(PositionList&& other) noexcept { take(other); }
    PositionList& operator=(const PositionList& other)
    {
        if (this != &other) {
            release();
            assign(other);
        }
        return *this;
    }
    PositionList& operator=(PositionList&& other) noexcept
    {
        // Without this test, release would empty the list before it was taken from itself.
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~PositionList() { release(); }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const qsizetype* begin() const { return data(); }
    const qsizetype* end() const { return data() + m_size; }
    qsizetype* begin() { return data(); }
    qsizetype* end() { return data() + m_size; }
    qsizetype operator[](qsizetype i) const { return data()[i]; }
    bool contains(qsizetype value) const { return std::find(begin(), end(), value) != end(); }

    void reserve(qsizetype capacity)
    {
        if (capacity <= m_capacity)
            return;
        auto* grown = new qsizetype[size_t(capacity)];
        // Copied before release, which frees the old block, and before m_heap is written, which
        // overlays the inline values.
        std::copy(begin(), end(), grown);
        // release sets the size to 0, so it is saved across the call.
        const qint32 size = m_size;
        release();
        m_size = size;
        m_heap = grown;
        m_capacity = qint32(capacity);
    }
    void append(qsizetype value)
    {
        // Capacity starts at 2 and is never lower, so doubling always makes room: 2, 4, 8.
        if (m_size == m_capacity)
            reserve(qsizetype(m_capacity) * 2);
        data()[m_size++] = value;
    }
    // Inserts before `at`, which points into this list.
    void insert(qsizetype* at, qsizetype value)
    {
        // Kept as an offset because append may move the values and leave `at` dangling.
        const qsizetype offset = at - begin();
        append(value);
        // Brings the appended value into place: 9 inserted at index 1 of 1, 2, 3 goes from 1, 2,
        // 3, 9 to 1, 9, 2, 3.
        std::rotate(begin() + offset, end() - 1, end());
    }
    // Keeps the order of the rest and the capacity; a heap list that shrinks to two or fewer stays
    // on the heap.
    void removeAll(qsizetype value) { m_size = qint32(std::remove(begin(), end(), value) - begin()); }
    void clear() { m_size = 0; }

    friend bool operator==(const PositionList& a, const PositionList& b)
    {
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const PositionList& a, const PositionList& b) { return !(a == b); }

private:
    static constexpr qint32 inlined = 2;

    // Capacity decides, not size, so m_capacity must change together with the live union member.
    bool onHeap() const { return m_capacity > inlined; }
    const qsizetype* data() const { return onHeap() ? m_heap : m_inline; }
    qsizetype* data() { return onHeap() ? m_heap : m_inline; }
    void release()
    {
        if (onHeap())
            delete[] m_heap;
        m_capacity = inlined;
        m_size = 0;
    }
    void assign(const PositionList& other)
    {
        // Judged by size, so the copy of a shrunken heap list goes back inline. Capacity must be
        // set before data() is called below, or the values would be written over the pointer.
        if (other.m_size > inlined) {
            m_heap = new qsizetype[size_t(other.m_size)];
            m_capacity = other.m_size;
        }
        std::copy(other.begin(), other.end(), data());
        m_size = other.m_size;
    }
    void take(PositionList& other)
    {
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        if (other.onHeap())
            m_heap = other.m_heap;
        else
            std::copy(other.m_inline, other.m_inline + other.m_size, m_inline);
        // The block now belongs to this list; resetting the capacity keeps the other's destructor
        // from freeing it too.
        other.m_capacity = inlined;
        other.m_size = 0;
    }

    qint32 m_size = 0;
    qint32 m_capacity = inlined;
    union {
        qsizetype m_inline[inlined];
        qsizetype* m_heap;
    };
};

} // namespace wexly
