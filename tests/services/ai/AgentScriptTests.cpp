// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted agent calls read from their JSON file.
#include "services/ai/AgentScript.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_script_tests {

using namespace wexly;

// Each inner array is one scripted call. Its entries become events in order, and a closing turn
// that holds the whole content is appended.
TEST(AgentScript, CallsBecomeEventListsEndingInTheirTurn)
{
    const auto scripts = AgentScript::read(R"([
        [{"text": "置き"}, {"text": "ます"}, {"tool": "create_nodes", "id": "t1", "input": {"nodes": []}}],
        [{"text": "できました"}]
    ])");
    ASSERT_TRUE(scripts);
    ASSERT_EQ(scripts->size(), 2);
    const QList<ModelEvent>& first = scripts->at(0);
    // Three entries give four events, the last being the added turn.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[0], ModelEvent::textDelta(QStringLiteral("置き")));
    const JSONValue input = *JSONValue::parse(QByteArrayView(R"({"nodes": []})"));
    EXPECT_EQ(first[2], ModelEvent::toolUseCompleted(QStringLiteral("t1"), QStringLiteral("create_nodes"), input));
    // Neighbouring text pieces are joined into one block in the turn, though they were delivered
    // as separate deltas. The stop reason follows from the content: "tool_use" with a tool call,
    // "end_turn" without.
    EXPECT_EQ(first[3], ModelEvent::turnCompleted({ContentBlock::text(QStringLiteral("置きます")),
                                                   ContentBlock::toolUse(QStringLiteral("t1"), QStringLiteral("create_nodes"), input)},
                                                  QStringLiteral("tool_use")));
    EXPECT_EQ(scripts->at(1).last(), ModelEvent::turnCompleted({ContentBlock::text(QStringLiteral("できました"))},
                                                              QStringLiteral("end_turn")));

    // One bad entry refuses the whole script: a root or a call that is not an array, a tool
    // without its id and input, an input that is not an object, or text that is not JSON.
    for (const char* bad : {"{}", "[1]", "[[{\"tool\": \"x\"}]]", "[[{\"tool\": \"x\", \"id\": \"a\", \"input\": 3}]]", "nope"})
        EXPECT_FALSE(AgentScript::read(QByteArrayView(bad))) << bad;
}

} // namespace agent_script_tests
