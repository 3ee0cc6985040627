// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's edit commands on the project model: renaming the identifier at the cursor,
// the language server's fixes and formatting, on command and before a save. Every result is
// told in the editor notice; every edit stays unsaved. Main thread only. The `done` of each
// runs once the command has finished, also when it ended early (tests wait for it).
#include "models/lsp/LanguageServers.h"
#include "models/project/WindowState.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace wexly {

class EditorHandle;
class ProjectModel;

// Opens the rename field over the identifier at the cursor; a submitted new name renames.
void beginRename(ProjectModel& model);
// Renames at the cursor of the active editor as it is now.
void performRename(ProjectModel& model, const QString& newName, std::function<void()> done = {});

// Asks the server's fixes for the selection and shows them in the editor's fix menu.
void showCodeActions(ProjectModel& model, std::function<void()> done = {});
void performCodeAction(ProjectModel& model, const LanguageServers::FixAction& action, const EditorTab& tab,
                       const DocumentLanguage& language, std::function<void()> done = {});

// Formats the editor's text through its server; answers the edits applied. Quiet: only a
// failure of the server itself is told.
void format(ProjectModel& model, const EditorTab& tab, const std::shared_ptr<EditorHandle>& editor,
            const DocumentLanguage& language, bool quiet, std::function<void(int)> done = {});
void formatActiveDocument(ProjectModel& model, std::function<void(int)> done = {});
// With format on save on, a live editor and a server that formats: formats quietly.
void formatBeforeSave(ProjectModel& model, const QString& path, std::function<void(int)> done);

} // namespace wexly
