// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentTargetChip.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "ui/comments/CommentPlacement.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

namespace wexly {

// Shows what a comment is attached to and selects those elements on a click. refresh works out
// m_linked from the board and the click relies on it, so the owner calls refresh when the board
// changes; the chip connects to no board signal itself.
CommentTargetChip::CommentTargetChip(BoardModel& board, std::optional<QUuid> target, QList<QUuid> additional,
                                     QWidget* parent)
    : Button(parent), m_board(board), m_target(target), m_additional(std::move(additional))
{
    setObjectName(QStringLiteral("commentTargetChip"));
    setLabelFont(Theme::font(10.5, QFont::Medium));
    setHorizontalPadding(6);
    setShapeHeight(18);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // m_linked is true only with a target set, so the dereference below holds.
        if (!m_linked)
            return;
        QList<QUuid> ids;
        // Elements may have gone since the last refresh, so each id is looked up again, and
        // repeats are dropped.
        for (const QUuid& id : QList<QUuid>{*m_target} + m_additional)
            if (m_board.board().node(id) && !ids.contains(id))
                ids.append(id);
        m_board.select(ids);
    });
    HoverName::install(this, QStringLiteral("この要素に付いている（押すと選ぶ）"));
    refresh();
}

void CommentTargetChip::refresh()
{
    m_linked = m_target && m_board.board().node(*m_target);
    setSymbol(m_linked ? QStringLiteral("scope") : QStringLiteral("mappin"));
    setText(CommentPlacement::targetLabel(m_board, m_target, m_additional));
    setLabelColor(m_linked ? Theme::text2() : Theme::text3());
    setLabelFill(m_linked ? std::optional(Theme::ink().withOpacity(0.06)) : std::nullopt, 9);
    setEnabled(m_linked);
    updateGeometry();
    update();
}

} // namespace wexly
