// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/BoardImageCapture.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectModel.h"
#include "services/images/BoardImageCache.h"
#include "services/platform/Clock.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/design/Theme.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <cmath>
#include <deque>
#include <memory>

namespace wexly::BoardImageCapture {

namespace {

// Turns a rectangle of a board into one picture by borrowing the live canvas for a moment. The
// area, resolution and margin first become a region, a scale and a pixel size; the canvas's state
// is then saved, its pictures are asked for, and a single-shot timer leaves them time to arrive.
// When it fires, the canvas is drawn tile by tile and its saved state is put back before the reply
// runs. Requests through the project model pass a queue, because a capture begun during another's
// wait would save the altered viewport and selection as the ones to restore.
constexpr double smallestVisibleSide = 40;

// Carries one capture across the wait. View and board are guarded pointers, since either may be
// destroyed before the timer fires; viewport, selection and renderScale are the values from before
// the capture changed anything.
struct Capture {
    QPointer<BoardCanvasView> view;
    QPointer<BoardModel> board;
    CanvasViewport viewport;
    QList<QUuid> selection;
    double renderScale = 1;
    Plan plan;
    RenderReply reply;
    std::unique_ptr<Timer> wait;
};

// exporting off, then the viewport, then the selection, as they were.
void restore(Capture& capture)
{
    // View and board are checked separately: one that went away during the wait does not keep the
    // other from being restored.
    if (capture.board) {
        capture.board->setExporting(false);
        capture.board->setViewport(capture.viewport);
        capture.board->select(capture.selection);
    }
    if (capture.view)
        capture.view->setRenderScale(capture.renderScale);
}

RenderResult draw(Capture& capture)
{
    BoardCanvasView* view = capture.view;
    BoardModel* board = capture.board;
    // The event loop ran during the wait, so the canvas may be gone or show another board by now;
    // the saved plan and state belong to the first one.
    if (!view || !board || view->board() != board)
        return unexpected(message(BoardExportError::noWindow));
    if (view->width() <= 0 || view->height() <= 0)
        return unexpected(message(BoardExportError::noWindow));
    // The canvas lays itself out at the picture's size for the one paint, and back before
    // the event loop runs again; a canvas held to a smaller size paints in tiles.
    const QSize shown = view->size();
    // The canvas grows to the picture but does not shrink: shown at 1200x800 for a 3000x500
    // picture, it asks for 3000x800.
    const QSize wanted(std::max(shown.width(), capture.plan.pixelWidth), std::max(shown.height(), capture.plan.pixelHeight));
    // Puts the size back when draw() returns, the failed image allocation included. The board's
    // canvas size is set after the resize, so the saved value is the one that stays.
    struct ShownSize {
        BoardCanvasView* view;
        BoardModel* board;
        QSize size;
        Size canvasSize;
        ~ShownSize()
        {
            if (view->size() != size)
                view->resize(size);
            board->setCanvasSize(canvasSize);
        }
    } back{view, board, shown, board->canvasSize()};
    if (wanted != shown) {
        view->resize(wanted);
        // A hidden canvas hears of its size only when shown: the layers read it from here.
        board->setCanvasSize({double(view->width()), double(view->height())});
    }
    // Read after the resize, since the canvas may not have reached the wanted size. Held at 1200
    // wide, a 3000 pixel picture takes (3000 + 1199) / 1200 = 3 columns; at 3000 wide it takes
    // one.
    const int tileWidth = view->width(), tileHeight = view->height();
    QImage image(capture.plan.pixelWidth, capture.plan.pixelHeight, QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its pixels could not be allocated.
    if (image.isNull())
        return unexpected(message(BoardExportError::tooLarge));
    image.fill(Theme::resolve(Theme::canvas(), view));
    const double s = capture.plan.scale;
    const Rect& region = capture.plan.region;
    const int columns = (capture.plan.pixelWidth + tileWidth - 1) / tileWidth;
    const int rows = (capture.plan.pixelHeight + tileHeight - 1) / tileHeight;
    view->setRenderScale(s);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The tile's top-left board point at the canvas's top-left corner.
            board->setViewport(CanvasViewport(
                Size{-region.minX() * s - double(column) * tileWidth, -region.minY() * s - double(row) * tileHeight}, s));
            // The layers are brought to this tile's viewport by hand, as the event loop does not
            // run between two tiles.
            for (BoardCanvasView::Slot slot : view->presentSlots())
                if (CanvasLayer* layer = view->layer(slot))
                    layer->sync();
            // DrawChildren without the window background keeps the fill made above. What the last
            // column or row draws beyond the picture is clipped by the image.
            view->render(&image, QPoint(column * tileWidth, row * tileHeight), QRegion(0, 0, tileWidth, tileHeight),
                         QWidget::DrawChildren);
        }
    }
    return image;
}

} // namespace

Expected<Plan, BoardExportError> plan(const Rect& bounds, double pixelsPerPoint, double margin)
{
    const Rect area = bounds.standardized();
    if (!std::isfinite(area.minX()) || !std::isfinite(area.minY()) || !std::isfinite(area.width()) ||
        !std::isfinite(area.height()) || area.width() <= 0 || area.height() <= 0)
        return unexpected(BoardExportError::empty);
    // Rounds outward so that nothing at the border is cut: x from 10.3 to 50.2 with margin 5
    // becomes 5 to 56.
    const double x0 = std::floor(area.minX() - margin), y0 = std::floor(area.minY() - margin);
    const double x1 = std::ceil(area.maxX() + margin), y1 = std::ceil(area.maxY() + margin);
    // A second check, because the margin can be infinite or not a number, can overflow the sums,
    // or, when negative, can eat up the whole area.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0) || x1 <= x0 ||
        y1 <= y0)
        return unexpected(BoardExportError::tooLarge);
    Plan out;
    out.region = Rect(x0, y0, x1 - x0, y1 - y0);
    // The longer side is capped at 16384 pixels: 10000x2000 points at 2 pixels per point come down
    // to scale 1.6384, a picture of 16384x3277.
    out.scale = std::min(longestSide / std::max(out.region.width(), out.region.height()), pixelsPerPoint);
    // std::min passes over a NaN in its second argument, so pixelsPerPoint is tested by itself.
    // With the cap above, a side longer than 65536 points falls below the lowest scale.
    if (!(out.scale >= lowestScale) || std::isnan(pixelsPerPoint))
        return unexpected(BoardExportError::tooLarge);
    // A product that lands a rounding error above a whole number is that number.
    const auto pixels = [&](double side) {
        // 1.1 * 100 comes out slightly above 110 in floating point, and a plain ceil would make it
        // 111.
        return int(std::min<double>(longestSide, std::ceil(out.scale * side * (1 - 1e-12))));
    };
    out.pixelWidth = pixels(out.region.width());
    out.pixelHeight = pixels(out.region.height());
    return out;
}

void capture(BoardCanvasView* view, const Rect& bounds, double pixelsPerPoint, double margin, RenderReply reply)
{
    const Expected<Plan, BoardExportError> planned = plan(bounds, pixelsPerPoint, margin);
    // An empty area is reported ahead of a missing board, and a missing board ahead of an area
    // that is too large.
    if (!planned && planned.error() == BoardExportError::empty)
        return reply(unexpected(message(BoardExportError::empty)));
    BoardModel* board = view ? view->board() : nullptr;
    if (!board)
        return reply(unexpected(message(BoardExportError::noWindow)));
    if (!planned)
        return reply(unexpected(message(planned.error())));

    auto state = std::make_shared<Capture>();
    state->view = view;
    state->board = board;
    state->viewport = board->viewport();
    state->selection = board->selection();
    state->renderScale = view->renderScale();
    state->plan = *planned;
    state->reply = std::move(reply);

    // Follows the saving of the selection above, which would otherwise be stored as empty.
    board->clearSelection();
    if (CanvasInteraction* interaction = board->interaction())
        interaction->hoverEnded();
    board->setExporting(true);
    QList<BoardNode> inside;
    for (const BoardNode& node : board->board().nodes)
        if (node.frame.standardized().intersects(planned->region))
            inside.append(node);
    BoardImageCache::prewarm(inside, board->projectRoot(), planned->scale);
    const Rect visible = board->visibleScreenRect();
    // A canvas with 40 points or less left visible in either direction counts as no window. The
    // exporting flag and selection have already changed, so this way out restores them too.
    if (!(visible.width() > smallestVisibleSide && visible.height() > smallestVisibleSide)) {
        restore(*state);
        return state->reply(unexpected(message(BoardExportError::noWindow)));
    }
    // Pictures decoded by the prewarm reach the node views in their own time.
    state->wait = Clock::shared().startSingleShot(pictureWaitMs, [state] {
        const RenderResult result = draw(*state);
        restore(*state);
        // The canvas is restored before the reply runs, because the reply starts the next queued
        // capture, which saves the state it finds.
        const RenderReply reply = std::move(state->reply);
        state->wait.reset();
        reply(result);
    });
}

void install(BoardCanvasView& view)
{
    // Callers (exports, agents' snapshots, files made from board items) share one canvas:
    // captures run one after another in the order asked, each finding the state the one
    // before restored.
    struct Queue {
        bool busy = false;
        std::deque<std::function<void()>> waiting;
    };
    auto queue = std::make_shared<Queue>();
    const QPointer<BoardCanvasView> canvas(&view);
    view.model().setBoardCapture([canvas, queue](const Rect& bounds, double scale, double margin, RenderReply reply) {
        auto run = [canvas, queue, bounds, scale, margin, reply = std::move(reply)]() mutable {
            queue->busy = true;
            capture(canvas.data(), bounds, scale, margin, [queue, reply = std::move(reply)](RenderResult result) {
                reply(std::move(result));
                // Cleared after the caller's reply, so a capture asked for from within that reply
                // joins the end of the queue instead of overtaking those waiting.
                queue->busy = false;
                if (!queue->waiting.empty()) {
                    // Taken out of the queue before it runs, since running it can append to the
                    // same queue.
                    const std::function<void()> next = std::move(queue->waiting.front());
                    queue->waiting.pop_front();
                    next();
                }
            });
        };
        if (queue->busy)
            queue->waiting.push_back(std::move(run));
        else
            run();
    });
}

} // namespace wexly::BoardImageCapture
