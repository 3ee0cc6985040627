// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ProjectFrontmost.h"

#include "models/project/ProjectModel.h"
#include "ui/project/ProjectWindow.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

namespace wexly::ProjectFrontmost {

namespace {

// Project windows, the most recently activated first.
QList<QPointer<ProjectWindow>>& order()
{
    static QList<QPointer<ProjectWindow>> windows;
    return windows;
}

class Tracker final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            if (auto* window = qobject_cast<ProjectWindow*>(watched)) {
                QList<QPointer<ProjectWindow>>& windows = order();
                windows.removeIf([window](const QPointer<ProjectWindow>& w) { return !w || w == window; });
                windows.prepend(window);
            }
        return false;
    }
};

} // namespace

void track()
{
    static QPointer<Tracker> tracker;
    if (tracker || !qApp)
        return;
    tracker = new Tracker(qApp);
    qApp->installEventFilter(tracker);
}

ProjectModel* frontmost(const ProjectRegistry& registry)
{
    const QList<ProjectModel*> models = registry.allModels();
    const auto held = [&models](ProjectWindow* window) {
        return window && window->isVisible() && models.contains(&window->model());
    };
    for (const QPointer<ProjectWindow>& window : std::as_const(order()))
        if (held(window))
            return &window->model();
    // A window shown before anyone watched: the active one, else any open one.
    if (auto* active = qobject_cast<ProjectWindow*>(QApplication::activeWindow()); held(active))
        return &active->model();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ProjectWindow*>(top); held(window))
            return &window->model();
    return nullptr;
}

} // namespace wexly::ProjectFrontmost
