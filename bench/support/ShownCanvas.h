// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A board canvas as the window shows it, 1280 × 800, on a fresh project of its own: the
// benchmarks that pan over a large board draw it through this.
#include "models/board/CanvasViewport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <functional>
#include <memory>

namespace wexly {

class AppSettings;
class BoardCanvasView;
class BoardModel;
class MemoryPreferences;
class ProjectModel;

namespace bench_support {

class ShownCanvas {
public:
    // `fill` puts the board's content on the project's board before the canvas is made.
    ShownCanvas(const std::function<void(BoardModel&)>& fill, const CanvasViewport& viewport);
    ~ShownCanvas();
    BoardModel& board() const;
    BoardCanvasView& view() const { return *m_view; }
    // The layers' pending syncs, then a picture of the canvas.
    void frame();
    void pan(double dx);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<MemoryPreferences> m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QImage m_image;
};

} // namespace bench_support
} // namespace wexly
