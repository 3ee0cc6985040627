// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "domain/json/JSONValue.h"
#include "domain/session/ModelRequest.h"
#include "domain/session/ProviderError.h"
#include "services/ai/ModelPricing.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace wexly {

class JSONTextCache;

// Reads the server-sent events of one Messages API reply, fed its bytes in any slicing, and
// gives the model events they carry: text as it arrives, tool calls started and completed,
// and, at the end of the body, one closing event with the whole turn. Lines end at CR, LF or
// CRLF; a line or a character split across feeds reads as if whole. No input or output.
class AnthropicStreamReader {
public:
    static constexpr qsizetype maximumLineBytes = 4 * 1024 * 1024;
    static constexpr qint64 maximumReplyBytes = 64LL * 1024 * 1024;

    // `requestedModel` is the model name until the reply names its own.
    explicit AnthropicStreamReader(QString requestedModel);
    ~AnthropicStreamReader();
    AnthropicStreamReader(AnthropicStreamReader&&) noexcept;
    AnthropicStreamReader& operator=(AnthropicStreamReader&&) noexcept;

    // The next bytes of the body; the events of the lines they complete are appended. A failure
    // (an "error" event, a line or a reply over its limit) ends the reading: nothing more is
    // read after it.
    Expected<void, ProviderError> feed(QByteArrayView bytes, QList<ModelEvent>& events);
    // The end of the body: the last line even without its end, then the closing event, or the
    // refusal when the model stopped for that reason.
    Expected<void, ProviderError> finish(QList<ModelEvent>& events);

    // The error type of a reply whose body ended before its "message_stop".
    static QString cutType() { return QStringLiteral("wexly_stream_cut"); }

    // The call's token counts and model name as they stand, for the usage record.
    const TokenUsage& usage() const { return m_usage; }
    const QString& model() const { return m_model; }

private:
    struct StreamingBlock {
        JSONValue start; // the block's "content_block" as received
        QString type;
        QString text;
        QByteArray partialJSON; // UTF-8, parsed once the block is whole
        QByteArray thinking;
        QByteArray signature;

        JSONValue input() const;
        ContentBlock finished() const;
    };

    // False after a failure, which is kept in m_failure.
    bool line(QByteArrayView line, QList<ModelEvent>& events);
    bool data(QByteArrayView payload, QList<ModelEvent>& events);
    StreamingBlock* block(qint64 index);
    Expected<void, ProviderError> fail(ProviderError error);

    QByteArray m_pending; // the unfinished line
    std::optional<ProviderError> m_failure;
    std::unique_ptr<JSONTextCache> m_texts; // for the start values of blocks, made at the first
    qint64 m_lastIndex = -1; // the block deltas went to last, looked up once per run of deltas
    StreamingBlock* m_lastBlock = nullptr;
    qint64 m_received = 0;
    bool m_stopped = false;
    bool m_messageStarted = false;
    bool m_messageStopped = false;
    QHash<qint64, StreamingBlock> m_blocks;
    QList<qint64> m_startOrder;
    TokenUsage m_usage;
    std::optional<QString> m_stopReason;
    QString m_model;
    QByteArray m_eventName; // of the last "event:" line
};

} // namespace wexly
