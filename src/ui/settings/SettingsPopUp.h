// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A pop-up button over options. The page owns the selection: a choice is reported through
// onSelect and shows only once the page passes it back with update().

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QComboBox>

#include <functional>

namespace wexly {

class SettingsPopUp : public QComboBox {
    Q_OBJECT
public:
    struct Option {
        QString title; // shown as given
        bool isEnabled = true;
        friend bool operator==(const Option&, const Option&) = default;
    };

    explicit SettingsPopUp(QWidget* parent = nullptr);

    // Brings the button in line: its items are rebuilt only when a title or an enabled flag
    // differs, then the selection moves to `selected` when it is elsewhere.
    void update(const QList<Option>& options, int selected);
    static void apply(const QList<Option>& options, int selected, QComboBox* button);
    // The button's items as options.
    static QList<Option> options(const QComboBox* button);

    std::function<void(int index)> onSelect;
};

} // namespace wexly
