// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/asks/Asks.h"
#include "domain/board/BoardMode.h"
#include "domain/board/NodeKind.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/diagrams/DiagramDrops.h"
#include "domain/geometry/EdgeAnchors.h"
#include "domain/geometry/EdgeRoute.h"
#include "domain/geometry/Snapping.h"
#include "domain/presets/Preset.h"
#include "domain/slides/SlideSize.h"
#include "domain/table/TableMetrics.h"
#include "models/board/CanvasGesture.h"
#include "models/board/CanvasKeys.h"
#include "models/board/CanvasTool.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWindow;

namespace wexly {

class BoardModel;
class EditorFocus;
class SlideElementSource;

// The in-place editor of a slide's text while one is open: finishing commits the edit and
// closes it, later.
class SlideLiveEditing {
public:
    virtual ~SlideLiveEditing() = default;
    virtual void finish() = 0;
    // Commits the text as last read from the page at once, leaving the edit open: whatever
    // ends the window or the board next may not wait for the page to answer.
    virtual void commitNow() = 0;
};
struct CanvasViewport;
struct CanvasBrushBuckets;
struct CanvasEntityBuckets;
struct CanvasHitBuckets;
class CanvasHitIndex;
class EdgeAreaIndex;
class NodeState;
class Timer;

// The pointer and keyboard state of one board's canvas: the tool, the gesture under way,
// what the pointer hovers, what is edited in place or about to be placed, and the previews
// of a move. Owned by its board model, which outlives it; it changes the board only through
// the model's operations. Observed fields signal only real changes.
class CanvasInteraction final : public QObject {
    Q_OBJECT
public:
    using Phase = wexly::Phase;
    using Hit = wexly::Hit;
    using Handle = wexly::Handle;
    using Corner = wexly::Corner;

    // The row of an entity under the pointer.
    struct EntityHover {
        QUuid id;
        std::optional<qint64> row;
        bool keySlot = false; // over the row's key slot
        friend bool operator==(const EntityHover&, const EntityHover&) = default;
    };
    // The selected table's row and column bands under the pointer.
    struct TableHover {
        QUuid id;
        std::optional<qint64> row;
        std::optional<qint64> column;
        friend bool operator==(const TableHover&, const TableHover&) = default;
    };
    struct LaneHover {
        QUuid frame;
        LaneCell cell;
        friend bool operator==(const LaneHover&, const LaneHover&) = default;
    };
    struct TimeHover {
        QUuid frame;
        QString label;
        friend bool operator==(const TimeHover&, const TimeHover&) = default;
    };

    // The pointer the canvas shows.
    struct Pointer {
        enum class Kind { resize, arrow, crosshair, openHand, closedHand, text, comment, link };
        using Corner = wexly::Corner;
        Kind kind = Kind::arrow;
        // For a resize pointer: a corner handle, or else a side handle.
        std::optional<Corner> corner;
        EdgeRoute::Side side = EdgeRoute::Side::top;
        static Pointer of(Kind kind) { return {kind, std::nullopt, EdgeRoute::Side::top}; }
        static Pointer resize(Handle handle) { return {Kind::resize, handle.corner, handle.side}; }
        friend bool operator==(const Pointer&, const Pointer&) = default;
    };
    // A slide text edited in place.
    struct SlideTextEdit {
        QUuid slideID;
        Point point;
        friend bool operator==(const SlideTextEdit&, const SlideTextEdit&) = default;
    };
    // An element inside a slide, by its child-index path.
    struct SlideElementSelection {
        QUuid slideID;
        QList<int> path;
        friend bool operator==(const SlideElementSelection&, const SlideElementSelection&) = default;
    };
    struct SlideElementDrag {
        Point start;
        Point current;
        bool resizing = false;
        bool option = false;
        friend bool operator==(const SlideElementDrag&, const SlideElementDrag&) = default;
    };
    // Where a dragged slide element lands, in slide units: in front of the sibling at `before`
    // (after the last one without it), with the insertion line to draw; or placed freely.
    struct SlideElementDrop {
        struct Reorder {
            std::optional<QList<int>> before;
            Rect line;
            friend bool operator==(const Reorder&, const Reorder&) = default;
        };
        struct Place {
            Rect rect;
            friend bool operator==(const Place&, const Place&) = default;
        };
        std::variant<Reorder, Place> value;
        friend bool operator==(const SlideElementDrop&, const SlideElementDrop&) = default;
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
    struct Connection {
        QUuid from;
        Point point;
        std::optional<QUuid> target;
        friend bool operator==(const Connection&, const Connection&) = default;
    };
    // A port of a node: a side and its point (board coordinates).
    struct Port {
        EdgeRoute::Side side = EdgeRoute::Side::top;
        Point point;
        friend bool operator==(const Port&, const Port&) = default;
    };

    explicit CanvasInteraction(BoardModel& board);
    ~CanvasInteraction() override;

    BoardModel& board() const { return m_board; }

    // ---- observed state
    // The selected table's row and column under the pointer.
    const std::optional<TableHover>& tableHover() const { return m_tableHover; }
    void setTableHover(const std::optional<TableHover>& value);
    CanvasTool tool() const { return m_tool; }
    void setTool(CanvasTool value);
    // The tool stays after one use.
    bool toolLocked() const { return m_toolLocked; }
    void setToolLocked(bool value);
    // Space is held: a press pans.
    bool spaceDown() const { return m_spaceDown; }
    void setSpaceDown(bool value);
    // The node under the pointer.
    const std::optional<QUuid>& hoveredID() const { return m_hoveredID; }
    void setHoveredID(const std::optional<QUuid>& value);
    // The port of the hovered node under the pointer.
    const std::optional<EdgeRoute::Side>& hoveredPort() const { return m_hoveredPort; }
    void setHoveredPort(const std::optional<EdgeRoute::Side>& value);
    // The edge under the pointer.
    const std::optional<QUuid>& hoveredEdgeID() const { return m_hoveredEdgeID; }
    void setHoveredEdgeID(const std::optional<QUuid>& value);
    // The node edited in place.
    const std::optional<QUuid>& editingID() const { return m_editingID; }
    void setEditingID(const std::optional<QUuid>& value);
    // The frame the moved nodes would drop into.
    const std::optional<QUuid>& dropTargetID() const { return m_dropTargetID; }
    void setDropTargetID(const std::optional<QUuid>& value);
    // Where the first moved node lands in the drop frame's arrangement.
    const std::optional<Rect>& insertionLine() const { return m_insertionLine; }
    void setInsertionLine(const std::optional<Rect>& value);
    const Pointer& pointer() const { return m_pointer; }
    void setPointer(const Pointer& value);
    // The snap of the gesture, drawn as guides.
    const std::optional<Snapping::Result>& snap() const { return m_snap; }
    bool filePickerOpen() const { return m_filePickerOpen; }
    void setFilePickerOpen(bool value);
    // The node picked files attach to.
    const std::optional<QUuid>& attachingTo() const { return m_attachingTo; }
    void setAttachingTo(const std::optional<QUuid>& value);
    // Project paths the file tool is about to place.
    const QStringList& placingPaths() const { return m_placingPaths; }
    void setPlacingPaths(const QStringList& value);
    const std::optional<Asks::Form>& placingQuestion() const { return m_placingQuestion; }
    void setPlacingQuestion(const std::optional<Asks::Form>& value);
    const std::optional<BoardMode>& placingMode() const { return m_placingMode; }
    void setPlacingMode(const std::optional<BoardMode>& value);
    const std::optional<SlideSize>& placingSlide() const { return m_placingSlide; }
    void setPlacingSlide(const std::optional<SlideSize>& value);
    bool modeChooserOpen() const { return m_modeChooserOpen; }
    void setModeChooserOpen(bool value);
    bool fontSizeMenuOpen() const { return m_fontSizeMenuOpen; }
    void setFontSizeMenuOpen(bool value);
    // The lane, step or time title edited in place.
    const std::optional<HeaderHit>& editingHeader() const { return m_editingHeader; }
    void setEditingHeader(const std::optional<HeaderHit>& value);
    const std::optional<QUuid>& editingEdgeLabel() const { return m_editingEdgeLabel; }
    void setEditingEdgeLabel(const std::optional<QUuid>& value);
    const std::optional<QUuid>& commentHoverTarget() const { return m_commentHoverTarget; }
    void setCommentHoverTarget(const std::optional<QUuid>& value);
    const std::optional<SlideTextEdit>& editingSlideText() const { return m_editingSlideText; }
    void setEditingSlideText(const std::optional<SlideTextEdit>& value);
    const std::optional<QUuid>& editingNotesID() const { return m_editingNotesID; }
    void setEditingNotesID(const std::optional<QUuid>& value);
    const std::optional<SlideElementSelection>& slideElement() const { return m_slideElement; }
    void setSlideElement(const std::optional<SlideElementSelection>& value);
    const std::optional<SlideElementSelection>& slideElementHover() const { return m_slideElementHover; }
    void setSlideElementHover(const std::optional<SlideElementSelection>& value);
    const std::optional<SlideElementDrag>& slideElementDrag() const { return m_slideElementDrag; }
    void setSlideElementDrag(const std::optional<SlideElementDrag>& value);
    // Where the moved nodes land in a diagram.
    const std::optional<ModeDrop>& modeDrop() const { return m_modeDrop; }
    void setModeDrop(const std::optional<ModeDrop>& value);
    // The pointer while files are placed.
    const std::optional<Point>& placingPointer() const { return m_placingPointer; }
    void setPlacingPointer(const std::optional<Point>& value);
    const std::optional<LaneHover>& laneHover() const { return m_laneHover; }
    void setLaneHover(const std::optional<LaneHover>& value);
    const std::optional<TimeHover>& timeHover() const { return m_timeHover; }
    void setTimeHover(const std::optional<TimeHover>& value);
    // The diagram frame whose add controls are in reach.
    const std::optional<QUuid>& modeReach() const { return m_modeReach; }
    void setModeReach(const std::optional<QUuid>& value);
    // The one key monitor of the open structured edit.
    const std::optional<KeyMonitor>& slotKeyMonitor() const { return m_slotKeyMonitor; }
    void setSlotKeyMonitor(const std::optional<KeyMonitor>& value);
    // Alt was held at the press: a move duplicates.
    bool optionDown() const { return m_optionDown; }
    void setOptionDown(bool value);
    const std::optional<EdgeRoute::Side>& connectingSide() const { return m_connectingSide; }
    void setConnectingSide(const std::optional<EdgeRoute::Side>& value);
    const std::optional<Point>& connectingStart() const { return m_connectingStart; }
    void setConnectingStart(const std::optional<Point>& value);
    // The selection a Shift marquee adds to.
    const QList<QUuid>& brushBase() const { return m_brushBase; }
    void setBrushBase(const QList<QUuid>& value);
    const std::optional<IdMap<Rect>>& layoutPlan() const { return m_layoutPlan; }
    void setLayoutPlan(const std::optional<IdMap<Rect>>& value);
    const std::optional<QString>& previewKey() const { return m_previewKey; }
    void setPreviewKey(const std::optional<QString>& value);
    const IdSet& previewedFrames() const { return m_previewedFrames; }
    void setPreviewedFrames(const IdSet& value);
    const QList<Rect>& snapCandidates() const { return m_snapCandidates; }
    void setSnapCandidates(const QList<Rect>& value);
    const Rect& translateBounds() const { return m_translateBounds; }
    void setTranslateBounds(const Rect& value);
    Size translateDelta() const { return m_translateDelta; }
    void setTranslateDelta(Size value);
    const std::optional<EntityHover>& entityHover() const { return m_entityHover; }
    // Relationship edges lit by the hovered entity row, the hovered edge and the selected edge.
    const IdSet& litEdges() const { return m_litEdges; }
    const std::optional<Preset>& placingPreset() const { return m_placingPreset; }
    void setPlacingPreset(const std::optional<Preset>& value);
    const Phase& phase() const { return m_phase; }
    void setPhase(const Phase& value);
    bool isIdle() const { return m_phase.isIdle(); }

    // ---- plain state
    // A pressed text part of a preset: the release opens it unless the press became a drag.
    std::optional<QUuid> pendingPartEdit;
    std::optional<Point> pendingPartCaret; // window coordinates
    // After an Alt-drag duplicated: copy id to the id it was copied from.
    IdMap<QUuid> duplicateOrigins;
    std::optional<Point> lastDragScreen;
    // Whether the Command key is held, as the canvas last saw it; the override makes the
    // file-tree drop behave as if it were.
    bool commandHeld = false;
    bool commandHeldForTesting = false;
    // The canvas's snap feedback (a haptic tick) and its animation of a change; without
    // them no tick, and changes take effect at once.
    std::function<void()> snapFeedback;
    std::function<void(double seconds, const std::function<void()>& change)> animate;
    void withAnimation(double seconds, const std::function<void()>& change);

    // ---- derived
    // Any in-place edit is open: node text, a focused database, a live ask answer, a frame
    // header, slide text, notes, an edge label or a comment being typed.
    bool isEditing() const;
    // Runs `end`, which ends an edit as a key moves the keyboard on from it to another control
    // (Tab from a comment's reply field): the canvas then leaves the keys where they went.
    void endEditingWithTheKeysMovedOn(const std::function<void()>& end);
    bool keysMovedOn() const { return m_keysMovedOn; }
    // The marquee while brushing, in canvas coordinates.
    std::optional<Rect> brushRect() const;
    std::optional<Drawing> drawing() const;
    std::optional<DrawingSkeleton> drawingSkeleton() const;
    // The slide being drawn, fitted to the chosen size (board coordinates).
    std::optional<Rect> drawingSlide() const;
    std::optional<Connection> connecting() const;
    // The frame the moved nodes come from, while they move.
    std::optional<QUuid> draggingSourceFrameID() const;
    // A board rectangle in canvas points.
    Rect screenRect(const Rect& rect) const;
    // The rectangle two points span.
    static Rect rect(Point a, Point b);

    // ---- tools and the pointer (CanvasInteraction.cpp)
    // Switches the tool; a locked tool stays after one use.
    void setTool(CanvasTool tool, bool locked);
    // After a tool created something: back to the select tool unless locked or Shift.
    void finishTool(bool shift);
    // The typed characters of a key press: tool letters, the file picker and the mode chooser.
    // False, doing nothing, while a text input holds the keyboard focus.
    bool keyDown(const QString& characters);
    // Recomputes the pointer from the gesture, the tool, Space and what lies under it.
    void updateCursor(const std::optional<Hit>& hit);
    void refreshCursor() { updateCursor(std::nullopt); }
    // Whether a text input holds the application's keyboard focus.
    static bool textHasFocus();

    // ---- placing (CanvasInteractionPlacing.cpp)
    void openFilePicker();
    void closeFilePicker();
    // Files chosen in the picker: each attached to `attachingTo` as its own step.
    void attachPicked(const QStringList& paths);
    void beginPlacing(const QStringList& paths);
    void beginPlacingQuestion(Asks::Form form);
    void beginPlacingMode(BoardMode mode);
    void beginPlacingSlide(SlideSize size);

    // ---- hit testing and lookups (CanvasInteractionHits.cpp)
    // The first match of the hit chain, looked up through buckets of what lies near; and the
    // same chain as one pass over everything, which it answers exactly as.
    Hit hitTest(Point p) const;
    Hit hitTestChain(Point p) const;
    // A part of a preset card reports the whole card until the card is entered.
    QUuid partTarget(const QUuid& id) const;
    bool isEntered(const QUuid& presetFrame) const;
    static Point portPoint(EdgeRoute::Side side, const Rect& rect);
    QList<Port> ports(const NodeState& state) const;
    bool showsPorts(const NodeState& state) const;
    QList<EdgeRoute::Side> plusSides(const QUuid& id) const;
    Point plusPoint(EdgeRoute::Side side, const Rect& rect) const;
    std::optional<QUuid> connectTarget(Point p, const QUuid& source) const;
    std::optional<EntityHover> entityHit(Point p) const;
    std::optional<SlideElementSelection> slideElementHit(Point p) const;
    std::optional<TableHover> tableHit(Point p) const;
    std::optional<LaneHover> laneHit(Point p) const;
    std::optional<TimeHover> timeHit(Point p) const;
    std::optional<QUuid> modeReachHit(Point p) const;
    // The nodes a marquee over `rect` (board points) selects, in drawing order: those it
    // meets, frames only when it holds them whole, inside the frames it opens. Looked up
    // through buckets of the stored frames; BoardModel::brushHits is the pass it answers as.
    QList<QUuid> brushHits(const Rect& rect) const;
    // The topmost drawn node of any kind whose shown frame holds the board point, as a pass
    // down the drawing order finds it, through the hover's buckets.
    const NodeState* topmostAt(Point p) const;
    // The single selected node that shows resize handles.
    std::optional<QUuid> resizableSelection() const;
    std::optional<TableMetrics::Cell> tableCell(const QUuid& id, Point p) const;

    // ---- pointer input (press, drag, release and hover in their own files)
    // Points are canvas points and their board points.
    void mouseDown(Point screen, Point boardPoint, int clickCount, bool shift, bool option);
    void mouseDragged(Point screen, Point boardPoint, bool shift);
    void mouseUp(Point screen, Point boardPoint, bool shift);
    void hover(std::optional<Point> boardPoint);
    void hoverEnded();
    // Abandons the gesture under way; nothing is committed.
    void cancel();
    // Makes `hover` the hovered entity row and lights the relationships of its column, the
    // hovered and the selected relationship, and the columns at their ends.
    void updateEntityLights(const std::optional<EntityHover>& hover);

    // ---- snapping, drops and the file tree (CanvasInteractionDrag.cpp)
    void prepareSnap(const IdSet& excluding);
    void setSnap(const std::optional<Snapping::Result>& result);
    void updateDropTarget(const QUuid& primary, const IdSet& dragged);
    void clearDropTarget(const IdSet& dragged);
    IdMap<Rect> preview(const BoardNode& frame, const IdSet& excluding, const QList<BoardNode>& insert,
                        std::optional<qint64> at);
    void resetPreview(const QUuid& frame, const IdSet& excluding);
    static qint64 insertionIndex(const BoardNode& frame, const QList<BoardNode>& siblings, Point point);
    // During a drag of board items: whether a folder of the file tree lies under the canvas
    // point, which then becomes the board's file drop hover.
    bool updateTreeHover(Point screen);
    void endTreeHover();
    // Follows the Command key during a move (the canvas calls modifiersChanged on a change).
    void watchCommandKey();
    void modifiersChanged(bool command);

    // ---- editing (CanvasInteractionEditing.cpp)
    // Opens a node in its in-place editor, ending the edit in progress. Only notes, texts,
    // frames (their title), questions without text yet, shapes, tables and entities that
    // have a view state open; a table starts in `cell`, or the first cell.
    void beginEditing(const QUuid& id, const std::optional<TableMetrics::Cell>& cell = std::nullopt,
                      const std::optional<Point>& caret = std::nullopt);
    // Closes the in-place editor, if one is open. The cell range stays.
    void endEditing();
    void finishSlideEditing();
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

    // ---- key monitors (CanvasInteractionKeys.cpp)
    void installSlotKeys(const QUuid& id);
    void installTableKeys(const QUuid& id);
    void installEntityKeys(const QUuid& id);
    void installModeKeys(const QUuid& id);
    void installCellKeys(const QUuid& id);
    void removeSlotKeys();
    // What the active monitor makes of a key press in `window`.
    KeyDecision decideKey(const QWindow* window, const KeyPress& press) const;
    // Carries a key press through the active monitor; whether the key is consumed.
    bool monitorKey(const QWindow* window, const KeyPress& press);

    // ---- slide elements (CanvasInteractionSlideElements.cpp)
    // Where the element being moved would land now; none without a move far enough to drop.
    std::optional<SlideElementDrop> slideElementDrop() const;
    // The releases of an element's move and of its right edge (`width` its width at the
    // press): each commits through the slide's elements and ends the drag.
    void finishSlideElementDrag();
    void finishSlideElementResize(double width);
    // The boxes and changes of slide elements; the board's own unless a source is set.
    SlideElementSource& slideElements() const;
    void setSlideElementSource(SlideElementSource* source) { m_slideElementSource = source; }
    // The open live editor of a slide's text; none while no editor is open.
    SlideLiveEditing* liveSlideEditor() const { return m_liveSlideEditor; }
    void setLiveSlideEditor(SlideLiveEditing* editor) { m_liveSlideEditor = editor; }

    // ---- edge routes (CanvasInteractionRoutes.cpp)
    // How far each edge's ends are spread along their sides; the edges layer rewrites it on
    // every drawing pass and every route reads it. Not observed.
    const IdMap<EdgeAnchors::Offsets>& edgeAnchors() const { return m_edgeAnchors; }
    void setEdgeAnchors(IdMap<EdgeAnchors::Offsets> value);
    // A route given the board's edges that leave the edge's source node (the edge itself
    // among them), for callers that route many edges at once.
    std::optional<EdgeRoute> route(const BoardEdge& edge, const QList<const BoardEdge*>& sameSource) const;
    // The same at another viewport than the board's (at the board's scale with no offset, the
    // route in board coordinates times the scale: one route serves every pan).
    std::optional<EdgeRoute> route(const BoardEdge& edge, const QList<const BoardEdge*>& sameSource,
                                   const CanvasViewport& at) const;
    // The sides an edge leaves and enters its nodes by; none when an end has no view state.
    std::optional<std::pair<EdgeRoute::Side, EdgeRoute::Side>> sides(const BoardEdge& edge) const;
    // The displayed route of an edge; none when an end has no view state, so a dangling edge
    // is neither drawn nor hit.
    std::optional<EdgeRoute> route(const BoardEdge& edge) const;
    // The board's edges by the board area they may cover at any zoom, followed through edits
    // and moves: the hover's edge hits and the edges layer read the one index. Brought up to
    // the board by its update().
    EdgeAreaIndex& edgeAreas() const { return *m_edgeAreas; }
    // The same route with every edge and entity looked at, which `route` answers exactly as.
    std::optional<EdgeRoute> routeByPass(const BoardEdge& edge) const;
    // The elbow of a relationship between two entities, in canvas points (of `at`, or the
    // board's viewport); none for other edges. The marks at its ends and the entities in its
    // way come through buckets unless `indexed` is false.
    std::optional<EdgeRoute> entityRoute(const BoardEdge& edge, const NodeState& a, const NodeState& b,
                                         const Rect& ra, const Rect& rb, bool indexed = true,
                                         const CanvasViewport* at = nullptr) const;

signals:
    void phaseChanged();
    void entityHoverChanged();
    void litEdgesChanged();
    void placingPresetChanged();
    void isEditingChanged();
    void brushRectChanged();
    void drawingChanged();
    void drawingSkeletonChanged();
    void drawingSlideChanged();
    void connectingChanged();
    void tableHoverChanged();
    void toolChanged();
    void toolLockedChanged();
    void spaceDownChanged();
    void hoveredIDChanged();
    void hoveredPortChanged();
    void hoveredEdgeIDChanged();
    void editingIDChanged();
    void dropTargetIDChanged();
    void insertionLineChanged();
    void pointerChanged();
    void snapChanged();
    void filePickerOpenChanged();
    void attachingToChanged();
    void placingPathsChanged();
    void placingQuestionChanged();
    void placingModeChanged();
    void placingSlideChanged();
    void modeChooserOpenChanged();
    void fontSizeMenuOpenChanged();
    void editingHeaderChanged();
    void editingEdgeLabelChanged();
    void commentHoverTargetChanged();
    void editingSlideTextChanged();
    void editingNotesIDChanged();
    void slideElementChanged();
    void slideElementHoverChanged();
    void slideElementDragChanged();
    void modeDropChanged();
    void placingPointerChanged();
    void laneHoverChanged();
    void timeHoverChanged();
    void modeReachChanged();
    void slotKeyMonitorChanged();
    void optionDownChanged();
    void connectingSideChanged();
    void connectingStartChanged();
    void brushBaseChanged();
    void layoutPlanChanged();
    void previewKeyChanged();
    void previewedFramesChanged();
    void snapCandidatesChanged();
    void translateBoundsChanged();
    void translateDeltaChanged();

private:
    template <typename T, typename Signal> void assign(T& field, const T& value, Signal signal)
    {
        if (field == value)
            return;
        field = value;
        emit(this->*signal)();
    }
    struct Previews;
    Previews previews() const;
    void notifyPreviews(const Previews& before);
    void refreshIsEditing();
    void installMonitor(KeyMonitor::Kind kind, const QUuid& id);
    void runKeyAction(const KeyMonitor& monitor, const KeyDecision& decision);
    bool snappingEnabled() const;
    double snapThreshold() const;
    void beginMove(Point screen, Point boardPoint, bool shift, const Phase::Pointing& pointing);
    void pressNode(Point screen, Point p, int clickCount, bool shift, const Hit& hit, const QUuid& id);
    void releaseMove(const Phase::Translating& move);
    void releaseDrawing(const Phase::Drawing& drawing, bool shift);
    void glideBack(const IdSet& ids);
    Hit hitTest(Point p, bool indexed) const;
    const CanvasHitBuckets& hitBuckets() const;
    // Lists the states told of since the last look where they show now.
    void followHitStates() const;
    // A state's `signal` fired: a change of what it shows is listed at the next look.
    void touchHitState(const QUuid& id, int signal);
    // Moves the kept places to a new drawing order, and the nodes it added or dropped.
    void followHitOrder();
    // The topmost edge within the hit reach of `screen` (the board point `p` on screen).
    std::optional<QUuid> edgeHit(Point p, Point screen, bool indexed) const;
    const CanvasBrushBuckets& brushBuckets() const;
    const CanvasEntityBuckets& entityBuckets() const;
    std::optional<EdgeRoute> routeWith(const BoardEdge& edge, const QList<const BoardEdge*>& sameSource,
                                       bool indexed, const CanvasViewport& viewport) const;

    BoardModel& m_board;
    Phase m_phase;
    std::optional<EntityHover> m_entityHover;
    IdSet m_litEdges;
    std::optional<Preset> m_placingPreset;
    bool m_isEditing = false;
    bool m_keysMovedOn = false;
    IdMap<EdgeAnchors::Offsets> m_edgeAnchors;
    EditorFocus* m_editorFocus = nullptr;
    std::unique_ptr<SlideElementSource> m_boardSlideElements;
    SlideElementSource* m_slideElementSource = nullptr;
    SlideLiveEditing* m_liveSlideEditor = nullptr;
    std::vector<std::unique_ptr<Timer>> m_resignChecks;
    bool m_watchingCommand = false;
    mutable std::unique_ptr<CanvasHitBuckets> m_hitBuckets;
    std::unique_ptr<EdgeAreaIndex> m_edgeAreas;
    // The edge index's version at the last change of the states made; none before one.
    std::optional<quint64> m_edgeStatesAt;
    mutable std::unique_ptr<CanvasBrushBuckets> m_brushBuckets;
    mutable std::unique_ptr<CanvasEntityBuckets> m_entityBuckets;
    // The quick-add sides of nodes, for a board version and edge count.
    mutable std::pair<std::pair<qint64, qsizetype>, IdMap<QList<EdgeRoute::Side>>> m_quickAddMemo{{-1, -1}, {}};
    // The places of the frames in the board's nodes, for the board version and node count.
    std::pair<std::pair<qint64, qsizetype>, QList<qsizetype>> m_dropFrames{{-1, -1}, {}};
    bool m_diagramEdges = false; // the board has flow or hierarchy edges
    std::optional<TableHover> m_tableHover;
    CanvasTool m_tool = CanvasTool::select;
    bool m_toolLocked = false;
    bool m_spaceDown = false;
    std::optional<QUuid> m_hoveredID;
    std::optional<EdgeRoute::Side> m_hoveredPort;
    std::optional<QUuid> m_hoveredEdgeID;
    std::optional<QUuid> m_editingID;
    std::optional<QUuid> m_dropTargetID;
    std::optional<Rect> m_insertionLine;
    Pointer m_pointer;
    std::optional<Snapping::Result> m_snap;
    bool m_filePickerOpen = false;
    std::optional<QUuid> m_attachingTo;
    QStringList m_placingPaths;
    std::optional<Asks::Form> m_placingQuestion;
    std::optional<BoardMode> m_placingMode;
    std::optional<SlideSize> m_placingSlide;
    bool m_modeChooserOpen = false;
    bool m_fontSizeMenuOpen = false;
    std::optional<HeaderHit> m_editingHeader;
    std::optional<QUuid> m_editingEdgeLabel;
    std::optional<QUuid> m_commentHoverTarget;
    std::optional<SlideTextEdit> m_editingSlideText;
    std::optional<QUuid> m_editingNotesID;
    std::optional<SlideElementSelection> m_slideElement;
    std::optional<SlideElementSelection> m_slideElementHover;
    std::optional<SlideElementDrag> m_slideElementDrag;
    std::optional<ModeDrop> m_modeDrop;
    std::optional<Point> m_placingPointer;
    std::optional<LaneHover> m_laneHover;
    std::optional<TimeHover> m_timeHover;
    std::optional<QUuid> m_modeReach;
    std::optional<KeyMonitor> m_slotKeyMonitor;
    bool m_optionDown = false;
    std::optional<EdgeRoute::Side> m_connectingSide;
    std::optional<Point> m_connectingStart;
    QList<QUuid> m_brushBase;
    std::optional<IdMap<Rect>> m_layoutPlan;
    std::optional<QString> m_previewKey;
    IdSet m_previewedFrames;
    QList<Rect> m_snapCandidates;
    Rect m_translateBounds;
    Size m_translateDelta;
};

} // namespace wexly
