// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/NoteMetrics.h"

#include "domain/board/BoardNode.h"
#include "domain/content/BoardText.h"
#include "domain/content/PropReading.h"

#include <cmath>

namespace wexly {

namespace {

// Finds heights by wrapping text at the width left inside a margin or inset and adding that space
// back. Notes and shapes share one wrapping helper, which prefers a styled measurement and
// otherwise uses plain metrics; icon shapes stack a tile, a gap and a caption instead. The
// rectangle for edges reuses the tile side, so a change to tile sizing moves edge ends too.
constexpr double noteMargin = 28;
constexpr double tileGap = 8;

// The text's wrapped height in the node's font, or with its style when it has one.
double wrappedHeight(const QString& text, double width, const JSONObject& props, BoardText::Material material)
{
    if (const auto style = BoardText::styled(props, material))
        return BoardText::measuredHeight(text, *style, width);
    const BoardText::Metrics m = BoardText::metrics(props, material);
    // A space stands in for empty text, so this path has something to lay out.
    return BoardText::measuredHeight(text.isEmpty() ? QStringLiteral(" ") : text, m.pointSize, m.weight, width,
                                     BoardText::family(props));
}

const QString* subtitle(const JSONObject& props)
{
    const QString* text = stringProp(props, u"subtitle");
    return text && !text->isEmpty() ? text : nullptr;
}

} // namespace

double NoteMetrics::height(const QString& text, double width, const JSONObject& props)
{
    // The margin counts both sides together. At width 40 only 12 would remain, so the text wraps
    // at 20.
    const double w = std::max(width - noteMargin, 20.0);
    return std::ceil(wrappedHeight(text, w, props, BoardText::Material::note) + noteMargin);
}

Size NoteMetrics::fitted(const QString& text, Size size, double minimum, const JSONObject& props)
{
    const double pointSize = BoardText::pointSize(props, BoardText::Material::note);
    const double measured = height(text, size.width, props);
    const double cap = std::max(8 * pointSize, 320.0);
    // The lower bound is applied last and beats the cap: with 14 point text the cap is 320, yet a
    // minimum of 400 still gives 400.
    return {size.width, std::max(std::max(minimum, 96.0), std::min(measured, cap))};
}

bool ShapeMetrics::hasCaption(const QString& text, const JSONObject& props)
{
    return !text.isEmpty() || subtitle(props);
}

double ShapeMetrics::tileSide(Size size, const QString& text, const JSONObject& props)
{
    if (!hasCaption(text, props))
        return std::min(size.width, size.height);
    // With a caption the frame height no longer matters: without a "tile" prop, a width of 200
    // gives 64 and a width of 50 gives 50.
    return std::min(size.width, finiteNumber(props, u"tile").value_or(64));
}

double ShapeMetrics::captionHeight(const QString& text, double width, const JSONObject& props)
{
    double h = 0;
    if (!text.isEmpty()) {
        if (BoardText::styled(props, BoardText::Material::shape) || props.contains(u"size") ||
            props.contains(u"fontSize"))
            h = wrappedHeight(text, width, props, BoardText::Material::shape);
        else
            h = BoardText::measuredHeight(text, 13, QFont::DemiBold, width, BoardText::family(props));
    }
    // The extra 2 separates the subtitle from the text above it, so a subtitle alone gets none.
    if (const QString* sub = subtitle(props))
        h += BoardText::measuredHeight(*sub, 10.5, QFont::Normal, width, BoardFont::mono) + (text.isEmpty() ? 0 : 2);
    return std::ceil(h);
}

double ShapeMetrics::inset(ShapeStyle style, Size size)
{
    const double s = std::min(size.width, size.height);
    switch (style) {
    case ShapeStyle::rect:
    case ShapeStyle::rounded:
        // The inset stops growing at a shorter side of 60; a diamond's has no such cap, so a side
        // of 200 gives 44.
        return std::min(0.2 * s, 12.0);
    case ShapeStyle::ellipse:
        return std::min(0.18 * s, 16.0);
    case ShapeStyle::diamond:
        return 0.22 * s;
    }
    return 0;
}

double ShapeMetrics::fittedHeight(const QString& text, ShapeStyle style, double width, double from,
                                  const JSONObject& props)
{
    if (props.contains(u"icon")) {
        if (!hasCaption(text, props))
            return from;
        return std::ceil(tileSide({width, from}, text, props) + tileGap + captionHeight(text, width, props));
    }
    if (text.isEmpty())
        return from;
    // Inset and height depend on each other, since a taller frame can have a larger inset and so
    // narrower text. For a rect 200 wide from 40, with text 50 high, the passes give 66, then 74,
    // and the third accepts 74. The limit of four passes bounds the work if the height keeps
    // growing.
    double h = from;
    for (int pass = 0; pass < 4; ++pass) {
        const double i = inset(style, {width, h});
        const double t = wrappedHeight(text, std::max(width - 2 * i, 8.0), props, BoardText::Material::shape);
        const double n = std::ceil(2 * i + t);
        if (n <= h + 0.5)
            return h;
        h = n;
    }
    return h;
}

Rect ShapeMetrics::connectionRect(const BoardNode& node, const Rect& rect, EdgeSide side)
{
    const QString text = node.text();
    if (node.kind != NodeKind::shape || !node.iconName() || !hasCaption(text, node.props))
        return rect;
    const double frameWidth = node.frame.width();
    // The tile is sized in frame units, so a rectangle twice as wide as the frame doubles a side
    // of 64 to 128. A frame without width would divide by zero and uses 1.
    const double scale = frameWidth > 0 ? rect.width() / frameWidth : 1;
    const double s = tileSide({frameWidth, node.frame.height()}, text, node.props) * scale;
    const double x = rect.midX() - s / 2;
    if (side == EdgeSide::bottom)
        return {x, rect.minY(), s, rect.height() + 4 * scale};
    return {x, rect.minY(), s, s};
}

} // namespace wexly
