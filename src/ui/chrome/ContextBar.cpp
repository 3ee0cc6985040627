// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ContextBar.h"

#include "domain/board/BoardEdge.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/chrome/EdgeBar.h"
#include "ui/chrome/FloatingPlacement.h"
#include "ui/chrome/ProvenanceBadge.h"
#include "ui/chrome/SelectionBar.h"
#include "ui/design/FocusRing.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cmath>

namespace wexly {

namespace {

// Shows the floating bar that fits the current selection, and beside it the provenance badge.
// Signals that change what is selected or what may be shown go through syncLater() to sync(),
// which deletes the old widgets, asks choose() for the kind of bar and builds it. Signals that
// only move the view go to place(), which shifts what is there. Both paths record the position in
// m_anchor, and the measured width of the selection bar feeds back into its own placement. The
// widgets are made for the canvas view and held by QPointer.
constexpr int popupRetryMs = 100;

} // namespace

// Ends with a direct sync(), so a selection that already exists gets its bar without waiting for a
// signal.
ContextBar::ContextBar(const CanvasContext& context) : CanvasLayer(context), m_barWidth(FloatingPlacement::initialBarWidth)
{
    BoardModel& board = context.board;
    for (auto signal : {&BoardModel::selectionChanged, &BoardModel::selectedEdgeIDChanged, &BoardModel::boardChanged,
                        &BoardModel::statesChanged, &BoardModel::openAskIDChanged})
        QObject::connect(&board, signal, this, [this] { syncLater(); });
    // The view moving moves the bar; it is not built again.
    for (auto signal : {&BoardModel::viewportChanged, &BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged})
        QObject::connect(&board, signal, this, [this] { place(); });
    // The interaction may be null, and then choose() answers none. Only an interaction already on
    // the board here has its phases followed.
    if (CanvasInteraction* interaction = board.interaction()) {
        for (auto signal : {&CanvasInteraction::phaseChanged, &CanvasInteraction::isEditingChanged})
            QObject::connect(interaction, signal, this, [this] { syncLater(); });
    }
    QObject::connect(&context.layout, &WindowLayout::paletteModeChanged, this, [this] { syncLater(); });
    sync();
}

// The bars are children of the view, not of this layer, so they must be deleted here. If the view
// went first, the QPointers are null and each delete does nothing.
ContextBar::~ContextBar()
{
    delete m_bar.data();
    delete m_tableBar.data();
    delete m_badge.data();
}

// Defined here because the header only forward declares ChromeBar, and QPointer needs the complete
// type to cast to it.
ChromeBar* ContextBar::bar() const { return m_bar; }

ProvenanceBadge* ContextBar::provenanceBadge() const { return m_badge; }

// The order of the tests decides: a table's cells win over an edit in progress, and a selected
// line wins over selected nodes.
ContextBar::Which ContextBar::choose(const CanvasContext& context)
{
    const BoardModel& board = context.board;
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction || !interaction->isIdle() || context.layout.paletteMode() || board.openAskID())
        return Which::none;
    // A table's cells being formatted, its own cell editor open or not.
    if (const std::optional<QUuid> table = ContextBarPlacement::tableFormatTarget(board);
        table && ChromeParts::shared().tableFormatBar && tableRangeRect(context.board, *table))
        return Which::table;
    // Must follow the table test, since an open cell editor may count as editing and would
    // otherwise hide the format bar.
    if (interaction->isEditing())
        return Which::none;
    if (const std::optional<BoardEdge> edge = EdgeBar::selectedEdge(board)) {
        // A line without a route has nowhere to put a bar, so the choice falls through to the
        // selection.
        if (interaction->route(*edge))
            return Which::edge;
    }
    if (!board.selection().isEmpty() && board.selectionBounds())
        return Which::selection;
    return Which::none;
}

void ContextBar::sync()
{
    syncDone();
    // A menu or popover of the bar may be open, with its caller below on the stack: the bar is
    // built again once it has closed.
    if ((m_bar || m_tableBar) && QApplication::activePopupWidget()) {
        // The old bar stays and the attempt repeats every 100 ms while a popup is open. The test
        // covers popups of the whole application, not just those of this bar.
        QTimer::singleShot(popupRetryMs, this, [this] { syncLater(); });
        return;
    }
    // A pick on the bar (a colour) builds it anew: the keyboard stays on the same control.
    std::optional<FocusRing::Held> held = m_bar ? FocusRing::heldIn(m_bar) : std::nullopt;
    if (!held && m_tableBar)
        held = FocusRing::heldIn(m_tableBar);
    // The focus was read above because the control that holds it dies here.
    delete m_bar.data();
    delete m_tableBar.data();
    delete m_badge.data();
    // Made before the bar is chosen and independent of it, so the badge can show even when the
    // choice is none.
    if ((m_badge = ProvenanceBadge::make(m_context.board, &m_context.view))) {
        m_badge->show();
        m_badge->raise();
    }
    // Set before place() runs, which branches on it.
    m_which = choose(m_context);
    // Passes that end with no bar count too; postponed ones do not.
    ++m_builds;
    QWidget* canvas = &m_context.view;
    switch (m_which) {
    case Which::none:
        break;
    case Which::table:
        if (const std::optional<QUuid> table = ContextBarPlacement::tableFormatTarget(m_context.board)) {
            m_tableBar = ChromeParts::shared().tableFormatBar(m_context.board, *table);
            // The factory may answer no widget; then no bar shows and the anchor is cleared below.
            if (m_tableBar) {
                // The factory takes no parent. Reparenting hides a widget, so show() has to come
                // after it.
                m_tableBar->setParent(canvas);
                m_tableBar->adjustSize();
                placeTableBar();
                m_tableBar->show();
                m_tableBar->raise();
            }
        }
        break;
    case Which::edge:
        m_bar = new EdgeBar(m_context.board, canvas);
        break;
    case Which::selection:
        m_bar = new SelectionBar(m_context.board, m_context.seams, selectionPopoverEdge(),
                                 &m_context.view.model().terminals(), canvas);
        // The bar can change width without being rebuilt; placing it again keeps it centred on the
        // selection.
        QObject::connect(m_bar, &ChromeBar::widthChanged, this, [this](int width) {
            m_barWidth = width;
            place();
        });
        break;
    }
    if (m_bar) {
        m_bar->adjustSize();
        // Only the selection bar is measured, since place() uses a fixed width for the edge bar.
        if (m_which == Which::selection)
            m_barWidth = m_bar->width();
        place();
        m_bar->show();
        m_bar->raise();
    } else if (!m_tableBar) {
        m_anchor.reset();
    }
    if (m_bar)
        FocusRing::handBack(held, m_bar);
    else if (m_tableBar)
        FocusRing::handBack(held, m_tableBar);
}

// Opens popovers on the side away from the nodes: with the bar's top at 100 and the target's at
// 150 the bar lies above, so they open on top; with the bar at 300 they open at the bottom.
Popover::Edge ContextBar::selectionPopoverEdge() const
{
    const std::optional<Rect> bounds = m_context.board.selectionBounds();
    if (!bounds)
        return Popover::Edge::bottom;
    return ContextBarPlacement::barTop(m_context.board, *bounds) <
                   ContextBarPlacement::selectionTarget(m_context.board, *bounds).minY()
               ? Popover::Edge::top
               : Popover::Edge::bottom;
}

void ContextBar::placeTableBar()
{
    BoardModel& board = m_context.board;
    const std::optional<QUuid> table = ContextBarPlacement::tableFormatTarget(board);
    const NodeState* state = table ? board.state(*table) : nullptr;
    const std::optional<Rect> range = table ? tableRangeRect(board, *table) : std::nullopt;
    if (!m_tableBar || !state || !range)
        return;
    const CanvasViewport& v = board.viewport();
    // Board to screen: with offset 40 and scale 2, x 10 becomes 60 and a width of 100 becomes 200.
    const auto screen = [&v](const Rect& r) {
        return Rect(v.offset.width + r.minX() * v.scale, v.offset.height + r.minY() * v.scale, r.width() * v.scale,
                    r.height() * v.scale);
    };
    const QSize size = m_tableBar->sizeHint().isValid() ? m_tableBar->sizeHint() : m_tableBar->size();
    const QPointF centre = ContextBarPlacement::tableFormatCentre(screen(*range), screen(state->displayFrame()),
                                                                  board.visibleScreenRect(), size.width());
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return;
    // For the table bar the anchor is the middle of the whole bar, not of its top edge, so half
    // the height is taken off below.
    m_anchor = centre;
    m_tableBar->resize(size);
    m_tableBar->move(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(centre.y() - size.height() / 2.0)));
}

void ContextBar::place()
{
    if (m_badge)
        m_badge->place(m_context.board);
    if (m_tableBar)
        placeTableBar();
    if (!m_bar)
        return;
    BoardModel& board = m_context.board;
    const Rect visible = board.visibleScreenRect();
    const CanvasViewport& v = board.viewport();
    QPointF anchor;
    if (m_which == Which::edge) {
        const std::optional<BoardEdge> edge = EdgeBar::selectedEdge(board);
        const std::optional<EdgeRoute> route = edge && board.interaction() ? board.interaction()->route(*edge) : std::nullopt;
        // Without a route the bar keeps its last position until a sync decides anew.
        if (!route)
            return;
        const Rect bounds = EdgesLayer::bounds(*route);
        anchor = {FloatingPlacement::centerX(FloatingPlacement::edgeBarWidth, bounds, visible),
                  FloatingPlacement::top(FloatingPlacement::barHeight, ContextBarPlacement::edgeTarget(board, *edge, bounds), visible)};
    } else {
        const std::optional<Rect> bounds = board.selectionBounds();
        if (!bounds)
            return;
        const double top = ContextBarPlacement::barTop(board, *bounds);
        m_popoverEdge = selectionPopoverEdge();
        // The middle of the selection in screen terms, held inside the visible area: offset 40,
        // scale 2 and midX 100 give 240 before clamping.
        anchor = {ContextBarPlacement::clampedBarX(v.offset.width + v.scale * bounds->midX(), m_barWidth, visible), top};
    }
    // A NaN or infinite coordinate has no meaningful integer for lround, so the bar stays where it
    // was.
    if (!std::isfinite(anchor.x()) || !std::isfinite(anchor.y()))
        return;
    m_anchor = anchor;
    const QSize size = m_bar->size();
    const QPoint topLeft(int(std::lround(anchor.x() - size.width() / 2.0)), int(std::lround(anchor.y())));
    if (m_bar->pos() != topLeft)
        m_bar->move(topLeft);
}

} // namespace wexly
