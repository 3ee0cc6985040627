// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/CanvasInteraction.h"

namespace wexly {

CanvasInteraction::CanvasInteraction(BoardModel& board) : m_board(board) {}

CanvasInteraction::~CanvasInteraction() = default;

void CanvasInteraction::setEditingID(const std::optional<QUuid>& value)
{
    if (m_editingID == value)
        return;
    m_editingID = value;
    emit editingIDChanged();
}

} // namespace wexly
