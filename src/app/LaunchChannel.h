// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One running application per login. The first start listens on a user-only local socket in
// the private per-user folder; a later start hands its request to it and ends.

#include "app/LaunchRequest.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace wexly {

class LaunchChannel final : public QObject {
    Q_OBJECT
public:
    // The socket's path in the private folder; nothing without one.
    static std::optional<QString> socketPath();

    explicit LaunchChannel(QObject* parent = nullptr);
    ~LaunchChannel() override;

    enum class Outcome {
        listening,   // this is the one running application
        handedOver,  // the running one took the request; this start should end
        unavailable, // no channel could be made, which it said; end, as another may run
        interrupted, // a quit signal came while this start waited; end
        gaveUp       // waited its longest for the lock or the running one, which said why; end
    };
    // Hands `request` to a running application, or else becomes the one that listens
    // (replacing a socket nobody listens on). Handed over means the running one answered that
    // it took the request: a connection alone may sit unread in a closing process, which this
    // start then waits out. Any launch path its folder gives will do: a socket address too short
    // for it reaches the folder another way. While the socket is held, this start never runs alone: it waits,
    // telling on its standard error what for, until it is answered, the holder lets go, a
    // quit signal comes (`quitDescriptor` turns readable) or its longest wait is over.
    Outcome start(const LaunchRequest& request, const std::optional<QString>& path = socketPath(),
                  int quitDescriptor = -1);
    // A quitting application answers no request from now on, but keeps its socket: a later
    // start waits until close(), so it never reads what this process is still writing.
    void hold();
    // Stops listening, dropping requests not answered: their starts go on and one of them
    // listens. Removes the socket file while it is still this channel's own.
    void close();

    // What the running application answers once it took a request.
    static constexpr QByteArrayView taken = "taken\n";
    // How long a start waits for the lock, and for the running application's answer; its main
    // thread may be busy for a while (a large board being read or written), or it is quitting
    // and writes its last changes first.
    static constexpr int lockWaitMs = 10000;
    static constexpr int answerWaitMs = 120000;
    // A start still waiting after this long says what it waits for.
    static constexpr int noticeMs = 1000;

    // Requests from later starts, on the main thread.
    std::function<void(const LaunchRequest&)> onRequest;

    // The launch path's folder, held open; defined beside the channel.
    class Place;

private:
    // Whether this channel listens now, at `place`, which it then keeps; else `why` says why not.
    bool listen(std::unique_ptr<Place>& place, QString& why);
    void accept();
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<Place> m_place;
    // The socket file this channel made, told by its identity.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    bool m_holding = false;
};

} // namespace wexly
