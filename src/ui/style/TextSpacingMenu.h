// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text shelf's spacing menu: weight, line height and letter spacing of the selected
// text, three sections of entries marked where every selected item agrees. Its entries are
// made when it opens, from the board as it is then.

#include "ui/design/Button.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <utility>

namespace wexly {

class BoardModel;
struct PopUpItem;

class TextSpacingMenu final : public Button {
    Q_OBJECT
public:
    static const QList<std::pair<int, const char*>>& weights();
    static const QList<double>& lineHeights();
    static const QList<double>& letterSpacings();

    explicit TextSpacingMenu(BoardModel& board, QWidget* parent = nullptr);

    // The menu's sections and entries for the board's selection now.
    static QList<PopUpItem> items(BoardModel& board);

private:
    QPointer<BoardModel> m_board;
};

} // namespace wexly
