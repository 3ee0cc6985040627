// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor commands that report through the editor notice or switch what the editor area
// shows: the last change of the cursor line, the diff against HEAD and the problems list.
// Main thread only.
#include <QtCore/QString>

#include <functional>

namespace wexly {

class ProjectModel;

// Git's last change of the cursor line, as one notice; `done` after it is shown (tests).
void showBlameOfCurrentLine(ProjectModel& model, std::function<void()> done = {});
// How blame notices write a commit's date (seconds since 1970); the window installs the
// interface's relative phrase, the default is the calendar date.
void setBlameDateText(std::function<QString(double secondsSince1970)> text);

// Shows the file's tab on the editor, opening it without recording a jump, and its diff.
void showDiff(ProjectModel& model, const QString& path);
void toggleDiffOfActiveFile(ProjectModel& model);
// The problems list in the left panel, or back to the file tree when it is already shown.
void toggleProblems(ProjectModel& model);

} // namespace wexly
