// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/AnthropicStreamReader.h"

#include "domain/core/NumberText.h"
#include "domain/json/JSONDOM.h"

#include <cmath>
#include <limits>
#include <cstring>

namespace wexly {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Turns the bytes of a server-sent event stream into model events and, at the end, into one
// completed turn. feed() cuts the bytes into lines wherever the network happened to split them,
// line() sorts out the fields, and data() parses one JSON payload and updates the blocks, the
// usage and the stop reason. Blocks are kept by index and grow with each delta until finish()
// assembles them in the order they began. feed() is called any number of times and finish() once
// after it; after a failure both do nothing.
bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedField(QByteArrayView text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// Gives nothing when the value is no object or has no such key, so callers can reach into a
// payload without checking its shape first.
std::optional<element> eventMember(element value, std::string_view key)
{
    element found;
    if (value.type() != element_type::OBJECT || value.at_key(key).get(found) != simdjson::SUCCESS)
        return std::nullopt;
    return found;
}

// The view points into the parsed document and holds only as long as that does; text to be kept is
// copied with readerText().
std::optional<std::string_view> eventString(std::optional<element> value, std::string_view key)
{
    if (!value)
        return std::nullopt;
    const std::optional<element> found = eventMember(*value, key);
    if (!found || found->type() != element_type::STRING)
        return std::nullopt;
    return found->get_string().value_unsafe();
}

// A whole number cut toward zero, from a number or a text holding one; nothing for anything
// else, for a value that is not finite and for one beyond 64 bits.
std::optional<qint64> wholeNumber(std::optional<element> value)
{
    if (!value)
        return std::nullopt;
    double number;
    switch (value->type()) {
    case element_type::INT64:
        return value->get_int64().value_unsafe();
    case element_type::UINT64: {
        const quint64 unsignedValue = value->get_uint64().value_unsafe();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    case element_type::DOUBLE:
        number = value->get_double().value_unsafe();
        break;
    case element_type::STRING: {
        const std::optional<double> parsed = doubleFromText(textOf(value->get_string().value_unsafe()));
        if (!parsed)
            return std::nullopt;
        number = *parsed;
        break;
    }
    default:
        return std::nullopt;
    }
    number = std::trunc(number);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The upper bound is exclusive because 2^63 itself does not fit. Before this, 12.9 has become
    // 12 and -12.9 has become -12.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
        return std::nullopt;
    return qint64(number);
}

QString readerText(std::string_view utf8)
{
    return utf8.empty() ? QString() : textOf(utf8);
}

} // namespace

// The requested model serves as the name until message_start brings the one that answers.
AnthropicStreamReader::AnthropicStreamReader(QString requestedModel) : m_model(std::move(requestedModel)) {}
AnthropicStreamReader::~AnthropicStreamReader() = default;
AnthropicStreamReader::AnthropicStreamReader(AnthropicStreamReader&&) noexcept = default;
AnthropicStreamReader& AnthropicStreamReader::operator=(AnthropicStreamReader&&) noexcept = default;

// The arguments of a tool call. Text gathered from deltas wins over the input given at the start
// of the block, and text that is not valid JSON gives an empty object.
JSONValue AnthropicStreamReader::StreamingBlock::input() const
{
    if (!partialJSON.isEmpty())
        return JSONValue::parse(QByteArrayView(partialJSON)).value_or(JSONValue(JSONObject()));
    const JSONValue* given = start.find(u"input");
    return given ? *given : JSONValue(JSONObject());
}

ContentBlock AnthropicStreamReader::StreamingBlock::finished() const
{
    if (type == u"text")
        return ContentBlock::text(text);
    if (type == u"tool_use") {
        const QString* id = start.isObject() ? start.object().findString(u"id") : nullptr;
        const QString* name = start.isObject() ? start.object().findString(u"name") : nullptr;
        return ContentBlock::toolUse(id ? *id : QString(), name ? *name : QString(), input());
    }
    // Rebuilt from the gathered deltas, with the signature next to the text it belongs to. The
    // bytes are decoded only here, once they are all together.
    if (type == u"thinking") {
        return ContentBlock::raw(JSONValue(JSONObject{{QStringLiteral("type"), JSONValue("thinking")},
                                                      {QStringLiteral("thinking"), JSONValue(QString::fromUtf8(thinking))},
                                                      {QStringLiteral("signature"), JSONValue(QString::fromUtf8(signature))}}));
    }
    // Any other type, redacted_thinking for one, is kept as it stood in content_block_start, so it
    // can be sent back unchanged.
    return ContentBlock::raw(start);
}

// Stops the reader for good: later calls to feed() and finish() return success without adding
// events, so one failure is reported once.
Expected<void, ProviderError> AnthropicStreamReader::fail(ProviderError error)
{
    m_stopped = true;
    return unexpected(std::move(error));
}

AnthropicStreamReader::StreamingBlock* AnthropicStreamReader::block(qint64 index)
{
    // Deltas tend to come in runs for the same block, so the last hit is remembered and the lookup
    // skipped. The pointer goes into the table and must be dropped whenever an entry is inserted.
    if (m_lastBlock && m_lastIndex == index)
        return m_lastBlock;
    const auto found = m_blocks.find(index);
    if (found == m_blocks.end())
        return nullptr;
    m_lastIndex = index;
    m_lastBlock = &*found;
    return m_lastBlock;
}

Expected<void, ProviderError> AnthropicStreamReader::feed(QByteArrayView bytes, QList<ModelEvent>& events)
{
    if (m_stopped)
        return {};
    // Counts every byte of the stream, field names and line ends included, not just the text.
    m_received += bytes.size();
    if (m_received > maximumReplyBytes)
        return fail(ProviderError::badResponse(QStringLiteral("応答が 64 MiB を超えた")));
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        // The next line end: a line feed, or a carriage return before it.
        const char* stop = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* const limit = stop ? stop : end;
        // Searching only up to the line feed keeps the scan within the current line. For data: x
        // followed by CR LF the line ends at the CR, and the LF then makes an empty line, which
        // line() ignores. That holds even when the pair is split between two calls.
        if (const char* cr = static_cast<const char*>(std::memchr(at, '\r', size_t(limit - at))))
            stop = cr;
        if (!stop) {
            // Checked before appending, so an endless line cannot make the buffer grow past the
            // limit.
            if (m_pending.size() + (end - at) > maximumLineBytes)
                return fail(ProviderError::badResponse(QStringLiteral("1 行が 4 MiB を超えた")));
            m_pending.append(at, end - at);
            break;
        }
        if (m_pending.size() + (stop - at) > maximumLineBytes)
            return fail(ProviderError::badResponse(QStringLiteral("1 行が 4 MiB を超えた")));
        bool handled;
        // A line that lies whole in this chunk is read in place; only one begun in an earlier
        // chunk is joined in m_pending first.
        if (m_pending.isEmpty()) {
            handled = line(QByteArrayView(at, stop - at), events);
        } else {
            m_pending.append(at, stop - at);
            handled = line(m_pending, events);
            m_pending.clear();
        }
        if (!handled)
            return fail(*m_failure);
        at = stop + 1;
    }
    return {};
}

Expected<void, ProviderError> AnthropicStreamReader::finish(QList<ModelEvent>& events)
{
    if (m_stopped)
        return {};
    // Set first, so a second call adds no second turn.
    m_stopped = true;
    // The last line may lack a line end; it is still waiting in m_pending and is read now.
    if (!m_pending.isEmpty()) {
        const QByteArray last = std::exchange(m_pending, {});
        if (!line(last, events))
            return unexpected(*m_failure);
    }
    // A reply that began and never said it stopped was cut on the way (a closed connection can
    // end a body like a whole one): what came is not a turn.
    if (m_messageStarted && !m_messageStopped)
        return unexpected(ProviderError::stream(cutType(), QString()));
    QList<ContentBlock> content;
    content.reserve(m_startOrder.size());
    // Follows the order in which the blocks began, since the table is looked up by index and is
    // not relied on for an order.
    for (const qint64 index : std::as_const(m_startOrder))
        content.append(m_blocks.value(index).finished());
    // A refusal ends as an error and not as a turn. The text of all text blocks is joined and goes
    // along with it.
    if (m_stopReason == u"refusal") {
        QString said;
        for (const ContentBlock& block : std::as_const(content)) {
            if (const auto* text = block.as<ContentBlock::Text>())
                said += text->text;
        }
        return unexpected(ProviderError::refused(said));
    }
    events.append(ModelEvent::turnCompleted(std::move(content), m_stopReason));
    return {};
}

bool AnthropicStreamReader::line(QByteArrayView text, QList<ModelEvent>& events)
{
    if (text.startsWith("data:"))
        return data(trimmedField(text.sliced(5)), events);
    if (text.startsWith("event:")) {
        // Names repeat from event to event: kept without a copy when unchanged.
        const QByteArrayView name = trimmedField(text.sliced(6));
        if (QByteArrayView(m_eventName) != name)
            m_eventName = name.toByteArray();
    }
    // Empty lines, comments and other fields are passed over.
    return true;
}

// Handles one payload and returns false only for an error event. Payloads with missing or
// unexpected members are skipped or read with defaults, so they do not end the stream.
bool AnthropicStreamReader::data(QByteArrayView payload, QList<ModelEvent>& events)
{
    const std::optional<element> parsed = parseJSONDocument(payload);
    if (!parsed)
        return true; // not JSON: skipped
    const element root = *parsed;
    // The type in the payload counts; the name from the event: line is used only when the payload
    // has none.
    const std::string_view type =
        eventString(root, "type").value_or(std::string_view(m_eventName.constData(), size_t(m_eventName.size())));

    if (type == "content_block_delta") {
        const std::optional<qint64> index = wholeNumber(eventMember(root, "index"));
        StreamingBlock* const block = index ? this->block(*index) : nullptr;
        // A delta without a usable index, or for a block that never started, is ignored.
        if (!block)
            return true;
        const std::optional<element> delta = eventMember(root, "delta");
        const std::optional<std::string_view> kind = eventString(delta, "type");
        // A missing kind is an empty optional, which equals none of these names, so such a delta
        // changes nothing.
        if (kind == "text_delta") {
            QString piece = readerText(eventString(delta, "text").value_or(std::string_view()));
            block->text += piece;
            events.append(ModelEvent::textDelta(std::move(piece)));
        } else if (kind == "input_json_delta") {
            const std::string_view piece = eventString(delta, "partial_json").value_or(std::string_view());
            // Pieces are fragments and not JSON by themselves, for example {"a": and then 1}. They
            // are only joined here and parsed once the block is complete.
            block->partialJSON.append(piece.data(), qsizetype(piece.size()));
        } else if (kind == "thinking_delta") {
            const std::string_view piece = eventString(delta, "thinking").value_or(std::string_view());
            block->thinking.append(piece.data(), qsizetype(piece.size()));
        } else if (kind == "signature_delta") {
            const std::string_view piece = eventString(delta, "signature").value_or(std::string_view());
            block->signature.append(piece.data(), qsizetype(piece.size()));
        }
        return true;
    }
    if (type == "content_block_start") {
        const std::optional<qint64> index = wholeNumber(eventMember(root, "index"));
        const std::optional<element> start = eventMember(root, "content_block");
        if (!index || !start)
            return true;
        StreamingBlock block;
        if (!m_texts)
            m_texts = std::make_unique<JSONTextCache>();
        block.start = jsonValue(*start, *m_texts);
        block.type = readerText(eventString(start, "type").value_or(std::string_view()));
        if (block.type == u"tool_use") {
            const std::optional<std::string_view> id = eventString(start, "id");
            const std::optional<std::string_view> name = eventString(start, "name");
            // Announced before its arguments have arrived; those follow with toolUseCompleted at
            // the end of the block.
            if (id && name)
                events.append(ModelEvent::toolUseStarted(readerText(*id), readerText(*name)));
        }
        m_blocks.insert(*index, std::move(block));
        m_lastBlock = nullptr; // the table may have moved its entries
        m_startOrder.append(*index);
        return true;
    }
    if (type == "content_block_stop") {
        const std::optional<qint64> index = wholeNumber(eventMember(root, "index"));
        const auto block = index ? m_blocks.constFind(*index) : m_blocks.cend();
        // Only tool calls report their end. The block stays in the table, because finish() builds
        // the turn from it.
        if (block == m_blocks.cend() || block->type != u"tool_use")
            return true;
        const QString* id = block->start.isObject() ? block->start.object().findString(u"id") : nullptr;
        const QString* name = block->start.isObject() ? block->start.object().findString(u"name") : nullptr;
        if (id && name)
            events.append(ModelEvent::toolUseCompleted(*id, *name, block->input()));
        return true;
    }
    if (type == "message_start") {
        m_messageStarted = true;
        const std::optional<element> message = eventMember(root, "message");
        if (!message || message->type() != element_type::OBJECT)
            return true;
        // The reply may name another model than the one requested; usage is then counted under the
        // name given here.
        if (const std::optional<std::string_view> model = eventString(message, "model"))
            m_model = readerText(*model);
        if (const std::optional<element> usage = eventMember(*message, "usage")) {
            const auto count = [&](std::string_view key) {
                // A count that is missing or unreadable becomes 0.
                return usage->type() == element_type::OBJECT ? wholeNumber(eventMember(*usage, key)).value_or(0) : 0;
            };
            m_usage.input = count("input_tokens");
            m_usage.cacheWrite = count("cache_creation_input_tokens");
            m_usage.cacheRead = count("cache_read_input_tokens");
            m_usage.output = count("output_tokens");
        }
        return true;
    }
    if (type == "message_delta") {
        if (const std::optional<std::string_view> reason = eventString(eventMember(root, "delta"), "stop_reason"))
            m_stopReason = readerText(*reason);
        if (const std::optional<element> usage = eventMember(root, "usage")) {
            // The API sends a running total, so the value replaces the earlier one. With 1 at the
            // start and 250 here, the output is 250 and not 251.
            if (const std::optional<qint64> tokens = wholeNumber(eventMember(*usage, "output_tokens")))
                m_usage.output = *tokens;
        }
        return true;
    }
    if (type == "error") {
        const std::optional<element> error = eventMember(root, "error");
        const QString errorType = readerText(eventString(error, "type").value_or(std::string_view()));
        const std::optional<std::string_view> message = eventString(error, "message");
        // Without a message the whole payload is shown, so the reason is not lost.
        m_failure = ProviderError::stream(errorType, message ? readerText(*message) : QString::fromUtf8(payload));
        return false;
    }
    // finish() needs this flag to tell a complete reply from one that was cut off.
    if (type == "message_stop")
        m_messageStopped = true;
    return true; // "ping" and any other type
}

} // namespace wexly
