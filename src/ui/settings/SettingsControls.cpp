// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsControls.h"

#include "ui/design/Theme.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

namespace wexly {

QCheckBox* makeSwitch(const QString& objectName, bool on, std::function<void(bool)> toggled)
{
    auto* box = new QCheckBox;
    box->setObjectName(objectName);
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::clicked, box, [toggled = std::move(toggled)](bool checked) {
        if (toggled)
            toggled(checked);
    });
    return box;
}

void showSwitch(QCheckBox* box, bool on)
{
    if (box->isChecked() != on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
}

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles.at(i), this);
        button->setCheckable(true);
        button->setFont(Theme::font(12));
        m_group->addButton(button, i);
        row->addWidget(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::chosen);
}

int SegmentedPicker::selected() const { return m_group->checkedId(); }

void SegmentedPicker::setSelected(int index)
{
    if (QAbstractButton* b = m_group->button(index); b && !b->isChecked())
        b->setChecked(true);
}

QAbstractButton* SegmentedPicker::button(int index) const { return m_group->button(index); }

} // namespace wexly
