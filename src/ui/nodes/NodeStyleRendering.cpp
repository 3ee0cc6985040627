// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/NodeStyleRendering.h"

#include "domain/slides/SlideLayoutResult.h"
#include "domain/slides/SlidePalette.h"
#include "domain/table/TableColorScale.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtCore/QHash>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace wexly::NodeStyleRendering {

namespace {

QColor fromRGBA(const StyleColor::RGBA& c)
{
    // The finite test comes first because std::clamp hands a NaN back unchanged. A channel that is
    // NaN or infinite becomes 0, alpha included, so a colour with such an alpha is fully
    // transparent.
    const auto unit = [](double v) { return std::isfinite(v) ? float(std::clamp(v, 0.0, 1.0)) : 0.0f; };
    return QColor::fromRgbF(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

// Resolves a token for a node that lies on no slide. The table holds the Theme accessors, not
// colours, so it is built once while each call still asks the theme for the wanted appearance. A
// name it lacks, "on-accent" and the empty name among them, takes Theme::onAI().
QColor boardToken(const QString& name, bool dark)
{
    static const QHash<QString, const ThemeColor& (*)()> table{
        {QStringLiteral("paper"), &Theme::canvas},        {QStringLiteral("ink"), &Theme::text},
        {QStringLiteral("ink2"), &Theme::text2},          {QStringLiteral("ink3"), &Theme::text3},
        {QStringLiteral("accent"), &Theme::ai},           {QStringLiteral("accent-soft"), &Theme::aiBackground},
        {QStringLiteral("accent-mid"), &Theme::aiLine},   {QStringLiteral("rule"), &Theme::line},
        {QStringLiteral("card"), &Theme::surface},        {QStringLiteral("card-line"), &Theme::cardLine},
    };
    const auto found = table.constFind(name);
    return Theme::resolve(found != table.constEnd() ? (*found)() : Theme::onAI(), dark);
}

// ---- OKLab

double toLinear(double c)
{
    // The sRGB decoding curve: a straight piece near black, a power above it. An encoded 0.5 comes
    // out as about 0.214 of linear light.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c)
{
    // Inverse of toLinear, so 0.214 returns to about 0.5. Negative input, which a colour outside
    // sRGB produces, takes the straight piece; std::pow would give NaN for it.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Linearises the channels, turns them into three cone responses, takes cube roots and rotates the
// result into lightness and two colour axes. Alpha is not part of the result, so mix() carries it
// separately.
std::array<double, 3> oklab(const QColor& color)
{
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Runs oklab() backwards: undo the second matrix, cube, undo the first, encode. A point between
// two sRGB colours can fall outside sRGB, so each channel is clamped after encoding.
QColor fromOKLab(const std::array<double, 3>& lab, double alpha)
{
    const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
    const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
    const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
    const auto channel = [](double linear) { return float(std::clamp(fromLinear(linear), 0.0, 1.0)); };
    return QColor::fromRgbF(channel(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
                            channel(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
                            channel(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s),
                            float(std::clamp(alpha, 0.0, 1.0)));
}

// One corner of a continuous rounded rectangle: the curve starts further along each side
// than a circular arc of the same radius would and meets it with the curvature growing
// gently, so that side and corner run into each other without a kink.
void corner(QPainterPath& path, QPointF at, QPointF in, QPointF out, double radius, double reach)
{
    if (radius <= 0) {
        path.lineTo(at);
        return;
    }
    // `in` is the direction of travel towards the corner and `out` the one away from it. The curve
    // begins 1.28 radii before the corner but never beyond `reach`, half the smaller side, so two
    // corners on one side cannot overlap. With a reach of 50, radius 10 starts 12.8 before the
    // corner, while radius 45 would need 57.6 and is held at 50.
    const double start = std::min(radius * 1.28, reach);
    const double handle = radius * 0.38;
    path.lineTo(at - in * start);
    path.cubicTo(at - in * handle, at + out * handle, at + out * start);
}

double radiusOf(double value, double limit)
{
    // A radius that is not finite counts as a sharp corner. The limit must not be negative, which
    // roundedRect ensures by turning away empty rectangles first.
    return std::isfinite(value) ? std::clamp(value, 0.0, limit) : 0;
}

} // namespace

// A literal RGBA ignores both the slide and the appearance. A token uses `dark` only off a slide;
// on one, the deck's own theme decides.
QColor color(const StyleColor& c, const Paper& paper, bool dark)
{
    if (const StyleColor::RGBA* rgba = c.asRGBA())
        return fromRGBA(*rgba);
    const QString name = c.asToken() ? c.asToken()->name : QString();
    if (!paper)
        return boardToken(name, dark);
    const bool darkDeck = paper->theme == DeckTheme::dark;
    // "paper" and "on-accent" have to be answered before the lookup below, because slideColor()
    // has no entry for them and would return ink.
    if (name == QLatin1String("paper"))
        return darkDeck ? Theme::paperDark() : Theme::paper();
    if (name == QLatin1String("on-accent"))
        return darkDeck ? QColor::fromRgbF(20 / 255.0f, 21 / 255.0f, 23 / 255.0f, 1) : QColor(Qt::white);
    return SlidePalette(*paper).color(slideColor(name));
}

SlideColor slideColor(const QString& token)
{
    static const QHash<QString, SlideColor> table{
        {QStringLiteral("ink2"), SlideColor::ink2},          {QStringLiteral("ink3"), SlideColor::ink3},
        {QStringLiteral("accent"), SlideColor::accent},      {QStringLiteral("accent-soft"), SlideColor::accentSoft},
        {QStringLiteral("accent-mid"), SlideColor::accentMid}, {QStringLiteral("rule"), SlideColor::rule},
        {QStringLiteral("card"), SlideColor::card},          {QStringLiteral("card-line"), SlideColor::cardLine},
    };
    return table.value(token, SlideColor::ink);
}

QBrush shapeStyle(const NodeStyle::Paint& paint, const Paper& paper, bool dark)
{
    // A paint that is neither a solid colour nor a linear gradient becomes a transparent brush.
    if (const auto* solid = std::get_if<NodeStyle::Paint::Color>(&paint.value))
        return QBrush(color(solid->color, paper, dark));
    const auto* linear = std::get_if<NodeStyle::Paint::Linear>(&paint.value);
    if (!linear)
        return QBrush(Qt::transparent);
    // Angles run clockwise from "towards the top", and 180, top to bottom, replaces one that is
    // not finite. For 180, theta is 90 degrees, so the line goes from (0.5, 0) to (0.5, 1); for 90
    // it goes from (0, 0.5) to (1, 0.5). The ends stay half a unit from the centre at every angle,
    // so a diagonal gradient reaches its end colours before the corners.
    const double angle = std::isfinite(linear->angle) ? linear->angle : 180;
    const double theta = (angle - 90) * std::numbers::pi / 180;
    const double c = 0.5 * std::cos(theta), s = 0.5 * std::sin(theta);
    QLinearGradient gradient(QPointF(0.5 - c, 0.5 - s), QPointF(0.5 + c, 0.5 + s));
    // In the unit square of whatever the brush fills, whatever the painter's transform.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    QGradientStops stops;
    for (const NodeStyle::Paint::Stop& stop : linear->stops) {
        // The limit counts stops that were kept, so skipped ones with a position that is not
        // finite do not use it up.
        if (stops.size() == mostStops)
            break;
        if (std::isfinite(stop.at))
            stops.append({std::clamp(stop.at, 0.0, 1.0), color(stop.color, paper, dark)});
    }
    // Qt wants its stops in order; equal positions keep the list's order.
    std::stable_sort(stops.begin(), stops.end(), [](const QGradientStop& a, const QGradientStop& b) {
        return a.first < b.first;
    });
    gradient.setStops(stops);
    return QBrush(gradient);
}

QList<double> dashPattern(const NodeStyle::Stroke& stroke)
{
    const double w = stroke.width;
    switch (stroke.dash) {
    case NodeStyle::Stroke::Dash::solid: return {};
    // The floor of 2 points keeps thin lines visibly dashed: width 2 gives 6 on and 4 off, width
    // 0.5 gives 2 and 2.
    case NodeStyle::Stroke::Dash::dashed: return {std::max(3 * w, 2.0), std::max(2 * w, 2.0)};
    // The dash is almost without length; the round caps set in strokeStyle() extend it to a dot as
    // wide as the line.
    case NodeStyle::Stroke::Dash::dotted: return {0.01, std::max(2 * w, 2.0)};
    }
    return {};
}

QPen strokeStyle(const NodeStyle::Stroke& stroke, const QColor& c)
{
    const double w = stroke.width;
    // Must come before the dash conversion, which divides by the width.
    if (!std::isfinite(w) || w <= 0)
        return QPen(Qt::NoPen);
    QPen pen(c, w);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setCapStyle(stroke.dash == NodeStyle::Stroke::Dash::dotted ? Qt::RoundCap : Qt::FlatCap);
    const QList<double> points = dashPattern(stroke);
    if (!points.isEmpty()) {
        // dashPattern() answers in points, so each entry is divided by the width: at width 2, {6,
        // 4} becomes {3, 2}.
        QList<qreal> widths;
        for (double p : points)
            widths.append(p / w);
        pen.setDashPattern(widths);
        pen.setDashOffset(0);
    }
    return pen;
}

// An explicit "no shadow" counts as asking for a container even when nothing else is set. Opacity
// does not count.
bool drawsContainer(const NodeStyle& style)
{
    return style.fill || style.stroke || style.radius || !style.shadows.isEmpty() || style.shadowNone;
}

QPainterPath roundedRect(const QRectF& rect, const NodeStyle::Radius& radius)
{
    QPainterPath path;
    if (rect.isEmpty() || !rect.isValid())
        return path;
    const double limit = std::min(rect.width(), rect.height()) / 2;
    const double tl = radiusOf(radius.topLeft, limit), tr = radiusOf(radius.topRight, limit);
    const double br = radiusOf(radius.bottomRight, limit), bl = radiusOf(radius.bottomLeft, limit);
    // Four sharp corners need no curves, so the outline is the rectangle itself.
    if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
        path.addRect(rect);
        return path;
    }
    const QPointF right(1, 0), down(0, 1);
    // The path starts where the last corner() call will end, so this offset must follow the same
    // 1.28 and limit as corner(). For a 100 by 60 rectangle with radius 10, that is 12.8 right of
    // the left edge.
    path.moveTo(rect.left() + (tl > 0 ? std::min(tl * 1.28, limit) : 0), rect.top());
    // Clockwise from the top side; each call also draws the straight side leading to its corner,
    // so the order and the directions belong together.
    corner(path, rect.topRight(), right, down, tr, limit);
    corner(path, rect.bottomRight(), down, -right, br, limit);
    corner(path, rect.bottomLeft(), -right, -down, bl, limit);
    corner(path, rect.topLeft(), -down, right, tl, limit);
    path.closeSubpath();
    return path;
}

QPainterPath containerShape(const NodeStyle& style, const QRectF& rect, double defaultRadius)
{
    // The default stands in only for an absent radius: a style that sets zeros keeps sharp
    // corners.
    return roundedRect(rect, style.radius.value_or(NodeStyle::Radius(defaultRadius)));
}

QList<NodeStyle::Shadow> drawnShadows(const NodeStyle& style)
{
    QList<NodeStyle::Shadow> shadows;
    for (const NodeStyle::Shadow& shadow : style.shadows) {
        if (shadows.size() == mostShadows)
            break;
        // A shadow with an offset or blur that is not finite is dropped and leaves its place to a
        // later one. A finite blur is only bounded: -5 becomes 0 and 250 becomes 100.
        if (!std::isfinite(shadow.x) || !std::isfinite(shadow.y) || !std::isfinite(shadow.blur))
            continue;
        NodeStyle::Shadow drawn = shadow;
        drawn.blur = std::clamp(shadow.blur, 0.0, largestBlur);
        shadows.append(drawn);
    }
    return shadows;
}

void paint(QPainter& painter, const StyledContainer& container, bool dark)
{
    if (container.shape.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The first shadow is the outermost: drawn first, under the others.
    const QList<NodeStyle::Shadow> shadows = drawnShadows(container.style);
    for (const NodeStyle::Shadow& shadow : shadows) {
        // Only half of the style's blur is passed on: a blur of 12 arrives as 6.
        Shadow::paintPath(painter, container.shape, color(shadow.color, container.paper, dark), shadow.blur * 0.5,
                          QPointF(shadow.x, shadow.y));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(container.style.fill ? shapeStyle(*container.style.fill, container.paper, dark)
                                          : container.fallbackFill);
    painter.drawPath(container.shape);
    // A style stroke replaces the fallback even when its width draws nothing, so a stroke of width
    // 0 removes the fallback outline. The outline is drawn last, over the fill, half inside and
    // half outside the shape.
    QPen pen(Qt::NoPen);
    if (container.style.stroke)
        pen = strokeStyle(*container.style.stroke, color(container.style.stroke->color, container.paper, dark));
    else if (container.fallbackStroke)
        pen = *container.fallbackStroke;
    if (pen.style() != Qt::NoPen) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(container.shape);
    }
    painter.restore();
}

QColor mix(const QColor& from, const QColor& to, double fraction)
{
    // The ends return the given colour itself, free of rounding from the conversion. A fraction
    // that is not finite gives `from`, positive infinity included.
    if (!std::isfinite(fraction) || fraction <= 0)
        return from;
    if (fraction >= 1)
        return to;
    // Black to white at 0.5 has lightness 0.5, which is 0.125 in linear light and about 0.39
    // encoded: a grey near 99 of 255, not 128.
    const std::array<double, 3> a = oklab(from), b = oklab(to);
    std::array<double, 3> lab;
    for (size_t i = 0; i < 3; ++i)
        lab[i] = a[i] + (b[i] - a[i]) * fraction;
    return fromOKLab(lab, from.alphaF() + (to.alphaF() - from.alphaF()) * fraction);
}

QColor scaleColor(const TableColorScale& scale, double amount, const Paper& paper, bool dark)
{
    const QColor low = color(scale.low, paper, dark);
    const QColor high = color(scale.high, paper, dark);
    if (!scale.mid)
        return mix(low, high, amount);
    const QColor mid = color(*scale.mid, paper, dark);
    // Each half of the scale is stretched to a full mix: 0.25 is halfway from low to mid, 0.75
    // halfway from mid to high, and 0.5 is exactly mid. Amounts outside 0 to 1 stop at the end
    // colours inside mix().
    return amount < 0.5 ? mix(low, mid, 2 * amount) : mix(mid, high, 2 * (amount - 0.5));
}

QColor ink(const QColor& fill)
{
    // The weights are applied to the encoded channels, and alpha is ignored. Pure red weighs 0.21
    // and gets white text, pure green 0.72 and gets the near black.
    const double l = 0.2126 * fill.redF() + 0.7152 * fill.greenF() + 0.0722 * fill.blueF();
    return l < 0.5 ? QColor(Qt::white) : QColor::fromRgbF(0.1f, 0.1f, 0.12f, 1);
}

} // namespace wexly::NodeStyleRendering
