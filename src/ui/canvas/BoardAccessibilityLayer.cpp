// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/BoardAccessibilityLayer.h"

#include "domain/export/BoardExport.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QAccessibleInterface>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace wexly {

namespace {

// The canvas's own interface, with the layer's container after its widget children.
class CanvasAccessible final : public QAccessibleWidget {
public:
    explicit CanvasAccessible(BoardCanvasView* view) : QAccessibleWidget(view, QAccessible::Client) {}

    // The canvas is a stop of Tab: a reader hears what it is, its nodes come in the container.
    QString text(QAccessible::Text t) const override
    {
        // The widget's own accessible name wins; the label below is a fallback for when it is
        // empty.
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = UIText::l(QStringLiteral("ボード"));
        return text;
    }

    // childCount(), child() and indexOfChild() have to agree on one numbering: with two child
    // widgets, these are 0 and 1, the container is 2 and the count is 3.
    int childCount() const override { return QAccessibleWidget::childCount() + (container() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        return index == own ? container() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QAccessibleInterface* layer = container();
        if (layer && child == layer)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The container's rectangle is the whole canvas, so being inside it is not yet a hit. Only
        // a node under the point is returned; elsewhere the widget's own children, or nothing,
        // answer.
        if (QAccessibleInterface* layer = container(); layer && layer->rect().contains(x, y)) {
            if (QAccessibleInterface* inside = layer->childAt(x, y))
                return inside;
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    QAccessibleInterface* container() const
    {
        // The layer is looked up on each call and not stored, so the tree follows the slot as it
        // is filled or emptied. An empty slot gives null, and the canvas then has its widget
        // children alone.
        auto* view = static_cast<BoardCanvasView*>(widget());
        auto* layer = dynamic_cast<BoardAccessibilityLayer*>(view->layer(BoardCanvasView::Slot::accessibility));
        return layer ? layer->container() : nullptr;
    }
};

QAccessibleInterface* canvasFactory(const QString& className, QObject* object)
{
    // Qt offers objects of all classes to a factory. The class name and the widget check come
    // before the cast, and null lets Qt go on to other factories.
    if (className == QLatin1String(BoardCanvasView::staticMetaObject.className()) && object && object->isWidgetType())
        return new CanvasAccessible(static_cast<BoardCanvasView*>(object));
    return nullptr;
}

void installCanvasFactory()
{
    QAccessible::installFactory(canvasFactory);
}
// Before any interface of a canvas can be made, whoever asks first.
Q_CONSTRUCTOR_FUNCTION(installCanvasFactory)

QRect globalRect(const BoardAccessibilityLayer& layer, const QRectF& canvasRect)
{
    // Rounds outwards, so part of a pixel still counts: 10.4 to 20.2 becomes 10 to 21. Only the
    // corner is mapped to the screen; the size is carried over.
    const QRect local = canvasRect.toAlignedRect();
    return QRect(layer.view().mapToGlobal(local.topLeft()), local.size());
}

// The container: a list named after the board, its elements the nodes.
class ContainerAccessible final : public QAccessibleInterface {
public:
    // The layer's constructor registers this object with Qt, which owns it from then on. The layer
    // is held by a QPointer, so once it is gone isValid() turns false and the other methods return
    // empty answers.
    explicit ContainerAccessible(BoardAccessibilityLayer* layer) : m_layer(layer) {}

    bool isValid() const override { return !m_layer.isNull(); }
    QObject* object() const override { return m_layer; }
    QWindow* window() const override
    {
        return m_layer ? m_layer->view().window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!m_layer)
            return nullptr;
        // elementIDs() brings the list up to date first, so the hit test and element() below work
        // on the same set of nodes.
        const QList<QUuid>& ids = m_layer->elementIDs();
        // Later nodes lie on top.
        for (qsizetype i = ids.size() - 1; i >= 0; --i) {
            if (globalRect(*m_layer, m_layer->elementRect(ids[i])).contains(x, y))
                return m_layer->element(ids[i]);
        }
        return nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        // Leads back to the canvas's interface, which in turn lists this container as its last
        // child; the two directions have to match for a reader to walk the tree.
        return m_layer ? QAccessible::queryAccessibleInterface(&m_layer->view()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (!m_layer || index < 0 || index >= m_layer->elementIDs().size())
            return nullptr;
        return m_layer->element(m_layer->elementIDs()[index]);
    }
    int childCount() const override { return m_layer ? int(m_layer->elementIDs().size()) : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!m_layer || !child)
            return -1;
        const QList<QUuid>& ids = m_layer->elementIDs();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // Comparing pointers is enough, because a node keeps its one registered interface for
            // as long as it stays in the list.
            if (m_layer->element(ids[i]) == child)
                return int(i);
        }
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return m_layer && t == QAccessible::Name ? m_layer->board().board().name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        // Covers the whole canvas and not just the nodes, which CanvasAccessible::childAt() relies
        // on to try this container for a point on the canvas.
        return m_layer ? globalRect(*m_layer, QRectF(m_layer->view().rect())) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<BoardAccessibilityLayer> m_layer;
};

// One node: its spoken name, its selected state and "Press" to select it alone.
class ElementAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds the node's id and no pointer to the node. Each question looks the node up again, so
    // after its removal the name and the rectangle simply come back empty.
    ElementAccessible(BoardAccessibilityLayer* layer, const QUuid& id) : m_layer(layer), m_id(id) {}

    bool isValid() const override { return !m_layer.isNull(); }
    // A node has no QObject of its own, which is why it is registered by interface and why events
    // about it are built from the interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_layer ? m_layer->view().window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* cell = child(i);
            if (cell && cell->rect().contains(x, y))
                return cell;
        }
        return nullptr;
    }
    QAccessibleInterface* parent() const override { return m_layer ? m_layer->container() : nullptr; }
    // A table's cells; other nodes have no children.
    QAccessibleInterface* child(int index) const override
    {
        if (!m_layer || index < 0 || index >= childCount())
            return nullptr;
        // The index is a position in the layer's list of cells, not row times columns plus column,
        // because hidden cells are left out of that list.
        return m_layer->cellElement(m_id, m_layer->cells(m_id)[index]);
    }
    int childCount() const override { return m_layer ? int(m_layer->cells(m_id).size()) : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // child() registers a cell's interface when it is first asked for, so this search may
        // create those of the cells before the match.
        for (int i = 0; child && i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return m_layer && t == QAccessible::Name ? m_layer->elementName(m_id) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_layer ? globalRect(*m_layer, m_layer->elementRect(m_id)) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.selected = m_layer && m_layer->elementSelected(m_id);
        return s;
    }
    const QUuid& id() const { return m_id; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the action methods through this call. The cast is needed because the action
        // interface is the second base: a plain this, passed on as void*, would point at the wrong
        // part of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Names other than the press action are ignored, and so is a press after the layer has
        // gone.
        if (m_layer && name == pressAction())
            m_layer->press(m_id);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<BoardAccessibilityLayer> m_layer;
    QUuid m_id;
};

// One cell of a table node: its text, selected while in the table's range, focused while the
// keyboard is on it.
class CellAccessible final : public QAccessibleInterface {
public:
    CellAccessible(BoardAccessibilityLayer* layer, const QUuid& table, TableMetrics::Cell cell)
        : m_layer(layer), m_table(table), m_cell(cell)
    {
    }

    // A cell's interface outlives changes to its table. If the row is deleted, the cell becomes
    // hidden or the table leaves the list of nodes, the cell is no longer listed and this turns
    // false.
    bool isValid() const override { return m_layer && m_layer->cells(m_table).contains(m_cell); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_layer ? m_layer->view().window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Null when the table itself is not among the listed nodes, for instance after it was moved
    // off the canvas.
    QAccessibleInterface* parent() const override { return m_layer ? m_layer->element(m_table) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return m_layer && t == QAccessible::Name ? m_layer->cellName(m_table, m_cell) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_layer ? globalRect(*m_layer, m_layer->cellRect(m_table, m_cell)) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        s.selected = m_layer && m_layer->cellSelected(m_table, m_cell);
        // The cell being edited counts as focused only while the canvas has the keyboard;
        // otherwise two places could claim the focus at once.
        s.focused = m_layer && m_layer->cellCurrent(m_table, m_cell) && m_layer->view().hasFocus();
        return s;
    }

private:
    QPointer<BoardAccessibilityLayer> m_layer;
    QUuid m_table;
    TableMetrics::Cell m_cell;
};

QString cellKey(const QUuid& table, TableMetrics::Cell cell)
{
    // Row 2, column 3 gives the table's id followed by ":2:3". The separators keep row 1, column
    // 12 apart from row 11, column 2.
    return table.toString(QUuid::WithoutBraces) + u':' + QString::number(cell.row) + u':' + QString::number(cell.column);
}

// Whether a node's stored frame meets the canvas; a frame without width or height counts
// when it lies on the canvas.
bool meets(const Rect& frame, const Rect& canvas)
{
    // Without finite edges there is no overlap to compute, so such a node is left out.
    if (!frame.isFinite())
        return false;
    const double x0 = std::max(frame.minX(), canvas.minX()), x1 = std::min(frame.maxX(), canvas.maxX());
    const double y0 = std::max(frame.minY(), canvas.minY()), y1 = std::min(frame.maxY(), canvas.maxY());
    // With a canvas from 0 to 800, a frame from 800 to 900 only touches the edge and does not
    // count, while an upright line at 800 with width 0 does. The rule for height is the same, and
    // both directions have to hold.
    const bool across = x0 < x1 || (x0 == x1 && frame.width() == 0);
    const bool down = y0 < y1 || (y0 == y1 && frame.height() == 0);
    return across && down;
}

} // namespace

BoardAccessibilityLayer::BoardAccessibilityLayer(const CanvasContext& context) : CanvasLayer(context)
{
    // Registration hands the interface to Qt and yields an id. The layer keeps ids and not
    // pointers, and has to delete them itself in its destructor.
    m_containerID = QAccessible::registerAccessibleInterface(new ContainerAccessible(this));
    BoardModel& shown = m_context.board;
    connect(&shown, &BoardModel::boardChanged, this, &BoardAccessibilityLayer::invalidate);
    connect(&shown, &BoardModel::viewportChanged, this, &BoardAccessibilityLayer::invalidate);
    connect(&shown, &BoardModel::canvasSizeChanged, this, &BoardAccessibilityLayer::invalidate);
    connect(&shown, &BoardModel::selectionChanged, this, &BoardAccessibilityLayer::selectionMoved);
    // The starting point for selectionMoved(), which reports the difference from the selection
    // stored here.
    m_lastSelection = shown.selection();
    // refresh() measures the widget itself, so a change of its size has to make the list stale
    // too; eventFilter() sees to that.
    m_context.view.installEventFilter(this);
}

BoardAccessibilityLayer::~BoardAccessibilityLayer()
{
    // Qt's registry would otherwise keep these interfaces after the layer is gone. Nodes and cells
    // go first, the container they hang from last.
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        QAccessible::deleteAccessibleInterface(it.value());
    for (auto it = m_cellElements.cbegin(); it != m_cellElements.cend(); ++it)
        QAccessible::deleteAccessibleInterface(it.value());
    if (m_containerID)
        QAccessible::deleteAccessibleInterface(m_containerID);
}

// Nothing is drawn: the layer is there for its interfaces alone.
void BoardAccessibilityLayer::paint(QPainter&) {}

bool BoardAccessibilityLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_context.view && event->type() == QEvent::Resize)
        invalidate();
    // The resize is only observed; returning true would keep it from reaching the canvas.
    return false;
}

bool BoardAccessibilityLayer::wanted(const BoardModel& board)
{
    // True only while assistive technology is in use and the board is not being exported.
    return QAccessible::isActive() && !board.exporting();
}

QAccessibleInterface* BoardAccessibilityLayer::container() const
{
    return QAccessible::accessibleInterface(m_containerID);
}

const QList<QUuid>& BoardAccessibilityLayer::elementIDs() const
{
    // The list is rebuilt on demand and not on each change. The reference returned is to the
    // layer's own list, which the next rebuild replaces.
    refresh();
    return m_ids;
}

QAccessibleInterface* BoardAccessibilityLayer::element(const QUuid& id) const
{
    refresh();
    const auto it = m_elements.constFind(id);
    // Null for an id that is not listed, such as a node off the canvas, a group or one beyond the
    // limit. Callers have to check.
    return it == m_elements.cend() ? nullptr : QAccessible::accessibleInterface(it.value());
}

QRectF BoardAccessibilityLayer::elementRect(const QUuid& id) const
{
    const BoardNode* node = m_context.board.board().node(id);
    if (!node)
        return {};
    const CanvasViewport& viewport = m_context.board.viewport();
    const Point origin = viewport.toScreen(node->frame.origin);
    const QRectF r(origin.x, origin.y, node->frame.size.width * viewport.scale, node->frame.size.height * viewport.scale);
    const QPointF centre = r.center();
    const double w = std::max(std::abs(r.width()), 1.0), h = std::max(std::abs(r.height()), 1.0);
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

QString BoardAccessibilityLayer::elementName(const QUuid& id) const
{
    const Board& document = m_context.board.board();
    const BoardNode* node = document.node(id);
    return node ? BoardExport::spokenName(*node, document) : QString();
}

bool BoardAccessibilityLayer::elementSelected(const QUuid& id) const
{
    return m_context.board.selection().contains(id);
}

void BoardAccessibilityLayer::press(const QUuid& id)
{
    // A reader may hold on to an element after its node was deleted; such a press does nothing, so
    // a missing id does not enter the selection.
    if (m_context.board.board().node(id))
        m_context.board.select(QList<QUuid>{id});
}

const QList<TableMetrics::Cell>& BoardAccessibilityLayer::cells(const QUuid& table) const
{
    static const QList<TableMetrics::Cell> none;
    const BoardNode* node = m_context.board.board().node(table);
    // Nodes that are not tables, or not listed as of the last rebuild, share one empty list. This
    // does not call refresh() itself.
    if (!node || node->kind != NodeKind::table || !m_elements.contains(table))
        return none;
    auto found = m_cells.find(table);
    if (found == m_cells.end()) {
        QList<TableMetrics::Cell> listed;
        const TableMetrics::Rows rows = TableMetrics::cells(node->props);
        const QList<TableMetrics::Merge> merges = TableMetrics::merges(node->props);
        // Cells are listed row by row, and both loops stop at the limit, so in a very large table
        // the last cells are the ones left out. Rows may differ in length, so each is measured on
        // its own.
        for (qint64 r = 0; r < rows.size() && listed.size() < maximumCells; ++r) {
            for (qint64 c = 0; c < rows[r].size() && listed.size() < maximumCells; ++c) {
                if (!TableMetrics::isHidden(r, c, merges))
                    listed.append(TableMetrics::Cell{r, c});
            }
        }
        found = m_cells.insert(table, listed);
        // The iterator found still points into m_cells and is used below, so followCells() must
        // not change that table.
        const_cast<BoardAccessibilityLayer*>(this)->followCells(table);
    }
    return *found;
}

QAccessibleInterface* BoardAccessibilityLayer::cellElement(const QUuid& table, TableMetrics::Cell cell) const
{
    const QString key = cellKey(table, cell);
    auto found = m_cellElements.constFind(key);
    // Interfaces are made when first asked for and kept until the layer is destroyed. invalidate()
    // drops the lists of cells but not these, so a reader gets the same object for the same cell
    // after an edit.
    if (found == m_cellElements.cend()) {
        auto* self = const_cast<BoardAccessibilityLayer*>(this);
        found = m_cellElements.insert(key, QAccessible::registerAccessibleInterface(new CellAccessible(self, table, cell)));
    }
    return QAccessible::accessibleInterface(found.value());
}

QString BoardAccessibilityLayer::cellName(const QUuid& table, TableMetrics::Cell cell) const
{
    const BoardNode* node = m_context.board.board().node(table);
    if (!node)
        return {};
    const TableMetrics::Rows rows = TableMetrics::cells(node->props);
    // The cell may come from before a row or column was removed. Its column is checked against its
    // own row, since rows can be of different lengths.
    return cell.row < rows.size() && cell.column < rows[cell.row].size() ? rows[cell.row][cell.column] : QString();
}

QRectF BoardAccessibilityLayer::cellRect(const QUuid& table, TableMetrics::Cell cell) const
{
    const NodeState* state = m_context.board.state(table);
    if (!state)
        return {};
    const Rect frame = state->displayFrame();
    const JSONObject& props = state->node().props;
    // The row heights are worked out from the column widths, so the widths have to come first.
    const QList<double> widths = TableMetrics::columnWidths(props, frame.width());
    const QList<double> heights = TableMetrics::rowHeights(props, widths);
    if (cell.row >= heights.size() || cell.column >= widths.size())
        return {};
    // A merged block spans its lines.
    qint64 lastRow = cell.row, lastColumn = cell.column;
    // The last line is the first plus the span less one: a cell in row 1 that spans 2 rows ends in
    // row 2. The limit keeps a merge that reaches beyond the table from reading past the lists.
    if (const std::optional<TableMetrics::Merge> merge = TableMetrics::merge(cell.row, cell.column, props)) {
        lastRow = std::min<qint64>(heights.size() - 1, cell.row + merge->rows - 1);
        lastColumn = std::min<qint64>(widths.size() - 1, cell.column + merge->columns - 1);
    }
    // Lines before the cell add to its position, its own lines to its size. With widths 50, 60 and
    // 70, a cell in column 1 spanning 2 columns starts 50 in and is 60 + 70 = 130 wide.
    double x = frame.minX(), y = frame.minY(), w = 0, h = 0;
    for (qint64 c = 0; c <= lastColumn; ++c)
        (c < cell.column ? x : w) += widths.at(c);
    for (qint64 r = 0; r <= lastRow; ++r)
        (r < cell.row ? y : h) += heights.at(r);
    const CanvasViewport& viewport = m_context.board.viewport();
    const Point origin = viewport.toScreen(Point{x, y});
    // The sums are in board units and are scaled here; at least one pixel is kept, so a cell can
    // still be hit when zoomed far out.
    return {origin.x, origin.y, std::max(w * viewport.scale, 1.0), std::max(h * viewport.scale, 1.0)};
}

bool BoardAccessibilityLayer::cellSelected(const QUuid& table, TableMetrics::Cell cell) const
{
    // The table has to be selected and in cell selection; a table selected as a whole node reports
    // no selected cells. Both ends of the range belong to it.
    if (!m_context.board.selection().contains(table) || !isSelectingCells(m_context.board, table))
        return false;
    const std::optional<TableMetrics::CellRange> range = tableRange(m_context.board, table);
    return range && cell.row >= range->top() && cell.row <= range->bottom() && cell.column >= range->left() &&
           cell.column <= range->right();
}

bool BoardAccessibilityLayer::cellCurrent(const QUuid& table, TableMetrics::Cell cell) const
{
    const NodeState* state = m_context.board.state(table);
    // With no cell being edited the optional is empty, and an empty optional equals no cell.
    return state && state->editingCell() == cell;
}

// The keyboard's cell moves without a change of the board: readers hear the new one.
void BoardAccessibilityLayer::followCells(const QUuid& table)
{
    // invalidate() empties the lists of cells, so this runs again for the same table after each
    // change. Without the set, connections would pile up and one move of the keyboard would be
    // announced several times.
    if (m_followed.contains(table))
        return;
    NodeState* state = m_context.board.state(table);
    if (!state)
        return;
    m_followed.insert(table);
    // Forgetting the table lets a later state for the same id be connected when its cells are next
    // listed.
    connect(state, &QObject::destroyed, this, [this, table] { m_followed.remove(table); });
    connect(state, &NodeState::editingCellChanged, this, [this, table] {
        // The state is looked up again when the signal comes, not captured. There is nothing to
        // announce without a reader, without an edited cell or while the keyboard is elsewhere.
        const NodeState* now = m_context.board.state(table);
        if (!QAccessible::isActive() || !now || !now->editingCell() || !m_context.view.hasFocus())
            return;
        // Hidden cells and those beyond the limit have no place among the table's children, so no
        // focus event is sent for them.
        if (!cells(table).contains(*now->editingCell()))
            return;
        if (QAccessibleInterface* cell = cellElement(table, *now->editingCell())) {
            QAccessibleEvent event(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    });
}

void BoardAccessibilityLayer::invalidate()
{
    // Done before the early return: cells() can fill these lists again while the list of nodes is
    // still stale, so each change has to clear them.
    m_cells.clear();
    if (m_dirty)
        return;
    // The flag makes a run of changes cost one event: fifty steps of panning with no question in
    // between announce one reorder. It is set before the event goes out, so a reader that asks at
    // once gets a fresh list.
    m_dirty = true;
    if (QAccessibleInterface* box = container(); box && QAccessible::isActive()) {
        QAccessibleEvent event(box, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void BoardAccessibilityLayer::refresh() const
{
    if (!m_dirty)
        return;
    // Cleared before the work starts, so a call that comes back here during the rebuild returns at
    // once instead of starting another.
    m_dirty = false;
    const Board& document = m_context.board.board();
    // The whole canvas in board coordinates, from the widget itself, which is the canvas.
    const CanvasViewport& viewport = m_context.board.viewport();
    const QSize size = m_context.view.size();
    // Turns the view's offset and scale around: an offset of -200 at scale 2 with a widget 800
    // wide gives a canvas from 100 to 500 in board units.
    const Rect canvas(-viewport.offset.width / viewport.scale, -viewport.offset.height / viewport.scale,
                      size.width() / viewport.scale, size.height() / viewport.scale);
    QList<QUuid> ids;
    for (const BoardNode& node : document.nodes) {
        // Nodes are taken in document order, so beyond the limit the later ones, which lie on top,
        // are left out.
        if (ids.size() >= maximumElements)
            break;
        if (node.isPresetPart() || node.isGroup() || !meets(node.frame, canvas))
            continue;
        ids.append(node.id);
    }
    // Nodes still listed keep their interface, so a reader's place on one survives panning. Each
    // reused entry is taken out of the old table; what remains there are the nodes that have gone,
    // and those are deleted below.
    IdMap<QAccessible::Id> kept;
    for (const QUuid& id : ids) {
        const auto it = m_elements.constFind(id);
        if (it != m_elements.cend()) {
            kept.insert(id, it.value());
            m_elements.erase(it);
        } else {
            auto* self = const_cast<BoardAccessibilityLayer*>(this);
            kept.insert(id, QAccessible::registerAccessibleInterface(new ElementAccessible(self, id)));
        }
    }
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        QAccessible::deleteAccessibleInterface(it.value());
    m_elements = std::move(kept);
    // The ids and the table of interfaces are replaced together, so each listed id has an entry
    // that element() can find.
    m_ids = std::move(ids);
}

void BoardAccessibilityLayer::selectionMoved()
{
    const QList<QUuid> now = m_context.board.selection();
    // The stored selection is updated before the early return, so a change that goes unannounced
    // does not turn up in the next comparison.
    const QList<QUuid> before = std::exchange(m_lastSelection, now);
    // A stale list has already been announced as reordered, and readers get the selected state
    // when they read it anew.
    if (!QAccessible::isActive() || m_dirty)
        return;
    for (const QList<QUuid>* side : {&before, &now}) {
        for (const QUuid& id : *side) {
            // Only the difference is reported: going from A and B to B and C sends events for A
            // and C and skips B.
            if (before.contains(id) && now.contains(id))
                continue;
            if (QAccessibleInterface* changed = element(id)) {
                QAccessible::State flags;
                // The flag names the state that changed, not its new value, so it is set for
                // deselected nodes as well; the reader takes the value from state().
                flags.selected = true;
                QAccessibleStateChangeEvent event(changed, flags);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
}

AccessibilityActivation::AccessibilityActivation(QObject* parent) : QObject(parent)
{
    QAccessible::installActivationObserver(this);
}

AccessibilityActivation::~AccessibilityActivation()
{
    // Qt keeps a plain pointer to the observer, so it has to be removed before this object goes,
    // or the next change would call into a destroyed one.
    QAccessible::removeActivationObserver(this);
}

void AccessibilityActivation::accessibilityActiveChanged(bool active)
{
    // Passes Qt's callback on as a signal, so other objects can connect to it without being
    // observers themselves.
    emit activeChanged(active);
}

} // namespace wexly
