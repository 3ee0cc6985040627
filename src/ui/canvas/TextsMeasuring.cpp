// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/TextsMeasuring.h"

#include <QtCore/QHash>

namespace wexly::TextsMeasuring {

namespace {

// Keeps a count per board address: begin raises it, end lowers it and drops the entry at zero, so
// overlapping measurements stay under way until the last has ended.
QHash<const BoardModel*, int>& counts()
{
    static QHash<const BoardModel*, int> made;
    return made;
}

} // namespace

void begin(const BoardModel& board) { ++counts()[&board]; }

void end(const BoardModel& board)
{
    const auto found = counts().find(&board);
    if (found != counts().end() && --*found <= 0)
        counts().erase(found);
}

bool underWay(const BoardModel& board) { return counts().contains(&board); }

} // namespace wexly::TextsMeasuring
