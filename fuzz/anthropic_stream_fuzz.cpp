// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of streamed model replies over any bytes: it never fails but by its own errors,
// and the same bytes cut into slices anywhere give the same events and the same end.

#include "services/ai/AnthropicStreamReader.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace anthropic_stream_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Outcome {
    QList<ModelEvent> events;
    std::optional<ProviderError> error;
    TokenUsage usage;
    QString model;
};

Outcome read(QByteArrayView body, const QList<qsizetype>& cuts)
{
    AnthropicStreamReader reader(QStringLiteral("m"));
    Outcome out;
    qsizetype at = 0;
    for (qsizetype i = 0; i <= cuts.size() && !out.error; ++i) {
        const qsizetype end = i < cuts.size() ? cuts[i] : body.size();
        if (auto fed = reader.feed(body.sliced(at, end - at), out.events); !fed)
            out.error = fed.error();
        at = end;
    }
    if (!out.error) {
        if (auto finished = reader.finish(out.events); !finished)
            out.error = finished.error();
    }
    out.usage = reader.usage();
    out.model = reader.model();
    return out;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte seeds where the slices fall.
    const QByteArrayView body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QList<qsizetype> cuts;
    quint32 state = data[0] * 2654435761u + 1;
    for (qsizetype at = 0; at < body.size();) {
        state = state * 1103515245u + 12345u;
        at += 1 + qsizetype((state >> 16) % 17);
        if (at < body.size())
            cuts.append(at);
    }
    const Outcome whole = read(body, {});
    const Outcome sliced = read(body, cuts);
    check(whole.events == sliced.events);
    check(whole.error == sliced.error);
    check(whole.usage == sliced.usage);
    check(whole.model == sliced.model);
    if (!whole.error)
        check(!whole.events.isEmpty() && whole.events.last().as<ModelEvent::TurnCompleted>());
    return 0;
}

} // namespace anthropic_stream_fuzz
