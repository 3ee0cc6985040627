// SPDX-License-Identifier: GPL-3.0-or-later
// Shape nodes: the outline with its centred label, and the icon tile with its caption.
#include "domain/content/BoardText.h"
#include "domain/content/NodeStyle.h"
#include "domain/content/NoteMetrics.h"
#include "domain/icons/IconLibrary.h"
#include "models/board/NodeState.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/nodes/NodeStyleRendering.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Paints two node bodies, a labelled shape and an icon tile, each from the painter, state and
// rectangle that a NodeBody carries. Both take a fill and stroke from the node's colour name,
// build a path, and hand these with the node's style to NodeStyleRendering::paint. The path goes
// down first, so icon and text are drawn over it. The path builders only compute geometry, while
// the text steps clip the painter between save and restore.
struct Fallbacks {
    QColor fill;
    QColor stroke;
};

// The fill and stroke a shape takes where its style sets none; `quiet` is the unselected
// ink stroke's opacity (0.28 for outlines, 0.22 for tiles).
Fallbacks fallbacks(const BoardNode& node, bool selected, bool dark, double quiet)
{
    const QString name = node.stringProp(u"color").value_or(QStringLiteral("default"));
    const QColor ink = Theme::resolve(Theme::ink(), dark);
    // Accent looks the same selected or not; `selected` and `quiet` play no part in it.
    if (name == QLatin1String("accent")) {
        const QColor ai = Theme::resolve(Theme::ai(), dark);
        return {NodeBodies::withAlpha(ai, 0.22), NodeBodies::withAlpha(ai, 0.8)};
    }
    // A name without a tint falls through to the default colours below.
    if (name != QLatin1String("default")) {
        if (const std::optional<Theme::ShapeTint> tint = Theme::shapeTint(name)) {
            const QColor stroke = Theme::resolve(tint->stroke, dark);
            return {Theme::resolve(tint->fill, dark), selected ? stroke : NodeBodies::withAlpha(stroke, 0.75)};
        }
    }
    return {Theme::resolve(Theme::shapeFill(), dark), NodeBodies::withAlpha(ink, selected ? 0.5 : quiet)};
}

// QPen starts with a square cap, a bevel join and a miter limit of 2; these settings keep the
// corners of rectangles and diamonds pointed.
QPen hairline(const QColor& color)
{
    QPen pen(color, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

} // namespace

QPainterPath NodeBodies::shapePath(ShapeStyle style, const QRectF& r)
{
    QPainterPath path;
    switch (style) {
    case ShapeStyle::rect: return NodeStyleRendering::roundedRect(r, NodeStyle::Radius(2));
    // Half the height gives fully round ends until the cap: a height of 24 gives 12, a height of
    // 100 gives 18.
    case ShapeStyle::rounded: return NodeStyleRendering::roundedRect(r, NodeStyle::Radius(std::min(r.height() / 2, 18.0)));
    case ShapeStyle::ellipse: path.addEllipse(r); break;
    case ShapeStyle::diamond:
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.left(), r.center().y());
        path.closeSubpath();
        break;
    }
    return path;
}

QPainterPath NodeBodies::iconPath(const QString& name, const QRectF& rect)
{
    const std::optional<QPainterPath> outline = IconLibrary::path(name);
    // Stopping on an empty rectangle also keeps the scale below above zero.
    if (!outline || rect.isEmpty())
        return {};
    // Outlines are laid out in a 24 by 24 box and scaled evenly by the shorter side, so a 48 by 30
    // rectangle gives 1.25.
    const double s = std::min(rect.width(), rect.height()) / 24;
    QTransform transform;
    // QTransform applies the later call to the points first, so they are scaled, then moved. In a
    // 48 by 30 rectangle at the origin the offset is (9, 0), and the box's middle (12, 12) lands
    // on (24, 15), the rectangle's centre.
    transform.translate(rect.center().x() - 12 * s, rect.center().y() - 12 * s);
    transform.scale(s, s);
    return transform.map(*outline);
}

void NodeBodies::paintIcon(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    const QPainterPath path = iconPath(name, rect);
    if (path.isEmpty())
        return;
    // The path is already scaled and the painter is not, so the width must follow the size itself:
    // 2 units of the 24 box, or 2.5 for a shorter side of 30.
    QPen pen(color, std::min(rect.width(), rect.height()) / 12);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void NodeBodies::shape(const NodeBody& body)
{
    QPainter& painter = body.painter;
    const NodeState& state = body.state;
    const BoardNode& node = state.node();
    const NodeStyle style = node.props.contains(QStringLiteral("style")) ? nodeStyle(node) : NodeStyle();
    const ShapeStyle outline = node.shapeStyle();
    // A radius in the style counts only for the two rectangular outlines; an ellipse or diamond
    // keeps its own path.
    const QPainterPath path = style.radius && (outline == ShapeStyle::rect || outline == ShapeStyle::rounded)
                                  ? NodeStyleRendering::roundedRect(body.rect, *style.radius)
                                  : shapePath(outline, body.rect);
    const Fallbacks colours = fallbacks(node, state.isSelected(), body.dark, 0.28);
    NodeStyleRendering::paint(painter, {style, path, state.paper(), QBrush(colours.fill), hairline(colours.stroke)},
                              body.dark);
    // While the node is edited its outline is still painted, and only the label is left out.
    if (!body.showsText || state.isEditing())
        return;

    const double inset = ShapeMetrics::inset(outline, node.frame.size);
    TextLook look;
    const QFont base = BoardText::nsFont(node.props, BoardText::Material::shape);
    look.font = onDevice(style.hasTextFont() ? style.nsFont(base) : BoardText::font(node.props, BoardText::Material::shape),
                         deviceDpi(painter));
    const std::optional<QString> named = node.stringProp(u"textColor");
    // The style's colour wins over everything. Next, muted emphasis fades a named colour to 0.6 or
    // takes the secondary text colour; otherwise the named colour or the plain text colour is used
    // in full.
    if (style.color) {
        look.color = NodeStyleRendering::color(*style.color, state.paper(), body.dark);
    } else if (node.emphasis() == TextEmphasis::muted) {
        look.color = named ? withAlpha(Theme::resolve(BoardText::color(named), body.dark), 0.6)
                           : Theme::resolve(Theme::text2(), body.dark);
    } else {
        look.color = Theme::resolve(named ? BoardText::color(named) : Theme::text(), body.dark);
    }
    // A missing or unknown value centres the label vertically.
    const QString valign = node.stringProp(u"valign").value_or(QString());
    const Qt::Alignment vertical = valign == QLatin1String("top")      ? Qt::AlignTop
                                 : valign == QLatin1String("bottom") ? Qt::AlignBottom
                                                                     : Qt::AlignVCenter;
    look.align = BoardText::alignment(node.props, TextAlign::center).text | vertical;
    look.underline = style.underline.value_or(false);
    look.kerning = style.letterSpacing.value_or(0);
    decorate(look, node);
    QString text = node.text();
    // The placeholder needs a frame of at least 48 by 28, and on paper it also needs the node to
    // be selected. Otherwise the text stays empty.
    if (text.isEmpty()) {
        const bool room = node.frame.size.height >= 28 && node.frame.size.width >= 48;
        if (room && (!state.paper() || state.isSelected())) {
            text = QStringLiteral("図形");
            look.color = Theme::resolve(Theme::text3(), body.dark);
            // Cleared after decorate, so that the placeholder carries neither line whatever was
            // set before.
            look.underline = look.strike = false;
        }
    }
    painter.save();
    // Intersecting keeps any clip the painter already has, and a label too tall for the body is
    // cut at its edge.
    painter.setClipRect(body.rect, Qt::IntersectClip);
    drawText(painter, text, body.rect.adjusted(inset, inset, -inset, -inset), look);
    painter.restore();
}

void NodeBodies::iconTile(const NodeBody& body, const QString& name)
{
    QPainter& painter = body.painter;
    const NodeState& state = body.state;
    const BoardNode& node = state.node();
    const NodeStyle style = node.props.contains(QStringLiteral("style")) ? nodeStyle(node) : NodeStyle();
    const std::optional<QString> subtitle = node.stringProp(u"subtitle");
    // Editing counts as having a caption even when the text is empty, so the tile is already at
    // the top while the first words are typed.
    const bool caption = state.isEditing() || ShapeMetrics::hasCaption(node.text(), node.props);
    // A single space stands for whatever the caption says; its wording is not passed on.
    const double side = ShapeMetrics::tileSide(node.frame.size, caption ? QStringLiteral(" ") : QString(), node.props);
    const double spacing = caption ? 8 : 0;
    // Without a caption the tile is centred: a side of 60 in a body 100 high starts 20 below its
    // top.
    const double top = caption ? body.rect.top() : body.rect.center().y() - side / 2;
    const QRectF tile(body.rect.center().x() - side / 2, top, side, side);

    const ShapeStyle outline = node.shapeStyle();
    QPainterPath path;
    if (outline == ShapeStyle::rect || outline == ShapeStyle::rounded) {
        const double corner = outline == ShapeStyle::rect ? 4 : side * 0.22;
        // The style's radius replaces the default corner, which is 4 for a rect and 22% of the
        // side for a rounded tile, so 11 for a side of 50.
        path = NodeStyleRendering::roundedRect(tile, style.radius.value_or(NodeStyle::Radius(corner)));
    } else {
        path = shapePath(outline, tile);
    }
    const Fallbacks colours = fallbacks(node, state.isSelected(), body.dark, 0.22);
    NodeStyleRendering::paint(painter, {style, path, state.paper(), QBrush(colours.fill), hairline(colours.stroke)},
                              body.dark);
    // Off paper the theme's colour is used; on paper the token is resolved against the deck's
    // style, so the ink follows the deck.
    const auto deckInk = [&](const char* token, const ThemeColor& off) {
        if (!state.paper())
            return Theme::resolve(off, body.dark);
        return NodeStyleRendering::color(*NodeStyle::StyleColor::token(QString::fromLatin1(token)), state.paper(),
                                         body.dark);
    };
    QColor iconColor = deckInk("ink", Theme::text());
    // Text that does not parse as a colour leaves the ink chosen above.
    if (const std::optional<QString> text = node.stringProp(u"iconColor")) {
        if (const auto parsed = NodeStyle::StyleColor::fromText(*text))
            iconColor = NodeStyleRendering::color(*parsed, state.paper(), body.dark);
    }
    // Taking 22% off each side leaves 56% for the icon: a tile of 50 holds an icon of 28.
    paintIcon(painter, name, tile.adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22), iconColor);
    if (!caption || !body.showsText)
        return;

    // The node's own font applies only when its props set a size; otherwise captions use 13
    // demi-bold. A text font in the style then builds on either.
    const bool sized = node.props.contains(QStringLiteral("size")) || node.props.contains(QStringLiteral("fontSize"));
    QFont font = sized ? BoardText::nsFont(node.props, BoardText::Material::shape) : Theme::font(13, QFont::DemiBold);
    if (style.hasTextFont())
        font = style.nsFont(font);
    TextLook look;
    look.font = onDevice(font, deviceDpi(painter));
    look.color = style.color ? NodeStyleRendering::color(*style.color, state.paper(), body.dark)
                             : deckInk("ink", Theme::text());
    look.align = Qt::AlignHCenter | Qt::AlignTop;
    painter.save();
    painter.setClipRect(body.rect, Qt::IntersectClip);
    double y = tile.bottom() + spacing;
    const QString text = node.text();
    if (!text.isEmpty()) {
        // Measured with the font and device used for drawing, wrapped at the body's width; the
        // height of 1e6 leaves the text room for all its lines.
        const double height = QFontMetricsF(look.font, painter.device())
                                  .boundingRect(QRectF(0, 0, body.rect.width(), 1e6),
                                                int(Qt::AlignHCenter | Qt::TextWordWrap), text)
                                  .height();
        // The height is still added while editing, so the subtitle keeps its place below the
        // stored text.
        if (!state.isEditing())
            drawText(painter, text, QRectF(body.rect.left(), y, body.rect.width(), height), look);
        y += height + 2;
    }
    if (subtitle && !subtitle->isEmpty()) {
        TextLook small;
        small.font = onDevice(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced), deviceDpi(painter));
        small.color = deckInk("ink3", Theme::text3());
        small.align = Qt::AlignHCenter | Qt::AlignTop;
        // A long caption can push y past the body's bottom; the height then stops at zero instead
        // of going negative.
        drawText(painter, *subtitle, QRectF(body.rect.left(), y, body.rect.width(), std::max(0.0, body.rect.bottom() - y)),
                 small);
    }
    painter.restore();
}

} // namespace wexly
