// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sizes of sticky notes and shapes from their text: notes keep their text in a padded box,
// shapes inset it by an amount that depends on their outline, and icon shapes show a tile
// with a caption under it. Measured through BoardText, so safe on any thread.

#include "domain/board/ShapeStyle.h"
#include "domain/core/EdgeSide.h"
#include "domain/core/Geometry.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QString>

namespace wexly {

struct BoardNode;

namespace NoteMetrics {

// The note height its text needs at a frame width.
double height(const QString& text, double width, const JSONObject& props);
// The size a note is fitted to after an edit: its width, and a height of at least 96 (or the
// minimum) that grows with the text up to 8 times the point size, at least 320.
Size fitted(const QString& text, Size size, double minimum, const JSONObject& props);

} // namespace NoteMetrics

namespace ShapeMetrics {

// Whether an icon shape shows a caption (a text, or a "subtitle").
bool hasCaption(const QString& text, const JSONObject& props);
double tileSide(Size size, const QString& text, const JSONObject& props);
// The height of the caption and the subtitle under an icon tile.
double captionHeight(const QString& text, double width, const JSONObject& props);
// The text inset per side for an outline at a frame size.
double inset(ShapeStyle style, Size size);
// The height a shape needs for its text; a shape only grows.
double fittedHeight(const QString& text, ShapeStyle style, double width, double from, const JSONObject& props);
// The rectangle edges attach to: the tile of a captioned icon shape (reaching under the
// caption on the bottom side), else the given rectangle.
Rect connectionRect(const BoardNode& node, const Rect& rect, EdgeSide side);

} // namespace ShapeMetrics

} // namespace wexly
