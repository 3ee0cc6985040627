// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the web engine reads from the environment when it starts, set before the application
// object by every process that may load it (the application loads it late, in a module).

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <unistd.h>

namespace wexly {

inline void prepareWebEngineEnvironment()
{
    // Its sandbox cannot start as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Slides are documents without scripts, drawn to pictures and PDF: the engine draws them
    // in software. Its GPU thread, when the first command buffer could not be made (a busy
    // machine, a software GL), ended the whole application on a failed check.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu")) {
        flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    // Its frames are pictures then, and the live editor's view shows them with Qt Quick's
    // software renderer: on a software GL (a machine without a GPU, Xvfb) the GL scene graph
    // kept showing the page's first frame, and nothing typed, no caret, no selection appeared.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

} // namespace wexly
