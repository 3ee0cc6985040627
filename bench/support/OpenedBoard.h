// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A board as the app opens it: written into a project folder of its own, loaded through the
// project model and shown in the canvas at the view it opens with, in a shown window of
// 1440 × 900. The benchmarks that time the opened board, its comments and slide decks use it.
#include "domain/board/Board.h"
#include "domain/project/Project.h"
#include "services/platform/Preferences.h"

#include <QtCore/QPoint>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <optional>

namespace wexly {

class AppSettings;
class BoardCanvasView;
class BoardModel;
class ProjectModel;

namespace bench_support {

class OpenedBoard {
public:
    static constexpr int width = 1440;
    static constexpr int height = 900;

    // How open() waits for the project model's load before the canvas is made.
    enum class Loading {
        // As in the app: the canvas comes as soon as the boards do.
        asTheApp,
        // Each turn of the load waits for the work it posted.
        waited,
        // As `waited`, then also for everything the load posted (the write-back of its
        // repairs), so that later frames do not share the machine with it.
        settled,
    };

    // The project folder holding `board` as its board file, or no board file without one.
    explicit OpenedBoard(const std::optional<Board>& board = std::nullopt);
    ~OpenedBoard();
    OpenedBoard(const OpenedBoard&) = delete;
    OpenedBoard& operator=(const OpenedBoard&) = delete;

    // Loads the project, shows the canvas and paints its first frame.
    void open(Loading loading);
    BoardModel& board() const;
    BoardCanvasView& view() const;
    // The frame on screen now: layout, then a synchronous paint into the backing store.
    void frame();
    // A wheel event over the canvas at `at`, with no button or modifier.
    void wheel(QPointF at, QPoint pixelDelta, QPoint angleDelta);

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    Project m_project;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
};

} // namespace bench_support
} // namespace wexly
