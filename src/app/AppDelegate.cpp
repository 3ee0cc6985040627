// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppDelegate.h"

#include "app/AppLinks.h"
#include "app/TessaryApp.h"
#include "app/harness/DebugSnapshot.h"
#include "app/harness/DebugTabFrames.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/sessions/SessionsModel.h"
#include "models/settings/AppAppearance.h"
#include "models/terminals/TerminalsModel.h"
#include "services/account/WexlyServer.h"
#include "services/localization/UIText.h"
#include "services/platform/AppInfo.h"
#include "services/platform/AppRelauncher.h"
#include "services/platform/AppUpdater.h"
#include "services/platform/FeedUpdater.h"
#include "services/platform/Preferences.h"
#include "services/platform/TraceLog.h"
#include "services/project/ProjectStore.h"
#include "ui/account/CrashPrompt.h"
#include "ui/account/SignInLink.h"
#include "ui/comments/CommentAIStatus.h"
#include "ui/design/Appearance.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/intro/IntroHost.h"
#include "ui/tours/TourRail.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtGui/QWindow>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace wexly {

namespace {

// Read before our own palette replaces it.
bool& desktopDark()
{
    // A function-local static, so the constructor that writes it and systemIsDark() that reads it
    // share one value. It reads false until an AppDelegate has been constructed.
    static bool dark = false;
    return dark;
}

} // namespace

AppDelegate::AppDelegate(TessaryApp& app, QStringList arguments) : m_app(app), m_arguments(std::move(arguments))
{
    // Lightness runs from 0 to 255: a window colour of 127 counts as dark, one of 128 as light.
    // This is the one place the value is taken, so a desktop theme changed later in the run is not
    // noticed.
    desktopDark() = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool AppDelegate::systemIsDark() { return desktopDark(); }

std::optional<bool> AppDelegate::requestedDark(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    // Only the first letter is raised: "darkAqua" becomes "NSAppearanceNameDarkAqua" and is known,
    // while "darkaqua" becomes "NSAppearanceNameDarkaqua" and is not. A name given with its prefix
    // is prefixed again and so is not known either.
    const QString full = QStringLiteral("NSAppearanceName") + name.left(1).toUpper() + name.mid(1);
    static const QStringList known{
        QStringLiteral("NSAppearanceNameAqua"),
        QStringLiteral("NSAppearanceNameDarkAqua"),
        QStringLiteral("NSAppearanceNameVibrantLight"),
        QStringLiteral("NSAppearanceNameVibrantDark"),
        QStringLiteral("NSAppearanceNameAccessibilityHighContrastAqua"),
        QStringLiteral("NSAppearanceNameAccessibilityHighContrastDarkAqua"),
        QStringLiteral("NSAppearanceNameAccessibilityHighContrastVibrantLight"),
        QStringLiteral("NSAppearanceNameAccessibilityHighContrastVibrantDark"),
    };
    // An unknown name must not reach isDarkName(), which could only answer dark or light; nullopt
    // lets the caller fall back to the desktop's palette.
    if (!known.contains(full))
        return std::nullopt;
    return Appearance::isDarkName(full);
}

void AppDelegate::applicationWillFinishLaunching()
{
    Appearance::installSettingsApplier();
    // Need is tested each time the rail asks for a link, not once at launch; nullptr means no link
    // is placed.
    TourRail::setSignInLink([](QWidget* parent, const QFont& font) -> QWidget* {
        return SignInLink::needed() ? new SignInLink(parent, font) : nullptr;
    });
    // It follows the account by itself, showing nothing while nobody needs to sign in.
    CommentAIStatus::setSignInLink([](QWidget* parent, const QFont& font) -> QWidget* { return new SignInLink(parent, font); });
    // Views cannot see the harness: the tab strip reports its frames through this hook.
    if (DebugTabFrames::enabledFor(m_arguments))
        EditorTabStrip::setFrameReporter(
            [](const QString& key, const Rect& frame) { DebugTabFrames::record(key, frame); });
    // A missing value and one that appAppearanceFromString() does not recognise both end as dark.
    const QString stored = Preferences::standard().stringValue(QStringLiteral("appearance")).value_or(QString());
    apply(appAppearanceFromString(stored).value_or(AppAppearance::dark));

    // This comes after the stored appearance so that the command line wins, and nothing is written
    // back to the preferences here. "--appearance darkAqua" uses the named appearance; an unknown
    // name such as "sepia" follows the desktop instead.
    if (const auto name = DebugSnapshot::argument(QStringLiteral("--appearance"), m_arguments))
        Appearance::setApplicationDark(requestedDark(*name).value_or(systemIsDark()));
}

void AppDelegate::applicationDidFinishLaunching()
{
    // URLs arrive through the launch channel, wired by the application.
    startUpdater();
    IntroHost::skipForReturningUsers();
    // A crash of the last run is offered once the first windows are up.
    QTimer::singleShot(1500, &m_app, [] { CrashPrompt::checkOnLaunch(); });
}

void AppDelegate::startUpdater()
{
    // The callbacks are set before the backend and the first timed check, so they are in place by
    // the time an update can ask for them.
    AppUpdater& updater = AppUpdater::shared();
    updater.openWork = [] {
        AppUpdater::OpenWork work;
        for (ProjectModel* model : ProjectRegistry::shared().allModels()) {
            // Only tabs still running count: a project with three tabs, one of them finished, adds
            // 2.
            for (const TerminalsModel::Tab& tab : model->terminals().tabs())
                work.terminals += tab.finished ? 0 : 1;
            // One running session settles the answer, so later projects skip this scan, but their
            // terminals are still counted. The break below leaves only the session loop.
            if (!work.aiWorking)
                for (const Session& session : model->sessions().sessions())
                    if (session.state == SessionState::running) {
                        work.aiWorking = true;
                        break;
                    }
        }
        return work;
    };
    updater.askRestart = [](const QString& version, const QString& warning) {
        QMessageBox box;
        box.setObjectName(QStringLiteral("update.restartAlert"));
        box.setWindowModality(Qt::ApplicationModal);
        box.setText(UIText::l(QStringLiteral("再起動して %@ に更新しますか？"), {version}));
        box.setInformativeText(warning);
        QPushButton* restart = box.addButton(UIText::l(QStringLiteral("再起動")), QMessageBox::AcceptRole);
        restart->setObjectName(QStringLiteral("update.restart"));
        box.addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole)->setObjectName(QStringLiteral("update.cancel"));
        box.setDefaultButton(restart);
        box.exec();
        // Only the restart button counts as consent; cancelling or dismissing the box with Escape
        // gives false.
        return box.clickedButton() == restart;
    };
    updater.offerDownload = [](const QString& reason) {
        QMessageBox box;
        box.setObjectName(QStringLiteral("update.downloadAlert"));
        box.setWindowModality(Qt::ApplicationModal);
        box.setText(UIText::l(QStringLiteral("新しい版はダウンロードページから入れてください")));
        box.setInformativeText(reason);
        QPushButton* page = box.addButton(UIText::l(QStringLiteral("ダウンロードページを開く")), QMessageBox::AcceptRole);
        page->setObjectName(QStringLiteral("update.download"));
        box.addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
        box.setDefaultButton(page);
        box.exec();
        // The address goes through AppLinks::open(), which accepts it because it is built by the
        // same download() in the same language.
        if (box.clickedButton() == page)
            AppLinks::open(AppLinks::download());
    };
    // A restart asks about unsaved texts as a quit does.
    updater.mayQuit = [this] { return applicationShouldTerminate() != TerminateReply::cancel; };

    // Without a server configuration there is no backend, even when the environment names a feed,
    // because the update key and the emulator flag come from the server too. The environment
    // replaces the address only.
    const std::optional<WexlyServer>& server = WexlyServer::current();
    QUrl feed = server ? server->updates : QUrl();
    if (const QByteArray overridden = qgetenv("WEXLY_UPDATE_FEED"); !overridden.isEmpty())
        feed = QUrl(QString::fromUtf8(overridden));
    if (server && !feed.isEmpty()) {
        // The program as it was started, so that a copy run through its "current" link is found.
        const QString started = QCoreApplication::arguments().value(0);
        // A start path with a slash, such as "./wexly", is made absolute without resolving links;
        // a bare "wexly" is looked up in PATH.
        FeedUpdater::Settings settings{feed,
                                       server->updateKey,
                                       AppInfo::build().toLongLong(),
                                       started.contains(u'/') ? QFileInfo(started).absoluteFilePath()
                                                              : QStandardPaths::findExecutable(started),
                                       QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Updates"),
                                       server->isEmulator};
        auto backend = std::make_unique<FeedUpdater>(updater, std::move(settings));
        // The waiting shell gets this process's id and must be started before quit(), while there
        // is still a process to start it. mid(1) drops the old program path, since the new one is
        // passed separately; "wexly --trace url" hands on "--trace url".
        backend->relaunch = [](const QString& program) {
            AppRelauncher::startWaitingShell(QCoreApplication::applicationPid(), program,
                                             QCoreApplication::arguments().mid(1));
            QCoreApplication::quit();
        };
        // The updater takes ownership of the backend here, and the automatic check is scheduled
        // only afterwards, so it finds the backend in place.
        updater.setBackend(std::move(backend));
        if (updater.automaticallyChecks())
            QTimer::singleShot(5000, &m_app, [] { AppUpdater::shared().checkForUpdates(); });
    }
    // Recorded on every launch, whether or not a backend was set.
    updater.recordLaunch(AppInfo::build(), AppInfo::version());
}

void AppDelegate::open(const QList<QUrl>& urls)
{
    TraceLog::trace(u"url", [&] {
        QStringList named;
        for (const QUrl& url : urls)
            named.append(TraceLog::urlText(url));
        return named.join(u' ');
    });
    for (const QUrl& url : urls) {
        const bool signIn = url.scheme() == QStringLiteral("wexly") && url.host() == QStringLiteral("auth");
        TraceLog::trace(u"url", [&] {
            return TraceLog::urlText(url) + (signIn && receiveAuthCallback ? QStringLiteral(" goes to the sign-in")
                                                                          : QStringLiteral(" has no handler"));
        });
        // Several sign-in addresses in one call are handed on one by one, in list order.
        if (signIn && receiveAuthCallback)
            receiveAuthCallback(url);
    }
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    QStringList copying;
    for (ProjectModel* model : ProjectRegistry::shared().allModels())
        if (model->fileTree().isCopying())
            copying.append(QFileInfo(model->project().rootURL).fileName());
    // Declining here ends the quit before the unsaved texts are asked about. Without a copyPrompt,
    // running copies do not hold the quit back.
    if (!copying.isEmpty() && copyPrompt && !copyPrompt(copying))
        return TerminateReply::cancel;
    // Gathered after the copy prompt has returned, so the list shows which tabs are dirty at that
    // point and not before the question.
    QList<ProjectModel*> unsaved;
    for (ProjectModel* model : ProjectRegistry::shared().allModels())
        if (model->tabs().hasDirtyTab())
            unsaved.append(model);
    if (unsaved.isEmpty() || !unsavedPrompt)
        return TerminateReply::now;
    // The prompt's answer is passed on unchanged, so it may also be "later".
    return unsavedPrompt(unsaved);
}

void AppDelegate::applicationWillTerminate()
{
    // Both loops walk the same list. Every flush comes before the first wait, so that what a flush
    // posts to its project's store is still covered by the wait.
    const QList<ProjectModel*> models = ProjectRegistry::shared().allModels();
    for (ProjectModel* model : models)
        model->boards().flushLocalState();
    // Saves already on their way finish before the process ends.
    for (ProjectModel* model : models)
        model->store().waitForPosted();
}

} // namespace wexly
