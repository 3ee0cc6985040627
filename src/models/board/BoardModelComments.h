// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Starting a comment on the canvas: what a comment at a board point attaches to.

#include "domain/core/Geometry.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// The topmost node that is not a frame under the point, else the innermost frame.
std::optional<QUuid> commentTarget(const BoardModel& model, Point at);
// Closes an open thread and starts composing a comment at the point.
void beginComment(BoardModel& model, Point at);

} // namespace wexly
