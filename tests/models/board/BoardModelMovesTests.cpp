// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "models/board/BoardModelMoves.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_moves_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

IdSet idSet(std::initializer_list<unsigned> numbers)
{
    IdSet out;
    for (unsigned n : numbers)
        out.insert(id(n));
    return out;
}

// Gives nullopt both for a top-level node and for an id the board lacks.
std::optional<QUuid> parentOf(const BoardModel& model, unsigned n)
{
    const BoardNode* node = model.board().node(id(n));
    return node ? node->parent : std::nullopt;
}

// Outer frame 1 holding frame 2; frames 3 and 4 of equal size side by side at the same
// place further right (3 first); free notes 5 and 6; note 7 in frame 2.
Board landscape()
{
    // The order of this list matters. It decides between the equal frames 3 and 4, and the tests
    // below reach into it by index: `nodes[0]` is frame 1 and `nodes[2]` is frame 3.
    return board({frame(1, {}, {0, 0, 600, 600}), frame(2, 1, {50, 50, 200, 200}), frame(3, {}, {1000, 0, 300, 300}),
                  frame(4, {}, {1000, 0, 300, 300}), node(5, NodeKind::note, {}, {2000, 0, 100, 100}),
                  node(6, NodeKind::note, {}, {2200, 0, 100, 100}), node(7, NodeKind::note, 2, {60, 60, 40, 40})});
}

} // namespace

TEST(BoardModelMovesTests, MovedNodesLandInTheInnermostFrameUnderTheirCentre)
{
    struct Case {
        const char* name;
        IdSet ids;
        Size delta;
        std::optional<unsigned> dropTarget;
        // The node whose parent and position are checked; it need not be the only one moved.
        unsigned probe;
        std::optional<unsigned> parent;
        bool recorded;
    };
    // Centres decide. Note 5 starts with its centre at (2050, 50): moved by (-1900, 100) it comes
    // to (150, 150), inside frames 1 and 2, and by (-1600, 400) to (450, 450), inside frame 1
    // alone. By (-850, 50) it comes to (1200, 100), which 3 and 4 both cover. An explicit target
    // skips this search and also makes a drag of 0.2 count.
    const Case cases[] = {
        {"a tiny drag records nothing", idSet({7}), {0.5, -0.5}, {}, 7, 2, false},
        {"a tiny drag with a target reparents", idSet({5}), {0.2, 0}, 3, 5, 3, true},
        {"out of every frame", idSet({7}), {3000, 0}, {}, 7, {}, true},
        {"into nested frames: the innermost", idSet({5}), {-1900, 100}, {}, 5, 2, true},
        {"into the outer frame only", idSet({5}), {-1600, 400}, {}, 5, 1, true},
        {"equal frames: the first in board order", idSet({5}), {-850, 50}, {}, 5, 3, true},
        {"a target holds even off its area", idSet({5}), {10, 10}, 4, 5, 4, true},
        {"contents follow their frame", idSet({2, 7}), {2000, 2000}, {}, 7, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(landscape());
        // Copied before the move, so that the expected origin can be worked out from it.
        const Rect before = model->board().node(id(c.probe))->frame;
        commitMove(*model, c.ids, c.delta, c.dropTarget ? std::optional(id(*c.dropTarget)) : std::nullopt);
        EXPECT_EQ(model->activities().size(), c.recorded ? 1 : 0);
        EXPECT_EQ(parentOf(*model, c.probe), c.parent ? std::optional(id(*c.parent)) : std::nullopt);
        if (c.recorded) {
            EXPECT_EQ(model->activities().last().summary, QStringLiteral("動かす"));
            // No frame here has a layout, so a node ends exactly where the drag put it, even when
            // it changes parent.
            EXPECT_EQ(model->board().node(id(c.probe))->frame.origin,
                      (Point{before.origin.x + c.delta.width, before.origin.y + c.delta.height}));
        }
    }
}

TEST(BoardModelMovesTests, AFrameNeverLandsInItselfOrItsContents)
{
    // Frame 2 moved so that its centre lies over its own child frame 8: it lands in frame 1.
    Board b = landscape();
    // Frame 8 covers (100, 100) to (200, 200). Moved by 5, frame 2 has its centre at (155, 155),
    // which is over frame 8, so a search that didn't leave out the moved frame's contents would
    // make the two each other's parent.
    b.nodes.append(frame(8, 2, {100, 100, 100, 100}));
    auto model = makeModel(b);
    commitMove(*model, idSet({2}), Size{5, 5});
    EXPECT_EQ(parentOf(*model, 2), id(1));
    EXPECT_EQ(parentOf(*model, 8), id(2));

    // A drop target that is moved itself, or nested in a moved frame: the edit path refuses
    // the whole move and nothing moves.
    for (unsigned target : {2u, 8u}) {
        auto refused = makeModel(b);
        // Note 5 could move on its own. It is included to show that one impossible parent refuses
        // the whole set and not just frame 2.
        commitMove(*refused, idSet({2, 5}), Size{40, 40}, id(target));
        EXPECT_TRUE(refused->activities().isEmpty());
        EXPECT_EQ(refused->board().nodes, b.nodes);
    }
}

TEST(BoardModelMovesTests, ALayoutPlanPlacesTheFrameItsContentsAndItsSiblings)
{
    // Frame 2 (with note 7) dragged inside arranged frame 1, whose plan also shifts note 9.
    Board b = landscape();
    // `nodes[0]` is frame 1, the parent of both planned nodes.
    b.nodes[0].props.insert(QStringLiteral("layout"), QStringLiteral("column"));
    b.nodes.append(node(9, NodeKind::note, 1, {300, 300, 100, 100}));
    auto model = makeModel(b);
    IdMap<Rect> plan;
    plan.insert(id(2), Rect(20, 40, 200, 200));
    plan.insert(id(9), Rect(20, 260, 100, 100));
    // The plan wins over the drag distance. Note 7 sits 10, 10 inside frame 2, whose planned
    // corner is (20, 40), so it goes to (30, 50); the distance alone would have put it at (70,
    // 60). The plan names neither note 7 nor anything else inside frame 2, so the contents' places
    // have to be derived.
    const auto edit = moveEdit(*model, idSet({2, 7}), Size{10, 0}, std::nullopt, plan, std::nullopt);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->animated);
    EXPECT_EQ(edit->summary, QStringLiteral("動かす"));
    // Note 7 keeps its place relative to the frame's planned corner.
    const QList<BoardCommand> expected{
        BoardCommand::update(id(7), std::nullopt, Rect(30, 50, 40, 40)),
        BoardCommand::update(id(2), std::nullopt, Rect(20, 40, 200, 200)),
        BoardCommand::update(id(9), std::nullopt, Rect(20, 260, 100, 100)),
    };
    // Lists compare in order: the frame's contents first, then the frame, then the sibling that
    // only the plan moves.
    EXPECT_EQ(edit->commands, expected);
}

TEST(BoardModelMovesTests, AnimationFollowsArrangedParentsPlansAndDrops)
{
    Board b = landscape();
    // Gives frame 3 a layout, which makes note 9 the one node here with an arranged parent.
    b.nodes[2].props.insert(QStringLiteral("layout"), QStringLiteral("grid"));
    b.nodes.append(node(9, NodeKind::note, 3, {1010, 10, 50, 50}));
    auto model = makeModel(b);
    EXPECT_FALSE(moveEdit(*model, idSet({7}), {20, 0}, {}, {}, {})->animated);
    EXPECT_FALSE(moveEdit(*model, idSet({5}), {20, 0}, {}, {}, {})->animated);
    EXPECT_TRUE(moveEdit(*model, idSet({9}), {20, 0}, {}, {}, {})->animated);
    // An empty plan is not the same as no plan: its presence alone animates the move.
    EXPECT_TRUE(moveEdit(*model, idSet({5}), {20, 0}, {}, IdMap<Rect>{}, {})->animated);
    // Below the smallest drag there is no edit at all, even with an arranged parent and a plan.
    EXPECT_FALSE(moveEdit(*model, idSet({9}), {0.3, 0.3}, {}, IdMap<Rect>{}, {}));
}

// The board lists `high` before `low`, so the commands can only come out low first if the ids are
// sorted by their text.
TEST(BoardModelMovesTests, ADiagramDropComesFirstWithTheTopLevelNodesInIdOrder)
{
    // Ids chosen so that their text order differs from their numbers' order in a set.
    const QUuid low = QUuid::fromString(QStringLiteral("{0A000000-0000-4000-8000-000000000000}"));
    const QUuid high = QUuid::fromString(QStringLiteral("{F0000000-0000-4000-8000-000000000000}"));
    const QUuid gone = QUuid::fromString(QStringLiteral("{80000000-0000-4000-8000-000000000000}"));
    BoardNode timeline = frame(1, {}, {0, 0, 800, 400});
    timeline.props = {{"layout", "timeline"}, {"mode", "timeline"}, {"title", "予定"}};
    BoardNode a = node(2, NodeKind::note, {}, {2000, 0, 100, 100});
    a.id = high;
    BoardNode c = node(3, NodeKind::note, {}, {2200, 0, 100, 100});
    c.id = low;
    BoardNode holder = frame(4, {}, {3000, 0, 300, 300});
    BoardNode inside = node(5, NodeKind::note, 4, {3010, 10, 50, 50});
    auto model = makeModel(board({timeline, a, c, holder, inside}));

    IdSet moved{high, low, gone, id(4), id(5)};
    // Note 5 drops out because its frame 4 moves too and carries it along. `gone` is on no board
    // and stays in: an id without a node counts as top level here.
    EXPECT_EQ(movedTopLevel(model->board(), moved), (QList<QUuid>{low, gone, id(4), high}));

    // The label "Q1" does double duty: it becomes the nodes' "when" value and the text in the
    // summary, which replaces the usual one for moves.
    const ModeDrop drop = ModeDrop::point(id(1), QStringLiteral("Q1"));
    const auto edit = moveEdit(*model, IdSet{high, low}, Size{-1900, 100}, id(1), std::nullopt, drop);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->animated);
    EXPECT_EQ(edit->summary, QStringLiteral("「Q1」へ"));
    // Guards the two indexed reads below; the remaining commands are left open.
    ASSERT_GE(edit->commands.size(), 4);
    EXPECT_EQ(edit->commands.at(0), BoardCommand::update(low, JSONObject{{"when", "Q1"}}));
    EXPECT_EQ(edit->commands.at(1), BoardCommand::update(high, JSONObject{{"when", "Q1"}}));

    // The same arguments, now applied: `moveEdit` only describes the change, and the model is
    // still as it was built.
    commitMove(*model, IdSet{high, low}, Size{-1900, 100}, id(1), std::nullopt, drop);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("「Q1」へ"));
    EXPECT_EQ(model->board().node(high)->parent, id(1));
    EXPECT_EQ(model->board().node(low)->stringProp(u"when"), QStringLiteral("Q1"));
}

} // namespace board_model_moves_tests
