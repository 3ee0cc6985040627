// SPDX-License-Identifier: GPL-3.0-or-later
// The catch-up bar's buttons follow the review, revert takes the agents' work away, and the
// outlines and badges mark the listed items.
#include "models/board/BoardModel.h"
#include "ui/design/AgentIdentity.h"
#include "ui/review/ReviewBar.h"
#include "ui/review/ReviewLayer.h"

#include "ui/canvas/CanvasTestSupport.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace review_bar_tests {

using namespace wexly;
using namespace wexly::canvas_test;

namespace {

const Author claudeAgent = Author::agent(QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-0000000000c1}")),
                                         QStringLiteral("Claude"));

class ReviewBarTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        setNodes({node(1, NodeKind::note, {}, {100, 100, 120, 96})});
        makeView({1000, 800});
        view->show();
        shown().setViewport(CanvasViewport({0, 0}, 1));
    }
    static void turn()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    ReviewBar* bar() const
    {
        auto* layer = static_cast<ReviewBarLayer*>(view->layer(BoardCanvasView::Slot::reviewBar));
        return layer ? layer->bar() : nullptr;
    }
    void agentPlaces(unsigned n, Rect frame)
    {
        BoardNode made = node(n, NodeKind::note, {}, frame);
        made.author = claudeAgent;
        ASSERT_TRUE(shown().apply({BoardCommand::create(made)}, claudeAgent));
        turn();
    }
};

} // namespace

TEST_F(ReviewBarTest, ButtonsFollowTheReviewAndRevertTakesTheWorkBack)
{
    EXPECT_FALSE(bar());
    agentPlaces(2, {300, 100, 120, 96});
    agentPlaces(3, {500, 100, 120, 96});
    ASSERT_TRUE(bar());
    EXPECT_EQ(bar()->summary(), QStringLiteral("Claude が 2 件置いた"));
    EXPECT_EQ(bar()->buttons(), (QStringList{QStringLiteral("見る"), QStringLiteral("キャッチアップ"), QStringLiteral("戻す"),
                                             QStringLiteral("確認")}));

    // The person drags one of them: nothing can be taken back any more.
    ASSERT_TRUE(shown().apply({BoardCommand::update(id(3), std::nullopt, Rect{520, 100, 120, 96})}, person));
    turn();
    EXPECT_FALSE(bar()->buttons().contains(QStringLiteral("戻す")));
    shown().undo();
    turn();
    ASSERT_TRUE(bar()->buttons().contains(QStringLiteral("戻す")));

    // Revert: both notes go, and with them the bar.
    auto* revert = bar()->findChild<QAbstractButton*>(QStringLiteral("board.reviewRevert"));
    ASSERT_TRUE(revert);
    revert->click();
    turn();
    EXPECT_FALSE(shown().board().node(id(2)));
    EXPECT_FALSE(shown().board().node(id(3)));
    EXPECT_TRUE(shown().board().node(id(1)));
    EXPECT_TRUE(shown().review().isEmpty());
    EXPECT_FALSE(bar());
}

TEST_F(ReviewBarTest, WorkBroughtIntoViewByTheAppStaysInTheReview)
{
    // An agent's run ends by focusing its work when it lies outside the view: the canvas selects
    // what a focus request names, and that selection is not the person looking at it.
    agentPlaces(2, {3000, 3000, 120, 96});
    ASSERT_TRUE(bar());
    shown().focus({id(2)});
    turn();
    EXPECT_EQ(shown().selection(), QList<QUuid>{id(2)});
    EXPECT_EQ(shown().review().nodes, IdSet{id(2)});
    ASSERT_TRUE(bar());
    EXPECT_TRUE(bar()->buttons().contains(QStringLiteral("戻す")));
    // A click of the person's on it does count.
    shown().select(QList<QUuid>{id(2)});
    EXPECT_TRUE(shown().review().nodes.isEmpty());
}

TEST_F(ReviewBarTest, ShowMovesTheViewToTheWorkAndSelectsNothing)
{
    agentPlaces(2, {3000, 3000, 120, 96});
    ASSERT_TRUE(bar());
    shown().select(QList<QUuid>{id(1)});
    const CanvasViewport before = shown().viewport();
    auto* show = bar()->findChild<QAbstractButton*>(QStringLiteral("board.reviewShow"));
    ASSERT_TRUE(show);
    show->click();
    turn();
    EXPECT_FALSE(shown().viewport() == before) << "the view goes to the work";
    EXPECT_EQ(shown().selection(), QList<QUuid>{id(1)}) << "and the selection stays";
    EXPECT_EQ(shown().review().nodes, IdSet{id(2)}) << "showing marks nothing as seen";
}

TEST_F(ReviewBarTest, OnlyDeletionsLeaveTheSummaryAndAcknowledge)
{
    ASSERT_TRUE(shown().apply({BoardCommand::delete_({id(1)})}, claudeAgent));
    turn();
    ASSERT_TRUE(bar());
    EXPECT_EQ(bar()->summary(), QStringLiteral("Claude が 1 件消した"));
    EXPECT_EQ(bar()->buttons(), (QStringList{QStringLiteral("キャッチアップ"), QStringLiteral("戻す"), QStringLiteral("確認")}));
    auto* acknowledge = bar()->findChild<QAbstractButton*>(QStringLiteral("board.reviewAcknowledge"));
    ASSERT_TRUE(acknowledge);
    acknowledge->click();
    turn();
    EXPECT_FALSE(bar());
    EXPECT_FALSE(shown().board().node(id(1)));
}

TEST_F(ReviewBarTest, MarksOutlineListedItemsWithBadgesOfOneSize)
{
    EXPECT_TRUE(ReviewLayer::marks(shown(), false).isEmpty());
    agentPlaces(2, {300, 100, 120, 96});
    QList<ReviewLayer::Mark> marks = ReviewLayer::marks(shown(), false);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.first().outline, QRectF(297, 97, 126, 102));
    EXPECT_TRUE(marks.first().drawsOutline);
    // Zoomed: the outline scales, still 3 points outside the frame; the badge does not.
    shown().setViewport(CanvasViewport({10, 0}, 2));
    marks = ReviewLayer::marks(shown(), false);
    EXPECT_EQ(marks.first().outline, QRectF(607, 197, 246, 198));
    EXPECT_EQ(marks.first().color, AgentIdentity::claude().resolved(false));
}

} // namespace review_bar_tests
