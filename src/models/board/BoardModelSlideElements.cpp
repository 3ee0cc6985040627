// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelSlideElements.h"

namespace wexly {

// Seam(slide editing): no element box until slides measure their elements.
std::optional<SlideBlock> slideBlock(const BoardModel&, Point, const QUuid&) { return std::nullopt; }

// Seam(slide editing): no element box until slides measure their elements.
std::optional<SlideBlock> slideBlock(const BoardModel&, const QList<int>&, const QUuid&) { return std::nullopt; }

// Seam(slide editing): no guide rectangles until slides measure their elements.
QList<Rect> slideGuideRects(const BoardModel&, const Rect&, const IdSet&) { return {}; }

// Seam(slide editing): removes nothing until slides edit their elements.
void deleteSlideElement(BoardModel&, const QUuid&, const QList<int>&) {}

// Seam(slides on the canvas): places no slide until slides are placed on the canvas.
std::optional<QUuid> addSlide(BoardModel&, SlideSize, Point) { return std::nullopt; }

// Seam(slides on the canvas): places no slide until slides are placed on the canvas.
std::optional<QUuid> placeSlide(BoardModel&, SlideSize, const Rect&, Point) { return std::nullopt; }

} // namespace wexly
