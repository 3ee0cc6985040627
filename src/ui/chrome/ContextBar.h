// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one floating bar that follows the selection: it chooses the edge bar of the selected
// line or the selection bar above the selected nodes (or nothing while a gesture, an in-place
// edit, the palette or an ask's question is under way), places it clear of its target inside
// the visible canvas, moves it when only the view moved, and rebuilds it at most once per turn
// of the event loop however often the board changes.

#include "ui/canvas/CanvasLayer.h"
#include "ui/design/Popover.h"

#include <QtCore/QPointer>
#include <QtCore/QPointF>

#include <optional>

class QWidget;

namespace wexly {

class ChromeBar;
class ProvenanceBadge;
struct Rect;

class ContextBar final : public CanvasLayer {
public:
    enum class Which { none, edge, selection, table };

    explicit ContextBar(const CanvasContext& context);
    ~ContextBar() override;

    void paint(QPainter&) override {}
    // Rebuilds the bar from the board.
    void sync() override;

    // The bar the board calls for now.
    static Which choose(const CanvasContext& context);
    Which which() const { return m_which; }
    ChromeBar* bar() const;
    // The table's format bar, while it shows in place of the other bars.
    QWidget* tableBar() const { return m_tableBar; }
    // The mark beside a selected node an agent placed, while it shows.
    ProvenanceBadge* provenanceBadge() const;
    // The last measured width of the selection bar (460 before the first).
    double barWidth() const { return m_barWidth; }
    // The side popovers of the bar open on.
    Popover::Edge popoverEdge() const { return m_popoverEdge; }
    // The middle of the bar's top edge, where it is placed; none without a bar.
    std::optional<QPointF> anchor() const { return m_anchor; }
    // How often the bar was built (for tests and the performance probe).
    int builds() const { return m_builds; }

private:
    void place();
    void placeTableBar();
    Popover::Edge selectionPopoverEdge() const;

    QPointer<ChromeBar> m_bar;
    QPointer<ProvenanceBadge> m_badge;
    QPointer<QWidget> m_tableBar;
    Which m_which = Which::none;
    double m_barWidth;
    Popover::Edge m_popoverEdge = Popover::Edge::bottom;
    std::optional<QPointF> m_anchor;
    int m_builds = 0;
};

} // namespace wexly
