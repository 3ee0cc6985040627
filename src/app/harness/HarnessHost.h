// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the harness needs of the application around a project window: its windows, the main
// screen and the menus. The shell implements it; tests give a fake.

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QKeySequence>

#include <optional>

namespace wexly {

// One top-level window as the harness sees it.
struct HarnessWindow {
    quintptr id = 0;  // stable while the window lives
    QString title;
    bool visible = false;
    QRect frame;      // frame geometry, screen coordinates with y growing downward
    QSize content;    // the content's size, the window's own coordinates
    friend bool operator==(const HarnessWindow&, const HarnessWindow&) = default;
};

// One item of a menu of the menu bar.
struct HarnessMenuItem {
    QString title;           // without mnemonic ampersands
    bool separator = false;
    QKeySequence shortcut;   // the first chord counts; empty without one
    bool enabled = true;
    friend bool operator==(const HarnessMenuItem&, const HarnessMenuItem&) = default;
};

struct HarnessMenu {
    QString title;
    QList<HarnessMenuItem> items;
    friend bool operator==(const HarnessMenu&, const HarnessMenu&) = default;
};

class HarnessHost {
public:
    virtual ~HarnessHost();

    // Every top-level window, hidden ones and panels included, in creation order.
    virtual QList<HarnessWindow> windows() const = 0;
    virtual void closeWindow(quintptr id) = 0;
    // Moves and sizes a window's frame; `frame` is in screen coordinates (top-left origin).
    virtual void setWindowFrame(quintptr id, const QRect& frame) = 0;
    virtual void toggleFullScreen(quintptr id) = 0;
    virtual void setContentSize(quintptr id, const QSize& size) = 0;
    // The main screen's geometry; nothing without a screen.
    virtual std::optional<QRect> mainScreen() const = 0;
    // The menu bar of the application, menus in order; empty without one.
    virtual QList<HarnessMenu> mainMenu() const = 0;
    // The application's display name, the home window's title.
    virtual QString displayName() const = 0;
};

} // namespace wexly
