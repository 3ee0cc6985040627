// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Operations on one frame as a whole: its diagram mode and direction, fitting it around
// its contents, its surface and name band; the preset around a node; new frame titles.

#include "domain/board/BoardMode.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

void setModeDirection(BoardModel& model, ModeDirection direction, const QUuid& frameID);
// Arranges the frame in the mode (even when it already is) and gives a default title the mode's label.
void setMode(BoardModel& model, BoardMode mode, const QUuid& frameID);
void clearMode(BoardModel& model, const QUuid& frameID);
void fitFrameToContents(BoardModel& model, const QUuid& frameID);
void setFrameSurface(BoardModel& model, const QUuid& frameID, bool on);
void setFrameLabel(BoardModel& model, const QUuid& frameID, bool shown);
// The nearest ancestor (never the node itself) that carries a preset.
std::optional<QUuid> presetFrame(const BoardModel& model, const QUuid& containing);
// "フレーム " and the smallest positive number no frame title of that form uses.
QString nextFrameTitle(const BoardModel& model);

} // namespace wexly
