// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsSection.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

QString storageText(SettingsStorage storage)
{
    return storage == SettingsStorage::repository ? UIText::l(QStringLiteral("リポジトリ"))
                                                  : UIText::l(QStringLiteral("この Mac"));
}

void tint(QLabel* label, const ThemeColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, label));
    label->setPalette(palette);
}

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

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& detail,
                         std::optional<SettingsStorage> storage, QWidget* control, QWidget* parent)
    : QWidget(parent), m_control(control)
{
    setMinimumHeight(50);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    m_title = new QLabel(UIText::l(title), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(13));
    titleLine->addWidget(m_title);
    if (storage) {
        auto* tag = new QLabel(storageText(*storage), this);
        tag->setFont(Theme::font(10.5));
        tint(tag, Theme::text3());
        titleLine->addWidget(tag);
    }
    titleLine->addStretch();
    texts->addLayout(titleLine);
    m_detail = new QLabel(this);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(Theme::font(12));
    m_detail->setWordWrap(true);
    tint(m_detail, Theme::text2());
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    if (control) {
        control->setParent(this);
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
    setDetail(detail);
}

void SettingsRow::setDetail(const std::optional<QString>& detail)
{
    m_detail->setText(detail ? UIText::l(*detail) : QString());
    m_detail->setVisible(detail.has_value());
}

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
        tint(m_footer, Theme::text2());
        column->addWidget(m_footer);
    }
}

void SettingsSection::addRow(QWidget* row)
{
    row->setParent(m_card);
    m_rows->addWidget(row);
}

} // namespace wexly
