// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colours and the font only the settings window uses.

#include "domain/content/ThemeColor.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QRect;

namespace wexly::SettingsStyle {

// Behind a section's rows.
const ThemeColor& card();
// Behind text inputs.
const ThemeColor& field();
// Behind the window's sidebar: the opaque panel colour.
const ThemeColor& sidebar();
// A section's title: 10.5 semibold, tracked 0.4.
QFont sectionTitle();
// `rect` filled with `color` in bands of at most 64 rows, the picture of one fill: the raster
// engine hands a taller see-through fill to its worker threads and waits for them, which
// costs more than the fill, most of all on a busy machine.
void fillRect(QPainter& painter, const QRect& rect, const QColor& color);
// A section's card in `rect`: `fill` inside a one-point `line` with round corners, the
// picture of the rounded outline filled with `line` and the inner one with `fill`.
void paintCard(QPainter& painter, const QRect& rect, const QColor& line, const QColor& fill);

} // namespace wexly::SettingsStyle
