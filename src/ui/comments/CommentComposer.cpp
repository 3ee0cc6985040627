// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentComposer.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectSeams.h"
#include "services/localization/UIText.h"
#include "ui/comments/CommentField.h"
#include "ui/comments/CommentTargetChip.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

CommentComposer::CommentComposer(BoardModel& board, ProjectSeams& seams, const CommentState::CommentDraft& draft,
                                 QWidget* parent)
    : CommentCard(board, parent), m_seams(seams), m_draft(draft),
      m_chip(new CommentTargetChip(board, draft.target, draft.additionalTargets, this)),
      m_field(new CommentField(board, UIText::l(QStringLiteral("コメントを書く")), draft.intent, true, this))
{
    setObjectName(QStringLiteral("commentComposer"));
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* title = new QLabel(UIText::l(QStringLiteral("コメント")), header);
    title->setFont(Theme::font(12, QFont::DemiBold));
    row->addWidget(title);
    row->addWidget(m_chip);
    row->addStretch(1);
    auto* close = new Button(header);
    close->setObjectName(QStringLiteral("commentCancel"));
    close->setSymbol(QStringLiteral("xmark"));
    close->setLabelFont(Theme::font(10.5, QFont::DemiBold));
    close->setLabelColor(Theme::text2());
    close->setShapeSize({24, 24});
    close->setButtonStyle(std::make_shared<HoverButtonStyle>());
    close->setFocusPolicy(Qt::NoFocus);
    HoverName::install(close, QStringLiteral("やめる（Esc）"));
    connect(close, &QAbstractButton::clicked, this, [this] { cancel(); });
    row->addWidget(close);
    makeDragHandle(header);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(8);
    stack->addWidget(header);
    stack->addWidget(m_field);

    m_field->onSend = [this](const QString& text, CommentIntent intent) { post(text, intent); };
    m_field->onSaveAction = [this](const QString& text) { saveAsAction(text); };
    m_field->onCancel = [this] { cancel(); };
    connect(&board, &BoardModel::boardChanged, m_chip, &CommentTargetChip::refresh);
}

void CommentComposer::post(const QString& text, CommentIntent intent)
{
    // One thread per card: a second send before the card goes (a click after Return) finds
    // it posted.
    if (m_posted)
        return;
    BoardModel& board = m_board;
    // What the card shows is what is posted: a draft taken from under the card before the
    // send arrived (the card goes a turn later) still makes its thread, at the card's place.
    if (!board.comments().commentDraft())
        board.comments().setCommentDraft(m_draft);
    // Posting closes the draft, which takes this card away: nothing of it is used after.
    const std::optional<QUuid> made = postComment(board, text, false, intent);
    if (!made) {
        // Nothing stored: the words stay in the field.
        m_field->setText(text);
        return;
    }
    m_posted = true;
    board.comments().setOpenCommentID(made);
    CanvasInteraction* interaction = board.interaction();
    if (interaction && interaction->tool() == CanvasTool::comment && !interaction->toolLocked())
        interaction->setTool(CanvasTool::select, false);
}

void CommentComposer::saveAsAction(const QString& text)
{
    BoardModel& board = m_board;
    ProjectSeams& seams = m_seams;
    const CommentState::CommentDraft draft = m_draft;
    const QList<QUuid> kept = board.selection();
    QList<QUuid> targets;
    for (const QUuid& id : (draft.target ? QList<QUuid>{*draft.target} : QList<QUuid>{}) + draft.additionalTargets)
        if (board.board().node(id))
            targets.append(id);
    board.select(targets);
    seams.placeInlineAsAction(text);
    board.comments().setCommentDraft(std::nullopt);
    board.select(kept);
}

void CommentComposer::cancel() { m_board.comments().setCommentDraft(std::nullopt); }

} // namespace wexly
