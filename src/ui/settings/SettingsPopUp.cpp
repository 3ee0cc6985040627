// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsPopUp.h"

#include <QtGui/QStandardItemModel>

namespace wexly {

// A combo box that passes the person's choice on through onSelect and is refreshed from outside
// through apply(). apply() reads the present items back with options() to decide whether a rebuild
// is needed; being static, both work on a plain QComboBox too.
SettingsPopUp::SettingsPopUp(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (onSelect)
            onSelect(index);
    });
}

void SettingsPopUp::update(const QList<Option>& options, int selected) { apply(options, selected, this); }

QList<SettingsPopUp::Option> SettingsPopUp::options(const QComboBox* button)
{
    QList<Option> out;
    const auto* model = qobject_cast<const QStandardItemModel*>(button->model());
    for (int i = 0; i < button->count(); ++i) {
        const QStandardItem* item = model ? model->item(i) : nullptr;
        out.append({button->itemText(i), item ? item->isEnabled() : true});
    }
    return out;
}

void SettingsPopUp::apply(const QList<Option>& options, int selected, QComboBox* button)
{
    // Clearing and refilling move the current index; without the blocker each move would be
    // signalled as a change.
    const QSignalBlocker blocker(button);
    if (SettingsPopUp::options(button) != options) {
        button->clear();
        auto* model = qobject_cast<QStandardItemModel*>(button->model());
        for (const Option& option : options) {
            button->addItem(option.title);
            if (model)
                model->item(button->count() - 1)->setEnabled(option.isEnabled);
        }
    }
    // A selection outside the items, such as -1 or 3 for three items, is ignored and the current
    // one stays.
    if (button->currentIndex() != selected && selected >= 0 && selected < button->count())
        button->setCurrentIndex(selected);
}

} // namespace wexly
