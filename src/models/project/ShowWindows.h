// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows and screens a slide show arranges: the project window (full screen, its frame,
// its screen), the presenter window beside it or on another screen, the key monitor and a
// picture of the canvas as shown. The views implement it; tests use a fake.

#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtGui/QImage>

namespace wexly {

class ShowWindows {
public:
    struct Screen {
        Rect frame;
        Rect visible; // without panels and docks
        friend bool operator==(const Screen&, const Screen&) = default;
    };
    enum class Which { project, presenter };
    // What a settling window is compared by: unchanged for three checks in a row is quiet.
    struct WindowState {
        Rect frame;
        bool fullScreen = false;
        bool visible = false;
        friend bool operator==(const WindowState&, const WindowState&) = default;
    };

    virtual ~ShowWindows();

    // In the system's order; the main screen's position in it, -1 without screens.
    virtual QList<Screen> screens() const = 0;
    virtual int mainScreen() const = 0;
    // Whether the project window still exists.
    virtual bool hasWindow() const = 0;
    // The screen a window is on, -1 for none (or a closed presenter).
    virtual int screenOf(Which which) const = 0;
    virtual WindowState state() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual void setFrame(Which which, const Rect& frame) = 0;
    // The project window comes to the front with the keyboard.
    virtual void raise() = 0;
    // Opens the presenter window at the frame; closing it by hand calls presenterClosed().
    virtual void openPresenter(const Rect& frame) = 0;
    virtual void closePresenter() = 0;
    // While on, key presses for the project and presenter windows go to handle() first.
    virtual void setKeyMonitor(bool on) = 0;
    // The canvas's pixels inside a rectangle of canvas coordinates; null when there are none.
    virtual QImage capture(const Rect& canvasRect) = 0;
    // Device pixels per point of the project window.
    virtual double backingScale() const = 0;
};

} // namespace wexly
