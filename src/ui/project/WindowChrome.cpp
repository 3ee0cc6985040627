// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/WindowChrome.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace wexly {

// Filters the window's events and turns them into the two callbacks. The first Show calls onWindow
// and then reports full screen whatever its value; later state changes are reported only when the
// flag differs. Both callbacks must be set before that first Show, which is not repeated.
WindowChrome::WindowChrome(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void WindowChrome::report(bool fullScreen, bool always)
{
    if (!always && fullScreen == m_fullScreen)
        return;
    // Stored before the call, so isFullScreen already gives the new value inside the callback.
    m_fullScreen = fullScreen;
    if (onFullScreenChange)
        onFullScreenChange(fullScreen);
}

bool WindowChrome::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // The platform window exists from the first show; report it once, with the state.
        if (!m_attached) {
            m_attached = true;
            if (onWindow)
                onWindow(m_window);
            report(m_window->isFullScreen(), true);
        }
        break;
    case QEvent::WindowStateChange:
        report(m_window->isFullScreen(), false);
        break;
    default:
        break;
    }
    return false;
}

} // namespace wexly
