// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which waiting asks are too small on screen to read and get a pin, where each pin stands and
// which asks share it. Recomputed at every drawing; nothing is kept.

#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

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

QList<Group> visible(BoardModel& board);
// Each candidate joins the first group whose anchor is nearer than the share distance;
// groups never chain through their members.
QList<Group> groups(const QList<Candidate>& candidates);

} // namespace AskPins

} // namespace wexly
