// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/CanvasKeyFilter.h"

#include "models/board/CanvasInteraction.h"
#include "models/board/EditorFocus.h"
#include "ui/canvas/BoardCanvasView.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QWindow>

namespace wexly {

// Offers the key presses of one watched window to the shown board's key monitor before they reach
// the focused editor. watch() picks the window, eventFilter() decides whether the monitor is
// asked, and press() turns the Qt event into the form the monitor reads.
CanvasKeyFilter::CanvasKeyFilter(BoardCanvasView& view) : m_view(view) {}

CanvasKeyFilter::~CanvasKeyFilter()
{
    // The guarded pointer is null if the window was destroyed first, and then there is no filter
    // to remove.
    if (m_window)
        m_window->removeEventFilter(this);
}

void CanvasKeyFilter::watch(QWindow* window)
{
    if (window == m_window)
        return;
    // Leaving the old window first keeps the filter on one window at a time; a null window just
    // ends the filtering.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

KeyPress CanvasKeyFilter::press(const QKeyEvent& event, bool composing)
{
    using Key = KeyPress::Key;
    KeyPress p;
    const Qt::KeyboardModifiers m = event.modifiers();
    p.shift = m.testFlag(Qt::ShiftModifier);
    // Control fills command and Meta fills control, so Ctrl+Shift+Z gives command and shift true,
    // control false.
    p.command = m.testFlag(Qt::ControlModifier);
    p.option = m.testFlag(Qt::AltModifier);
    p.control = m.testFlag(Qt::MetaModifier);
    p.composing = composing;
    p.characters = event.text();
    // QKeySequence names letter keys in upper case: a plain press of A gives "a" in characters and
    // "A" here.
    p.charactersIgnoringModifiers = QKeySequence(event.key()).toString();
    switch (event.key()) {
    case Qt::Key_Return: p.key = Key::returnKey; break;
    case Qt::Key_Enter: p.key = Key::enter; break;
    case Qt::Key_Tab: p.key = Key::tab; break;
    // Shift+Tab arrives as its own key.
    case Qt::Key_Backtab:
        p.key = Key::tab;
        p.shift = true;
        break;
    case Qt::Key_Backspace: p.key = Key::backspace; break;
    case Qt::Key_Delete: p.key = Key::forwardDelete; break;
    case Qt::Key_Escape: p.key = Key::escape; break;
    case Qt::Key_Left: p.key = Key::left; break;
    case Qt::Key_Right: p.key = Key::right; break;
    case Qt::Key_Down: p.key = Key::down; break;
    case Qt::Key_Up: p.key = Key::up; break;
    default: break;
    }
    return p;
}

bool CanvasKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != m_window)
        return false;
    CanvasInteraction* interaction = m_view.interaction();
    // Returning false lets the key travel on to its usual receiver.
    if (!interaction || !interaction->slotKeyMonitor())
        return false;
    const EditorFocus* focus = interaction->editorFocus();
    const bool composing = focus && focus->focus(m_window).composing;
    // The cast relies on the KeyPress test above. A true result ends the event here, so the
    // focused editor never sees that key.
    return interaction->monitorKey(m_window, press(static_cast<const QKeyEvent&>(*event), composing));
}

} // namespace wexly
