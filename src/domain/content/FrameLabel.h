// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The title tab drawn above each frame on the canvas. Main thread only: the width map has
// no lock.

#include "domain/core/Geometry.h"

#include <QtCore/QString>
#include <QtGui/QFont>

namespace wexly {

struct BoardNode;

namespace FrameLabel {

// The view font of frame titles: the system font of 11.5 points, medium weight.
QFont font();
// The node's title, or "フレーム".
QString title(const BoardNode& node);
// The title's one-line width in the label font, remembered per title.
double textWidth(const QString& title);
// 1 for a top-level frame; nested frames shrink with the zoom and hide below half size.
double scale(const BoardNode& node, double zoom);
// The same from what it reads of the node: whether it lies in a frame and is a slide.
double scale(bool nested, bool slide, double zoom);
// The tab's rectangle on screen, above the frame's top-left corner.
Rect screenRect(const BoardNode& node, const Rect& frameScreen, double scale);
// The same from the tab's unscaled natural width, which the node alone decides.
Rect screenRect(double naturalWidth, const Rect& frameScreen, double scale);
double naturalWidth(const BoardNode& node);

// How many titles the width map holds.
qsizetype widthCount();
void clearWidths();

} // namespace FrameLabel

} // namespace wexly
