// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A slide drawn away from the live canvas with the canvas's own node views and edge drawing:
// backdrop nodes, then the edges among the slide's nodes, then every other node, cut off at
// the slide's edge, in the deck's appearance.

#include "ui/slides/SlideThumb.h"

#include <QtGui/QImage>

class QPainter;

namespace wexly {

class BoardModel;
struct BoardNode;

namespace SlidePrint {

// The slide frame, everything nested in it and the edges among them, one unit per board
// point with the slide's top-left corner at the painter's origin (a PDF page). Selection,
// viewport and exporting are changed for the drawing and put back; the hover ends.
void drawPage(BoardModel& board, const BoardNode& slide, QPainter& painter);
// What the slide holds (not the frame itself) and the edges among it, at the slide's size ×
// scale; edges the catch-up review lists are stroked in the AI colour. Null when the slide
// holds nothing. Changes nothing of the model.
QImage thumbnail(BoardModel& board, const BoardNode& slide, double scale);

} // namespace SlidePrint

} // namespace wexly
