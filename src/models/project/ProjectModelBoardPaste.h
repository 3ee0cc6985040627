// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Board items pasted while the file tree has the keyboard: they become files of the tree's
// paste folder. Main thread only.

class QMimeData;

namespace wexly {

class ProjectModel;

// True when the clipboard's board items were taken to be written as files into the tree's
// paste folder (the selected folder, the selected file's folder or the root); false when it
// holds no board items, bytes that do not read as a clip, or a clip without nodes: the paste
// then goes on as an ordinary one.
bool pasteBoardItemsIntoTree(ProjectModel& model, const QMimeData& data);

} // namespace wexly
