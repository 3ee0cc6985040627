// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>

namespace wexly {

// The in-memory log of what agents did through the board's local server: the recent tool
// calls and the clients that showed themselves. Nothing of it reaches the disk.
class MCPActivity final : public QObject {
    Q_OBJECT
public:
    // Where a request came from, by the token it carried.
    enum class Origin { appTerminal, externalTerminal, app };

    struct Client {
        QString name;
        Origin origin = Origin::app;
        Date lastSeen;
        friend bool operator==(const Client&, const Client&) = default;
    };

    struct Call {
        QUuid id;
        Date time;
        QString client;
        Origin origin = Origin::app;
        QString tool;
        bool isError = false;
        friend bool operator==(const Call&, const Call&) = default;
    };

    static constexpr qsizetype maximumCalls = 200;
    // Beyond this many clients the one seen longest ago leaves the list.
    static constexpr qsizetype maximumClients = 32;

    explicit MCPActivity(std::function<Date()> now = {}, QObject* parent = nullptr);
    ~MCPActivity() override;

    void noteClient(const QString& name, Origin origin);
    void record(const QString& tool, const QString& client, Origin origin, bool isError);
    // Every client seen, the most recently seen first.
    QList<Client> recentClients() const;
    void clear();

    // Newest first.
    const QList<Call>& calls() const { return m_calls; }
    const QHash<QString, Client>& clients() const { return m_clients; }

signals:
    void callsChanged();
    void clientsChanged();

private:
    QList<Call> m_calls;
    QHash<QString, Client> m_clients; // origin's raw value + "/" + name
    std::function<Date()> m_now;
};

QString toString(MCPActivity::Origin origin);
// What the person reads for an origin.
QString label(MCPActivity::Origin origin);

} // namespace wexly
