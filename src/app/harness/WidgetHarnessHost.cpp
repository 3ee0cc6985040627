// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/WidgetHarnessHost.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

namespace wexly {

namespace {

// Windows a person would call windows: not menus, tool tips or the desktop.
bool isWindow(const QWidget* widget)
{
    // Menus and tool tips are top-level widgets too, so isWindow() alone would let them in and the
    // type has to decide. Dialogs and tool windows pass. Null gives false, which lets track take
    // any pointer.
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen;
}

QString plainTitle(QString text)
{
    // A tab starts the shown chord; "&&" is a literal ampersand; a single one marks the mnemonic.
    text = text.section(u'\t', 0, 0);
    // The literal ampersands are parked on a control character while the mnemonic marks are
    // removed: "Cut && &Paste" ends as "Cut & Paste". Removing the marks first would lose both
    // kinds.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

} // namespace

WidgetHarnessHost::WidgetHarnessHost(QObject* parent) : QObject(parent)
{
    // On the application object the filter sees the events of its widgets, so windows need not
    // register themselves.
    if (qApp)
        qApp->installEventFilter(this);
}

WidgetHarnessHost::~WidgetHarnessHost()
{
    // The application object may be gone before the host.
    if (qApp)
        qApp->removeEventFilter(this);
}

void WidgetHarnessHost::track(QWidget* window)
{
    if (!isWindow(window))
        return;
    // A window is polished and may be shown many times; the first sighting alone sets its place in
    // the order.
    for (const QPointer<QWidget>& known : m_windows) {
        if (known == window)
            return;
    }
    m_windows.append(window);
}

bool WidgetHarnessHost::eventFilter(QObject* watched, QEvent* event)
{
    // The widget check has to come before the static cast, since events of plain objects pass
    // through here too.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && watched->isWidgetType())
        track(static_cast<QWidget*>(watched));
    // Watching only: the event goes on to its receiver.
    return false;
}

void WidgetHarnessHost::sweep() const
{
    // A QPointer turns null when its widget is destroyed. Dropping those here lets windows()
    // follow each pointer without a check.
    m_windows.removeIf([](const QPointer<QWidget>& window) { return window.isNull(); });
    // Windows the filter never saw (made before the host and not shown since) come last.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isWindow(widget) && !m_windows.contains(widget))
            m_windows.append(widget);
    }
}

QList<HarnessWindow> WidgetHarnessHost::windows() const
{
    sweep();
    QList<HarnessWindow> list;
    // The id is the widget's address. find compares it with the listed windows and never casts it
    // back, so the id of a destroyed window is not followed.
    for (const QPointer<QWidget>& window : m_windows)
        list.append({quintptr(window.data()), window->windowTitle(), window->isVisible(), window->frameGeometry(),
                     window->size()});
    return list;
}

QWidget* WidgetHarnessHost::find(quintptr id) const
{
    sweep();
    for (const QPointer<QWidget>& window : m_windows) {
        if (quintptr(window.data()) == id)
            return window;
    }
    return nullptr;
}

void WidgetHarnessHost::closeWindow(quintptr id)
{
    // Closing hides a window and deletes it only if it is set to do so; otherwise it stays listed
    // as not visible.
    if (QWidget* window = find(id))
        window->close();
}

void WidgetHarnessHost::setWindowFrame(quintptr id, const QRect& frame)
{
    QWidget* window = find(id);
    if (!window)
        return;
    // The frame includes the window manager's decoration; the content takes the rest.
    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    // move() places the frame while resize() sets the content. With 28 of title bar, a requested
    // frame of 1000 by 700 gives content of 1000 by 672. The lower bound of 1 by 1 covers a frame
    // smaller than its decoration.
    window->move(frame.topLeft());
    window->resize((frame.size() - decoration).expandedTo(QSize(1, 1)));
}

void WidgetHarnessHost::toggleFullScreen(quintptr id)
{
    if (QWidget* window = find(id))
        window->isFullScreen() ? window->showNormal() : window->showFullScreen();
}

void WidgetHarnessHost::setContentSize(quintptr id, const QSize& size)
{
    if (QWidget* window = find(id))
        window->resize(size);
}

std::optional<QRect> WidgetHarnessHost::mainScreen() const
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return std::nullopt;
}

QList<HarnessMenu> WidgetHarnessHost::menuTable(const QMenuBar& bar)
{
    QList<HarnessMenu> menus;
    for (const QAction* action : bar.actions()) {
        // An action without a submenu still gives a menu, with no items.
        HarnessMenu menu{plainTitle(action->text()), {}};
        if (const QMenu* submenu = action->menu()) {
            for (const QAction* item : submenu->actions()) {
                menu.items.append({plainTitle(item->text()), item->isSeparator(), item->shortcut(), item->isEnabled()});
            }
        }
        menus.append(menu);
    }
    return menus;
}

QList<HarnessMenu> WidgetHarnessHost::mainMenu() const
{
    // The active window's bar; else the first window with one.
    QList<QMainWindow*> candidates;
    // The active window may be a dialog, in which case the cast gives null and the listed windows
    // decide. An active main window turns up again below, which does not matter as the first match
    // returns.
    if (auto* active = qobject_cast<QMainWindow*>(QApplication::activeWindow()))
        candidates.append(active);
    for (const HarnessWindow& window : windows()) {
        if (auto* main = qobject_cast<QMainWindow*>(find(window.id)))
            candidates.append(main);
    }
    for (QMainWindow* window : candidates) {
        // Searched for as a child because QMainWindow::menuBar() would create a bar where there is
        // none. An empty bar passes the turn to the next candidate.
        if (const QMenuBar* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
            bar && !bar->actions().isEmpty())
            return menuTable(*bar);
    }
    return {};
}

QString WidgetHarnessHost::displayName() const
{
    return QGuiApplication::applicationDisplayName();
}

} // namespace wexly
