// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controls the settings pages put in their rows: switches are check boxes without a
// label of their own, segmented pickers a row of exclusive buttons.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

namespace wexly {

// A check box whose own label is hidden (the row's title names it); `toggled` runs on the
// person's changes only.
QCheckBox* makeSwitch(const QString& objectName, bool on, std::function<void(bool)> toggled);
// Shows a value from the model without reporting it as a change.
void showSwitch(QCheckBox* box, bool on);

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    // The titles are shown as given.
    explicit SegmentedPicker(const QStringList& titles, QWidget* parent = nullptr);

    int selected() const;
    // Moves the selection without reporting it.
    void setSelected(int index);
    QAbstractButton* button(int index) const;

signals:
    // The person chose a segment.
    void chosen(int index);

private:
    QButtonGroup* m_group;
};

} // namespace wexly
