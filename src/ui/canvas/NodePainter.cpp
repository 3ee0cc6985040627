// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/NodePainter.h"

#include "models/board/NodeState.h"
#include "ui/canvas/DebugCounters.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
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

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// A frame far larger than the drawn area is cut down to the area grown by its own size on
// every side, so that no coordinate grows beyond what the painter handles; anything cut
// lies well outside the target.
std::optional<QRectF> drawnRect(const Rect& frame, const Rect& visible)
{
    if (!frame.isFinite() || frame.isEmpty())
        return std::nullopt;
    if (!visible.isFinite() || visible.isEmpty())
        return toQt(frame);
    const double grow = std::max(visible.width(), visible.height());
    const Rect reach = visible.insetBy(-grow, -grow);
    if (!frame.intersects(reach))
        return std::nullopt;
    if (reach.contains(frame))
        return toQt(frame);
    return toQt(*frame.intersection(reach));
}

QPainterPath shapePath(ShapeStyle style, const QRectF& r)
{
    QPainterPath path;
    switch (style) {
    case ShapeStyle::rect: path.addRect(r); break;
    case ShapeStyle::rounded: path.addRoundedRect(r, std::min(12.0, r.height() / 2), std::min(12.0, r.height() / 2)); break;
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

QColor shapeColor(const BoardNode& node, bool dark)
{
    const QString name = node.stringProp(u"color").value_or(QStringLiteral("default"));
    if (name == QLatin1String("default"))
        return Theme::resolve(Theme::shapeFill(), dark);
    if (name == QLatin1String("accent"))
        return withAlpha(Theme::resolve(Theme::ai(), dark), 0.3);
    return withAlpha(Theme::noteColor(name), 0.35);
}

// A note's fill, remembered for the last colour name: thousands of flat notes in one frame
// mostly share it.
QColor noteFill(const BoardNode& node, bool dark)
{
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

// At most as much text as the box can show, so that a huge text costs no more than a full
// box; a surrogate pair is never split.
QString boundedText(const QString& text, const QRectF& box, double fontSize)
{
    const double perLine = std::max(1.0, box.width() / (fontSize * 0.25));
    const double lines = std::max(1.0, box.height() / (fontSize * 1.1));
    const qsizetype cap = qsizetype(std::min(4096.0, perLine * lines + 16));
    if (text.size() <= cap)
        return text;
    qsizetype cut = cap;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

void paintText(QPainter& painter, const QString& text, const QRectF& box, const QColor& color, double size,
               QFont::Weight weight, bool singleLine, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    const QFont font = Theme::font(size, weight);
    painter.setFont(font);
    painter.setPen(color);
    QString shown = boundedText(text, box, size);
    if (singleLine) {
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        shown = QFontMetricsF(font).elidedText(shown, Qt::ElideRight, box.width());
        painter.drawText(box, int(align) | Qt::TextSingleLine, shown);
    } else {
        painter.drawText(box, int(align) | Qt::TextWordWrap, shown);
    }
}

} // namespace

void NodePainter::paint(QPainter& painter, const NodeState& state, const NodePaint& p)
{
    const std::optional<QRectF> shown = drawnRect(state.displayFrame(), p.visible);
    if (!shown)
        return;
    DebugCounters::countNodeBody();
    const QRectF r = *shown;
    const BoardNode& node = state.node();
    const bool dark = p.dark;
    // Nodes on slides and the node being edited never simplify.
    const bool simpleBody = p.simple && !state.isEditing() && !state.paper();
    const double radius = node.kind == NodeKind::frame ? 6 : 4;

    // A flat note whose corner rounding is under a quarter pixel is filled as a plain
    // rectangle (a corner pixel then differs by a few levels at most), and without saving
    // the painter: on a fitted board of thousands of notes the curved outlines and the saved
    // states were most of the frame.
    if (simpleBody && node.kind == NodeKind::note &&
        radius * std::sqrt(std::abs(painter.deviceTransform().determinant())) < 0.25) {
        const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
        if (!smooth)
            painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(r, noteFill(node, dark));
        if (!smooth)
            painter.setRenderHint(QPainter::Antialiasing, false);
        return;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPen outline(Theme::resolve(Theme::line(), dark), 1);
    outline.setCosmetic(true);

    switch (node.kind) {
    case NodeKind::note:
        painter.setBrush(Theme::resolve(Theme::noteFill(node.color()), dark));
        painter.drawRoundedRect(r, radius, radius);
        break;
    case NodeKind::text:
        if (simpleBody) {
            painter.setBrush(withAlpha(Theme::resolve(Theme::ink(), dark), 0.18));
            painter.drawRoundedRect(r, 2, 2);
        }
        break;
    case NodeKind::frame:
    case NodeKind::box:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(outline);
        painter.drawRoundedRect(r, radius, radius);
        painter.setPen(Qt::NoPen);
        break;
    case NodeKind::shape:
        painter.setBrush(shapeColor(node, dark));
        painter.drawPath(shapePath(node.shapeStyle(), r));
        break;
    case NodeKind::image:
        painter.setBrush(Theme::resolve(Theme::surface(), dark));
        painter.setPen(outline);
        painter.drawRoundedRect(r, radius, radius);
        painter.setPen(Qt::NoPen);
        break;
    case NodeKind::chart:
        painter.setBrush(Theme::resolve(Theme::surface(), dark));
        painter.drawRoundedRect(r, 10, 10);
        break;
    case NodeKind::fileCard:
    case NodeKind::question:
    case NodeKind::table:
    case NodeKind::entity:
    case NodeKind::database:
    case NodeKind::action:
        painter.setBrush(Theme::resolve(Theme::surface(), dark));
        painter.drawRoundedRect(r, radius, radius);
        break;
    }

    // Text only where the node's own corner lies in the drawn rectangle: a frame cut down
    // above shows no text anyway.
    const Rect frame = state.displayFrame();
    if (!simpleBody && r.topLeft() == QPointF(frame.minX(), frame.minY())) {
        painter.setClipRect(r, Qt::IntersectClip);
        const bool titled = node.kind == NodeKind::frame || node.kind == NodeKind::box;
        if (titled) {
            QString title = node.title();
            if (title.isEmpty())
                title = node.text();
            paintText(painter, title, r.adjusted(8, 6, -8, -6), Theme::resolve(Theme::text2(), dark), 13,
                      QFont::DemiBold, true);
        } else {
            QString text = state.isEditing() && state.draft() ? *state.draft() : node.text();
            if (text.isEmpty())
                text = node.title();
            if (text.isEmpty())
                text = node.path();
            const QColor color = node.kind == NodeKind::note ? Theme::noteText() : Theme::resolve(Theme::text(), dark);
            const Qt::Alignment align =
                node.kind == NodeKind::shape ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop;
            paintText(painter, text, r.adjusted(8, 8, -8, -8), color, 14, QFont::Normal, false, align);
        }
    }
    painter.restore();
}

} // namespace wexly
