// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppDelegate.h"

#include "app/TessaryApp.h"
#include "app/harness/DebugSnapshot.h"
#include "app/harness/DebugTabFrames.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppAppearance.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectStore.h"
#include "ui/design/Appearance.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/intro/IntroHost.h"

#include <QtGui/QWindow>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace wexly {

namespace {

// Read before our own palette replaces it.
bool& desktopDark()
{
    static bool dark = false;
    return dark;
}

} // namespace

AppDelegate::AppDelegate(TessaryApp& app, QStringList arguments) : m_app(app), m_arguments(std::move(arguments))
{
    desktopDark() = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool AppDelegate::systemIsDark() { return desktopDark(); }

std::optional<bool> AppDelegate::requestedDark(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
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
    if (!known.contains(full))
        return std::nullopt;
    return Appearance::isDarkName(full);
}

void AppDelegate::applicationWillFinishLaunching()
{
    Appearance::installSettingsApplier();
    // Views cannot see the harness: the tab strip reports its frames through this hook.
    if (DebugTabFrames::enabledFor(m_arguments))
        EditorTabStrip::setFrameReporter(
            [](const QString& key, const Rect& frame) { DebugTabFrames::record(key, frame); });
    const QString stored = Preferences::standard().stringValue(QStringLiteral("appearance")).value_or(QString());
    apply(appAppearanceFromString(stored).value_or(AppAppearance::dark));

    if (const auto name = DebugSnapshot::argument(QStringLiteral("--appearance"), m_arguments))
        Appearance::setApplicationDark(requestedDark(*name).value_or(systemIsDark()));
}

// Seam(the updater and the crash-report prompt): nothing to start until they arrive.
void AppDelegate::applicationDidFinishLaunching()
{
    // URLs arrive through the launch channel, wired by the application.
    IntroHost::skipForReturningUsers();
}

void AppDelegate::open(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (url.scheme() == QStringLiteral("wexly") && url.host() == QStringLiteral("auth") && receiveAuthCallback)
            receiveAuthCallback(url);
    }
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    QList<ProjectModel*> unsaved;
    for (ProjectModel* model : ProjectRegistry::shared().allModels())
        if (model->tabs().hasDirtyTab())
            unsaved.append(model);
    if (unsaved.isEmpty() || !unsavedPrompt)
        return TerminateReply::now;
    return unsavedPrompt(unsaved);
}

void AppDelegate::applicationWillTerminate()
{
    const QList<ProjectModel*> models = ProjectRegistry::shared().allModels();
    for (ProjectModel* model : models)
        model->boards().flushLocalState();
    // Saves already on their way finish before the process ends.
    for (ProjectModel* model : models)
        model->store().waitForPosted();
}

} // namespace wexly
