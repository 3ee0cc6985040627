// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/InPlaceEditorHost.h"
#include "services/localization/UIText.h"

#include "domain/content/BoardText.h"
#include "domain/content/EntityMetrics.h"
#include "domain/content/NodeStyle.h"
#include "domain/content/NoteMetrics.h"
#include "domain/content/TextList.h"
#include "domain/export/BoardExport.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelStyles.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/BoardModelTables.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/nodes/BoardTextEditor.h"
#include "ui/nodes/EditSession.h"
#include "ui/nodes/EntityRowEditor.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/nodes/RichCellEditor.h"
#include "ui/nodes/TextFitter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Keeps one editor widget over the canvas for the node being edited, and moves and restyles it
// with the node and the viewport. sync compares the interaction's editing id with the open edit
// and opens or closes; every route ends in restyle and place. open creates an EditSession, which
// holds the draft, then a text, cell or entity editor. Typed text goes from the editor to the
// session, and outside changes return through draftReplaced. m_id, m_session and the widget
// pointers belong to one edit, and close clears them in a fixed order.
bool editsInPlace(NodeKind kind)
{
    return kind == NodeKind::note || kind == NodeKind::text || kind == NodeKind::shape || kind == NodeKind::table ||
           kind == NodeKind::entity;
}

// A QFont is sized in pixels or in points, and pixelSize() is -1 for the latter. Pixels must be
// whole: 13 at a scale of 1.5 gives 20. The floors keep both sizes positive.
QFont scaled(QFont font, double scale)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
    else
        font.setPointSizeF(std::max(0.5, font.pointSizeF() * scale));
    return font;
}

// The text area of a node in board points, before the zoom.
Rect textArea(const NodeState& state)
{
    const BoardNode& node = state.node();
    // The display frame, not the stored one, so the editor stays on a node that is shown elsewhere
    // than it is stored.
    const Rect frame = state.displayFrame();
    switch (node.kind) {
    case NodeKind::note: return frame.insetBy(14, 14);
    case NodeKind::shape: {
        const double inset = ShapeMetrics::inset(node.shapeStyle(), node.frame.size);
        return frame.insetBy(inset, inset);
    }
    case NodeKind::table: {
        // The edited cell less 12 at the sides and 8 above, with a line to spare below.
        const std::optional<TableMetrics::Cell> cell = state.editingCell();
        // Without an edited cell the area is empty, at the table's corner.
        if (!cell)
            return Rect(frame.minX(), frame.minY(), 0, 0);
        const Rect r = TableMetrics::rect(cell->row, cell->column, node.props, frame.width());
        const Rect area = InPlaceEditorHost::cellEditorArea(r, TableMetrics::line(node.props));
        // The cell's rectangle is relative to the table, so the frame's origin is added here.
        return Rect(frame.minX() + area.minX(), frame.minY() + area.minY(), area.width(), area.height());
    }
    case NodeKind::entity: {
        // The title less 12 at the sides; a column's row beside its key cell, less 12 at the right.
        if (!state.editingRow())
            return Rect(frame.minX() + 12, frame.minY(), std::max(0.0, frame.width() - 24), EntityMetrics::titleHeight);
        const Rect row = EntityMetrics::rowRect(*state.editingRow(), frame);
        // The 38 taken off are 26 for the key cell and 12 at the right. A row 246 wide leaves 208,
        // which is what EntityRowEditor::wantedWidth counts on for a name 80 wide: 84 with the
        // caret, 20 between, 104 for the type.
        return Rect(row.minX() + 26, row.minY(), std::max(0.0, row.width() - 38), row.height());
    }
    default: {
        const double inset = node.role() == QLatin1String("item") ? 12 : 0;
        Rect area(frame.minX() + inset, frame.minY(), std::max(0.0, frame.width() - inset), frame.height());
        const double line = BoardText::style(node).lineHeight;
        // Room for the next line before the measurement catches up; an auto-sized text
        // also gets room for the next characters.
        if (node.textSizing() == TextSizing::auto_)
            area.size.width += 30;
        // The spare height is one line of the text, and at least 14.
        area.size.height += std::max(14.0, line);
        return area;
    }
    }
}

BoardTextEditor::Look lookOf(const NodeState& state, bool dark)
{
    const BoardNode& node = state.node();
    const NodeStyle style = nodeStyle(node);
    BoardTextEditor::Look look;
    // On a slide's paper the deck's theme decides between light and dark; elsewhere the
    // application's appearance does.
    const bool onDark = state.paper() ? state.paper()->theme == DeckTheme::dark : dark;
    switch (node.kind) {
    case NodeKind::note: {
        const QFont base = BoardText::nsFont(node.props, BoardText::Material::note);
        look.font = style.hasTextFont() ? style.nsFont(base) : base;
        // The default ink of a note does not depend on dark mode, unlike that of shapes and texts
        // below.
        look.color = style.color ? NodeStyleRendering::color(*style.color, state.paper(), onDark) : Theme::noteText();
        look.alignment = BoardText::alignment(node.props, TextAlign::left).text;
        break;
    }
    case NodeKind::table:
        look.font = Theme::font(TableMetrics::fontSize(node.props));
        look.color = Theme::resolve(Theme::text(), onDark);
        break;
    case NodeKind::shape: {
        const QFont base = BoardText::nsFont(node.props, BoardText::Material::shape);
        look.font = style.hasTextFont() ? style.nsFont(base) : base;
        look.color = style.color ? NodeStyleRendering::color(*style.color, state.paper(), onDark)
                                 : Theme::resolve(Theme::text(), onDark);
        look.alignment = BoardText::alignment(node.props, TextAlign::center).text;
        break;
    }
    default: {
        const BoardText::DrawingStyle drawing = BoardText::style(node);
        const QFont editor = BoardText::editorFont(node);
        look.font = style.hasTextFont() ? style.nsFont(editor) : editor;
        look.color = style.color ? NodeStyleRendering::color(*style.color, state.paper(), onDark)
                                 : Theme::resolve(drawing.color, onDark);
        // An auto-sized text is edited left-aligned, whatever its alignment prop says.
        look.alignment = node.textSizing() == TextSizing::auto_ ? Qt::AlignLeft
                                                                : BoardText::alignment(node.props, TextAlign::left).text;
        // Only a node without a role shows list markers, the same condition under which open()
        // allows the typed list shortcut.
        if (!node.role())
            look.list = TextList::style(node.props);
        break;
    }
    }
    return look;
}

bool cellInside(const NodeState& state)
{
    const std::optional<TableMetrics::Cell> cell = state.editingCell();
    if (!cell || cell->row < 0 || cell->column < 0)
        return false;
    const TableMetrics::Rows rows = TableMetrics::cells(state.node().props);
    // Each row is measured by its own length, so rows of unequal length are handled. The order
    // matters: the row index is proved before it is used.
    return cell->row < rows.size() && cell->column < rows[cell->row].size();
}

// What the cell editor shows: the stored runs over the cell's base face.
RichCellEditor::Content cellContent(const NodeState& state, const TableMetrics::Cell& cell, bool dark)
{
    const JSONObject& props = state.node().props;
    const TableMetrics::CellStyle style = TableMetrics::cellStyle(cell.row, cell.column, props);
    RichCellEditor::Content content;
    // value() answers an index outside the list with an empty default, so a missing row or cell
    // reads as empty text.
    const QString stored = TableMetrics::cells(props).value(cell.row).value(cell.column);
    // A cell without stored runs becomes one run of its whole text with no face of its own.
    content.runs = TableMetrics::cellRuns(cell.row, cell.column, props).value_or(QList<TextRun>{TextRun{stored, {}}});
    // The table's face lies below and the cell's own face over it.
    content.base = TableMetrics::tableFace(cell.row, cell.column, props).overlaid(style.face);
    content.baseSize = TableMetrics::fontSize(props);
    const bool filled = !TableMetrics::fills(props).value(cell.row).value(cell.column).isEmpty();
    const bool onDark = state.paper() ? state.paper()->theme == DeckTheme::dark : dark;
    // A filled cell takes the note ink, whether the surroundings are light or dark.
    content.baseColor = filled ? Theme::noteText() : Theme::resolve(Theme::text(), onDark);
    JSONObject aligned;
    if (style.align)
        aligned.insert(QStringLiteral("align"), *style.align);
    // alignment() reads a props object, so the cell's own value is wrapped in one. A cell without
    // a value falls back to the table's props, and then to the left.
    content.alignment = BoardText::alignment(style.align ? aligned : props, TextAlign::left).text;
    return content;
}

// The editor's own keys: Escape ends the edit, and in a table Tab and Return move the
// cell. During a composition they are the input method's: Escape keeps the edit, and no
// parent may see it.
class KeyFilter final : public QObject {
public:
    // `claims` names the chords of `handle` that a menu's shortcut must not take first.
    KeyFilter(BoardEditorTextView& editor, std::function<bool(QKeyEvent&)> handle,
              std::function<bool(const QKeyEvent&)> claims = {})
        : QObject(&editor), m_editor(editor), m_handle(std::move(handle)), m_claims(std::move(claims))
    {
        // The filter is a child of the editor and goes with it, which is why its creators keep no
        // pointer.
        editor.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt offers a key as ShortcutOverride before it looks for a matching shortcut. Accepting
        // it makes the key arrive as an ordinary KeyPress, where the handler gets it.
        if (event->type() == QEvent::ShortcutOverride && m_claims && !m_editor.composing() &&
            m_claims(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto& key = *static_cast<QKeyEvent*>(event);
        if (m_editor.composing())
            return key.key() == Qt::Key_Escape;
        // True ends the key here; false lets the editor have it.
        return m_handle(key);
    }

private:
    BoardEditorTextView& m_editor;
    std::function<bool(QKeyEvent&)> m_handle;
    std::function<bool(const QKeyEvent&)> m_claims;
};

// Ctrl+B, Ctrl+I and Ctrl+U: the faces a cell's text toggles.
bool isFaceChord(const QKeyEvent& key)
{
    // Shift is masked out, so Ctrl+Shift+B counts as well, while Ctrl+Alt+B does not.
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return mods == Qt::ControlModifier && (key.key() == Qt::Key_B || key.key() == Qt::Key_I || key.key() == Qt::Key_U);
}

// The entity fields' keys: a field is a line edit, so the editor tells about compositions.
class EntityKeys final : public QObject {
public:
    EntityKeys(QWidget& field, EntityRowEditor& editor, std::function<bool(QKeyEvent&)> handle)
        : QObject(&field), m_editor(editor), m_handle(std::move(handle))
    {
        // Qt calls the filter installed last first, so this one sees a key before the filter of
        // EntityRowEditor does.
        field.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Input method events pass through to the editor's own filter, which keeps composing()
        // current.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto& key = *static_cast<QKeyEvent*>(event);
        if (m_editor.composing())
            return key.key() == Qt::Key_Escape;
        return m_handle(key);
    }

private:
    EntityRowEditor& m_editor;
    std::function<bool(QKeyEvent&)> m_handle;
};

} // namespace

InPlaceEditorHost::InPlaceEditorHost(BoardModel& board, QWidget& canvas)
    : m_board(board), m_canvas(canvas), m_fitter(std::make_unique<TextFitter>(board))
{
    // A zoom changes the font size as well as the position, so both steps run on each viewport
    // change.
    connect(&board, &BoardModel::viewportChanged, this, [this] {
        restyle();
        place();
    });
    connect(&board, &BoardModel::statesChanged, this, &InPlaceEditorHost::sync);
    // The board's keys (a selected table's cells) are the canvas's while it holds the keyboard.
    canvas.installEventFilter(this);
    // The filter hears only later focus changes, so the present state is reported once by hand.
    board.setCanvasHasFocus(canvas.hasFocus());
    if (CanvasInteraction* interaction = board.interaction()) {
        connect(interaction, &CanvasInteraction::editingIDChanged, this, &InPlaceEditorHost::sync);
        // The key monitors and the resign check read the focus from here.
        m_interaction = interaction;
        interaction->setEditorFocus(this);
    }
}

// The editors are children of the canvas, not of the host, so they would outlive it if close() did
// not remove them.
InPlaceEditorHost::~InPlaceEditorHost()
{
    // Unregisters only while the interaction still asks this host, so that another one registered
    // since then is kept.
    if (m_interaction && m_interaction->editorFocus() == this)
        m_interaction->setEditorFocus(nullptr);
    close();
}

BoardTextEditor* InPlaceEditorHost::editor() const
{
    return m_editor.data();
}

RichCellEditor* InPlaceEditorHost::cellEditor() const
{
    return m_cell.data();
}

EntityRowEditor* InPlaceEditorHost::entityEditor() const
{
    return m_entity.data();
}

// The entity editor is no text view and has its own pointer; m_view covers both the plain text and
// the cell editor.
QWidget* InPlaceEditorHost::shownWidget() const
{
    if (m_entity)
        return m_entity.data();
    return m_view.data();
}

bool InPlaceEditorHost::holdsFocus() const
{
    // The window remembers its focus widget while it is inactive, so an editor still counts as
    // holding the focus when the user is in another window.
    const QWidget* focus = m_canvas.window() ? m_canvas.window()->focusWidget() : nullptr;
    if (m_entity)
        return focus && m_entity->isAncestorOf(focus);
    return m_view && focus == m_view.data();
}

// Runs when the editing id, the set of states or the watched node's editing flag changes. It may
// run at any time: when nothing changed, it only restyles and places the open editor.
void InPlaceEditorHost::sync()
{
    CanvasInteraction* interaction = m_board.interaction();
    const std::optional<QUuid> id = interaction ? interaction->editingID() : std::nullopt;
    NodeState* state = id ? m_board.state(*id) : nullptr;
    // The edited node's flag follows its id: watch it to open the editor once it is set.
    if (state != m_watched) {
        // The old watch goes first, or the flag of a node no longer edited would keep calling
        // sync.
        disconnect(m_watch);
        m_watched = state;
        if (state)
            m_watch = connect(state, &NodeState::isEditingChanged, this, &InPlaceEditorHost::sync);
    }
    // An editor shows only when the state exists, its editing flag is set and its kind is edited
    // in place; otherwise an open one is closed.
    if (!state || !state->isEditing() || !editsInPlace(state->node().kind)) {
        close();
        return;
    }
    // The same id with a live session keeps the editor, so caret, selection and draft survive a
    // repeated sync.
    if (m_id != id || !m_session)
        open(*state);
    restyle();
    place();
}

void InPlaceEditorHost::open(NodeState& state)
{
    // Ends an edit of another node first, while m_id and m_session still belong to it.
    close();
    m_id = state.id();
    // Must exist before an editor does: openCell and openEntity return without it, and the editors
    // take their text or signals from it.
    m_session = std::make_unique<EditSession>(m_board, state);
    // Links to the node's state are collected in m_links, since the state outlives the edit and
    // close() has to cut them by hand.
    m_links.append(connect(&state, &NodeState::nodeChanged, this, [this] {
        restyle();
        place();
    }));
    m_links.append(connect(&state, &NodeState::previewFrameChanged, this, &InPlaceEditorHost::place));
    m_links.append(connect(&state, &NodeState::dragOffsetChanged, this, &InPlaceEditorHost::place));
    if (state.node().kind == NodeKind::table) {
        // One editor per cell: a move to another cell shows a new one.
        m_links.append(connect(&state, &NodeState::editingCellChanged, this, [this] {
            NodeState* edited = m_id ? m_board.state(*m_id) : nullptr;
            // Compared with the cell the editor was made for, so a signal that names the same cell
            // does not throw the editor and its caret away.
            if (edited && edited->editingCell() != m_cellShown)
                openCell(*edited);
            place();
        }));
        openCell(state);
        return;
    }
    if (state.node().kind == NodeKind::entity) {
        // The session seeds the draft for the new row first, then the fields follow it.
        const auto rowMoved = [this] {
            NodeState* edited = m_id ? m_board.state(*m_id) : nullptr;
            if (!edited)
                return;
            const auto mode = edited->editingRow() ? EntityRowEditor::Mode::column : EntityRowEditor::Mode::title;
            // The mode is fixed when the editor is built, as a title has no type field. Moving
            // between title and column needs a new editor; moving between columns reuses it.
            if (!m_entity || m_entity->mode() != mode)
                openEntity(*edited);
            restyle();
            // After restyle, because the wanted width depends on whether the name is semibold, and
            // before place, because the frame may grow.
            fitEntity();
            place();
        };
        m_links.append(connect(&state, &NodeState::editingRowChanged, this, rowMoved));
        m_links.append(connect(&state, &NodeState::insertingRowChanged, this, rowMoved));
        m_links.append(connect(&state, &NodeState::editingTypeChanged, this, [this] {
            NodeState* edited = m_id ? m_board.state(*m_id) : nullptr;
            if (edited && m_entity)
                m_entity->setTypeFocused(edited->editingType());
        }));
        // This link ends with the session, its sender, so it is not kept in m_links.
        connect(m_session.get(), &EditSession::draftReplaced, this, [this](const QString& line) {
            if (m_entity)
                m_entity->setLine(line);
        });
        openEntity(state);
        return;
    }

    m_editor = new BoardTextEditor(&m_canvas);
    m_view = m_editor;
    m_editor->setPlaceholderText(state.node().kind == NodeKind::note   ? UIText::l(QStringLiteral("付箋"))
                                 : state.node().kind == NodeKind::text ? UIText::l(QStringLiteral("テキスト"))
                                                                       : QString());
    // A reader hears the field by the kind of what it writes.
    m_editor->setAccessibleName(BoardExport::kindWord(state.node()));
    // A typed list start switches only a plain text node without a role.
    const bool switchable = state.node().kind == NodeKind::text && !state.node().role();
    // Set before the first key can arrive; a text with a role keeps what is typed as it is.
    m_editor->setListShortcutEnabled(switchable);
    BoardTextEditor* editor = m_editor;
    EditSession* session = m_session.get();
    // Qt calls slots in the order they were connected. setDraft has to come first, because place()
    // below reads the session's draft to see whether the text is empty.
    connect(editor, &BoardTextEditor::textEdited, session, &EditSession::setDraft);
    // restyle hands the session's draft to the editor along with its look, so it also brings in a
    // replaced text.
    connect(session, &EditSession::draftReplaced, editor, [this](const QString&) { restyle(); });
    // The text node's frame follows the draft while it is typed.
    QPointer<NodeState> edited(&state);
    const auto follow = [edited, placeholder = editor->placeholderText()](const QString& draft) {
        if (edited)
            TextFitter::followText(*edited, draft, placeholder);
    };
    connect(editor, &BoardTextEditor::textEdited, this, follow);
    connect(session, &EditSession::draftReplaced, editor, follow);
    // Called once by hand, because the draft may already differ from the node's text when the edit
    // begins.
    follow(session->draft());
    // The room kept for the placeholder goes with the first letter.
    connect(editor, &BoardTextEditor::textEdited, this, &InPlaceEditorHost::place);
    connect(editor, &BoardTextEditor::listShortcut, this, [this](TextListStyle style) {
        if (m_id)
            setTextList(m_board, style, QList<QUuid>{*m_id});
    });
    connect(editor, &BoardEditorTextView::resigned, this, &InPlaceEditorHost::resigned);
    new KeyFilter(*editor, [this](QKeyEvent& key) {
        CanvasInteraction* interaction = m_board.interaction();
        if (!interaction || !m_id || key.key() != Qt::Key_Escape)
            return false;
        // Ending the edit takes the editor away, so it waits until the key event has returned. The
        // interaction is the timer's context: if it goes first, the call is dropped.
        QTimer::singleShot(0, interaction, [interaction] { interaction->escape(); });
        return true;
    });
    // Text, look and geometry are set before show(), so the editor does not appear empty or in the
    // wrong spot first.
    restyle();
    place();
    editor->show();
    focusView(state);
}

void InPlaceEditorHost::openCell(NodeState& state)
{
    // closeView clears m_cellShown, so the new cell is noted only after it. It is noted even when
    // no editor follows, and the same cell is then not tried again on the next signal.
    closeView();
    m_cellShown = state.editingCell();
    // A cell outside the cells (the table shrank) shows no editor.
    if (!m_session || !cellInside(state))
        return;
    auto* cell = new RichCellEditor(state, &m_canvas);
    cell->setAccessibleName(BoardExport::kindWord(state.node()));
    m_cell = cell;
    m_view = cell;
    EditSession* session = m_session.get();
    // Text and runs arrive together, so a change of face alone reaches the draft too.
    connect(cell, &RichCellEditor::changed, session, &EditSession::setRichDraft);
    // The table grows with the cell's text while it is typed.
    QPointer<NodeState> edited(&state);
    const auto follow = [edited](const QString& draft) {
        // The held pointer turns null when the node's state is deleted, and the table is then left
        // alone.
        if (edited)
            TextFitter::followCell(*edited, draft);
    };
    connect(cell, &RichCellEditor::changed, this, follow);
    connect(session, &EditSession::draftReplaced, cell, follow);
    connect(cell, &BoardEditorTextView::resigned, this, &InPlaceEditorHost::resigned);
    new KeyFilter(*cell, [this](QKeyEvent& key) {
        CanvasInteraction* interaction = m_board.interaction();
        if (!interaction || !m_id)
            return false;
        const QUuid id = *m_id;
        if (key.key() == Qt::Key_Escape) {
            QTimer::singleShot(0, interaction, [interaction] { interaction->escape(); });
            return true;
        }
        const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (isFaceChord(key)) {
            // The face at the caret toggled: the selected text takes it, else the whole cell.
            const NodeState* edited = m_board.state(id);
            // Without a known face at the caret every face counts as off, so the chord turns it
            // on. With bold at the caret, Ctrl+B sets bold to false and leaves italic and
            // underline unset in the change.
            const std::optional<TextFace> at = edited ? edited->selectionFace() : std::nullopt;
            TextFace change;
            if (key.key() == Qt::Key_B)
                change.bold = !(at && at->bold.value_or(false));
            else if (key.key() == Qt::Key_I)
                change.italic = !(at && at->italic.value_or(false));
            else
                change.underline = !(at && at->underline.value_or(false));
            formatTableText(m_board, id, change);
            return true;
        }
        // Other chords with Ctrl, Alt or Meta are not the table's keys and go on to the editor.
        if (mods)
            return false;
        // Shift+Tab usually arrives as Backtab; either form goes backwards. The result of tableTab
        // decides whether the key is used up.
        if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
            return tableTab(m_board, id, key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier));
        // With Shift held, Return is left to the editor and does not move the cell.
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !(key.modifiers() & Qt::ShiftModifier))
            return tableReturn(m_board, id);
        return false;
    }, isFaceChord);
    restyle();
    place();
    cell->show();
    focusView(state);
}

void InPlaceEditorHost::openEntity(NodeState& state)
{
    closeView();
    if (!m_session)
        return;
    auto* entity = new EntityRowEditor(state.editingRow() ? EntityRowEditor::Mode::column : EntityRowEditor::Mode::title,
                                       &m_canvas);
    m_entity = entity;
    // Filled before the links below are made, so seeding the fields does not ask for a new width
    // halfway through the setup.
    entity->setLine(m_session->draft());
    entity->setTypeFocused(state.editingType());
    EditSession* session = m_session.get();
    connect(entity, &EntityRowEditor::lineEdited, session, &EditSession::setDraft);
    connect(entity, &EntityRowEditor::widthWanted, this, [this] {
        fitEntity();
        place();
    });
    connect(entity, &EntityRowEditor::resigned, this, &InPlaceEditorHost::resigned);
    // The flag lives in the node's state. Setting it comes back through editingTypeChanged, linked
    // in open(), and that moves the focus; the editor does not move it by itself.
    connect(entity, &EntityRowEditor::typeWanted, this, [this] {
        NodeState* edited = m_id ? m_board.state(*m_id) : nullptr;
        if (edited && !edited->editingType())
            edited->setEditingType(true);
    });
    // A click in a field changes the flag the other way round, so the state follows where the
    // keyboard went.
    connect(entity, &EntityRowEditor::focusMoved, this, [this](bool typeField) {
        if (NodeState* edited = m_id ? m_board.state(*m_id) : nullptr)
            edited->setEditingType(typeField);
    });
    // Translates a Qt key into the named press that entityKey takes. A key not listed returns
    // false and is typed into the field.
    const auto keys = [this, entity](QKeyEvent& key) {
        CanvasInteraction* interaction = m_board.interaction();
        if (!interaction || !m_id)
            return false;
        if (key.key() == Qt::Key_Escape) {
            QTimer::singleShot(0, interaction, [interaction] { interaction->escape(); });
            return true;
        }
        EntityKeyPress press;
        switch (key.key()) {
        case Qt::Key_Return: press.key = QStringLiteral("Return"); break;
        case Qt::Key_Enter: press.key = QStringLiteral("Enter"); break;
        case Qt::Key_Tab: press.key = QStringLiteral("Tab"); break;
        case Qt::Key_Backtab:
            press.key = QStringLiteral("Tab");
            // Backtab already means Shift, so the modifier test below adds to this flag instead of
            // replacing it.
            press.shift = true;
            break;
        case Qt::Key_Up: press.key = QStringLiteral("Up"); break;
        case Qt::Key_Down: press.key = QStringLiteral("Down"); break;
        // Backspace goes by the name Delete here; the forward delete key is not listed and stays
        // with the field.
        case Qt::Key_Backspace: press.key = QStringLiteral("Delete"); break;
        default: return false;
        }
        press.shift = press.shift || key.modifiers().testFlag(Qt::ShiftModifier);
        press.option = key.modifiers().testFlag(Qt::AltModifier);
        // Qt's Control modifier is passed as command and Meta as control, which fits macOS, where
        // Qt reports the Command key as Control.
        press.command = key.modifiers().testFlag(Qt::ControlModifier);
        press.control = key.modifiers().testFlag(Qt::MetaModifier);
        press.marked = entity->composing();
        return entityKey(m_board, *m_id, press);
    };
    // A title has no type field, so the second entry may be null.
    for (QLineEdit* field : {entity->nameField(), entity->typeField()}) {
        if (field)
            new EntityKeys(*field, *entity, keys);
    }
    restyle();
    fitEntity();
    place();
    entity->show();
    // Waits for the event loop, and the checks are made then: an editor closed in the meantime is
    // hidden at once but deleted later, and must not take the focus.
    QTimer::singleShot(0, entity, [entity] {
        if (entity->isVisible() && entity->window())
            entity->focusNow();
    });
}

void InPlaceEditorHost::focusView(NodeState& state)
{
    std::optional<QPointF> caret;
    if (const std::optional<Point>& point = state.caretPoint()) {
        // The caret point is kept in board points. It is taken to the canvas's pixels by the
        // viewport and then to the window's coordinates.
        const Point screen = m_board.viewport().toScreen(*point);
        caret = QPointF(m_canvas.mapTo(m_canvas.window(), QPoint(int(screen.x), int(screen.y))));
    }
    // The callback may run later, when the node or the cell editor is gone, so both are held by
    // guarded pointers.
    QPointer<NodeState> held(&state);
    QPointer<RichCellEditor> cell = m_cell;
    m_view->focusWhenShown(caret, [held, cell] {
        if (!held)
            return;
        // The point serves one opening; left in place, it would steer the caret of the next edit
        // as well.
        held->setCaretPoint(std::nullopt);
        // A key typed on the selected cell before the editor existed replaces its text.
        if (cell) {
            // Taking the key hands over its ownership and empties the slot, so it is replayed
            // once. Selecting everything first makes it replace the cell's text.
            if (const std::unique_ptr<QKeyEvent> key = held->takePendingKey()) {
                cell->selectAll();
                QCoreApplication::sendEvent(cell, key.get());
            }
        }
    });
}

void InPlaceEditorHost::closeView()
{
    // Gone from the formatters now, not when it is deleted.
    if (m_cell)
        m_cell->detach();
    // Read before the widgets are hidden, since hiding a focused widget moves the focus away.
    const bool hadFocus = holdsFocus();
    const QList<QWidget*> shown{m_view.data(), m_entity.data()};
    for (QWidget* widget : shown) {
        if (!widget)
            continue;
        // The links are cut before the focus moves, so the change of focus below is not reported
        // as the user leaving the editor.
        widget->disconnect(this);
        if (m_session)
            widget->disconnect(m_session.get());
        // Objects inside the editor may have links to the host of their own, which cutting the
        // editor's does not remove.
        for (QObject* child : widget->findChildren<QObject*>())
            child->disconnect(this);
    }
    // The keyboard goes back to the canvas, not to whatever widget comes next: the keys of
    // the selection (a table's cells) are the canvas's. The editor's resign is not told.
    if (hadFocus && m_canvas.isVisible())
        m_canvas.setFocus(Qt::OtherFocusReason);
    for (QWidget* widget : shown) {
        if (!widget)
            continue;
        widget->hide();
        // Deleted from the event loop, not here: closing can be set off by a signal or a key that
        // this very widget is still handling.
        widget->deleteLater();
    }
    // The widgets live on until the event loop deletes them, so the guarded pointers would not be
    // null yet. Clearing them makes the editor count as gone at once.
    m_view = nullptr;
    m_editor = nullptr;
    m_cell = nullptr;
    m_entity = nullptr;
    m_cellShown.reset();
}

namespace {

// The frame an edited entity shows without a wider name: its own, a row taller while one is inserted.
Rect entityBaseFrame(const NodeState& state)
{
    // Starts from the stored frame, not from the preview that fitEntity sets, so growth is not
    // measured from a frame that has already grown.
    Rect frame = state.node().frame;
    if (state.insertingRow())
        frame.size.height += EntityMetrics::rowHeight;
    return frame;
}

} // namespace

// Widens the entity's preview while a long column name is typed and takes it back when the name is
// short again. The stored frame is not touched.
void InPlaceEditorHost::fitEntity()
{
    NodeState* state = m_id ? m_board.state(*m_id) : nullptr;
    if (!state || !m_entity || state->node().kind != NodeKind::entity)
        return;
    const Rect base = entityBaseFrame(*state);
    const double wanted = std::min(EntityMetrics::maximumWidth, m_entity->wantedWidth());
    // Half a point of slack keeps rounding from growing the frame. On a base of 240 a wanted 240.4
    // changes nothing, while 246.2 gives 247. A title wants 0 and so never grows it.
    if (!std::isfinite(wanted) || wanted <= base.width() + 0.5) {
        unfitEntity();
        return;
    }
    Rect grown = base;
    grown.size.width = std::ceil(wanted);
    // An equal preview is not set again, which spares another round of placing.
    if (state->previewFrame() != grown)
        state->setPreviewFrame(grown);
    m_entityGrown = true;
}

void InPlaceEditorHost::unfitEntity()
{
    NodeState* state = m_id ? m_board.state(*m_id) : nullptr;
    // Only a preview widened by fitEntity is undone; one set by someone else, during a resize for
    // instance, stays.
    if (!m_entityGrown || !state)
        return;
    m_entityGrown = false;
    const Rect base = entityBaseFrame(*state);
    // While a row is being inserted the preview must stay, or the added row's height would vanish.
    // Otherwise it is dropped and the stored frame shows.
    if (state->insertingRow())
        state->setPreviewFrame(base);
    else
        state->setPreviewFrame(std::nullopt);
}

// The order counts. The links go first, so that undoing the width does not place an editor about
// to close; unfitEntity then still needs m_id, and closeView still needs the session to cut its
// links. Calling it with nothing open is harmless.
void InPlaceEditorHost::close()
{
    for (const QMetaObject::Connection& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    unfitEntity();
    closeView();
    m_session.reset();
    m_id.reset();
}

// Brings look and content of whichever editor is open up to date. It never opens or closes one,
// and does nothing between edits.
void InPlaceEditorHost::restyle()
{
    // The entity's fields are no text view: they are restyled too.
    if (!shownWidget() || !m_session || !m_id)
        return;
    NodeState* state = m_board.state(*m_id);
    if (!state)
        return;
    const bool dark = Appearance::isDark(&m_canvas);
    if (m_entity) {
        bool primary = false;
        // An inserted row is not looked up among the columns and shows in the normal weight.
        // Otherwise the index is checked, since the columns can change while the row is edited.
        if (const std::optional<qint64> row = state->editingRow(); row && !state->insertingRow()) {
            const QList<EntityColumn> columns = EntityMetrics::columns(state->node().props);
            primary = *row >= 0 && *row < columns.size() && columns[*row].key == EntityColumn::Key::pk;
        }
        m_entity->restyle(m_board.viewport().scale, primary, dark);
        return;
    }
    if (m_cell) {
        // When the table shrinks under the editor, the cell may be gone; the editor then keeps
        // what it last showed.
        if (m_cellShown && cellInside(*state))
            m_cell->update(cellContent(*state, *m_cellShown, dark), RichCellEditor::Display{m_board.viewport().scale, dark});
        return;
    }
    if (!m_editor)
        return;
    BoardTextEditor::Look look = lookOf(*state, dark);
    // The editor shows its text at the size the body draws it.
    if (const NodeKind kind = state->node().kind; kind == NodeKind::text || kind == NodeKind::note || kind == NodeKind::shape)
        look.font = NodeBodies::onDevice(look.font, m_canvas.logicalDpiY());
    // The zoom comes after the fit to the device, so it scales the size the body uses at a scale
    // of 1.
    look.font = scaled(look.font, m_board.viewport().scale);
    // The draft is passed, not the node's text, so a restyle during typing does not bring back an
    // older text.
    m_editor->update(m_session->draft(), look);
}

// A cell 100 wide and 34 high with a line of 18 gives a width of 76 and a height of max(18, 18) +
// 18 = 36. A cell lower than one line still gets two lines.
Rect InPlaceEditorHost::cellEditorArea(const Rect& cell, double line)
{
    // As wide as the cell's text, and a line taller than the cell's text area, so that the
    // next line shows before the table grows.
    return Rect(cell.minX() + 12, cell.minY() + 8, std::max(0.0, cell.width() - 24),
                std::max(cell.height() - 16, line) + line);
}

// Board points become canvas pixels by scale, then offset: an x of 100 at a scale of 1.5 with an
// offset of 20 lands at 170. Sizes take the scale only and never go below zero.
Rect InPlaceEditorHost::editorRect(const NodeState& state, double scale, Size offset)
{
    const Rect area = textArea(state);
    return Rect(area.minX() * scale + offset.width, area.minY() * scale + offset.height,
                std::max(0.0, area.width() * scale), std::max(0.0, area.height() * scale));
}

// Moves the open editor over its text area. It reads everything anew from the state and the
// viewport, so it may be called after any change and in any number.
void InPlaceEditorHost::place()
{
    QWidget* shown = shownWidget();
    if (!shown || !m_id)
        return;
    NodeState* state = m_board.state(*m_id);
    if (!state)
        return;
    const CanvasViewport& viewport = m_board.viewport();
    Rect r = editorRect(*state, viewport.scale, viewport.offset);
    if (state->node().kind == NodeKind::shape && m_editor) {
        // The shape's editor takes its text's height, centred in the text area.
        if (const std::optional<double> height = m_editor->heightFor(r.width())) {
            // In an area 100 high, a text of 40 leaves 30 above and below. A text taller than the
            // area gets the area's height and no more.
            const double h = std::min(r.height(), *height);
            r = Rect(r.minX(), r.midY() - h / 2, r.width(), h);
        }
    }
    if (state->node().kind == NodeKind::text && state->node().textSizing() == TextSizing::auto_ && m_editor &&
        m_session && m_session->draft().isEmpty() && !m_editor->placeholderText().isEmpty()) {
        // An empty auto-sized text is a few points wide: its editor makes room for the whole
        // placeholder, and the caret beside it.
        const double placeholder = QFontMetricsF(m_editor->font(), m_editor).horizontalAdvance(m_editor->placeholderText());
        // The 30 is the same room for the next characters that textArea adds in board points, here
        // brought to the zoom because the placeholder is measured in pixels.
        r.size.width = std::max(r.width(), std::ceil(placeholder) + 30 * viewport.scale);
    }
    // Turning an infinite or undefined number into an int has no defined result, so such a
    // rectangle leaves the editor where it is.
    if (!r.isFinite())
        return;
    // Rounds the corner down and the size up, to at least one pixel: 10.6 becomes 10 and a width
    // of 50.2 becomes 51.
    const QRect geometry(int(std::floor(r.minX())), int(std::floor(r.minY())), std::max(1, int(std::ceil(r.width()))),
                         std::max(1, int(std::ceil(r.height()))));
    if (shown->geometry() != geometry)
        shown->setGeometry(geometry);
}

void InPlaceEditorHost::resigned()
{
    // The interaction checks the focus again a little later: it may be on its way to
    // another editor of the same node (a new cell, the entity's other field).
    CanvasInteraction* interaction = m_board.interaction();
    const QWidget* top = m_canvas.window();
    // Reported only during an edit and only by window; whether the edit ends is the interaction's
    // decision.
    if (interaction && m_id && top)
        interaction->editorResigned(top->windowHandle());
}

bool InPlaceEditorHost::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches the canvas's focus; the event itself goes on through the base filter.
    if (watched == &m_canvas && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_board.setCanvasHasFocus(event->type() == QEvent::FocusIn);
    return QObject::eventFilter(watched, event);
}

// Answers for one window: a null window, or one the canvas is not in, gets the default Focus. The
// cases below run from the most exact to the most general, and the first that fits wins.
EditorFocus::Focus InPlaceEditorHost::focus(const QWindow* window) const
{
    Focus focus;
    QWidget* top = m_canvas.window();
    if (!window || !top || top->windowHandle() != window)
        return focus;
    QWidget* widget = top->focusWidget();
    if (!widget)
        return focus;
    // The board editor is tested before the fields, since it is a child of the canvas too and
    // would otherwise pass for one of them.
    if (m_view && widget == m_view.data()) {
        focus.holder = Holder::boardEditor;
        focus.node = m_id;
        focus.composing = m_view->composing();
    } else if (widget == &m_canvas) {
        // The canvas takes no text: a key there is no editor's.
        focus.holder = Holder::other;
    } else if (widget == top) {
        focus.holder = Holder::window;
    } else if (m_canvas.isAncestorOf(widget) && widget->testAttribute(Qt::WA_InputMethodEnabled)) {
        focus.holder = Holder::fieldEditor;
        // Mapped to the top-level widget, so the centre is in the window's coordinates and not in
        // board points.
        const QPoint centre = widget->mapTo(top, widget->rect().center());
        focus.fieldCentre = Point{double(centre.x()), double(centre.y())};
        // The entity's name and type fields are line edits: the editor tells about compositions.
        focus.composing = m_entity && m_entity->isAncestorOf(widget) && m_entity->composing();
    } else {
        focus.holder = Holder::other;
    }
    return focus;
}

} // namespace wexly
