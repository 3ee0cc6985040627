// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/platform/MemoryPressure.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace wexly {

// Keeps the memory of large decoded pictures (8 MiB or more each) under a limit by evicting
// the least recently used, and gives memory back under memory pressure. It never frees a
// picture itself: each comes with an evict action that removes it from its owner's cache.
// Keys are values of any type with equality; keys of different types never match. Main
// thread only.
class LargeImageBudget final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 trackingThreshold = qint64(8) << 20;
    static constexpr qint64 normalLimit = qint64(256) << 20;

    explicit LargeImageBudget(MemoryPressure& source);
    static LargeImageBudget& shared();

    // Registers a picture at the most recently used end (replacing the key's entry without
    // evicting it), then trims to the limit. Below the threshold nothing is tracked.
    void add(const QVariant& key, qint64 bytes, std::function<void()> evict);
    // Makes the picture the most recently used.
    void use(const QVariant& key);
    // Evicts the picture now.
    void drop(const QVariant& key);
    // Stops tracking the picture without evicting it.
    void forget(const QVariant& key);

    bool presenting() const { return m_presenting; }
    // A change trims to the new limit at once.
    void setPresenting(bool presenting);

    qint64 limit() const;
    // While presenting: an eighth of physical memory, but 256 MiB below 2 GiB and 1 GiB
    // from 8 GiB on.
    static qint64 presentingLimit(qint64 physicalMemory);
    // Evicts least recently used pictures until the total is at most the target (the limit
    // when none), always keeping the most recently used one.
    void trim(std::optional<qint64> target = std::nullopt);

    qint64 total() const { return m_total; }
    bool tracks(const QVariant& key) const { return indexOf(key) >= 0; }
    // Keys from least to most recently used.
    QList<QVariant> keys() const;

private:
    struct Item {
        QVariant key;
        qint64 bytes = 0;
        std::function<void()> evict;
    };

    qsizetype indexOf(const QVariant& key) const;
    void onPressure(MemoryPressure::Level level);

    MemoryPressure& m_source;
    QList<Item> m_items; // least recently used first
    qint64 m_total = 0;
    bool m_presenting = false;
};

} // namespace wexly
