// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ProjectFrontmost.h"

#include "models/project/ProjectModel.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace wexly::ProjectFrontmost {

namespace {

// Project windows, the most recently activated first.
QList<QPointer<QWidget>>& order()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

Window* projectWindow(QObject* object)
{
    return dynamic_cast<Window*>(object);
}

class Tracker final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            if (auto* window = qobject_cast<QWidget*>(watched); window && projectWindow(window)) {
                QList<QPointer<QWidget>>& windows = order();
                windows.removeIf([window](const QPointer<QWidget>& w) { return !w || w == window; });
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
    // The window's project, if it is an open project window of a project the registry holds.
    const auto held = [&models](QWidget* widget) -> ProjectModel* {
        Window* window = projectWindow(widget);
        if (!window || !widget->isVisible() || !models.contains(&window->model()))
            return nullptr;
        return &window->model();
    };
    for (const QPointer<QWidget>& window : std::as_const(order()))
        if (ProjectModel* model = held(window))
            return model;
    // A window shown before anyone watched: the active one, else any open one.
    if (ProjectModel* model = held(QApplication::activeWindow()))
        return model;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (ProjectModel* model = held(top))
            return model;
    return nullptr;
}

} // namespace wexly::ProjectFrontmost
