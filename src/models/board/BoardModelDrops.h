// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Things dropped or pasted onto the board: texts, web links, files and folders become text
// nodes, tables, PDFs, pictures, file cards or files attached to a frame. Files from outside
// the project are copied into its asset folder first. One drop is one step of the history,
// and several items are laid out in rows from the drop point.

#include "domain/core/Geometry.h"
#include "services/project/DroppedItem.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

class BoardModel;

inline constexpr double dropRowLimit = 1600;
inline constexpr double dropGap = 32;
inline constexpr qint64 tableFileLimit = 20000000;

// Whether any item changed the board.
bool placeDropped(BoardModel& model, const QList<DroppedItem>& items, Point at, bool asFileCards);

// The path below the project root, as written; none for the root and anything outside.
std::optional<QString> relativeInsideProject(const BoardModel& model, const QString& path);
// Copies an outside file into the asset folder; its project-relative path, or none after the
// notice saying why.
std::optional<QString> storeAttachment(BoardModel& model, const QString& path);

} // namespace wexly
