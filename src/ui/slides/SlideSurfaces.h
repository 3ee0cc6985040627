// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The surfaces frames paint on the board, which edge labels are backed with so that a label
// looks like the stack of surfaces it lies on.

#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtGui/QColor>

namespace wexly {

class BoardModel;

struct LabelSurface {
    Rect rect; // the frame's display frame, board coordinates
    QColor color;
};

// The surface of every frame with a view state, bottom to top, in the board's appearance
// `dark` or the deck's on slides.
QList<LabelSurface> labelSurfaces(BoardModel& board, bool dark);
// The base colour, then the colour of each surface under the board point, bottom to top.
QList<QColor> surfaces(const QList<LabelSurface>& surfaces, Point at, const QColor& base);

} // namespace wexly
