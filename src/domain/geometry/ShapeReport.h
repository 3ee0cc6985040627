// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The layout quality report of the part of a board that an edit touched: summaries of the
// outermost frames involved, counts of layout faults and advice sentences. Its text goes
// back to the agent after every edit.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace wexly {

struct Board;
struct BoardNode;

struct ShapeReport {
    struct Outer {
        QString title;
        Size size;
        int frames = 0; // nested plain frames (no preset, no role), all depths
        int depth = 0;  // levels of nested frames without a preset
        int boxes = 0;
        int notes = 0;
        int others = 0;
        bool isDeck = false;

        friend bool operator==(const Outer&, const Outer&) = default;
    };

    struct Collision {
        QString placed;
        QString existing;
        Point free; // relative to the slide holding the item, if any

        friend bool operator==(const Collision&, const Collision&) = default;
    };

    struct Roomy {
        QString title;
        int spare = 0;

        friend bool operator==(const Roomy&, const Roomy&) = default;
    };

    QList<Outer> outers;
    int looseTopLevel = 0;
    int overlaps = 0;
    QList<Collision> collisions;
    int outOfBounds = 0;
    int labelClashes = 0;
    int crampedEdgeLabels = 0;
    int crossingEdges = 0;
    int notes = 0;
    int boxes = 0;
    int crampedNotes = 0;
    int longLines = 0;
    int stretchedTables = 0;
    QList<Roomy> roomyFrames;
    int crampedTexts = 0;
    int unevenFrames = 0;
    QStringList warnings;

    friend bool operator==(const ShapeReport&, const ShapeReport&) = default;

    static ShapeReport make(const Board& board, const IdSet& touched);
    // The first line of a node's title (frames) or text, at most 21 characters.
    static QString name(const BoardNode& node);
    static Size edgeLabelSize(const QString& label);

    // The block of lines returned to the agent, starting with "形:".
    QString text() const;
};

} // namespace wexly
