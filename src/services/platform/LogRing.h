// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The newest messages this process logged under its own categories ("io.wexly." and more),
// kept in memory for an issue report's attachment. Nothing is written anywhere.

#include "domain/core/Date.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly::LogRing {

struct Entry {
    Date time;
    QString category;
    QString message;
    friend bool operator==(const Entry&, const Entry&) = default;
};

inline constexpr int capacity = 2000;

// Puts the ring's message handler in place, before the one that was there, which still gets
// every message. Idempotent.
void install();
// Records one entry as the handler would (tests, and messages that bypass Qt's logging).
void record(const QString& category, const QString& message, Date time);
// The kept entries at or after `since`, oldest first, at most the newest `limit`.
QList<Entry> entries(Date since, int limit);
void clear();

} // namespace wexly::LogRing
