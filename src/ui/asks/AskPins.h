// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which waiting asks are too small on screen to read and get a pin, where each pin stands and
// which asks share it.

#include "domain/core/Geometry.h"
#include "models/board/CanvasViewport.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

namespace AskPins {

struct Group {
    QList<QUuid> ids; // never empty; the first, the newest, anchors the group
    Point point;      // the anchor's top-left corner on screen
    friend bool operator==(const Group&, const Group&) = default;
};

struct Candidate {
    QUuid id;
    Point point;
};

// Below this on-screen width an ask gets a pin.
constexpr double readableWidth = 170;
// Asks this close to a group's anchor share its pin.
constexpr double shareDistance = 28;
// How far outside the visible area a pin may still stand.
constexpr double margin = 12;

// A waiting ask that may get a pin: its frame on the board as drawn now (dragged or resized).
struct Placed {
    QUuid id;
    Rect frame;
};
// The waiting asks not shown as comments, newest first.
QList<Placed> placed(BoardModel& board);
// Those too small to read whose corner lies within the margin of the visible area, newest
// first, with their corners on screen.
QList<Candidate> candidates(const QList<Placed>& placed, const CanvasViewport& viewport, const Rect& area);
QList<Candidate> candidates(BoardModel& board);
QList<Group> visible(BoardModel& board);
// Each candidate joins the first group whose anchor is nearer than the share distance;
// groups never chain through their members.
QList<Group> groups(const QList<Candidate>& candidates);
// A pan moves every candidate by one offset and leaves the grouping as it was, which depends
// on distances alone: `groups` of `was` moved by that offset, when `now` is `was` so moved;
// nothing otherwise.
std::optional<QList<Group>> moved(const QList<Candidate>& was, const QList<Group>& groups, const QList<Candidate>& now);

} // namespace AskPins

} // namespace wexly
