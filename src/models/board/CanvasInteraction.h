// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/BoardMode.h"
#include "domain/board/NodeKind.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/EdgeAnchors.h"
#include "domain/geometry/EdgeRoute.h"
#include "domain/slides/SlideSize.h"
#include "domain/table/TableMetrics.h"
#include "models/board/CanvasTool.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <memory>
#include <optional>
#include <vector>

class QWindow;

namespace wexly {

class BoardModel;
class EditorFocus;
class Timer;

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

    // The pointer the canvas shows.
    struct Pointer {
        enum class Kind { resize, arrow, crosshair, openHand, closedHand, text, comment, link };
        enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
        Kind kind = Kind::arrow;
        // For a resize pointer: a corner handle, or else a side handle.
        std::optional<Corner> corner;
        EdgeRoute::Side side = EdgeRoute::Side::top;
        friend bool operator==(const Pointer&, const Pointer&) = default;
    };
    // A slide text edited in place.
    struct SlideTextEdit {
        QUuid slideID;
        Point point;
        friend bool operator==(const SlideTextEdit&, const SlideTextEdit&) = default;
    };
    struct Drawing {
        NodeKind kind = NodeKind::note;
        Rect rect; // board coordinates
        friend bool operator==(const Drawing&, const Drawing&) = default;
    };
    struct DrawingSkeleton {
        ModeSkeleton skeleton;
        Rect rect; // board coordinates
        friend bool operator==(const DrawingSkeleton&, const DrawingSkeleton&) = default;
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

    // ---- observed state the canvas and its layers read
    CanvasTool tool() const { return m_tool; }
    void setTool(CanvasTool value);
    const Pointer& pointer() const { return m_pointer; }
    void setPointer(const Pointer& value);
    bool spaceDown() const { return m_spaceDown; }
    void setSpaceDown(bool value);
    const std::optional<QUuid>& hoveredID() const { return m_hoveredID; }
    void setHoveredID(const std::optional<QUuid>& value);
    // Any in-place edit is open: node text, frame header, edge label, slide text, notes, cell.
    bool isEditing() const { return m_isEditing; }
    void setIsEditing(bool value);
    bool modeChooserOpen() const { return m_modeChooserOpen; }
    void setModeChooserOpen(bool value);
    bool filePickerOpen() const { return m_filePickerOpen; }
    void setFilePickerOpen(bool value);
    const std::optional<SlideTextEdit>& editingSlideText() const { return m_editingSlideText; }
    void setEditingSlideText(const std::optional<SlideTextEdit>& value);
    // The marquee while brushing, in canvas coordinates.
    const std::optional<Rect>& brushRect() const { return m_brushRect; }
    void setBrushRect(const std::optional<Rect>& value);
    const std::optional<Drawing>& drawing() const { return m_drawing; }
    void setDrawing(const std::optional<Drawing>& value);
    const std::optional<DrawingSkeleton>& drawingSkeleton() const { return m_drawingSkeleton; }
    void setDrawingSkeleton(const std::optional<DrawingSkeleton>& value);
    // The slide being placed or drawn, fitted to the chosen size (board coordinates).
    const std::optional<Rect>& drawingSlide() const { return m_drawingSlide; }
    void setDrawingSlide(const std::optional<Rect>& value);
    const std::optional<SlideSize>& placingSlide() const { return m_placingSlide; }
    void setPlacingSlide(const std::optional<SlideSize>& value);

    // Opens a node in its in-place editor, ending the edit in progress. Only notes, texts,
    // frames (their title), questions without text yet, shapes, tables and entities that
    // have a view state open; a table starts in `cell`, or the first cell.
    void beginEditing(const QUuid& id, const std::optional<TableMetrics::Cell>& cell = std::nullopt,
                      const std::optional<Point>& caret = std::nullopt);
    // Closes the in-place editor, if one is open. The cell range stays.
    void endEditing();

    // How far each edge's ends are spread along their sides; the edges layer rewrites it on
    // every drawing pass and every route reads it. Not observed.
    const IdMap<EdgeAnchors::Offsets>& edgeAnchors() const { return m_edgeAnchors; }
    void setEdgeAnchors(IdMap<EdgeAnchors::Offsets> value) { m_edgeAnchors = std::move(value); }
    // A route given the board's edges that leave the edge's source node (the edge itself
    // among them), for callers that route many edges at once.
    std::optional<EdgeRoute> route(const BoardEdge& edge, const QList<const BoardEdge*>& sameSource) const;

    // The sides an edge leaves and enters its nodes by; none when an end has no view state.
    std::optional<std::pair<EdgeRoute::Side, EdgeRoute::Side>> sides(const BoardEdge& edge) const;
    // The displayed route of an edge; none when an end has no view state, so a dangling edge
    // is neither drawn nor hit (CanvasInteractionRoutes.cpp).
    std::optional<EdgeRoute> route(const BoardEdge& edge) const;

    // ---- what the canvas calls (CanvasInteraction.cpp)
    // A press, its drags (the first at the press point) and its release. Points are canvas
    // points and their board points.
    void mouseDown(Point screen, Point boardPoint, int clickCount, bool shift, bool option);
    void mouseDragged(Point screen, Point boardPoint, bool shift);
    void mouseUp(Point screen, Point boardPoint, bool shift);
    void hover(Point boardPoint);
    void hoverEnded();
    // The typed characters of a key press: tool letters, the file picker and the mode chooser.
    // False, doing nothing, while a text input holds the keyboard focus.
    bool keyDown(const QString& characters);
    // Return, Tab and Escape: whether the key was used.
    bool enter();
    bool tab();
    bool escape();
    // Removes the selected element of the only selected slide; whether there was one.
    bool deleteSlideElement();
    // Whether a press at this board point belongs to the open in-place editor.
    bool pressStaysInEditor(Point boardPoint) const;

    // ---- the keyboard focus (the canvas sets its focus source; null reads as no focus)
    EditorFocus* editorFocus() const { return m_editorFocus; }
    void setEditorFocus(EditorFocus* focus) { m_editorFocus = focus; }
    // An in-place editor of `window` gave up the keyboard: shortly after, the edit ends
    // unless the focus stayed in an editor of the canvas or a field over the edited node.
    void editorResigned(const QWindow* window);
    // Whether a key for `window` belongs to the in-place editor of node `id`.
    bool editorOwns(const QWindow* window, const QUuid& id) const;
    // Whether a field whose control is centred at `centre` (window coordinates) lies over
    // node `id`, 4 points of slack included.
    bool fieldEditorIsInside(Point centre, const QUuid& id) const;
    // A canvas point in window coordinates.
    Point windowPoint(Point canvasPoint) const;
    // Recomputes the pointer from the gesture, the tool and Space, without a hit.
    void refreshCursor();
    // Switches the tool; a locked tool stays after one use.
    void setTool(CanvasTool tool, bool locked);
    bool toolLocked() const { return m_toolLocked; }
    void openFilePicker();
    // During a drag of board items: whether a folder of the file tree lies under the canvas
    // point, which then becomes the board's file drop hover.
    bool updateTreeHover(Point screen);
    // Whether the Command key is held, as the canvas last saw it (plain).
    bool commandHeld = false;
    bool commandHeldForTesting = false;
    // Whether a text input holds the application's keyboard focus.
    static bool textHasFocus();

signals:
    void editingIDChanged();
    void phaseChanged();
    void entityHoverChanged();
    void hoveredEdgeIDChanged();
    void litEdgesChanged();
    void toolChanged();
    void pointerChanged();
    void spaceDownChanged();
    void hoveredIDChanged();
    void isEditingChanged();
    void modeChooserOpenChanged();
    void filePickerOpenChanged();
    void editingSlideTextChanged();
    void brushRectChanged();
    void drawingChanged();
    void drawingSkeletonChanged();
    void drawingSlideChanged();
    void placingSlideChanged();

private:
    BoardModel& m_board;
    std::optional<QUuid> m_editingID;
    Phase m_phase = Phase::idle;
    std::optional<EntityHover> m_entityHover;
    std::optional<QUuid> m_hoveredEdgeID;
    IdSet m_litEdges;
    IdMap<EdgeAnchors::Offsets> m_edgeAnchors;
    CanvasTool m_tool = CanvasTool::select;
    Pointer m_pointer;
    bool m_spaceDown = false;
    std::optional<QUuid> m_hoveredID;
    bool m_isEditing = false;
    bool m_modeChooserOpen = false;
    bool m_filePickerOpen = false;
    std::optional<SlideTextEdit> m_editingSlideText;
    std::optional<Rect> m_brushRect;
    std::optional<Drawing> m_drawing;
    std::optional<DrawingSkeleton> m_drawingSkeleton;
    std::optional<Rect> m_drawingSlide;
    std::optional<SlideSize> m_placingSlide;
    bool m_toolLocked = false;
    EditorFocus* m_editorFocus = nullptr;
    std::vector<std::unique_ptr<Timer>> m_resignChecks;
};

} // namespace wexly
