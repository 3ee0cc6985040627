// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The empty frame a quick-start starter begins from, placed by the person without the AI.
#include "domain/project/Starter.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// Places the skeleton's frame (360 × 240) centred on the visible part of the board as one
// undoable step, selects it alone and returns its id. A refused edit selects nothing and
// gives no id: there is no frame to point at.
std::optional<QUuid> placeSkeleton(BoardModel& model, const Starter::Skeleton& skeleton);

} // namespace wexly
