// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board side of presets: placing one, the nodes that fill its slots, adding missing
// slots, placeholders, and Return, Tab and Delete while one of its texts is edited (each
// key operation: whether it consumed the key).

#include "domain/board/BoardNode.h"
#include "domain/core/Geometry.h"
#include "domain/presets/Preset.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

std::optional<QUuid> addPreset(BoardModel& model, const Preset& preset, Point at);
QList<Preset::Slot> missingSlots(const BoardModel& model, const QUuid& frameID, const Preset& preset);
std::optional<QUuid> addSlot(BoardModel& model, const QString& role, const QUuid& frameID);
std::optional<QUuid> slotNode(const BoardModel& model, const QString& role, const QUuid& frameID);
bool isEditingInside(const BoardModel& model, const QUuid& presetFrameID);
bool slotReturn(BoardModel& model, const QUuid& from);
bool slotTab(BoardModel& model, const QUuid& from, bool backward);
bool slotDeleteEmpty(BoardModel& model, const QUuid& id);
QString placeholder(const BoardModel& model, const BoardNode& node);
// Removes an empty slot text (never a title), with its list frame when it was the last item.
void removeEmptySlot(BoardModel& model, const QUuid& id);

} // namespace wexly
