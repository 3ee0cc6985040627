// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/NoticeLayer.h"

#include "models/board/BoardModel.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/Appearance.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace wexly {

namespace {

constexpr double height = 30;
constexpr double padding = 12;
constexpr double icon = 13;
constexpr double gap = 5;

QFont noticeFont()
{
    return Theme::font(12, QFont::Medium);
}

// The text as shown: one line, no longer than the canvas allows.
QString shownText(const QString& text, double maxWidth)
{
    QString line = text.left(512);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetricsF(noticeFont()).elidedText(line, Qt::ElideRight, std::max(maxWidth, 0.0));
}

} // namespace

NoticeLayer::NoticeLayer(const CanvasContext& context) : CanvasLayer(context)
{
    connect(&m_context.board, &BoardModel::noticeChanged, this, [this] { changed(); });
    connect(&m_context.board, &BoardModel::reviewChanged, this, [this] { changed(); });
}

NoticeLayer::~NoticeLayer() = default;

QRectF NoticeLayer::capsule() const
{
    const std::optional<QString>& notice = m_context.board.notice();
    if (!notice)
        return {};
    const BoardCanvasView& view = m_context.view;
    const QPointF centre = view.chrome().notice;
    const double maxText = view.width() - 48 - 2 * padding - icon - gap;
    const double textWidth = QFontMetricsF(noticeFont()).horizontalAdvance(shownText(*notice, maxText));
    const double width = 2 * padding + icon + gap + textWidth;
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

void NoticeLayer::paint(QPainter& painter)
{
    const std::optional<QString>& notice = m_context.board.notice();
    const QRectF box = capsule();
    if (!notice || box.isEmpty())
        return;
    const BoardCanvasView& view = m_context.view;
    const bool dark = Appearance::isDark(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glassFill(dark));
    painter.drawRoundedRect(box, height / 2, height / 2);

    const QColor ink = Theme::resolve(Theme::text(), dark);
    const QRectF mark(box.left() + padding, box.center().y() - icon / 2, icon, icon);
    painter.setBrush(ink);
    painter.drawEllipse(mark);
    QPainterPath tick;
    tick.moveTo(mark.left() + icon * 0.28, mark.top() + icon * 0.52);
    tick.lineTo(mark.left() + icon * 0.44, mark.top() + icon * 0.68);
    tick.lineTo(mark.left() + icon * 0.74, mark.top() + icon * 0.34);
    QPen tickPen(glassFill(dark), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    tickPen.setColor(Theme::resolve(Theme::panel(), dark));
    painter.setPen(tickPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);

    const double maxText = view.width() - 48 - 2 * padding - icon - gap;
    const QRectF textBox(mark.right() + gap, box.top(), box.right() - padding - mark.right() - gap, height);
    painter.setFont(noticeFont());
    painter.setPen(ink);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText(*notice, maxText));
}

} // namespace wexly
