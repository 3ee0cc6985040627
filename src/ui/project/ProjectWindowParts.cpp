// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ProjectWindowParts.h"

#include "services/platform/Preferences.h"
#include "services/project/RecentProjects.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlideElements.h"
#include "models/git/GitStatus.h"
#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelEditorNotices.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectModelNavigation.h"
#include "models/project/ProjectSeams.h"
#include "models/project/EditorTabs.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/WindowLayout.h"
#include "models/settings/SettingsPage.h"
#include "models/sessions/SessionsModel.h"
#include "models/terminals/TerminalsModel.h"
#include "ui/account/SignInLink.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/comments/CommentsTray.h"
#include "services/completion/SnippetStore.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorPanesHost.h"
#include "ui/editor/SourceEditorView.h"
#include "ui/editor/EditorView.h"
#include "ui/editor/LanguageStatus.h"
#include "ui/start/OriginView.h"
#include "ui/start/StarterDeck.h"
#include "ui/navigator/FileListView.h"
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/ProjectModelReplace.h"
#include "ui/navigator/LocationsView.h"
#include "ui/navigator/NavigatorView.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/palette/CommandPaletteView.h"
#include "ui/palette/FilePicker.h"
#include "ui/palette/ProjectPaletteHost.h"
#include "ui/present/PresentationColumn.h"
#include "ui/present/PresentationWindows.h"
#include "ui/project/AIWorkingEdge.h"
#include "ui/project/ExportSheet.h"
#include "ui/project/HistorySheet.h"
#include "ui/project/FileDropBadge.h"
#include "ui/project/HelpCapsule.h"
#include "ui/project/MorphGhost.h"
#include "ui/project/ProjectSettingsSheet.h"
#include "ui/project/SurfaceToggle.h"
#include "ui/project/TerminalCapsule.h"
#include "ui/project/UpdateBand.h"
#include "ui/project/WorkingDot.h"
#include "ui/scm/ConflictView.h"
#include "ui/scm/GitDiffView.h"
#include "ui/scm/SourceControlView.h"
#include "ui/sessions/SessionsPanelView.h"
#include "ui/stage/StageLayers.h"
#include "ui/terminal/TerminalPanelView.h"
#include "ui/terminal/TerminalToggle.h"
#include "ui/tours/TourButton.h"
#include "ui/tours/VoiceSettings.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <limits>

namespace wexly {

namespace {

// The live panes tell the window's servers of their documents; the chip follows the active tab.
void connectLanguageServers(ProjectModel& model, EditorView& editor)
{
    // The reference is used while wiring here; the callbacks below keep a QPointer instead,
    // because the panes can call them later, when the servers may already be destroyed.
    LanguageServers& servers = model.languageServers();
    const QPointer<LanguageServers> client(&servers);
    EditorPanesHost& panes = editor.panes();
    panes.languageServers = &servers;
    // The early return skips the add-on store as well, so a document opened after the servers are
    // gone triggers no add-on work either.
    panes.didOpen = [client](const QString& url, const QString& text, const DocumentLanguage& language) {
        if (!client)
            return;
        client->didOpen(url, text, language);
        LanguageAddonStore::shared().ensure(language);
    };
    panes.didChange = [client](const QString& url, const QString& text, const DocumentLanguage& language,
                               const std::optional<TextChangeSpan>& span) {
        if (client)
            client->didChange(url, text, language, span);
    };
    panes.didClose = [client](const QString& url, const DocumentLanguage& language) {
        if (client)
            client->didClose(url, language);
    };
    // The answer comes through `done`, so it has to be called on both paths. Without servers the
    // caller gets an empty list at once instead of waiting for a reply that would not come.
    panes.definitions = [client](const QString& url, const DocumentLanguage& language, LSPPosition position,
                                 std::function<void(QList<LSPLocation>)> done) {
        if (client)
            client->definition(url, language, position, std::move(done));
        else
            done({});
    };
    // A file without an entry and a window without servers give the same result, an empty list, so
    // the caller needs no separate case for either.
    panes.diagnosticsOf = [client](const QString& url) {
        return client ? client->diagnostics().value(url) : QList<LSPDiagnostic>();
    };
    // The panes are the connection's context object, so Qt drops the connection when they are
    // destroyed and the raw pointer in the lambda is not used after that.
    QObject::connect(&servers, &LanguageServers::diagnosticsChanged, &panes, [p = &panes] { p->refreshUnderlines(); });
    // The git marks read HEAD through the project's git state and follow its changes.
    const QPointer<GitStatus> git(&model.gitStatus());
    // Without git state the callback still answers, with nullopt, which is distinct from a file
    // whose text at HEAD is an empty string.
    panes.headText = [git](const QString& path, std::function<void(std::optional<QString>)> done) {
        if (git)
            git->headText(path, std::move(done));
        else
            done(std::nullopt);
    };
    QObject::connect(git.data(), &GitStatus::versionChanged, &panes, [p = &panes] { p->refreshGitMarks(); });
    auto* chip = new LanguageStatus(servers, LanguageAddonStore::shared());
    chip->setObjectName(QStringLiteral("editor.languageStatus"));
    editor.setStatusChip(chip);
    EditorTabs& tabs = model.tabs();
    // Reads the active tab afresh on each call instead of taking it from a signal's arguments, so
    // one function serves both signals and the first call below. With no active tab the chip's
    // path is cleared.
    const auto follow = [chip, &tabs] {
        const std::optional<EditorTab> active = tabs.activeTab();
        chip->setPath(active ? std::optional(active->url) : std::nullopt);
    };
    // The chip is the context of both connections, so they end with it and `follow` does not run
    // on a deleted chip.
    QObject::connect(&tabs, &EditorTabs::activeTabPathChanged, chip, follow);
    QObject::connect(&tabs, &EditorTabs::tabsChanged, chip, follow);
    // The signals report later changes only; this call gives the chip the tab that is already
    // active when the editor is built, which can be well after the window opened.
    follow();

    // Completion asks the document's server, after sending it the current text, and offers the
    // project's snippets.
    SnippetStore* snippets = &model.snippets();
    // Stored now and run later, once per editor support object it is handed. The function's own
    // reference parameters are not captured, only the guarded client and the snippet store's
    // address.
    panes.prepareCompletion = [client, snippets](EditorLanguageSupport& support) {
        support.snippets = snippets;
        support.useCompletionServer(client);
    };
}

} // namespace

ProjectWindowParts::ProjectWindowParts() = default;
// Defined here, where ProjectPaletteHost.h is included: the header only forward-declares
// PaletteHost, and a unique_ptr needs the complete type to delete what it holds.
ProjectWindowParts::~ProjectWindowParts() = default;

// Sets the model and the palette host together, so a non-null `m_model` means there is a host too;
// makeReal() relies on this when it dereferences the host. Attaching the same model again keeps
// the existing host, while another model replaces it.
void ProjectWindowParts::attach(ProjectModel& model)
{
    if (m_model == &model)
        return;
    m_model = &model;
    m_paletteHost = std::make_unique<ProjectPaletteHost>(model);
}

int ProjectWindowParts::terminalTabCount() const { return m_model ? int(m_model->terminals().tabs().size()) : 0; }

// Without a model the list is empty, which sessionActivity() turns into neither busy nor waiting,
// so the window shows no activity edge.
QList<SessionState> ProjectWindowParts::sessionStates() const
{
    QList<SessionState> states;
    if (m_model)
        for (const Session& session : m_model->sessions().sessions())
            states.append(session.state);
    return states;
}

SessionState ProjectWindowParts::currentSessionState() const
{
    // Two cases end up as idle: no model attached, and a model whose sessions have no current one.
    const std::optional<Session> current = m_model ? m_model->sessions().current() : std::nullopt;
    return current ? current->state : SessionState::idle;
}

std::optional<QString> ProjectWindowParts::restoredNotice() const
{
    return m_model ? m_model->tabs().restoredNotice() : std::nullopt;
}

void ProjectWindowParts::clearRestoredNotice()
{
    if (m_model)
        m_model->tabs().setRestoredNotice(std::nullopt);
}

int ProjectWindowParts::unseenPlacements() const { return m_model ? m_model->boards().unseenPlacements() : 0; }

void ProjectWindowParts::prefillComposer(const QString& text)
{
    if (!m_model)
        return;
    m_model->sessions().setPrefill(text);
    // A fresh id makes each request differ from the one before, so prefilling the same text twice
    // still yields two distinct focus requests. The text is set first, so it is in place when the
    // request goes out.
    m_model->sessions().setFocusRequest(QUuid::createUuid());
}

void ProjectWindowParts::placeFirstSlide()
{
    // The board can be missing even with a model attached, and then nothing is placed. The slide
    // is centred on the part of the board the canvas reports, not on the board's origin.
    BoardModel* board = m_model ? m_model->boards().boardModel() : nullptr;
    if (board)
        (void)addSlide(*board, SlideSize::wide, board->canvasBoardRect().center());
}

bool ProjectWindowParts::updatePending() const { return UpdateBand::isShown(AppUpdater::shared()); }

// This needs a model, unlike updatePending(), which asks the shared updater and works before
// attach().
bool ProjectWindowParts::startPanelShown() const { return m_model && OriginView::isShown(*m_model); }

// Wraps makeReal() so that the result is never null. The window sets attributes on the new widget
// and shows it without checking, so a piece that has nothing to show becomes an empty widget here.
QWidget* ProjectWindowParts::make(Piece piece, QWidget* parent, bool waiting)
{
    QWidget* widget = makeReal(piece, parent, waiting);
    if (!widget)
        widget = new QWidget(parent);
    // A view that named itself keeps its name; the piece's name fills in for placeholders and for
    // views that set none.
    if (widget->objectName().isEmpty())
        widget->setObjectName(name(piece));
    return widget;
}

namespace {

// The start panel's deck in the sessions panel's empty state, searching its prompt.
QWidget* sessionsStarterDeck(ProjectModel& model, const QString& query, const std::function<void()>& openSettings,
                             QWidget* parent)
{
    auto* deck = new StarterDeck(model, StarterDeckRules::Style::panel, parent);
    deck->setOpenSettings(openSettings);
    deck->setQuery(query);
    return deck;
}

} // namespace

// Returns null when the piece cannot be built, and make() then supplies the placeholder. The work
// is split into two switches: pieces that need no model come first, then the null check, then
// those that use `model`.
QWidget* ProjectWindowParts::makeReal(Piece piece, QWidget* parent, bool waiting)
{
    switch (piece) {
    case Piece::activityEdge: return new AIWorkingEdge(waiting, parent);
    case Piece::workingDot: return new WorkingDot(waiting, parent);
    case Piece::updateBand:
        // The pending update is read again here, so the band is built from the updater's value at
        // this moment even if it changed after the window decided to show one.
        if (const std::optional<AppUpdater::Pending>& pending = AppUpdater::shared().pending())
            return new UpdateBand(*pending, m_releaseNotes, parent);
        return nullptr;
    default: break;
    }
    // The rest show the model's state; without a model, or without that state, a placeholder.
    if (!m_model)
        return nullptr;
    ProjectModel& model = *m_model;
    switch (piece) {
    case Piece::palette:
        // The mode is fixed at construction only for a new palette; when it changes while the
        // palette is open, the window calls setMode() on the existing view instead.
        if (model.layout().paletteMode())
            return new CommandPaletteView(model.layout(), *m_paletteHost, *model.layout().paletteMode(), parent);
        return nullptr;
    case Piece::morphGhost:
        // A ghost belongs to one morph, identified by its id. The window drops the ghost and asks
        // for another when the id changes.
        if (const std::optional<WindowLayout::Morph>& morph = model.layout().morph())
            return new MorphGhost(*morph, MorphGhost::clearing(model.layout(), morph->id), parent);
        return nullptr;
    case Piece::fileDropBadge:
        // Both conditions matter: there may be no board, or a board over which no file is being
        // dragged. Later pointer moves reach the badge through setHover(), without a new one being
        // made.
        if (const BoardModel* board = model.boards().boardModel(); board && board->fileDropHover())
            return new FileDropBadge(*board->fileDropHover(), parent);
        return nullptr;
    case Piece::settingsSheet: return new ProjectSettingsSheet(model, parent);
    case Piece::exportSheet:
        if (const std::optional<WindowLayout::ExportRequest>& request = model.layout().exportSheet())
            return new ExportSheet(model, *request, parent);
        return nullptr;
    case Piece::historySheet: return new HistorySheet(model, parent);
    case Piece::commentsTray: return new CommentsTray(model.boards(), parent);
    case Piece::tourButton:
        // The voice page offers the account's sign-in, which lives above the tour views.
        VoiceSettings::setSignInLink([] { return SignInLink::needed(); },
                                     [](const QFont& font, QWidget* parent) -> QWidget* { return new SignInLink(parent, font); });
        return new TourButton(model, parent);
    case Piece::slideShow: return new PresentationColumn(model, parent);
    case Piece::canvas: {
        // This hook is shared by all windows and set again for each canvas. That does no harm
        // because the lambda captures nothing and gets its project as an argument; capturing this
        // window's model would send other windows' pickers to the wrong project.
        ChromeParts::shared().filePicker = [](ProjectModel& project) -> QWidget* { return new FilePicker(project); };
        auto* canvas = new BoardCanvasView(model, stageLayers(), parent);
        // Captures this object, so it must outlive the canvas. The window view holds it by
        // shared_ptr and deletes its layers in its destructor, before its members go.
        canvas->setOpenSettingsPage([this](const QString& page) { openSettingsPage(page); });
        // Every way into a show finds the canvas's windows.
        PresentationWindows::of(model, *canvas);
        return canvas;
    }
    case Piece::terminalPanel: {
        // The window passes a null parent for this piece and hands the panel to the BottomPanel
        // that frames it; the navigator and the sessions panel are wrapped in a FloatingPanel the
        // same way.
        auto* panel = new TerminalPanelView(model, parent);
        panel->setOpenSettings([this] { openSettingsPage(toString(SettingsPage::integrations)); });
        return panel;
    }
    case Piece::terminalToggle: return new TerminalToggle(model, parent);
    case Piece::navigator: {
        // The callbacks below outlive this call, so they copy this pointer; a model is a QObject
        // and cannot be captured by value.
        ProjectModel* owner = &model;
        // The values are matched by position. The three page makers (source control, references,
        // problems) have the same signature, so swapping two of them would still compile and open
        // the wrong page.
        NavigatorContext context{model.fileTree(), model.tabs(), model.layout(), model.boards(), model.references(),
                                 [owner](const QString& path) { return owner->gitStatus().state(path); },
                                 [owner](const QString& folder) { return owner->gitStatus().changedFolders().contains(folder); },
                                 [owner](const QString& path) { showDiff(*owner, path); },
                                 [owner](QWidget* page) -> QWidget* { return new SourceControlView(*owner, page); },
                                 &model.search(),
                                 [owner](const QList<ProjectSearch::Match>& matches) { replaceMatches(*owner, matches); },
                                 &model.gitStatus(), &model.sourceControl(), [this] { openSettingsPage(QString()); },
                                 [] { return RecentProjects::load(Preferences::standard()); },
                                 [this](const Project& project) { openProject(project); },
                                 [this] { openWindow(QStringLiteral("home")); },
                                 [owner](QWidget* page) -> QWidget* { return new ReferencesView(*owner, page); },
                                 [owner](QWidget* page) -> QWidget* { return new ProblemsView(*owner, page); },
                                 [this] { openSettingsPage(toString(SettingsPage::account)); }};
        auto* navigator = new NavigatorView(std::move(context), parent);
        // The tree's marks follow git's answers.
        const auto repaint = [list = navigator->fileList()] { list->viewport()->update(); };
        // Each of the three signals can change a mark on its own: a file's state, the set of
        // changed folders, or whether the folder is a repository at all. A repaint is enough,
        // since the navigator gets git state through callbacks, not as a copy.
        QObject::connect(&model.gitStatus(), &GitStatus::filesChanged, navigator, repaint);
        QObject::connect(&model.gitStatus(), &GitStatus::changedFoldersChanged, navigator, repaint);
        QObject::connect(&model.gitStatus(), &GitStatus::isRepositoryChanged, navigator, repaint);
        return navigator;
    }
    case Piece::editor: {
        auto* editor = new EditorView(model, parent);
        editor->setTopRowControls({new HelpCapsule(*this), new SurfaceToggle(model.layout(), *this),
                                   new TerminalCapsule(model, *this)});
        // Runs once for each editor built. The window keeps its one editor for life, so the
        // servers and git state do not gather repeated connections.
        connectLanguageServers(model, *editor);
        ProjectModel* owner = &model;
        // Called later, when the editor needs an overlay, so the path is a parameter. Unlike
        // make(), it returns null for a kind it does not know, with no placeholder.
        editor->makeOverlay = [owner](EditorView::Overlay overlay, const QString& path, QWidget* parent) -> QWidget* {
            switch (overlay) {
            case EditorView::Overlay::gitDiff: {
                auto* view = new GitDiffView(*owner, path, parent);
                view->goToLine = [owner](int line) { goTo(*owner, line, 1, 0); };
                return view;
            }
            case EditorView::Overlay::conflict: return new ConflictView(*owner, path, parent);
            default: return nullptr;
            }
        };
        return editor;
    }
    case Piece::sessionsPanel: {
        SessionsPanelView::setStarterDeckMaker(sessionsStarterDeck);
        auto* panel = new SessionsPanelView(model, parent);
        panel->setOpenSettings([this] { openSettingsPage(QStringLiteral("ai")); });
        // Passed as a function and not as a bool, so each call reads the board's state at that
        // time. It goes through the virtual startPanelShown(), so a subclass's answer counts here
        // too.
        panel->setStartPanelShown([this] { return startPanelShown(); });
        return panel;
    }
    default: return nullptr;
    }
}

QString ProjectWindowParts::name(Piece piece)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added piece without a name. The empty string after the switch covers values outside the
    // enum.
    switch (piece) {
    case Piece::canvas: return QStringLiteral("canvas");
    case Piece::editor: return QStringLiteral("editor");
    case Piece::navigator: return QStringLiteral("navigator");
    case Piece::sessionsPanel: return QStringLiteral("sessionsPanel");
    case Piece::terminalPanel: return QStringLiteral("terminalPanel");
    case Piece::slideShow: return QStringLiteral("slideShow");
    case Piece::palette: return QStringLiteral("palette");
    case Piece::morphGhost: return QStringLiteral("morphGhost");
    case Piece::fileDropBadge: return QStringLiteral("fileDropBadge");
    case Piece::updateBand: return QStringLiteral("updateBand");
    case Piece::activityEdge: return QStringLiteral("activityEdge");
    case Piece::workingDot: return QStringLiteral("workingDot");
    case Piece::settingsSheet: return QStringLiteral("settingsSheet");
    case Piece::exportSheet: return QStringLiteral("exportSheet");
    case Piece::historySheet: return QStringLiteral("historySheet");
    case Piece::tourButton: return QStringLiteral("tourButton");
    case Piece::commentsTray: return QStringLiteral("commentsTray");
    case Piece::terminalToggle: return QStringLiteral("terminalToggle");
    }
    return {};
}

// Running outweighs waiting. For {idle, waiting} the result is busy and waiting; for {running,
// waiting} it is busy but not waiting; for {idle} or an empty list both are false.
SessionActivity sessionActivity(const QList<SessionState>& states)
{
    const bool running = states.contains(SessionState::running);
    const bool busy = running || states.contains(SessionState::waiting);
    return {busy, busy && !running};
}

void ProjectWindowParts::startPresentation(std::optional<QUuid> from, ShowStyle style)
{
    // An empty `from` is passed on unchanged, leaving the choice of the starting point to the
    // presentation. Any style other than windowed starts in full screen.
    if (m_model)
        m_model->presentation().start(from, style == ShowStyle::windowed ? Presentation::Style::windowed
                                                                         : Presentation::Style::fullScreen);
}

} // namespace wexly
