// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppStyle.h"
#include "app/CommandLine.h"
#include "app/LateSlideRenderer.h"
#include "app/SlideWebModule.h"
#include "app/TessaryApp.h"
#include "app/harness/DebugSnapshot.h"
#include "app/harness/WidgetHarnessHost.h"
#include "models/settings/AppLanguage.h"
#include "services/account/CrashReports.h"
#include "services/account/ReportSender.h"
#include "services/editor/EmmetScriptHost.h"
#include "services/localization/UIText.h"
#include "services/platform/AppInfo.h"
#include "services/platform/CrashHandler.h"
#include "services/platform/HeapSettings.h"
#include "services/platform/LogRing.h"
#include "services/platform/Preferences.h"
#include "services/platform/StartupWork.h"
#include "services/slides/WebEngineEnvironment.h"
#include "ui/project/ProjectWindow.h"

#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QOpenGLContext>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

#include <cstdio>
#include <memory>

// Qt's own setter of its global share context (exported by QtGui, which uses it when
// Qt::AA_ShareOpenGLContexts is set before the application object).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

using namespace wexly;

namespace {

// The context the web engine's GL contexts share through. Under Qt::AA_ShareOpenGLContexts
// the application object makes and creates one unless one is set already; creating it loads
// the GL driver, which the first frame does not need, so it is set before the application
// object and created only once the slide module is wanted.
class SharedGLContext {
public:
    SharedGLContext() : m_context(std::make_unique<QOpenGLContext>())
    {
        qt_gl_set_global_share_context(m_context.get());
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    void create()
    {
        if (!m_context || m_context->isValid())
            return;
        m_context->setScreen(QGuiApplication::primaryScreen());
        m_context->setFormat(QSurfaceFormat::defaultFormat());
        m_context->create();
    }
    // While the application object stands.
    void drop()
    {
        qt_gl_set_global_share_context(nullptr);
        m_context.reset();
    }

private:
    std::unique_ptr<QOpenGLContext> m_context;
};

} // namespace

int main(int argc, char* argv[])
{
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        const CommandLine::Verdict verdict = CommandLine::check(arguments);
        if (verdict.kind == CommandLine::Verdict::Kind::help) {
            std::fputs(CommandLine::help(arguments.value(0)).toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (verdict.kind == CommandLine::Verdict::Kind::unknownOption) {
            std::fputs(CommandLine::unknownOptionLine(arguments.value(0), verdict.option).toLocal8Bit().constData(), stderr);
            return 2;
        }
        if (verdict.kind == CommandLine::Verdict::Kind::emptyProject) {
            std::fputs(CommandLine::emptyProjectLine(arguments.value(0)).toLocal8Bit().constData(), stderr);
            return 2;
        }
    }
    keepLargeBlocksInHeap();
    // What the web engine needs before the application object, though it loads later: its
    // environment and the shared GL contexts.
    prepareWebEngineEnvironment();
    EmmetScriptHost::useInterpreter();
    SharedGLContext sharedGL;
    QApplication app(argc, argv);
    // What the windows wrote as they went, while the application object stands.
    const auto flushPreferences = qScopeGuard([] { Preferences::standard().flush(); });
    // After the slide renderer, before the application object.
    const auto dropSharedGL = qScopeGuard([&sharedGL] { sharedGL.drop(); });
    // Warm-ups wait for the first frame.
    StartupWork::hold();
    QApplication::setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
    QApplication::setApplicationName(QStringLiteral("Wexly"));
    QApplication::setOrganizationName(QStringLiteral("Wexly"));
    QApplication::setOrganizationDomain(QStringLiteral("wexly.io"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/wexly.svg")));
    // A fault from here on leaves a record for the next launch, which offers it as a report.
    CrashHandler::install(CrashReports::directory(), CrashReports::processName(), AppInfo::version(), AppInfo::build(),
                          ReportSender::osVersion());
    CrashHandler::convertPending(CrashReports::directory(), CrashReports::processName());
    LogRing::install();
    // The interface language is fixed for the life of the process; the locale follows it.
    UIText::install(UIText::languageInForce(toString(storedAppLanguage(Preferences::standard())),
                                            QLocale::system().uiLanguages()));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 13));

    // The one web renderer of slides, for every board and agent of the process; its module
    // loads when the first slide needs it.
    LateSlideRenderer slideRenderer([&sharedGL](LateSlideRenderer& renderer) {
        sharedGL.create();
        SlideWebModule::load(renderer);
    });
    setSharedSlideRenderer(&slideRenderer);
    SlideWebModule::installEditorSlot(slideRenderer);

    // Made before any window so the harness sees windows in the order they were created.
    WidgetHarnessHost harnessHost;
    TessaryApp shell(QApplication::arguments(), {});
    shell.runScriptedActions = [&harnessHost](ProjectWindow& window) {
        DebugSnapshot::runScriptedActions(window.model(), harnessHost);
    };
    if (!shell.launch())
        return shell.launchExitCode(); // the running application took the request, or never answered
    return QApplication::exec();
}
