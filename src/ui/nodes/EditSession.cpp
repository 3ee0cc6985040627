// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/EditSession.h"

#include "domain/table/TableMetrics.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/NodeState.h"

namespace wexly {

// Keeps the draft of one node's text in step between its editor, the board and a delayed save. A
// draft is loaded at the start and again when the edited cell or row changes; typed text enters
// through the two setters, which pass it to the board and start the timer. Drafts changed
// elsewhere return through outsideDraftChanged and reach the editor as draftReplaced.
EditSession::EditSession(BoardModel& board, NodeState& state, QObject* parent)
    : QObject(parent), m_board(board), m_state(&state), m_id(state.id())
{
    // Frames get no timer, which is why each later use checks for one.
    if (state.node().kind != NodeKind::frame)
        m_saveTimer = Clock::shared().makeTimer(saveDelayMs, Clock::TimerKind::singleShot, [this] { save(); });
    connect(&state, &NodeState::editingCellChanged, this, [this] {
        if (m_state && m_state->isEditing() && m_state->editingCell())
            beginDraft();
    });
    const auto rowChanged = [this] {
        if (m_state && m_state->isEditing() && m_state->node().kind == NodeKind::entity)
            beginDraft();
    };
    connect(&state, &NodeState::editingRowChanged, this, rowChanged);
    connect(&state, &NodeState::insertingRowChanged, this, rowChanged);
    connect(&state, &NodeState::draftChanged, this, &EditSession::outsideDraftChanged);
    beginDraft();
}

EditSession::~EditSession() = default;

void EditSession::beginDraft()
{
    if (!m_state)
        return;
    const BoardNode& node = m_state->node();
    if (node.kind == NodeKind::frame)
        return;
    QString text;
    // A draft already held by the state wins over the node's stored text.
    if (m_state->draft()) {
        text = *m_state->draft();
    } else if (node.kind == NodeKind::table) {
        // Runs typed in another cell are not this one's.
        m_state->setRichDraft(std::nullopt);
        // A cell outside the rows and columns (the table shrank) starts empty.
        if (const std::optional<TableMetrics::Cell> cell = m_state->editingCell()) {
            const TableMetrics::Rows rows = TableMetrics::cells(node.props);
            // The column is checked against its own row's length.
            if (cell->row >= 0 && cell->row < rows.size() && cell->column >= 0 && cell->column < rows[cell->row].size())
                text = rows[cell->row][cell->column];
        }
    } else if (node.kind == NodeKind::entity) {
        text = entityFieldText(*m_state);
    } else {
        text = node.text();
    }
    m_draft = text;
    m_typed = false;
    if (m_saveTimer)
        m_saveTimer->stop();
    // m_draft is set before this call so that a change signal coming back from it finds equal text
    // and is ignored.
    wexly::setDraft(m_board, m_id, m_draft);
    emit draftReplaced(m_draft);
}

void EditSession::setDraft(const QString& text)
{
    // Unchanged text is not typing and starts no save.
    if (text == m_draft || !m_state || !m_state->isEditing())
        return;
    m_draft = text;
    m_typed = true;
    wexly::setDraft(m_board, m_id, m_draft);
    if (m_saveTimer)
        m_saveTimer->start();
}

void EditSession::setRichDraft(const QString& text, const QList<TextRun>& runs)
{
    // Equal text is not refused here, since the runs alone may have changed.
    if (!m_state || !m_state->isEditing())
        return;
    // The runs first: a save of the text then writes them with it.
    m_state->setRichDraft(runs);
    m_draft = text;
    m_typed = true;
    wexly::setDraft(m_board, m_id, m_draft);
    if (m_saveTimer)
        m_saveTimer->start();
}

void EditSession::save()
{
    // An empty text is left unsaved: leaving the editor decides about it.
    if (!m_state || !m_state->isEditing() || m_draft.isEmpty())
        return;
    commitDraft(m_board, m_id, false);
}

void EditSession::outsideDraftChanged()
{
    // A cleared draft is ignored, so the editor keeps its text.
    if (!m_state || !m_state->isEditing() || !m_state->draft() || *m_state->draft() == m_draft)
        return;
    m_draft = *m_state->draft();
    emit draftReplaced(m_draft);
}

} // namespace wexly
