// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "models/board/BoardModelDiagrams.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_diagrams_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Lane and step names are kept as one string joined by "|", with their sizes in separate arrays.
// The counts match here: two names for two lane sizes, three names for three step sizes.
BoardNode swimlaneFrame(unsigned n)
{
    return node(n, NodeKind::frame, {}, {0, 0, 900, 400},
                {{QStringLiteral("mode"), QStringLiteral("swimlane")},
                 {QStringLiteral("layout"), QStringLiteral("lanes")},
                 {QStringLiteral("lanes"), QStringLiteral("担当 A|担当 B")},
                 {QStringLiteral("steps"), QStringLiteral("工程 1|工程 2|工程 3")},
                 {QStringLiteral("stepSizes"), JSONArray{220, 220, 220}},
                 {QStringLiteral("laneSizes"), JSONArray{160, 160}}});
}

// The names can be replaced while the three sizes stay, so a test can start from no points at all
// or from a list with a gap in its numbers.
BoardNode timelineFrame(unsigned n, const char* points = "時点 1|時点 2|時点 3")
{
    return node(n, NodeKind::frame, {}, {0, 0, 800, 300},
                {{QStringLiteral("mode"), QStringLiteral("timeline")},
                 {QStringLiteral("layout"), QStringLiteral("timeline")},
                 {QStringLiteral("points"), QString::fromUtf8(points)},
                 {QStringLiteral("stepSizes"), JSONArray{200, 200, 200}}});
}

// The text is the same for each child, which lets a test tell a committed draft from text nobody
// touched. The lane, step or time comes from the caller's properties.
BoardNode child(unsigned n, unsigned parent, JSONObject props, Rect frame = {20, 80, 180, 96})
{
    props.insert(QStringLiteral("text"), QStringLiteral("項目"));
    return node(n, NodeKind::note, parent, frame, std::move(props));
}

// A missing node gives "<gone>" while a missing property gives an empty string, so a failed
// comparison shows which of the two happened.
QString prop(const BoardModel& model, unsigned n, QStringView key)
{
    const BoardNode* found = model.board().node(id(n));
    return found ? found->stringProp(key).value_or(QString()) : QStringLiteral("<gone>");
}

} // namespace

// Each adding step is one step of the person's history that selects the new item and opens
// it for editing; an undo takes it away again.
TEST(BoardModelDiagrams, AddingStepsSelectAndOpenTheirItemInOneStep)
{
    // An empty lane, step or when means that the new item must not carry that property with a
    // value. The first item of a swimlane goes to the first lane and first step, and that of a
    // timeline without points gets "時点 1", a name its frame did not list beforehand.
    const struct {
        const char* name;
        Board board;
        std::function<std::optional<QUuid>(BoardModel&)> add;
        const char* summary;
        const char* lane;
        const char* step;
        const char* when;
    } cases[] = {
        {"lane item", board({swimlaneFrame(1)}),
         [](BoardModel& m) { return addLaneItem(m, id(1), LaneCell{QStringLiteral("担当 B"), QStringLiteral("工程 2")}); },
         "カードを足す", "担当 B", "工程 2", ""},
        {"timeline item", board({timelineFrame(1)}),
         [](BoardModel& m) { return addTimelineItem(m, id(1), QStringLiteral("時点 2")); }, "その時点に足す", "", "", "時点 2"},
        {"first item of a timeline without points", board({timelineFrame(1, "")}),
         [](BoardModel& m) { return addFirstItem(m, id(1)); }, "最初の項目を置く", "", "", "時点 1"},
        {"first item of a swimlane", board({swimlaneFrame(1)}), [](BoardModel& m) { return addFirstItem(m, id(1)); },
         "最初の項目を置く", "担当 A", "工程 1", ""},
    };
    // Each case gets its own model, so the history and the selection hold nothing from the case
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(c.board);
        const std::optional<QUuid> made = c.add(*model);
        // The checks below look the item up by this id, so a refused step has to end the test
        // here.
        ASSERT_TRUE(made);
        const BoardNode* item = model->board().node(*made);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->parent, id(1));
        EXPECT_EQ(item->stringProp(u"lane").value_or(QString()), QString::fromUtf8(c.lane));
        EXPECT_EQ(item->stringProp(u"step").value_or(QString()), QString::fromUtf8(c.step));
        EXPECT_EQ(item->stringProp(u"when").value_or(QString()), QString::fromUtf8(c.when));
        // The whole list is compared and not just its last entry, so a second step recorded for
        // the selection or the editing would fail the test.
        EXPECT_EQ(summaries(model->activities()), QStringList{QString::fromUtf8(c.summary)});
        EXPECT_EQ(model->selection(), QList<QUuid>{*made});
        EXPECT_EQ(model->interaction()->editingID(), *made);
        // The undo runs while the item is still open for editing. One call is enough to remove it,
        // since creating and placing it were a single step.
        model->undo();
        EXPECT_FALSE(model->board().node(*made));
    }
}

// An open edit is committed before the step, so its text is kept and the new item is the
// one being edited afterwards.
TEST(BoardModelDiagrams, AnOpenEditIsCommittedFirst)
{
    auto model = makeModel(board({swimlaneFrame(1), child(2, 1, {{QStringLiteral("lane"), QStringLiteral("担当 A")},
                                                                 {QStringLiteral("step"), QStringLiteral("工程 1")}})}));
    model->interaction()->beginEditing(id(2));
    ASSERT_TRUE(model->state(id(2)));
    // The draft lives in the node's editing state and not yet on the board, where note 2 still has
    // the text "項目".
    model->state(id(2))->setDraft(QStringLiteral("書きかけ"));
    // The new item goes to the cell that note 2 already occupies, and the call names that note,
    // the one being edited, as its last argument.
    const auto made = addLaneItem(*model, id(1), LaneCell{QStringLiteral("担当 A"), QStringLiteral("工程 1")}, id(2));
    ASSERT_TRUE(made);
    // The board now holds the draft, so starting on the new item committed the text and did not
    // drop it.
    EXPECT_EQ(prop(*model, 2, u"text"), QStringLiteral("書きかけ"));
    EXPECT_EQ(model->interaction()->editingID(), *made);
    EXPECT_FALSE(model->state(id(2))->isEditing());
}

// Steps on a missing frame or a frame of another mode change nothing and add no step.
TEST(BoardModelDiagrams, StepsOnOtherFramesDoNothing)
{
    // One frame of each sort: a swimlane, a timeline and a frame with no mode. Number 9 is left
    // unused to stand for a missing frame.
    auto model = makeModel(board({swimlaneFrame(1), timelineFrame(2), node(3, NodeKind::frame)}));
    // A copy is taken because the model's own board is what the calls below might change.
    const Board before = model->board();
    const LaneCell cell{QStringLiteral("担当 A"), QStringLiteral("工程 1")};
    EXPECT_FALSE(addLaneItem(*model, id(2), cell));
    EXPECT_FALSE(addLaneItem(*model, id(9), cell));
    EXPECT_FALSE(addTimelineItem(*model, id(1), QStringLiteral("時点 1")));
    // Frame 3 is neither a swimlane nor a timeline, so there is no first lane or first time point
    // to put an item in.
    EXPECT_FALSE(addFirstItem(*model, id(3)));
    addTimePoint(*model, id(1));
    addLaneBand(*model, QStringLiteral("lanes"), id(2));
    addLaneBand(*model, QStringLiteral("lanes"), id(9));
    EXPECT_TRUE(model->activities().isEmpty());
    // The nodes are compared besides the history, since a change that skipped the history would
    // leave the list of steps empty.
    EXPECT_EQ(model->board().nodes, before.nodes);
}

// New bands and time points take the first free number past the count, one step each.
TEST(BoardModelDiagrams, NewBandsAndPointsAreNumberedOnFromTheCount)
{
    // The points skip number 2 on purpose: there are two of them, but the name with number 3 is
    // already taken.
    auto model = makeModel(board({swimlaneFrame(1), timelineFrame(2, "時点 1|時点 3")}));
    addLaneBand(*model, QStringLiteral("lanes"), id(1));
    // Two lanes exist, so the count leads to number 3. The existing lanes are named "担当", so no
    // "レーン 3" stands in the way.
    EXPECT_EQ(prop(*model, 1, u"lanes"), QStringLiteral("担当 A|担当 B|レーン 3"));
    addLaneBand(*model, QStringLiteral("lanes"), id(1));
    EXPECT_EQ(prop(*model, 1, u"lanes"), QStringLiteral("担当 A|担当 B|レーン 3|レーン 4"));
    addLaneBand(*model, QStringLiteral("steps"), id(1));
    EXPECT_EQ(prop(*model, 1, u"steps"), QStringLiteral("工程 1|工程 2|工程 3|工程 4"));
    addTimePoint(*model, id(2));
    // With two points the first number tried is 3, which is taken, so the new one is 4. The unused
    // number 2 lies below the count and is not filled in.
    EXPECT_EQ(prop(*model, 2, u"points"), QStringLiteral("時点 1|時点 3|時点 4"));
    EXPECT_EQ(summaries(model->activities()), (QStringList{"レーンを足す", "レーンを足す", "工程を足す", "時点を足す"}));
}

// A rename moves the items filed under the old name along with the header; a name with
// "|", an empty one or the same one changes nothing.
TEST(BoardModelDiagrams, RenamingAHeaderRenamesItsItemsInOneStep)
{
    auto model = makeModel(board({swimlaneFrame(1),
                                  child(2, 1, {{QStringLiteral("lane"), QStringLiteral("担当 A")},
                                               {QStringLiteral("step"), QStringLiteral("工程 1")}}),
                                  timelineFrame(3), child(4, 3, {{QStringLiteral("when"), QStringLiteral("時点 2")}}, {240, 80, 120, 96})}));
    // The two hits name their list differently: a lane header carries the frame's key "lanes",
    // while a time point carries "when", the key on the items, although the frame keeps its names
    // under "points".
    const HeaderHit lane{id(1), QStringLiteral("lanes"), QStringLiteral("担当 A"), {}};
    const HeaderHit point{id(3), QStringLiteral("when"), QStringLiteral("時点 2"), {}};
    // "|" separates the names in the stored list, so a name containing it would read back as two
    // lanes. The blanks count as empty once trimmed, and the last entry is the name the lane
    // already has.
    for (const char* refused : {"設|計", "", "   ", "担当 A"})
        EXPECT_FALSE(renameHeader(*model, lane, QString::fromUtf8(refused))) << refused;
    EXPECT_TRUE(model->activities().isEmpty());

    // The blanks around the name are trimmed before it is stored, both in the header and on the
    // items.
    EXPECT_TRUE(renameHeader(*model, lane, QStringLiteral("  設計 ")));
    // The new name takes the place of the old one in the list, so the order of the lanes stays.
    EXPECT_EQ(prop(*model, 1, u"lanes"), QStringLiteral("設計|担当 B"));
    EXPECT_EQ(prop(*model, 2, u"lane"), QStringLiteral("設計"));
    EXPECT_TRUE(renameHeader(*model, point, QStringLiteral("春")));
    EXPECT_EQ(prop(*model, 3, u"points"), QStringLiteral("時点 1|春|時点 3"));
    EXPECT_EQ(prop(*model, 4, u"when"), QStringLiteral("春"));
    EXPECT_EQ(summaries(model->activities()), (QStringList{"名前を変える", "時点の名前を変える"}));
    // Two undos bring back both headers with their items, the time point first. Had the items been
    // renamed in steps of their own, two undos would not get back as far as the lane.
    model->undo();
    model->undo();
    EXPECT_EQ(prop(*model, 2, u"lane"), QStringLiteral("担当 A"));
    EXPECT_EQ(prop(*model, 4, u"when"), QStringLiteral("時点 2"));
}

} // namespace board_model_diagrams_tests
