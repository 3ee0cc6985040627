// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TessaryApp.h"

#include "app/AppDelegate.h"
#include "models/project/EditorTabs.h"
#include "ui/editor/UnsavedPrompt.h"
#include "app/AppLinks.h"
#include "app/AppMenuBar.h"
#include "app/LaunchChannel.h"
#include "app/QuitSignals.h"
#include "app/harness/DebugSnapshot.h"
#include "app/harness/HarnessOptions.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "models/settings/AppSettings.h"
#include "services/ai/AgentScript.h"
#include "services/ai/AnthropicProvider.h"
#include "services/ai/MockProvider.h"
#include "services/editor/EmmetScriptHost.h"
#include "services/account/CloudAccount.h"
#include "services/images/BoardImageCache.h"
#include "services/localization/UIText.h"
#include "services/lsp/LanguageAddonCatalog.h"
#include "services/platform/AppRelauncher.h"
#include "services/platform/Preferences.h"
#include "services/platform/StartupWork.h"
#include "services/platform/TraceLog.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/account/IssueReportView.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/BoardImageCapture.h"
#include "ui/slides/DeckPDF.h"
#include "ui/design/Button.h"
#include "ui/design/Environment.h"
#include "ui/design/FocusRing.h"
#include "ui/design/PerfFlags.h"
#include "ui/home/FolderChooser.h"
#include "ui/home/HomeWindow.h"
#include "ui/project/ProjectWindow.h"
#include "ui/project/ProjectWindowParts.h"
#include "ui/project/WindowGeometry.h"

#include <algorithm>
#include <utility>
#include <QtNetwork/QHostAddress>
#include "ui/settings/ProjectFrontmost.h"
#include "ui/settings/SettingsWindow.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace wexly {

namespace {
AppDelegate::TerminateReply askAboutUnsaved(TessaryApp& app, const QList<ProjectModel*>& models);
bool askAboutCopies(const QStringList& projects);
} // namespace

namespace {

// The scripted calls of --agent-script, each written to the trace log with the quick start its
// request begins from, so that scripts see what the agent was asked.
class LoggedCalls final : public ModelProvider {
public:
    explicit LoggedCalls(std::shared_ptr<ModelProvider> calls) : m_calls(std::move(calls)) {}
    QString name() const override { return m_calls->name(); }
    std::unique_ptr<ModelStream> stream(const ModelRequest& request) override
    {
        static const QRegularExpression begun(QStringLiteral("クイックスタートの「([^」\\n]*)」から始まった"));
        const QRegularExpressionMatch match = begun.match(request.system);
        TraceLog::log(QStringLiteral("[agent-call] starter=%1\n")
                          .arg(match.hasMatch() ? match.captured(1) : QStringLiteral("none")));
        return m_calls->stream(request);
    }

private:
    std::shared_ptr<ModelProvider> m_calls;
};

TessaryApp* s_instance = nullptr;

// The edit keys that text inputs claim for themselves; they go through the menu instead.
bool isRoutedEditKey(const QKeyEvent& event)
{
    static const QList<QKeySequence> keys{
        QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
        QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_C),
        QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_A),
    };
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    return keys.contains(QKeySequence(QKeyCombination(modifiers, Qt::Key(event.key()))));
}

// The project window's parts with the application's own windows behind them.
class AppWindowParts final : public ProjectWindowParts {
public:
    explicit AppWindowParts(TessaryApp& app) : m_app(app) {}
    // No page: the one the window showed last.
    void openSettingsPage(const QString& page) override
    {
        m_app.openSettings(page.isEmpty() ? std::nullopt : std::optional<QString>(page));
    }
    void openProject(const Project& project) override { m_app.openWindow(project); }
    void openWindow(const QString& id) override { m_app.openWindow(id); }
    void setReportTopic(const QString& topic) override { m_app.setReportTopic(topic); }
    void openSite(const QString& path) override { AppLinks::open(AppLinks::site(path)); }
    QWidget* make(Piece piece, QWidget* parent, bool waiting = false) override
    {
        QWidget* made = ProjectWindowParts::make(piece, parent, waiting);
        // The project model draws board pictures with the window's canvas.
        if (auto* canvas = qobject_cast<BoardCanvasView*>(made)) {
            BoardImageCapture::install(*canvas);
            DeckPDF::install(canvas->model());
        }
        return made;
    }

private:
    TessaryApp& m_app;
};

} // namespace

const QList<TessaryApp::Scene>& TessaryApp::scenes()
{
    static const QList<Scene> all{
        {QStringLiteral("home"), QString(), QSize(880, 560), QSize(720, 480), false},
        {QStringLiteral("project"), QString(), QSize(1440, 900), QSize(960, 600), false},
        {QStringLiteral("report"), QStringLiteral("お問い合わせ"), QSize(), QSize(), true},
        {QStringLiteral("settings"), QStringLiteral("設定"), QSize(900, 620), QSize(820, 560), true},
    };
    return all;
}

const TessaryApp::Scene& TessaryApp::scene(const QString& id)
{
    for (const Scene& s : scenes())
        if (s.id == id)
            return s;
    return scenes().first();
}

TessaryApp::TessaryApp(const QStringList& arguments, Options options)
    : m_arguments(arguments), m_options(options)
{
    s_instance = this;
    QApplication::setQuitOnLastWindowClosed(false);
    Preferences::standard().registerDefaults(
        JSONObject{{QStringLiteral("NSApplicationCrashOnExceptions"), JSONValue(true)}});
    if (m_arguments.contains(QStringLiteral("--fresh-layout")))
        prepareFreshLayout();
    BoardImageCache::setTiersPinned(PerfFlags::parse(m_arguments).contains(QStringLiteral("pdfTiers")));

    installAgentScript();
    // Before the first project makes the add-on store, which reads the catalogue once.
    if (const std::optional<QString> catalog = HarnessOptions::read(m_arguments).addonCatalog)
        LanguageAddonCatalog::setBundledFolderForTesting(*catalog);
    // Emmet's host comes once the first window has painted; its library loads on the host's
    // thread when the first editor that expands abbreviations opens.
    StartupWork::later([] { EmmetScriptHost::install(); });
    m_delegate = std::make_unique<AppDelegate>(*this, m_arguments);
    m_delegate->unsavedPrompt = [this](const QList<ProjectModel*>& models) { return askAboutUnsaved(*this, models); };
    m_delegate->copyPrompt = [](const QStringList& projects) { return askAboutCopies(projects); };
    AppRelauncher::setQuitRequest([this] { terminate(); });
    AppRelauncher::setRelaunchArguments([this] { return relaunchArguments(); });

    qApp->installEventFilter(this);
    FocusRing::install();
    clickFocusedButtonsOnReturn();
    // The settings window follows the project window activated last.
    ProjectFrontmost::track();
    connect(qApp, &QApplication::focusChanged, this, &TessaryApp::updateFocus);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TessaryApp::updateFocus);
    // A quit that did not come through terminate() still writes everything.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_channel)
            m_channel->hold();
        if (!m_willTerminateDone) {
            m_willTerminateDone = true;
            m_delegate->applicationWillTerminate();
        }
    });
}

TessaryApp::~TessaryApp()
{
    qApp->removeEventFilter(this);
    for (const auto& window : std::as_const(m_projects))
        delete window.data();
    for (const auto& window : std::as_const(m_singles))
        delete window.data();
    for (const auto& window : std::as_const(m_homes))
        delete window.data();
    // The models hold references to this app's settings, which go with it.
    watch(nullptr);
    m_focused = nullptr;
    ProjectRegistry::shared().releaseAll();
    // Every board and store is written and closed: a start waiting on the channel may read them.
    if (m_channel)
        m_channel->close();
    if (WexlyAccount::shared() == m_account.get())
        WexlyAccount::setShared(nullptr);
    EmmetEngine::shared().setScript(nullptr);
    AppRelauncher::setQuitRequest({});
    AppRelauncher::setRelaunchArguments({});
    if (s_instance == this)
        s_instance = nullptr;
}

TessaryApp* TessaryApp::instance() { return s_instance; }

QStringList TessaryApp::relaunchArguments() const
{
    // A scripted run keeps its own options; otherwise the next process comes back to the
    // project window frontmost now (a new language is chosen in settings opened from one).
    if (QStringList carried = HarnessOptions::carried(m_arguments); !carried.isEmpty())
        return carried;
    if (ProjectModel* front = ProjectFrontmost::frontmost(ProjectRegistry::shared()))
        return {QStringLiteral("--project"), front->project().rootURL};
    return {};
}

void TessaryApp::installAgentScript()
{
    const HarnessOptions options = HarnessOptions::read(m_arguments);
    if (options.messagesEndpoint) {
        // Only this machine: the stored key goes nowhere else in the clear.
        const QUrl endpoint(*options.messagesEndpoint);
        if (endpoint.scheme() != u"http" || !QHostAddress(endpoint.host()).isLoopback()) {
            TraceLog::trace(u"harness", [] { return QStringLiteral("--messages-endpoint takes http on a loopback address"); });
            return;
        }
        const auto provider = std::make_shared<AnthropicProvider>(AnthropicProvider::Auth::storedAPIKey(AppSettings::apiKeyAccount), endpoint);
        ProjectRegistry::shared().setOnMade([provider](ProjectModel& model) { model.sessions().setProviderOverride(provider); });
        return;
    }
    const std::optional<QString> path = options.agentScript;
    if (!path)
        return;
    QFile file(*path);
    const auto scripts = file.open(QIODevice::ReadOnly)
        ? AgentScript::read(file.read(64 * 1024 * 1024))
        : Expected<QList<QList<ModelEvent>>, QString>(unexpected(QStringLiteral("The agent script cannot be read: ") + *path));
    if (!scripts) {
        TraceLog::trace(u"harness", [message = scripts.error()] { return message; });
        return;
    }
    // One provider for all projects: the calls are played in the order they are made.
    const auto provider = std::make_shared<LoggedCalls>(std::make_shared<MockProvider>(*scripts));
    ProjectRegistry::shared().setOnMade([provider](ProjectModel& model) { model.sessions().setProviderOverride(provider); });
}

void TessaryApp::prepareFreshLayout()
{
    // Throw-away stores live in the private per-user folder, never in the shared temporary one.
    TraceLog::freshDevFolder(QStringLiteral("tsry-dev-backups"));
    if (const auto local = TraceLog::freshDevFolder(QStringLiteral("tsry-dev-local"))) {
        ProjectLocalStore::setRootOverride(*local);
    } else {
        ProjectLocalStore::useFreshRootOverride();
    }
}

bool TessaryApp::launch()
{
    // Before anything can see this start (its socket): a signal from then on quits cleanly.
    if (m_options.handleSignals)
        QuitSignals::install([this] { terminateBySignal(); });
    const LaunchRequest request = LaunchRequest::fromArguments(m_arguments);
    if (m_options.singleInstance) {
        m_channel = std::make_unique<LaunchChannel>();
        switch (m_channel->start(request, LaunchChannel::socketPath(), QuitSignals::descriptor())) {
        case LaunchChannel::Outcome::handedOver:
        case LaunchChannel::Outcome::interrupted:
            m_launchExitCode = 0;
            return false;
        // Without a channel this start could be a second owner of a project another one has
        // open: it said why, and opens nothing.
        case LaunchChannel::Outcome::gaveUp:
        case LaunchChannel::Outcome::unavailable:
            m_launchExitCode = 1;
            return false;
        case LaunchChannel::Outcome::listening:
            break;
        }
        m_channel->onRequest = [this](const LaunchRequest& r) { handle(r); };
    }

    m_delegate->applicationWillFinishLaunching();
    startAccount();
    settings();
    if (request.project) {
        // The folder's window comes on screen first and takes "--project" itself. The home
        // window waits for the first frame, and is not made at all when the scripted run has
        // closed the launch's other windows by then, as it would have closed this one.
        openWindow(Project{*request.project});
        StartupWork::later([app = QPointer<TessaryApp>(this)] {
            if (app && !(app->runScriptedActions && DebugSnapshot::scriptedRan()))
                app->openHomeBehind();
        });
    } else {
        // The home window is presented at launch; as it appears it takes "--project".
        openWindow(QStringLiteral("home"));
    }
    m_delegate->applicationDidFinishLaunching();
    if (request.url)
        m_delegate->open({*request.url});
    return true;
}

void TessaryApp::startAccount()
{
    m_account = std::make_unique<CloudAccount>(WexlyServer::current());
    WexlyAccount::setShared(m_account.get());
    m_delegate->receiveAuthCallback = [this](const QUrl& url) { m_account->receiveAuthCallback(url); };
    // The browser handed the sign-in back: the window the person signed in from comes forward.
    connect(m_account.get(), &CloudAccount::callbackTaken, this, [] {
        if (QWidget* window = QApplication::activeWindow()) {
            window->raise();
            return;
        }
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && AppMenuBar::of(window)) {
                window->raise();
                window->activateWindow();
                return;
            }
    });
    // Coming back to the application fetches the account record when it is older than 5 minutes.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_account->wantsRefresh())
            m_account->refresh();
    });
}

AppSettings& TessaryApp::settings()
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (!m_settings) {
        m_settings = std::make_unique<AppSettings>();
        connect(m_settings.get(), &AppSettings::glassStyleChanged, this, &TessaryApp::applyGlassStyle);
    }
    return *m_settings;
}

void TessaryApp::adopt(QWidget* window, const Scene& scene)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!scene.title.isEmpty())
        window->setWindowTitle(UIText::l(scene.title));
    if (!scene.minimumSize.isEmpty())
        window->setMinimumSize(scene.minimumSize);
    if (!scene.defaultSize.isEmpty())
        window->resize(scene.defaultSize);
    AppMenuBar::install(window, [this] { return commandContext(); });
    // Without a window there is no menu bar on Linux, so the last one closing brings the
    // home window back; checked once the closing is over, as another may be opening.
    connect(window, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, &TessaryApp::showHomeWithoutWindows);
    });
}

void TessaryApp::fitToScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect fitted = WindowGeometry::fittedFrame(window->geometry(), window->minimumSize(), screen->availableGeometry());
    // A window with no place of its own yet keeps leaving its place to the window system.
    if (window->testAttribute(Qt::WA_Moved))
        window->setGeometry(fitted);
    else
        window->resize(fitted.size());
}

void TessaryApp::showHomeWithoutWindows()
{
    if (m_quitting || m_willTerminateDone || QCoreApplication::closingDown())
        return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && AppMenuBar::of(window))
            return;
    openWindow(QStringLiteral("home"));
}

QWidget* TessaryApp::openHomeBehind()
{
    // The window system may not have told of the project window's activation yet.
    QPointer<QWidget> front = QApplication::activeWindow();
    if (const QList<ProjectWindow*> windows = projectWindows(); !front && !windows.isEmpty())
        front = windows.last();
    QWidget* home = openHome(!front);
    if (!home || !front || front == home)
        return home;
    // Stacked below, and never asking for the keyboard: an X server without a window manager
    // would hand it over when the window maps, after anything done here.
    home->lower();
    front->raise();
    front->activateWindow();
    return home;
}

QWidget* TessaryApp::openHome(bool activate)
{
    if (!m_chooser)
        m_chooser = std::make_unique<DialogFolderChooser>();
    auto* window = new HomeWindow(settings(), Preferences::standard(), *m_chooser, [] { AppRelauncher::relaunch(); });
    window->setLaunch(m_arguments, &m_launchState);
    connect(window, &HomeWindow::openProject, this, [this](const Project& project) { openWindow(project); });
    connect(window, &HomeWindow::documentationRequested, this, [] { AppLinks::open(AppLinks::docs()); });
    connect(window, &HomeWindow::settingsRequested, this, [this] { openSettings(std::nullopt); });
    adopt(window, scene(QStringLiteral("home")));
    m_homes.append(window);
    window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    window->show();
    if (activate)
        window->activateWindow();
    return window;
}

QWidget* TessaryApp::openWindow(const QString& id)
{
    if (id == QStringLiteral("home"))
        return openHome(true);
    if (id != QStringLiteral("report") && id != QStringLiteral("settings"))
        return nullptr;
    if (QWidget* open = m_singles.value(id)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    if (id == QStringLiteral("settings")) {
        auto* window = new SettingsWindow(settings());
        adopt(window, scene(id));
        m_singles.insert(id, window);
        window->show();
        window->activateWindow();
        return window;
    }
    auto* window = new QWidget;
    window->setObjectName(id + QStringLiteral("Window"));
    window->setProperty("openingTopic", m_reportTopic);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The contact window takes exactly its content's size.
    if (scene(id).defaultSize.isEmpty())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    IssueReportView::setOpeningTopic(m_reportTopic == u"question" ? IssueReportView::Topic::question : IssueReportView::Topic::bug);
    auto* form = new IssueReportView(window);
    layout->addWidget(form);
    connect(form, &IssueReportView::closeRequested, window, &QWidget::close);
    adopt(window, scene(id));
    m_singles.insert(id, window);
    window->show();
    window->activateWindow();
    return window;
}

ProjectWindow* TessaryApp::openWindow(const Project& project)
{
    if (ProjectWindow* open = m_projects.value(project.id())) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    ProjectModel& model = ProjectRegistry::shared().model(project, settings());
    auto parts = std::make_shared<AppWindowParts>(*this);
    parts->setReleaseNotes(AppLinks::releaseNotes());
    auto* window = new ProjectWindow(model, std::move(parts));
    adopt(window, scene(QStringLiteral("project")));
    setGlassStyle(window, settings().glassStyle());
    window->afterFirstLoad = [this](ProjectWindow& w) {
        if (runScriptedActions)
            runScriptedActions(w);
        DebugSnapshot::scheduleIfRequested(2.5);
        m_releaseAfterPaint = StartupWork::held();
    };
    connect(window, &ProjectWindow::appeared, this, [this, window] {
        // A window already showing the requested project takes the request without a second window.
        LaunchRouter::openIfRequested(m_launchState, window->model().project(),
                                      [this](const Project& requested) { openWindow(requested); }, m_arguments);
    });
    m_projects.insert(project.id(), window);
    fitToScreen(window);
    window->show();
    window->activateWindow();
    updateFocus();
    return window;
}

void TessaryApp::openSettings(const std::optional<QString>& page)
{
    if (page)
        Preferences::standard().setString(SettingsWindow::pageKey, *page);
    // An open window comes forward and shows the page now stored.
    if (auto* window = qobject_cast<SettingsWindow*>(openWindow(QStringLiteral("settings"))))
        window->syncPage();
}

QList<ProjectWindow*> TessaryApp::projectWindows() const
{
    QList<ProjectWindow*> out;
    for (const auto& window : m_projects)
        if (window)
            out.append(window);
    return out;
}

void TessaryApp::applyGlassStyle()
{
    for (ProjectWindow* window : projectWindows())
        setGlassStyle(window, settings().glassStyle());
}

CommandContext TessaryApp::commandContext() const
{
    CommandContext context;
    context.app = const_cast<TessaryApp*>(this);
    context.model = m_focused;
    if (m_focused) {
        for (const auto& window : m_projects)
            if (window && &window->model() == m_focused)
                context.window = window;
    }
    if (!context.window)
        context.window = QApplication::activeWindow();
    return context;
}

void TessaryApp::updateFocus()
{
    ProjectModel* model = nullptr;
    // A sheet of a project window still counts as that window.
    for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget()) {
        if (auto* project = qobject_cast<ProjectWindow*>(w)) {
            model = &project->model();
            break;
        }
    }
    if (model != m_focused) {
        m_focused = model;
        watch(model);
        emit focusedProjectChanged();
    }
    refreshMenus();
}

void TessaryApp::watch(ProjectModel* model)
{
    for (const auto& connection : std::as_const(m_watched))
        disconnect(connection);
    m_watched.clear();
    if (!model)
        return;
    const auto refresh = [this] { refreshMenus(); };
    m_watched << connect(&model->layout(), &WindowLayout::surfaceChanged, this, refresh);
    m_watched << connect(&model->boards(), &ProjectBoards::boardModelChanged, this, [this, model] {
        watch(model);
        refreshMenus();
    });
    if (BoardModel* board = model->boards().boardModel()) {
        m_watched << connect(board, &BoardModel::selectionChanged, this, refresh);
        m_watched << connect(board, &BoardModel::boardChanged, this, refresh);
    }
}

void TessaryApp::refreshMenus()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (AppMenuBar* bar = AppMenuBar::of(window))
            bar->refresh();
}

bool TessaryApp::eventFilter(QObject* watched, QEvent* event)
{
    // Every object's events come here, the web engine's own among them, whose classes carry no
    // type information: `watched` is only compared, never asked, and the widgets come from Qt.
    // The held start-up work goes once the first frame with content is out: the first paint
    // after a project window's first load, or a window's first paint when no project opens.
    if (event->type() == QEvent::Paint && StartupWork::held()) {
        const auto listed = [watched](const QWidgetList& widgets) {
            return std::any_of(widgets.cbegin(), widgets.cend(), [&](QWidget* w) { return w == watched; });
        };
        if ((m_releaseAfterPaint && listed(QApplication::allWidgets())) ||
            (m_projects.isEmpty() && listed(QApplication::topLevelWidgets()))) {
            m_releaseAfterPaint = false;
            // Once the frame is out, which is what the start benchmark waits for.
            QTimer::singleShot(0, this, [] {
                TraceLog::trace(u"start", [] { return QStringLiteral("first frame"); });
                StartupWork::release();
            });
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
        keepSelectionAcrossMenuBar(watched, *static_cast<QFocusEvent*>(event));
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    QWidget* widget = QApplication::focusWidget();
    if (!widget || widget != watched)
        return false;
    AppMenuBar* bar = AppMenuBar::of(widget->window());
    if (!bar)
        return false;
    // Enablement must be current before the shortcut is looked up.
    bar->refresh();
    if (AppCommands::isTextInput(widget) && isRoutedEditKey(*static_cast<QKeyEvent*>(event))) {
        // Not claimed by the text input: the menu's item runs and routes the command.
        event->ignore();
        return true;
    }
    return false;
}

// Alt gives the keyboard to the menu bar and a line field drops its selection as it loses the
// focus; the Edit menu's items then act on the field with nothing selected. The selection is
// kept as the field lets the keyboard go and put back as the menu bar returns it.
void TessaryApp::keepSelectionAcrossMenuBar(QObject* watched, const QFocusEvent& event)
{
    if (event.reason() != Qt::MenuBarFocusReason || !watched->isWidgetType())
        return;
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return;
    if (event.type() == QEvent::FocusOut) {
        m_keptSelection.reset();
        if (field->hasSelectedText())
            m_keptSelection = KeptSelection{field, field->selectionStart(), field->selectionLength(),
                                            field->cursorPosition() == field->selectionStart()};
        return;
    }
    const std::optional<KeptSelection> kept = std::exchange(m_keptSelection, std::nullopt);
    if (!kept || kept->field != field || field->hasSelectedText() || kept->start + kept->length > field->text().size())
        return;
    if (kept->cursorAtStart)
        field->setSelection(kept->start + kept->length, -kept->length);
    else
        field->setSelection(kept->start, kept->length);
}

void TessaryApp::terminateBySignal()
{
    // Also while a quit question waits: the signal's sender wants the process gone.
    finishTermination();
}

void TessaryApp::terminate()
{
    if (m_quitting)
        return;
    switch (m_delegate->applicationShouldTerminate()) {
    case AppDelegate::TerminateReply::now:
        finishTermination();
        break;
    case AppDelegate::TerminateReply::later:
        m_quitting = true; // until the reply
        break;
    case AppDelegate::TerminateReply::cancel:
        break;
    }
}

namespace {

// The quit question about unsaved editor texts, and what its answer does.
// Quitting ends a copy into the tree half way: the half-made copy is removed, so it is lost.
bool askAboutCopies(const QStringList& projects)
{
    QMessageBox box(QMessageBox::Warning, UIText::l(QStringLiteral("ファイルをコピーしています")),
                    UIText::l(QStringLiteral("ファイルをコピーしています")), QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("quitDuringCopyAlert"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(UIText::l(QStringLiteral("今終了すると、%@ へのコピーは途中で取り消されます。"),
                                     {projects.join(QStringLiteral("、"))}));
    QPushButton* quit = box.addButton(UIText::l(QStringLiteral("終了")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == quit;
}

AppDelegate::TerminateReply askAboutUnsaved(TessaryApp& app, const QList<ProjectModel*>& models)
{
    QStringList names;
    for (ProjectModel* model : models)
        names += model->tabs().unsavedFileNames();
    switch (UnsavedPrompt::askNow(UnsavedPrompt::Kind{UnsavedPrompt::Kind::Case::quit, names})) {
    case UnsavedPrompt::Choice::discard:
        for (ProjectModel* model : models)
            model->tabs().discardAllBackups();
        return AppDelegate::TerminateReply::now;
    case UnsavedPrompt::Choice::save: {
        // Saved project by project in tab order on the next turn; the first failure keeps the
        // application running with the rest unsaved.
        QList<QPointer<ProjectModel>> saving;
        for (ProjectModel* model : models)
            saving.append(model);
        QTimer::singleShot(0, &app, [app = &app, saving] {
            bool saved = true;
            for (const QPointer<ProjectModel>& model : saving)
                if (model && !(saved = model->tabs().saveAll()))
                    break;
            app->replyToApplicationShouldTerminate(saved);
        });
        return AppDelegate::TerminateReply::later;
    }
    case UnsavedPrompt::Choice::cancel:
        break;
    }
    return AppDelegate::TerminateReply::cancel;
}

} // namespace

void TessaryApp::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    m_quitting = false;
    if (shouldTerminate)
        finishTermination();
}

void TessaryApp::finishTermination()
{
    m_quitting = true;
    // A start from now on is not this process's to take, and must not read what it still
    // writes: it waits on the held channel until the process has let go of its projects.
    if (m_channel)
        m_channel->hold();
    if (!m_willTerminateDone) {
        m_willTerminateDone = true;
        m_delegate->applicationWillTerminate();
    }
    if (const std::optional<qint64> slow = HarnessOptions::read(m_arguments).slowExitMs())
        QThread::msleep(quint64(*slow));
    QCoreApplication::exit(0);
}

void TessaryApp::handle(const LaunchRequest& request)
{
    TraceLog::trace(u"start", [&] {
        return QStringLiteral("a later start's request taken: ") +
               (request.url ? QStringLiteral("address") : request.project ? QStringLiteral("open ") + *request.project : QStringLiteral("show"));
    });
    if (request.url) {
        TraceLog::trace(u"url", [&] { return QStringLiteral("handed over by a later start: ") + TraceLog::urlText(*request.url); });
        m_delegate->open({*request.url});
        return;
    }
    if (request.project) {
        openWindow(Project{*request.project});
        return;
    }
    QWidget* target = QApplication::activeWindow();
    if (!target) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && AppMenuBar::of(window)) {
                target = window;
                break;
            }
    }
    if (!target) {
        openWindow(QStringLiteral("home"));
        return;
    }
    if (target->isMinimized())
        target->showNormal();
    target->raise();
    target->activateWindow();
}

} // namespace wexly
