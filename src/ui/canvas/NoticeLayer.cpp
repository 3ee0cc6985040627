// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/NoticeLayer.h"

#include "models/board/BoardModel.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/Appearance.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace wexly {

namespace {

// Measures the board's notice, places its capsule between the open panels and paints it. shape()
// does all the geometry from plain values, shown() feeds it the board's and the view's current
// state, and both capsule() and paint() go through shown(), so the reported area matches the
// painted one. Nothing is cached: each call lays the notice out again, and board signals only ask
// for a repaint.
constexpr double height = 30;
constexpr double padding = 12;
constexpr double icon = 13;
constexpr double gap = 5;
// Room kept to the panels' edges and between wrapped lines' block and the capsule's edge.
constexpr double noticeSideRoom = 12;
constexpr double noticeLineInset = 7;

QFont noticeFont()
{
    return Theme::font(12, QFont::Medium);
}

// Measuring and painting both use this string, so they agree on its width. The cut at 512 bounds
// the layout work for a very long notice, and line breaks become spaces so that only the width
// decides about wrapping.
QString shownText(const QString& text)
{
    QString line = text.left(512);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

NoticeLayer::NoticeLayer(const CanvasContext& context) : CanvasLayer(context)
{
    connect(&m_context.board, &BoardModel::noticeChanged, this, [this] { changed(); });
    connect(&m_context.board, &BoardModel::reviewChanged, this, [this] { changed(); });
    // The insets say how much the panels cover, so a change in them can move or wrap a notice
    // whose text is the same.
    connect(&m_context.board, &BoardModel::contentInsetsChanged, this, [this] { changed(); });
}

NoticeLayer::~NoticeLayer() = default;

NoticeLayer::Shape NoticeLayer::shape(const QString& text, QPointF centre, double canvasWidth, double leading,
                                      double trailing)
{
    // Between the open panels: one line while it fits, else as many as the whole text needs.
    const double room = std::max(0.0, canvasWidth - leading - trailing - 2 * noticeSideRoom);
    // What remains for text after padding, icon and gap, but at least 40 so that wrapping has a
    // usable width even when the panels leave no room. A canvas of 800 with a leading panel of 200
    // gives a room of 576 and 534 for text.
    const double maxText = std::max(40.0, room - 2 * padding - icon - gap);
    const QFontMetricsF metrics(noticeFont());
    const QString shown = shownText(text);
    const double natural = metrics.horizontalAdvance(shown);
    Shape out;
    out.text = shown;
    double textWidth = natural;
    double textHeight = metrics.height();
    if (natural > maxText) {
        // The huge height lets the text take as many lines as it needs; only the width limits it.
        const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, maxText, 1e6), Qt::TextWordWrap, shown);
        textWidth = std::min(maxText, wrapped.width());
        textHeight = wrapped.height();
        out.wrapped = true;
    }
    const double width = 2 * padding + icon + gap + textWidth;
    // A wrapped text 45 high makes a capsule of 45 + 14 = 59, while one line always gets the fixed
    // height.
    const double h = out.wrapped ? std::max(height, textHeight + 2 * noticeLineInset) : height;
    // Centred where the bar wants it, moved in so that no panel covers an end.
    const double lowest = leading + noticeSideRoom + width / 2;
    const double highest = canvasWidth - trailing - noticeSideRoom - width / 2;
    // std::clamp needs its lower bound not to exceed the upper one, so a capsule too wide for the
    // room is centred between the panels instead. With the canvas of 800, leading 200 and a width
    // of 300, the bounds are 362 and 638, and a wished centre of 300 moves to 362.
    const double x = highest < lowest ? (canvasWidth + leading - trailing) / 2 : std::clamp(centre.x(), lowest, highest);
    // A taller capsule grows upwards from the one-line capsule's bottom edge.
    const double bottom = centre.y() + height / 2;
    out.box = QRectF(x - width / 2, bottom - h, width, h);
    // The extra point of width leaves slack for rounding, so text that was measured to fit isn't
    // broken differently when drawn.
    out.textBox = out.wrapped ? QRectF(out.box.left() + padding + icon + gap, out.box.top() + (h - textHeight) / 2, textWidth + 1, textHeight)
                              : QRectF(out.box.left() + padding + icon + gap, out.box.top(), textWidth + 1, h);
    // The icon is aligned to this height, which keeps it beside the first line when the text
    // wraps.
    out.firstLineMiddle = out.wrapped ? out.textBox.top() + metrics.height() / 2 : out.box.center().y();
    return out;
}

std::optional<NoticeLayer::Shape> NoticeLayer::shown() const
{
    const std::optional<QString>& notice = m_context.board.notice();
    if (!notice)
        return std::nullopt;
    const BoardCanvasView& view = m_context.view;
    const EdgeInsets& insets = m_context.board.contentInsets();
    return shape(*notice, view.chrome().notice, view.width(), insets.leading, insets.trailing);
}

QRectF NoticeLayer::capsule() const
{
    const std::optional<Shape> s = shown();
    return s ? s->box : QRectF();
}

void NoticeLayer::paint(QPainter& painter)
{
    const std::optional<Shape> s = shown();
    if (!s || s->box.isEmpty())
        return;
    const QRectF box = s->box;
    const BoardCanvasView& view = m_context.view;
    const bool dark = Appearance::isDark(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glassFill(dark));
    // The radius stops at half the one-line height, so a taller capsule keeps corners of 15 and
    // doesn't turn into an oval.
    const double radius = std::min(height / 2, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);

    const QColor ink = Theme::resolve(Theme::text(), dark);
    const QRectF mark(box.left() + padding, s->firstLineMiddle - icon / 2, icon, icon);
    if (m_context.board.noticeIsFailure()) {
        // A failure shows a warning, never the check mark of a success.
        SymbolIcon::paint(painter, mark, QStringLiteral("exclamationmark.triangle"), Theme::resolve(Theme::waiting(), dark), icon);
    } else {
        painter.setBrush(ink);
        painter.drawEllipse(mark);
        QPainterPath tick;
        // The tick's corners are fractions of the icon's size, so it scales with the disc behind
        // it.
        tick.moveTo(mark.left() + icon * 0.28, mark.top() + icon * 0.52);
        tick.lineTo(mark.left() + icon * 0.44, mark.top() + icon * 0.68);
        tick.lineTo(mark.left() + icon * 0.74, mark.top() + icon * 0.34);
        QPen tickPen(glassFill(dark), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        tickPen.setColor(Theme::resolve(Theme::panel(), dark));
        painter.setPen(tickPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }

    painter.setFont(noticeFont());
    painter.setPen(ink);
    // The wrap flag has to match the one used for measuring, or the lines would not fill the box
    // computed for them.
    painter.drawText(s->textBox, Qt::AlignLeft | Qt::AlignVCenter | (s->wrapped ? Qt::TextWordWrap : Qt::TextSingleLine), s->text);
}

} // namespace wexly
