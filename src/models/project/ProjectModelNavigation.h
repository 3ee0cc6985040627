// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's navigation commands on the project model: the active editor and language,
// going to a line, to a definition and back and forth through the jumps made, finding
// references and the active document's symbols. Main thread only.
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/LanguageServerProtocol.h"
#include "services/lsp/LanguageServerSymbols.h"
#include "services/search/ProjectSearch.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class EditorHandle;
class ProjectModel;

// One place of the jump history: a tab path, 1-based line and column (UTF-16 units + 1).
struct EditorLocation {
    QString path;
    int line = 1;
    int column = 1;
    friend bool operator==(const EditorLocation&, const EditorLocation&) = default;
};

// Where positioned jumps came from, newest last; not kept across runs.
struct JumpHistory {
    static constexpr int limit = 50;
    QList<EditorLocation> backStack;
    QList<EditorLocation> forwardStack;
    bool replaying = false;
};

std::shared_ptr<EditorHandle> activeEditor(ProjectModel& model);
std::optional<DocumentLanguage> activeLanguage(const ProjectModel& model);
// The editor surface is shown and the active tab has a live editor.
bool canUseEditorCommands(ProjectModel& model);

std::optional<EditorLocation> currentLocation(ProjectModel& model);
// Called before every positioned open: the cursor's place joins the back list.
void recordJumpOrigin(ProjectModel& model);
void goBack(ProjectModel& model);
void goForward(ProjectModel& model);
// Line and column from 1 (smaller values are raised to 1); `length` UTF-16 units selected.
void goTo(ProjectModel& model, int line, int column, int length);

// Both end quietly when the model goes before the server answers; `done` runs after the
// answer was acted on (tests wait for it).
void goToDefinition(ProjectModel& model, std::function<void()> done = {});
void findReferences(ProjectModel& model, std::function<void()> done = {});
void activeDocumentSymbols(ProjectModel& model, std::function<void(QList<FlatSymbol>)> reply);

// The server's locations by file in order of first appearance, each place once, with its
// line text (an unsaved text before the disk's) and the highlighted part of it.
QList<ProjectSearch::FileMatches> groupedMatches(ProjectModel& model, const QList<LSPLocation>& locations);

} // namespace wexly
