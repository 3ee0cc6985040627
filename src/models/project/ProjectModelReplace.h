// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing the project search's matches in the editors, and the edits that do it.
#include "models/project/EditorHandle.h"
#include "services/search/ProjectSearch.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>

namespace wexly {

class ProjectModel;

struct WorkspaceEditResult {
    int files = 0;
    int places = 0;
    int skipped = 0; // URIs not applied: no file URI, outside the project, or not UTF-8 text
    bool overlapping = false; // refused whole: two edits of one file overlap; nothing applied
    friend bool operator==(const WorkspaceEditResult&, const WorkspaceEditResult&) = default;
};

// A server's change set (document URI to edits) applied to the project: URIs naming one
// file are merged first; an open editor takes its file's edits as one undo step; any other
// file gets a background tab whose unsaved text is its unsaved or disk text (empty for a file
// that does not exist) with the edits made. Nothing is written to disk. URIs of other schemes,
// paths leading out of the project (by "..", or by links) and files that exist but are not
// UTF-8 text are counted as skipped and left alone. When two edits of any one file overlap,
// nothing at all is applied and the editor notice says so.
WorkspaceEditResult applyWorkspaceEdits(ProjectModel& model, const LanguageServers::WorkspaceEdits& edits);
// Edits by absolute file path, as the search's replacement makes them.
WorkspaceEditResult applyWorkspaceEdits(ProjectModel& model, const QMap<QString, QList<EditorTextEdit>>& edits);
// URIs naming the same file (through links, or spelled differently) become the first of them
// in text order, holding each distinct edit once.
LanguageServers::WorkspaceEdits mergedByRealPath(const LanguageServers::WorkspaceEdits& edits);

// Replaces the matches with the search's replacement, each only where its line still reads as
// it did when it was found, shows what was done in the editor notice and searches again. Many
// files are done a slice at a time (the search's replace progress shows how far, and stops
// it); the files without an editor become tabs in one step at the end, and when no tab is
// active the first file changed is shown. `done` runs once it has ended; a replace already
// under way takes no other.
void replaceMatches(ProjectModel& model, const QList<ProjectSearch::Match>& matches, std::function<void()> done = {});
void replaceAllMatches(ProjectModel& model);
// The replace row on the search page, with the left panel open.
void showReplace(ProjectModel& model);

// The text with the edits made, from the end backwards (inserts at one place keep their
// order); edits past the text are left out. When two edits overlap the text comes back
// unchanged and `applied` is EditorHandle::refusedOverlapping.
QString textWithEdits(const QString& text, QList<EditorTextEdit> edits, int* applied = nullptr);
// The notice shown when a list of edits is refused for overlapping.
QString overlappingEditsNotice();

} // namespace wexly
