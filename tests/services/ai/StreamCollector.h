// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs one model call to its end in the test's event loop and keeps what it delivered.

#include "services/ai/ModelProvider.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <functional>
#include <optional>

namespace wexly::test {

struct CollectedStream {
    QList<ModelEvent> events;
    std::optional<StreamEnd> end;
    int endCount = 0;

    QString text() const
    {
        QString out;
        for (const ModelEvent& e : events) {
            if (const auto* delta = e.as<ModelEvent::TextDelta>())
                out += delta->text;
        }
        return out;
    }
    const ModelEvent::TurnCompleted* turn() const
    {
        return events.isEmpty() ? nullptr : events.last().as<ModelEvent::TurnCompleted>();
    }
};

// Spins the event loop until `done` holds or `timeoutMs` of real time pass.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        wexly::test::awaitEvents(10);
    }
    return true;
}

// `whileRunning` is called after each event, with the stream (it may destroy it).
inline CollectedStream collect(std::unique_ptr<ModelStream> stream,
                               const std::function<void(CollectedStream&, std::unique_ptr<ModelStream>&)>& whileRunning = {},
                               int timeoutMs = 20000)
{
    CollectedStream out;
    QObject::connect(stream.get(), &ModelStream::arrived, [&](const ModelEvent& e) {
        out.events.append(e);
        if (whileRunning)
            whileRunning(out, stream);
    });
    QObject::connect(stream.get(), &ModelStream::ended, [&](const StreamEnd& end) {
        out.end = end;
        ++out.endCount;
    });
    spinUntil([&] { return out.end.has_value() || !stream; }, timeoutMs);
    // A second end, or events after it, would show up here.
    QCoreApplication::processEvents();
    return out;
}

} // namespace wexly::test
