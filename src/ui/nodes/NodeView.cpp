// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/NodeView.h"
#include "services/localization/UIText.h"

#include "domain/content/NodeStyle.h"
#include "models/board/NodeState.h"
#include "ui/canvas/DebugCounters.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/platform/KeyChord.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>
#include <optional>

namespace wexly {

namespace {

QRectF toQt(const Rect& r)
{
    return {r.minX(), r.minY(), r.width(), r.height()};
}

// A note's fill, remembered for the last colour name: thousands of flat notes in one frame
// mostly share it.
QColor noteFill(const BoardNode& node, bool dark)
{
    // One entry per thread, so no lock is needed. The appearance is part of the key, because the
    // same name resolves differently in dark mode.
    thread_local QString lastName;
    thread_local bool lastDark = false;
    thread_local QColor last;
    const QString name = node.color();
    if (!last.isValid() || lastDark != dark || name != lastName) {
        last = Theme::resolve(Theme::noteFill(name), dark);
        lastName = name;
        lastDark = dark;
    }
    return last;
}

QColor shapeFill(const BoardNode& node, bool dark)
{
    // A missing colour is treated as "default", the one case used without withAlpha(). The others
    // are made translucent, and a named note colour is taken without regard to the appearance.
    const QString name = node.stringProp(u"color").value_or(QStringLiteral("default"));
    if (name == QLatin1String("default"))
        return Theme::resolve(Theme::shapeFill(), dark);
    if (name == QLatin1String("accent"))
        return NodeBodies::withAlpha(Theme::resolve(Theme::ai(), dark), 0.3);
    return NodeBodies::withAlpha(Theme::noteColor(name), 0.35);
}

// The first switch passes on the kinds that have their own drawing function and returns before the
// painter is saved. The second draws the rest as one flat, unstroked shape between save and
// restore. Box shares the frame body here, whereas fullBody() gives it plainFrame().
void simpleBody(const NodeBody& body)
{
    QPainter& painter = body.painter;
    const BoardNode& node = body.state.node();
    const double radius = NodeView::radius(node.kind);
    switch (node.kind) {
    case NodeKind::frame:
    case NodeKind::box: NodeBodies::frame(body); return;
    case NodeKind::image: NodeBodies::image(body); return;
    default: break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    switch (node.kind) {
    case NodeKind::note:
        painter.setBrush(noteFill(node, body.dark));
        painter.drawRoundedRect(body.rect, radius, radius);
        break;
    case NodeKind::text:
        // Flat text is a faint bar over the whole frame; no glyphs are laid out.
        painter.setBrush(NodeBodies::withAlpha(Theme::resolve(Theme::ink(), body.dark), 0.18));
        painter.drawRoundedRect(body.rect, 2, 2);
        break;
    case NodeKind::shape:
        painter.setBrush(shapeFill(node, body.dark));
        painter.drawPath(NodeBodies::shapePath(node.shapeStyle(), body.rect));
        break;
    case NodeKind::chart:
        painter.setBrush(Theme::resolve(Theme::surface(), body.dark));
        painter.drawRoundedRect(body.rect, 10, 10);
        break;
    default:
        painter.setBrush(Theme::resolve(Theme::surface(), body.dark));
        painter.drawRoundedRect(body.rect, radius, radius);
        break;
    }
    painter.restore();
}

void fullBody(const NodeBody& body)
{
    const BoardNode& node = body.state.node();
    // There is no default case, so a node kind added later draws nothing here until it gets its
    // own.
    switch (node.kind) {
    case NodeKind::note: NodeBodies::note(body); break;
    case NodeKind::text:
        // A path node shows its chips only while it is not being edited; during editing it is
        // drawn as ordinary text.
        if (node.role() == QLatin1String("path") && !body.state.isEditing())
            NodeBodies::pathChips(body);
        else
            NodeBodies::text(body);
        break;
    case NodeKind::frame: NodeBodies::frame(body); break;
    case NodeKind::fileCard: NodeBodies::fileCard(body); break;
    case NodeKind::question: NodeBodies::question(body); break;
    case NodeKind::box: NodeBodies::plainFrame(body); break;
    case NodeKind::shape:
        if (const std::optional<QString> icon = node.iconName())
            NodeBodies::iconTile(body, *icon);
        else
            NodeBodies::shape(body);
        break;
    case NodeKind::table: NodeBodies::table(body); break;
    case NodeKind::entity: NodeBodies::entity(body); break;
    case NodeKind::database: NodeBodies::database(body); break;
    case NodeKind::action: NodeBodies::action(body); break;
    case NodeKind::image: NodeBodies::image(body); break;
    case NodeKind::chart: NodeBodies::chart(body); break;
    }
}

// A lock on a small disc straddling the node's top-left corner.
void pinMark(QPainter& painter, const QRectF& frame, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc reaches 7 points outside the corner and 9 inside. It is measured in board points,
    // so it scales with the zoom. The half-point inset below keeps the 1-point outline within the
    // 16-point box.
    const QRectF box(frame.left() - 7, frame.top() - 7, 16, 16);
    painter.setBrush(Theme::resolve(Theme::card(), dark));
    painter.setPen(QPen(Theme::resolve(Theme::line(), dark), 1));
    painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    SymbolIcon::paint(painter, box, QStringLiteral("lock.fill"), Theme::resolve(Theme::text(), dark), 8, QFont::Bold);
    painter.restore();
}

} // namespace

double NodeView::radius(NodeKind kind)
{
    return kind == NodeKind::frame ? 6 : 4;
}

bool NodeView::drawsSimpleBody(const NodeState& state, const RenderContext& context)
{
    return context.boardSimple && !state.isEditing() && !state.paper();
}

bool NodeView::followsSelection(const NodeState& state)
{
    // A kind whose body comes to depend on selection or on being a drop target has to be added
    // here, or the layers will keep showing its old look.
    const NodeKind kind = state.node().kind;
    return kind == NodeKind::frame || kind == NodeKind::box || kind == NodeKind::shape || kind == NodeKind::question ||
           kind == NodeKind::action;
}

std::optional<QRectF> NodeView::drawnRect(const Rect& frame, const Rect& visible)
{
    if (!frame.isFinite() || frame.isEmpty())
        return std::nullopt;
    // Without a usable visible area there is nothing to cut against, so the whole frame is
    // returned.
    if (!visible.isFinite() || visible.isEmpty())
        return toQt(frame);
    // The larger side is added on every side. A visible area of 800 by 600 at the origin reaches
    // from -800 to 1600 across and from -800 to 1400 down, so a frame from -100 to 4900 is cut at
    // 1600 and keeps its left edge.
    const double grow = std::max(visible.width(), visible.height());
    const Rect reach = visible.insetBy(-grow, -grow);
    if (!frame.intersects(reach))
        return std::nullopt;
    if (reach.contains(frame))
        return toQt(frame);
    // The intersection exists because frames that miss the reach have already returned.
    return toQt(*frame.intersection(reach));
}

std::optional<QColor> NodeView::flatNoteFill(const NodeState& state, const RenderContext& context)
{
    const BoardNode& node = state.node();
    // paint() returns right after filling such a note, before it would read a style or draw the
    // pin mark, so nodes that need either must be refused here. The mere presence of a "style"
    // prop is enough.
    if (node.kind != NodeKind::note || node.pinned || !drawsSimpleBody(state, context) ||
        node.props.contains(QStringLiteral("style")))
        return std::nullopt;
    return noteFill(node, context.dark);
}

double NodeView::devicePixels(const QPainter& painter)
{
    // The determinant is the area scale, so its root is the length scale: at a zoom of 2 it is 4
    // and the result 2. Rotation does not change it, and the absolute value covers mirrored
    // transforms.
    return std::sqrt(std::abs(painter.deviceTransform().determinant()));
}

QString NodeView::pinHelp()
{
    // The chord is inserted after the text lookup, so every wording of this help has to keep its
    // %1.
    const KeyChord chord{QStringLiteral("l"), true, true};
    return UIText::l(QStringLiteral("固定：並べ直しの対象外。AI は触らない（%1 で解く）"))
        .arg(chord.keySequence().toString(QKeySequence::NativeText));
}

void NodeView::paint(QPainter& painter, const NodeState& state, const RenderContext& context)
{
    const Rect frame = state.displayFrame();
    // Nodes out of reach leave here, before the counter, so it counts only bodies that are drawn.
    const std::optional<QRectF> shown = drawnRect(frame, context.visible);
    if (!shown)
        return;
    DebugCounters::countNodeBody();
    const QRectF r = *shown;
    const BoardNode& node = state.node();
    // On a slide the deck's theme decides the appearance, whatever the app's is.
    const bool dark = state.paper() ? state.paper()->theme == DeckTheme::dark : context.dark;
    const bool simple = drawsSimpleBody(state, context);
    // The corner matches when the frame is whole or cut only on its right or bottom; a cut on the
    // left or top moves it, and the text is left out.
    const NodeBody body{painter, state, context, r, dark, r.topLeft() == QPointF(frame.minX(), frame.minY())};

    // A flat note whose corner rounding is under a quarter pixel is filled as a plain
    // rectangle (a corner pixel then differs by a few levels at most), and without saving
    // the painter: on a fitted board of thousands of notes the curved outlines and the saved
    // states were most of the frame.
    if (simple && roundingVanishes(devicePixels(painter)))
        if (const std::optional<QColor> fill = flatNoteFill(state, context)) {
            // With no saved state to return to, the antialiasing hint is put back by hand, and
            // only if it was changed. With a radius of 4, this path applies below 0.0625 device
            // pixels a point.
            const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
            if (!smooth)
                painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(r, *fill);
            if (!smooth)
                painter.setRenderHint(QPainter::Antialiasing, false);
            return;
        }

    const NodeStyle style = node.props.contains(QStringLiteral("style")) ? nodeStyle(node) : NodeStyle();
    // An absent opacity, or one that is not finite, counts as fully opaque.
    const double opacity =
        style.opacity && std::isfinite(*style.opacity) ? std::clamp(*style.opacity, 0.0, 1.0) : 1.0;
    // The node's opacity multiplies the one the painter arrived with: 0.5 on a painter at 0.8
    // draws at 0.4. The old value is kept so that the caller gets it back.
    const double before = painter.opacity();
    if (opacity < 1)
        painter.setOpacity(before * opacity);
    if (simple)
        simpleBody(body);
    else
        fullBody(body);
    // Has to come before the pin mark, which would otherwise fade with the node. The mark also
    // needs the node's real corner in the drawn area; on a cut frame it would sit at the edge of
    // the cut.
    painter.setOpacity(before);
    // The pin mark stays opaque whatever the node's opacity.
    if (node.pinned && body.showsText)
        pinMark(painter, r, dark);
}

} // namespace wexly
