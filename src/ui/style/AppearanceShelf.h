// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The appearance shelf of the selection bar: a swatch of the selection's merged fill and
// stroke with a small chevron, opening the appearance panel in a popover. The popover opens
// on the edge the bar asks for (its "barPopoverEdge" property), the bottom by default.

#include "ui/design/Button.h"
#include "ui/design/Popover.h"

#include <QtCore/QPointer>

namespace wexly {

class AppearancePanel;
class BoardModel;

class AppearanceShelf final : public Button {
    Q_OBJECT
public:
    static constexpr double swatchSide = 14;

    explicit AppearanceShelf(BoardModel& board, QWidget* parent = nullptr);
    ~AppearanceShelf() override;

    bool isOpen() const { return m_popover; }
    void setOpen(bool open);
    AppearancePanel* panel() const;
    // The edge the nearest bar above asks popovers to open on.
    Popover::Edge popoverEdge() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<BoardModel> m_board;
    QPointer<Popover> m_popover;
};

} // namespace wexly
