// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/NodePlacement.h"

#include "BoardBuilder.h"

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_placement_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// An "order" that is not a finite number counts as no order, so sorting stays well defined.
TEST(NodePlacement, NonFiniteOrderCountsAsAbsent)
{
    BoardBuilder b;
    b.add(1, NodeKind::note, Rect(0, 0, 10, 10));
    for (const char* props : {R"({"order": "nan"})", R"({"order": "inf"})", R"({"order": "-inf"})"}) {
        const BoardNode& odd = b.add(2, NodeKind::note, Rect(100, 0, 10, 10), std::nullopt, props);
        EXPECT_TRUE(NodePlacement::readingOrder(b.board.nodes[0], odd)) << props;
        EXPECT_FALSE(NodePlacement::readingOrder(odd, b.board.nodes[0])) << props;
        b.board.nodes.removeLast();
    }

    // Many nodes with NaN orders among ordered ones sort into the order of the others.
    BoardBuilder many;
    for (int i = 0; i < 64; ++i)
        many.add(i + 1, NodeKind::note, Rect(i * 20, 0, 10, 10), std::nullopt,
                 i % 2 ? R"({"order": "nan"})" : "{}");
    QList<BoardNode> nodes = many.board.nodes;
    std::reverse(nodes.begin(), nodes.end());
    std::sort(nodes.begin(), nodes.end(), [](const BoardNode& x, const BoardNode& y) { return NodePlacement::readingOrder(x, y); });
    for (int i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].id, plainUid(i + 1));
}

} // namespace
} // namespace node_placement_tests
