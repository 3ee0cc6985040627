// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The longest stretch the main thread worked without going back to wait for events, while it
// lives: read off the dispatcher's own signals, so that the probe adds no work of its own (a
// timer firing at every turn would keep one of the machine's cores busy beside the work).
#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <algorithm>

namespace wexly::bench {

class MainThreadTurns {
public:
    MainThreadTurns()
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        m_connections = {QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { end(); }),
                         QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { begin(); })};
    }
    ~MainThreadTurns()
    {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }
    MainThreadTurns(const MainThreadTurns&) = delete;
    MainThreadTurns& operator=(const MainThreadTurns&) = delete;

    // A stretch the benchmark itself works through (a synchronous frame) counts as a turn.
    void begin()
    {
        if (m_working)
            return;
        m_working = true;
        m_turn.restart();
    }
    void end()
    {
        if (!m_working)
            return;
        m_working = false;
        m_longest = std::max(m_longest, m_turn.nsecsElapsed() / 1e6);
    }
    // Of the turns that ended.
    double longest() const { return m_longest; }
    // The turn under way counted too.
    double longestWithTheCurrent() const { return std::max(m_longest, m_working ? m_turn.nsecsElapsed() / 1e6 : 0.0); }
    void restart() { m_longest = 0; }

private:
    QList<QMetaObject::Connection> m_connections;
    QElapsedTimer m_turn;
    bool m_working = false;
    double m_longest = 0;
};

} // namespace wexly::bench
