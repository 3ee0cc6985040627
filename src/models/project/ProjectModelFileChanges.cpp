// SPDX-License-Identifier: GPL-3.0-or-later
// The agents' changes of project files: written inside the project only, shown as diffs in the
// editor and reverted from the AI panel.
#include "domain/project/AIExclusionRules.h"
#include "domain/session/FileChange.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "services/platform/Trash.h"
#include "services/project/AIExclusion.h"
#include "services/project/ProjectFiles.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace wexly {

namespace {

// Takes a FileChange to disk, back again, or into the diff view. Writing and reverting share one
// route: writablePlace decides whether the path may be touched, the tabs' recorded content is set
// ahead of a write and put back if it fails, and after success the references are invalidated and
// a Git refresh is scheduled. Viewing uses two fields instead, the diff target and the shown
// change, and setDiffTarget drops a shown change that belongs to another file.
constexpr int gitRefreshDelayMs = 150;

// The refusal of a path outside what agents may write, or the place it lies at.
Expected<ProjectFiles::Place, QString> writablePlace(const Project& project, const ProjectManifest& manifest,
                                                     const QString& path)
{
    const QString refused = QStringLiteral("プロジェクトの外には書けません: ") + path;
    if (!ProjectPaths::contained(path, project.rootURL))
        return unexpected(refused);
    // Two steps must both agree: the path has to be contained in the root and has to resolve to a
    // place. The caller then writes through that place, not through the path it was given.
    const std::optional<ProjectFiles::Place> place = ProjectFiles::resolve(project.rootURL, path);
    if (!place)
        return unexpected(refused);
    const QString& relative = place->relative;
    // Looks at the first folder of the resolved path: .git/config gives .git and is refused, while
    // .gitignore is a name of its own and passes this test.
    const QString first = relative.section(QLatin1Char('/'), 0, 0);
    if (first == u".git" || first == u".tessary")
        return unexpected(QStringLiteral("このフォルダには書けません: ") + path);
    // The patterns are fetched on each call, so a changed exclusion rule counts from the next
    // write or revert on.
    if (AIExclusion::isExcluded(relative, AIExclusion::patterns(project.rootURL, manifest)))
        return unexpected(QStringLiteral("AI から隠しているファイルです: ") + path);
    return *place;
}

// Names the path the agent gave, except for notFolder, where error.path tells which part of the
// way is not a folder.
QString writeErrorText(const ProjectFiles::WriteError& error, const QString& path)
{
    switch (error.kind) {
    case ProjectFiles::WriteError::Kind::outside:
        return QStringLiteral("プロジェクトの外には書けません: ") + path;
    case ProjectFiles::WriteError::Kind::notFolder:
        return QStringLiteral("フォルダではありません: ") + error.path;
    case ProjectFiles::WriteError::Kind::isFolder:
        return QStringLiteral("フォルダには書けません: ") + path;
    case ProjectFiles::WriteError::Kind::failed:
        // Leaves the switch for the text below, the only one that needs the system's error code.
        break;
    }
    return QStringLiteral("書き込めませんでした: ") + path + QStringLiteral("（") + QString::fromLocal8Bit(strerror(error.code))
        + QStringLiteral("）");
}

} // namespace

// Returns the reason as text when the write is refused or fails; in both cases the tab's recorded
// content is as it was before. Open tab, references and Git status follow only after the file is
// on disk.
Expected<void, QString> ProjectModel::writeFileFromAI(const FileChange& change)
{
    const auto place = writablePlace(m_project, m_boards->manifest(), change.path);
    if (!place)
        return unexpected(place.error());
    const QString url = m_project.rootURL + QLatin1Char('/') + change.path;
    // Recorded first so that the watcher's echo of the write is not taken for an outside
    // change; put back when the write fails, or the tab would read as saved.
    const auto before = m_tabs->editorContents().constFind(url);
    // Copied out of the map before recordEditorContent changes that entry. An empty optional means
    // there was no record, which restoreEditorContent must be able to tell from a recorded empty
    // text.
    const std::optional<QString> recorded =
        before == m_tabs->editorContents().cend() ? std::nullopt : std::optional<QString>(*before);
    m_tabs->recordEditorContent(url, change.after);
    const auto written = ProjectFiles::write(*place, change.after.toUtf8(), SafeFile::umaskMode, true);
    if (!written) {
        m_tabs->restoreEditorContent(url, recorded);
        return unexpected(writeErrorText(written.error(), change.path));
    }
    m_tabs->reloadTabAfterAIWrite(change.path);
    m_references->invalidate({url});
    m_seams->scheduleGitRefresh(gitRefreshDelayMs);
    return {};
}

// The present text must equal what the change left behind, character for character. One later
// edit, by a person or another change, makes it false, so a revert cannot throw that edit away. A
// file without readable text cannot be reverted either.
bool ProjectModel::canRevert(const FileChange& change) const
{
    const std::optional<QString> text = m_tabs->currentText(change.path);
    return text && *text == change.after;
}

// A change with a `before` is undone by writing that text back; one without it by removing the
// file. The path is vetted again, since the exclusion rules may have changed since the write.
bool ProjectModel::revertAIChange(const FileChange& change)
{
    if (!canRevert(change))
        return false;
    const auto place = writablePlace(m_project, m_boards->manifest(), change.path);
    if (!place)
        return false;
    const QString url = m_project.rootURL + QLatin1Char('/') + change.path;
    if (change.before) {
        const auto old = m_tabs->editorContents().constFind(url);
        const std::optional<QString> recorded =
            old == m_tabs->editorContents().cend() ? std::nullopt : std::optional<QString>(*old);
        // Same order as in writeFileFromAI: record, write, and put the record back on failure.
        m_tabs->recordEditorContent(url, *change.before);
        if (!ProjectFiles::write(*place, change.before->toUtf8(), SafeFile::umaskMode, true)) {
            m_tabs->restoreEditorContent(url, recorded);
            return false;
        }
        m_tabs->reloadTabAfterAIWrite(change.path);
    } else {
        const QList<EditorTab>& open = m_tabs->list();
        // Closed before the file goes, so that no tab stays open on a path that no longer exists.
        if (std::any_of(open.begin(), open.end(), [&](const EditorTab& tab) { return tab.path == change.path; }))
            m_tabs->closeTab(change.path);
        // Moved to the trash instead of deleted, so the file can still be recovered.
        if (!Trash::standard().moveToTrash(place->path()))
            return false;
    }
    m_references->invalidate({url});
    m_seams->scheduleGitRefresh(gitRefreshDelayMs);
    return true;
}

void ProjectModel::showChange(const FileChange& change)
{
    // The file is opened only if it exists inside the project. For a change whose file is missing,
    // the diff is still shown from the change itself.
    if (ProjectPaths::contained(change.path, m_project.rootURL)
        && QFileInfo(m_project.rootURL + QLatin1Char('/') + change.path).isFile())
        m_tabs->openFile(change.path);
    m_layout->setSurface(Surface::editor);
    // The target goes first: this drops a shown change of another file, and the new change is
    // never paired with another file's target.
    setDiffTarget(change.path);
    setShownChange(change);
}

// Searches the applied changes of a message, then the changes still attached to its permission
// questions, and returns a copy of the first match.
std::optional<FileChange> ProjectModel::fileChange(const QUuid& id) const
{
    for (const Session& session : sessions().sessions())
        for (const ChatMessage& message : session.messages) {
            for (const FileChange& change : message.fileChanges)
                if (change.id == id)
                    return change;
            for (const MessagePart& part : message.parts)
                if (const PermissionAsk* card = part.as<PermissionAsk>(); card && card->change && card->change->id == id)
                    return card->change;
        }
    return std::nullopt;
}

void ProjectModel::setReferenceResults(const std::optional<ReferenceResults>& value)
{
    if (m_referenceResults == value)
        return;
    m_referenceResults = value;
    emit referenceResultsChanged();
}

// The check below the signal also runs when the target stays the same, so asking again for the
// same file keeps its shown change.
void ProjectModel::setDiffTarget(const std::optional<QString>& path)
{
    if (m_diffTarget != path) {
        m_diffTarget = path;
        emit diffTargetChanged();
    }
    // Another file's diff, or none, forgets the shown change.
    if (m_shownChange && (!m_diffTarget || m_shownChange->path != *m_diffTarget))
        setShownChange(std::nullopt);
}

// Does not compare the change with the diff target; a caller sets the target first, as showChange
// does.
void ProjectModel::setShownChange(const std::optional<FileChange>& change)
{
    if (m_shownChange == change)
        return;
    m_shownChange = change;
    emit shownChangeChanged();
}

} // namespace wexly
