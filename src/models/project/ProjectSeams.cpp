// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectSeams.h"

#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"

#include <algorithm>

namespace wexly {

ProjectSeams::ProjectSeams(QObject* parent) : QObject(parent) {}
ProjectSeams::~ProjectSeams() = default;

bool ProjectSeams::anySessionRunning() const
{
    if (!m_model)
        return false;
    const QList<Session>& sessions = m_model->sessions().sessions();
    return std::any_of(sessions.cbegin(), sessions.cend(), [](const Session& s) { return s.state == SessionState::running; });
}
bool ProjectSeams::isGitRepository() const { return false; }
QStringList ProjectSeams::gitChangedPaths() const { return {}; }
void ProjectSeams::refreshGit() {}
void ProjectSeams::scheduleGitRefresh(int) {}
std::optional<ProjectSeams::CommitMessageProvider> ProjectSeams::suggestProvider() const { return std::nullopt; }
void ProjectSeams::setModel(ProjectModel* model) { m_model = model; }

bool ProjectSeams::startMCP()
{
    if (!m_model)
        return false;
    m_model->startMCP();
    return true;
}

void ProjectSeams::applyExternalMCPAccess()
{
    if (m_model)
        m_model->applyExternalMCPAccess();
}

bool ProjectSeams::presentationActive() const { return false; }
void ProjectSeams::prepareTerminalConnection()
{
    if (m_model)
        m_model->prepareBoardConnection();
}

void ProjectSeams::openAgentTerminal(ExternalAgent agent, bool continuing)
{
    if (m_model)
        m_model->openAgentTerminal(agent, continuing);
}

void ProjectSeams::typeAgentCommand(ExternalAgent agent)
{
    if (m_model)
        m_model->typeAgentCommand(agent);
}

void ProjectSeams::formatBeforeSave(const QString&) {}
void ProjectSeams::languageServerDidSave(const QString&, const QString&) {}
void ProjectSeams::languageAddonsChanged(const QSet<QString>&, const QStringList&) {}
void ProjectSeams::reloadSnippets() {}
void ProjectSeams::askInline()
{
    if (m_model)
        m_model->askInline();
}
void ProjectSeams::beginCommentOnSelection(const QList<QUuid>&) {}
void ProjectSeams::sendSelectionToTerminal(const QList<QUuid>&) {}
void ProjectSeams::startTour(const QList<QUuid>&) {}
void ProjectSeams::startPresentation(const QUuid&) {}

void ProjectSeams::exportDeck(const QUuid& deck)
{
    if (m_model)
        m_model->layout().setExportSheet(WindowLayout::ExportRequest{QUuid::createUuid(), false, deck});
}
std::optional<QString> ProjectSeams::treeFolder(Point windowPoint) const
{
    return m_model ? m_model->fileTree().folder(windowPoint) : std::nullopt;
}
void ProjectSeams::saveBoardItems(const QList<QUuid>&, const QString&) {}
std::optional<Asks::Delivery> ProjectSeams::deliver(const QString&, const BoardNode&) { return std::nullopt; }
bool ProjectSeams::retract(const QString&, const BoardNode&, const Asks::Delivery&) { return false; }
void ProjectSeams::answerComment(const QUuid&) {}

} // namespace wexly
