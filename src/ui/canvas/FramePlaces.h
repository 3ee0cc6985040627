// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shown frames of a board's frames, kept between viewport moves and found by area: the
// frame layers look for the frames on screen at every pan, and a pass over every frame's
// state costs a large board most of a frame. The owner resets it when the frames, their
// states or what their shown frames read (node, drag offset, resize preview) change.

#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

namespace wexly {

class BoardModel;

class FramePlaces {
public:
    // Forgets the kept places; the next query reads every frame again.
    void reset() { m_valid = false; }
    // The board changed: the next query reads every frame again only when the change
    // touched a frame (the model's kind index was made again). A frame's drag offset or
    // preview is no board change: its owner resets.
    void boardChanged() { m_boardChanged = true; }
    // Counts the readings of every frame, so that what an owner knows by position is
    // dropped with the positions.
    quint64 builds() const { return m_builds; }
    // The board's frame ids in its frame order (repeats kept) whose shown frame is finite and
    // meets `area` as Rect::intersects has it.
    QList<QUuid> meeting(BoardModel& board, const Rect& area);
    // The same as positions in frames(), ascending: an owner that keeps what it knows of each
    // frame by position finds it without hashing the ids.
    QList<qsizetype> positions(BoardModel& board, const Rect& area);
    // The frame ids the places were read from; positions stay valid until the next reset.
    const QList<QUuid>& frames() const { return m_frames; }

private:
    struct Place {
        qsizetype position = 0;
        Rect shown;
    };
    void build(BoardModel& board);

    bool m_valid = false;
    bool m_boardChanged = false;
    quint64 m_kinds = 0;
    quint64 m_builds = 0;
    QList<QUuid> m_frames;
    QList<Place> m_byLeft; // by left edge
    double m_widest = 0;
    QList<Place> m_wide;   // wider than any pan needs to scan past
};

} // namespace wexly
