// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The zoom percentage in the canvas's bottom trailing corner; pressing it opens a menu of the
// four zoom steps.

#include "ui/chrome/ChromeBar.h"

#include <QtCore/QList>

namespace wexly {

class BoardModel;
class Button;
struct PopUpItem;

class ZoomChip final : public ChromeBar {
    Q_OBJECT
public:
    explicit ZoomChip(BoardModel& board, QWidget* parent = nullptr);

    // The scale as a whole percentage, halves away from zero ("13%" for 0.125).
    static QString label(double scale);
    QString text() const;
    // The menu's entries as shown, with their steps.
    QList<PopUpItem> menuItems() const;
    Button* face() const { return m_face; }

private:
    void refresh();

    BoardModel& m_board;
    Button* m_face;
};

} // namespace wexly
