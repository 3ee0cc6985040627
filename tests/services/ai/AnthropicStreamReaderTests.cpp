// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/AnthropicStreamReader.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace anthropic_stream_reader_tests {

using namespace wexly;

namespace {

// What one body produced. Events and error can both be filled, because events delivered before a
// failure stay in the list.
struct Read {
    QList<ModelEvent> events;
    std::optional<ProviderError> error;
    TokenUsage usage;
    QString model;
};

// Feeds the body to a fresh reader in pieces of slice bytes, or in one piece when slice is 0, and
// stops at the first error. "asked" is the model name the reader reports until a reply names
// another.
Read read(const QByteArray& body, qsizetype slice = 0)
{
    AnthropicStreamReader reader(QStringLiteral("asked"));
    Read out;
    const qsizetype step = slice > 0 ? slice : std::max<qsizetype>(body.size(), 1);
    // The last piece may be shorter: ten bytes with a slice of 7 are fed as 7 and then 3.
    for (qsizetype at = 0; at < body.size() && !out.error; at += step) {
        if (auto fed = reader.feed(QByteArrayView(body).sliced(at, std::min(step, body.size() - at)), out.events); !fed)
            out.error = fed.error();
    }
    if (!out.error) {
        // Finishing comes only after feeding without an error. It either appends the closing turn
        // or reports that the reply was cut.
        if (auto finished = reader.finish(out.events); !finished)
            out.error = finished.error();
    }
    // Usage and model are taken after a failure too, so a cut reply still shows what it had
    // counted.
    out.usage = reader.usage();
    out.model = reader.model();
    return out;
}

// Null when there are no events or the last one is not a closing turn. The pointer leads into r,
// so r has to outlive it.
const ModelEvent::TurnCompleted* turn(const Read& r)
{
    return r.events.isEmpty() ? nullptr : r.events.last().as<ModelEvent::TurnCompleted>();
}

// For valid JSON only, since the parse result is dereferenced unchecked.
JSONValue json(const char* text)
{
    return *JSONValue::parse(QByteArrayView(text));
}

TEST(AnthropicStreamReader, edgeCasesOfTheEvents)
{
    {
        // With no bytes at all, finishing still gives a closing turn, with no content, no stop
        // reason and the asked model name.
        const Read empty = read("");
        ASSERT_EQ(empty.events.size(), 1);
        EXPECT_TRUE(turn(empty)->content.isEmpty());
        EXPECT_FALSE(turn(empty)->stopReason.has_value());
        EXPECT_EQ(empty.usage, TokenUsage());
        EXPECT_EQ(empty.model, QStringLiteral("asked"));
    }
    {
        // The type comes from the "event:" line; a delta without text gives an empty piece;
        // deltas for a block that never started are ignored.
        const Read r = read("event: content_block_start\ndata: {\"index\":0,\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n"
                            "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\"}}\n"
                            "data: {\"type\":\"content_block_delta\",\"index\":5,\"delta\":{\"type\":\"text_delta\",\"text\":\"x\"}}\n"
                            "data: {\"type\":\"content_block_delta\",\"index\":\"0\",\"delta\":{\"type\":\"text_delta\",\"text\":\"y\"}}\n");
        // Four data lines give three events: the empty piece, "y" and the closing turn. The index
        // written as the text "0" still reaches block 0, while index 5 matches nothing.
        ASSERT_EQ(r.events.size(), 3);
        EXPECT_EQ(r.events[0], ModelEvent::textDelta(QString()));
        EXPECT_EQ(r.events[1], ModelEvent::textDelta(QStringLiteral("y")));
        EXPECT_EQ(turn(r)->content, QList<ContentBlock>{ContentBlock::text(QStringLiteral("y"))});
    }
    {
        // Fragments that do not parse give an empty object; no fragments give the start's input.
        const Read r = read(
            "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"tool_use\",\"id\":\"a\",\"name\":\"n\",\"input\":{}}}\n"
            "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{\\\"x\\\":\"}}\n"
            "data: {\"type\":\"content_block_stop\",\"index\":0}\n"
            "data: {\"type\":\"content_block_start\",\"index\":1,\"content_block\":{\"type\":\"tool_use\",\"id\":\"b\",\"name\":\"m\",\"input\":{\"k\":1}}}\n"
            "data: {\"type\":\"content_block_stop\",\"index\":1}\n"
            "data: {\"type\":\"content_block_start\",\"index\":2,\"content_block\":{\"type\":\"tool_use\",\"name\":\"m\"}}\n"
            "data: {\"type\":\"content_block_stop\",\"index\":2}\n");
        QList<ModelEvent> expected{
            ModelEvent::toolUseStarted(QStringLiteral("a"), QStringLiteral("n")),
            ModelEvent::toolUseCompleted(QStringLiteral("a"), QStringLiteral("n"), JSONValue(JSONObject())),
            ModelEvent::toolUseStarted(QStringLiteral("b"), QStringLiteral("m")),
            ModelEvent::toolUseCompleted(QStringLiteral("b"), QStringLiteral("m"), json(R"({"k":1})")),
        };
        // The third tool block has no id, so it raises neither a started nor a completed event.
        // Two events for each of the first two calls plus the closing turn make five. The block
        // still appears in the turn, with an empty id and an empty object as input.
        ASSERT_EQ(r.events.size(), 5);
        EXPECT_EQ(r.events.mid(0, 4), expected);
        ASSERT_EQ(turn(r)->content.size(), 3);
        EXPECT_EQ(turn(r)->content[2], ContentBlock::toolUse(QString(), QStringLiteral("m"), JSONValue(JSONObject())));
    }
    {
        // The later stop reason wins unless it has none; message_start sets all four counts,
        // message_delta only the output; counts may be texts; odd ones count as missing.
        const Read r = read(
            "data: {\"type\":\"message_start\",\"message\":{\"model\":\"told\",\"usage\":{\"input_tokens\":\"7\",\"output_tokens\":2.9,"
            "\"cache_creation_input_tokens\":\"1e400\"}}}\n"
            "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"},\"usage\":{\"output_tokens\":9,\"input_tokens\":100}}\n"
            "data: {\"type\":\"message_delta\",\"delta\":{},\"usage\":{\"output_tokens\":\"nan\"}}\n"
            "data: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":1e30,\"output_tokens\":-3,\"cache_read_input_tokens\":5}}}\n"
            "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\"}}\n"
            "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":7}}\n"
            "data: {\"type\":\"message_stop\"}\n");
        ASSERT_TRUE(turn(r));
        // Neither the delta without a stop reason nor the one giving the number 7 replaces an
        // earlier reason, so "max_tokens" stands.
        EXPECT_EQ(turn(r)->stopReason, QStringLiteral("max_tokens"));
        // The second message_start names no model, so the name from the first remains.
        EXPECT_EQ(r.model, QStringLiteral("told"));
        // The second message_start replaces all four counts: 1e30 does not fit and becomes 0, -3
        // is taken as it is, the missing cache write is 0 and the cache read is 5. The 7, the 9
        // and the other earlier values leave no trace.
        EXPECT_EQ(r.usage, (TokenUsage{0, -3, 0, 5}));
    }
    {
        // A 1e400 line does not parse and is skipped whole; the one before stands.
        const Read r = read("data: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":3,\"output_tokens\":1}}}\n"
                            "data: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":1e400}}}\n"
                            "data: not json\n: comment\nretry: 5\nDATA: {}\n");
        // The text that is not JSON, the comment, the retry line and the upper-case field name
        // change nothing either. The reply began and never reached its message_stop, so the read
        // ends in an error, but the counts remain readable.
        EXPECT_EQ(r.usage, (TokenUsage{3, 1, 0, 0}));
    }
    {
        const Read error = read("data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"text\"}}\n"
                                "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}\n"
                                "data: {\"type\":\"error\",\"error\":{\"type\":\"api_error\"}}\n"
                                "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"b\"}}\n");
        // The error event ends the reading: "a" was already delivered, "b" is not, and no closing
        // turn follows.
        EXPECT_EQ(error.events, QList<ModelEvent>{ModelEvent::textDelta(QStringLiteral("a"))});
        // The error object has a type but no message, so the JSON of the whole data line serves as
        // the message.
        EXPECT_EQ(error.error, ProviderError::stream(QStringLiteral("api_error"),
                                                     QStringLiteral("{\"type\":\"error\",\"error\":{\"type\":\"api_error\"}}")));
    }
}

TEST(AnthropicStreamReader, aReplyThatBeganAndEndsWithoutItsStopWasCut)
{
    // message_start is what marks a reply as begun. Bodies without it, as in the edge cases above,
    // close as a turn even when no message_stop comes.
    const QByteArray start = "data: {\"type\":\"message_start\",\"message\":{\"model\":\"m\"}}\n";
    const QByteArray text = "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"text\"}}\n"
                            "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"見ます\"}}\n"
                            "data: {\"type\":\"content_block_stop\",\"index\":0}\n";
    // Leaves its block open on purpose: the input breaks off inside a key and no
    // content_block_stop follows.
    const QByteArray call = "data: {\"type\":\"content_block_start\",\"index\":1,\"content_block\":{\"type\":\"tool_use\",\"id\":\"t\",\"name\":\"read_board\",\"input\":{}}}\n"
                            "data: {\"type\":\"content_block_delta\",\"index\":1,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{\\\"fo\"}}\n";
    const QByteArray stop = "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\ndata: {\"type\":\"message_stop\"}\n";
    const ProviderError cut = ProviderError::stream(AnthropicStreamReader::cutType(), QString());
    const struct {
        const char* name;
        // The "cut inside a line" body keeps only 40 bytes of the call, which ends within its
        // first data line, before any line end.
        QByteArray body;
        bool whole;
    } cases[] = {
        {"cut inside a tool call", start + text + call, false},
        {"cut after a block", start + text, false},
        {"cut inside a line", start + text + call.left(40), false},
        {"whole", start + text + stop, true},
        // A body with no events at all is an empty turn.
        {"empty", "", true},
    };
    for (const auto& c : cases) {
        // 0 feeds the body in one piece, 1 byte by byte and 7 in small chunks. The verdict and the
        // events must not depend on where the network happens to split the reply.
        for (const qsizetype slice : {0, 1, 7}) {
            const Read r = read(c.body, slice);
            EXPECT_EQ(!r.error, c.whole) << c.name;
            if (c.whole) {
                EXPECT_TRUE(turn(r)) << c.name;
                continue;
            }
            EXPECT_EQ(r.error, cut) << c.name;
            // What came stays delivered; the open call is never completed.
            EXPECT_EQ(r.events.value(0), ModelEvent::textDelta(QStringLiteral("見ます"))) << c.name;
            // A started event for the open call may be in the list. A completed one must not be,
            // as a half-received input would then look like a finished call.
            for (const ModelEvent& event : r.events) {
                EXPECT_FALSE(event.as<ModelEvent::ToolUseCompleted>()) << c.name;
                EXPECT_FALSE(event.as<ModelEvent::TurnCompleted>()) << c.name;
            }
        }
    }
}

TEST(AnthropicStreamReader, linesEndAtAnyTerminatorAndSlicesDoNotMatter)
{
    // The spacing after "data:" varies on purpose: none, one space, or a space and a tab with
    // another space at the end of the line. The payload has to parse in each form.
    const QByteArray lf = "event: content_block_start\n"
                          "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n"
                          "data:{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"日本語 🎉\"}}\n"
                          "data: \t{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"ok\"}} \n";
    // Reading the LF form in one piece gives the reference the other endings and slices are
    // compared with.
    const Read whole = read(lf);
    ASSERT_EQ(whole.events.size(), 3);
    EXPECT_EQ(turn(whole)->content, QList<ContentBlock>{ContentBlock::text(QStringLiteral("日本語 🎉ok"))});
    for (const QByteArray& ending : {QByteArray("\r\n"), QByteArray("\r")}) {
        const QByteArray other = QByteArray(lf).replace("\n", ending);
        // Slices of 1 separate the \r from its \n and split the multibyte characters, so the
        // reader has to carry unfinished lines and characters from one feed to the next.
        for (const qsizetype slice : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(64)})
            EXPECT_EQ(read(other, slice).events, whole.events) << slice;
    }
}

TEST(AnthropicStreamReader, overlongLinesAndRepliesAreRefused)
{
    AnthropicStreamReader reader(QStringLiteral("m"));
    QList<ModelEvent> events;
    // Has no line end, so repeated feeding grows a single line by 1 MiB at a time. The refusal
    // must come within five pieces; the exact limit is not pinned here.
    const QByteArray piece(1024 * 1024, 'x');
    Expected<void, ProviderError> fed;
    for (int i = 0; i < 5 && fed; ++i)
        fed = reader.feed(piece, events);
    ASSERT_FALSE(fed);
    EXPECT_TRUE(fed.error().as<ProviderError::BadResponse>());
    // Feeding again after the failure reports success, not the same error, so a caller has to keep
    // the first error it gets.
    EXPECT_TRUE(reader.feed("data: {}\n", events)); // nothing is read after the failure
    EXPECT_TRUE(events.isEmpty());

    AnthropicStreamReader big(QStringLiteral("m"));
    // Exactly 1 MiB with its line end. The lines are blank and short enough to pass one by one, so
    // only the total size of the reply can cause the refusal.
    const QByteArray lines = QByteArray(1024 * 1024 - 1, ' ') + '\n';
    Expected<void, ProviderError> more;
    int fedMiB = 0;
    // The bound of 70 ends the loop even if nothing is ever refused.
    while (more && fedMiB < 70) {
        more = big.feed(lines, events);
        ++fedMiB;
    }
    EXPECT_FALSE(more);
    // The count includes the refused piece: 64 MiB in total are accepted and the 65th piece fails.
    EXPECT_EQ(fedMiB, 65);
}

} // namespace

} // namespace anthropic_stream_reader_tests
