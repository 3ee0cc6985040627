// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"
#include "core/IdHash.h"
#include "geometry/EdgeRoute.h"
#include "table/TableMetrics.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// The pointer and keyboard state of one board's canvas: which node is edited in place,
// which gesture is under way, what the pointer hovers. Owned by its board model, which
// outlives it. Observed fields signal only real changes.
class CanvasInteraction final : public QObject {
    Q_OBJECT
public:
    // The gesture under way; the canvas keeps what each gesture carries.
    enum class Phase {
        idle,
        pointing,
        translating,
        brushing,
        resizing,
        resizingColumn,
        resizingRow,
        selectingCells,
        connecting,
        drawing,
        panning,
        movingSlideElement,
        resizingSlideElement,
    };

    // The row of an entity under the pointer.
    struct EntityHover {
        QUuid id;
        std::optional<qint64> row;
        bool keySlot = false; // over the row's key slot
        friend bool operator==(const EntityHover&, const EntityHover&) = default;
    };

    explicit CanvasInteraction(BoardModel& board);
    ~CanvasInteraction() override;

    BoardModel& board() const { return m_board; }

    // The node edited in place.
    const std::optional<QUuid>& editingID() const { return m_editingID; }
    void setEditingID(const std::optional<QUuid>& value);
    Phase phase() const { return m_phase; }
    void setPhase(Phase value);
    bool isIdle() const { return m_phase == Phase::idle; }
    const std::optional<EntityHover>& entityHover() const { return m_entityHover; }
    const std::optional<QUuid>& hoveredEdgeID() const { return m_hoveredEdgeID; }
    void setHoveredEdgeID(const std::optional<QUuid>& value);
    // Relationship edges lit by the hovered entity row, the hovered edge and the selected edge.
    const IdSet& litEdges() const { return m_litEdges; }

    // Makes `hover` the hovered entity row and lights the relationships of its column, the
    // hovered and the selected relationship, and the columns at their ends.
    void updateEntityLights(const std::optional<EntityHover>& hover);

    // Opens a node in its in-place editor, ending the edit in progress. Only notes, texts,
    // frames (their title), questions without text yet, shapes, tables and entities that
    // have a view state open; a table starts in `cell`, or the first cell.
    void beginEditing(const QUuid& id, const std::optional<TableMetrics::Cell>& cell = std::nullopt,
                      const std::optional<Point>& caret = std::nullopt);
    // Closes the in-place editor, if one is open. The cell range stays.
    void endEditing();

    // The sides an edge leaves and enters its nodes by; none when an end has no view state.
    std::optional<std::pair<EdgeRoute::Side, EdgeRoute::Side>> sides(const BoardEdge& edge) const;
    // The displayed route of an edge; none when an end has no view state, so a dangling edge
    // is neither drawn nor hit (CanvasInteractionRoutes.cpp).
    std::optional<EdgeRoute> route(const BoardEdge& edge) const;

signals:
    void editingIDChanged();
    void phaseChanged();
    void entityHoverChanged();
    void hoveredEdgeIDChanged();
    void litEdgesChanged();

private:
    BoardModel& m_board;
    std::optional<QUuid> m_editingID;
    Phase m_phase = Phase::idle;
    std::optional<EntityHover> m_entityHover;
    std::optional<QUuid> m_hoveredEdgeID;
    IdSet m_litEdges;
};

} // namespace wexly
