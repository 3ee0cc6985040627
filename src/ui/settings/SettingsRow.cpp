// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsRow.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/TextLabel.h"
#include "ui/settings/WrappedLabel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace wexly {

namespace {

QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(UIText::l(text), parent);
    label->setFont(Theme::font(13, QFont::Medium));
    tintLabel(label, Theme::text());
    return label;
}

QLabel* detailLabel(QWidget* parent)
{
    auto* label = new WrappedLabel(parent);
    label->setFont(Theme::font(12));
    tintLabel(label, Theme::text2());
    return label;
}

// The label column: the title line (title and tag), then the detail.
QVBoxLayout* labelColumn(QLabel* title, StorageTag* tag, QLabel* detail)
{
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    if (title)
        titleLine->addWidget(title, 0, Qt::AlignVCenter);
    if (tag)
        titleLine->addWidget(tag, 0, Qt::AlignVCenter);
    titleLine->addStretch();
    if (title || tag)
        texts->addLayout(titleLine);
    else
        delete titleLine;
    texts->addWidget(detail);
    return texts;
}

} // namespace

StorageTag::StorageTag(SettingsStorage storage, QWidget* parent) : QWidget(parent), m_text(text(storage))
{
    setFont(Theme::font(10.5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString StorageTag::text(SettingsStorage storage)
{
    return storage == SettingsStorage::repository ? UIText::l(QStringLiteral("リポジトリ（チームと共有）"))
                                                  : UIText::l(QStringLiteral("この Mac だけ"));
}

QString StorageTag::text() const { return m_text; }

QSize StorageTag::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 12 + 2, metrics.height() + 2 + 2};
}

void StorageTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(Theme::resolve(Theme::text3(), this));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& detail,
                         std::optional<SettingsStorage> storage, QWidget* control, QWidget* parent)
    : QWidget(parent), m_control(control)
{
    setMinimumHeight(50);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 11, 16, 11);
    row->setSpacing(16);
    m_title = wexly::titleLabel(title, this);
    if (storage)
        m_tag = new StorageTag(*storage, this);
    m_detail = wexly::detailLabel(this);
    row->addLayout(labelColumn(m_title, m_tag, m_detail), 1);
    if (control) {
        control->setParent(this);
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
    setDetail(detail);
    nameControl();
}

void SettingsRow::setTitle(const QString& title)
{
    m_title->setText(UIText::l(title));
    nameControl();
}

// The row's title names its control for readers, which would otherwise hear a switch without
// a name or a pop-up by its value: the title is the control's buddy (the labelled-by
// relation) and its name, unless the control was named otherwise.
void SettingsRow::nameControl()
{
    // A segmented picker is a group: the row's title names the group, its segments themselves.
    if (auto* picker = qobject_cast<SegmentedPicker*>(m_control)) {
        picker->setAccessibleName(m_title->text());
        return;
    }
    QWidget* target = labelledControl(m_control);
    if (!target)
        return;
    m_title->setBuddy(target);
    if (target->parentWidget() != this) {
        // Readers find a label among the control's siblings only (a pop-up is named by its
        // value on this platform, its label coming through that relation): a control inside
        // a container gets a label of its own beside it, never shown.
        if (!m_innerLabel) {
            m_innerLabel = new QLabel(target->parentWidget());
            m_innerLabel->hide();
        }
        m_innerLabel->setText(m_title->text());
        m_innerLabel->setBuddy(target);
    }
    // A push button says what it does in its own text; the title stays its label.
    if (qobject_cast<QPushButton*>(target))
        return;
    if (target->accessibleName().isEmpty() || target->property("wexlyNamedByRow").toBool()) {
        target->setAccessibleName(m_title->text());
        target->setProperty("wexlyNamedByRow", true);
    }
}

QWidget* SettingsRow::labelledControl(QWidget* control)
{
    const auto takesInput = [](QWidget* widget) {
        return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
               qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QLineEdit*>(widget) ||
               qobject_cast<QAbstractSpinBox*>(widget);
    };
    if (!control || takesInput(control))
        return control;
    // A container with one input control (a pop-up beside a note, a slider beside its reset
    // button) names that control; push buttons say what they do themselves.
    QWidget* found = nullptr;
    for (QWidget* inside : control->findChildren<QWidget*>()) {
        if (!takesInput(inside) || qobject_cast<QPushButton*>(inside))
            continue;
        bool part = false; // the field of a pop-up or a number box
        for (QWidget* up = inside->parentWidget(); up && up != control; up = up->parentWidget())
            part = part || takesInput(up);
        if (part)
            continue;
        if (found)
            return nullptr;
        found = inside;
    }
    return found;
}

void SettingsRow::setDetail(const std::optional<QString>& detail)
{
    m_detail->setText(detail ? UIText::l(*detail) : QString());
    m_detail->setVisible(detail.has_value());
}

SettingsRow* anchoredSettingsRow(const QString& title, const std::optional<QString>& detail, QWidget* control)
{
    auto* row = new SettingsRow(title, detail, std::nullopt, control);
    SettingAnchor::attach(row, title);
    return row;
}

SettingsBlock::SettingsBlock(const std::optional<QString>& title, const std::optional<QString>& detail,
                             std::optional<SettingsStorage> storage, QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    if (title || detail) {
        m_labels = new QWidget(this);
        QLabel* titleText = title ? wexly::titleLabel(*title, m_labels) : nullptr;
        StorageTag* tag = storage ? new StorageTag(*storage, m_labels) : nullptr;
        QLabel* detailText = wexly::detailLabel(m_labels);
        detailText->setText(detail ? UIText::l(*detail) : QString());
        detailText->setVisible(detail.has_value());
        QVBoxLayout* labels = labelColumn(titleText, tag, detailText);
        m_labels->setLayout(labels);
        column->addWidget(m_labels);
    }
    if (content) {
        content->setParent(this);
        column->addWidget(content);
    }
}

} // namespace wexly
