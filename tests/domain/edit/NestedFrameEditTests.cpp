// SPDX-License-Identifier: GPL-3.0-or-later
// Edits on boards whose frames nest thousands deep or loop through their parents: each node is
// recorded for rollback once per batch, so an edit costs what it touches, not depth times nodes.
#include "domain/edit/EditTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace wexly {
namespace {

using namespace edit_test;
using C = BoardCommand;

// Free frames 1..count, each inside the next; the last is inside frame 1 when looped, else at the
// top. A note (id 0) sits in frame 1.
Board nestedFrames(unsigned count, bool looped)
{
    QList<BoardNode> nodes;
    nodes.reserve(qsizetype(count) + 1);
    for (unsigned k = 1; k <= count; ++k) {
        std::optional<unsigned> parent;
        if (k < count)
            parent = k + 1;
        else if (looped)
            parent = 1;
        nodes.append(node(k, NodeKind::frame, parent, {0, 0, 400, 300}));
    }
    nodes.append(node(0, NodeKind::note, 1u, {20, 20, 120, 96}));
    return board(std::move(nodes));
}

TEST(EditNestedFrames, EditsDeepInLongChainsAndLoopsApplyAndRollBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        unsigned count;
        bool looped;
    };
    // Before recording each node once, these took minutes and gigabytes (the loop ran out of memory).
    const Case cases[] = {
        {"a short chain", 3, false},
        {"five thousand nested frames", 5000, false},
        {"a loop of ten thousand frames", 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = nestedFrames(c.count, c.looped);
        const Board before = b;

        // A refusal after the layout takes every laid-out frame back.
        const QList<BoardCommand> refused{C::update(id(0), {}, Rect(20, 20, 300, 500)),
                                          C::update(id(2), {}, Rect(inf, 0, 10, 10))};
        EXPECT_EQ(refusal(b.apply(refused, person)), QStringLiteral("位置または大きさが有限の数ではありません"));
        EXPECT_TRUE(b == before);

        const auto applied = b.apply({C::update(id(0), {}, Rect(20, 20, 300, 500))}, person);
        ASSERT_TRUE(applied);
        const BoardNode* note = b.node(id(0));
        ASSERT_TRUE(note);
        EXPECT_EQ(note->frame.size, (Size{300, 500}));
        // Free frames keep their place and size: the note is all the record holds.
        EXPECT_EQ(applied->nodesBefore.keys(), QList<IdKey>{id(0)});
        EXPECT_EQ(applied->nodesAfter.keys(), QList<IdKey>{id(0)});
        EXPECT_EQ(*applied->nodesBefore.value(id(0)), before.nodes.last());
        const BoardNode* inner = b.node(id(1));
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->frame, Rect(0, 0, 400, 300));
    }
}

} // namespace
} // namespace wexly
