// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The performance probe of "--perf COUNT": seeds a grid of numbered notes, lets the window
// settle, then times six kinds of change twenty times each, every time forcing the window to
// lay out and paint at once, and writes one "[perf] " line per change with the median and
// the worst time, then a "[perf] done" line.

#include "domain/board/BoardCommand.h"
#include "domain/core/Author.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

namespace wexly {
class ProjectBoards;
}

namespace wexly::PerfProbe {

// Above this the seeding alone would hold the window for minutes.
constexpr qint64 maximumCount = 100000;
constexpr int repetitions = 20;

// The frame of seeded note i of `count`: a grid of ⌈√count⌉ columns, 200 × 116 apart.
Rect seedFrame(qint64 index, qint64 count);
// The create commands of the seeded notes ("付箋 0", "付箋 1", ...), none for a count below 1.
QList<BoardCommand> seedCommands(qint64 count, const Author& author);

// The labels of the six changes, in order.
const QStringList& scenarioNames();

// The result line of one change, without the trace log's time prefix.
QString resultLine(const QString& name, double bodiesPerRepetition, QList<double> samplesMs);

// Once per process: runs the probe on the model's shown board as timers of the shared clock.
// `window` finds the project window's content anew for each change (null: none, and the
// change writes nothing).
void run(ProjectBoards& boards, qint64 count, const QStringList& arguments);
void run(ProjectBoards& boards, qint64 count, const QStringList& arguments, std::function<QWidget*()> window);
bool ran();
void resetRanForTesting();

} // namespace wexly::PerfProbe
