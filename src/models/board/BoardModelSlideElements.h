// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The elements inside a slide as the canvas reaches them: the rendered element boxes under a
// point or at a path, the guide rectangles of slides in view, and the changes of an element
// (each answers the element's path after the change, or none).

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "domain/slides/SlideSize.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly {

class BoardModel;
struct BoardNode;
struct SlideWebOutput;

// Called once a change of an element is done, with the element's path after it.
using SlidePathResult = std::function<void(const std::optional<QList<int>>&)>;

// The renderer's finished output for the slide as it stands, at any scale; never renders.
std::optional<SlideWebOutput> slideOutput(const BoardModel& model, const BoardNode& slide);
// The element boxes of that output, in document order; empty without one.
QList<SlideBlock> slideBlocks(const BoardModel& model, const QUuid& slide);
// A rectangle in slide units on the board, scaled by the slide's width.
Rect boardRect(const Rect& design, const BoardNode& slide);
// The innermost box under a board point; of equal boxes the outer element.
std::optional<SlideBlock> slideBlock(const BoardModel& model, Point at, const QUuid& slide);
std::optional<SlideBlock> slideBlock(const BoardModel& model, const QList<int>& path, const QUuid& slide);
// The other measured elements of the slide with the same parent as `of`, in their order.
QList<SlideBlock> slideSiblings(const BoardModel& model, const SlideBlock& of, const QUuid& slide);
// Per slide in the area: its content area inside the margins, then its measured text blocks.
QList<Rect> slideGuideRects(const BoardModel& model, const Rect& in, const IdSet& excluding);
void deleteSlideElement(BoardModel& model, const QUuid& slide, const QList<int>& path);
void changeSlideElement(BoardModel& model, const QUuid& slide, const QString& script, const QString& summary,
                        const SlidePathResult& done);
// Moves the element in front of the sibling at `before`, or after the last one without it.
void moveSlideElement(BoardModel& model, const QUuid& slide, const QList<int>& path,
                      const std::optional<QList<int>>& before, const SlidePathResult& done);
void resizeSlideElement(BoardModel& model, const QUuid& slide, const QList<int>& path, double width,
                        const SlidePathResult& done);
// The script that places the element at a path freely at `at` (slide units, from its offset
// parent), `width` wide.
QString placeElementScript(const QList<int>& path, Point at, std::optional<double> width);
// A slide of the size centred on a point, or fitted into a rectangle; selected. It goes into
// the deck under the point (or the rectangle's centre), else into a new deck around it.
std::optional<QUuid> addSlide(BoardModel& model, SlideSize size, Point at);
std::optional<QUuid> addSlide(BoardModel& model, SlideSize size, const Rect& in);
std::optional<QUuid> placeSlide(BoardModel& model, SlideSize size, const Rect& rect, Point at);

} // namespace wexly
