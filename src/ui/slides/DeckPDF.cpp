// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/DeckPDF.h"

#include "domain/board/BoardLookup.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "services/images/PDFNormalize.h"
#include "services/project/ProjectPaths.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/slides/PDFPages.h"
#include "ui/slides/SlidePrint.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Turns a list of slides into one PDF, one page per slide, in order. For each slide, next tries
// the page of a project PDF it shows, then drawnOtherwise tries the web engine, the canvas
// painters or a captured picture; placed stores the page and returns to next, which joins the
// pages after the last slide. Some steps answer later through callbacks, so the job's state
// travels in a shared Writing. The DeckPDF functions start the job, write its result to a file, or
// hook it into a project model.
constexpr qint64 largestShownPDF = qint64(256) << 20;

// Widened to whole points outward, at least 1 each way. A frame from x 10.4 to 110.2 gives ceil
// 111 minus floor 10, a width of 101.
QSizeF pageBox(const Rect& frame)
{
    return QSizeF(std::max(1.0, std::ceil(frame.maxX()) - std::floor(frame.minX())),
                  std::max(1.0, std::ceil(frame.maxY()) - std::floor(frame.minY())));
}

// One page of the app's own PDF writer, drawn by `draw` in points from the top-left corner.
std::optional<PDFPages::Page> ownPage(QSizeF box, const std::function<void(QPainter&)>& draw)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, which is what `draw` counts in.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(box, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return std::nullopt;
        draw(painter);
        painter.end();
    }
    return PDFPages::take(bytes, 1);
}

// The PDF a slide shows and the page it shows, when the slide shows a page of a PDF in the
// project and holds nothing.
struct Shown {
    QByteArray bytes;
    int number = 1;
};
std::optional<Shown> shownPDF(const BoardModel& board, const BoardNode& slide)
{
    const std::optional<SlideImage> image = slideImage(slide);
    // A slide with HTML or with children shows more than the PDF page, so copying that page would
    // lose the rest.
    if (!image || slideHTML(slide) || !board.board().children(slide.id).isEmpty() ||
        QFileInfo(image->path).suffix().toLower() != QStringLiteral("pdf"))
        return std::nullopt;
    const std::optional<QString> path = ProjectPaths::contained(image->path, board.projectRoot());
    if (!path)
        return std::nullopt;
    QFile file(*path);
    // The size is tested before reading, so a file over 256 MiB is never loaded; its slide is then
    // captured as a picture.
    if (file.size() > largestShownPDF || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: no page or 0 gives 1,
    // and 5000000 gives 1048576.
    return Shown{file.readAll(), int(std::clamp<qint64>(image->page.value_or(1), 1, 1 << 20))};
}

// The state of one job, kept alive by the callbacks that hold it. The size of `pages` is also the
// index of the slide being worked on, so each slide must append exactly one page.
struct Writing {
    // The board may be deleted while a step waits for its answer, so it is tested again after each
    // wait.
    QPointer<BoardModel> board;
    double pixelsPerPoint = 3;
    DeckPDF::Capture capture;
    std::function<void(double)> progress;
    DeckPDF::Bytes done;
    DeckStyle style;
    QList<BoardNode> slides;
    QList<PDFPages::Placed> pages;
};

void next(const std::shared_ptr<Writing>& w);
void drawnOtherwise(const std::shared_ptr<Writing>& w);

// The page must hold a value, as it is used untested. Appending moves the job on to the next
// slide, so the slide is looked up first. Progress counts finished slides: the first of four
// reports 0.25.
void placed(const std::shared_ptr<Writing>& w, const std::optional<PDFPages::Page>& page, PDFPages::Fit fit)
{
    const BoardNode& slide = w->slides[w->pages.size()];
    w->pages.append(PDFPages::Placed{*page, pageBox(slide.frame), fit});
    if (w->progress)
        w->progress(double(w->pages.size()) / double(w->slides.size()));
    next(w);
}

// The last resort, which puts a picture of the slide on the page. There is nothing to fall back
// on, so a failure here ends the whole job through `done`.
void captured(const std::shared_ptr<Writing>& w)
{
    const BoardNode& slide = w->slides[w->pages.size()];
    const auto failed = [w](const QString& why) { w->done(unexpected(why)); };
    if (!w->capture || !w->board)
        return failed(message(BoardExportError::noWindow));
    w->capture(slide.frame, w->pixelsPerPoint, [w, failed](RenderResult result) {
        if (!w->board)
            return failed(message(BoardExportError::noWindow));
        if (!result)
            return failed(result.error());
        // Looked up again by index, which has not moved while the capture was pending, instead of
        // keeping a reference across the wait.
        const BoardNode& slide = w->slides[w->pages.size()];
        const QSizeF box = pageBox(slide.frame);
        const QImage image = *result;
        // The picture is scaled to the page box whatever its size in pixels, so pixelsPerPoint
        // affects sharpness but not page size.
        const std::optional<PDFPages::Page> page =
            ownPage(box, [&](QPainter& p) { p.drawImage(QRectF(QPointF(0, 0), box), image); });
        if (!page)
            return failed(message(BoardExportError::tooLarge));
        placed(w, page, PDFPages::Fit::stretch);
    });
}

// Starts the slide at index pages.size(), or joins the pages and reports once there are as many
// pages as slides.
void next(const std::shared_ptr<Writing>& w)
{
    if (!w->board)
        return w->done(unexpected(message(BoardExportError::noWindow)));
    BoardModel& board = *w->board;
    if (w->pages.size() == w->slides.size()) {
        std::optional<QByteArray> bytes = PDFPages::join(w->pages);
        if (!bytes)
            return w->done(unexpected(message(BoardExportError::tooLarge)));
        return w->done(std::move(*bytes));
    }
    const BoardNode& slide = w->slides[w->pages.size()];
    if (std::optional<Shown> shown = shownPDF(board, slide)) {
        if (const std::optional<PDFPages::Page> page = PDFPages::take(shown->bytes, shown->number))
            return placed(w, page, PDFPages::Fit::centre);
        // A document that reads lacks the page; one that does not (a cross-reference stream,
        // objects packed in streams) is read again once rewritten.
        if (PDFPages::take(shown->bytes, 1))
            return drawnOtherwise(w);
        // Copied out because the callback may run after `shown` is gone.
        const int number = shown->number;
        return PDFNormalize::rewrite(std::move(shown->bytes), &board, [w, number](std::optional<QByteArray> bytes) {
            const std::optional<PDFPages::Page> page = bytes ? PDFPages::take(*bytes, number) : std::nullopt;
            if (page)
                return placed(w, page, PDFPages::Fit::centre);
            drawnOtherwise(w);
        });
    }
    drawnOtherwise(w);
}

// Rules after the shown page: the web engine's PDF, the canvas's own painters, the capture.
void drawnOtherwise(const std::shared_ptr<Writing>& w)
{
    if (!w->board)
        return w->done(unexpected(message(BoardExportError::noWindow)));
    BoardModel& board = *w->board;
    const BoardNode& slide = w->slides[w->pages.size()];
    const bool holds = !board.board().children(slide.id).isEmpty();
    const std::optional<QString> html = slideHTML(slide);
    // HTML with children on top goes on to the capture, since the engine's PDF would hold the HTML
    // alone.
    if (html && !holds) {
        SlideWebRenderer* renderer = board.slideRenderer();
        if (!renderer)
            return captured(w);
        return renderer->pdf(slideRenderKey(*html, slide.frame.size, w->style, 1), [w](std::optional<QByteArray> pdf) {
            std::optional<PDFPages::Page> page = pdf ? PDFPages::take(*pdf, 1) : std::nullopt;
            // No page means trying the capture; a deleted board takes the same way, and captured
            // reports it.
            if (!page || !w->board)
                return captured(w);
            placed(w, page, PDFPages::Fit::stretch);
        });
    }
    // A slide showing an image skips the painters. That includes a slide whose PDF page could not
    // be taken, which therefore ends as a capture.
    if (!html && !slideImage(slide)) {
        const QSizeF box = pageBox(slide.frame);
        const std::optional<PDFPages::Page> page = ownPage(box, [&](QPainter& p) { SlidePrint::drawPage(board, slide, p); });
        if (!page)
            return w->done(unexpected(message(BoardExportError::tooLarge)));
        return placed(w, page, PDFPages::Fit::stretch);
    }
    captured(w);
}

} // namespace

// The slides and style are copied, so later edits to the caller's list do not reach the job. When
// no step has to wait, `done` runs before this function returns.
void DeckPDF::slidesPDF(BoardModel& board, const QList<BoardNode>& slides, const DeckStyle& style, double pixelsPerPoint,
                        Capture capture, std::function<void(double)> progress, Bytes done)
{
    if (slides.isEmpty())
        return done(unexpected(message(BoardExportError::empty)));
    auto w = std::make_shared<Writing>();
    w->board = &board;
    w->pixelsPerPoint = pixelsPerPoint;
    w->capture = std::move(capture);
    w->progress = std::move(progress);
    w->done = std::move(done);
    w->style = style;
    w->slides = slides;
    next(w);
}

void DeckPDF::writeSlides(BoardModel& board, const QList<BoardNode>& slides, const DeckStyle& style, const QString& path,
                          double pixelsPerPoint, Capture capture, std::function<void(double)> progress, Done done)
{
    const qsizetype count = slides.size();
    slidesPDF(board, slides, style, pixelsPerPoint, std::move(capture), std::move(progress),
              [path, count, done = std::move(done)](Expected<QByteArray, QString> bytes) {
                  if (!bytes)
                      return done(unexpected(bytes.error()));
                  // QSaveFile writes to a temporary file and replaces the target only in commit,
                  // so a failed open or write leaves an existing file as it was.
                  QSaveFile file(path);
                  if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
                      return done(unexpected(
                          UIText::l(QStringLiteral("「%@」を保存できませんでした"), {QFileInfo(path).fileName()})));
                  done(int(count));
              });
}

void DeckPDF::write(BoardModel& board, const QUuid& deckID, const QString& path, double pixelsPerPoint, Capture capture,
                    std::function<void(double)> progress, Done done)
{
    const BoardNode* deckNode = board.board().node(deckID);
    // An unknown id, a node that is not a deck and a deck without slides all give an empty list
    // and the same error. Past that test deckNode is not null.
    const QList<BoardNode> pages = deckNode && isDeck(*deckNode) ? slides(board.board(), deckID) : QList<BoardNode>();
    if (pages.isEmpty())
        return done(unexpected(message(BoardExportError::empty)));
    writeSlides(board, pages, DeckStyle{deckTheme(*deckNode), deckAccent(*deckNode)}, path, pixelsPerPoint,
                std::move(capture), std::move(progress), std::move(done));
}

void DeckPDF::install(ProjectModel& model)
{
    // The model stores this function, so it holds the model weakly and looks up the board at each
    // call; the board present at install time may have been replaced.
    model.setSlidesPDF([model = QPointer<ProjectModel>(&model)](const QList<BoardNode>& slides, const DeckStyle& style,
                                                                double pixelsPerPoint, Bytes done) {
        BoardModel* board = model ? model->boards().boardModel() : nullptr;
        if (!board)
            return done(unexpected(message(BoardExportError::noWindow)));
        slidesPDF(
            *board, slides, style, pixelsPerPoint,
            [model](const Rect& frame, double scale, RenderReply reply) {
                // Tested again for every capture, as the model or its capture function may have
                // gone since the job began.
                if (!model || !model->boardCapture())
                    return reply(unexpected(message(BoardExportError::noWindow)));
                model->boardCapture()(frame, scale, 0, std::move(reply));
            },
            {}, std::move(done));
    });
}

} // namespace wexly
