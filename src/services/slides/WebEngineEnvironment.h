// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the web engine reads from the environment when it starts, set before the application
// object by every process that may load it (the application loads it late, in a module).

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <unistd.h>

namespace wexly {

// One switch of the engine's command line, unless the environment gives it already.
inline void addWebEngineFlag(QByteArray& flags, const QByteArray& flag)
{
    if (flags.split(' ').contains(flag))
        return;
    flags += flags.isEmpty() ? flag : ' ' + flag;
}

inline void prepareWebEngineEnvironment()
{
    // Its sandbox cannot start as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Slides are documents without scripts, drawn to pictures and PDF: the engine draws them
    // in software. Its GPU thread, when the first command buffer could not be made (a busy
    // machine, a software GL), ended the whole application on a failed check.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    addWebEngineFlag(flags, "--disable-gpu");
    // That thread runs inside the application, so the watchdog that ends a GPU thread it finds
    // stalled for seconds (a busy machine) ends the application with it: a slide drawn late is
    // better than a window lost.
    addWebEngineFlag(flags, "--disable-gpu-watchdog");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace wexly
