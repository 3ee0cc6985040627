// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The elements inside a slide as the canvas reaches them: the rendered element boxes under a
// point or at a path, the guide rectangles of slides in view and removing an element.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/slides/SlideSize.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// A rendered element of a slide: its child-index path and its box in slide units.
struct SlideBlock {
    QList<int> path;
    Rect rect;
    friend bool operator==(const SlideBlock&, const SlideBlock&) = default;
};

std::optional<SlideBlock> slideBlock(const BoardModel& model, Point at, const QUuid& slide);
std::optional<SlideBlock> slideBlock(const BoardModel& model, const QList<int>& path, const QUuid& slide);
QList<Rect> slideGuideRects(const BoardModel& model, const Rect& in, const IdSet& excluding);
void deleteSlideElement(BoardModel& model, const QUuid& slide, const QList<int>& path);
// A slide of the size placed at a point, or drawn into a rectangle.
std::optional<QUuid> addSlide(BoardModel& model, SlideSize size, Point at);
std::optional<QUuid> placeSlide(BoardModel& model, SlideSize size, const Rect& rect, Point at);

} // namespace wexly
