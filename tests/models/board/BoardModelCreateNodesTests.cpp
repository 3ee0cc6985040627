// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModelCreateNodes.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_create_nodes_tests {

using namespace wexly;
using namespace wexly::model_test;

// Feeds JSON to createNodes and checks that a request is applied whole or not at all. Refused
// input must leave the starting frame alone on the board with no activity, while a good request
// returns the new ids in item order and records one activity for all items. A parent may be named
// by the key of another item in the request or by the id of a node already on the board.
TEST(BoardModelCreateNodes, ItemsAreOneStepAndBadItemsChangeNothing)
{
    auto model = makeModel(board({frame(1)}));
    const QString item = QStringLiteral(R"({"kind": "note", "x": 0, "y": 0, "w": 100, "h": 80, "props": {}})");
    // The row that begins with a valid item and ends with an unknown parent key matters most: the
    // valid item must not stay behind. The last row uses a well-formed id that no node on the
    // board has.
    for (const QString& bad : {QStringLiteral("{}"), QStringLiteral(R"({"items": []})"), QStringLiteral(R"({"items": [1]})"),
                               QStringLiteral(R"({"items": [{"kind": "rocket", "x": 0, "y": 0, "w": 1, "h": 1}]})"),
                               QStringLiteral(R"({"items": [{"kind": "note", "x": 0, "y": 0, "w": 1}]})"),
                               QStringLiteral(R"({"items": [{"kind": "note", "x": "0", "y": 0, "w": 1, "h": 1}]})"),
                               QStringLiteral(R"({"items": [%1, {"kind": "note", "parent": "nope", "x": 0, "y": 0, "w": 1, "h": 1}]})").arg(item),
                               QStringLiteral(R"({"items": [{"kind": "note", "parent": "%1", "x": 0, "y": 0, "w": 1, "h": 1}]})")
                                   .arg(uuidString(id(7)))}) {
        const auto input = JSONValue::parse(bad);
        // Every row must parse to an object, so that the refusal comes from createNodes and not
        // from the parser.
        ASSERT_TRUE(input && input->isObject()) << bad.toStdString();
        EXPECT_FALSE(createNodes(*model, input->object(), otherAgent)) << bad.toStdString();
    }
    EXPECT_EQ(model->board().nodes.size(), 1);
    EXPECT_TRUE(model->activities().isEmpty());

    const auto input = JSONValue::parse(QStringLiteral(R"({"items": [
        {"key": "f", "kind": "frame", "x": 10, "y": 20, "w": 400, "h": 300, "props": {"title": "枠"}},
        {"kind": "note", "parent": "f", "x": 30, "y": 40, "w": 100, "h": 80, "props": {"text": "中"}},
        {"kind": "note", "parent": "%1", "x": 50, "y": 60, "w": 100, "h": 80}]})")
                                     .arg(uuidString(id(1))));
    ASSERT_TRUE(input);
    const auto made = createNodes(*model, input->object(), otherAgent);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->size(), 3);
    const Board& b = model->board();
    EXPECT_EQ(b.node(made->at(1))->parent, made->at(0));
    EXPECT_EQ(b.node(made->at(2))->parent, id(1));
    // The position comes back as given, although this item has a parent.
    EXPECT_EQ(b.node(made->at(2))->frame, Rect(50, 60, 100, 80));
    EXPECT_EQ(b.node(made->at(0))->author, otherAgent);
    // Comparing the whole list also shows that none of the refused requests added an entry.
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("3 件を置く")});
}

} // namespace board_model_create_nodes_tests
