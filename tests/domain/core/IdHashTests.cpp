// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IdHash.h"

#include <gtest/gtest.h>

#include <QtCore/QList>

#include <algorithm>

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

} // namespace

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
