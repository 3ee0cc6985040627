// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CanvasInteraction.h"

#include "domain/slides/Slides.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasHitIndex.h"
#include "models/board/CommentState.h"
#include "models/board/EdgeAreaIndex.h"
#include "models/board/KindIndex.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"
#include "models/board/SlideElementSource.h"
#include "services/platform/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodQueryEvent>

#include <utility>

namespace wexly {

namespace {

// The smallest drag, in screen points, that shows a slide or diagram preview.
constexpr double previewMinimum = 6;

} // namespace

// A snapshot of the values derived from the phase, the tool and what is being placed. None of them
// is stored as a field, so a setter that can affect them takes one snapshot before its change and
// has notifyPreviews compare it with the state after.
struct CanvasInteraction::Previews {
    std::optional<Rect> brush;
    std::optional<Drawing> drawing;
    std::optional<DrawingSkeleton> skeleton;
    std::optional<Rect> slide;
    std::optional<Connection> connecting;
};

// Most of the work here is wiring: changes of the board and its node states are turned into resets
// or marks on the cached indexes, and into fresh checks of isEditing. The caches themselves are
// brought up to date elsewhere, mostly when they are next read.
CanvasInteraction::CanvasInteraction(BoardModel& board)
    : m_board(board), m_boardSlideElements(SlideElementSource::of(board)),
      m_edgeAreas(std::make_unique<EdgeAreaIndex>())
{
    // States made or dropped: the edge index follows the nodes the edit added or removed at
    // its next update, and a moved state places its own edges again. A node dropped and
    // another made with its id before an update came between would keep the old one's place:
    // a second such change with no update between places every edge anew.
    connect(&board, &BoardModel::statesChanged, this, [this] {
        // If the first change notes version 7 and the next still finds 7, no update came between
        // and the index is reset; if it finds 8, only the note moves on. The note starts empty,
        // which equals no version, so the very first change does not reset.
        if (m_edgeStatesAt == m_edgeAreas->version())
            m_edgeAreas->reset();
        // Read after the reset, so that the next change is compared with the version the index has
        // from here on.
        m_edgeStatesAt = m_edgeAreas->version();
    });
    // One signal feeds both indexes: the edges at the node are placed again, and the hover buckets
    // learn which signal fired.
    connect(&stateSignals(board), &NodeStateSignals::stateChanged, this, [this](NodeState* state, int signal) {
        m_edgeAreas->touch(state->id());
        touchHitState(state->id(), signal);
    });
    // The sources of isEditing that live outside the interaction.
    connect(&board, &BoardModel::databaseFocusedChanged, this, &CanvasInteraction::refreshIsEditing);
    connect(&board.comments(), &CommentState::commentTypingChanged, this, &CanvasInteraction::refreshIsEditing);
    // The hit buckets follow the states that tell of a change and the drawing order; states made
    // or dropped with no new order after them build them anew. The marquee's go with any change.
    connect(&board, &BoardModel::boardChanged, this, [this] { m_brushBuckets.reset(); });
    // The marquee buckets are simply dropped, while the hover buckets are kept and only marked.
    // Without hover buckets there is nothing to mark, since they will be built from the current
    // states.
    connect(&board, &BoardModel::statesChanged, this, [this] {
        m_brushBuckets.reset();
        if (m_hitBuckets)
            m_hitBuckets->statesChanged = true;
    });
    // At once rather than at the next look: a node dropped and made again between two looks
    // has a new state that told nothing.
    connect(&board, &BoardModel::orderedIDsChanged, this, &CanvasInteraction::followHitOrder);
    // An edit whose node went (taken out of its frame, deleted, undone) ends with it: nothing
    // shows it any more, and a stale edit would keep the board "editing" (the start panel
    // and the menus' board items stepping aside for an editor that is gone).
    connect(&board, &BoardModel::boardChanged, this, [this] {
        // The keys of the edit are removed along with its id, or a key monitor would stay
        // installed for a node that is gone. setEditingID then refreshes isEditing as well.
        if (m_editingID && !m_board.board().node(*m_editingID)) {
            removeSlotKeys();
            setEditingID(std::nullopt);
        }
    });
    connect(&stateSignals(board), &NodeStateSignals::shownChanged, this, [this] { m_brushBuckets.reset(); });
    connect(&board, &BoardModel::statesChanged, this, [this] {
        // This runs at every change of the states, so the same state comes by many times.
        // Qt::UniqueConnection keeps it to one connection each; it works only with a member
        // function as the slot, so a lambda cannot take its place here.
        for (const QUuid& id : m_board.kindIndex().asks) {
            if (NodeState* state = m_board.state(id))
                connect(state, &NodeState::isLiveChanged, this, &CanvasInteraction::refreshIsEditing,
                        Qt::UniqueConnection);
        }
        // Needed even when no state signals anything, because a state with live input may itself
        // have been made or dropped.
        refreshIsEditing();
    });
}

// Defined here rather than in the header, where the types held by the unique pointers are only
// declared: destroying them needs their full definitions.
CanvasInteraction::~CanvasInteraction() = default;

// Like most setters below, this goes through assign(): an equal value does nothing, and the field
// is written before its signal goes out, so a handler that reads the getter sees the new value.
void CanvasInteraction::setTableHover(const std::optional<TableHover>& value) { assign(m_tableHover, value, &CanvasInteraction::tableHoverChanged); }
// Changes the tool alone and leaves the edit, the selection and whatever is being placed as they
// are; the overload with `locked` does the full switch. The snapshots are needed because the slide
// and skeleton previews exist only under the mode tool.
void CanvasInteraction::setTool(CanvasTool value) {
    const Previews before = previews();
    assign(m_tool, value, &CanvasInteraction::toolChanged);
    notifyPreviews(before);
}
void CanvasInteraction::setToolLocked(bool value) { assign(m_toolLocked, value, &CanvasInteraction::toolLockedChanged); }
void CanvasInteraction::setSpaceDown(bool value) { assign(m_spaceDown, value, &CanvasInteraction::spaceDownChanged); }
void CanvasInteraction::setHoveredID(const std::optional<QUuid>& value) { assign(m_hoveredID, value, &CanvasInteraction::hoveredIDChanged); }
void CanvasInteraction::setHoveredPort(const std::optional<EdgeRoute::Side>& value) { assign(m_hoveredPort, value, &CanvasInteraction::hoveredPortChanged); }
void CanvasInteraction::setHoveredEdgeID(const std::optional<QUuid>& value) { assign(m_hoveredEdgeID, value, &CanvasInteraction::hoveredEdgeIDChanged); }
// The edited node is one source of isEditing, so the setters of such sources refresh it after
// their own signal. Going from one edited node straight to another emits editingIDChanged alone,
// since isEditing stays true.
void CanvasInteraction::setEditingID(const std::optional<QUuid>& value) {
    assign(m_editingID, value, &CanvasInteraction::editingIDChanged);
    refreshIsEditing();
}
void CanvasInteraction::setDropTargetID(const std::optional<QUuid>& value) { assign(m_dropTargetID, value, &CanvasInteraction::dropTargetIDChanged); }
void CanvasInteraction::setInsertionLine(const std::optional<Rect>& value) { assign(m_insertionLine, value, &CanvasInteraction::insertionLineChanged); }
void CanvasInteraction::setPointer(const Pointer& value) { assign(m_pointer, value, &CanvasInteraction::pointerChanged); }
void CanvasInteraction::setFilePickerOpen(bool value) { assign(m_filePickerOpen, value, &CanvasInteraction::filePickerOpenChanged); }
void CanvasInteraction::setAttachingTo(const std::optional<QUuid>& value) { assign(m_attachingTo, value, &CanvasInteraction::attachingToChanged); }
void CanvasInteraction::setPlacingPaths(const QStringList& value) { assign(m_placingPaths, value, &CanvasInteraction::placingPathsChanged); }
void CanvasInteraction::setPlacingQuestion(const std::optional<Asks::Form>& value) { assign(m_placingQuestion, value, &CanvasInteraction::placingQuestionChanged); }
// A mode chosen or cleared in the middle of a drawing gesture can make the skeleton preview appear
// or vanish, hence the snapshot around the change.
void CanvasInteraction::setPlacingMode(const std::optional<BoardMode>& value) {
    const Previews before = previews();
    assign(m_placingMode, value, &CanvasInteraction::placingModeChanged);
    notifyPreviews(before);
}
void CanvasInteraction::setPlacingSlide(const std::optional<SlideSize>& value) {
    const Previews before = previews();
    assign(m_placingSlide, value, &CanvasInteraction::placingSlideChanged);
    notifyPreviews(before);
}
void CanvasInteraction::setModeChooserOpen(bool value) { assign(m_modeChooserOpen, value, &CanvasInteraction::modeChooserOpenChanged); }
void CanvasInteraction::setFontSizeMenuOpen(bool value) { assign(m_fontSizeMenuOpen, value, &CanvasInteraction::fontSizeMenuOpenChanged); }
void CanvasInteraction::setEditingHeader(const std::optional<HeaderHit>& value) {
    assign(m_editingHeader, value, &CanvasInteraction::editingHeaderChanged);
    refreshIsEditing();
}
void CanvasInteraction::setEditingEdgeLabel(const std::optional<QUuid>& value) {
    assign(m_editingEdgeLabel, value, &CanvasInteraction::editingEdgeLabelChanged);
    refreshIsEditing();
}
void CanvasInteraction::setCommentHoverTarget(const std::optional<QUuid>& value) { assign(m_commentHoverTarget, value, &CanvasInteraction::commentHoverTargetChanged); }
void CanvasInteraction::setEditingSlideText(const std::optional<SlideTextEdit>& value) {
    assign(m_editingSlideText, value, &CanvasInteraction::editingSlideTextChanged);
    refreshIsEditing();
}
void CanvasInteraction::setEditingNotesID(const std::optional<QUuid>& value) {
    assign(m_editingNotesID, value, &CanvasInteraction::editingNotesIDChanged);
    refreshIsEditing();
}
void CanvasInteraction::setSlideElement(const std::optional<SlideElementSelection>& value) { assign(m_slideElement, value, &CanvasInteraction::slideElementChanged); }
void CanvasInteraction::setSlideElementHover(const std::optional<SlideElementSelection>& value) { assign(m_slideElementHover, value, &CanvasInteraction::slideElementHoverChanged); }
void CanvasInteraction::setSlideElementDrag(const std::optional<SlideElementDrag>& value) { assign(m_slideElementDrag, value, &CanvasInteraction::slideElementDragChanged); }
void CanvasInteraction::setModeDrop(const std::optional<ModeDrop>& value) { assign(m_modeDrop, value, &CanvasInteraction::modeDropChanged); }
void CanvasInteraction::setPlacingPointer(const std::optional<Point>& value) { assign(m_placingPointer, value, &CanvasInteraction::placingPointerChanged); }
void CanvasInteraction::setLaneHover(const std::optional<LaneHover>& value) { assign(m_laneHover, value, &CanvasInteraction::laneHoverChanged); }
void CanvasInteraction::setTimeHover(const std::optional<TimeHover>& value) { assign(m_timeHover, value, &CanvasInteraction::timeHoverChanged); }
void CanvasInteraction::setModeReach(const std::optional<QUuid>& value) { assign(m_modeReach, value, &CanvasInteraction::modeReachChanged); }
void CanvasInteraction::setSlotKeyMonitor(const std::optional<KeyMonitor>& value) { assign(m_slotKeyMonitor, value, &CanvasInteraction::slotKeyMonitorChanged); }
void CanvasInteraction::setOptionDown(bool value) { assign(m_optionDown, value, &CanvasInteraction::optionDownChanged); }
void CanvasInteraction::setConnectingSide(const std::optional<EdgeRoute::Side>& value) { assign(m_connectingSide, value, &CanvasInteraction::connectingSideChanged); }
void CanvasInteraction::setConnectingStart(const std::optional<Point>& value) { assign(m_connectingStart, value, &CanvasInteraction::connectingStartChanged); }
void CanvasInteraction::setBrushBase(const QList<QUuid>& value) { assign(m_brushBase, value, &CanvasInteraction::brushBaseChanged); }
void CanvasInteraction::setLayoutPlan(const std::optional<IdMap<Rect>>& value) { assign(m_layoutPlan, value, &CanvasInteraction::layoutPlanChanged); }
void CanvasInteraction::setPreviewKey(const std::optional<QString>& value) { assign(m_previewKey, value, &CanvasInteraction::previewKeyChanged); }
void CanvasInteraction::setPreviewedFrames(const IdSet& value) { assign(m_previewedFrames, value, &CanvasInteraction::previewedFramesChanged); }
void CanvasInteraction::setSnapCandidates(const QList<Rect>& value) { assign(m_snapCandidates, value, &CanvasInteraction::snapCandidatesChanged); }
void CanvasInteraction::setTranslateBounds(const Rect& value) { assign(m_translateBounds, value, &CanvasInteraction::translateBoundsChanged); }
void CanvasInteraction::setTranslateDelta(Size value) { assign(m_translateDelta, value, &CanvasInteraction::translateDeltaChanged); }

void CanvasInteraction::setPlacingPreset(const std::optional<Preset>& value)
{
    // Presets are compared by name only: setting one with the name of the current one keeps the
    // stored preset and emits nothing. The optional name keeps "no preset" apart from a preset
    // whose name is empty.
    const auto name = [](const std::optional<Preset>& p) { return p ? std::optional<QString>(p->name) : std::nullopt; };
    if (name(m_placingPreset) == name(value))
        return;
    m_placingPreset = value;
    emit placingPresetChanged();
}

void CanvasInteraction::setPhase(const Phase& value)
{
    if (m_phase == value)
        return;
    // Has to come before the assignment, since the previews are read from m_phase. Going from
    // brushing to a phase without a preview emits phaseChanged first and then brushRectChanged,
    // and none of the other preview signals.
    const Previews before = previews();
    m_phase = value;
    emit phaseChanged();
    notifyPreviews(before);
}

// ---- derived

bool CanvasInteraction::isEditing() const
{
    // Worked out from all the sources at each call, so it is right even before refreshIsEditing
    // has run; m_isEditing only remembers the value last announced.
    return m_editingID || m_board.databaseFocused() || m_board.hasLiveInput() || m_editingHeader ||
           m_editingSlideText || m_editingNotesID || m_editingEdgeLabel || m_board.comments().commentTyping();
}

void CanvasInteraction::endEditingWithTheKeysMovedOn(const std::function<void()>& end)
{
    // The previous value is put back rather than false, so a nested call does not lower the flag
    // while the outer `end` is still running.
    const bool before = std::exchange(m_keysMovedOn, true);
    end();
    m_keysMovedOn = before;
}

// Called after any source changes, and speaks only when the combined answer flips. If node text
// closes while a comment is being typed, the answer stays true and no signal goes out.
void CanvasInteraction::refreshIsEditing()
{
    const bool now = isEditing();
    if (now == m_isEditing)
        return;
    m_isEditing = now;
    emit isEditingChanged();
}

std::optional<Rect> CanvasInteraction::brushRect() const
{
    // The phase keeps the press and the current point, and rect() puts them in order, so a marquee
    // dragged up or to the left still has a positive size.
    if (const auto* b = m_phase.as<Phase::Brushing>())
        return rect(b->start, b->current);
    return std::nullopt;
}

std::optional<CanvasInteraction::Drawing> CanvasInteraction::drawing() const
{
    if (const auto* d = m_phase.as<Phase::Drawing>())
        return Drawing{d->kind, rect(d->start, d->current)};
    return std::nullopt;
}

std::optional<Rect> CanvasInteraction::drawingSlide() const
{
    const auto* d = m_phase.as<Phase::Drawing>();
    // All three are needed: the mode tool, a chosen slide size and a drawing gesture. A change of
    // any one of them can therefore change this preview, which is why their setters all take
    // snapshots.
    if (m_tool != CanvasTool::mode || !m_placingSlide || !d)
        return std::nullopt;
    const Rect r = rect(d->start, d->current);
    const double s = m_board.viewport().scale;
    // The drag is in board units, so it is multiplied by the scale to compare it with screen
    // points. At scale 0.5 a drag of 10 by 4 is 5 by 2 on screen and shows nothing, while 12 by 0
    // reaches 6 and shows the slide: one long enough side is enough.
    if (r.width() * s >= previewMinimum || r.height() * s >= previewMinimum)
        return Slides::fitted(*m_placingSlide, r);
    return std::nullopt;
}

std::optional<CanvasInteraction::DrawingSkeleton> CanvasInteraction::drawingSkeleton() const
{
    const auto* d = m_phase.as<Phase::Drawing>();
    if (m_tool != CanvasTool::mode || !m_placingMode || !d)
        return std::nullopt;
    const Rect r = rect(d->start, d->current);
    const double s = m_board.viewport().scale;
    // The same threshold as for a slide, so a click that wobbles a little flashes no diagram. The
    // skeleton is picked by the size of the drag alone; its place travels beside it in the
    // rectangle.
    if (r.width() * s >= previewMinimum || r.height() * s >= previewMinimum)
        return DrawingSkeleton{ModeSkeleton::fitting(*m_placingMode, r.size), r};
    return std::nullopt;
}

std::optional<CanvasInteraction::Connection> CanvasInteraction::connecting() const
{
    if (const auto* c = m_phase.as<Phase::Connecting>())
        return Connection{c->from, c->current, c->target};
    return std::nullopt;
}

CanvasInteraction::Previews CanvasInteraction::previews() const
{
    // The values must follow the order of the fields in Previews. The marquee and the slide have
    // the same type, so swapping them would still compile and would send the wrong signals.
    return {brushRect(), drawing(), drawingSkeleton(), drawingSlide(), connecting()};
}

// Call it after the change, with the snapshot taken before it. Each preview is compared on its
// own, so a view of one is not woken by a change in another.
void CanvasInteraction::notifyPreviews(const Previews& before)
{
    const Previews after = previews();
    if (after.brush != before.brush)
        emit brushRectChanged();
    if (after.drawing != before.drawing)
        emit drawingChanged();
    if (after.skeleton != before.skeleton)
        emit drawingSkeletonChanged();
    if (after.slide != before.slide)
        emit drawingSlideChanged();
    if (after.connecting != before.connecting)
        emit connectingChanged();
}

Rect CanvasInteraction::rect(Point a, Point b)
{
    // The points may come in any order: (50, 20) and (10, 80) give the origin (10, 20) and the
    // size 40 by 60. Equal points give an empty rectangle there.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

void CanvasInteraction::withAnimation(double seconds, const std::function<void()>& change)
{
    if (animate)
        animate(seconds, change);
    else
        change();
}

Rect CanvasInteraction::screenRect(const Rect& rect) const
{
    const CanvasViewport& v = m_board.viewport();
    // The offset is in canvas points and is added after scaling. At scale 2 with an offset of (10,
    // 20), a board rectangle at (5, 5) of 30 by 40 lands at (20, 30) with a size of 60 by 80.
    return {rect.origin.x * v.scale + v.offset.width, rect.origin.y * v.scale + v.offset.height,
            rect.size.width * v.scale, rect.size.height * v.scale};
}

// ---- tools and the pointer

void CanvasInteraction::setTool(CanvasTool tool, bool locked)
{
    // The open edit ends while the old tool is still set; then the tool changes, and what belongs
    // to other tools is cleared below.
    endEditing();
    setTool(tool);
    setToolLocked(locked);
    // Only the select tool keeps the selection; any other clears both the nodes and the edge.
    if (tool != CanvasTool::select) {
        m_board.select(QList<QUuid>{});
        m_board.selectEdge(std::nullopt);
    }
    if (tool != CanvasTool::comment) {
        m_board.comments().setCommentDraft(std::nullopt);
        setCommentHoverTarget(std::nullopt);
    }
    if (tool == CanvasTool::file) {
        // With paths already waiting there is nothing to pick, so the picker is not opened. A
        // caller that brings its own files has to set the paths before this call.
        if (m_placingPaths.isEmpty())
            setFilePickerOpen(true);
    } else {
        setFilePickerOpen(false);
        setPlacingPaths({});
        setPlacingPointer(std::nullopt);
    }
    // Presets and questions are both placed with the part tool, and modes and slides with the mode
    // tool. Choosing the same tool again keeps what is waiting to be placed.
    if (tool != CanvasTool::part) {
        setPlacingPreset(std::nullopt);
        setPlacingQuestion(std::nullopt);
    }
    if (tool != CanvasTool::mode) {
        setPlacingMode(std::nullopt);
        setPlacingSlide(std::nullopt);
    }
    setModeChooserOpen(false);
    // Nothing is known here about what lies under the pointer, so with the select tool and no
    // gesture it is an arrow until the next update that brings a hit.
    updateCursor(std::nullopt);
}

void CanvasInteraction::finishTool(bool shift)
{
    // Returning here leaves the pending paths, preset, question, mode or slide in place as well,
    // so the next press can place the same thing again.
    if (m_toolLocked || shift)
        return;
    // The plain setter is used on purpose: the full switch would also end an open edit, such as
    // one on the node just created, and drop the comment draft.
    setTool(CanvasTool::select);
    setFilePickerOpen(false);
    setPlacingPaths({});
    setPlacingPointer(std::nullopt);
    setPlacingPreset(std::nullopt);
    setPlacingQuestion(std::nullopt);
    // The tool is already back at select, so any slide or skeleton preview was announced as gone
    // there, and these two calls find no preview left to change.
    setPlacingMode(std::nullopt);
    setPlacingSlide(std::nullopt);
    updateCursor(std::nullopt);
}

bool CanvasInteraction::textHasFocus()
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    // Asks the focused object itself whether it takes text input, which works for any kind of
    // object without knowing its class. sendEvent delivers at once, so the answer is in the query
    // when it returns; an object that does not answer leaves it invalid, which reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

bool CanvasInteraction::keyDown(const QString& characters)
{
    if (textHasFocus())
        return false;
    // The letters match exactly, so a capital V does not choose the select tool; the comment key
    // below takes both cases. The table is built once, at the first key that gets this far.
    static const QHash<QString, CanvasTool> tools{
        {QStringLiteral("v"), CanvasTool::select}, {QStringLiteral("h"), CanvasTool::hand},
        {QStringLiteral("n"), CanvasTool::note},   {QStringLiteral("s"), CanvasTool::shape},
        {QStringLiteral("e"), CanvasTool::table},  {QStringLiteral("t"), CanvasTool::text},
        {QStringLiteral("f"), CanvasTool::frame},  {QStringLiteral("x"), CanvasTool::connect},
    };
    if (const auto found = tools.constFind(characters); found != tools.cend()) {
        setTool(found.value(), false);
        return true;
    }
    if (characters == QLatin1String("c") || characters == QLatin1String("C")) {
        // The key works as a toggle: pressed again under the comment tool, it goes back to select.
        setTool(m_tool == CanvasTool::comment ? CanvasTool::select : CanvasTool::comment, false);
        // m_tool is the new tool by now, so this shows the comment pointer on entering and the
        // arrow on leaving, whatever updateCursor chose during the switch.
        setPointer(Pointer::of(m_tool == CanvasTool::comment ? Pointer::Kind::comment : Pointer::Kind::arrow));
        return true;
    }
    if (characters == QLatin1String("d")) {
        openFilePicker();
        return true;
    }
    if (characters == QLatin1String("m")) {
        // Only this key toggles the chooser; the tool letters close it through setTool.
        setModeChooserOpen(!m_modeChooserOpen);
        return true;
    }
    return false;
}

void CanvasInteraction::updateCursor(const std::optional<Hit>& hit)
{
    using Kind = Pointer::Kind;
    // Stays empty until something claims the pointer. The gesture is asked first, then the tool
    // and Space, and what lies under the pointer last, each step running only if the one before
    // left it empty.
    std::optional<Pointer> r;
    // A gesture under way wins over everything else, so the pointer does not flicker as a drag
    // passes over handles, ports or other nodes.
    if (m_phase.as<Phase::Translating>() || m_phase.as<Phase::Panning>())
        r = Pointer::of(Kind::closedHand);
    else if (const auto* resizing = m_phase.as<Phase::Resizing>())
        r = Pointer::resize(resizing->handle);
    else if (m_phase.as<Phase::ResizingColumn>())
        r = Pointer::resize(Handle::ofSide(EdgeRoute::Side::right));
    else if (m_phase.as<Phase::ResizingRow>())
        r = Pointer::resize(Handle::ofSide(EdgeRoute::Side::bottom));
    else if (m_phase.as<Phase::Connecting>())
        r = Pointer::of(Kind::crosshair);
    else if (const auto* d = m_phase.as<Phase::Drawing>())
        r = Pointer::of(d->kind == NodeKind::text ? Kind::text : Kind::crosshair);
    if (!r) {
        switch (m_tool) {
        case CanvasTool::text: r = Pointer::of(Kind::text); break;
        case CanvasTool::comment:
            // While a comment is being drafted the pointer is a plain arrow, and it turns back
            // once the draft is gone.
            r = Pointer::of(m_board.comments().commentDraft() ? Kind::arrow : Kind::comment);
            break;
        case CanvasTool::note:
        case CanvasTool::shape:
        case CanvasTool::frame:
        case CanvasTool::connect:
        case CanvasTool::file:
        case CanvasTool::part:
        case CanvasTool::table: r = Pointer::of(Kind::crosshair); break;
        // Tools without a case, such as select and mode, leave the choice to the hit below.
        default: break;
        }
        // Space or the hand tool replaces the pointer of any tool, but not that of a gesture,
        // since this whole block is skipped during one.
        if (m_spaceDown || m_tool == CanvasTool::hand)
            r = Pointer::of(Kind::openHand);
    }
    if (!r) {
        r = Pointer::of(Kind::arrow);
        // A hit of any other kind, like no hit at all, keeps the arrow. Column and row borders
        // borrow the resize pointers of a right and a bottom side handle, the same ones shown
        // while they are being dragged.
        if (hit) {
            if (const auto* h = hit->as<Hit::ResizeHandle>())
                r = Pointer::resize(h->handle);
            else if (hit->as<Hit::Port>())
                r = Pointer::of(Kind::crosshair);
            else if (hit->as<Hit::TableColumn>())
                r = Pointer::resize(Handle::ofSide(EdgeRoute::Side::right));
            else if (hit->as<Hit::TableRow>())
                r = Pointer::resize(Handle::ofSide(EdgeRoute::Side::bottom));
        }
    }
    // setPointer ignores an equal value, so this may run at every move of the pointer without a
    // signal each time.
    setPointer(*r);
}

// ---- handles

bool Handle::movesTop() const
{
    // In these four tests a corner, when there is one, decides alone, and the side is read only
    // without it. A top left corner thus moves the top and the left edge, while a right side
    // handle moves the right edge only.
    return corner ? (*corner == Corner::topLeft || *corner == Corner::topRight) : side == EdgeRoute::Side::top;
}

bool Handle::movesBottom() const
{
    return corner ? (*corner == Corner::bottomLeft || *corner == Corner::bottomRight)
                  : side == EdgeRoute::Side::bottom;
}

bool Handle::movesLeft() const
{
    // Left and right, like top and bottom, do not both hold for one handle, so a resize keeps the
    // opposite edge free to stay where it is.
    return corner ? (*corner == Corner::topLeft || *corner == Corner::bottomLeft) : side == EdgeRoute::Side::left;
}

bool Handle::movesRight() const
{
    return corner ? (*corner == Corner::topRight || *corner == Corner::bottomRight) : side == EdgeRoute::Side::right;
}

} // namespace wexly
