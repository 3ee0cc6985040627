// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsSection.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsLabel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

// A rounded card with a hairline border behind the rows.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, Theme::resolve(Theme::card(), this));
        painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
        painter.drawPath(path);
    }
};

} // namespace

SettingsSection::SettingsSection(const std::optional<QString>& title, QWidget* badge,
                                 const std::optional<QString>& footer, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (title || badge) {
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        if (title) {
            auto* label = new QLabel(UIText::l(*title), this);
            label->setFont(Theme::font(13, QFont::DemiBold));
            head->addWidget(label);
        }
        if (badge) {
            badge->setParent(this);
            head->addWidget(badge);
        }
        head->addStretch();
        column->addLayout(head);
    }
    m_card = new Card(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
    if (footer) {
        m_footer = new QLabel(UIText::l(*footer), this);
        m_footer->setWordWrap(true);
        m_footer->setFont(Theme::font(11.5));
        tintLabel(m_footer, Theme::text2());
        column->addWidget(m_footer);
    }
}

void SettingsSection::addRow(QWidget* row)
{
    row->setParent(m_card);
    m_rows->addWidget(row);
}

} // namespace wexly
