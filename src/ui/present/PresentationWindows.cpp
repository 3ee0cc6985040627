// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/present/PresentationWindows.h"

#include "models/project/Presentation.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/present/PresenterView.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cmath>

namespace wexly {

namespace {

QRect toQRect(const Rect& r)
{
    return QRect(int(std::lround(r.origin.x)), int(std::lround(r.origin.y)), int(std::lround(r.size.width)),
                 int(std::lround(r.size.height)));
}

Rect fromQRect(const QRect& r) { return Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

QScreen* screenAt(const Rect& frame)
{
    const QPoint centre = toQRect(frame).center();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(centre))
            return screen;
    return nullptr;
}

} // namespace

// The windows whose show has its key monitor on.
QList<PresentationWindows*>& PresentationWindows::monitors()
{
    static QList<PresentationWindows*> all;
    return all;
}

namespace {

// The presenter's own top-level window; closing it by hand ends the show.
class PresenterWindow final : public QWidget {
public:
    PresenterWindow(Presentation& presentation, ProjectModel& model)
        : QWidget(nullptr, Qt::Window), m_presentation(presentation)
    {
        setObjectName(QStringLiteral("presenterWindow"));
        // Closed by hand or by the show, it goes.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(UIText::l(QStringLiteral("発表者の画面")));
        setMinimumSize(360, 360);
        // A window to a reader, not a filler.
        AccessibleTraits::setRole(this, QAccessible::Window);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new PresenterView(presentation, model, this);
        layout->addWidget(view);
    }
    PresenterView* view = nullptr;
    bool closedByShow = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (!closedByShow)
            m_presentation.presenterClosed();
    }

private:
    Presentation& m_presentation;
};

} // namespace

PresentationWindows::PresentationWindows(ProjectModel& model, QWidget& canvas)
    : QObject(&canvas), m_model(model), m_presentation(model.presentation()), m_canvas(&canvas)
{
    setObjectName(QStringLiteral("presentationWindows"));
    m_presentation.setWindows(this);
    connect(&m_presentation, &Presentation::isActiveChanged, this, [this] {
        if (!m_presentation.isActive()) {
            focusBoard();
        } else if (m_focusBack) {
            m_focusBack = false;
            if (QWidget* w = window())
                w->removeEventFilter(this);
        }
    });
}

void PresentationWindows::focusBoard()
{
    QWidget* w = window();
    if (!w || !m_canvas || !m_canvas->isVisible() || m_model.layout().surface() != Surface::board)
        return;
    if (!w->isActiveWindow()) {
        // Given once the window is active again: it would hand the keys back to what had
        // them before the show (the present button, where Space starts the show again).
        m_focusBack = true;
        w->installEventFilter(this);
        return;
    }
    m_focusBack = false;
    w->removeEventFilter(this);
    m_canvas->setFocus(Qt::OtherFocusReason);
}

PresentationWindows::~PresentationWindows()
{
    if (m_presentation.windows() == this) {
        // The canvas goes with its window: no view may remake itself now.
        const QSignalBlocker quiet(&m_presentation);
        m_presentation.end();
        m_presentation.setWindows(nullptr);
    }
    setKeyMonitor(false);
    delete m_presenter.data();
}

PresentationWindows& PresentationWindows::of(ProjectModel& model, QWidget& canvas)
{
    if (auto* windows = canvas.findChild<PresentationWindows*>(QString(), Qt::FindDirectChildrenOnly))
        return *windows;
    return *new PresentationWindows(model, canvas);
}

QWidget* PresentationWindows::window() const { return m_canvas ? m_canvas->window() : nullptr; }

QList<ShowWindows::Screen> PresentationWindows::screens() const
{
    QList<Screen> out;
    for (const QScreen* screen : QGuiApplication::screens())
        out.append(Screen{fromQRect(screen->geometry()), fromQRect(screen->availableGeometry())});
    return out;
}

int PresentationWindows::mainScreen() const
{
    return int(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

bool PresentationWindows::hasWindow() const { return window() != nullptr; }

int PresentationWindows::screenOf(Which which) const
{
    const QWidget* widget = which == Which::project ? window() : m_presenter.data();
    if (!widget || (which == Which::presenter && !widget->isVisible()))
        return -1;
    return int(QGuiApplication::screens().indexOf(widget->screen()));
}

ShowWindows::WindowState PresentationWindows::state() const
{
    const QWidget* w = window();
    if (!w)
        return {};
    return WindowState{fromQRect(w->geometry()), w->isFullScreen(), w->isVisible()};
}

// Leaving full screen goes back to the state before it (maximised, say), not to normal. A
// window manager that does not take the state (or none at all) leaves the window where it
// was: then it is given its screen's whole area, and its frame back when it leaves.
void PresentationWindows::setFullScreen(bool on)
{
    QWidget* w = window();
    if (!w)
        return;
    if (on) {
        // Asked again while there: what it leaves for stays the first frame.
        if (!m_frameBefore) {
            m_stateBefore = w->windowState() & ~Qt::WindowFullScreen;
            m_frameBefore = w->geometry();
        }
        // The menu bar would stay over the show, a row of the window's own. It folds to no
        // height rather than hiding: a hidden bar's items stop answering their keys (Ctrl+W,
        // Ctrl+, and the rest must still work during the show).
        if (auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly); bar && !bar->isHidden() && !m_hiddenMenuBar) {
            m_menuBarHeightBefore = bar->maximumHeight();
            bar->setMaximumHeight(0);
            m_hiddenMenuBar = bar;
        }
        w->setWindowState(w->windowState() | Qt::WindowFullScreen);
        w->show();
        const QPointer<QWidget> target(w);
        m_fullScreenCheck = Clock::shared().startSingleShot(300, [target] {
            QScreen* screen = target ? target->screen() : nullptr;
            if (screen && target->isFullScreen() && target->geometry() != screen->geometry()) {
                // A frame of its own ends the state: it is full screen again at once.
                target->setGeometry(screen->geometry());
                target->setWindowState(target->windowState() | Qt::WindowFullScreen);
            }
        });
        return;
    }
    m_fullScreenCheck.reset();
    if (m_hiddenMenuBar)
        m_hiddenMenuBar->setMaximumHeight(m_menuBarHeightBefore);
    m_hiddenMenuBar = nullptr;
    w->setWindowState(m_stateBefore & ~Qt::WindowFullScreen);
    w->show();
    if (m_frameBefore && !(m_stateBefore & Qt::WindowMaximized))
        w->setGeometry(*m_frameBefore);
    m_frameBefore.reset();
}

void PresentationWindows::setFrame(Which which, const Rect& frame)
{
    QWidget* w = which == Which::project ? window() : m_presenter.data();
    if (!w)
        return;
    if (QScreen* screen = screenAt(frame); screen && w->windowHandle())
        w->windowHandle()->setScreen(screen);
    w->setGeometry(toQRect(frame));
}

void PresentationWindows::raise()
{
    QWidget* w = window();
    if (!w)
        return;
    // The window comes back a moment after the show ends; a window of the app that the person
    // opened meanwhile (the settings by their shortcut) keeps the front and the keys.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != w && active != m_presenter.data())
        return;
    w->raise();
    w->activateWindow();
}

void PresentationWindows::openPresenter(const Rect& frame)
{
    closePresenter();
    auto* presenter = new PresenterWindow(m_presentation, m_model);
    m_presenter = presenter;
    if (QScreen* screen = screenAt(frame))
        presenter->setScreen(screen);
    presenter->setGeometry(toQRect(frame));
    // The first focus is the presenter's view, which hands every key to the show: left to
    // itself the window would focus its first button, and Space or Return would press it.
    presenter->view->setFocus(Qt::OtherFocusReason);
    presenter->show();
    presenter->raise();
    presenter->activateWindow();
}

void PresentationWindows::closePresenter()
{
    if (auto* presenter = static_cast<PresenterWindow*>(m_presenter.data())) {
        presenter->closedByShow = true;
        presenter->close();
    }
    m_presenter = nullptr;
}

void PresentationWindows::setKeyMonitor(bool on)
{
    if (on == m_monitoring)
        return;
    m_monitoring = on;
    if (on) {
        qApp->installEventFilter(this);
        monitors().append(this);
    } else {
        qApp->removeEventFilter(this);
        monitors().removeAll(this);
    }
}

// Every key press of the app while the show runs, whichever window has the keys: a plain key
// reaches no control, and no menu either (the shortcut check that comes first is claimed
// too); Ctrl chords still reach the menus. A press in another running show's windows is left
// to that show.
bool PresentationWindows::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_focusBack && type == QEvent::WindowActivate && watched == window()) {
        focusBoard();
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType() ||
        !m_presentation.isActive())
        return false;
    const QWidget* top = static_cast<QWidget*>(watched)->window();
    if (top && top != window() && top != m_presenter.data())
        for (const PresentationWindows* other : std::as_const(monitors()))
            if (other != this && (top == other->window() || top == other->m_presenter.data()))
                return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        if (!Presentation::consumes(key->key(), key->modifiers()))
            return false;
        event->accept();
        return true;
    }
    return m_presentation.handle(*key);
}

QImage PresentationWindows::capture(const Rect& canvasRect)
{
    if (!m_canvas)
        return {};
    return m_canvas->grab(toQRect(canvasRect)).toImage();
}

double PresentationWindows::backingScale() const
{
    if (const QWidget* w = window())
        return w->devicePixelRatioF();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 2;
}

} // namespace wexly
