// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a catch-up of recent work tells the AI besides the board: which nodes it is about, the
// record of the changes and what the person asked the AI meanwhile. The project model's tour
// operations themselves are members of ProjectModel (ProjectModelTours.cpp).
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/session/Session.h"
#include "domain/tours/TourPlan.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly::TourWork {

// The nodes the activities made or changed that are still on the board, each once and at most
// 40, in the order the activities touched them; the whole board when there are none.
TourPlan::Scope scope(const QList<Activity>& activities, const Board& board);
// "最近の変更の記録（古い順）：" with one line per activity, then, when there are any, the person's
// last 8 requests to the AI since the first activity, from every session; each line one line
// of at most 160 characters after its date.
QString context(const QList<Activity>& activities, const QList<Session>& sessions);

} // namespace wexly::TourWork
