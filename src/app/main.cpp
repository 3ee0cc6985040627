// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppStyle.h"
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
#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>


using namespace wexly;

int main(int argc, char* argv[])
{
    keepLargeBlocksInHeap();
    // What the web engine needs before the application object, though it loads later: its
    // environment and the shared GL contexts.
    prepareWebEngineEnvironment();
    EmmetScriptHost::useInterpreter();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Warm-ups wait for the first frame.
    StartupWork::hold();
    QApplication::setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
    QApplication::setApplicationName(QStringLiteral("Wexly"));
    QApplication::setOrganizationName(QStringLiteral("Wexly"));
    QApplication::setOrganizationDomain(QStringLiteral("wexly.io"));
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
    // loads once the first frame is out.
    LateSlideRenderer slideRenderer([](LateSlideRenderer& renderer) { SlideWebModule::load(renderer); });
    setSharedSlideRenderer(&slideRenderer);
    SlideWebModule::installEditorSlot(slideRenderer);
    StartupWork::later([&slideRenderer] { slideRenderer.loadNow(); });

    // Made before any window so the harness sees windows in the order they were created.
    WidgetHarnessHost harnessHost;
    TessaryApp shell(QApplication::arguments(), {});
    shell.runScriptedActions = [&harnessHost](ProjectWindow& window) {
        DebugSnapshot::runScriptedActions(window.model(), harnessHost);
    };
    if (!shell.launch())
        return 0; // the running application took the request
    return QApplication::exec();
}
