// SPDX-License-Identifier: GPL-3.0-or-later
// Random boards built through the value types (seeded, so every run sees the same boards):
// written, read back equal and written to the same bytes again; the same for activity
// records in the undo file's form.
#include "domain/board/Activity.h"
#include "domain/board/BoardFile.h"
#include "domain/json/JSONCoding.h"

#include "BoardTestSupport.h"
#include "RandomBoards.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_round_trip_tests {

using namespace wexly;
using namespace wexly::test;

TEST(BoardRoundTrip, RandomBoardsWriteReadAndWriteTheSameBytes)
{
    for (quint32 seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        RandomBoards random(seed);
        const Board board = random.board();
        const auto text = boardFileText(board);
        ASSERT_TRUE(text);
        const auto back = readBoard(QByteArrayView(*text));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, withWholeSecondDates(board));
        EXPECT_EQ(qHash(*back), qHash(withWholeSecondDates(board)));
        const auto again = boardFileText(*back);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->toStdString(), text->toStdString());
        EXPECT_EQ(board.requiredFormat() >= 2,
                  JSONValue::parse(QByteArrayView(*text))->find(u"formatVersion") != nullptr);
    }
}

TEST(BoardRoundTrip, RandomActivityRecordsReadBackEqual)
{
    for (quint32 seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        RandomBoards random(seed);
        const Activity activity = random.activity(random.board());
        const auto text = activityRecordText(activity);
        ASSERT_TRUE(text);
        const auto back = readActivityRecord(QByteArrayView(*text));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, activity);
        EXPECT_EQ(activityRecordText(*back), text);
    }
}

} // namespace board_round_trip_tests
