// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/session/ModelRequest.h"
#include "domain/session/ProviderError.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace wexly {

// How a model call ended.
struct StreamEnd {
    enum class Kind {
        finished, // normally, after the last event
        provider, // with a failure of the service or the model
        failed,   // below it: a transport failure with Qt's text, or the account's own
    };
    Kind kind = Kind::finished;
    std::optional<ProviderError> error; // for provider
    QString failure;                    // for failed

    static StreamEnd finished() { return {}; }
    static StreamEnd provider(ProviderError error) { return {Kind::provider, std::move(error), {}}; }
    static StreamEnd failedWith(QString text) { return {Kind::failed, std::nullopt, std::move(text)}; }

    friend bool operator==(const StreamEnd&, const StreamEnd&) = default;
};

// One model call under way. It delivers the events of one turn in order, through the event
// loop of the thread that made it, and then exactly one end. Destroying it cancels the
// transfer and delivers nothing more; from inside a handler, destroy it with deleteLater().
class ModelStream : public QObject {
    Q_OBJECT
public:
    ~ModelStream() override;

signals:
    void arrived(const wexly::ModelEvent& event);
    void ended(const wexly::StreamEnd& end);

protected:
    ModelStream() = default;
};

// A model backend. Providers may be shared: a call keeps no state in the provider beyond what
// its own shared, locked objects hold.
class ModelProvider {
public:
    virtual ~ModelProvider();
    virtual QString name() const = 0;
    // Returns at once; the call starts from the event loop, so a caller connects first.
    virtual std::unique_ptr<ModelStream> stream(const ModelRequest& request) = 0;
};

// A stream that plays a list of events decided up front, then ends normally.
std::unique_ptr<ModelStream> scriptedStream(QList<ModelEvent> events);

} // namespace wexly
