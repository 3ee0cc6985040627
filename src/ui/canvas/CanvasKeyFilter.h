// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one key hook of a board's structured in-place edits: an event filter on the project
// window (its QWindow, which sees each key once, before the focused editor does). It hands
// key presses to the shown board's key monitor and swallows the ones the monitor takes;
// other windows' keys never reach it, and it keeps no key.

#include "models/board/CanvasKeys.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QKeyEvent;
class QWindow;

namespace wexly {

class BoardCanvasView;

class CanvasKeyFilter final : public QObject {
public:
    explicit CanvasKeyFilter(BoardCanvasView& view);
    ~CanvasKeyFilter() override;

    // Filters the window's keys, leaving the one filtered before.
    void watch(QWindow* window);

    // A key event as the monitors see it; `composing` comes from the focused editor.
    static KeyPress press(const QKeyEvent& event, bool composing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BoardCanvasView& m_view;
    QPointer<QWindow> m_window;
};

} // namespace wexly
