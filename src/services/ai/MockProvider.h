// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/ai/ModelProvider.h"

#include <QtCore/QList>
#include <QtCore/QMutex>

#include <memory>

namespace wexly {

// Replays prepared events, one list per call: the first list for the first call, and so on;
// no events once the lists run out. Copies share the call count. Never fails.
class MockProvider final : public ModelProvider {
public:
    struct Counter {
        QMutex lock;
        qsizetype value = 0;
    };

    explicit MockProvider(QList<QList<ModelEvent>> scripts, QString name = QStringLiteral("Mock"));

    QString name() const override { return m_name; }
    std::unique_ptr<ModelStream> stream(const ModelRequest& request) override;
    // The number of calls made so far.
    qsizetype calls() const;

private:
    QString m_name;
    QList<QList<ModelEvent>> m_scripts;
    std::shared_ptr<Counter> m_counter = std::make_shared<Counter>();
};

} // namespace wexly
