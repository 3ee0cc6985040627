// SPDX-License-Identifier: GPL-3.0-or-later
// Frames and boxes: the container only. Titles, children and handles are drawn elsewhere.
#include "domain/board/BoardLookup.h"
#include "domain/content/NodeStyle.h"
#include "domain/presets/Preset.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "models/project/Presentation.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/board/SlidePictures.h"
#include "services/localization/UIText.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/nodes/NodeView.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Draws containers in layers: frame picks one look from the node's preset, role and style, then
// puts a slide's picture over it. plainFrame chooses between a styled shape, a solid surface and a
// dashed outline, and the looks share line and strokeAndFill for their strokes. nodesPicture and
// htmlPicture exclude each other, since the first returns for a slide with HTML and the second for
// one without. The looks change pen and brush freely, because frame and plainFrame save the
// painter before them and restore it after.
QPen line(const QColor& color, double width, const QList<double>& dash = {})
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (!dash.isEmpty()) {
        QList<qreal> widths;
        // Qt counts a dash pattern in pen widths, so lengths in points are divided by the width: 6
        // and 4 at a width of 2 become 3 and 2. A dashed line therefore needs a width above zero.
        for (double d : dash)
            widths.append(d / width);
        pen.setDashPattern(widths);
    }
    return pen;
}

// Fills first, then strokes, so the inner half of the outline lies over the fill. Callers pass an
// empty brush or a transparent pen to leave one of the two out.
void strokeAndFill(QPainter& painter, const QPainterPath& path, const QBrush& fill, const QPen& pen)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);
    if (pen.style() != Qt::NoPen && pen.color().alpha() > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(path);
    }
}

// The slide's cached picture while it shows the slide and nobody works inside it. Asking
// fills the model's signature caches, which are no part of what it shows.
QImage slideThumbnail(const BoardModel& board, const QUuid& slide)
{
    // The cast is sound only while the board object itself was not created const. The result may
    // be a null image, which nodesPicture checks.
    return const_cast<BoardModel&>(board).slidePictures().slideThumbnailObserved(slide);
}

// A show's slides go without their outlines.
bool presenting(const NodeBody& body)
{
    return Presentation::presents(body.context.board);
}

struct Looks {
    const NodeBody& body;
    const BoardNode& node;
    QColor ink(double alpha) const { return NodeBodies::withAlpha(Theme::resolve(Theme::ink(), body.dark), alpha); }
    QColor note(double alpha) const
    {
        // Dereferences the node's color, so it may be called only once that prop is known to be
        // set; styledLook and dashedLook test it first.
        return NodeBodies::withAlpha(Theme::resolve(Theme::noteFill(*node.stringProp(u"color")), body.dark), alpha);
    }
};

void presetLook(const NodeBody& body)
{
    // Without a surface both the stroke and the fill come out empty, and nothing shows.
    const bool surface = PresetProps::drawsSurface(body.state.node());
    const QPainterPath path = NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(6));
    const QColor stroke = !surface ? QColor(Qt::transparent)
                        : body.state.isSelected()
                            ? NodeBodies::withAlpha(Theme::resolve(Theme::ink(), body.dark), 0.3)
                            : Theme::resolve(Theme::cardLine(), body.dark);
    strokeAndFill(body.painter, path, surface ? QBrush(Theme::resolve(Theme::surface(), body.dark)) : QBrush(),
                  line(stroke, 1));
}

void listLook(const NodeBody& body)
{
    // Puts a hairline half the top margin above the list, on a whole point: a margin of 16 lifts
    // it by 8, one of 9 by 5.
    const double lift = std::round(PresetProps::marginTop(body.state.node()) * 0.5);
    body.painter.fillRect(QRectF(body.rect.left(), body.rect.top() - lift, body.rect.width(), 1),
                          Theme::resolve(Theme::line(), body.dark));
}

// Picks a fill and a stroke by the node's colour first, then its surface, then the dashed
// defaults, and hands them to NodeStyleRendering::paint together with the style.
void styledLook(const NodeBody& body, const NodeStyle& style)
{
    const BoardNode& node = body.state.node();
    const Looks looks{body, node};
    const bool selected = body.state.isSelected();
    const double radius = NodeView::radius(node.kind);
    const QPainterPath path = NodeStyleRendering::containerShape(style, body.rect, radius);
    QBrush fill;
    QPen stroke;
    if (node.stringProp(u"color")) {
        fill = looks.note(0.22);
        stroke = line(looks.note(selected ? 0.9 : 0.6), 1);
    } else if (PresetProps::drawsSurface(node)) {
        fill = Theme::resolve(Theme::surface(), body.dark);
        stroke = line(selected ? looks.ink(0.3) : Theme::resolve(Theme::cardLine(), body.dark), 1);
    } else {
        const bool group = node.isGroup();
        fill = looks.ink(group ? 0 : 0.02);
        // A selected container gets a fully transparent stroke here. Otherwise a group is fainter
        // and more finely dashed than a box.
        stroke = line(selected ? looks.ink(0) : looks.ink(group ? 0.1 : 0.18), 1,
                      group ? QList<double>{3, 4} : QList<double>{6, 4});
    }
    NodeStyleRendering::paint(body.painter, {style, path, body.state.paper(), fill, stroke}, body.dark);
    // The drop outline is a second stroke over the finished shape, so the styled look stays
    // visible under it.
    if (body.state.isDropTarget()) {
        body.painter.setBrush(Qt::NoBrush);
        body.painter.setPen(line(looks.ink(0.85), 1.5));
        body.painter.drawPath(path);
    }
}

void dashedLook(const NodeBody& body)
{
    const BoardNode& node = body.state.node();
    const Looks looks{body, node};
    const bool selected = body.state.isSelected(), target = body.state.isDropTarget();
    const bool group = node.isGroup();
    const double radius = NodeView::radius(node.kind);
    const QPainterPath path = NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(radius));
    if (node.stringProp(u"color")) {
        // A drop target outranks the selection, and its outline replaces the usual one instead of
        // lying over it.
        if (target)
            strokeAndFill(body.painter, path, looks.note(0.34), line(looks.ink(0.85), 1.5));
        else
            strokeAndFill(body.painter, path, looks.note(0.22), line(looks.note(selected ? 0.9 : 0.6), 1));
    } else if (target) {
        strokeAndFill(body.painter, path, looks.ink(0.05), line(looks.ink(0.85), 1.5));
    } else {
        strokeAndFill(body.painter, path, looks.ink(group ? 0 : 0.02),
                      line(selected ? looks.ink(0) : looks.ink(group ? 0.1 : 0.18), 1,
                           group ? QList<double>{3, 4} : QList<double>{6, 4}));
    }
}

void surfaceLook(const NodeBody& body, const NodeStyle& style)
{
    const BoardNode& node = body.state.node();
    const Looks looks{body, node};
    const bool slide = isSlide(node);
    const bool target = body.state.isDropTarget();
    const double radius = slide ? 2 : NodeView::radius(node.kind);
    const QPainterPath path = NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(radius));
    QPainter& painter = body.painter;
    QBrush base;
    if (slide) {
        // A slide's ground follows its own fill, else the deck's theme. The application's dark
        // mode does not choose between the two papers.
        const std::optional<DeckStyle>& paper = body.state.paper();
        if (style.fill)
            base = NodeStyleRendering::shapeStyle(*style.fill, paper, body.dark);
        else
            base = paper && paper->theme == DeckTheme::dark ? Theme::paperDark() : Theme::paper();
    } else {
        base = target ? QBrush(looks.ink(0.08)) : QBrush(Theme::resolve(Theme::surface(), body.dark));
    }
    // Ground, drop tint, image and outline are painted in this order. The outline is a separate
    // last step, or the image would cover its inner half.
    strokeAndFill(painter, path, base, QPen(Qt::NoPen));
    if (slide && target)
        strokeAndFill(painter, path, looks.ink(0.05), QPen(Qt::NoPen));

    if (slide && slideImage(node))
        NodeBodies::image(body);

    // Exports and shows drop only the plain card line: the drop target and the selection are
    // tested before it below.
    const bool hidden = slide && (body.context.exporting || presenting(body));
    QColor outline = target                     ? looks.ink(0.85)
                   : body.state.isSelected()    ? looks.ink(0.3)
                   : hidden                     ? QColor(Qt::transparent)
                                                : Theme::resolve(Theme::cardLine(), body.dark);
    strokeAndFill(painter, path, QBrush(), line(outline, target ? 1.5 : 1));
}

// A slide's picture over its whole body, inside its corners.
void fillWithPicture(const NodeBody& body, const QImage& picture)
{
    // The picture is stretched to the body, whatever its own proportions. The clip is intersected,
    // so one already set on the painter still holds, and its radius of 2 is the one surfaceLook
    // gives a slide.
    QPainter& painter = body.painter;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(2)), Qt::IntersectClip);
    painter.drawImage(body.rect, picture);
    painter.restore();
}

// Where pictures stand in for live slides, a slide of nodes shows its cached picture,
// whatever look its frame takes.
void nodesPicture(const NodeBody& body)
{
    const BoardNode& node = body.state.node();
    // The board pointer may be null, so it is tested before it is used for the picture below.
    if (!body.context.boardPictures || !body.context.board || !isSlide(node) || slideHTML(node))
        return;
    const QImage picture = slideThumbnail(*body.context.board, node.id);
    if (!picture.isNull())
        fillWithPicture(body, picture);
}

// An HTML slide shows the web renderer's picture of it: the exact key, else any scale of
// it while that one renders.
void htmlPicture(const NodeBody& body)
{
    const BoardNode& node = body.state.node();
    const std::optional<QString> html = body.context.board ? slideHTML(node) : std::nullopt;
    if (!html)
        return;
    // The key joins the HTML, the frame's size, the deck style and the pixel scale, so a change to
    // one of them asks for another picture. A slide without paper uses a default deck style.
    const SlideRenderKey key = slideRenderKey(*html, node.frame.size, body.state.paper().value_or(DeckStyle{}),
                                              body.context.boardPixelScale);
    const QImage picture = body.context.board->slideWebPicture(key);
    if (!picture.isNull()) {
        fillWithPicture(body, picture);
        return;
    }
    // A slide the renderer gave up on says so in one line, instead of staying blank.
    const SlideWebRenderer* renderer = body.context.board->slideRenderer();
    // No picture and no failure means that there is nothing to show yet, and the frame's own look
    // stays.
    if (!renderer || !renderer->failed(key))
        return;
    QPainter& painter = body.painter;
    painter.save();
    painter.setPen(Theme::resolve(Theme::text3(), body.dark));
    // The size follows the slide's height: 840 high gives 30, and below 336 it stays at 12.
    painter.setFont(Theme::font(std::max(12.0, body.rect.height() / 28)));
    painter.drawText(body.rect.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     UIText::l(QStringLiteral("このスライドは描けません（大きすぎるか、複雑すぎます）")));
    painter.restore();
}

} // namespace

void NodeBodies::frame(const NodeBody& body)
{
    const BoardNode& node = body.state.node();
    body.painter.save();
    body.painter.setRenderHint(QPainter::Antialiasing);
    // The first match wins: a preset hides the role, and a preset part that is no items list gets
    // no look of its own.
    if (node.hasPreset())
        presetLook(body);
    else if (node.role() == QLatin1String("items"))
        listLook(body);
    else if (!node.isPresetPart())
        plainFrame(body);
    // Runs after whichever look was drawn, even none. The picture covers what lies inside the
    // body, the inner half of the outline included.
    nodesPicture(body);
    htmlPicture(body);
    body.painter.restore();
}

void NodeBodies::plainFrame(const NodeBody& body)
{
    const BoardNode& node = body.state.node();
    // A node without a style prop takes the plain default, without asking nodeStyle.
    const NodeStyle style = node.props.contains(QStringLiteral("style")) ? nodeStyle(node) : NodeStyle();
    body.painter.save();
    body.painter.setRenderHint(QPainter::Antialiasing);
    // A slide never takes the styled shape, even when its style would draw a container: its fill
    // is handled in surfaceLook.
    if (NodeStyleRendering::drawsContainer(style) && !isSlide(node))
        styledLook(body, style);
    else if (PresetProps::drawsSurface(node))
        surfaceLook(body, style);
    else
        dashedLook(body);
    body.painter.restore();
}

} // namespace wexly
