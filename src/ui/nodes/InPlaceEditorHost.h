// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Widgets only while editing: the host places the one in-place editor over the node being
// edited, its font and insets scaled by the zoom, moved with the viewport, and holds the
// edit's session. An edit of a note, a text or a shape always has its visible, focused
// editor; when the editor gives the focus up (or Escape is pressed outside a composition)
// the edit ends.

#include "domain/core/Geometry.h"
#include "domain/table/TableMetrics.h"
#include "models/board/EditorFocus.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

class QWidget;

namespace wexly {

class BoardEditorTextView;
class BoardModel;
class CanvasInteraction;
class BoardTextEditor;
class RichCellEditor;
class EditSession;
class EntityRowEditor;
class NodeState;
class TextFitter;

class InPlaceEditorHost final : public QObject, public EditorFocus {
    Q_OBJECT

public:
    // `canvas` is the widget the editor is placed in, in canvas points.
    InPlaceEditorHost(BoardModel& board, QWidget& canvas);
    ~InPlaceEditorHost() override;

    // The text editor of a note, a text or a shape; none while a table cell is edited.
    BoardTextEditor* editor() const;
    // The editor of the edited table cell.
    RichCellEditor* cellEditor() const;
    // The fields of the edited entity's title or column.
    EntityRowEditor* entityEditor() const;
    EditSession* session() const { return m_session.get(); }

    // Follows the edited node: opens, places or closes the editor.
    void sync();

    // EditorFocus: the in-place editor, or a text field of the canvas, of the canvas's window.
    Focus focus(const QWindow* window) const override;

    // The editor's rectangle in canvas points for a node state at the current viewport.
    static Rect editorRect(const NodeState& state, double scale, Size offset);
    // The cell editor's text area inside a cell of the given rectangle (table points), for
    // a line height of the table's text.
    static Rect cellEditorArea(const Rect& cell, double line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(NodeState& state);
    void openCell(NodeState& state);
    void openEntity(NodeState& state);
    // The edited column's row is as wide as its name as typed needs, the entity growing while
    // it is edited; back to its own frame when the edit ends.
    void fitEntity();
    void unfitEntity();
    // The widget that holds the keyboard for this edit, of whichever kind.
    QWidget* shownWidget() const;
    bool holdsFocus() const;
    void closeView();
    void close();
    void focusView(NodeState& state);
    void place();
    void restyle();
    void resigned();

    BoardModel& m_board;
    QWidget& m_canvas;
    QPointer<CanvasInteraction> m_interaction;
    QPointer<BoardEditorTextView> m_view; // the shown editor, either kind
    QPointer<BoardTextEditor> m_editor;
    QPointer<RichCellEditor> m_cell;
    QPointer<EntityRowEditor> m_entity;
    std::optional<TableMetrics::Cell> m_cellShown;
    bool m_entityGrown = false;
    std::unique_ptr<EditSession> m_session;
    std::unique_ptr<TextFitter> m_fitter;
    std::optional<QUuid> m_id;
    QPointer<NodeState> m_watched;
    QMetaObject::Connection m_watch;
    QList<QMetaObject::Connection> m_links; // to the edited node's state, for this edit
};

} // namespace wexly
