// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The project of the frontmost project window. Qt reports no window order, so the most
// recently activated project window that is still open counts as the frontmost.

namespace wexly {

class ProjectModel;
class ProjectRegistry;

namespace ProjectFrontmost {

// What the tracker knows of a project window (it sits below the window): a top-level widget
// that shows one project's model.
class Window {
public:
    virtual ProjectModel& model() const = 0;

protected:
    ~Window() = default;
};

// Starts following window activations (once per process; later calls do nothing).
void track();
// The model of the frontmost open project window that the registry holds; null with none.
ProjectModel* frontmost(const ProjectRegistry& registry);

} // namespace ProjectFrontmost

} // namespace wexly
