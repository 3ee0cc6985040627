// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ShownCanvas.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace wexly::bench_support {

// Draws a canvas into an image without ever calling show() on it. The constructor swaps in
// process-wide preferences and a fresh local store root, which the destructor clears, so keep one
// instance alive at a time. After that, pan() moves the viewport and frame() draws the result.
ShownCanvas::ShownCanvas(const std::function<void(BoardModel&)>& fill, const CanvasViewport& viewport)
    : m_preferences(std::make_unique<MemoryPreferences>())
{
    Preferences::setStandard(m_preferences.get());
    ProjectLocalStore::useFreshRootOverride();
    m_settings = std::make_unique<AppSettings>(*m_preferences);
    Project project;
    project.rootURL = QDir(m_folder.path()).canonicalPath();
    m_model = std::make_unique<ProjectModel>(project, *m_settings);
    BoardModel& b = board();
    fill(b);
    m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
    m_view->resize(1280, 800);
    b.setCanvasSize(Size{1280, 800});
    b.setViewport(viewport);
    // Allocated once at the view's size and reused, so frame() does not pay for a new image.
    m_image = QImage(1280, 800, QImage::Format_ARGB32_Premultiplied);
    frame();
}

ShownCanvas::~ShownCanvas()
{
    // The view refers to the model and must go before it.
    m_view.reset();
    m_model.reset();
    Preferences::setStandard(nullptr);
    ProjectLocalStore::setRootOverride(std::nullopt);
}

BoardModel& ShownCanvas::board() const { return *m_model->boards().boardModel(); }

void ShownCanvas::frame()
{
    // Runs queued work first, so that the picture includes changes waiting in the event loop.
    QCoreApplication::processEvents();
    m_view->render(&m_image);
}

void ShownCanvas::pan(double dx)
{
    CanvasViewport v = board().viewport();
    // Adds to the current offset, so repeated calls accumulate.
    v.offset.width += dx;
    board().setViewport(v);
}

} // namespace wexly::bench_support
