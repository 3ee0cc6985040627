// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reaches the platform window of a project window: reports the window once it is attached
// and every change of full screen. Under the window manager's own title bar the window keeps
// that bar; the drawn 56-point bar and its three buttons are left out.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

namespace wexly {

class WindowChrome final : public QObject {
    Q_OBJECT
public:
    // Watches `window` (a top-level widget) for as long as both exist.
    explicit WindowChrome(QWidget* window);

    std::function<void(QWidget* window)> onWindow;
    // True when the window is, or is about to be, in full screen.
    std::function<void(bool fullScreen)> onFullScreenChange;

    bool isFullScreen() const { return m_fullScreen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(bool fullScreen, bool always);
    QPointer<QWidget> m_window;
    bool m_attached = false;
    bool m_fullScreen = false;
};

} // namespace wexly
