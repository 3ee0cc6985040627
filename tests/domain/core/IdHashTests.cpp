// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/IdHash.h"

#include <gtest/gtest.h>

#include <QtCore/QList>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace id_hash_tests {

using namespace wexly;

namespace {

// Ids whose fields cancel out under an exclusive-or fold: the first field equals the
// first four bytes of the last group, so folding the two gives the same value for all.
QList<QUuid> craftedIDs(int count)
{
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i) {
        const uint word = uint(i) * 2654435761u;
        ids.append(QUuid(word, 0x1234, 0x4567, uchar(word >> 24), uchar(word >> 16), uchar(word >> 8),
                         uchar(word), 0x89, 0xab, 0xcd, 0xef));
    }
    return ids;
}

QList<QUuid> randomIDs(int count)
{
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i)
        ids.append(QUuid::createUuid());
    return ids;
}

// The fullest of `buckets` buckets when the ids are placed by the hash.
template <typename Hash>
int fullestBucket(const QList<QUuid>& ids, int buckets, Hash hash)
{
    QList<int> counts(buckets, 0);
    for (const QUuid& id : ids)
        ++counts[int(hash(id) % size_t(buckets))];
    return *std::max_element(counts.begin(), counts.end());
}

} // namespace

// Why tables keyed by ids need their own hash: Qt's hash of a QUuid folds the fields, so the
// crafted ids all share one bucket, while the hash of all 16 bytes spreads them like random ids.
TEST(IdHash, FoldedAndFullHashesOfCraftedAndRandomIds)
{
    constexpr int count = 20000, buckets = 4096; // about 4.9 per bucket
    const size_t seed = 0x5eed;
    const auto folded = [&](const QUuid& id) { return ::qHash(id, seed); };
    const auto full = [&](const QUuid& id) { return qHash(IdKey(id), seed); };
    EXPECT_EQ(fullestBucket(craftedIDs(count), buckets, folded), count);
    EXPECT_LE(fullestBucket(randomIDs(count), buckets, folded), 25);
    EXPECT_LE(fullestBucket(craftedIDs(count), buckets, full), 25);
    EXPECT_LE(fullestBucket(randomIDs(count), buckets, full), 25);
}

TEST(IdHash, CraftedIdsSpreadOverBuckets)
{
    const QList<QUuid> ids = craftedIDs(20000);
    constexpr int buckets = 4096;
    for (size_t seed : {size_t(0), size_t(0x9e3779b97f4a7c15ull)}) {
        QList<int> counts(buckets, 0);
        for (const QUuid& id : ids)
            ++counts[int(qHash(IdKey(id), seed) % buckets)];
        const int fullest = *std::max_element(counts.begin(), counts.end());
        // About 4.9 per bucket on average; a fold would put them all in one.
        EXPECT_LE(fullest, 25) << "seed " << seed;
    }
}

TEST(IdHash, TablesTakePlainIds)
{
    const QList<QUuid> ids = craftedIDs(1000);
    IdMap<int> map;
    IdSet set;
    for (int i = 0; i < ids.size(); ++i) {
        map.insert(ids[i], i);
        set.insert(ids[i]);
    }
    ASSERT_EQ(map.size(), 1000);
    ASSERT_EQ(set.size(), 1000);
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(map.value(ids[i], -1), i);
        EXPECT_TRUE(set.contains(ids[i]));
    }
    EXPECT_FALSE(set.contains(QUuid::createUuid()));
    for (const QUuid& id : set)
        EXPECT_TRUE(map.contains(id));
}

} // namespace id_hash_tests
