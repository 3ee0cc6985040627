// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourChoiceRow.h"

#include "ui/design/ButtonStyle.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Paints the pieces a tour list is built from: a clickable row, a themed label and a hairline
// divider. The row keeps its texts, symbol and hover flag as state; its setters store a value and
// ask for a repaint, and paintEvent lays everything out by hand from the current width. Hover
// arrives through event and Return through keyPressEvent, which ends in the base button's click.
// Colours are resolved while painting, so they fit the appearance in force at that moment.
QFont digitsFont(double size)
{
    return Theme::font(size);
}

} // namespace

TourChoiceRow::TourChoiceRow(QString symbol, QString title, std::optional<QString> detail, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_title(std::move(title)), m_detail(std::move(detail))
{
    // Without this attribute Qt sends no HoverEnter or HoverLeave, and m_hovered would stay false.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row draws its own text and never sets the button's, so a screen reader learns the title
    // from here. setDetail has to keep the description in step.
    setAccessibleName(m_title);
    setAccessibleDescription(m_detail.value_or(QString()));
}

void TourChoiceRow::setSymbol(const QString& symbol, const ThemeColor& color)
{
    m_symbol = symbol;
    m_symbolColor = color;
    update();
}

void TourChoiceRow::setDetail(const std::optional<QString>& detail)
{
    if (m_detail == detail)
        return;
    m_detail = detail;
    setAccessibleDescription(m_detail.value_or(QString()));
    update();
}

QSize TourChoiceRow::sizeHint() const { return {300, 30}; }

bool TourChoiceRow::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    return QAbstractButton::event(event);
}

void TourChoiceRow::keyPressEvent(QKeyEvent* event)
{
    // Return runs the focused choice, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            click();
        // The press counts as handled even when nothing was clicked, so it does not travel on to
        // the parent.
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TourChoiceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    const bool enabled = isEnabled();
    if (enabled) {
        // Keyboard focus lights the row just as the mouse does; both values jump between 0 and 1.
        const ButtonLook look{m_hovered || hasFocus() ? 1.0 : 0.0, isDown() ? 1.0 : 0.0};
        HoverButtonStyle::shared()->paintBehind(painter, shape, this, look);
    }
    const double left = 8;
    const double right = width() - 8.0;
    const QColor faint = Theme::resolve(Theme::glassText3(), this);
    const QColor symbolColor =
        !enabled ? faint : Theme::resolve(m_symbolColor ? *m_symbolColor : Theme::glassText2(), this);
    SymbolIcon::paint(painter, QRectF(left, 0, 18, height()), m_symbol, symbolColor, 11.5);
    // The title starts at 8 + 18 + 9 = 35.
    double x = left + 18 + 9;
    double end = right;
    if (m_chevron) {
        SymbolIcon::paint(painter, QRectF(end - 9, 0, 9, height()), QStringLiteral("chevron.right"), faint, 9,
                          QFont::DemiBold);
        // Glyph and gap take 18: in a row 300 wide, end drops from 292 to 274.
        end -= 9 + 9;
    }
    double detailWidth = 0;
    const QFont detailFont = digitsFont(m_detailSize);
    QString detail;
    if (m_detail && !m_detail->isEmpty()) {
        const QFontMetricsF metrics(detailFont);
        // The detail takes at most six tenths of the room; the title the rest.
        const double room = std::max(0.0, (end - x - 6) * 0.6);
        detail = metrics.elidedText(*m_detail, Qt::ElideRight, room);
        // Measured after eliding, so a short detail leaves its unused share to the title, and
        // rounded up so that a fraction of a point does not clip the last letter.
        detailWidth = std::ceil(metrics.horizontalAdvance(detail));
    }
    const QFont titleFont = Theme::font(12.5);
    const double titleRoom = std::max(0.0, end - x - (detailWidth > 0 ? detailWidth + 6 : 0));
    const QString title = QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, titleRoom);
    painter.setFont(titleFont);
    painter.setPen(enabled ? Theme::resolve(Theme::glassText(), this) : faint);
    painter.drawText(QRectF(x, 0, titleRoom, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (detailWidth > 0) {
        painter.setFont(detailFont);
        painter.setPen(faint);
        painter.drawText(QRectF(end - detailWidth, 0, detailWidth, height()),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, detail);
    }
}

TourLabel::TourLabel(const QString& text, double size, QFont::Weight weight, ThemeColor color, QWidget* parent)
    : QLabel(text, parent), m_color(std::move(color))
{
    setTextFormat(Qt::PlainText);
    setFont(Theme::font(size, weight));
}

void TourLabel::paintEvent(QPaintEvent* event)
{
    const QColor color = Theme::resolve(m_color, this);
    // setPalette can trigger another repaint, so it is called only when the colour really differs;
    // otherwise painting could keep causing itself.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette shown = palette();
        shown.setColor(QPalette::WindowText, color);
        setPalette(shown);
    }
    QLabel::paintEvent(event);
}

TourDivider::TourDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void TourDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::resolve(Theme::line(), this));
}

} // namespace wexly
