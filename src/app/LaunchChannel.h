// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One running application per login. The first start listens on a user-only local socket in
// the private per-user folder; a later start hands its request to it and ends.

#include "app/LaunchRequest.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QLocalServer;

namespace wexly {

class LaunchChannel final : public QObject {
    Q_OBJECT
public:
    // The socket's path in the private folder; nothing without one.
    static std::optional<QString> socketPath();

    explicit LaunchChannel(QObject* parent = nullptr);
    ~LaunchChannel() override;

    enum class Outcome {
        listening,  // this is the one running application
        handedOver, // another one took the request; this start should end
        unavailable // no private folder or socket; run alone
    };
    // Hands `request` to a running application, or else becomes the one that listens
    // (replacing a socket nobody answers on). Handed over means the running one answered
    // that it took the request: a connection alone may sit unread in a closing process.
    Outcome start(const LaunchRequest& request, const std::optional<QString>& path = socketPath());
    // Stops listening at once, dropping requests not yet answered and removing the socket:
    // a quitting application takes no more, and the next start listens itself.
    void close();

    // What the running application answers once it took a request.
    static constexpr QByteArrayView taken = "taken\n";

    // Requests from later starts, on the main thread.
    std::function<void(const LaunchRequest&)> onRequest;

private:
    void accept();
    QLocalServer* m_server = nullptr;
};

} // namespace wexly
