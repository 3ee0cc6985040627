// SPDX-License-Identifier: GPL-3.0-or-later
// Installs the crash handler into the folder it is given, then dies of a fault.
#include "services/platform/CrashHandler.h"

#include <QtCore/QCoreApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (!wexly::CrashHandler::install(QString::fromLocal8Bit(argv[1]), QStringLiteral("crash_handler_child"),
                                      QStringLiteral("1.2.3"), QStringLiteral("45"), QStringLiteral("Linux Test")))
        return 3;
    std::raise(SIGSEGV);
    return 0;
}
