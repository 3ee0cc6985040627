// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <cstring>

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

namespace detail {
// The two 64-bit halves of the 128-bit product, folded: every bit of both words reaches the
// low bits that pick a bucket.
inline quint64 foldedProduct(quint64 a, quint64 b) noexcept
{
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return quint64(product) ^ quint64(product >> 64);
#else
    const quint64 aLow = a & 0xffffffffu, aHigh = a >> 32, bLow = b & 0xffffffffu, bHigh = b >> 32;
    const quint64 low = aLow * bLow, middle1 = aHigh * bLow, middle2 = aLow * bHigh, high = aHigh * bHigh;
    const quint64 carry = ((low >> 32) + (middle1 & 0xffffffffu) + (middle2 & 0xffffffffu)) >> 32;
    const quint64 productLow = low + (middle1 << 32) + (middle2 << 32);
    const quint64 productHigh = high + (middle1 >> 32) + (middle2 >> 32) + carry;
    return productLow ^ productHigh;
#endif
}
} // namespace detail

// Inline: id tables are looked up in every pass over a board. Both words are keyed by the
// table's seed before they are multiplied, so ids cannot be chosen to collide without it.
inline size_t qHash(const IdKey& key, size_t seed = 0) noexcept
{
    static_assert(sizeof(QUuid) == 16, "QUuid is hashed as its 16 bytes");
    quint64 words[2];
    std::memcpy(words, &key.id, sizeof words);
    const quint64 s = quint64(seed);
    return size_t(detail::foldedProduct(words[0] ^ s ^ 0xa0761d6478bd642full,
                                        words[1] ^ ((s << 32) | (s >> 32)) ^ 0xe7037ed1a0b428dbull));
}

template <typename V>
using IdMap = QHash<IdKey, V>;
template <typename V>
using IdMultiMap = QMultiHash<IdKey, V>;
using IdSet = QSet<IdKey>;

} // namespace wexly
