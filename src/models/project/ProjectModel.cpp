// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModel.h"

#include "services/completion/SnippetStore.h"

#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "models/project/EditorHandle.h"
#include "models/navigator/FileTreeModel.h"
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModelNavigation.h"
#include "models/project/ProjectModelReplace.h"
#include "models/project/ProjectSeams.h"
#include "models/project/ProjectServices.h"
#include "models/project/SessionRecords.h"
#include "models/sessions/SessionsModel.h"
#include "models/project/UnsavedBackups.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "models/terminals/TerminalsModel.h"
#include "services/ai/ModelProvider.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "services/platform/Clock.h"
#include "services/platform/NotificationCenter.h"
#include "services/platform/Preferences.h"
#include "services/platform/Trash.h"
#include "services/localization/UIText.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "services/project/AIExclusion.h"
#include "services/project/FileTree.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

namespace wexly {

// Builds the window's objects in dependency order: services that need little more than the root,
// then the areas that take references to them, then the hooks through which lower objects call
// back up. The settings are kept by reference, so they must outlive the model. The accessors
// dereference their pointers unchecked, so no step may use an area that a later step makes.
ProjectModel::ProjectModel(Project project, AppSettings& settings, QObject* parent)
    : QObject(parent), m_project(std::move(project)), m_settings(settings), m_defaults(Preferences::standard())
{
    // Read from the member, because the parameter has been moved from by now.
    const QString root = m_project.rootURL;
    m_store = std::make_unique<ProjectStore>(m_project);
    m_terminals = std::make_unique<TerminalsModel>(root, m_defaults);
    m_fileTree = std::make_unique<FileTreeModel>(root, m_defaults, Trash::standard());
    m_references = std::make_unique<FileReferences>(root);
    m_backups = std::make_unique<UnsavedBackups>(root);
    m_localStore = std::make_unique<ProjectLocalStore>(root);

    // Each area is made after the areas it calls; where one needs a later one (the flight back
    // into a card as the editor gives way, a notice on the current board), it emits a signal
    // that the later one answers.
    const ProjectServices services{m_project,     m_settings,   m_defaults,    *m_store,  *m_localStore,
                                   *m_terminals,  *m_fileTree,  *m_references, *m_backups};
    m_gitStatus = std::make_unique<GitStatus>(m_project);
    m_sourceControl = std::make_unique<SourceControlModel>(*m_gitStatus);
    m_seams = std::make_unique<ProjectSeams>();
    m_seams->setModel(this);
    m_sessionRecords = std::make_unique<SessionRecords>(services);
    m_layout = std::make_unique<WindowLayout>(services, *m_seams);
    m_tabs = std::make_unique<EditorTabs>(services, *m_layout, *m_seams);
    m_jumpHistory = std::make_unique<JumpHistory>();
    // The history is made just before this hook, since the hook hands out the model and
    // jumpHistory() dereferences the pointer unchecked.
    m_tabs->beforePositionedOpen = [this] { recordJumpOrigin(*this); };
    m_boards = std::make_unique<ProjectBoards>(services, *m_layout, *m_tabs, *m_sessionRecords, *m_seams);
    m_boards->aiFileWriter = [this](const FileChange& change) { return writeFileFromAI(change); };
    m_presentation = std::make_unique<Presentation>();
    {
        // The two callbacks hold guarded pointers, so they give a null board or do nothing once an
        // area is gone.
        const QPointer<ProjectBoards> boards(m_boards.get());
        const QPointer<WindowLayout> layout(m_layout.get());
        m_presentation->attach(Presentation::Project{
            [boards]() -> BoardModel* { return boards ? boards->boardModel() : nullptr; },
            [layout] {
                if (!layout)
                    return;
                layout->setSurface(Surface::board);
                layout->closePalette();
            },
            root});
        // A show never outlives the board it fits.
        connect(m_boards.get(), &ProjectBoards::boardModelChanged, m_presentation.get(), &Presentation::end);
    }
    sessions().renderBoard = agentRenderFunction();
    m_search = std::make_unique<ProjectSearchModel>(root);
    {
        // Lets the search take text from open tabs that is not on disk yet; without tabs it gets
        // an empty map.
        const QPointer<EditorTabs> tabs(m_tabs.get());
        m_search->unsavedTexts = [tabs] { return tabs ? tabs->unsavedTextsByAbsolutePath() : QHash<QString, QString>(); };
    }

    // Shared by the hooks below. A QPointer is cleared in ~QObject, after the body of
    // ~ProjectModel, so the check covers calls that come once the model is gone; during teardown
    // it is the order of the resets that counts.
    const QPointer<ProjectModel> self(this);
    m_sourceControl->onChanged = [self] {
        if (self)
            self->m_boards->rescanFacts();
    };
    m_sourceControl->missingProviderNotice = [self] {
        return self ? self->m_settings.missingProviderNotice(QStringLiteral("Wexly AI")) : QString();
    };
    m_sourceControl->suggestProvider = [self]() -> std::optional<SourceControlModel::ProviderChoice> {
        if (!self)
            return std::nullopt;
        return self->m_seams->suggestProvider();
    };
    // Answers true, meaning excluded, whenever the path can't be placed: no model, no repository,
    // or a file outside the project.
    m_sourceControl->excludedFromAI = [self](const QString& repositoryPath) {
        if (!self)
            return true;
        // Git paths are relative to the repository root, which may lie above the project root.
        // With the repository at /w and the project at /w/app, "app/src/a.cpp" becomes "src/a.cpp"
        // before it is matched, while "docs/x.md" is outside and excluded.
        const std::optional<GitRepository> repo = self->m_gitStatus->repository();
        const std::optional<QString> relative =
            repo ? FileTree::relativeIfInside(QDir(repo->root).filePath(repositoryPath), self->m_project) : std::nullopt;
        // What lies outside the project is outside what agents may read.
        if (!relative || relative->isEmpty())
            return true;
        // The patterns are fetched anew for each path, with the manifest as it is at that moment.
        return AIExclusion::isExcluded(*relative, AIExclusion::patterns(self->m_project.rootURL, self->m_boards->manifest()));
    };
    m_fileTree->onMove = [self](const QString& from, const QString& to) {
        if (!self)
            return;
        self->m_tabs->pathMoved(from, to);
        self->m_boards->pathMoved(from, to);
    };
    m_fileTree->onDelete = [self](const QString& path) {
        if (self)
            self->m_tabs->pathDeleted(path);
    };
    m_fileTree->onExternalChange = [self](const QStringList& paths) {
        if (!self)
            return;
        self->m_tabs->filesChangedExternally(paths);
        self->m_seams->scheduleGitRefresh(400);
        self->m_boards->rescanFacts();
    };
    m_fileTree->onGitChange = [self] {
        if (self)
            self->m_seams->scheduleGitRefresh(400);
    };
    m_fileTree->onBoardFilesChange = [self](const QStringList& paths) {
        if (self)
            self->m_boards->boardFilesChanged(paths);
    };

    // Process-wide notifications; the connection ends with the model.
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString& name) {
        // The signal carries notifications of other names too; those are ignored here.
        if (name == AppSettings::externalTerminalAccessChanged)
            m_seams->applyExternalMCPAccess();
    });
    // The cast gives null when the process runs on a plain QCoreApplication, and then there is no
    // refresh on activation.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Work done in another program, such as a commit in an outside terminal, shows up once
            // the person returns to the app.
            if (state == Qt::ApplicationActive)
                m_seams->scheduleGitRefresh(100);
        });
    }
    m_terminals->probeAgents();
    // Comes after the areas, because the hooks set there reach the tabs and the seams.
    makeLanguageServers();
    m_snippets = std::make_unique<SnippetStore>(m_project.rootURL);
}

// Meant to run once per model: a second call would add a second addonsChanged connection, and each
// change would then be reported twice.
void ProjectModel::makeLanguageServers()
{
    m_languageServers = std::make_unique<LanguageServers>(m_project.rootURL);
    const QPointer<ProjectModel> self(this);
    m_languageServers->onApplyEdit = [self](const JSONValue& edit) { return self && self->applyServerEdit(edit); };
    m_languageServers->onShowDocument = [self](const QString& url, const std::optional<LSPRange>& selection) {
        if (!self)
            return false;
        // Only the start of the selection is passed on, in the protocol's zero-based numbers: 11:4
        // to 11:9 becomes {11, 4}. Without a selection it stays empty.
        std::optional<std::pair<int, int>> start;
        if (selection)
            start = std::pair{int(selection->start.line), int(selection->start.character)};
        return self->m_tabs->showDocument(QUrl(url), start);
    };
    m_languageServers->onMessage = [self](const QString& label, const QString& message) {
        if (self)
            self->m_tabs->languageServerMessage(label, message);
    };
    // One store serves every model, so each new model replaces the automaticEnabled hook. The hook
    // therefore depends on the settings alone, not on a model that may close earlier. The
    // addonsChanged connection below is added per model and ends with it.
    LanguageAddonStore& store = LanguageAddonStore::shared();
    // The store is the process's; the settings it reads are too.
    store.automaticEnabled = [settings = QPointer<AppSettings>(&m_settings)] {
        // Once the settings are gone the answer is false.
        return settings && settings->languagesFetchAutomatically();
    };
    connect(&store, &LanguageAddonStore::addonsChanged, this,
            [this](const QSet<QString>& languages, const QStringList& servers) {
                m_seams->languageAddonsChanged(languages, servers);
            });
}

bool ProjectModel::applyServerEdit(const JSONValue& edit)
{
    const WorkspaceEditResult result = applyWorkspaceEdits(*this, LanguageServers::flatten(edit));
    // False goes back to the server as "not applied", and no notice is shown.
    if (result.places == 0)
        return false;
    // The arguments fill the placeholders in order, files before places: 2 and 5 read as 2 files,
    // 5 places. The casts give the 64-bit values that %lld stands for.
    m_tabs->showEditorNotice(UIText::l(QStringLiteral("言語サーバーが %lld ファイル %lld か所を変えました（未保存。Ctrl+Z で戻せます）"),
                                       {qint64(result.files), qint64(result.places)}));
    return true;
}

ProjectModel::~ProjectModel()
{
    // The areas go first, the later made before the ones they call; the store then finishes
    // its queue before the other services go. The server goes before the areas its hooks reach.
    m_mcpWaits.clear();
    m_mcpServer.reset();
    m_mcpService.reset();
    // The servers' hooks reach the tabs.
    m_languageServers->stopAll();
    m_languageServers.reset();
    m_search.reset();
    // Ended while the board and layout its callbacks reach still exist. Being gone before the
    // boards, it also gets no boardModelChanged from their teardown.
    m_presentation->end();
    m_presentation.reset();
    // reset() nulls the pointer before deleting the object, so code run by an area's destructor
    // must not come back through that area's accessor.
    m_boards.reset();
    m_tabs.reset();
    m_layout.reset();
    m_sessionRecords.reset();
    m_seams.reset();
    // Was made with a reference to the git status, so it goes first.
    m_sourceControl.reset();
    m_gitStatus.reset();
    // Declared ahead of the other services, the store would be destroyed last by default; this
    // reset moves it before them.
    m_store.reset();
}

// ---- registry

ProjectRegistry& ProjectRegistry::shared()
{
    // Made on first use. The registry has no destructor of its own, so the models are deleted by
    // releaseAll(), not at process exit.
    static ProjectRegistry registry;
    return registry;
}

ProjectModel& ProjectRegistry::model(const Project& project, AppSettings& settings)
{
    // The project's id is the key. When a model exists it is returned as it is, and the settings
    // passed in are ignored.
    if (ProjectModel* existing = m_models.value(project.id()))
        return *existing;
    auto* model = new ProjectModel(project, settings);
    // Inserted before the hook runs, so a hook that asks for the same project gets this model.
    // During the constructor it is not registered yet, and such a call would start a second one.
    m_models.insert(project.id(), model);
    if (m_onMade)
        m_onMade(*model);
    return *model;
}

// A snapshot in no particular order; its pointers dangle after releaseAll().
QList<ProjectModel*> ProjectRegistry::allModels() const { return m_models.values(); }

void ProjectRegistry::releaseAll()
{
    // The table is emptied before the deletions, so code run by a destructor can't find a model
    // that is half gone.
    const QList<ProjectModel*> models = m_models.values();
    m_models.clear();
    qDeleteAll(models);
}

} // namespace wexly
