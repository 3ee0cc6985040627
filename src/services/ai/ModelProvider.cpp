// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/ModelProvider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace wexly {

// Plays a fixed event list from a zero timer, so the caller has the stream back and can connect
// before the first event.
ModelStream::~ModelStream() = default;
ModelProvider::~ModelProvider() = default;

namespace {

class ScriptedStream final : public ModelStream {
public:
    explicit ScriptedStream(QList<ModelEvent> events) : m_events(std::move(events))
    {
        QTimer::singleShot(0, this, [this] { play(); });
    }

private:
    void play()
    {
        // A handler may delete the stream during an emit; the guard is then null, and the loop
        // leaves before it touches m_events or emits the end.
        const QPointer<ScriptedStream> alive(this);
        for (const ModelEvent& e : std::as_const(m_events)) {
            emit arrived(e);
            if (!alive)
                return;
        }
        emit ended(StreamEnd::finished());
    }

    QList<ModelEvent> m_events;
};

} // namespace

std::unique_ptr<ModelStream> scriptedStream(QList<ModelEvent> events)
{
    return std::make_unique<ScriptedStream>(std::move(events));
}

} // namespace wexly
