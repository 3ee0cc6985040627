// SPDX-License-Identifier: GPL-3.0-or-later
// Board files painted by the canvas at several viewports into a small picture, offscreen:
// whatever a readable file holds (frames of any size, loops of parents, odd props), every
// layer paints without crashing or hanging.
#include "CanvasFuzzStage.h"

#include "domain/board/BoardFile.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "ui/canvas/BoardCanvasView.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <memory>

namespace canvas_paint_fuzz {

using namespace wexly;

namespace {

fuzz::CanvasStage* stage = nullptr;

constexpr int width = 160;
constexpr int height = 120;

} // namespace

int initialize(int* argc, char*** argv)
{
    stage = &fuzz::startCanvasStage(argc, argv, width, height);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    auto read = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Large boards make each input slow without reaching new code.
    if (!read || read.value().nodes.size() > 400 || read.value().edges.size() > 800)
        return 0;
    BoardModel& board = *stage->model->boards().boardModel();
    board.select(QList<QUuid>{});
    board.setBoard(read.value());
    board.rebuildStates();
    board.setCanvasSize(Size{width, height});

    QList<CanvasViewport> viewports{
        CanvasViewport(Size{0, 0}, 1),
        CanvasViewport(Size{-5000, 3000}, 0.05), // simple tier
        CanvasViewport(Size{40, -20}, 0.5),      // picture tier
        CanvasViewport(Size{-400, -300}, 4),
    };
    board.fitAll();
    viewports.append(board.viewport());
    // The input's first node selected, so its handles paint too.
    if (!board.board().nodes.isEmpty())
        board.select(QList<QUuid>{board.board().nodes.first().id});
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (const CanvasViewport& viewport : viewports) {
        board.setViewport(viewport);
        image.fill(Qt::transparent);
        stage->view->render(&image);
    }
    return 0;
}

} // namespace canvas_paint_fuzz
