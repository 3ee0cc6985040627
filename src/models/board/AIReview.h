// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace wexly {

// What agents changed on a board that the person has not looked at yet.
struct AIReview {
    IdSet nodes;
    IdSet edges;
    qint64 created = 0;
    qint64 changed = 0;
    qint64 removed = 0;
    QStringList authors;      // each name once, in order of first appearance
    QList<QUuid> activityIDs; // still in the history, in list order

    bool isEmpty() const { return nodes.isEmpty() && edges.isEmpty() && removed == 0; }

    friend bool operator==(const AIReview&, const AIReview&) = default;
};

} // namespace wexly
