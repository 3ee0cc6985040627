// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Board items dragged onto a folder of the file tree, or pasted while it has the keyboard,
// become files of that folder: planned, then written one after another without replacing
// anything. Main thread only.

#include "domain/core/Geometry.h"
#include "domain/export/BoardFiles.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly {

class ProjectModel;
struct Clip;

// The tree's folder under a window point; none unless the navigator shows the tree and the
// left panel is open or peeking.
std::optional<QString> treeFolder(const ProjectModel& model, Point windowPoint);
// Plans the shown board's items and starts writing them into the folder.
void saveBoardItems(ProjectModel& model, const QList<QUuid>& ids, const QString& folder);
// Plans copied items on a scratch board of their own (only items on the shown board are
// drawn) and starts writing them; false for a clip without nodes.
bool saveBoardClip(ProjectModel& model, const Clip& clip, const QString& folder);
// Writes the plan into the folder; `done`, when given, runs once every item was tried.
void writeBoardFiles(ProjectModel& model, const BoardFiles::Plan& plan, const QString& folder,
                     std::function<void()> done = {});

} // namespace wexly
