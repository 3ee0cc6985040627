// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/TableLineHandles.h"

#include "domain/core/IdHash.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/BoardModelTables.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/FormatControls.h"
#include "ui/design/Appearance.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace wexly {

namespace {

// Draws grips for a table's rows, columns and corner, and turns presses on them into selecting
// lines, reordering them or moving the table. Drawing and input are apart: this widget covers the
// canvas and lets the mouse through, while three GripArea widgets on the canvas report to press(),
// move() and release() in global points. refresh() recomputes the layout from the board, and the
// drop target, the areas and the repainted region follow from it. A line drag lives in m_dragging
// and m_target until release commits it; a corner drag shows through the node state's drag offset.
constexpr double lineDragDistance = 4;
// A corner press without movement does nothing, so its drag may start early, while a line press
// selects on a plain click and has to tolerate a small slip. Travel of (3, 2) is about 3.6 points:
// a drag for the corner, still a click for a line.
constexpr double cornerDragDistance = 1;

QRectF qrect(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

// One input area: it hands its pointer events to the handles in global points.
class GripArea final : public QWidget {
public:
    GripArea(TableLineHandles* handles, TableLineHandles::Area area, QWidget* canvas)
        : QWidget(canvas), m_handles(handles), m_area(area)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting keeps the press from travelling on to the canvas beneath, which is the parent.
        event->accept();
        if (m_handles)
            m_handles->press(m_area, event->globalPosition(), event->button());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_handles && (event->buttons() & Qt::LeftButton))
            m_handles->move(event->globalPosition());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_handles && event->button() == Qt::LeftButton)
            m_handles->release(event->globalPosition(), event->modifiers());
    }
    // Swallowed because QWidget would otherwise treat a double click as another press. The release
    // that follows finds no press and does nothing.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    // Ignoring passes the wheel on to the canvas, so it works over a grip as it does beside it.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    // The canvas is the parent, not the handles, so an area can outlive them; the pointer is then
    // null and events have no effect.
    QPointer<TableLineHandles> m_handles;
    TableLineHandles::Area m_area;
};

// The widget flag tells whether to use the dark look; paint() passes its dark argument here, and
// likewise to the two painters below.
void paintPill(QPainter& painter, const TableLines::Grip& grip, bool widget)
{
    QColor fill;
    switch (grip.state) {
    case TableLines::GripState::selected:
        fill = Theme::resolve(Theme::selection(), widget);
        break;
    case TableLines::GripState::hovered:
        fill = Theme::resolve(Theme::ink().withOpacity(0.45), widget);
        break;
    case TableLines::GripState::idle:
        fill = Theme::resolve(Theme::ink().withOpacity(0.14), widget);
        break;
    }
    QPainterPath pill;
    pill.addRoundedRect(qrect(grip.pill), 3, 3);
    painter.fillPath(pill, fill);
    if (grip.state == TableLines::GripState::idle)
        return;
    // Two dots, one above the other on a row grip, side by side on a column grip.
    const QPointF c = qrect(grip.pill).center();
    // The offset runs along the narrow choice of axis: a row grip centred at (10, 20) gets dots at
    // (10, 18) and (10, 22), a column grip at (8, 20) and (12, 20).
    const QPointF step = grip.rows ? QPointF(0, 2) : QPointF(2, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, int(std::lround(255 * 0.9))));
    painter.drawEllipse(c - step, 1, 1);
    painter.drawEllipse(c + step, 1, 1);
}

void paintCorner(QPainter& painter, const Rect& corner, bool widget)
{
    const QRectF box = qrect(corner);
    QPainterPath shape;
    // Drawn half a point inside the box, so the 1-point outline stays within the corner's
    // rectangle and lands on whole pixels when the box does.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(shape, Theme::resolve(Theme::card(), widget));
    painter.setPen(QPen(Theme::resolve(Theme::line(), widget), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    SymbolIcon::paint(painter, box, QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"),
                      Theme::resolve(Theme::text2(), widget), 9, QFont::DemiBold);
}

void paintGhost(QPainter& painter, const Rect& ghost, bool widget)
{
    const QRectF box = qrect(ghost);
    // A soft lifted shadow: rings fading outwards, 6 points below.
    const QColor shadow = Theme::resolve(Theme::shadowLifted(), widget);
    painter.setPen(Qt::NoPen);
    // Rings of 10, 7, 4 and 1 points are drawn from the outside in, with factors of about 0.17,
    // 0.42, 0.67 and 0.92 on a quarter of the shadow's alpha. They overlap, so the shadow deepens
    // towards the box. The widest reaches 10 points sideways and 16 below; repaintChanged() has to
    // allow for that.
    for (int ring = 10; ring >= 1; ring -= 3) {
        QColor c = shadow;
        c.setAlphaF(shadow.alphaF() * 0.25 * (1.0 - ring / 12.0));
        painter.setBrush(c);
        painter.drawRoundedRect(box.translated(0, 6).adjusted(-ring, -ring, ring, ring), 3 + ring, 3 + ring);
    }
    QPainterPath shape;
    shape.addRoundedRect(box, 3, 3);
    QColor fill = Theme::resolve(Theme::selection(), widget);
    fill.setAlphaF(0.12);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(Theme::resolve(Theme::selection(), widget), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace

TableLineHandles::TableLineHandles(BoardModel& board, const QUuid& id, QWidget* canvas)
    : QWidget(canvas), m_board(&board), m_id(id)
{
    setObjectName(QStringLiteral("tableLineHandles"));
    // The widget covers the whole canvas, so without this it would catch every click meant for the
    // board.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (canvas) {
        canvas->installEventFilter(this);
        // The areas are children of the canvas because the mouse transparency set above extends to
        // this widget's own children, which would never be pressed.
        m_rowArea = new GripArea(this, Area::rows, canvas);
        m_rowArea->setObjectName(QStringLiteral("tableRowGrips"));
        HoverName::install(m_rowArea, QStringLiteral("行を選ぶ・引いて動かす・右クリックで操作"), HoverName::Edge::top);
        m_columnArea = new GripArea(this, Area::columns, canvas);
        m_columnArea->setObjectName(QStringLiteral("tableColumnGrips"));
        HoverName::install(m_columnArea, QStringLiteral("列を選ぶ・引いて動かす・右クリックで操作"), HoverName::Edge::top);
        m_cornerArea = new GripArea(this, Area::corner, canvas);
        m_cornerArea->setObjectName(QStringLiteral("tableMoveGrip"));
        HoverName::install(m_cornerArea, QStringLiteral("表を動かす"), HoverName::Edge::top);
    }
    for (auto signal : {&BoardModel::viewportChanged, &BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged,
                        &BoardModel::boardChanged})
        QObject::connect(&board, signal, this, [this] { refresh(); });
    QObject::connect(&board, &BoardModel::statesChanged, this, [this] {
        if (m_board)
            follow(m_board->state(m_id));
        refresh();
    });
    // The board may have no interaction object; the grips then do not react to table hover.
    if (CanvasInteraction* interaction = board.interaction())
        QObject::connect(interaction, &CanvasInteraction::tableHoverChanged, this, [this] { refresh(); });
    follow(board.state(id));
    refresh();
}

TableLineHandles::~TableLineHandles()
{
    // A corner drag cut short leaves the table where it is.
    if (m_press && m_press->area == Area::corner && m_press->moved && m_board) {
        if (NodeState* state = m_board->state(m_id))
            state->setDragOffset(Size{});
    }
    // An area may be inside its own press (a line menu open) when the grips go away.
    for (QWidget* area : {m_rowArea.data(), m_columnArea.data(), m_cornerArea.data()}) {
        // The canvas owns the areas and may have deleted them already, in which case the pointers
        // are null.
        if (area) {
            area->hide();
            area->deleteLater();
        }
    }
}

// Null when the handles were made without a canvas, or once the area has been deleted.
QWidget* TableLineHandles::area(Area which) const
{
    switch (which) {
    case Area::rows:
        return m_rowArea;
    case Area::columns:
        return m_columnArea;
    case Area::corner:
        return m_cornerArea;
    }
    return nullptr;
}

void TableLineHandles::follow(NodeState* state)
{
    if (state == m_state)
        return;
    if (m_state)
        QObject::disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (!state)
        return;
    // The drag offset and the preview frame are followed too, so the grips stay with a table that
    // is being dragged or resized before the board itself changes.
    for (auto signal : {&NodeState::nodeChanged, &NodeState::editingCellChanged, &NodeState::cellRangeChanged,
                        &NodeState::dragOffsetChanged, &NodeState::previewFrameChanged})
        QObject::connect(state, signal, this, [this] { refresh(); });
}

// Never empty after refresh(), which fills m_layout even without a table. The reference is to the
// member itself, so a later refresh changes what it shows.
const TableLines::Layout& TableLineHandles::layout()
{
    if (!m_layout)
        refresh();
    return *m_layout;
}

void TableLineHandles::refresh()
{
    // A missing board or table gives default inputs instead of an early return, so the old grips
    // do not linger and the steps below always have a layout.
    std::optional<TableLines::Inputs> in = m_board ? TableLines::inputs(*m_board, m_id) : std::nullopt;
    m_layout = TableLines::layout(in.value_or(TableLines::Inputs{}));
    // Lines the drag moves may be gone: it keeps only what still exists.
    if (m_dragging) {
        // The span and offset of the drag stay as they were, and only the landing place is worked
        // out again from the new sizes. Rows use heights from the top edge, columns widths from
        // the left edge.
        const QList<double>& sizes = m_dragging->rows ? m_layout->in.heights : m_layout->in.widths;
        const double origin = m_dragging->rows ? m_layout->in.rect.minY() : m_layout->in.rect.minX();
        m_target = TableLines::landing(sizes, origin, m_dragging->from, m_dragging->offset);
    }
    // Covering the canvas exactly makes this widget's coordinates equal to the canvas's, which the
    // layout, the areas and local() all share.
    if (QWidget* canvas = parentWidget(); canvas && geometry() != canvas->rect())
        setGeometry(canvas->rect());
    placeAreas();
    repaintChanged();
}

void TableLineHandles::repaintChanged()
{
    // Only what was drawn and what will be: the canvas beneath repaints wherever this does.
    QRectF drawn;
    if (m_layout) {
        for (const TableLines::Grip& grip : m_layout->grips)
            drawn = drawn.united(qrect(grip.pill));
        if (m_layout->corner)
            drawn = drawn.united(qrect(*m_layout->corner));
        if (m_dragging) {
            // The margins hold the ghost's shadow: 12 covers its 10 points sideways, and 18 below
            // covers 10 plus the shift of 6.
            if (const auto ghost = TableLines::ghost(*m_layout, m_dragging->rows, m_dragging->from, m_dragging->offset))
                drawn = drawn.united(qrect(*ghost).adjusted(-12, -12, 12, 18));
            if (m_target)
                drawn = drawn.united(qrect(TableLines::dropBar(*m_layout, m_dragging->rows, *m_target)));
        }
    }
    // The limits come before the conversion to whole numbers, since a double can exceed what an
    // int holds. The extra 2 points take in soft edges and outlines that reach past their shapes.
    const QRect now = drawn.isValid() && drawn.width() < 1e7 && drawn.height() < 1e7
                          ? drawn.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(rect())
                          : QRect();
    // Joins the last region with the new one: a grip that moved from x 100 to x 160 has to be
    // erased at the first place and drawn at the second.
    const QRect region = m_painted.united(now);
    if (!region.isEmpty())
        update(region);
    m_painted = now;
}

void TableLineHandles::placeAreas()
{
    const TableLines::Layout& l = *m_layout;
    const auto span = [&l](bool rows) -> std::optional<QRectF> {
        // The optional marks that no grip was found yet, so a table without grips on this axis
        // gives no box and its area is hidden.
        std::optional<QRectF> out;
        for (const TableLines::Grip& grip : l.grips) {
            if (grip.rows == rows)
                out = out ? out->united(qrect(grip.hit)) : qrect(grip.hit);
        }
        return out;
    };
    const auto place = [](QWidget* area, const std::optional<QRectF>& box) {
        if (!area)
            return;
        // Non-finite positions and boxes over a million points are hidden, since they cannot serve
        // as widget geometry.
        if (!box || !std::isfinite(box->x()) || !std::isfinite(box->y()) || box->width() > 1e6 || box->height() > 1e6) {
            area->hide();
            return;
        }
        area->setGeometry(box->toAlignedRect());
        area->show();
        // Raised at each placement, so the areas lie above their siblings on the canvas, this
        // widget included.
        area->raise();
    };
    // The areas never shrink away under a press that is being followed.
    if (!m_press) {
        place(m_rowArea, span(true));
        place(m_columnArea, span(false));
    }
    // The corner area is placed even during its own press and travels with the table. That does
    // not disturb the drag, because move() measures in global points.
    place(m_cornerArea, l.corner ? std::optional(qrect(*l.corner)) : std::nullopt);
}

QPointF TableLineHandles::local(QPointF global) const
{
    const QWidget* canvas = parentWidget();
    return canvas ? canvas->mapFromGlobal(global) : global;
}

// Only the position along the axis is compared; the area that was pressed already limits the other
// direction. Ranges are half open, so with hits of 100 to 130 and 130 to 160 a point at 130
// belongs to the second line. A point in a gap gives none.
std::optional<qint64> TableLineHandles::indexAt(bool rows, QPointF at) const
{
    if (!m_layout)
        return std::nullopt;
    for (const TableLines::Grip& grip : m_layout->grips) {
        if (grip.rows != rows)
            continue;
        const Rect& h = grip.hit;
        const double along = rows ? at.y() : at.x();
        const double lower = rows ? h.minY() : h.minX();
        const double upper = rows ? h.maxY() : h.maxX();
        if (along >= lower && along < upper)
            return grip.index;
    }
    return std::nullopt;
}

QList<PopUpItem> TableLineHandles::lineMenu(BoardModel& model, const QUuid& id, bool rows, qint64 index)
{
    const QPointer<BoardModel> board(&model);
    // Each entry first makes the clicked line the range.
    const auto on = [board, id, rows, index](std::function<void(BoardModel&)> operation) {
        return [board, id, rows, index, operation] {
            if (!board)
                return;
            // Exactly one of the two indices is set: row 3 gives (3, none), column 3 gives (none,
            // 3). The last argument is false so the line replaces the range instead of extending
            // it. This must precede the operation, which takes no index and works on the range.
            selectTableLine(*board, id, rows ? std::optional<qint64>(index) : std::nullopt,
                            rows ? std::nullopt : std::optional<qint64>(index), false);
            operation(*board);
        };
    };
    const auto entry = [&](const char* title, std::function<void(BoardModel&)> operation, bool destructive = false) {
        return PopUpItem::action(UIText::l(QString::fromUtf8(title)), false, destructive, on(std::move(operation)));
    };
    // The first entry removes the fill by passing nullopt; the others pass a palette name.
    QList<PopUpItem> fills{entry("なし", [id](BoardModel& m) { fillTableCells(m, id, std::nullopt); })};
    for (const QString& name : BarControls::palette()) {
        PopUpItem item =
            PopUpItem::action(FormatControls::colorName(name), on([id, name](BoardModel& m) { fillTableCells(m, id, name); }));
        item.icon = FormatControls::swatchImage(name);
        fills.append(item);
    }
    return {
        entry(rows ? "上に行を足す" : "左に列を足す",
              [id, rows](BoardModel& m) { rows ? insertTableRow(m, id, false) : insertTableColumn(m, id, false); }),
        entry(rows ? "下に行を足す" : "右に列を足す",
              [id, rows](BoardModel& m) { rows ? insertTableRow(m, id, true) : insertTableColumn(m, id, true); }),
        PopUpItem::divider(),
        entry(rows ? "上へ" : "左へ", [id, rows](BoardModel& m) { rows ? moveTableRows(m, id, -1) : moveTableColumns(m, id, -1); }),
        entry(rows ? "下へ" : "右へ", [id, rows](BoardModel& m) { rows ? moveTableRows(m, id, 1) : moveTableColumns(m, id, 1); }),
        PopUpItem::divider(),
        PopUpItem::submenu(UIText::l(QStringLiteral("塗る")), fills),
        entry("書式を消す", [id](BoardModel& m) { clearTableFormat(m, id); }),
        entry("文字を消す", [id](BoardModel& m) { clearTableCells(m, id); }),
        PopUpItem::divider(),
        entry(rows ? "行を消す" : "列を消す",
              [id, rows](BoardModel& m) { rows ? removeTableRow(m, id) : removeTableColumn(m, id); }, true),
    };
}

void TableLineHandles::press(Area area, QPointF global, Qt::MouseButton button)
{
    if (!m_board)
        return;
    // Called for its effect: indexAt() finds nothing while there is no layout.
    layout();
    const QPointF at = local(global);
    std::optional<qint64> index = area == Area::corner ? std::nullopt : indexAt(area == Area::rows, at);
    if (button == Qt::RightButton) {
        if (!index)
            return;
        // Forgets a left press still in progress, so movement after the menu has nothing to
        // follow. Nothing of this object is used after the menu call, since the handles can go
        // away while it is open.
        m_press.reset();
        PopUpMenu::show(lineMenu(*m_board, m_id, area == Area::rows, *index), global.toPoint());
        return;
    }
    // A press with another button, or beside every line, also cancels a press already under way.
    if (button != Qt::LeftButton || (area != Area::corner && !index)) {
        m_press.reset();
        return;
    }
    m_press = Press{area, global, index, false};
}

void TableLineHandles::move(QPointF global)
{
    if (!m_press || !m_board)
        return;
    const QPointF delta = global - m_press->global;
    if (m_press->area == Area::corner) {
        // The threshold applies only until the drag has begun; after that, coming back near the
        // start is followed to the point.
        if (!m_press->moved && std::hypot(delta.x(), delta.y()) < cornerDragDistance)
            return;
        m_press->moved = true;
        const double k = m_board->viewport().scale;
        // Pointer travel is divided by the zoom to give board units: 30 points at scale 2 are 15.
        // A scale of zero would divide by zero, so the offset is left alone then.
        if (NodeState* state = m_board->state(m_id); state && k > 0)
            state->setDragOffset(Size{delta.x() / k, delta.y() / k});
        return;
    }
    if (!m_press->moved && std::hypot(delta.x(), delta.y()) < lineDragDistance)
        return;
    m_press->moved = true;
    const bool rows = m_press->area == Area::rows;
    const TableLines::Layout& l = layout();
    // The lines to move are settled on the first step of the drag and kept, so a selection that
    // changes meanwhile does not swap them.
    const TableLines::Span from =
        m_dragging ? m_dragging->from
                   : TableLines::block(*m_press->index, rows ? l.selectedRows : l.selectedColumns);
    // Only travel along the axis counts: (40, 12) on a row grip is an offset of 12. It stays in
    // canvas points, as the layout does, and is not divided by the scale as the corner's is.
    m_dragging = Dragging{rows, from, rows ? delta.y() : delta.x()};
    const QList<double>& sizes = rows ? l.in.heights : l.in.widths;
    m_target = TableLines::landing(sizes, rows ? l.in.rect.minY() : l.in.rect.minX(), from, m_dragging->offset);
    repaintChanged();
}

void TableLineHandles::release(QPointF global, Qt::KeyboardModifiers modifiers)
{
    if (!m_press || !m_board)
        return;
    // Takes in the final point, which may lie beyond the last move event. It can also be what
    // turns the press into a drag.
    move(global);
    const Press press = *m_press;
    // Emptied before the refreshes below, because placeAreas() leaves the row and column areas
    // where they are as long as a press is set.
    m_press.reset();
    const QPointer<BoardModel> board = m_board;
    const QUuid id = m_id;
    if (press.area == Area::corner) {
        if (!press.moved)
            return;
        const double k = board->viewport().scale;
        const QPointF delta = global - press.global;
        // The preview offset is cleared before the commit; left in place, it would be added to the
        // position the table has by then.
        if (NodeState* state = board->state(id))
            state->setDragOffset(Size{});
        if (k > 0)
            commitMove(*board, IdSet{id}, Size{delta.x() / k, delta.y() / k});
        return;
    }
    const bool rows = press.area == Area::rows;
    if (!press.moved) {
        // A press that stayed within the threshold selects its line; with Shift held it extends
        // the range.
        selectTableLine(*board, id, rows ? press.index : std::nullopt, rows ? std::nullopt : press.index,
                        modifiers.testFlag(Qt::ShiftModifier));
        refresh();
        return;
    }
    // Copied while the drag is still set: the refresh below works out m_target only during a drag,
    // and both members are emptied before the lines move.
    const std::optional<Dragging> dragged = m_dragging;
    // The target as the table is now: lines gone since the press give none.
    refresh();
    const std::optional<qint64> target = m_target;
    // Emptied before moveTableLines(), whose changes lead back to refresh(); a drag still set
    // would be measured against lines that have already moved.
    m_dragging.reset();
    m_target.reset();
    repaintChanged();
    placeAreas();
    // Without a target the drag ends and the order stays as it was.
    if (dragged && target)
        moveTableLines(*board, id, dragged->rows, dragged->from.lower, dragged->from.upper, *target);
}

bool TableLineHandles::eventFilter(QObject* watched, QEvent* event)
{
    // The canvas does not resize this widget by itself, so its resize is watched here. The event
    // is only observed and still reaches the canvas.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        refresh();
    return QWidget::eventFilter(watched, event);
}

// Draws from its arguments alone and reads no member, so the same arguments give the same picture
// on any painter. The ghost comes after the grips and the drop bar last, so the bar stays visible
// above both.
void TableLineHandles::paint(QPainter& painter, const TableLines::Layout& l, const std::optional<Dragging>& dragging,
                             const std::optional<qint64>& target, bool dark)
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const TableLines::Grip& grip : l.grips)
        paintPill(painter, grip, dark);
    if (l.corner)
        paintCorner(painter, *l.corner, dark);
    if (!dragging)
        return;
    if (const std::optional<Rect> ghost = TableLines::ghost(l, dragging->rows, dragging->from, dragging->offset))
        paintGhost(painter, *ghost, dark);
    // The ghost follows the pointer even when there is nowhere to land; only the bar is left out.
    if (target) {
        const Rect bar = TableLines::dropBar(l, dragging->rows, *target);
        QPainterPath capsule;
        capsule.addRoundedRect(qrect(bar), 1.5, 1.5);
        painter.fillPath(capsule, Theme::resolve(Theme::selection(), dark));
    }
}

void TableLineHandles::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, layout(), m_dragging, m_target, Appearance::isDark(this));
}

} // namespace wexly
