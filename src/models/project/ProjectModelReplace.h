// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing the project search's matches in the editors, and the edits that do it.
#include "models/project/EditorHandle.h"
#include "services/search/ProjectSearch.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

namespace wexly {

class ProjectModel;

struct WorkspaceEditResult {
    int files = 0;
    int places = 0;
    int skipped = 0; // files outside the project
    friend bool operator==(const WorkspaceEditResult&, const WorkspaceEditResult&) = default;
};

// Edits by absolute file path: an open editor takes its file's edits as one undo step; any
// other file is read as UTF-8, opened as a new tab and edited there. Nothing is saved; files
// outside the project, unreadable ones included, are skipped.
WorkspaceEditResult applyWorkspaceEdits(ProjectModel& model, const QMap<QString, QList<EditorTextEdit>>& edits);

// Replaces the matches with the search's replacement, each only where its line still reads as
// it did when it was found, shows what was done in the editor notice and searches again.
void replaceMatches(ProjectModel& model, const QList<ProjectSearch::Match>& matches);
void replaceAllMatches(ProjectModel& model);
// The replace row on the search page, with the left panel open.
void showReplace(ProjectModel& model);

// The text with the edits made, from the end backwards; edits past the text are left out.
QString textWithEdits(const QString& text, QList<EditorTextEdit> edits, int* applied = nullptr);

} // namespace wexly
