// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelSlideElements.h"

namespace wexly {

// Seam(slide editing): no element box until slides measure their elements.
std::optional<SlideBlock> slideBlock(const BoardModel&, Point, const QUuid&) { return std::nullopt; }

// Seam(slide editing): no element box until slides measure their elements.
std::optional<SlideBlock> slideBlock(const BoardModel&, const QList<int>&, const QUuid&) { return std::nullopt; }

// Seam(slide editing): no siblings until slides measure their elements.
QList<SlideBlock> slideSiblings(const BoardModel&, const SlideBlock&, const QUuid&) { return {}; }

// Seam(slide editing): no guide rectangles until slides measure their elements.
QList<Rect> slideGuideRects(const BoardModel&, const Rect&, const IdSet&) { return {}; }

// Seam(slide editing): removes nothing until slides edit their elements.
void deleteSlideElement(BoardModel&, const QUuid&, const QList<int>&) {}

// Seam(slide editing): changes nothing and answers no path until slides edit their elements.
void changeSlideElement(BoardModel&, const QUuid&, const QString&, const QString&, const SlidePathResult& done)
{
    if (done)
        done(std::nullopt);
}

// Seam(slide editing): moves nothing and answers no path until slides edit their elements.
void moveSlideElement(BoardModel&, const QUuid&, const QList<int>&, const std::optional<QList<int>>&,
                      const SlidePathResult& done)
{
    if (done)
        done(std::nullopt);
}

// Seam(slide editing): resizes nothing and answers no path until slides edit their elements.
void resizeSlideElement(BoardModel&, const QUuid&, const QList<int>&, double, const SlidePathResult& done)
{
    if (done)
        done(std::nullopt);
}

// Seam(slide editing): an empty script until slides edit their elements.
QString placeElementScript(const QList<int>&, Point, std::optional<double>) { return {}; }

// Seam(slides on the canvas): places no slide until slides are placed on the canvas.
std::optional<QUuid> addSlide(BoardModel&, SlideSize, Point) { return std::nullopt; }

// Seam(slides on the canvas): places no slide until slides are placed on the canvas.
std::optional<QUuid> placeSlide(BoardModel&, SlideSize, const Rect&, Point) { return std::nullopt; }

} // namespace wexly
