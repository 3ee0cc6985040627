// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionsPieces.h"

#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace wexly {

namespace {

// Paints a symbol centred in the widget.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& name, double size, const ThemeColor& color, QFont::Weight weight, QWidget* parent)
        : QWidget(parent), m_name(name), m_size(size), m_color(color), m_weight(weight)
    {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return QSize(m_width > 0 ? int(m_width) : int(m_size * 1.3 + 1), int(m_size * 1.3 + 1)); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setBoxWidth(double width) { m_width = width; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(p, QRectF(rect()), m_name, Theme::resolve(m_color, this), m_size, m_weight);
    }

private:
    QString m_name;
    double m_size;
    ThemeColor m_color;
    QFont::Weight m_weight;
    double m_width = 0;
};

// Elides its text to its width.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_full(text), m_mode(mode)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QLabel::setText(text);
    }
    QSize minimumSizeHint() const override { return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::setText(fontMetrics().elidedText(m_full, m_mode, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
    Qt::TextElideMode m_mode;
};

} // namespace

namespace SessionsPieces {

void setLabelColor(QLabel* label, const ThemeColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, label));
    label->setPalette(palette);
}

QLabel* label(const QString& text, double size, const ThemeColor& color, QWidget* parent, QFont::Weight weight, bool wraps)
{
    auto* view = new QLabel(parent);
    view->setTextFormat(Qt::PlainText);
    view->setText(text);
    view->setFont(Theme::font(size, weight));
    view->setWordWrap(wraps);
    if (wraps)
        view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    setLabelColor(view, color);
    return view;
}

QLabel* elidedLabel(const QString& text, double size, const ThemeColor& color, QWidget* parent, Qt::TextElideMode mode,
                    QFont::Weight weight)
{
    auto* view = new ElidedLabel(text, mode, parent);
    view->setFont(Theme::font(size, weight));
    setLabelColor(view, color);
    return view;
}

QWidget* symbol(const QString& name, double size, const ThemeColor& color, QWidget* parent, double width, QFont::Weight weight)
{
    auto* view = new SymbolView(name, size, color, weight, parent);
    view->setBoxWidth(width);
    view->setFixedSize(view->sizeHint());
    return view;
}

Button* hoverButton(const QString& text, const QString& symbolName, double size, const ThemeColor& color, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setButtonStyle(std::make_shared<HoverButtonStyle>());
    button->setText(text);
    if (!symbolName.isEmpty())
        button->setSymbol(symbolName);
    button->setLabelFont(Theme::font(size));
    button->setLabelColor(color);
    button->setHorizontalPadding(6);
    return button;
}

} // namespace SessionsPieces

RowButton::RowButton(QWidget* parent) : Button(parent) { setButtonStyle(std::make_shared<HoverButtonStyle>()); }

QSize RowButton::sizeHint() const { return layout() ? layout()->sizeHint() : Button::sizeHint(); }

QSize RowButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : Button::minimumSizeHint(); }

PanelBox::PanelBox(QWidget* parent) : QWidget(parent) {}

void PanelBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_capsule ? box.height() / 2 : m_radius;
    if (m_fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::resolve(*m_fill, this));
        p.drawRoundedRect(box, radius, radius);
    }
    if (m_outline) {
        p.setPen(QPen(Theme::resolve(*m_outline, this), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, radius, radius);
    }
    if (m_rule) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::resolve(Theme::line(), this));
        p.drawRect(QRectF(0, 0, 1.5, height()));
    }
}

} // namespace wexly
