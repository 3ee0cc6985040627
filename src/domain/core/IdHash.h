// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUuid>

namespace wexly {

// A hash key for ids. Qt's own hash of a QUuid folds its fields with exclusive-or, so ids
// that share most of their bits, or are made to cancel out, land in a few buckets; ids come
// from board files and agents, so every table keyed by ids hashes all 16 bytes with the
// table's seed instead. Converts to and from QUuid implicitly, so lookups take plain ids.
struct IdKey {
    QUuid id;

    IdKey() = default;
    IdKey(const QUuid& uuid) : id(uuid) {} // NOLINT: implicit by design
    operator const QUuid&() const { return id; } // NOLINT: implicit by design

    friend bool operator==(const IdKey& a, const IdKey& b) { return a.id == b.id; }
    // Exact, so that comparing a key with a plain id needs no conversion either way.
    friend bool operator==(const IdKey& a, const QUuid& b) { return a.id == b; }
    friend bool operator!=(const IdKey& a, const IdKey& b) { return a.id != b.id; }
    friend bool operator<(const IdKey& a, const IdKey& b) { return a.id < b.id; }
};

size_t qHash(const IdKey& key, size_t seed = 0) noexcept;

template <typename V>
using IdMap = QHash<IdKey, V>;
template <typename V>
using IdMultiMap = QMultiHash<IdKey, V>;
using IdSet = QSet<IdKey>;

} // namespace wexly
