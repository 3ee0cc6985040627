// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/StatusDot.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsLabel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

// Draws a small disc and sets it 6 before a plain-text label, both centred on the same line; the
// disc keeps its theme colour unresolved until it paints.
class Dot : public QWidget {
public:
    Dot(const ThemeColor& color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Looked up at each paint for this widget, so a repaint picks up the colour the theme
        // gives at that time.
        painter.setBrush(Theme::resolve(m_color, this));
        painter.drawEllipse(rect());
    }

private:
    ThemeColor m_color;
};

} // namespace

StatusDot::StatusDot(const ThemeColor& color, const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Dot(color, this), 0, Qt::AlignVCenter);
    m_label = new QLabel(UIText::l(text), this);
    // Under QLabel's automatic format, a text that looks like markup would be rendered as rich
    // text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Theme::font(12.5));
    tintLabel(m_label, Theme::text());
    row->addWidget(m_label, 0, Qt::AlignVCenter);
}

} // namespace wexly
