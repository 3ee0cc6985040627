// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the layouts read of slides and measure of text, kept in one place so that the
// layouts themselves stay free of fonts.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

#include "domain/core/Geometry.h"

namespace wexly {

struct BoardNode;

namespace LayoutMeasures {

// Slot rectangles measured for this HTML at a design size, in design coordinates.
std::optional<QHash<QString, Rect>> cachedSlots(const QString& html, qint64 width, qint64 height);
// Slot rectangles of the native slide layout of this HTML at a slide size.
QHash<QString, Rect> nativeSlots(const QString& html, Size size);

// The point size of a role-bearing text: its "size" step, else by role.
double rolePointSize(const BoardNode& node);
// The block that lists file paths, one per non-empty line.
Size pathBlockSize(const QString& text);
// The height of a text node's text wrapped at a width with its font settings.
double fittedHeight(const BoardNode& node, double width);
// The height of a role-bearing text wrapped at a width.
double roleTextHeight(const BoardNode& node, double width);

} // namespace LayoutMeasures
} // namespace wexly
