// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The label in a card's header naming what the comment is attached to; while the element
// exists it selects it (and the further targets) on a click.

#include "ui/design/Button.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

class CommentTargetChip final : public Button {
    Q_OBJECT
public:
    CommentTargetChip(BoardModel& board, std::optional<QUuid> target, QList<QUuid> additional, QWidget* parent);
    // Brings the label and the form up to date with the board.
    void refresh();
    bool isLinked() const { return m_linked; }

private:
    BoardModel& m_board;
    std::optional<QUuid> m_target;
    QList<QUuid> m_additional;
    bool m_linked = false;
};

} // namespace wexly
