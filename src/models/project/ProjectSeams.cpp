// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectSeams.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "domain/tours/TourPlan.h"
#include "models/git/GitStatus.h"
#include "models/lsp/LanguageServers.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectModelBoardFiles.h"
#include "models/project/ProjectModelEditing.h"
#include "models/settings/AppSettings.h"
#include "models/project/WindowLayout.h"
#include "services/completion/SnippetStore.h"
#include "models/sessions/SessionsModel.h"

#include "services/localization/UIText.h"
#include "services/lsp/DocumentLanguage.h"
#include "services/platform/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <algorithm>

namespace wexly {

// Forwards calls from the window and the board models to the one ProjectModel given through
// setModel, and holds almost no state of its own. The model sits in a QPointer, so it reads as
// null before setModel and after the model is destroyed; each forwarding method checks it first
// and then does nothing or returns a neutral value such as false, an empty container or nullopt.
// Git changes travel the other way, from the model's GitStatus out through gitChanged. Only
// formatBeforeSave holds its caller, running a nested event loop until the formatting ends or a
// deadline passes.
ProjectSeams::ProjectSeams(QObject* parent) : QObject(parent) {}
ProjectSeams::~ProjectSeams() = default;

bool ProjectSeams::anySessionRunning() const
{
    if (!m_model)
        return false;
    const QList<Session>& sessions = m_model->sessions().sessions();
    // One running session is enough; an empty list gives false.
    return std::any_of(sessions.cbegin(), sessions.cend(), [](const Session& s) { return s.state == SessionState::running; });
}
bool ProjectSeams::isGitRepository() const { return m_model && m_model->gitStatus().isRepository(); }

QStringList ProjectSeams::gitChangedPaths() const
{
    if (!m_model)
        return {};
    // The keys come out of a hash in no fixed order, so they are sorted to give callers the same
    // list for the same set of files.
    QStringList paths = m_model->gitStatus().files().keys();
    std::sort(paths.begin(), paths.end());
    return paths;
}

void ProjectSeams::refreshGit()
{
    if (!m_model)
        return;
    // Asked in one turn, the two share one status run; a repository found by the first is read
    // for the page as it is found.
    m_model->gitStatus().refresh();
    m_model->sourceControl().refresh(false);
}

void ProjectSeams::scheduleGitRefresh(int afterMs)
{
    if (m_model)
        m_model->gitStatus().scheduleRefresh(afterMs);
}

std::optional<SourceControlModel::ProviderChoice> ProjectSeams::suggestProvider() const
{
    // Two cases end in nullopt: no project model, and settings that yield no provider. A returned
    // choice therefore holds a non-null provider.
    if (!m_model)
        return std::nullopt;
    std::shared_ptr<ModelProvider> provider = m_model->settings().makeProvider();
    if (!provider)
        return std::nullopt;
    return SourceControlModel::ProviderChoice{std::move(provider), m_model->settings().model()};
}
void ProjectSeams::setModel(ProjectModel* model)
{
    m_model = model;
    // Passing null is allowed: it detaches the calls above and below from any model and connects
    // nothing.
    if (!model)
        return;
    // Both signals feed the same argumentless gitChanged, so a listener can't tell which one fired
    // and has to read isGitRepository or gitFiles again.
    connect(&model->gitStatus(), &GitStatus::isRepositoryChanged, this, &ProjectSeams::gitChanged);
    connect(&model->gitStatus(), &GitStatus::filesChanged, this, &ProjectSeams::gitChanged);
}

QHash<QString, GitFileState> ProjectSeams::gitFiles() const
{
    return m_model ? m_model->gitStatus().files() : QHash<QString, GitFileState>();
}

bool ProjectSeams::startMCP()
{
    if (!m_model)
        return false;
    // The true below says only that a model was there to ask; it does not report whether the
    // server came up.
    m_model->startMCP();
    return true;
}

void ProjectSeams::applyExternalMCPAccess()
{
    if (m_model)
        m_model->applyExternalMCPAccess();
}

bool ProjectSeams::presentationActive() const { return m_model && m_model->presentation().isActive(); }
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

// The save waits for the formatting (its server has 15 s) while the window keeps running; a
// second save of the file meanwhile waits for the same formatting.
void ProjectSeams::formatBeforeSave(const QString& path)
{
    if (!m_model)
        return;
    // The shared flag is how saves of one path join: the first inserts it and starts the
    // formatting, a second finds it still false and only waits.
    std::shared_ptr<bool> finished = m_formatting.value(path);
    if (!finished) {
        finished = std::make_shared<bool>(false);
        // Inserted before the formatting starts, so that a callback run at once still finds its
        // entry to remove; the other way round, a finished flag would stay in the table and later
        // saves would skip formatting.
        m_formatting.insert(path, finished);
        const QPointer<ProjectSeams> self(this);
        // The callback owns a share of the flag and guards this object with a QPointer, since it
        // may run after the wait below has given up or the object is gone. Its int result is
        // ignored: any outcome ends the wait.
        wexly::formatBeforeSave(*m_model, path, [self, path, finished](int) {
            *finished = true;
            // Removes the entry only while it is still this formatting's own flag, never one a
            // later save put under the same path.
            if (self && self->m_formatting.value(path) == finished)
                self->m_formatting.remove(path);
        });
    }
    // The loop sleeps until the next event; the ticking timer wakes it to read the clock.
    // (processEvents with a time limit never sleeps, and spun a core for the whole wait.)
    const qint64 until = Clock::system().monotonicMs() + 16000;
    QTimer tick;
    tick.start(20);
    // Events handled here can run arbitrary slots, including another save, so the loop reads only
    // locals and no members.
    while (!*finished && Clock::system().monotonicMs() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
void ProjectSeams::languageServerDidSave(const QString& url, const QString& text)
{
    if (m_model)
        m_model->languageServers().didSave(url, text, DocumentLanguage::detect(url));
}

// The tabs of those languages are made again, so they open in the servers that serve them now.
void ProjectSeams::languageAddonsChanged(const QSet<QString>& languages, const QStringList& servers)
{
    if (!m_model)
        return;
    // The order matters: servers stop first, then their states are forgotten, and only then are
    // tabs reloaded, so that a reopened tab does not meet the old server.
    LanguageServers& languageServers = m_model->languageServers();
    for (const QString& id : servers)
        languageServers.stop(id);
    languageServers.forget(servers);
    if (!languages.isEmpty())
        m_model->tabs().reloadTabs(
            [&languages](const EditorTab& tab) { return languages.contains(DocumentLanguage::detect(tab.url).id); });
}
void ProjectSeams::reloadSnippets()
{
    if (m_model)
        m_model->snippets().reload();
}
void ProjectSeams::askInline()
{
    if (m_model)
        m_model->askInline();
}
// The callers pass the shown board's selection, which the operations read themselves.
void ProjectSeams::beginCommentOnSelection(const QList<QUuid>&)
{
    // The shown board may be absent too, and then nothing happens. The wexly:: prefix reaches the
    // free function; unqualified, the name would find this member instead.
    if (m_model)
        if (BoardModel* board = m_model->boards().boardModel())
            wexly::beginCommentOnSelection(*board);
}
void ProjectSeams::sendSelectionToTerminal(const QList<QUuid>&)
{
    if (m_model)
        m_model->sendSelectionToTerminal();
}
void ProjectSeams::startTour(const QList<QUuid>& ids)
{
    // An empty selection starts nothing. Otherwise the tour is limited to the given nodes, with a
    // fixed, localized request as its prompt.
    if (m_model && !ids.isEmpty())
        m_model->startTour(UIText::l(QStringLiteral("選んだ物について解説して")), TourPlan::Scope::nodes(ids));
}
void ProjectSeams::startPresentation(const QUuid& from)
{
    if (m_model)
        m_model->presentation().start(from, Presentation::Style::fullScreen);
}

void ProjectSeams::exportDeck(const QUuid& deck)
{
    // A fresh id each time keeps two requests for the same deck distinct.
    if (m_model)
        m_model->layout().setExportSheet(WindowLayout::ExportRequest{QUuid::createUuid(), false, deck});
}
std::optional<QString> ProjectSeams::treeFolder(Point windowPoint) const
{
    return m_model ? wexly::treeFolder(*m_model, windowPoint) : std::nullopt;
}
void ProjectSeams::saveBoardItems(const QList<QUuid>& ids, const QString& folder)
{
    if (m_model)
        wexly::saveBoardItems(*m_model, ids, folder);
}
bool ProjectSeams::saveBoardClip(const Clip& clip, const QString& folder)
{
    // False covers both a missing model and a clip the free function declined.
    return m_model && wexly::saveBoardClip(*m_model, clip, folder);
}
std::optional<Asks::Delivery> ProjectSeams::deliver(const QString& text, const BoardNode& node)
{
    return m_model ? m_model->deliver(text, node) : std::nullopt;
}
bool ProjectSeams::retract(const QString& text, const BoardNode& node, const Asks::Delivery& delivery)
{
    return m_model && m_model->retract(text, node, delivery);
}
void ProjectSeams::answerComment(const QUuid& thread)
{
    if (m_model)
        m_model->answerComment(thread);
}

void ProjectSeams::handOffComment(const QUuid& thread)
{
    if (m_model)
        m_model->handOffComment(thread);
}
void ProjectSeams::openCommentSession(const QUuid& thread)
{
    if (m_model)
        m_model->openCommentSession(thread);
}
void ProjectSeams::placeInlineAsAction(const QString& prompt)
{
    if (!m_model)
        return;
    // The prompt has to be set first: placeInlineAsAction takes no argument, so the text reaches
    // it only through the model.
    m_model->setInlinePrompt(prompt);
    m_model->placeInlineAsAction();
}
// The pointer is borrowed from the model and must not be kept beyond the model's life.
SessionsModel* ProjectSeams::sessions() const { return m_model ? &m_model->sessions() : nullptr; }

} // namespace wexly
