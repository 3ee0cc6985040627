// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A node's stored style turned into drawing: style colours resolved against the board theme
// or the deck of the slide the node lies on, paints into brushes, strokes into pens, the
// container outline with its four corners, and the container itself with its fill, shadows
// and stroke. Plain functions of their inputs.

#include "domain/content/NodeStyle.h"
#include "domain/slides/DeckStyle.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <optional>

class QPainter;

namespace wexly {

struct TableColorScale;
enum class SlideColor;

namespace NodeStyleRendering {

using StyleColor = NodeStyle::StyleColor;
using Paper = std::optional<DeckStyle>;

// Agent-written styles are bounded before they are drawn.
inline constexpr double largestBlur = 100;
inline constexpr qsizetype mostShadows = 8;
inline constexpr qsizetype mostStops = 64;

// The colour of a style colour: an RGBA value as it is; a token from the board theme in the
// given appearance, or from the deck when the node lies on a slide.
QColor color(const StyleColor& color, const Paper& paper, bool dark);
// The deck's slot of a token: "ink2" → ink2 ... every unknown name (and "ink") → ink.
SlideColor slideColor(const QString& token);

// A fill as a brush: a colour, a gradient over the bounds of whatever it fills, or nothing.
QBrush shapeStyle(const NodeStyle::Paint& paint, const Paper& paper, bool dark);

// The dash pattern of a stroke in points; empty for a solid line.
QList<double> dashPattern(const NodeStyle::Stroke& stroke);
// A pen of the stroke's width, join, caps and dashes (Qt counts dashes in widths); no pen
// for a width that draws nothing.
QPen strokeStyle(const NodeStyle::Stroke& stroke, const QColor& color);

// Whether the style asks for a drawn container at all.
bool drawsContainer(const NodeStyle& style);
// A rectangle with four separately rounded, continuous corners; each radius is clamped to
// half the smaller side.
QPainterPath roundedRect(const QRectF& rect, const NodeStyle::Radius& radius);
// The style's corners, or `defaultRadius` at each corner when the style sets none.
QPainterPath containerShape(const NodeStyle& style, const QRectF& rect, double defaultRadius);

// The container of a node: its shape filled by the style (or the fallback), wrapped in the
// style's shadows and stroked by the style (or the fallback).
struct StyledContainer {
    NodeStyle style;
    QPainterPath shape;
    Paper paper;
    QBrush fallbackFill;
    std::optional<QPen> fallbackStroke; // none: no stroke without a style stroke
};
void paint(QPainter& painter, const StyledContainer& container, bool dark);

// The shadows a style draws: at most mostShadows, each finite, its blur at most largestBlur.
QList<NodeStyle::Shadow> drawnShadows(const NodeStyle& style);

// Colour mixing in OKLab: `fraction` 0 gives `from`, 1 gives `to`.
QColor mix(const QColor& from, const QColor& to, double fraction);
// The colour of a table cell at an amount between 0 and 1 of its scale.
QColor scaleColor(const TableColorScale& scale, double amount, const Paper& paper, bool dark);
// The text colour on a fill: white on dark fills, a near black otherwise.
QColor ink(const QColor& fill);

} // namespace NodeStyleRendering

} // namespace wexly
