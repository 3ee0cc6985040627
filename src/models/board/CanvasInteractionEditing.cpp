// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/asks/Asks.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/presets/Preset.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/SlideElementSource.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"

#include <QtCore/QTimer>

namespace wexly {

namespace {

// Kind alone decides, except for a question, which opens only while its text is empty and its
// props don't mark it as a comment. Kinds not listed here can be selected, but beginEditing
// returns without touching them.
bool opensEdit(const BoardNode& node)
{
    switch (node.kind) {
    case NodeKind::note:
    case NodeKind::text:
    case NodeKind::frame:
    case NodeKind::shape:
    case NodeKind::table:
    case NodeKind::entity: return true;
    // A new question's text is written in place; a question with text keeps it.
    case NodeKind::question: return node.text().isEmpty() && !Asks::isComment(node.props);
    default: return false;
    }
}

} // namespace

// Moves the canvas to a new edit in a fixed order: check the node, close the old edit, set up the
// node's state, then install the keys for its kind. The check comes first, so an unknown id or a
// kind that can't be edited leaves the current edit open.
void CanvasInteraction::beginEditing(const QUuid& id, const std::optional<TableMetrics::Cell>& cell,
                                     const std::optional<Point>& caret)
{
    NodeState* found = m_board.state(id);
    if (!found || !opensEdit(found->node()))
        return;
    endEditing();
    // The commit of the previous edit may have rebuilt the states.
    NodeState* state = m_board.state(id);
    // When id is the node that was just being edited, its own commit may have removed it. The old
    // edit is already closed by then, so returning here leaves no node in editing.
    if (!state)
        return;
    setEditingID(id);
    state->setCaretPoint(caret);
    state->setDraft(std::nullopt);
    const BoardNode& node = state->node();
    // A table always opens on a definite cell, row 0 and column 0 if the caller names none; escape
    // and pressStaysInEditor both read it.
    if (node.kind == NodeKind::table)
        state->setEditingCell(cell.value_or(TableMetrics::Cell{0, 0}));
    state->setIsEditing(true);

    const bool hasRole = node.role().has_value();
    if (node.kind == NodeKind::text && hasRole)
        installSlotKeys(id);
    else if (node.kind == NodeKind::table)
        installTableKeys(id);
    else if (node.kind == NodeKind::entity)
        installEntityKeys(id);
    // A node with a role never gets the mode keys, even if the board's mode would handle them.
    if (hasRole)
        return;
    if (node.kind != NodeKind::table && modeHandlesKeys(m_board.board(), id))
        installModeKeys(id);
}

// Closes slide text and node editing independently, so either may be open on entry. With neither
// open it does nothing, which lets beginEditing call it unconditionally.
void CanvasInteraction::endEditing()
{
    if (m_editingSlideText)
        finishSlideEditing();
    if (!m_editingID)
        return;
    const QUuid id = *m_editingID;
    removeSlotKeys();
    // The commit reads the previewed frame, so it goes first; it may remove the node.
    commitDraft(m_board, id, true);
    // Looked up only after the commit, since a pointer taken earlier could refer to a removed
    // node.
    if (NodeState* state = m_board.state(id)) {
        state->setIsEditing(false);
        state->setEditingCell(std::nullopt);
        if (state->node().kind == NodeKind::entity) {
            state->setEditingRow(std::nullopt);
            state->setEditingType(false);
            state->setInsertingRow(false);
            state->setPreviewFrame(std::nullopt);
        }
    }
    // Runs even when the node is gone, so the id can't outlive its node. Until here it still names
    // the node, including during the commit.
    setEditingID(std::nullopt);
}

// An open editor commits and closes itself, clearing the edit; without one it only closes.
void CanvasInteraction::finishSlideEditing()
{
    if (m_liveSlideEditor)
        m_liveSlideEditor->finish();
    else
        setEditingSlideText(std::nullopt);
}

// True means that exactly one node was selected and nothing was being edited. It doesn't promise
// an open editor, because beginEditing may still turn the node down.
bool CanvasInteraction::enter()
{
    if (isEditing() || m_board.selection().size() != 1)
        return false;
    QUuid id = m_board.selection().first();
    // A placed preset opens its first slot.
    if (const NodeState* state = m_board.state(id)) {
        // Each step of this lookup may fail: no preset, an unknown name, no slots, or no node for
        // the first slot's role. In all these cases id stays the selected node.
        if (const std::optional<QString> name = state->node().preset()) {
            if (const std::optional<Preset> preset = Preset::named(*name)) {
                const QList<Preset::Slot> presetSlots = preset->slots_();
                if (!presetSlots.isEmpty()) {
                    if (const std::optional<QUuid> node = slotNode(m_board, presetSlots.first().role, id))
                        id = *node;
                }
            }
        }
    }
    beginEditing(id);
    return true;
}

bool CanvasInteraction::tab()
{
    if (isEditing() || m_board.selection().size() != 1)
        return false;
    const QUuid id = m_board.selection().first();
    if (!modeHandlesKeys(m_board.board(), id))
        return false;
    return modeTab(m_board, id).has_value();
}

// The order of the branches is the order of closing, and only the first match runs. The last
// branch clears the selection, so the press counts as handled in every case.
bool CanvasInteraction::escape()
{
    // One level per press, innermost first.
    CommentState& comments = m_board.comments();
    if (comments.commentDraft() || comments.openCommentID()) {
        comments.setCommentDraft(std::nullopt);
        comments.setOpenCommentID(std::nullopt);
    } else if (m_editingHeader) {
        setEditingHeader(std::nullopt);
    } else if (m_editingEdgeLabel) {
        setEditingEdgeLabel(std::nullopt);
    } else if (m_editingSlideText) {
        finishSlideEditing();
    } else if (m_slideElement) {
        // Copied because setSlideElement replaces the member while its slide id is still needed.
        const SlideElementSelection element = *m_slideElement;
        // Dropping the last index gives the enclosing element: path {2, 0, 1} selects {2, 0},
        // while {2} leaves an empty parent and clears the element selection.
        const QList<int> parent = element.path.mid(0, std::max<qsizetype>(0, element.path.size() - 1));
        if (!parent.isEmpty() && slideElements().block(parent, element.slideID))
            setSlideElement(SlideElementSelection{element.slideID, parent});
        else
            setSlideElement(std::nullopt);
    } else if (m_editingNotesID) {
        setEditingNotesID(std::nullopt);
    } else if (m_modeChooserOpen) {
        setModeChooserOpen(false);
    } else if (m_filePickerOpen) {
        closeFilePicker();
    } else if (const NodeState* state = m_editingID ? m_board.state(*m_editingID) : nullptr;
               state && state->node().kind == NodeKind::table && state->editingCell()) {
        // The table stays selected with its cell marked.
        const QUuid id = *m_editingID;
        // The cell and range are copied before endEditing, which clears the editing cell and the
        // editing id. They are put back on a freshly fetched state, as the commit may have rebuilt
        // it. With no editing id left, the next press skips this branch.
        const TableMetrics::Cell cell = *state->editingCell();
        const std::optional<TableMetrics::CellRange> range = state->cellRange();
        endEditing();
        m_board.select(QList<QUuid>{id});
        if (NodeState* after = m_board.state(id)) {
            after->setEditingCell(cell);
            after->setCellRange(range);
            installCellKeys(id);
        }
    } else if (isEditing()) {
        // Nothing the canvas owns (a database, an ask answer, a comment) is closed here.
        endEditing();
    } else if (!m_phase.isIdle()) {
        cancel();
    } else if (m_tool != CanvasTool::select) {
        setTool(CanvasTool::select, false);
    } else if (m_board.selectedEdgeID()) {
        m_board.selectEdge(std::nullopt);
    } else {
        m_board.select(QList<QUuid>{});
    }
    return true;
}

bool CanvasInteraction::deleteSlideElement()
{
    if (!m_slideElement)
        return false;
    const QList<QUuid>& selection = m_board.selection();
    if (selection.size() != 1 || selection.first() != m_slideElement->slideID)
        return false;
    const SlideElementSelection element = *m_slideElement;
    setSlideElement(std::nullopt);
    // The removal waits for the event loop, so it runs after the current handler has returned. The
    // lambda holds its own copy of the element because the member is already cleared, and passing
    // this as context drops the call if the object is destroyed first.
    QTimer::singleShot(0, this, [this, element] { slideElements().remove(element.slideID, element.path); });
    return true;
}

// Tells whether a press falls inside the open editor's own area. Kinds that can be edited but
// aren't listed, such as frame and entity, answer false wherever the press lands.
bool CanvasInteraction::pressStaysInEditor(Point boardPoint) const
{
    if (!m_editingID)
        return false;
    const NodeState* state = m_board.state(*m_editingID);
    if (!state)
        return false;
    const Rect frame = state->displayFrame();
    switch (state->node().kind) {
    case NodeKind::note:
    case NodeKind::text:
    case NodeKind::shape: return frame.contains(boardPoint);
    case NodeKind::table: {
        // Only a single open cell can keep the press; once a cell range exists, the answer is
        // false even inside the editing cell.
        if (!state->editingCell() || state->cellRange())
            return false;
        const TableMetrics::Cell cell = *state->editingCell();
        // The cell rectangle is relative to the table, so it is shifted by the frame's origin
        // before the test. With a frame at (100, 50), a cell at (0, 30) is tested at (100, 80).
        const Rect r = TableMetrics::rect(cell.row, cell.column, state->node().props, frame.width());
        return r.offsetBy(frame.minX(), frame.minY()).contains(boardPoint);
    }
    default: return false;
    }
}

} // namespace wexly
