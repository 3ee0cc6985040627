// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/IdTable.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRandomGenerator>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace id_table_tests {

using namespace wexly;

namespace {

// Ids from a small pool, so that inserts overwrite and erases hit; the null id among them.
QUuid pooled(QRandomGenerator& random, const QList<QUuid>& pool) { return pool[random.bounded(int(pool.size()))]; }

QList<QUuid> idPool(int count, bool crafted)
{
    QList<QUuid> ids{QUuid()};
    for (int i = 1; i < count; ++i) {
        // Crafted ids differ in their first word only.
        ids.append(crafted ? QUuid(uint(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) : QUuid::createUuid());
    }
    return ids;
}

void expectSame(const IdTable<int>& table, const QHash<QUuid, int>& reference, const QList<QUuid>& pool)
{
    ASSERT_EQ(table.size(), reference.size());
    for (const QUuid& id : pool) {
        const auto found = table.constFind(id);
        ASSERT_EQ(found != table.cend(), reference.contains(id)) << id.toString().toStdString();
        ASSERT_EQ(table.contains(id), reference.contains(id));
        ASSERT_EQ(table.value(id, -7), reference.value(id, -7));
        if (found != table.cend()) {
            ASSERT_EQ(found.key(), id);
            ASSERT_EQ(*found, reference.value(id));
        }
    }
    int visited = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        ASSERT_EQ(reference.value(it.key(), -1), *it);
        ++visited;
    }
    ASSERT_EQ(visited, reference.size());
}

} // namespace

// Random inserts, overwrites, erases (which move later entries of a run back) and copies,
// against Qt's table, with random ids and with ids that crowd into neighbouring places.
TEST(IdTable, BehavesLikeAHashTableUnderRandomChanges)
{
    for (const bool crafted : {false, true}) {
        SCOPED_TRACE(crafted ? "crafted" : "random");
        QRandomGenerator random(crafted ? 11 : 12);
        const QList<QUuid> pool = idPool(300, crafted);
        IdTable<int> table;
        QHash<QUuid, int> reference;
        IdTable<int> copy;
        QHash<QUuid, int> copyReference;
        for (int step = 0; step < 20000; ++step) {
            const QUuid id = pooled(random, pool);
            switch (random.bounded(6)) {
            case 0:
            case 1: {
                const int value = int(random.bounded(1000));
                table.insert(id, value);
                reference.insert(id, value);
                break;
            }
            case 2:
                table[id] += 3;
                reference[id] += 3;
                break;
            case 3: {
                const auto it = table.find(id);
                ASSERT_EQ(it != table.end(), reference.contains(id));
                if (it != table.end())
                    table.erase(it);
                reference.remove(id);
                break;
            }
            case 4:
                if (random.bounded(50) == 0) {
                    // A copy keeps its entries while the original goes on changing.
                    expectSame(copy, copyReference, pool);
                    copy = table;
                    copyReference = reference;
                }
                break;
            default:
                if (random.bounded(400) == 0) {
                    table.reserve(qsizetype(random.bounded(600)));
                } else if (random.bounded(800) == 0) {
                    table.clear();
                    reference.clear();
                }
                break;
            }
            if (step % 997 == 0)
                expectSame(table, reference, pool);
        }
        expectSame(table, reference, pool);
        expectSame(copy, copyReference, pool);
        IdTable<int> same = table;
        same.reserve(5000);
        EXPECT_TRUE(same == table);
        if (!table.isEmpty()) {
            same.erase(same.find(table.cbegin().key()));
            EXPECT_FALSE(same == table);
        }
    }
}

} // namespace id_table_tests
