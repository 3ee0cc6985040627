// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/TextFace.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelHost.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/BoardModelTables.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/EditorFocus.h"
#include "models/board/NodeState.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>

namespace wexly {

namespace {

using Key = KeyPress::Key;

// The default decision, returned wherever decideKey leaves a press alone.
KeyDecision pass() { return {}; }

// Takes the key and names its action. The deferred flag tells monitorKey whether to queue the
// action or run it during the press.
KeyDecision consumed(KeyAction action, bool deferred)
{
    KeyDecision d;
    d.consume = true;
    d.action = action;
    d.deferred = deferred;
    return d;
}

// For actions that should run only after the current key event has been dealt with.
KeyDecision later(KeyAction action) { return consumed(action, true); }

// For actions that run inside monitorKey, before it returns.
KeyDecision now(KeyAction action) { return consumed(action, false); }

bool isReturn(const KeyPress& press) { return press.key == Key::returnKey || press.key == Key::enter; }

bool isVertical(const KeyPress& press) { return press.key == Key::up || press.key == Key::down; }

// A typed character that opens a cell: not a control character, nor a function key.
bool printable(const QString& text)
{
    // The first character is read below, so empty text, as a bare modifier key gives, must leave
    // here.
    if (text.isEmpty())
        return false;
    // Only the first UTF-16 unit is judged: "a" (97) passes, while a tab (9) and delete (127) do
    // not.
    const char16_t c = text.at(0).unicode();
    return c >= 32 && c != 127 && !(c >= 0xF700 && c <= 0xF8FF);
}

} // namespace

// Makes one node the receiver of keys. The kind picks the branch that decideKey takes, and the id
// names the node the action works on. There is a single monitor, so installing one for a table
// ends the one for a slot.
void CanvasInteraction::installMonitor(KeyMonitor::Kind kind, const QUuid& id)
{
    removeSlotKeys();
    setSlotKeyMonitor(KeyMonitor{kind, id});
}

void CanvasInteraction::installSlotKeys(const QUuid& id) { installMonitor(KeyMonitor::Kind::slot, id); }
void CanvasInteraction::installTableKeys(const QUuid& id) { installMonitor(KeyMonitor::Kind::table, id); }
void CanvasInteraction::installEntityKeys(const QUuid& id) { installMonitor(KeyMonitor::Kind::entity, id); }
void CanvasInteraction::installModeKeys(const QUuid& id) { installMonitor(KeyMonitor::Kind::mode, id); }
void CanvasInteraction::installCellKeys(const QUuid& id) { installMonitor(KeyMonitor::Kind::cell, id); }

// Does nothing when no monitor is installed, so callers need not check first.
void CanvasInteraction::removeSlotKeys()
{
    if (m_slotKeyMonitor)
        setSlotKeyMonitor(std::nullopt);
}

// Only judges a press and changes nothing; monitorKey carries the decision out. The cell kind has
// its own focus tests, and the other kinds require that the node's editor owns the window's focus.
KeyDecision CanvasInteraction::decideKey(const QWindow* window, const KeyPress& press) const
{
    if (!m_slotKeyMonitor)
        return pass();
    const KeyMonitor monitor = *m_slotKeyMonitor;
    const QUuid& id = monitor.id;
    const NodeState* state = m_board.state(id);

    // Handled before the editorOwns test below, because selected cells take keys while no text
    // editor is open.
    if (monitor.kind == KeyMonitor::Kind::cell) {
        // Only while the table's cells are selected, the canvas has the keyboard and no text
        // field of this window holds it.
        if (m_editingID || !state || !state->editingCell() || !m_board.canvasHasFocus() || !window ||
            window != m_board.host().windowProvider())
            return pass();
        if (!isSelectingCells(m_board, id))
            return pass();
        // Without an editor focus object this test is skipped and the conditions above decide
        // alone.
        if (m_editorFocus) {
            const EditorFocus::Holder holder = m_editorFocus->focus(window).holder;
            if (holder == EditorFocus::Holder::boardEditor || holder == EditorFocus::Holder::fieldEditor)
                return pass();
        }
        if (press.command) {
            const QString key = press.charactersIgnoringModifiers.toLower();
            if (key == QLatin1String("b") || key == QLatin1String("i") || key == QLatin1String("u")) {
                KeyDecision d = now(KeyAction::cellFormat);
                d.format = key;
                return d;
            }
            return pass();
        }
        if (press.control || press.option)
            return pass();
        KeyDecision d;
        switch (press.key) {
        case Key::returnKey:
        case Key::enter: return now(KeyAction::cellEdit);
        case Key::tab:
            // Tab goes one column right and Shift+Tab one left. Shift means direction here, so
            // extend is left alone, unlike with the arrows.
            d = now(KeyAction::cellStep);
            d.columns = press.shift ? -1 : 1;
            return d;
        case Key::backspace:
        case Key::forwardDelete: return now(KeyAction::cellClear);
        case Key::escape: return now(KeyAction::cellEscape);
        case Key::left:
        case Key::right:
        case Key::down:
        case Key::up:
            d = now(KeyAction::cellStep);
            // Exactly one of the two steps is nonzero: Up gives rows -1 and columns 0, Right gives
            // rows 0 and columns 1. Shift stretches the range instead of moving the cell.
            d.rows = press.key == Key::down ? 1 : press.key == Key::up ? -1 : 0;
            d.columns = press.key == Key::right ? 1 : press.key == Key::left ? -1 : 0;
            d.extend = press.shift;
            return d;
        case Key::other: break;
        }
        // Any other key opens the cell only if it brings visible text.
        return printable(press.characters) ? now(KeyAction::cellType) : pass();
    }

    // From here on the keys belong to an open editor, so a press meant for another window or field
    // passes.
    if (!editorOwns(window, id))
        return pass();
    switch (monitor.kind) {
    case KeyMonitor::Kind::slot: {
        const BoardNode* node = m_board.board().node(id);
        const std::optional<QString> role = node ? node->role() : std::nullopt;
        // A node that is gone or has no role passes, and so does any Command shortcut.
        if (!role || press.command)
            return pass();
        if (press.key == Key::backspace) {
            // An open draft counts ahead of the stored text, so an item whose draft has just been
            // emptied is empty here even if its stored text is not.
            const QString text = state && state->draft() ? *state->draft() : node->text();
            // Backspace deletes the slot only for an empty item; otherwise the text editor gets it
            // to delete a character.
            return *role == QLatin1String("item") && text.isEmpty() ? later(KeyAction::slotDeleteEmpty) : pass();
        }
        // Shift+Return is left to the editor, and during input method composition Return confirms
        // the composed text, so neither may end the slot.
        if (isReturn(press))
            return press.shift || press.composing ? pass() : later(KeyAction::slotReturn);
        if (press.key == Key::tab) {
            KeyDecision d = later(KeyAction::slotTab);
            d.backward = press.shift;
            return d;
        }
        return pass();
    }
    case KeyMonitor::Kind::table: {
        // The table branch needs a table with a current cell; without one there is nothing for
        // Return or Tab to move from.
        if (!state || state->node().kind != NodeKind::table || !state->editingCell() || press.command)
            return pass();
        if (isReturn(press))
            return press.shift || press.composing ? pass() : later(KeyAction::tableReturn);
        if (press.key == Key::tab) {
            KeyDecision d = later(KeyAction::tableTab);
            d.backward = press.shift;
            return d;
        }
        return pass();
    }
    case KeyMonitor::Kind::entity: {
        // Must come before the modifier test below, which would let every press with Option pass.
        if (press.option && !press.command && isVertical(press)) {
            KeyDecision d = later(KeyAction::entityMoveColumn);
            d.by = press.key == Key::down ? 1 : -1;
            return d;
        }
        if (press.control || press.option || press.command || press.composing)
            return pass();
        KeyDecision d;
        switch (press.key) {
        case Key::returnKey:
        case Key::enter: return later(KeyAction::entityReturn);
        case Key::tab:
            d = later(KeyAction::entityTab);
            d.backward = press.shift;
            return d;
        // Not deferred, because entityDeleteBackward itself tells monitorKey whether the key was
        // used, and that answer is needed during the press.
        case Key::backspace: return now(KeyAction::entityDeleteBackward);
        case Key::down:
        case Key::up:
            d = later(KeyAction::entityStep);
            d.by = press.key == Key::down ? 1 : -1;
            return d;
        default: return pass();
        }
    }
    case KeyMonitor::Kind::mode:
        if (press.command || press.option)
            return pass();
        if (isReturn(press))
            return press.shift || press.composing ? pass() : later(KeyAction::modeReturn);
        // Only plain Tab is taken; Shift+Tab passes, unlike in slots and tables, where it goes
        // backward.
        if (press.key == Key::tab)
            return press.shift ? pass() : later(KeyAction::modeTab);
        return pass();
    // Presses for selected cells have already returned above the switch.
    case KeyMonitor::Kind::cell: break;
    }
    return pass();
}

// Asks decideKey, then runs or queues the action. The result says whether the key was consumed, so
// it has to be known before a deferred action has run.
bool CanvasInteraction::monitorKey(const QWindow* window, const KeyPress& press)
{
    const KeyDecision decision = decideKey(window, press);
    if (decision.action == KeyAction::none || !m_slotKeyMonitor)
        return decision.consume;
    // A copy, because an action may remove or replace the monitor while its id is still in use;
    // cellEscape, for one, ends with removeSlotKeys().
    const KeyMonitor monitor = *m_slotKeyMonitor;
    // Here the action's own result is returned in place of decision.consume, so a Backspace it
    // does not use can go on to the editor.
    if (decision.action == KeyAction::entityDeleteBackward)
        return entityDeleteBackward(m_board, monitor.id);
    if (decision.action == KeyAction::cellType) {
        if (NodeState* state = m_board.state(monitor.id)) {
            // The event carries just the typed text, with key code 0 and no modifiers. It is
            // handed to the state before runKeyAction opens the cell, so that the first character
            // is there when editing begins.
            const QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, press.characters);
            state->setPendingKey(&typed);
        }
    }
    // A zero timer fires once control is back in the event loop, so the editor is not changed in
    // the middle of its own key event. The lambda holds the monitor and the decision by value, as
    // both locals are gone by then.
    if (decision.deferred) {
        // Queued with the controller as context: a board closed first drops the action.
        QTimer::singleShot(0, this, [this, monitor, decision] { runKeyAction(monitor, decision); });
    } else {
        runKeyAction(monitor, decision);
    }
    return decision.consume;
}

// Carries out one decision on the monitored node. A deferred call comes after the press has ended,
// when the node may have changed or gone, so states are looked up here by id and tested for null.
void CanvasInteraction::runKeyAction(const KeyMonitor& monitor, const KeyDecision& d)
{
    const QUuid& id = monitor.id;
    switch (d.action) {
    case KeyAction::none: break;
    case KeyAction::slotDeleteEmpty: slotDeleteEmpty(m_board, id); break;
    case KeyAction::slotReturn: slotReturn(m_board, id); break;
    case KeyAction::slotTab: slotTab(m_board, id, d.backward); break;
    case KeyAction::tableReturn: tableReturn(m_board, id); break;
    case KeyAction::tableTab: tableTab(m_board, id, d.backward); break;
    case KeyAction::entityMoveColumn: moveEntityColumn(m_board, id, d.by); break;
    case KeyAction::entityReturn: entityReturn(m_board, id); break;
    case KeyAction::entityTab: entityTab(m_board, id, d.backward); break;
    case KeyAction::entityDeleteBackward: entityDeleteBackward(m_board, id); break;
    case KeyAction::entityStep: entityStep(m_board, id, d.by); break;
    case KeyAction::modeReturn: modeReturn(m_board, id); break;
    case KeyAction::modeTab: modeTab(m_board, id); break;
    case KeyAction::cellFormat: {
        // Format keys toggle. Only the pressed attribute is set in the change and the others stay
        // unset: with bold on, B sends bold = false and says nothing of italic. Without a face the
        // attribute counts as off, so the key turns it on.
        const std::optional<TextFace> face = tableFace(m_board, id);
        TextFace change;
        if (d.format == QLatin1String("b"))
            change.bold = !(face && face->bold.value_or(false));
        else if (d.format == QLatin1String("i"))
            change.italic = !(face && face->italic.value_or(false));
        else
            change.underline = !(face && face->underline.value_or(false));
        formatTableText(m_board, id, change);
        break;
    }
    case KeyAction::cellEdit:
    case KeyAction::cellType: {
        const NodeState* state = m_board.state(id);
        if (!state || !state->editingCell())
            break;
        // The cell and the range are copied before beginEditing, which works on the same node
        // state; the range is put back from its copy.
        const TableMetrics::Cell cell = *state->editingCell();
        const std::optional<TableMetrics::CellRange> range = state->cellRange();
        beginEditing(id, cell);
        // Return keeps the selected range while the cell is edited, whereas typing a character
        // does not restore it. The state is fetched again after beginEditing.
        if (d.action == KeyAction::cellEdit) {
            if (NodeState* after = m_board.state(id))
                after->setCellRange(range);
        }
        break;
    }
    case KeyAction::cellStep: stepTableCell(m_board, id, d.rows, d.columns, d.extend); break;
    case KeyAction::cellClear:
        // Clearing needs a range from tableRange; without one the key is consumed but changes
        // nothing.
        if (tableRange(m_board, id))
            clearTableCells(m_board, id);
        break;
    case KeyAction::cellEscape:
        // Escape drops the current cell and the range, each only if set. The monitor then goes
        // too, so later keys are no longer taken for the table.
        if (NodeState* state = m_board.state(id)) {
            if (state->editingCell())
                state->setEditingCell(std::nullopt);
            if (state->cellRange())
                state->setCellRange(std::nullopt);
        }
        removeSlotKeys();
        break;
    }
}

} // namespace wexly
