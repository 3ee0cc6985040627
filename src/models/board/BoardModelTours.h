// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tours of a board built without the model, from its history: the agents' changes awaiting
// review and the recent changes.

#include "domain/board/Activity.h"

#include <QtCore/QList>

namespace wexly {

class BoardModel;

// Activities of the last 7 days that touched something, oldest first, by anyone.
QList<Activity> recentActivities(const BoardModel& model);
// Plays a tour of the agents' changes awaiting review and acknowledges the review; nothing
// (and the review stays) when none of them still shows.
void startChangesTour(BoardModel& model);
// The same over the last 11 recent activities.
void startRecentChangesTour(BoardModel& model);

} // namespace wexly
