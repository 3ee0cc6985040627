// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagramExercise.h"
#include "DiagramTestSupport.h"

#include "domain/diagrams/DiagramDrops.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace diagram_fixture_tests {

using namespace wexly;
using namespace wexly::diagram_test;

TEST(DiagramFixtures, everyQueryAndEditOnEveryNodeAppliesWholeOrNotAtAll)
{
    for (const char* name : {"swimlane-right-cards.json", "swimlane-down-mixed.json", "timeline-right-points.json",
                             "timeline-down-no-points.json", "flowchart-decisions.json", "tree.json",
                             "tree-and-flowchart.json", "cycles.json"}) {
        SCOPED_TRACE(name);
        const Board b = fixture(QString::fromLatin1(name));
        ASSERT_FALSE(b.nodes.isEmpty());
        EXPECT_EQ(diagram_exercise::exercise(b), QString());
    }
}

TEST(DiagramFixtures, boardsFromFiles)
{
    // Cards only: Tab adds a card in the next step; a note among cards makes notes.
    const Board cards = fixture(QStringLiteral("swimlane-right-cards.json"));
    auto card = modeTab(cards, context(), fid(2));
    ASSERT_TRUE(card);
    EXPECT_GT(card->commands.size(), 1);
    EXPECT_EQ(std::get<BoardCommand::Create>(card->commands[0].value).node.stringProp(u"step"), QStringLiteral("工程 2"));
    const Board mixed = fixture(QStringLiteral("swimlane-down-mixed.json"));
    auto note = modeReturn(mixed, context(), fid(3));
    ASSERT_TRUE(note);
    ASSERT_EQ(note->commands.size(), 1);
    const auto& made = std::get<BoardCommand::Create>(note->commands[0].value).node;
    EXPECT_EQ(made.kind, NodeKind::note);
    EXPECT_EQ(made.stringProp(u"color"), QStringLiteral("blue"));
    EXPECT_EQ(made.frame.origin, (Point{356, 200})); // beside the item in a downward lane
    EXPECT_EQ(diagramDirection(mixed, fid(4), BoardMode::tree), ModeDirection::down);

    // A vertical timeline without points grows a new point named after its columns.
    const Board down = fixture(QStringLiteral("timeline-down-no-points.json"));
    EXPECT_TRUE(timelineIsVertical(down.nodes[0]));
    auto next = addTimelineItemFrom(down, context(), fid(2), false);
    ASSERT_TRUE(next);
    EXPECT_EQ(std::get<BoardCommand::Create>(next->commands[0].value).node.kind, NodeKind::text);

    // Decisions grow labelled branches; deleting one keeps the chart joined.
    const Board flow = fixture(QStringLiteral("flowchart-decisions.json"));
    EXPECT_EQ(quickAddSides(flow, fid(3)).first().label, QStringLiteral("次の処理を足す"));
    const auto repairs = modeDeletionRepairs(flow, context(), {fid(3)});
    ASSERT_EQ(repairs.size(), 2);
    for (const auto& r : repairs)
        EXPECT_EQ(std::get<BoardCommand::Connect>(r.value).edge.from, fid(2));

    // A node in a tree and a flowchart is offered only tree parents.
    const Board both = fixture(QStringLiteral("tree-and-flowchart.json"));
    EXPECT_EQ(diagramMode(both, fid(2)), BoardMode::tree);
    const auto onParent = diagramDrop(both, {10, 10}, {fid(2)}, 1);
    EXPECT_EQ(onParent, ModeDrop::treeParent(fid(1)));
    EXPECT_TRUE(modeDropCommands(both, context(), *onParent, {fid(2)}).isEmpty()); // already its only parent
    EXPECT_EQ(diagramDrop(both, {450, 150}, {fid(2)}, 1), std::nullopt);

    // Cycles end: the flow loop repairs nothing, the hierarchy loop finds a root.
    const Board cycles = fixture(QStringLiteral("cycles.json"));
    EXPECT_EQ(modeDeletionRepairs(cycles, context(), {fid(1), fid(2), fid(3)}).size(), 0);
    EXPECT_EQ(diagramDirection(cycles, fid(4), BoardMode::tree), ModeDirection::down);
    EXPECT_EQ(modeDeletionRepairs(cycles, context(), {fid(4), fid(5)}).size(), 0);
}

} // namespace diagram_fixture_tests
