// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/ChatTurn.h"
#include "domain/session/SessionCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace chat_turn_tests {

using namespace wexly;

namespace {

// Checks that stored chat turns can be read and written back without loss, and that malformed ones
// are refused. Both tests pass a JSON array of turns through one decoding helper, which returns
// either the list or a decoding error, and the first test then encodes the turns one by one.
Expected<QList<ChatTurn>, DecodingError> turns(const QByteArray& text)
{
    return decodeJSONText<QList<ChatTurn>>(text);
}

TEST(ChatTurns, storedFormOfEveryBlockReadsAndWritesBack)
{
    // Three turns that cover an empty content list and the five block shapes: text, toolUse, raw,
    // toolResult and toolResultImages.
    const QByteArray text =
        R"([{"role":"user","content":[]},)"
        R"({"role":"assistant","content":[{"text":{"_0":"こんにちは"}},{"toolUse":{"id":"t1","name":"read_board","input":[1,"a"]}},)"
        R"({"toolUse":{"id":"t2","name":"x","input":null}},{"raw":{"_0":{"signature":"s","thinking":"考え","type":"thinking"}}}]},)"
        R"({"role":"user","content":[{"toolResult":{"toolUseID":"t1","content":"ok","isError":false}},)"
        R"({"toolResultImages":{"toolUseID":"t2","content":"","images":["iVBO","AAAA"],"isError":true}}]}])";
    const auto read = turns(text);
    ASSERT_TRUE(read.hasValue()) << read.error().detail().toStdString();
    // Fatal, because the fixed indexes below and the closing bracket step need these turns to
    // exist.
    ASSERT_EQ(read->size(), 3);
    EXPECT_TRUE(read->at(0).content.isEmpty());
    EXPECT_EQ(read->at(1).content[1].as<ContentBlock::ToolUse>()->input,
              JSONValue(JSONArray{JSONValue(1), JSONValue("a")}));
    // An explicit null is a valid tool input and is kept. Leaving the key out is an error, as the
    // list of refused turns shows.
    EXPECT_TRUE(read->at(1).content[2].as<ContentBlock::ToolUse>()->input.isNull());
    EXPECT_EQ(read->at(2).content[1].as<ContentBlock::ToolResultImages>()->images.size(), 2);
    QByteArray written = "[";
    for (const ChatTurn& turn : *read)
        written += *storedText(turn) + ',';
    // Each turn was followed by a comma; the last comma becomes the closing bracket. An empty list
    // would overwrite the opening bracket instead.
    written.back() = ']';
    EXPECT_EQ(written, text);
}

TEST(ChatTurns, refusedStoredTurns)
{
    const QString oneKey = QStringLiteral("Invalid number of keys found, expected one.");
    const auto twoCases = turns(R"([{"role":"user","content":[{"text":{"_0":"a"},"raw":{"_0":1}}]}])");
    ASSERT_FALSE(twoCases.hasValue());
    EXPECT_EQ(twoCases.error().message(), oneKey);
    // An unknown key beside one known case is ignored, whereas two known cases, as above, are an
    // error.
    EXPECT_TRUE(turns(R"([{"role":"user","content":[{"text":{"_0":"a"},"extra":1}]}])").hasValue());
    // One defect per text: an unknown role, a missing content or role, a block without a case, a
    // missing required key inside a block, or a value of the wrong type, such as a number among
    // the images.
    const char* broken[] = {
        R"([{"role":"system","content":[]}])",
        R"([{"role":"user"}])",
        R"([{"content":[]}])",
        R"([{"role":"user","content":[{}]}])",
        R"([{"role":"user","content":[{"toolUse":{"id":"a","name":"b"}}]}])",
        R"([{"role":"user","content":[{"toolResult":{"toolUseID":"a","content":"b"}}]}])",
        R"([{"role":"user","content":[{"toolResultImages":{"toolUseID":"a","content":"b","isError":false}}]}])",
        R"([{"role":"user","content":[{"toolResultImages":{"toolUseID":"a","content":"b","images":[1],"isError":false}}]}])",
        R"([{"role":"user","content":[{"raw":{}}]}])",
        R"([{"role":"user","content":[{"text":{"_0":5}}]}])",
    };
    for (const char* text : broken)
        EXPECT_FALSE(turns(text).hasValue()) << text;
}

} // namespace

} // namespace chat_turn_tests
