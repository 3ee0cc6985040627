// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/KeyCapsFilter.h"

#include "services/platform/Clock.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

namespace wexly {

KeyCapsFilter::KeyCapsFilter(QObject* parent) : QObject(parent) {}

QWindow* KeyCapsFilter::window() const { return m_window; }

KeyCapsFilter::~KeyCapsFilter()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void KeyCapsFilter::watch(QWindow* window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    hideKeys();
}

bool KeyCapsFilter::isCtrlAlone(const QKeyEvent& event)
{
    // Qt toggles a modifier key's own flag in the state it reports, so only the other
    // modifiers tell: none may be held. A release is never "alone".
    return event.type() == QEvent::KeyPress && event.key() == Qt::Key_Control &&
           (event.modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier)) == Qt::NoModifier;
}

bool KeyCapsFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: break;
    // Ctrl may be let go in the window that took the keys, which this one never hears of.
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        hideKeys();
        return false;
    // The pointer's events carry the modifiers held now.
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        if (!(static_cast<const QInputEvent*>(event)->modifiers() & Qt::ControlModifier)) {
            hideKeys();
        }
        return false;
    default: return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (isCtrlAlone(key)) {
        // A held key's repeats keep the wait (or the caps) as they are.
        if (key.isAutoRepeat() && (m_delay || m_showsKeys))
            return false;
        m_delay = Clock::shared().startSingleShot(delayMs, [this] { setShowsKeys(true); });
        return false;
    }
    hideKeys();
    return false;
}

void KeyCapsFilter::hideKeys()
{
    m_delay.reset();
    setShowsKeys(false);
}

void KeyCapsFilter::setShowsKeys(bool value)
{
    if (m_showsKeys == value)
        return;
    m_showsKeys = value;
    emit showsKeysChanged(value);
}

} // namespace wexly
