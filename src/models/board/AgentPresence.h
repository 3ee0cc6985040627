// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/Activity.h"
#include "domain/core/Author.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// Traces of who changes a board: ripples on created nodes, one cursor per agent session,
// and the slide the person is editing, which agents may not touch meanwhile. Owned by its
// board model, which outlives it and whose delayed work expires the traces. Observed fields
// signal only real changes.
class AgentPresence final : public QObject {
    Q_OBJECT
public:
    struct AgentCursor {
        Author author;
        Point point;
        Date at; // the last move; also what its expiry recognises it by
        friend bool operator==(const AgentCursor&, const AgentCursor&) = default;
    };

    explicit AgentPresence(BoardModel& board);
    ~AgentPresence() override;

    const IdMap<Date>& ripples() const { return m_ripples; }
    void setRipples(const IdMap<Date>& value);
    // Keyed by the session id as upper-case text without braces.
    const QHash<QString, AgentCursor>& agentCursors() const { return m_agentCursors; }
    void setAgentCursors(const QHash<QString, AgentCursor>& value);
    const std::optional<QUuid>& slideEditingLock() const { return m_slideEditingLock; }
    void setSlideEditingLock(const std::optional<QUuid>& value);

    // How long each ripple waits before it starts, in seconds (plain: it changes with the
    // ripples, which signal).
    IdMap<double> rippleDelays;

    // What the edit pipeline calls after each applied edit: ripples on the nodes it created,
    // and its agent's cursor moved to what it changed.
    void noteCreated(const Activity& activity);
    void moveAgentCursor(const Activity& activity);

signals:
    void ripplesChanged();
    void agentCursorsChanged();
    void slideEditingLockChanged();

private:
    BoardModel& m_board;
    IdMap<Date> m_ripples;
    QHash<QString, AgentCursor> m_agentCursors;
    std::optional<QUuid> m_slideEditingLock;
};

} // namespace wexly
