// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Activity;
struct Board;

// What agents changed on a board that the person has not looked at yet. Lives in memory
// only: every board model starts with an empty one.
struct AIReview {
    IdSet nodes;               // top-level units of placed or changed nodes still on the board
    IdSet edges;               // drawn or changed edges still on the board
    qint64 created = 0;        // members of `nodes` placed by the listed activities
    qint64 changed = 0;        // the other members of `nodes`
    qint64 removed = 0;        // top-level nodes the listed activities deleted
    QStringList authors;       // display names, each once, in order of first appearance
    QList<QUuid> activityIDs;  // the listed activities still in the history

    // Nothing to point out and nothing deleted; authors and activities do not count.
    bool isEmpty() const { return nodes.isEmpty() && edges.isEmpty() && removed == 0; }
    // One sentence for the bar and the tour launcher: who did what; empty when nothing.
    QString summary() const;

    // The review of `listed` (the agent activities still in the history, in list order) on
    // the board as it is now, hiding what is in `seen`.
    static AIReview make(const Board& board, const QList<const Activity*>& listed, const IdSet& seen);
    // What selecting these nodes shows the person: the nodes, everything nested in them, the
    // preset frame around each, and every edge with an end among those.
    static IdSet seenBySelecting(const Board& board, const QList<QUuid>& ids);

    // Who placed a node, as a short badge label and a sentence; none for nodes of the person
    // and for ids not on the board. `now` decides whether the creation was today.
    struct Provenance {
        QString label;
        QString detail;
        friend bool operator==(const Provenance&, const Provenance&) = default;
    };
    static std::optional<Provenance> provenance(const Board& board, const QUuid& id, const Date& now);

    friend bool operator==(const AIReview&, const AIReview&) = default;
};

// The nearest frame above the node (its parent first) whose "preset" prop is a string; none
// when there is none, when a node on the way is missing, or when the parent links loop.
std::optional<QUuid> presetFrameContaining(const Board& board, const QUuid& id);

} // namespace wexly
