// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/mcp/MCPActivity.h"

#include "domain/core/Uuid.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <algorithm>

namespace wexly {

// Keeps a bounded log in memory: tool calls in a list, newest first, and clients in a hash that
// holds one entry per origin and name. record() passes through noteClient(), so a logged call also
// refreshes its client's last-seen time. Times come from the injected clock, or from the shared
// one when none is given. The signals fire after the data has changed, so a slot can read the new
// state at once.
MCPActivity::MCPActivity(std::function<Date()> now, QObject* parent) : QObject(parent), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return Clock::shared().now(); };
}

MCPActivity::~MCPActivity() = default;

void MCPActivity::noteClient(const QString& name, Origin origin)
{
    // The origin is part of the key, so one name used from two origins gives two entries, such as
    // "app/x" and "externalTerminal/x".
    const QString key = toString(origin) + QLatin1Char('/') + name;
    Client client{name, origin, m_now()};
    const auto it = m_clients.constFind(key);
    if (it != m_clients.cend() && *it == client)
        return;
    m_clients.insert(key, std::move(client));
    // The entry just written is exempt, so it stays even if the clock stepped back and made it the
    // oldest. Above the limit there is at least one other entry, so the search finds something to
    // erase.
    while (m_clients.size() > maximumClients) {
        auto oldest = m_clients.end();
        for (auto each = m_clients.begin(); each != m_clients.end(); ++each)
            if (each.key() != key && (oldest == m_clients.end() || each->lastSeen.secondsSince2001 < oldest->lastSeen.secondsSince2001))
                oldest = each;
        m_clients.erase(oldest);
    }
    emit clientsChanged();
}

void MCPActivity::record(const QString& tool, const QString& client, Origin origin, bool isError)
{
    // This emits clientsChanged before the call is in the list; a slot that needs the new call
    // must wait for callsChanged.
    noteClient(client, origin);
    m_calls.prepend(Call{newUuid(), m_now(), client, origin, tool, isError});
    // The 201st call goes in at the front, and the resize cuts the oldest off the end.
    if (m_calls.size() > maximumCalls)
        m_calls.resize(maximumCalls);
    emit callsChanged();
}

QList<MCPActivity::Client> MCPActivity::recentClients() const
{
    QList<Client> list = m_clients.values();
    std::stable_sort(list.begin(), list.end(),
                     [](const Client& a, const Client& b) { return a.lastSeen.secondsSince2001 > b.lastSeen.secondsSince2001; });
    return list;
}

void MCPActivity::clear()
{
    if (!m_calls.isEmpty()) {
        m_calls.clear();
        emit callsChanged();
    }
    if (!m_clients.isEmpty()) {
        m_clients.clear();
        emit clientsChanged();
    }
}

QString toString(MCPActivity::Origin origin)
{
    switch (origin) {
    case MCPActivity::Origin::appTerminal:
        return QStringLiteral("appTerminal");
    case MCPActivity::Origin::externalTerminal:
        return QStringLiteral("externalTerminal");
    case MCPActivity::Origin::app:
        break;
    }
    return QStringLiteral("app");
}

QString label(MCPActivity::Origin origin)
{
    switch (origin) {
    case MCPActivity::Origin::appTerminal:
        return UIText::l(QStringLiteral("このアプリのターミナル"));
    case MCPActivity::Origin::externalTerminal:
        return UIText::l(QStringLiteral("外部ターミナル"));
    case MCPActivity::Origin::app:
        break;
    }
    return UIText::l(QStringLiteral("このアプリ"));
}

} // namespace wexly
