// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/NoticeBand.h"

#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>

#include <cmath>

namespace wexly {

namespace {

// Builds a notice as one row of symbol, wrapped text and buttons, and paints its inline look. The
// constructor settles everything from the content it is given: which buttons exist, how they look,
// and whether the row sits in a glass panel or directly in the band. Clicks run the callbacks held
// in m_content, so those live as long as the band. The text widget lays its string out afresh for
// measuring and for painting, through one shared method, so both agree on the line breaks at a
// given width.
constexpr double textSize = 11.5;
constexpr int maxLines = 2;
constexpr double inlineRadius = 7;

// Plain text wrapped to the width it gets, cut after `maxLines` lines with an ellipsis; its
// height follows its lines.
class ClampedText : public QWidget {
public:
    ClampedText(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setFont(Theme::font(textSize));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The accessible name keeps the whole text, even when the drawn one is cut.
        setAccessibleName(text);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(lines(width).height)); }
    QSize sizeHint() const override
    {
        // The preferred width holds the whole text on one line. Rounding up and adding a pixel
        // keeps the last word from wrapping over a fraction: an advance of 120.3 asks for 122.
        const QFontMetricsF metrics(font());
        const int width = int(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
        return {width, heightForWidth(width)};
    }
    // A width of 0 lets a narrow row squeeze the text, which then wraps and is cut; the height
    // never asks for less than one line.
    QSize minimumSizeHint() const override { return {0, int(std::ceil(QFontMetricsF(font()).height()))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::resolve(Theme::text(), this));
        const Lines laid = lines(width());
        // Centres the lines when the widget is taller than they are: a height of 40 with 28 of
        // text starts at 6.
        const double top = (height() - laid.height) / 2;
        for (int i = 0; i < laid.texts.size(); ++i)
            painter.drawText(QPointF(0, top + laid.baselines[i]), laid.texts[i]);
    }

private:
    struct Lines {
        QStringList texts;
        QList<double> baselines;
        double height = 0;
    };

    // Breaks the text at `width` and returns the strings to draw with their baselines, measured
    // from the top of the first line. heightForWidth() and paintEvent() both rely on it, so a
    // change here moves the size and the drawing together.
    Lines lines(int width) const
    {
        Lines result;
        QTextLayout layout(m_text, font());
        QTextOption option;
        // A word wider than the line is broken inside, so that it does not run past the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        const QFontMetricsF metrics(font());
        for (int count = 0; count < maxLines; ++count) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The minimum size hint allows a width of 0, so the line gets at least one pixel.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            QString text = m_text.mid(line.textStart(), line.textLength());
            // On the last allowed line with text left over, everything from that line's start is
            // elided, not just the part that fitted. In a text of 60 characters whose second line
            // covers 25 to 49, 50 is less than 60, so the characters from 25 on are shortened.
            // simplified() first turns line breaks in that rest into spaces, since it is drawn as
            // one line.
            if (count == maxLines - 1 && line.textStart() + line.textLength() < m_text.size())
                text = metrics.elidedText(m_text.mid(line.textStart()).simplified(), Qt::ElideRight, std::max(1, width));
            if (text.endsWith(u'\n'))
                text.chop(1);
            result.texts.append(text);
            result.baselines.append(y + line.ascent());
            y += line.height();
        }
        layout.endLayout();
        // Never less than one line of the font, whatever the layout gave.
        result.height = std::max(y, metrics.height());
        return result;
    }

    QString m_text;
};

// A fixed square around one symbol, its side rounded up from 11.5 × 1.2 = 13.8 to 14. The tint is
// resolved at each paint, not stored as a plain colour.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& symbol, ThemeColor tint, QWidget* parent)
        : QWidget(parent), m_symbol(symbol), m_tint(std::move(tint))
    {
        const int side = int(std::ceil(textSize * 1.2));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        SymbolIcon::paint(painter, QRectF(rect()), m_symbol, Theme::resolve(m_tint, this), textSize);
    }

private:
    QString m_symbol;
    ThemeColor m_tint;
};

Button* textButton(const QString& title, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setText(title);
    button->setShapeHeight(22);
    return button;
}

} // namespace

QString NoticeBand::symbol(Kind kind)
{
    switch (kind) {
    case Kind::info:
        return QStringLiteral("info.circle");
    case Kind::warning:
        return QStringLiteral("exclamationmark.triangle");
    case Kind::error:
        return QStringLiteral("xmark.octagon");
    case Kind::success:
        return QStringLiteral("checkmark.circle");
    }
    return {};
}

// Colours both the symbol and, at reduced opacity, the outline of an inline band.
ThemeColor NoticeBand::tint(Kind kind)
{
    switch (kind) {
    case Kind::info:
        return Theme::ai();
    case Kind::warning:
        return Theme::waiting();
    case Kind::error:
        return ThemeColor::fixed(QColor::fromRgbF(0.94f, 0.42f, 0.38f));
    case Kind::success:
        return Theme::done();
    }
    return Theme::ai();
}

NoticeBand::NoticeBand(Content content, QWidget* parent) : QWidget(parent), m_content(std::move(content))
{
    // Made without a parent; it gets one at the end, where the floating and inline cases part.
    m_row = new QWidget;
    m_row->setAccessibleName(m_content.text);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(0);

    row->addWidget(new SymbolView(symbol(m_content.kind), tint(m_content.kind), m_row), 0, Qt::AlignVCenter);
    row->addSpacing(8);
    m_text = new ClampedText(m_content.text, m_row);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    // Takes the width left over, so the buttons stay at the trailing end beside a short text.
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // A title without a callback, or a callback without a title, gives no button, so the click
    // handler never meets an empty function.
    if (m_content.secondaryTitle && m_content.secondary) {
        m_secondary = textButton(*m_content.secondaryTitle, m_row);
        m_secondary->setLabelFont(Theme::font(textSize));
        m_secondary->setLabelColor(Theme::text());
        m_secondary->setHorizontalPadding(8);
        m_secondary->setLabelOutline(Theme::pillLine(), 5);
        m_secondary->setButtonStyle(std::make_shared<HoverButtonStyle>());
        connect(m_secondary, &Button::clicked, this, [this] { m_content.secondary(); });
        row->addSpacing(8);
        row->addWidget(m_secondary, 0, Qt::AlignVCenter);
    }
    if (m_content.actionTitle && m_content.action) {
        m_action = textButton(*m_content.actionTitle, m_row);
        m_action->setLabelFont(Theme::font(textSize, QFont::Medium));
        m_action->setLabelColor(Theme::onAI());
        m_action->setHorizontalPadding(9);
        m_action->setLabelFill(Theme::aiFill(), 5);
        connect(m_action, &Button::clicked, this, [this] { m_content.action(); });
        row->addSpacing(8);
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
    m_close = new Button(m_row);
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setLabelFont(Theme::font(8.5, QFont::Bold));
    m_close->setLabelColor(Theme::text3());
    m_close->setShapeSize(QSizeF(18, 18));
    m_close->setButtonStyle(std::make_shared<HoverButtonStyle>());
    HoverName::install(m_close, QStringLiteral("閉じる"), HoverName::Edge::top);
    // The close button is there even without a dismiss callback; clicking it then does nothing.
    connect(m_close, &Button::clicked, this, [this] {
        if (m_content.dismiss)
            m_content.dismiss();
    });
    row->addSpacing(8);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_content.floating) {
        m_panel = glassPanel(m_row, 18, false, false);
        layout->addWidget(m_panel);
    } else {
        m_row->setParent(this);
        layout->addWidget(m_row);
    }
}

void NoticeBand::paintEvent(QPaintEvent*)
{
    if (m_content.floating)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), inlineRadius, inlineRadius);
    painter.setClipPath(shape);
    QColor background = Theme::resolve(Theme::aiBackground(), dark);
    // Scales the theme colour's own opacity instead of replacing it: 1.0 becomes 0.7, and 0.5
    // becomes 0.35.
    background.setAlphaF(background.alphaF() * 0.7f);
    painter.fillPath(shape, background);
    QColor outline = Theme::resolve(tint(m_content.kind), dark);
    outline.setAlphaF(outline.alphaF() * 0.35f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel line wholly inside the clip; the radius shrinks by
    // the same half, to 6.5, so the corners stay parallel to the fill's.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), inlineRadius - 0.5, inlineRadius - 0.5);
}

} // namespace wexly
