// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/PositionList.h"

#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <utility>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace position_list_tests {

using namespace wexly;

namespace {

QList<qsizetype> asList(const PositionList& list) { return QList<qsizetype>(list.begin(), list.end()); }

// Random appends, sorted inserts, removals, copies and moves, across the change from inline
// to heap storage and back to empty, checked against a QList after each step.
TEST(PositionList, BehavesLikeAListUnderRandomChanges)
{
    QRandomGenerator random(7);
    PositionList list;
    QList<qsizetype> reference;
    for (int step = 0; step < 20000; ++step) {
        const qsizetype value = random.bounded(12);
        switch (random.bounded(7)) {
        case 0:
        case 1:
            list.append(value);
            reference.append(value);
            break;
        case 2: {
            std::sort(list.begin(), list.end());
            std::sort(reference.begin(), reference.end());
            list.insert(std::lower_bound(list.begin(), list.end(), value), value);
            reference.insert(std::lower_bound(reference.begin(), reference.end(), value), value);
            break;
        }
        case 3:
            list.removeAll(value);
            reference.removeAll(value);
            break;
        case 4: {
            // A copy keeps its own values once either side changes.
            PositionList copy = list;
            copy.append(99);
            ASSERT_EQ(asList(list), reference);
            list = copy;
            reference.append(99);
            break;
        }
        case 5: {
            PositionList moved = std::move(list);
            list = std::move(moved);
            break;
        }
        default:
            if (random.bounded(8) == 0) {
                list = PositionList();
                reference.clear();
            }
            break;
        }
        ASSERT_EQ(asList(list), reference) << "step " << step;
        ASSERT_EQ(list.size(), reference.size());
        ASSERT_EQ(list.isEmpty(), reference.isEmpty());
        ASSERT_EQ(list.contains(value), reference.contains(value));
        ASSERT_TRUE(list == PositionList(list));
    }
}

} // namespace

} // namespace position_list_tests
