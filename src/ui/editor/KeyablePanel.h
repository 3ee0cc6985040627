// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A borderless floating panel over the editor that takes the keyboard while it is shown and
// closes on a click outside it (a popup window); `closed` reports every way it went.
#include <QtWidgets/QWidget>

namespace wexly {

class KeyablePanel : public QWidget {
    Q_OBJECT
public:
    explicit KeyablePanel(QWidget* parent = nullptr);

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
};

} // namespace wexly
