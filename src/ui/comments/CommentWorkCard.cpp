// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentWorkCard.h"

#include "models/project/ProjectSeams.h"
#include "services/localization/UIText.h"
#include "ui/comments/CommentMessageRow.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly {

namespace {

// Shared by measuring and painting, so a change here moves both together. Around a text of height
// h the card needs 9 + 14 + 6 above and 6 + 16 + 9 below, so h + 60 in all.
constexpr double padX = 10, padY = 9, gap = 6, headerHeight = 14, footerHeight = 16;

// Where the work text goes at a given card width. heightForWidth() and paintEvent() both take it
// from here, so the room reserved is the room drawn in.
QRectF workTextRect(double width, const QString& text)
{
    const QFontMetricsF metrics(Theme::font(12));
    // The wrap flags must match those of the drawText() call in paintEvent(), or lines would break
    // elsewhere than measured. The floor of 1 keeps the measuring width positive on a card
    // narrower than its padding; 1e6 leaves the height practically unbounded.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(width - 2 * padX, 1.0), 1e6),
                                               Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    return {padX, padY + headerHeight + gap, width - 2 * padX, bounds.height()};
}

} // namespace

// An unset handedOff counts as not handed. Text and mode are taken once, here: a thread handed off
// later needs a new card to show it.
CommentWorkCard::CommentWorkCard(ProjectSeams& seams, const BoardComment& thread, const QString& work, QWidget* parent)
    : QAbstractButton(parent), m_work(CommentMessageRow::shownText(work)), m_handed(thread.handedOff.value_or(false))
{
    setObjectName(QStringLiteral("commentWorkCard"));
    // Brings the HoverEnter and HoverLeave events that event() turns into m_hovering.
    setAttribute(Qt::WA_Hover);
    // A stop of Tab, as the buttons beside it; a click leaves the keys where they were.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    HoverName::install(this, m_handed ? QStringLiteral("右パネルを開く") : QStringLiteral("右パネルの AI に新しい会話で依頼"),
                       HoverName::Edge::top);
    // After the hover name, which also names the control.
    setAccessibleName(UIText::l(m_handed ? QStringLiteral("右のパネルで作業中：%@") : QStringLiteral("右のパネルで頼む：%@"),
                                {m_work}));
    const QUuid id = thread.id;
    // The id and mode are copied, but seams is held by reference and must outlive the card.
    connect(this, &QAbstractButton::clicked, this, [&seams, id, handed = m_handed] {
        if (handed)
            seams.openCommentSession(id);
        else
            seams.handOffComment(id);
    });
}

QString CommentWorkCard::header() const
{
    return m_handed ? UIText::l(QStringLiteral("右パネルで対応中")) : UIText::l(QStringLiteral("対応が必要な内容"));
}

QString CommentWorkCard::action() const { return m_handed ? UIText::l(QStringLiteral("パネルを表示")) : UIText::l(QStringLiteral("右パネルで依頼")); }

QSize CommentWorkCard::sizeHint() const { return {296, heightForWidth(296)}; }

int CommentWorkCard::heightForWidth(int width) const
{
    // Rounded up, so a fractional text height never cuts into the bottom padding.
    return int(std::ceil(workTextRect(width, m_work).bottom() + gap + footerHeight + padY));
}

void CommentWorkCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the one-pixel outline falls inside the widget instead of being clipped
    // at its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    QColor fill = Theme::resolve(Theme::aiBackground(), this);
    // Capped at opaque: an alpha of 0.1 becomes 0.18, one of 0.6 becomes 1.
    if (m_hovering)
        fill.setAlphaF(std::min(1.0f, fill.alphaF() * 1.8f));
    painter.fillPath(path, fill);
    QColor line = Theme::resolve(Theme::aiLine(), this);
    if (!m_hovering)
        line.setAlphaF(line.alphaF() * 0.35f);
    painter.setPen(QPen(line, 1));
    painter.drawPath(path);

    const QColor ai = Theme::resolve(Theme::ai(), this);
    SymbolIcon::paint(painter, QRectF(padX, padY, 12, headerHeight), QStringLiteral("hammer"), ai, 9.5, QFont::DemiBold);
    painter.setPen(ai);
    painter.setFont(Theme::font(10.5, QFont::DemiBold));
    painter.drawText(QRectF(padX + 17, padY, width() - 2 * padX - 17, headerHeight), Qt::AlignVCenter, header());
    painter.setPen(Theme::resolve(Theme::text(), this));
    painter.setFont(Theme::font(12));
    painter.drawText(workTextRect(width(), m_work), Qt::TextWordWrap | Qt::TextWrapAnywhere, m_work);

    const QColor footer = m_hovering ? Theme::resolve(Theme::text(), this) : ai;
    // Measured from the bottom edge, so any spare height opens between the text and the footer.
    const double y = height() - padY - footerHeight;
    const QString symbol = m_handed ? QStringLiteral("sidebar.right") : QStringLiteral("arrow.right");
    // Only the arrow of a card not yet handed off slides on hover; 2 stays within the right
    // padding.
    const double shift = m_hovering && !m_handed ? 2 : 0;
    SymbolIcon::paint(painter, QRectF(width() - padX - 12 + shift, y, 12, footerHeight), symbol, footer, 10, QFont::Bold);
    painter.setPen(footer);
    painter.setFont(Theme::font(11, QFont::DemiBold));
    // The 16 leaves the symbol its 12 and a gap of 4: at width 296 the label ends at 270 and the
    // symbol starts at 274.
    painter.drawText(QRectF(padX, y, width() - 2 * padX - 16, footerHeight), Qt::AlignRight | Qt::AlignVCenter, action());
}

bool CommentWorkCard::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovering = event->type() == QEvent::HoverEnter;
        update();
    }
    // Hover events are passed on too, so the button's own handling stays intact.
    return QAbstractButton::event(event);
}

} // namespace wexly
