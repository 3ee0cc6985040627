// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/FocusRing.h"

#include "ui/design/AccessibleHidden.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtCore/QChildEvent>
#include <QtGui/QBitmap>
#include <QtGui/QFocusEvent>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace wexly {

namespace {

constexpr const char* offProperty = "wexlyNoFocusRing";
constexpr const char* insideProperty = "wexlyFocusRingInside";
constexpr const char* opensProperty = "wexlyOpensLikeAWindow";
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

// The box a widget takes in its window.
QRect boxIn(const QWidget* widget, const QWidget* window)
{
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

// What of a widget its parents let show, in its window.
QRect shownBox(const QWidget* widget, const QWidget* window)
{
    QRect shown = boxIn(widget, window);
    for (const QWidget* parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget())
        shown &= boxIn(parent, window);
    return shown & window->rect();
}

// Where a widget paints (more than half opaque) within `area`, its own coordinates: the pixels
// it and its children draw there, what they leave clear not counted.
QRegion paintedIn(QWidget* widget, const QRegion& area)
{
    QRegion painted;
    for (const QRect& r : area) {
        QImage picture(r.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        widget->render(&picture, QPoint(0, 0), QRegion(r), QWidget::DrawChildren);
        const QImage opaque = picture.createAlphaMask(Qt::ThresholdAlphaDither);
        painted += QRegion(QBitmap::fromImage(opaque)).translated(r.topLeft());
    }
    return painted;
}

// What can be seen of a control within `box` (its place in `window`) under `covers` (widgets
// over it, each with its box there): what it draws, or its whole box when it draws nothing of
// its own (a plane draws it, or it is clear), less what the covers draw over it.
QRegion seenOf(QWidget* control, QWidget* window, const QRect& box, const QList<QPair<QWidget*, QRect>>& covers)
{
    const QPoint at = control->mapTo(window, QPoint(0, 0));
    QRegion seen = paintedIn(control, QRegion(box.translated(-at))).translated(at);
    if (seen.isEmpty())
        seen = QRegion(box);
    for (const auto& [over, place] : covers) {
        const QRegion area = seen & place;
        if (area.isEmpty())
            continue;
        const QPoint origin = over->mapTo(window, QPoint(0, 0));
        seen -= paintedIn(over, area.translated(-origin)).translated(origin);
        if (seen.isEmpty())
            break;
    }
    return seen;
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

void FocusRing::opensLikeAWindow(QWidget* part)
{
    if (part)
        part->setProperty(opensProperty, true);
}

bool FocusRing::afterKey()
{
    const FocusRing* ring = instance();
    return ring && ring->m_keyboardLast;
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
        m_openedByKey.clear();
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
        // Back from a popup (a launcher, a menu), the menu bar or another window that a key
        // closed: the control shows the ring it had as it lost the focus.
        const bool back = m_keyboardLast && m_away.contains(widget) &&
                          (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
                           reason == Qt::MenuBarFocusReason);
        // The first control of a window or sheet that a key opened (the settings by Ctrl+,,
        // the export sheet by Ctrl+Alt+E), the keys on it as it comes up.
        const auto holds = [widget](const QPointer<QWidget>& w) {
            return w && (w == widget->window() || w->isAncestorOf(widget));
        };
        const bool opened = m_keyboardLast && reason == Qt::ActiveWindowFocusReason &&
                            std::any_of(m_openedByKey.cbegin(), m_openedByKey.cend(), holds);
        m_openedByKey.removeIf([&holds](const QPointer<QWidget>& w) { return !w || holds(w); });
        // The menu bar holds the keys only until it hands them back to the control it took
        // them from (its menus' popups come and go meanwhile).
        if (!qobject_cast<QMenuBar*>(widget))
            forgetAway(widget->window());
        if ((byKeyboard(reason) || afterKey || back || opened) && !widget->property(offProperty).toBool())
            ringAround(widget);
        else if (widget != m_target || reason != Qt::ActiveWindowFocusReason)
            hide();
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched != m_target.data())
            break;
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::MenuBarFocusReason) {
            forgetAway(m_target->window());
            m_away.append(m_target);
        }
        if (reason != Qt::PopupFocusReason)
            hide();
        break;
    }
    case QEvent::Show:
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (m_keyboardLast && !m_openedByKey.contains(widget) &&
                (widget->isWindow() ? type != Qt::Popup && type != Qt::ToolTip : widget->property(opensProperty).toBool()))
                m_openedByKey.append(widget);
        }
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        if (!m_target || !m_ring || m_placing || !watched->isWidgetType())
            break;
        if (std::any_of(m_followed.cbegin(), m_followed.cend(), [watched](const QPointer<QWidget>& w) { return w.data() == watched; }))
            place();
        else if (mayCover(static_cast<QWidget*>(watched)))
            placeLater();
        break;
    case QEvent::ChildRemoved:
        // A widget over the control may go without hiding first.
        if (m_target && m_ring && !m_placing && watched != m_target.data() &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType() &&
            (watched == m_ring->parentWidget() ||
             std::any_of(m_followed.cbegin(), m_followed.cend(), [watched](const QPointer<QWidget>& w) { return w.data() == watched; })))
            placeLater();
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
    // A ring is drawn by its window's own child: one made in a widget that was a window of its
    // own then and has a parent now would be placed in coordinates not its window's.
    if (m_ring && m_ring->parentWidget() != window) {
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
    // inside the list. Its own children are part of it: a scroll area's view covers all of it
    // but its scroll bars.
    const QRect shown = shownBox(m_target, window);
    const QRect around = shown.isEmpty() ? boxIn(m_target, window) : shown;
    const int pad = m_target->property(insideProperty).toBool() ? -(outset - edgeWidth) : outset + lineWidth + edgeWidth;
    const QRect ring = around.adjusted(-pad, -pad, pad, pad);
    m_ring->setGeometry(ring);
    // What covers the control is drawn to find where, never from inside a drawing of its own:
    // a control moved while its part paints is read again once that is done.
    if (std::any_of(m_followed.cbegin(), m_followed.cend(),
                    [](const QPointer<QWidget>& w) { return w && w->testAttribute(Qt::WA_WState_InPaintEvent); }) ||
        window->testAttribute(Qt::WA_WState_InPaintEvent)) {
        placeLater();
        return;
    }
    // Drawing what lies over it moves nothing of ours.
    m_placing = true;
    const QRegion hidden = hiddenIn(ring, around);
    m_placing = false;
    if (hidden.isEmpty())
        m_ring->clearMask();
    else
        m_ring->setMask((QRegion(ring) - hidden).translated(-ring.topLeft()));
    m_ring->show();
    m_ring->raise();
    m_ring->update();
}

void FocusRing::placeLater()
{
    if (m_placeDue)
        return;
    m_placeDue = true;
    QMetaObject::invokeMethod(this, [this] {
        m_placeDue = false;
        if (m_target)
            place();
    }, Qt::QueuedConnection);
}

bool FocusRing::mayCover(const QWidget* widget) const
{
    // Inside a widget stacked over the target or over one of its parents, in the same window.
    for (const QWidget* w = widget; w && w != m_ring; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent || w->isWindow())
            return false;
        const bool member = std::any_of(m_followed.cbegin(), m_followed.cend(), [w](const QPointer<QWidget>& f) { return f.data() == w; });
        if (member)
            return false;
        if (parent == m_ring->parentWidget() ||
            (parent != m_target.data() &&
             std::any_of(m_followed.cbegin(), m_followed.cend(), [parent](const QPointer<QWidget>& f) { return f.data() == parent; })))
            return true;
    }
    return false;
}

QRegion FocusRing::hiddenIn(const QRect& ring, const QRect& control) const
{
    QWidget* window = m_ring->parentWidget();
    // The ring draws along its edge only: what lies over it is read there alone.
    const int band = 2 * edgeWidth + lineWidth + 1;
    const QRegion edge = QRegion(ring) - QRegion(ring.adjusted(band, band, -band, -band));
    QRegion hidden;
    QList<QPair<QWidget*, QRect>> covers; // what lies over the control, and where
    QRegion covered;
    for (const QPointer<QWidget>& member : m_followed) {
        QWidget* parent = member ? member->parentWidget() : nullptr;
        if (!parent)
            continue;
        const QRect room = parent == window ? window->rect() : shownBox(parent, window);
        const QObjectList& siblings = parent->children();
        for (qsizetype k = siblings.indexOf(member.data()) + 1; k < siblings.size(); ++k) {
            if (!siblings[k]->isWidgetType())
                continue;
            auto* over = static_cast<QWidget*>(siblings[k]);
            if (over == m_ring || over->isWindow() || !over->isVisible())
                continue;
            // Only what lies over the control itself: a neighbour under the ring's outer edge
            // (the editor's minimap beside its text) leaves the ring whole.
            const QRect box = boxIn(over, window) & room;
            if (!box.intersects(control))
                continue;
            covers.append({over, box});
            covered += box;
            const QRegion area = (edge & box) - hidden;
            if (area.isEmpty())
                continue;
            const QPoint origin = over->mapTo(window, QPoint(0, 0));
            hidden += paintedIn(over, area.translated(-origin)).translated(origin);
        }
    }
    // Where nothing of the control itself can be seen (a pin wholly under a panel's painted
    // part), no side of its ring stands alone in what the covers leave clear (the panel's
    // margin). Read only when the covers' boxes hold all of the control and they hide some of
    // the ring but not all: a clear layer or a sheet over the whole window costs no drawing.
    if (hidden.isEmpty() || (edge - hidden).isEmpty() || !(QRegion(control) - covered).isEmpty() ||
        !seenOf(m_target, window, control, covers).isEmpty())
        return hidden;
    return edge;
}

} // namespace wexly
