// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Restructuring what the person has selected: wrap it in a frame, take frames apart, chain
// it with edges, duplicate, pin, delete, and arrange. Each is one activity of the person.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/tools/BoardArrangement.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace wexly {

class BoardModel;

void groupSelection(BoardModel& model);
void unwrapSelection(BoardModel& model);
void connectSelection(BoardModel& model);
void duplicateSelection(BoardModel& model);
// Copies the nodes (frames with everything nested in them), the edges among them and the
// databases they show, moved by `offset`; each old id mapped to its copy's, empty when
// nothing was copied or the edit was refused.
IdMap<QUuid> duplicate(BoardModel& model, const QList<QUuid>& ids, Size offset);
void togglePinSelection(BoardModel& model);
void deleteSelection(BoardModel& model);
// The ids a deletion of these removes: each, then what is nested under it; each once.
QList<QUuid> expandedForDeletion(const BoardModel& model, const QList<QUuid>& ids);
QString deletionSummary(const BoardModel& model, const QList<QUuid>& deleted, const QList<QUuid>& gone);
void deleteSelectedEdge(BoardModel& model);
void arrangeSelection(BoardModel& model, BoardArrangement arrangement, bool animated);

} // namespace wexly
