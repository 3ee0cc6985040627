// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsRow.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsLabel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

QString storageText(SettingsStorage storage)
{
    return storage == SettingsStorage::repository ? UIText::l(QStringLiteral("リポジトリ"))
                                                  : UIText::l(QStringLiteral("この Mac"));
}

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
        tintLabel(tag, Theme::text3());
        titleLine->addWidget(tag);
    }
    titleLine->addStretch();
    texts->addLayout(titleLine);
    m_detail = new QLabel(this);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(Theme::font(12));
    m_detail->setWordWrap(true);
    tintLabel(m_detail, Theme::text2());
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

} // namespace wexly
