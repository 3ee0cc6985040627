// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelDiagrams.h"

#include "domain/diagrams/DiagramQueries.h"
#include "models/board/BoardModelTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_mode_field_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Two lanes of 160 and three steps of 220, named in one string with "|" between the names. The
// bands take 660 x 320, which fits the 900 x 400 frame. The sizes have to match the names in
// number and order.
BoardNode lanesFrame()
{
    BoardNode f = node(1, NodeKind::frame, {}, {0, 0, 900, 400});
    // Each value is wrapped in `JSONValue` so that all pairs have one type; a bare string or array
    // among them would keep the list from compiling.
    for (const auto& [key, value] : {std::pair{"mode", JSONValue("swimlane")}, std::pair{"layout", JSONValue("lanes")},
                                     std::pair{"lanes", JSONValue("担当 A|担当 B")},
                                     std::pair{"steps", JSONValue("工程 1|工程 2|工程 3")},
                                     std::pair{"stepSizes", JSONValue(JSONArray{220, 220, 220})},
                                     std::pair{"laneSizes", JSONValue(JSONArray{160, 160})}})
        f.props.insert(QString::fromLatin1(key), value);
    return f;
}

// The frame is the same for every card and says nothing about its cell; the lane and step props
// do. Without a parent the card is loose and its props refer to no band.
BoardNode card(unsigned n, std::optional<unsigned> parent, const char* lane, const char* step)
{
    BoardNode c = node(n, NodeKind::note, parent, {10, 10, 120, 96});
    c.props.insert(QStringLiteral("lane"), QString::fromUtf8(lane));
    c.props.insert(QStringLiteral("step"), QString::fromUtf8(step));
    return c;
}

} // namespace

TEST(BoardModelModeField, MovesTheCardIntoItsNewCellAsOneStep)
{
    auto model = makeModel(board({lanesFrame(), card(2, 1, "担当 A", "工程 1"), card(3, std::nullopt, "x", "y")}));
    // A copy, since the edit below changes the node's frame in the board.
    const Rect before = model->board().node(id(2))->frame;

    setModeField(*model, QStringLiteral("lane"), id(2), QStringLiteral("担当 B"));
    // Looked up again after the edit and not used past the next one, which may move the nodes in
    // memory.
    const BoardNode* moved = model->board().node(id(2));
    EXPECT_EQ(laneCell(model->board(), id(2)), (LaneCell{QStringLiteral("担当 B"), QStringLiteral("工程 1")}));
    EXPECT_GT(moved->frame.minY(), before.minY()) << "the second lane lies below the first";
    EXPECT_EQ(moved->frame.size, before.size);

    // A step no band has: the first column of its lane.
    setModeField(*model, QStringLiteral("step"), id(2), QStringLiteral("nope"));
    EXPECT_EQ(laneCell(model->board(), id(2))->step, QStringLiteral("工程 1")) << "the band layout files it under the first";
    // The first column is 220 wide and the frame starts at x 0, so a left edge below 220 rules out
    // the second and third columns.
    EXPECT_LT(model->board().node(id(2))->frame.minX(), 220);

    // Outside any band frame only the prop changes; the summary follows the field.
    const Rect loose = model->board().node(id(3))->frame;
    setModeField(*model, QStringLiteral("when"), id(3), QStringLiteral("明日"));
    EXPECT_EQ(model->board().node(id(3))->frame, loose);
    EXPECT_EQ(model->board().node(id(3))->props.find(u"when")->string(), QStringLiteral("明日"));
    // One activity for each of the three calls, although the first also moved the card. Lane and
    // step have summaries of their own, and any other field, such as "when", takes the general
    // one.
    EXPECT_EQ(summaries(model->activities()),
              (QStringList{QStringLiteral("レーンを変える"), QStringLiteral("工程を変える"), QStringLiteral("属性を変える")}));

    // An id that names no node changes nothing.
    const qint64 version = model->board().version;
    setModeField(*model, QStringLiteral("lane"), id(42), QStringLiteral("担当 A"));
    // An equal version shows that no write happened at all, not even one that left the same
    // content behind.
    EXPECT_EQ(model->board().version, version);
}

} // namespace board_model_mode_field_tests
