// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"
#include "services/ai/ModelProvider.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <memory>
#include <optional>

namespace wexly {

// A fixed demonstration agent without a network: over up to six turns it looks at the board,
// tries two layouts of a layered architecture diagram in dry runs, places the better one,
// connects the layers' dependencies and moves one layer to shorten the lines, choosing each
// step from the tool result it is given. Copies share its progress; from the seventh turn on
// every call finishes at once. Never fails.
class ScenarioProvider final : public ModelProvider {
public:
    struct State {
        QMutex lock; // held for the whole of each step
        int turn = 0;
        bool improved = false;        // switched to the layered layout
        QHash<QString, QString> ids;  // item key -> node id, from the last placement
        QHash<QString, Rect> rects;   // item key -> frame, from the same result
    };

    explicit ScenarioProvider(QString name = QStringLiteral("Scenario"));

    QString name() const override { return m_name; }
    std::unique_ptr<ModelStream> stream(const ModelRequest& request) override;

    // The events of the next step for a last tool result (none before the first result).
    QList<ModelEvent> step(const std::optional<QString>& lastToolResult);
    // The two item lists the demonstration places: one column of notes per layer, and one row
    // of rounded shapes per layer.
    static JSONArray towerLayout();
    static JSONArray layeredLayout();

private:
    QString m_name;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace wexly
