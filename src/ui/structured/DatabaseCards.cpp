// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseCards.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"
#include "ui/structured/DatabaseTextCell.h"
#include "ui/structured/DatabaseView.h"

#include <QtGui/QFont>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace wexly {

namespace {

// Stands in for cards that have no entry of their own yet, so that reading a state can return a
// reference without creating one.
const DatabaseCardState initialState;

using CardHit = DatabaseCardLayout::Hit;

} // namespace

// The constructor makes the board the parent, so the new object is owned and deleted by the board,
// and the next call finds it among the board's children. Creating one by hand elsewhere would
// break the rule of one per board.
DatabaseCards& DatabaseCards::of(BoardModel& board)
{
    if (DatabaseCards* found = find(&board))
        return *found;
    return *new DatabaseCards(board);
}

DatabaseCards* DatabaseCards::find(const BoardModel* board)
{
    // The empty name matches a child of any name, and only direct children are searched. A null
    // board gives null rather than a new object.
    return board ? board->findChild<DatabaseCards*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

DatabaseCards::DatabaseCards(BoardModel& board) : QObject(&board), m_board(board)
{
    connect(&board, &BoardModel::boardChanged, this, &DatabaseCards::boardChanged);
}

DatabaseCards::~DatabaseCards()
{
    // The model is half gone by now: an open cell goes without committing into it.
    m_retired = true;
    // The cell lives on the canvas, not under this object, so it has to be closed by hand. With
    // m_retired set, the commit it may still call returns false without touching the board.
    closeEditors();
}

// Reading never adds an entry, which keeps it usable from const code such as layout and helpAt;
// editState is the one that creates a missing entry.
const DatabaseCardState& DatabaseCards::state(const QUuid& nodeID) const
{
    const auto found = m_states.constFind(nodeID);
    return found == m_states.cend() ? initialState : *found;
}

DatabaseCardState& DatabaseCards::editState(const QUuid& nodeID) { return m_states[nodeID]; }

// The set of locked databases is gathered in one pass over the nodes and kept until the board's
// version or node count differs. The lock belongs to the database: if two nodes show the same one
// and only one of them is pinned, both cards are locked.
bool DatabaseCards::locked(const QUuid& databaseID) const
{
    const Board& b = m_board.board();
    if (m_locksVersion != b.version || m_locksNodes != b.nodes.size()) {
        m_locks.clear();
        for (const BoardNode& node : b.nodes)
            if (node.kind == NodeKind::database)
                if (const std::optional<QUuid> id = wexly::databaseID(node.props); id && b.isPinned(node.id))
                    m_locks.insert(*id, true);
        m_locksVersion = b.version;
        m_locksNodes = b.nodes.size();
    }
    return m_locks.contains(databaseID);
}

// Built afresh on each call, so it always matches the board and the card's state at that moment.
// The lock is handed in from the cached set; a node without a database id passes none.
std::optional<DatabaseCardLayout> DatabaseCards::layout(const QUuid& nodeID) const
{
    const NodeState* s = m_board.state(nodeID);
    if (!s || s->node().kind != NodeKind::database)
        return std::nullopt;
    const std::optional<QUuid> db = databaseID(s->node().props);
    const Rect frame = s->displayFrame().standardized();
    return DatabaseCardLayout::make(m_board.board(), s->node(), state(nodeID), frame.size,
                                    db ? std::optional<bool>(locked(*db)) : std::nullopt);
}

std::optional<QString> DatabaseCards::helpAt(Point p) const
{
    const std::optional<QUuid> nodeID = cardAt(p);
    const std::optional<DatabaseCardLayout> l = nodeID ? layout(*nodeID) : std::nullopt;
    const NodeState* s = nodeID ? m_board.state(*nodeID) : nullptr;
    if (!l || !s)
        return std::nullopt;
    const Rect frame = s->displayFrame().standardized();
    // The view gets a copy of the state, so asking for a tooltip neither creates an entry in
    // m_states nor alters one.
    DatabaseCardState shown = state(*nodeID);
    const DatabaseView view(m_board, *nodeID, shown);
    switch (l->hit(Point{p.x - frame.origin.x, p.y - frame.origin.y}, view.database()).kind) {
    case CardHit::Kind::viewMenu: return UIText::l(QStringLiteral("データベースの操作"));
    case CardHit::Kind::laneHandle: return UIText::l(QStringLiteral("別のマスへドラッグして分類を変更"));
    default: return std::nullopt;
    }
}

// Searches from the end of the order, so where cards overlap the last one wins. Nodes of other
// kinds are passed over and don't stop the search; p is in board points.
std::optional<QUuid> DatabaseCards::cardAt(Point p) const
{
    const QList<QUuid>& order = m_board.orderedIDs();
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        const NodeState* s = m_board.state(order[i]);
        if (!s || s->node().kind != NodeKind::database)
            continue;
        if (s->displayFrame().standardized().contains(p))
            return order[i];
    }
    return std::nullopt;
}

// Runs after every change signalled by the board. States are pruned first, then an editor whose
// node has gone is closed, and one that remains is given the current value.
void DatabaseCards::boardChanged()
{
    // States of cards whose node is gone go with it.
    for (auto it = m_states.begin(); it != m_states.end();) {
        // erase returns the next entry, so the iterator must move on only in the other branch.
        if (!m_board.board().node(it.key()))
            it = m_states.erase(it);
        else
            ++it;
    }
    if (m_editor && !m_board.board().node(m_editorNode))
        closeEditors();
    refreshEditor();
}

DatabaseTextCell* DatabaseCards::editor() const { return qobject_cast<DatabaseTextCell*>(m_editor.data()); }

// Reads the value through the function set by bindEditor, so the cell follows changes made
// elsewhere, for example through another card of the same database. Without an open cell it does
// nothing.
void DatabaseCards::refreshEditor()
{
    if (DatabaseTextCell* cell = editor(); cell && m_editorValue)
        cell->setValue(m_editorValue());
}

// Ends the open cell and the search field, and does nothing when neither is open, so it can be
// called before any new action.
void DatabaseCards::closeEditors()
{
    if (DatabaseTextCell* cell = editor()) {
        // Forgotten before finish, because finishing may commit, the commit may change the board,
        // and boardChanged would otherwise come back to the same cell.
        m_editor.clear();
        cell->finish();
        cell->deleteLater();
        // Clearing the mark lets the card paint this text itself again. The entry may already be
        // gone with its node, hence the lookup instead of editState, which would create it anew.
        if (const auto found = m_states.find(m_editorNode); found != m_states.end() && found->editing) {
            found->editing.reset();
            if (!m_retired)
                emit cardChanged(m_editorNode);
        }
    }
    if (m_search) {
        m_search->deleteLater();
        m_search.clear();
    }
    m_editorValue = nullptr;
}

// Finds the card under a board point and carries out what the hit names. Most changes go through a
// DatabaseView, while search, error and the fields toggle touch only the card's own state and so
// work on a locked card too.
void DatabaseCards::press(QWidget* canvas, Point p)
{
    const std::optional<QUuid> nodeID = cardAt(p);
    // Comes before the layout is built, since closing may commit text and change rows; the hit is
    // then tested against the new content. It also runs for a press outside all cards, which is
    // how clicking away ends editing.
    closeEditors();
    if (!nodeID)
        return;
    const std::optional<DatabaseCardLayout> l = layout(*nodeID);
    const NodeState* s = m_board.state(*nodeID);
    if (!l || !s)
        return;
    const Rect frame = s->displayFrame().standardized();
    DatabaseCardState& st = editState(*nodeID);
    DatabaseView view(m_board, *nodeID, st);
    const BoardDatabase* db = view.database();
    const CardHit hit = l->hit(Point{p.x - frame.origin.x, p.y - frame.origin.y}, db);
    const bool locked = l->locked;
    switch (hit.kind) {
    case CardHit::Kind::name:
    case CardHit::Kind::title:
    case CardHit::Kind::value: {
        if (locked && hit.kind == CardHit::Kind::name)
            break;
        if (locked && hit.kind != CardHit::Kind::name)
            break;
        // The field stays null for the name and a title, which sends both to the text editor.
        // Among values only a select opens a menu.
        const DatabaseField* field = db && hit.kind == CardHit::Kind::value ? db->field(hit.field) : nullptr;
        if (field && field->kind == DatabaseField::Kind::select)
            showMenu(canvas, *nodeID, hit);
        else if (canvas)
            openEditor(canvas, *nodeID, hit, frame);
        break;
    }
    case CardHit::Kind::viewTable:
    case CardHit::Kind::viewLanes:
        if (!locked)
            view.switchView(hit.kind == CardHit::Kind::viewLanes ? QStringLiteral("lanes") : QStringLiteral("table"));
        break;
    case CardHit::Kind::search:
        if (canvas)
            openSearch(canvas, *nodeID, *l, frame);
        break;
    case CardHit::Kind::add:
    case CardHit::Kind::addRecord:
        if (!locked)
            view.add();
        break;
    case CardHit::Kind::laneAdd:
        // The hit carries group indexes, which are turned into the ids the new record starts with:
        // row 1 and column 2 take rowGroups[1] and columnGroups[2]. value() returns an empty
        // option for an index out of range instead of failing.
        if (!locked && hit.row >= 0 && hit.column >= 0)
            view.add(DatabaseView::cellValues(l->rowField, l->rowGroups.value(hit.row).id, l->columnField,
                                              l->columnGroups.value(hit.column).id));
        break;
    case CardHit::Kind::remove:
        if (!locked) {
            // The record is first noted as waiting and then confirmed in a box that doesn't block,
            // so the deletion itself comes later, from confirmDelete's handler.
            view.askDelete(hit.record);
            confirmDelete(canvas, *nodeID);
        }
        break;
    case CardHit::Kind::closeError: st.error.reset(); break;
    case CardHit::Kind::laneHandle:
        // Only remembers what was picked up; the board doesn't change until release finds a lane
        // cell under the pointer.
        if (!locked) {
            m_dragNode = *nodeID;
            m_draggedRecord = hit.record;
        }
        break;
    case CardHit::Kind::viewMenu:
    case CardHit::Kind::groupRows:
    case CardHit::Kind::groupColumns: showMenu(canvas, *nodeID, hit); break;
    case CardHit::Kind::fields: st.configuring = !st.configuring; break;
    case CardHit::Kind::none:
    case CardHit::Kind::strip:
    case CardHit::Kind::background: break;
    }
    // Sent after every case, even one that changed nothing, so a new case needs no signal of its
    // own.
    emit cardChanged(*nodeID);
}

// The card shows nothing while a record is being dragged; press starts the move and release
// completes it.
void DatabaseCards::drag(Point) {}

// The drop may land on a different card from the one it started on. The payload therefore names
// the source database along with the record, and the view of the target decides what becomes of
// it.
void DatabaseCards::release(Point p)
{
    // Taking both values out at once ends the drag on every path below, so a later release without
    // a new press on a handle does nothing.
    const std::optional<QUuid> from = std::exchange(m_dragNode, std::nullopt);
    const std::optional<QString> record = std::exchange(m_draggedRecord, std::nullopt);
    if (!from || !record)
        return;
    const BoardNode* source = m_board.board().node(*from);
    const std::optional<QUuid> sourceDB = source ? databaseID(source->props) : std::nullopt;
    const std::optional<QUuid> target = cardAt(p);
    if (!sourceDB || !target)
        return;
    const std::optional<DatabaseCardLayout> l = layout(*target);
    const NodeState* s = m_board.state(*target);
    // Only a card in lanes view can take a drop, because the target cell is what supplies the new
    // values.
    if (!l || !s || l->content != DatabaseCardLayout::Content::lanes)
        return;
    const Rect frame = s->displayFrame().standardized();
    DatabaseView view(m_board, *target, editState(*target));
    const CardHit hit = l->hit(Point{p.x - frame.origin.x, p.y - frame.origin.y}, view.database());
    if (hit.row < 0 || hit.column < 0)
        return; // outside a lane cell: nothing changes
    (void)view.drop({DatabaseView::dragPayload(*sourceDB, *record)},
                    DatabaseView::cellValues(l->rowField, l->rowGroups.value(hit.row).id, l->columnField,
                                             l->columnGroups.value(hit.column).id));
    emit cardChanged(*target);
}

// Returns true once a card with content has taken the wheel, even if it is already at its end, and
// false where there is none to scroll.
bool DatabaseCards::wheel(Point p, Point delta, bool sideways)
{
    const std::optional<QUuid> nodeID = cardAt(p);
    if (!nodeID)
        return false;
    const std::optional<DatabaseCardLayout> l = layout(*nodeID);
    if (!l || l->content == DatabaseCardLayout::Content::missing)
        return false;
    // Screen distances become board points here: at scale 2 a delta of 120 moves the content by
    // 60. The lower bound of 0.01 prevents a division by zero.
    const double scale = std::max(m_board.viewport().scale, 0.01);
    Point d{delta.x / scale, delta.y / scale};
    // A plain wheel reports only a vertical delta, so that one is turned sideways; a device giving
    // only a horizontal delta still works.
    if (sideways)
        d = Point{d.y != 0 ? d.y : d.x, 0};
    DatabaseCardState& st = editState(*nodeID);
    const Point most = l->maxScroll();
    // Wheel up (a positive delta) shows what lies above.
    st.scroll = Point{std::clamp(l->scroll.x - d.x, 0.0, most.x), std::clamp(l->scroll.y - d.y, 0.0, most.y)};
    emit cardChanged(*nodeID);
    return true;
}

// Lays a text cell over the painted one, with position, font and height scaled to the zoom. The
// m_editor fields must be filled before bindEditor, which copies them to know what to read and
// commit.
void DatabaseCards::openEditor(QWidget* canvas, const QUuid& nodeID, const CardHit& hit, const Rect& frame)
{
    const double scale = m_board.viewport().scale;
    m_editorNode = nodeID;
    m_editorKind = hit.kind;
    m_editorRecord = hit.record;
    m_editorField = hit.field;
    QString placeholder;
    double fontSize = 12;
    switch (hit.kind) {
    case CardHit::Kind::name:
        placeholder = UIText::l(QStringLiteral("DBの名前"));
        fontSize = 17;
        break;
    case CardHit::Kind::title: placeholder = UIText::l(QStringLiteral("無題")); break;
    default: {
        const BoardDatabase* db = DatabaseView(m_board, nodeID, editState(nodeID)).database();
        const DatabaseField* f = db ? db->field(hit.field) : nullptr;
        placeholder = f && f->kind == DatabaseField::Kind::date ? QStringLiteral("YYYY-MM-DD") : UIText::l(QStringLiteral("空欄"));
        break;
    }
    }
    // From now on the card leaves this text out. Both ids are empty for the name, the field id is
    // empty for a title, and a value has both, which is the form DatabaseCardState::edits
    // compares.
    editState(nodeID).editing = DatabaseCardState::EditedCell{hit.kind == CardHit::Kind::name ? QString() : hit.record,
                                                              hit.kind == CardHit::Kind::value ? hit.field : QString()};
    auto* editor = new DatabaseTextCell(&m_board, placeholder, {}, canvas);
    bindEditor(editor);
    editor->setObjectName(QStringLiteral("database.cell"));
    // The card's own text size at the zoom, so the text stays put when editing starts.
    QFont font = Theme::font(std::max(1.0, fontSize * scale), hit.kind == CardHit::Kind::name ? QFont::DemiBold : QFont::Normal);
    editor->setFont(font);
    // Safe to call only after bindEditor, which sets m_editorValue for every kind.
    editor->setValue(m_editorValue());
    const Rect cell = hit.rect;
    const Point topLeft = m_board.viewport().toScreen(Point{frame.origin.x + cell.origin.x, frame.origin.y + cell.origin.y});
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    // The card centres one line in the cell; more lines grow the editor downwards.
    const double top = std::max(0.0, std::floor((cell.size.height * scale - lineHeight) / 2));
    editor->setTopInset(int(top));
    // One line fills the cell exactly and more lines make it grow. With a cell 40 high and lines
    // of 16 the inset is 12: one line gives 40, three lines give 24 + 48 = 72.
    const auto fitted = [cellHeight = cell.size.height * scale, top, lineHeight](int lines) {
        return int(std::ceil(std::max(cellHeight, 2 * top + lineHeight * lines)));
    };
    editor->setGeometry(int(topLeft.x), int(topLeft.y), int(std::ceil(cell.size.width * scale)), fitted(editor->shownLines()));
    m_editor = editor;
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    // The editor is its own context here, so the connection ends with it and outlives a move to
    // another DatabaseCards in carry.
    connect(editor, &QPlainTextEdit::textChanged, editor,
            [editor, fitted]() { editor->resize(editor->width(), fitted(editor->shownLines())); });
}

// Ties a cell to this object's board, both for a new cell and for one taken over by carry. It
// gives the cell its way to commit and m_editorValue its way to read.
void DatabaseCards::bindEditor(DatabaseTextCell* editor)
{
    // Copied into locals because the members are overwritten when another cell opens, while the
    // functions below may still be called for this one.
    const QUuid nodeID = m_editorNode;
    const QString record = m_editorRecord;
    const QString field = m_editorField;
    const CardHit::Kind kind = m_editorKind;
    // A new view for each call, so nothing holds on to a database or record pointer between edits;
    // the record is looked up by id each time and may have gone, in which case the value reads as
    // empty.
    auto viewOf = [this, nodeID]() { return DatabaseView(m_board, nodeID, editState(nodeID)); };
    DatabaseTextCell::Commit commit;
    switch (kind) {
    case CardHit::Kind::name:
        commit = [viewOf](const QString& d, const QString& o) { return viewOf().commitName(d, o); };
        m_editorValue = [viewOf]() {
            const BoardDatabase* db = viewOf().database();
            return db ? db->name : QString();
        };
        break;
    case CardHit::Kind::title:
        commit = [viewOf, record](const QString& d, const QString& o) { return viewOf().commitTitle(record, d, o); };
        m_editorValue = [viewOf, record]() {
            const BoardDatabase* db = viewOf().database();
            const DatabaseRecord* r = db ? db->record(record) : nullptr;
            return r ? r->title : QString();
        };
        break;
    default:
        commit = [viewOf, record, field](const QString& d, const QString& o) {
            return viewOf().commitValue(record, field, d, o);
        };
        m_editorValue = [viewOf, record, field]() {
            const BoardDatabase* db = viewOf().database();
            const DatabaseRecord* r = db ? db->record(record) : nullptr;
            return r ? r->values.value(field) : QString();
        };
        break;
    }
    editor->rebind(&m_board, [this, commit, nodeID](const QString& d, const QString& o) {
        // After retirement the board is either being destroyed or served by a successor, so the
        // text is refused instead of written.
        if (m_retired)
            return false;
        const bool ok = commit(d, o);
        emit cardChanged(nodeID);
        return ok;
    });
    // Once editing ends the card paints the cell again: an editor left over it would stand
    // where a banner that came meanwhile has moved the rows.
    connect(
        editor, &DatabaseTextCell::ended, this,
        [this, cell = QPointer<DatabaseTextCell>(editor), nodeID] {
            // The call is queued, and by the time it arrives the cell may be deleted or another
            // one opened. Only the cell that is still current is closed; without the test a late
            // signal would shut the newly opened one.
            if (cell && m_editor == cell.data()) {
                closeEditors();
                emit cardChanged(nodeID);
            }
        },
        Qt::QueuedConnection);
}

// Lays a line edit over the painted search box. Unlike the cell editor it writes nothing to the
// board, only to the filter in the card's state.
void DatabaseCards::openSearch(QWidget* canvas, const QUuid& nodeID, const DatabaseCardLayout& l, const Rect& frame)
{
    const double scale = m_board.viewport().scale;
    auto* field = new QLineEdit(canvas);
    field->setObjectName(QStringLiteral("database.search"));
    field->setFrame(false);
    field->setPlaceholderText(UIText::l(QStringLiteral("項目を検索")));
    field->setFont(Theme::font(std::max(1.0, 12 * scale)));
    field->setText(state(nodeID).filter);
    const Point topLeft = m_board.viewport().toScreen(Point{frame.origin.x + l.searchBox.origin.x, frame.origin.y + l.searchBox.origin.y});
    field->setGeometry(int(topLeft.x), int(topLeft.y), int(std::ceil(l.searchBox.size.width * scale)),
                       int(std::ceil(l.searchBox.size.height * scale)));
    // Enter gives up the focus but leaves the field and its filter in place; closeEditors removes
    // the field.
    connect(field, &QLineEdit::returnPressed, field, [field]() { field->clearFocus(); });
    // The text is set before this, and textEdited fires only for typing, so showing the present
    // filter again doesn't reset the scroll position.
    bindSearch(field, nodeID);
    field->show();
    field->setFocus(Qt::MouseFocusReason);
}

void DatabaseCards::bindSearch(QLineEdit* field, const QUuid& nodeID)
{
    m_search = field;
    m_searchNode = nodeID;
    connect(field, &QLineEdit::textEdited, this, [this, nodeID](const QString& text) {
        DatabaseCardState& st = editState(nodeID);
        st.filter = text;
        // The old offset may lie far below the few rows a new filter leaves, so the list starts
        // again from the top; the sideways offset stays.
        st.scroll.y = 0;
        emit cardChanged(nodeID);
    });
    m_board.setDatabaseFocused(true);
    // The board, not this object, is the context, so the flag is cleared whichever way the field
    // goes away, as long as the board still exists.
    connect(field, &QObject::destroyed, &m_board, [board = QPointer<BoardModel>(&m_board)]() {
        if (board)
            board->setDatabaseFocused(false);
    });
}

// Hands the card states and the open fields to the model that replaces another for the same board,
// so typing isn't interrupted. It does nothing without an old object, for the same model, or when
// the old one has already been carried.
void DatabaseCards::carry(BoardModel& from, BoardModel& to)
{
    DatabaseCards* old = find(&from);
    if (!old || &from == &to || old->m_retired)
        return;
    if (from.board().id != to.board().id) {
        // Another board: the cell being edited goes away, saving into its own board.
        old->closeEditors();
        // No states move to a different board, and the old object isn't retired, so it goes on
        // serving its own.
        return;
    }
    // Set before anything moves: from here the old object can't commit, and a second carry from it
    // returns early.
    old->m_retired = true;
    DatabaseCards& next = of(to);
    const Board& board = to.board();
    // Only nodes present in the new model keep their state. An entry's editing mark travels with
    // it, so the card goes on leaving out the text under the moved cell.
    for (auto it = old->m_states.cbegin(); it != old->m_states.cend(); ++it)
        if (board.node(it.key()))
            next.m_states.insert(it.key(), it.value());
    if (DatabaseTextCell* cell = old->editor(); cell && board.node(old->m_editorNode)) {
        // The old object lets go of the cell first, without finishing it, so its own destructor
        // won't close a cell that now belongs to the new one.
        old->m_editor.clear();
        old->m_editorValue = nullptr;
        // Removes the old handler for the end of editing, leaving bindEditor to connect the new
        // one; the cell's own resizing connection stays.
        disconnect(cell, nullptr, old, nullptr);
        next.closeEditors();
        next.m_editor = cell;
        next.m_editorNode = old->m_editorNode;
        next.m_editorKind = old->m_editorKind;
        next.m_editorRecord = old->m_editorRecord;
        next.m_editorField = old->m_editorField;
        next.bindEditor(cell);
        // Focused, the cell keeps its draft; the stale check meets the new content.
        next.refreshEditor();
    }
    if (QLineEdit* field = old->m_search; field && board.node(old->m_searchNode)) {
        old->m_search.clear();
        disconnect(field, nullptr, old, nullptr);
        // The connection that clears the focus flag has the old model as its context, so it needs
        // a disconnect of its own.
        disconnect(field, nullptr, &from, nullptr);
        if (next.m_search && next.m_search != field)
            next.m_search->deleteLater();
        next.bindSearch(field, old->m_searchNode);
        // bindSearch reports the field as focused, which is right for a new one; a field carried
        // over without the focus has to take that back.
        if (!field->hasFocus())
            to.setDatabaseFocused(false);
    }
    for (auto it = next.m_states.cbegin(); it != next.m_states.cend(); ++it)
        emit next.cardChanged(it.key());
}

// Opens the question without waiting for it; the answer arrives in the finished handler. The
// canvas may be null, which gives a box without a parent window.
void DatabaseCards::confirmDelete(QWidget* canvas, const QUuid& nodeID)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(),
                                UIText::l(QStringLiteral("この項目を削除しますか？ 同じDBのすべての表示に反映されます。")),
                                QMessageBox::Cancel, canvas ? canvas->window() : nullptr);
    box->setObjectName(QStringLiteral("database.deleteConfirmation"));
    QPushButton* remove = box->addButton(UIText::l(QStringLiteral("項目を削除")), QMessageBox::DestructiveRole);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, remove, nodeID]() {
        // The node can disappear while the box is open. Checking first also keeps editState from
        // creating a state for a node that is gone.
        if (!m_board.board().node(nodeID))
            return;
        DatabaseView view(m_board, nodeID, editState(nodeID));
        // Anything but the remove button counts as cancelling, including Escape and closing the
        // window.
        if (box->clickedButton() == remove)
            view.confirmDelete();
        else
            view.cancelDelete();
        emit cardChanged(nodeID);
    });
    box->open();
}

void DatabaseCards::showMenu(QWidget* canvas, const QUuid& nodeID, const CardHit& hit)
{
    (void)canvas;
    const QList<PopUpItem> items = menuItems(nodeID, hit);
    // An empty list opens no menu. This is how a locked card ignores a press on a grouping picker.
    if (items.isEmpty())
        return;
    PopUpMenu::show(items);
    emit cardChanged(nodeID);
}

// Builds the entries for the thing that was hit, apart from showing them. A database, field or
// record that can't be found gives an empty list.
QList<PopUpItem> DatabaseCards::menuItems(const QUuid& nodeID, const CardHit& hit)
{
    DatabaseView view(m_board, nodeID, editState(nodeID));
    const BoardDatabase* db = view.database();
    const BoardNode* node = view.node();
    if (!db || !node)
        return {};
    const bool locked = view.locked();
    QList<PopUpItem> items;
    // The actions run after this method's own view is gone, so each makes a new one from the node
    // id. Capturing the local view by reference would leave them with a dangling one.
    auto again = [this, nodeID]() { return DatabaseView(m_board, nodeID, editState(nodeID)); };
    switch (hit.kind) {
    case CardHit::Kind::viewMenu:
        items.append(PopUpItem::action(UIText::l(QStringLiteral("同じデータの別表示を置く")), [again]() { again().placeAnotherView(); }));
        items.append(PopUpItem::action(UIText::l(QStringLiteral("独立したコピーを作る")), [again]() { again().makeCopy(); }));
        items.append(PopUpItem::divider());
        // While a view of the database is pinned the entry shows, dimmed, so the person sees why.
        items.append(PopUpItem::action(UIText::l(QStringLiteral("この表示をボードから外す")), [again]() { again().removeView(); })
                         .disabledWhen(locked));
        break;
    case CardHit::Kind::groupRows:
    case CardHit::Kind::groupColumns: {
        if (locked)
            return {};
        const QString key = hit.kind == CardHit::Kind::groupRows ? QStringLiteral("row_field") : QStringLiteral("column_field");
        // A missing property reads as an empty string, so it compares equal to an option whose
        // value is empty.
        const QString current = node->stringProp(key).value_or(QString());
        for (const auto& option : DatabaseView::groupingOptions(*db)) {
            const QString value = option.second;
            items.append(PopUpItem::action(option.first, value == current, false,
                                           [again, key, value]() { again().chooseGrouping(key, value); }));
        }
        break;
    }
    case CardHit::Kind::value: {
        if (locked)
            return {};
        const DatabaseField* field = db->field(hit.field);
        const DatabaseRecord* record = db->record(hit.record);
        if (!field || !record)
            return {};
        const QString current = record->values.value(field->id);
        // The ids are copied because the actions may run after the record or field these pointers
        // refer to has changed or gone.
        const QString recordID = record->id, fieldID = field->id;
        // Choosing this entry stores an empty string, which is also what a missing value reads as,
        // so both count as unset.
        items.append(PopUpItem::action(UIText::l(QStringLiteral("未設定")), current.isEmpty(), false,
                                       [again, recordID, fieldID]() { again().choose(recordID, fieldID, QString()); }));
        for (const DatabaseOption& option : field->options) {
            const QString id = option.id;
            items.append(PopUpItem::action(option.name, id == current, false,
                                           [again, recordID, fieldID, id]() { again().choose(recordID, fieldID, id); }));
        }
        break;
    }
    default: return {};
    }
    return items;
}

} // namespace wexly
