// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardViewTestSupport.h"

#include "services/platform/FakeClock.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_review_tests {

using namespace wexly;
using namespace wexly::view_test;
using view_test::person;

namespace {

// An agent placed a frame with a note in it and drew an edge to it from a node of the person.
struct ReviewFixture {
    BoardNode frame = makeFrame(uid(1), {}, {0, 0, 400, 300});
    BoardNode inside = makeNode(uid(2), NodeKind::note, uid(1), {20, 20, 100, 80});
    BoardNode mine = makeNode(uid(3), NodeKind::note, {}, {600, 0, 100, 80});
    BoardEdge edge = makeEdge(uid(10), uid(3), uid(1));
    Activity placed;
    std::unique_ptr<BoardModel> model;

    ReviewFixture()
    {
        Board board = makeBoard({frame, inside, mine});
        board.edges = {edge};
        model = openModel(board);
        placed.author = claude;
        for (const BoardNode& node : {frame, inside}) {
            placed.nodesBefore.insert(node.id, std::nullopt);
            placed.nodesAfter.insert(node.id, node);
        }
        placed.edgesBefore.insert(edge.id, std::nullopt);
        placed.edgesAfter.insert(edge.id, edge);
        record(placed);
    }

    void record(const Activity& activity)
    {
        QList<Activity> history = model->activities();
        history.append(activity);
        model->setActivities(history);
        model->noteAgentActivity(activity);
    }
};

} // namespace

TEST(BoardModelReviewTests, AgentEditsAreListedUntilSeen)
{
    ReviewFixture f;
    BoardModel& model = *f.model;
    EXPECT_EQ(model.review().nodes, IdSet{uid(1)});
    EXPECT_EQ(model.review().edges, IdSet{uid(10)});
    EXPECT_EQ(model.review().summary(), QStringLiteral("Claude が 1 件置き、線を 1 本引いた"));

    // Edits of the person and agent edits that touched nothing are not listed.
    Activity own;
    own.author = person;
    own.nodesBefore.insert(uid(3), f.mine);
    own.nodesAfter.insert(uid(3), f.mine);
    Activity idle;
    idle.author = claude;
    f.record(own);
    f.record(idle);
    EXPECT_EQ(model.reviewActivityIDs(), QList<QUuid>{f.placed.id});

    // Selecting a node that is neither listed nor holds anything listed changes nothing.
    Count changes(&model, &BoardModel::reviewChanged);
    model.select(QList<QUuid>{uid(99)});
    EXPECT_TRUE(model.reviewSeen().isEmpty());
    // Selecting the person's node marks the listed edge at it as seen; the frame stays listed.
    model.select(QList<QUuid>{uid(3)});
    EXPECT_EQ(model.review().edges, IdSet());
    EXPECT_EQ(model.review().nodes, IdSet{uid(1)});
    // Selecting the frame marks it and everything in it as seen.
    model.select(QList<QUuid>{uid(1)});
    EXPECT_TRUE(model.review().isEmpty());
    EXPECT_EQ(changes.n, 2);
    EXPECT_TRUE(model.reviewSeen().contains(uid(2)));

    // An agent touching a seen node again makes it unseen.
    BoardNode retitled = f.inside;
    retitled.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("改")));
    Activity touch;
    touch.author = Author::agent(uid(0xA2), QStringLiteral("Codex"));
    touch.nodesBefore.insert(uid(2), f.inside);
    touch.nodesAfter.insert(uid(2), retitled);
    Board board = model.board();
    board.nodes[1] = retitled;
    model.setBoard(board);
    f.record(touch);
    EXPECT_EQ(model.review().nodes, IdSet{uid(2)});
    EXPECT_EQ(model.review().authors, QStringList({QStringLiteral("Claude"), QStringLiteral("Codex")}));
    // Placed by one listed activity and changed by a later one: placed.
    EXPECT_EQ(model.review().summary(), QStringLiteral("Claude・Codex が 1 件置いた"));
}

TEST(BoardModelReviewTests, ActivitiesOutOfTheHistoryStopCounting)
{
    ReviewFixture f;
    BoardModel& model = *f.model;
    const QList<Activity> history = model.activities();
    model.setActivities({});
    model.refreshReview();
    EXPECT_EQ(model.review(), AIReview());
    EXPECT_EQ(model.reviewActivityIDs(), QList<QUuid>{f.placed.id}) << "the id stays listed";
    model.setActivities(history);
    model.refreshReview();
    EXPECT_EQ(model.review().nodes, IdSet{uid(1)});
}

TEST(BoardModelReviewTests, EdgeSelectionShowAndAcknowledge)
{
    ReviewFixture f;
    BoardModel& model = *f.model;
    model.select(QList<QUuid>{uid(2)});
    EXPECT_EQ(model.review().nodes, IdSet{uid(1)}) << "a nested node is not the listed unit";

    model.setCanvasSize({800, 600});
    const CanvasViewport before = model.viewport();
    model.showReview();
    EXPECT_FALSE(model.viewport() == before);
    // The canvas selects what a focus request names: showing makes none.
    EXPECT_TRUE(model.focusRequest().isEmpty());
    EXPECT_EQ(model.selection(), QList<QUuid>{uid(2)}) << "showing selects nothing";
    EXPECT_FALSE(model.review().isEmpty()) << "and marks nothing as seen";

    // The selection a focus request makes on the canvas is no looking either: an agent's run
    // that ends by bringing its work into view keeps the work in the review.
    model.selectShown(QList<QUuid>{uid(1)});
    EXPECT_EQ(model.selection(), QList<QUuid>{uid(1)});
    EXPECT_EQ(model.review().nodes, IdSet{uid(1)});
    model.select(QList<QUuid>{uid(1)});
    EXPECT_TRUE(model.review().nodes.isEmpty()) << "the person's own selection marks it seen";

    model.selectEdge(uid(10));
    EXPECT_TRUE(model.reviewSeen().contains(uid(10)));
    EXPECT_TRUE(model.review().edges.isEmpty());

    model.acknowledgeReview();
    EXPECT_EQ(model.review(), AIReview());
    EXPECT_TRUE(model.reviewActivityIDs().isEmpty());
    EXPECT_TRUE(model.reviewSeen().isEmpty());
    const CanvasViewport shownAt = model.viewport();
    model.showReview();
    EXPECT_TRUE(model.viewport() == shownAt) << "nothing to show, nowhere to go";
}

TEST(BoardModelReviewTests, ProvenanceIsDatedByTheClock)
{
    FakeClock clock(Date{800000000.0});
    const SharedClockScope scope(clock);
    BoardNode placed = makeNode(uid(1));
    placed.author = claude;
    placed.createdAt = Date{800000000.0 - 60};
    const auto model = openModel(makeBoard({placed, makeNode(uid(2))}));
    const auto badge = model->provenance(uid(1));
    ASSERT_TRUE(badge.has_value());
    EXPECT_EQ(*badge, *AIReview::provenance(model->board(), uid(1), clock.now()));
    EXPECT_EQ(model->provenance(uid(2)), std::nullopt);
}

} // namespace board_model_review_tests
