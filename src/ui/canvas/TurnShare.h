// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas leaves work to later turns of the event loop as posted parts, each part posting
// the next (a picture's owed tiles, the next picture of a layer, the routes near the view):
// one turn delivers one part of each. Those parts share one budget a turn, counted from the
// first of them, so that input waits behind one share however many of them are owed. Main
// thread only.

#include <QtCore/QtGlobal>

namespace wexly::TurnShare {

// What the later parts of one turn spend together.
inline constexpr qint64 turnNs = 12'000'000;
// What a part gets however much of the turn is spent, so that every owed piece of work goes on.
inline constexpr qint64 leastNs = 2'000'000;

// The nanoseconds a part may spend now, at most `ownNs`: what is left of the turn's share
// (at least leastNs). The first ask of a turn opens it.
qint64 leftNs(qint64 ownNs = turnNs);
// Counts what the frame being painted spends in the turn's share too.
void frameBegins();

} // namespace wexly::TurnShare
