// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/FocusRing.h"

#include "ui/design/AccessibleHidden.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace wexly {

namespace {

constexpr const char* offProperty = "wexlyNoFocusRing";
constexpr const char* insideProperty = "wexlyFocusRingInside";
constexpr const char* ringName = "focusRing";

class Ring final : public QWidget {
public:
    explicit Ring(QWidget* window) : QWidget(window)
    {
        setObjectName(QString::fromLatin1(ringName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleHidden(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const bool dark = Appearance::isDark(this);
        // The line's middle, as far in as an edge and half the line.
        const double middle = FocusRing::edgeWidth + FocusRing::lineWidth / 2.0;
        const QRectF path = QRectF(rect()).adjusted(middle, middle, -middle, -middle);
        p.setPen(QPen(Theme::resolve(Theme::selection(), !dark), FocusRing::lineWidth + 2 * FocusRing::edgeWidth));
        p.drawRoundedRect(path, 5, 5);
        p.setPen(QPen(Theme::resolve(Theme::selection(), dark), FocusRing::lineWidth));
        p.drawRoundedRect(path, 5, 5);
    }
};

bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

FocusRing::FocusRing() : QObject(qApp) {}

FocusRing* FocusRing::instance()
{
    return qApp ? qApp->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FocusRing::install()
{
    if (!qApp || instance())
        return;
    qApp->installEventFilter(new FocusRing());
}

void FocusRing::switchOff(QWidget* control)
{
    if (control)
        control->setProperty(offProperty, true);
}

void FocusRing::drawInside(QWidget* control)
{
    if (control)
        control->setProperty(insideProperty, true);
}

QWidget* FocusRing::shownIn(const QWidget* window)
{
    const FocusRing* ring = instance();
    if (!ring || !ring->m_ring || !window || ring->m_ring->window() != window || ring->m_ring->isHidden())
        return nullptr;
    return ring->m_ring;
}

std::optional<FocusRing::Held> FocusRing::heldIn(const QWidget* part)
{
    QWidget* focus = QApplication::focusWidget();
    // While another window is active (a bubble or popup shown a moment), the part's window
    // still keeps its focus widget, which it gives back once it is active again: a rebuild
    // then must hand it back too, or the window gives the keyboard to its first control.
    if (!focus && part)
        focus = part->window()->focusWidget();
    if (!part || !focus || (focus != part && !part->isAncestorOf(focus)))
        return std::nullopt;
    const FocusRing* ring = instance();
    return Held{focus->objectName(), ring && ring->m_target == focus && ring->m_ring && !ring->m_ring->isHidden()};
}

void FocusRing::handBack(const std::optional<Held>& held, QWidget* part)
{
    if (!held || !part)
        return;
    // Later: a rebuilt part's new controls show once the event loop turns, and the old ones
    // (waiting for their deletion) go then.
    QMetaObject::invokeMethod(part, [part, held = *held] {
        if (!part->isVisible())
            return;
        const auto takes = [](QWidget* w) {
            return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->hasFocus();
        };
        QWidget* found = nullptr;
        QList<QWidget*> candidates{part};
        candidates += part->findChildren<QWidget*>();
        if (!held.name.isEmpty())
            for (QWidget* w : candidates)
                if (!found && w->objectName() == held.name && takes(w))
                    found = w;
        for (QWidget* w : candidates)
            if (!found && takes(w))
                found = w;
        if (found)
            found->setFocus(held.ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    // Every object's events pass here: only widgets are looked at, and only for these types.
    switch (event->type()) {
    // A menu's shortcut takes its key before any press is sent: its override comes first.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta &&
            key != Qt::Key_Super_L && key != Qt::Key_Super_R && key != Qt::Key_AltGr)
            m_keyboardLast = true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        m_keyboardLast = false;
        break;
    case QEvent::FocusIn: {
        // The widget taking the focus is the application's focus widget by now. Compared by
        // address only: items of a web view get their focus events here too, some of them while
        // they are still being made, when no member of theirs may be called.
        QWidget* widget = QApplication::focusWidget();
        if (!widget || static_cast<QObject*>(widget) != watched)
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool afterKey = m_keyboardLast && reason == Qt::OtherFocusReason;
        // Back from a popup (a launcher, a menu) or another window that a key closed: the
        // control shows the ring it had as it lost the focus.
        const bool back = m_keyboardLast && m_away.contains(widget) &&
                          (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason);
        forgetAway(widget->window());
        if ((byKeyboard(reason) || afterKey || back) && !widget->property(offProperty).toBool())
            ringAround(widget);
        else if (widget != m_target || reason != Qt::ActiveWindowFocusReason)
            hide();
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched != m_target.data())
            break;
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) {
            forgetAway(m_target->window());
            m_away.append(m_target);
        }
        if (reason != Qt::PopupFocusReason)
            hide();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (m_target && std::any_of(m_followed.cbegin(), m_followed.cend(), [watched](const QPointer<QWidget>& w) { return w.data() == watched; }))
            place();
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::ringAround(QWidget* control)
{
    m_target = control;
    QWidget* window = control->window();
    if (m_ring && m_ring->window() != window) {
        m_ring->hide();
        m_ring->deleteLater();
        m_ring = nullptr;
    }
    if (!m_ring)
        m_ring = window->findChild<Ring*>(QString::fromLatin1(ringName), Qt::FindDirectChildrenOnly);
    if (!m_ring)
        m_ring = new Ring(window);
    m_followed.clear();
    for (QWidget* w = control; w && w != window; w = w->parentWidget())
        m_followed.append(w);
    place();
}

void FocusRing::forgetAway(const QWidget* window)
{
    m_away.removeIf([window](const QPointer<QWidget>& w) { return !w || w->window() == window; });
}

void FocusRing::hide()
{
    m_target = nullptr;
    m_followed.clear();
    if (m_ring)
        m_ring->hide();
}

void FocusRing::place()
{
    if (!m_ring)
        return;
    if (!m_target || !m_target->isVisible()) {
        m_ring->hide();
        return;
    }
    QWidget* window = m_ring->parentWidget();
    // Only the part of the control its parents show: a row scrolled half out keeps its ring
    // inside the list. What covers it is left in: a scroll area's own view covers all of it
    // but its scroll bars.
    QRect shown(m_target->mapTo(window, QPoint(0, 0)), m_target->size());
    for (const QWidget* parent = m_target->parentWidget(); parent && parent != window; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    shown &= window->rect();
    const QRect around = shown.isEmpty() ? QRect(m_target->mapTo(window, QPoint(0, 0)), m_target->size()) : shown;
    const int pad = m_target->property(insideProperty).toBool() ? -(outset - edgeWidth) : outset + lineWidth + edgeWidth;
    m_ring->setGeometry(around.adjusted(-pad, -pad, pad, pad));
    m_ring->show();
    m_ring->raise();
    m_ring->update();
}

} // namespace wexly
