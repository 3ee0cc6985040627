// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tables too large to measure while the person waits. An edit that would measure one lands at
// once with stand-in measures (the node keeps its frame); the table is measured on the thread
// pool, and the measured size then goes into the node showing those very props and into the
// history entries holding them, without a step of its own. A table changed or removed
// meanwhile simply no longer shows the props measured, and only the history learns the size.

#include "domain/board/Activity.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>

namespace wexly {

class BoardModel;

// Starts measuring the props an apply left to be measured aside (one job for equal props).
void measureTablesAside(BoardModel& model, const QList<JSONObject>& deferred, const Activity& activity);
// How many tables of the model are being measured aside.
int tablesMeasuringAside(const BoardModel& model);

} // namespace wexly
