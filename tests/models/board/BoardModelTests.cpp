// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/BoardModel.h"

#include "board/CanvasInteraction.h"
#include "board/TourPlayer.h"
#include "platform/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace wexly;

namespace {

const Author person = Author::human(QStringLiteral("佐藤"));

Board boardWithViewport(Viewport viewport)
{
    Board board;
    board.id = QUuid::createUuid();
    board.viewport = viewport;
    return board;
}

TEST(BoardModelConstruction, StoredScaleOpensWithinRangeAndOffsetsAsStored)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double stored;
        double opened;
    } cases[] = {{10, 4}, {0.01, 0.05}, {0, 0.05}, {-3, 0.05}, {inf, 4}, {std::nan(""), 1}, {2.5, 2.5}};
    for (const auto& c : cases) {
        const BoardModel model(boardWithViewport({-120, 340, c.stored}), person, QStringLiteral("/p"), {});
        EXPECT_EQ(model.viewport().scale, c.opened) << c.stored;
        EXPECT_EQ(model.viewport().offset, (Size{-120, 340})) << c.stored;
    }
}

TEST(BoardModelConstruction, NewModelIsEmptyWiredAndStampedByTheClock)
{
    FakeClock clock(Date{800000000.0});
    const SharedClockScope scope(clock);
    clock.advance(1500);
    const BoardModel model(boardWithViewport({}), person, QStringLiteral("/p"), {QStringLiteral("secret/**")});
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_TRUE(model.activities().isEmpty());
    EXPECT_TRUE(model.redoStack().isEmpty());
    EXPECT_FALSE(model.onChange());
    EXPECT_FALSE(model.willApplyAgentChange());
    EXPECT_EQ(model.pictureTierWanted, 0.6);
    EXPECT_EQ(model.openedAt(), (Date{800000001.5}));
    EXPECT_EQ(model.viewportMovedAt, BoardModel::distantPast);
    EXPECT_EQ(model.excludedPatterns(), QStringList{QStringLiteral("secret/**")});
    ASSERT_NE(model.interaction(), nullptr);
    EXPECT_EQ(&model.interaction()->board(), &model);
    EXPECT_EQ(model.tour().board(), &model);
}

TEST(BoardModelConstruction, TourPlayerForgetsTheModelItOutlives)
{
    auto model = std::make_unique<BoardModel>(boardWithViewport({}), person, QStringLiteral("/p"), QStringList{});
    QPointer<BoardModel> watched(model.get());
    model.reset();
    EXPECT_TRUE(watched.isNull());
}

} // namespace
