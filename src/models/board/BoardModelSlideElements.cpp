// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelSlideElements.h"

#include "domain/session/SessionText.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideMeasure.h"
#include "domain/slides/SlideWebDocument.h"
#include "domain/slides/Slides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDecks.h"
#include "services/platform/Clock.h"
#include "services/tools/SlideWebRenderer.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Reads and changes the HTML elements inside a slide. Reading goes from slideOutput through
// slideBlocks to the hit test, the siblings and the guides, and uses only output the renderer has
// already finished. Changing goes through a script: the move, resize and delete functions build
// one, and changeSlideElement runs it on the slide's HTML and writes the answer back as one edit.
// Elements are addressed by paths of integers, converted here to the type the script builders
// take.
SlideWebDocument::ElementPath elementPath(const QList<int>& path)
{
    SlideWebDocument::ElementPath out;
    out.reserve(path.size());
    for (int i : path)
        out.append(i);
    return out;
}

// An empty callback is allowed, as deleteSlideElement passes one; calling it unchecked would throw
// std::bad_function_call.
void answer(const SlidePathResult& done, const std::optional<QList<int>>& path)
{
    if (done)
        done(path);
}

} // namespace

std::optional<SlideWebOutput> slideOutput(const BoardModel& model, const BoardNode& slide)
{
    SlideWebRenderer* renderer = model.slideRenderer();
    const std::optional<QString> html = slideHTML(slide);
    if (!renderer || !html)
        return std::nullopt;
    // Output is looked up by HTML, design size, theme and accent together. The style comes from
    // the slide's deck, so the slide's own HTML is not enough to find it.
    const Size design = SlideWebDocument::designSize(slide.frame.size);
    const DeckStyle style = deckStyle(model.board(), slide.id);
    return renderer->anyOutput(*html, int(design.width), int(design.height), style.theme, style.accent);
}

QList<SlideBlock> slideBlocks(const BoardModel& model, const QUuid& slide)
{
    const BoardNode* node = model.board().node(slide);
    if (!node || !isSlide(*node))
        return {};
    const std::optional<SlideWebOutput> output = slideOutput(model, *node);
    return output ? output->blocks : QList<SlideBlock>{};
}

Rect boardRect(const Rect& design, const BoardNode& slide)
{
    // The same factor serves both axes. On a slide 480 wide at x 100 the factor is 0.5, so a box
    // at design x 200, 300 wide, lands at board x 200 and is 150 wide.
    const double s = slide.frame.width() / 960.0;
    return {slide.frame.minX() + s * design.minX(), slide.frame.minY() + s * design.minY(), s * design.width(),
            s * design.height()};
}

std::optional<SlideBlock> slideBlock(const BoardModel& model, Point at, const QUuid& slide)
{
    const BoardNode* node = model.board().node(slide);
    if (!node)
        return std::nullopt;
    std::optional<SlideBlock> best;
    double bestArea = 0;
    for (const SlideBlock& box : slideBlocks(model, slide)) {
        if (!boardRect(box.rect, *node).contains(at))
            continue;
        const double area = box.rect.width() * box.rect.height();
        // Nested boxes all contain the point, and the smallest area is taken as the innermost: 50
        // × 40 = 2000 beats 200 × 100 = 20000. The strict comparison keeps the earlier of two
        // equal boxes.
        if (!best || area < bestArea) {
            best = box;
            bestArea = area;
        }
    }
    return best;
}

std::optional<SlideBlock> slideBlock(const BoardModel& model, const QList<int>& path, const QUuid& slide)
{
    for (const SlideBlock& box : slideBlocks(model, slide))
        if (box.path == path)
            return box;
    return std::nullopt;
}

QList<SlideBlock> slideSiblings(const BoardModel& model, const SlideBlock& of, const QUuid& slide)
{
    // The path without its last step: [0, 2, 1] has the parent [0, 2].
    const QList<int> parent = of.path.mid(0, std::max<qsizetype>(0, of.path.size() - 1));
    QList<SlideBlock> out;
    // Equal length shuts out ancestors and descendants. For [0, 2, 1], the box [0, 2, 3] counts,
    // while [0, 2] and [0, 2, 1, 0] do not.
    for (const SlideBlock& box : slideBlocks(model, slide))
        if (box.path.size() == of.path.size() && box.path.mid(0, parent.size()) == parent && box.path != of.path)
            out.append(box);
    // Sorts by the number of the last step; last() must not be called on an empty path, hence the
    // tests.
    std::stable_sort(out.begin(), out.end(), [](const SlideBlock& a, const SlideBlock& b) {
        return (a.path.isEmpty() ? 0 : a.path.last()) < (b.path.isEmpty() ? 0 : b.path.last());
    });
    return out;
}

QList<Rect> slideGuideRects(const BoardModel& model, const Rect& in, const IdSet& excluding)
{
    QList<Rect> out;
    for (const BoardNode& node : model.board().nodes) {
        if (!isSlide(node) || excluding.contains(node.id) || !node.frame.intersects(in))
            continue;
        const Rect& f = node.frame;
        const double s = f.width() / 960.0;
        // The margins scale with the width. A 960 × 540 slide at the origin gives x 60, y 52,
        // width 840 and height 444, which leaves 60 at the right and 44 at the bottom.
        out.append(Rect{f.minX() + 60 * s, f.minY() + 52 * s, f.width() - 120 * s, f.height() - 96 * s});
        // A slide without finished output still contributes its content area.
        if (const std::optional<SlideWebOutput> output = slideOutput(model, node))
            for (const SlideTextBlock& text : output->texts)
                out.append(boardRect(text.rect, node));
    }
    return out;
}

// Answers through the callback, not on return: the renderer runs the script and the edit follows
// in its answer. Without a renderer or slide HTML, the callback gets no path before this function
// returns.
void changeSlideElement(BoardModel& model, const QUuid& slide, const QString& script, const QString& summary,
                        const SlidePathResult& done)
{
    const BoardNode* node = model.board().node(slide);
    SlideWebRenderer* renderer = model.slideRenderer();
    const std::optional<QString> start = node ? slideHTML(*node) : std::nullopt;
    if (!renderer || !start) {
        answer(done, std::nullopt);
        return;
    }
    // The key's scale is irrelevant to a script; the fragment, size and style are what load.
    const SlideRenderKey key = slideRenderKey(*start, node->frame.size, deckStyle(model.board(), slide), 1);
    // The model may be destroyed while the script runs; the pointer then reads as null. For the
    // same reason the lambda holds copies of the id, the texts and the callback, not references.
    QPointer<BoardModel> guard(&model);
    const QString original = *start;
    renderer->changedHTML(key, script, [guard, slide, original, summary, done](std::optional<QString> text) {
        const std::optional<SlideEditResult> result =
            text ? decodeSlideEditResult(text->toUtf8()) : std::nullopt;
        // No text, an answer that cannot be decoded and unchanged HTML all end here, without an
        // edit.
        if (!guard || !result || result->html == original) {
            answer(done, std::nullopt);
            return;
        }
        // The slide may have changed while the script ran; an older fragment never wins.
        const BoardNode* now = guard->board().node(slide);
        if (!now || slideHTML(*now) != std::optional<QString>(original)) {
            answer(done, std::nullopt);
            return;
        }
        // act gives back an error when it refuses, so an error means no path. The path on success
        // is the one the script reported, as the element may have moved.
        const std::optional<BoardError> refused = guard->act(
            {BoardCommand::update(slide, JSONObject{{QStringLiteral("html"), result->html}}, std::nullopt)}, summary);
        answer(done, refused ? std::nullopt : std::optional<QList<int>>(result->path));
    });
}

void moveSlideElement(BoardModel& model, const QUuid& slide, const QList<int>& path,
                      const std::optional<QList<int>>& before, const SlidePathResult& done)
{
    // A missing sibling is passed on as missing, which the script reads as the move to the end.
    const std::optional<SlideWebDocument::ElementPath> target =
        before ? std::optional<SlideWebDocument::ElementPath>(elementPath(*before)) : std::nullopt;
    changeSlideElement(model, slide, SlideWebDocument::moveElementScript(elementPath(path), target),
                       SessionText::localized("スライドの要素の順番を変える"), done);
}

void resizeSlideElement(BoardModel& model, const QUuid& slide, const QList<int>& path, double width,
                        const SlidePathResult& done)
{
    changeSlideElement(model, slide, SlideWebDocument::resizeElementScript(elementPath(path), width),
                       SessionText::localized("スライドの要素の幅を変える"), done);
}

void deleteSlideElement(BoardModel& model, const QUuid& slide, const QList<int>& path)
{
    changeSlideElement(model, slide, SlideWebDocument::deleteElementScript(elementPath(path)),
                       SessionText::localized("スライドの要素を消す"), {});
}

// Only builds the script; running it is left to the caller.
QString placeElementScript(const QList<int>& path, Point at, std::optional<double> width)
{
    return SlideWebDocument::placeElementScript(elementPath(path), at, width);
}

std::optional<QUuid> addSlide(BoardModel& model, SlideSize size, Point at)
{
    const Size extent = pointSize(size);
    // The point is the centre: an extent of 960 × 540 at (500, 400) starts at (20, 130).
    const Rect rect{at.x - extent.width / 2, at.y - extent.height / 2, extent.width, extent.height};
    return placeSlide(model, size, rect, at);
}

std::optional<QUuid> addSlide(BoardModel& model, SlideSize size, const Rect& in)
{
    return placeSlide(model, size, Slides::fitted(size, in), Point{in.midX(), in.midY()});
}

std::optional<QUuid> placeSlide(BoardModel& model, SlideSize size, const Rect& rect, Point at)
{
    const Rect r = Slides::integral(rect);
    // The point, not the rectangle, decides which deck takes the slide.
    const std::optional<BoardNode> target = deckAt(model, at);
    const Date now = Clock::shared().now();
    QList<BoardCommand> commands;
    BoardNode slide;
    slide.id = QUuid::createUuid();
    slide.kind = NodeKind::frame;
    slide.author = model.humanAuthor();
    slide.createdAt = now;
    slide.updatedAt = now;
    qint64 number = 1;
    if (target) {
        // In an existing deck only the size of the rectangle is used; the corner is the point
        // itself.
        slide.frame = Rect{at.x, at.y, r.width(), r.height()};
        slide.parent = target->id;
        // The new slide counts as the next one: a deck of three slides gives number 4.
        number = slides(model.board(), target->id).size() + 1;
    } else {
        BoardNode deckNode;
        deckNode.id = QUuid::createUuid();
        deckNode.kind = NodeKind::frame;
        // The new deck leaves 32 on each side of the slide, hence 64 more in width and height.
        deckNode.frame = Rect{r.minX() - 32, r.minY() - 32, r.width() + 64, r.height() + 64};
        deckNode.props = Slides::deckProps(nextDeckTitle(model));
        deckNode.author = model.humanAuthor();
        deckNode.createdAt = now;
        deckNode.updatedAt = now;
        slide.frame = r;
        slide.parent = deckNode.id;
        // The deck is created ahead of the slide that names it as parent. Its id is copied before
        // the move, as the slide's is below.
        commands.append(BoardCommand::create(std::move(deckNode)));
    }
    slide.props = Slides::props(size, slideTitle(number), FrameLayout::free);
    const QUuid id = slide.id;
    commands.append(BoardCommand::create(std::move(slide)));
    // act returns an error on refusal; then nothing is selected and no id is given.
    if (model.act(commands, SessionText::localized("スライドを置く")))
        return std::nullopt;
    model.select(QList<QUuid>{id});
    return id;
}

} // namespace wexly
