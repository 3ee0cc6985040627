// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A table from ids to values, kept flat: each entry holds its id and value side by side in
// one array probed linearly, so a lookup in a large board's index reads one or two cache
// lines where a node-based table reads three or more. Hashed with IdKey's seeded hash of all
// 16 bytes. Copies share the entries until one of them changes (as Qt's containers do).
// Erasing moves later entries of the same run back, so no tombstones build up.

#include "domain/core/IdHash.h"

#include <QtCore/QHashSeed>
#include <QtCore/QUuid>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace wexly {

template <typename V>
class IdTable {
    struct Entry {
        QUuid key;
        V value{};
    };
    struct Storage {
        std::vector<Entry> entries; // a power of two in size, or empty
        std::vector<bool> used;
        qsizetype size = 0;
        // The null id cannot mark a free entry and be a key too, so it lives beside the array.
        std::optional<V> nullValue;
    };

public:
    template <bool Const>
    class Iterator {
        using Owner = std::conditional_t<Const, const IdTable, IdTable>;
        using Value = std::conditional_t<Const, const V, V>;

    public:
        Iterator() = default;
        const QUuid& key() const { return m_at < 0 ? s_null : m_owner->m_data->entries[size_t(m_at)].key; }
        Value& value() const
        {
            return m_at < 0 ? *m_owner->m_data->nullValue : m_owner->m_data->entries[size_t(m_at)].value;
        }
        Value& operator*() const { return value(); }
        Value* operator->() const { return &value(); }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.m_at != b.m_at; }
        Iterator& operator++()
        {
            m_at = m_owner->nextUsed(m_at + 1);
            return *this;
        }

    private:
        friend class IdTable;
        Iterator(Owner* owner, qsizetype at) : m_owner(owner), m_at(at) {}
        Owner* m_owner = nullptr;
        qsizetype m_at = endMark; // -1: the null id's entry
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    qsizetype size() const { return m_data ? m_data->size : 0; }
    bool isEmpty() const { return size() == 0; }
    bool contains(const QUuid& key) const { return at(key) != endMark; }

    const_iterator constFind(const QUuid& key) const { return const_iterator(this, at(key)); }
    const_iterator find(const QUuid& key) const { return constFind(key); }
    iterator find(const QUuid& key)
    {
        detach();
        return iterator(this, at(key));
    }
    const_iterator cend() const { return const_iterator(this, endMark); }
    const_iterator end() const { return cend(); }
    iterator end() { return iterator(this, endMark); }
    const_iterator cbegin() const { return const_iterator(this, firstUsed()); }
    const_iterator begin() const { return cbegin(); }

    V value(const QUuid& key, const V& fallback = V()) const
    {
        const qsizetype found = at(key);
        if (found == endMark)
            return fallback;
        return found < 0 ? *m_data->nullValue : m_data->entries[size_t(found)].value;
    }

    void insert(const QUuid& key, V value) { slot(key) = std::move(value); }
    V& operator[](const QUuid& key) { return slot(key); }

    iterator erase(iterator it)
    {
        detach();
        const qsizetype removed = it.m_at;
        if (removed == endMark)
            return it;
        Storage& data = *m_data;
        --data.size;
        if (removed < 0) {
            data.nullValue.reset();
            return iterator(this, firstUsed());
        }
        // Backward shift: each later entry of the run moves into the gap unless its home lies
        // cyclically after the gap.
        const size_t mask = data.entries.size() - 1;
        size_t gap = size_t(removed);
        for (size_t next = (gap + 1) & mask; data.used[next]; next = (next + 1) & mask) {
            const size_t home = bucket(data.entries[next].key);
            if (((next - home) & mask) >= ((next - gap) & mask)) {
                data.entries[gap] = std::move(data.entries[next]);
                gap = next;
            }
        }
        data.entries[gap] = Entry{};
        data.used[gap] = false;
        // The entry now at the removed place (if one moved there) has not been visited yet.
        return iterator(this, data.used[size_t(removed)] ? removed : nextUsed(removed + 1));
    }

    void reserve(qsizetype count)
    {
        detach();
        if (count > 0 && capacityFor(count) > m_data->entries.size())
            rehash(capacityFor(count));
    }
    void clear() { m_data.reset(); }
    // Starts loading the entry a lookup of the key reads first. Filling a large table from a
    // list waits on those loads; asked ahead, several are in flight at once.
    void prefetch(const QUuid& key) const
    {
        if (m_data && !m_data->entries.empty())
            __builtin_prefetch(&m_data->entries[bucket(key)]);
    }

    // The same ids with equal values, wherever each table placed them.
    friend bool operator==(const IdTable& a, const IdTable& b)
    {
        if (a.size() != b.size())
            return false;
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const auto found = b.constFind(it.key());
            if (found == b.cend() || !(*found == *it))
                return false;
        }
        return true;
    }

private:
    static constexpr qsizetype endMark = std::numeric_limits<qsizetype>::max();
    static inline const QUuid s_null{};

    // At most half full, so runs stay short.
    static size_t capacityFor(qsizetype count)
    {
        size_t capacity = 16;
        while (capacity < size_t(count) * 2)
            capacity *= 2;
        return capacity;
    }

    size_t bucket(const QUuid& key) const { return qHash(IdKey(key), m_seed) & (m_data->entries.size() - 1); }

    qsizetype at(const QUuid& key) const
    {
        if (!m_data)
            return endMark;
        if (key.isNull())
            return m_data->nullValue ? -1 : endMark;
        const Storage& data = *m_data;
        if (data.entries.empty())
            return endMark;
        const size_t mask = data.entries.size() - 1;
        for (size_t i = bucket(key);; i = (i + 1) & mask) {
            if (!data.used[i])
                return endMark;
            if (data.entries[i].key == key)
                return qsizetype(i);
        }
    }

    V& slot(const QUuid& key)
    {
        detach();
        Storage& data = *m_data;
        if (key.isNull()) {
            if (!data.nullValue) {
                data.nullValue.emplace();
                ++data.size;
            }
            return *data.nullValue;
        }
        if (data.entries.empty() || size_t(data.size + 1) * 2 > data.entries.size())
            rehash(capacityFor(data.size + 1));
        const size_t mask = data.entries.size() - 1;
        size_t i = bucket(key);
        for (; data.used[i]; i = (i + 1) & mask) {
            if (data.entries[i].key == key)
                return data.entries[i].value;
        }
        data.used[i] = true;
        data.entries[i].key = key;
        ++data.size;
        return data.entries[i].value;
    }

    void rehash(size_t capacity)
    {
        Storage& data = *m_data;
        std::vector<Entry> old = std::exchange(data.entries, std::vector<Entry>(capacity));
        std::vector<bool> oldUsed = std::exchange(data.used, std::vector<bool>(capacity, false));
        const size_t mask = capacity - 1;
        for (size_t k = 0; k < old.size(); ++k) {
            if (!oldUsed[k])
                continue;
            size_t i = bucket(old[k].key);
            while (data.used[i])
                i = (i + 1) & mask;
            data.used[i] = true;
            data.entries[i] = std::move(old[k]);
        }
    }

    void detach()
    {
        if (!m_data)
            m_data = std::make_shared<Storage>();
        else if (m_data.use_count() > 1)
            m_data = std::make_shared<Storage>(*m_data);
    }

    qsizetype firstUsed() const
    {
        if (!m_data)
            return endMark;
        return m_data->nullValue ? -1 : nextUsed(0);
    }
    qsizetype nextUsed(qsizetype from) const
    {
        const Storage& data = *m_data;
        for (size_t i = size_t(std::max<qsizetype>(from, 0)); i < data.entries.size(); ++i) {
            if (data.used[i])
                return qsizetype(i);
        }
        return endMark;
    }

    std::shared_ptr<Storage> m_data;
    size_t m_seed = QHashSeed::globalSeed();
};

} // namespace wexly
