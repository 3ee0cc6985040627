// SPDX-License-Identifier: GPL-3.0-or-later
// Board files under the canvas's chrome, offscreen: each node and each line selected in turn,
// the context bar chooses, builds and places its bar (selection bar with its text row, edge
// bar) and the tool bar and zoom chip follow; and the input's bytes as text through the chord
// rewrite and the font size parser. Whatever a readable file holds, nothing crashes or hangs.
#include "CanvasFuzzStage.h"

#include "domain/board/BoardFile.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/chrome/FontSizeControl.h"

#include <QtCore/QByteArray>

#include <memory>

namespace canvas_chrome_fuzz {

using namespace wexly;

namespace {

fuzz::CanvasStage* stage = nullptr;

// Enough items to reach every group; more only slow each input down.
constexpr qsizetype maximumSelected = 40;

} // namespace

int initialize(int* argc, char*** argv)
{
    stage = &fuzz::startCanvasStage(argc, argv, 900, 600);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)UIText::shownKeys(text);
    (void)FontSizeControl::parse(text);

    auto read = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read || read.value().nodes.size() > 400 || read.value().edges.size() > 800)
        return 0;
    BoardModel& board = *stage->model->boards().boardModel();
    board.select(QList<QUuid>{});
    board.setBoard(read.value());
    board.rebuildStates();
    board.setCanvasSize(Size{900, 600});
    board.fitAll();
    const QList<BoardNode> nodes = board.board().nodes;
    for (qsizetype i = 0; i < nodes.size() && i < maximumSelected; ++i) {
        board.select(QList<QUuid>{nodes[i].id});
        QCoreApplication::processEvents();
    }
    const QList<BoardEdge> edges = board.board().edges;
    for (qsizetype i = 0; i < edges.size() && i < maximumSelected; ++i) {
        board.selectEdge(edges[i].id);
        QCoreApplication::processEvents();
    }
    // Everything at once, at the zoom limits.
    board.selectAll();
    for (const double scale : {0.05, 4.0}) {
        CanvasViewport viewport = board.viewport();
        viewport.zoomTo(scale, board.canvasCenter());
        board.setViewport(viewport);
        QCoreApplication::processEvents();
    }
    return 0;
}

} // namespace canvas_chrome_fuzz
