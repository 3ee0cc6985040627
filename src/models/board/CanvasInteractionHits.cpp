// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/asks/Asks.h"
#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/content/EntityMetrics.h"
#include "domain/content/FrameLabel.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Slides.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelFrames.h"
#include "models/board/SlideElementSource.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/CanvasHitIndex.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/EdgeAreaIndex.h"
#include "models/board/KindIndex.h"
#include "models/board/NodeState.h"

#include <QtCore/QMetaMethod>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

using Side = EdgeRoute::Side;

// A frame a marquee goes into when it does not hold it whole: not a preset card or part.
bool opensToMarquee(const BoardNode& node)
{
    // brushHits treats the two kinds differently. A frame that passes here must lie wholly inside
    // the marquee to be hit and otherwise only lets the marquee through to its children. Anything
    // else is hit as soon as it is touched.
    return node.kind == NodeKind::frame && !node.preset() && !node.role();
}

// A marquee over more cells than this looks at every node instead.
constexpr double marqueeCells = 1024;

// Reaches in screen points are divided by the viewport scale before they meet board coordinates,
// so a target keeps its size on screen: 10 points are 20 board units at scale 0.5.
constexpr double cornerReach = 10;   // screen points around a corner handle
constexpr double sideReach = 6;      // screen points around a side handle
constexpr double portReach = 11.2;   // screen points around a port
constexpr double portInset = 3;      // screen points inside the edge that still hit a port
constexpr double tableLineReach = 4; // screen points around a table border
constexpr double edgeReach = 6;      // screen points around an edge
// A 100 x 50 node at scale 0.5 is 50 x 25 on screen, so a press inside it skips the resize handles
// and goes on to the node. The handles still answer from outside its box.
constexpr double smallHandles = 30;  // below this many screen points inside a node wins
constexpr double portsMinimum = 28;  // screen points of the smaller side that carry ports
constexpr double plusScale = 0.35;   // below this zoom no quick-add buttons
constexpr double plusDistance = 13;  // screen points from the side to a "+"
constexpr double connectReach = 8;   // screen points around a connection target
constexpr double entitySideReach = 14;
// In board units, unlike the reach above it: entityHit compares it with the pointer's offset
// without dividing by the scale.
constexpr double keySlotWidth = 26;
constexpr double tableHoverReach = 28;
constexpr double modeReachDistance = 64;

// Keeps the divisor off zero when a reach is turned into board units: at scale 0.001 a reach of 8
// becomes 800, not 8000.
double minScale(double scale) { return std::max(scale, 0.01); }

// Negative insets push every side outwards, so the width and the height each gain twice `by`.
Rect grown(const Rect& r, double by) { return r.insetBy(-by, -by); }

// Used to choose the innermost of several frames around a point: the smallest one wins.
double area(const Rect& r) { return r.width() * r.height(); }

// The index of an offset in consecutive sizes.
std::optional<qint64> bandIndex(const QList<double>& sizes, double offset)
{
    // Bands are half open. With sizes 30 and 50, offset 30 falls in band 1, while 80 and any
    // negative offset fall in none. A band of size zero can never be found.
    double start = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (start <= offset && offset < start + sizes.at(i))
            return i;
        start += sizes.at(i);
    }
    return std::nullopt;
}

} // namespace

// ---- the hit chain

void CanvasInteraction::setEdgeAnchors(IdMap<EdgeAnchors::Offsets> value)
{
    if (value == m_edgeAnchors)
        return;
    m_edgeAnchors = std::move(value);
}

namespace {

// The box of a slot not listed in the cells: an id without a state.
const Rect unlisted{std::nan(""), std::nan(""), 0, 0};

// `frame` must be the kind under which the slot is listed now. A caller that changes the kind has
// to take the slot out of the old cells before it overwrites isFrame.
CanvasHitIndex& cellsOf(CanvasHitBuckets& b, bool frame) { return frame ? b.frameCells : b.nodes; }

} // namespace

// Builds the buckets at the first look and keeps them up to date afterwards. A slot indexes
// places, boxes, isFrame and isSlide; a place indexes order. Both are equal after a build but
// drift apart once followHitOrder moves ids, so always go from slot to place before reading order.
const CanvasHitBuckets& CanvasInteraction::hitBuckets() const
{
    // This flag says the states changed in a way that cannot be followed id by id, so everything
    // is listed again below.
    if (m_hitBuckets && m_hitBuckets->statesChanged)
        m_hitBuckets.reset();
    if (m_hitBuckets) {
        // The touched ids have to be worked in before the buckets are handed out, or a lookup
        // would still use the old boxes.
        followHitStates();
        return *m_hitBuckets;
    }
    auto buckets = std::make_unique<CanvasHitBuckets>();
    CanvasHitBuckets& b = *buckets;
    b.order = m_board.orderedIDs();
    const qsizetype count = b.order.size();
    b.places.reserve(count);
    b.boxes.reserve(count);
    b.isFrame.reserve(count);
    b.isSlide.reserve(count);
    b.slotOf.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QUuid& id = b.order.at(i);
        const NodeState* state = m_board.state(id);
        const bool frame = state && state->node().kind == NodeKind::frame;
        const bool slide = frame && isSlide(state->node());
        // An id without a state still takes a slot, so that slot and place stay the same number
        // throughout the build.
        const Rect box = state ? state->displayFrame() : unlisted;
        if (frame)
            b.frames.append(id);
        if (slide)
            b.slides.append(id);
        // The cells store the slot, not the id or the place, so a later change of order leaves
        // them as they are.
        cellsOf(b, frame).add(i, box);
        b.places.append(qint32(i));
        b.boxes.append(box);
        b.isFrame.append(frame);
        b.isSlide.append(slide);
        // The topmost copy answers a hover; a repeated id cannot be followed by id.
        if (b.slotOf.contains(id))
            b.followable = false;
        b.slotOf.insert(id, qint32(i));
    }
    m_hitBuckets = std::move(buckets);
    return *m_hitBuckets;
}

// Works the touched ids into the existing buckets. Boxes are moved one by one, while the frame and
// slide lists are only marked stale and rebuilt once at the end. Needs m_hitBuckets to be set.
void CanvasInteraction::followHitStates() const
{
    CanvasHitBuckets& b = *m_hitBuckets;
    for (const IdKey& key : std::as_const(b.touched)) {
        const qint32 slot = b.slotOf.value(key, -1);
        if (slot < 0)
            continue; // not drawn: no hover finds it
        const NodeState* state = m_board.state(key);
        // A state that has gone counts as no frame and gets the unlisted box, so its slot leaves
        // the place where it was listed.
        const bool frame = state && state->node().kind == NodeKind::frame;
        const bool slide = frame && isSlide(state->node());
        const Rect box = state ? state->displayFrame() : unlisted;
        // Checked before the early exit below, because a frame can become a slide, or stop being
        // one, without changing its box.
        if (slide != b.isSlide.at(slot)) {
            b.isSlide[slot] = slide;
            b.framesStale = true;
        }
        if (frame == b.isFrame.at(slot) && box == b.boxes.at(slot))
            continue;
        if (frame == b.isFrame.at(slot)) {
            // The old box tells the cells where the slot is listed, which is why boxes[slot] is
            // overwritten only at the end of the loop.
            cellsOf(b, frame).move(slot, b.boxes.at(slot), box);
        } else {
            // The kinds differ here, so `!frame` is the kind the slot was listed under.
            cellsOf(b, !frame).remove(slot, b.boxes.at(slot));
            cellsOf(b, frame).add(slot, box);
            b.isFrame[slot] = frame;
            b.framesStale = true;
        }
        b.boxes[slot] = box;
    }
    // Ids that are not drawn are dropped here too. If one enters the order later, followHitOrder
    // touches it again.
    b.touched.clear();
    if (!b.framesStale)
        return;
    // The frames' and slides' places after an edit that moved one among them or made one.
    QList<std::pair<qint32, bool>> places; // with whether it is a slide
    // Free slots carry place -1 and are passed over. Slots are no longer in drawing order once
    // they have been reused, hence the sort by place.
    for (qsizetype slot = 0; slot < b.places.size(); ++slot) {
        if (b.isFrame.at(slot) && b.places.at(slot) >= 0)
            places.append({b.places.at(slot), b.isSlide.at(slot)});
    }
    std::sort(places.begin(), places.end());
    b.frames.clear();
    b.slides.clear();
    b.frames.reserve(places.size());
    for (const auto& [place, slide] : std::as_const(places)) {
        // The place leads back to the id through order, so order and places must already agree
        // when this runs.
        b.frames.append(b.order.at(place));
        if (slide)
            b.slides.append(b.order.at(place));
    }
    b.framesStale = false;
}

// Only notes the id; the work waits for the next hitBuckets call. A node that moves many times
// between two looks is therefore updated once.
void CanvasInteraction::touchHitState(const QUuid& id, int signal)
{
    // The method indexes are looked up once and kept. Signals outside this list do not touch the
    // buckets, so a new signal that changes a node's kind or displayed box has to be added here.
    static const int shown[] = {QMetaMethod::fromSignal(&NodeState::nodeChanged).methodIndex(),
                                QMetaMethod::fromSignal(&NodeState::dragOffsetChanged).methodIndex(),
                                QMetaMethod::fromSignal(&NodeState::previewFrameChanged).methodIndex()};
    if (m_hitBuckets && std::find(std::begin(shown), std::end(shown), signal) != std::end(shown))
        m_hitBuckets->touched.insert(id);
}

// Brings the buckets from the old drawing order to the new one without listing every node again.
// Ids keep their slots and only their places change. Wherever the change cannot be followed, the
// buckets are dropped and the next hitBuckets call builds them anew.
void CanvasInteraction::followHitOrder()
{
    // The brush buckets hold a place for each drawn id, so a change of order makes them wrong even
    // when there are no hit buckets.
    m_brushBuckets.reset();
    if (!m_hitBuckets)
        return;
    CanvasHitBuckets& b = *m_hitBuckets;
    const QList<QUuid>& now = m_board.orderedIDs();
    const QList<QUuid> old = b.order;
    // With a repeated id, slotOf knows just one of its slots, so the others could not be found
    // again.
    if (!b.followable) {
        m_hitBuckets.reset();
        return;
    }
    // The stretch that changed, between what the order kept at its start and its end.
    const qsizetype common = std::min(old.size(), now.size());
    // `start` counts the ids both orders share at the front. Equal orders are used up here, which
    // leaves an empty stretch.
    qsizetype start = 0;
    while (start < common && old.at(start) == now.at(start))
        ++start;
    // Counting stops at common - start, so the kept end can never overlap the kept beginning.
    qsizetype kept = 0;
    while (kept < common - start && old.at(old.size() - 1 - kept) == now.at(now.size() - 1 - kept))
        ++kept;
    // Going from A B C D to A X B C D gives start 1, kept 3, oldEnd 1 and newEnd 2: nothing
    // leaves, X enters, and the three ids behind it move up by one.
    const qsizetype oldEnd = old.size() - kept, newEnd = now.size() - kept;
    IdSet entering;
    entering.reserve(newEnd - start);
    for (qsizetype j = start; j < newEnd; ++j)
        entering.insert(now.at(j));
    // A set drops repeats, so fewer ids than places means that one occurs twice.
    if (entering.size() != newEnd - start) {
        m_hitBuckets.reset(); // an id twice in the new order
        return;
    }
    // First the ids that leave: those in the old stretch but not in the new one. Ids in both keep
    // their slot and box.
    for (qsizetype i = start; i < oldEnd; ++i) {
        const QUuid& id = old.at(i);
        if (entering.contains(id))
            continue;
        const qint32 slot = b.slotOf.value(id, -1);
        if (slot < 0) {
            m_hitBuckets.reset();
            return;
        }
        b.slotOf.remove(id);
        // Must come before the resets below, since removing needs the kind and the box under which
        // the slot is listed.
        cellsOf(b, b.isFrame.at(slot)).remove(slot, b.boxes.at(slot));
        // Read before isFrame is cleared, otherwise a removed frame would stay in the frame list.
        b.framesStale = b.framesStale || b.isFrame.at(slot);
        b.places[slot] = -1;
        b.boxes[slot] = unlisted;
        b.isFrame[slot] = false;
        b.isSlide[slot] = false;
        // The slot is handed out again to a later id, so the lists do not grow with every deletion
        // and insertion.
        b.free.append(slot);
    }
    // What follows the stretch moves with its change of length, and what stays in it is
    // placed again below; a pass over the places, not a lookup of every id.
    constexpr qint32 inStretch = -2;
    // Can be negative: removing two ids from the stretch moves everything behind it down by two.
    const qint32 shift = qint32(newEnd - oldEnd);
    // Free slots hold -1, which is below both bounds, so they pass through unchanged.
    for (qint32& place : b.places) {
        if (place >= oldEnd)
            place += shift;
        else if (place >= start)
            place = inStretch;
    }
    // Now the new stretch is placed. An id either has a slot from the old stretch, marked
    // inStretch, or is new and gets one.
    for (qsizetype j = start; j < newEnd; ++j) {
        const QUuid& id = now.at(j);
        qint32 slot = b.slotOf.value(id, -1);
        if (slot < 0) {
            // A new node: listed from its state at the next look.
            if (b.free.isEmpty()) {
                // The new slot is the next free index, so these four lists must grow together.
                slot = qint32(b.places.size());
                b.places.append(-1);
                b.boxes.append(unlisted);
                b.isFrame.append(false);
                b.isSlide.append(false);
            } else {
                // A reused slot was already reset when its id left, so it looks the same as a
                // fresh one.
                slot = b.free.takeLast();
            }
            b.slotOf.insert(id, slot);
            // Until followHitStates runs, the slot has the unlisted box and counts as no frame.
            // That pass gives it its real box and kind.
            b.touched.insert(id);
        } else if (b.places.at(slot) != inStretch) {
            m_hitBuckets.reset(); // it was also outside the stretch: twice in the new order
            return;
        }
        b.places[slot] = qint32(j);
        // A frame that stayed in the stretch may have changed its rank among the frames. Frames
        // behind the stretch shift together and keep theirs, so they need no rebuild.
        b.framesStale = b.framesStale || b.isFrame.at(slot);
    }
    b.order = now;
    // The buckets match the new order now. A flag left set would make the next hitBuckets call
    // throw this work away.
    b.statesChanged = false;
}

// `p` and `screen` are the same pointer in board and in screen coordinates. Both ways end in the
// same distance test on the routed edge; the index only cuts down how many edges are routed.
std::optional<QUuid> CanvasInteraction::edgeHit(Point p, Point screen, bool indexed) const
{
    const QList<BoardEdge>& edges = m_board.board().edges;
    if (!indexed) {
        // Walks backwards, so of two edges within reach the later one in the board's list wins.
        for (qsizetype i = edges.size() - 1; i >= 0; --i) {
            const std::optional<EdgeRoute> r = route(edges.at(i));
            if (r && r->distance(screen) <= edgeReach)
                return edges.at(i).id;
        }
        return std::nullopt;
    }
    // The index is in board points and holds at every zoom: the reach is grown in screen points
    // at the query, and only the few edges that may pass that near are routed.
    EdgeAreaIndex& areas = *m_edgeAreas;
    // The index has to be brought up to the board before it is asked, since what it returns are
    // positions in the board's edge list.
    areas.update(m_board);
    const double s = m_board.viewport().scale;
    // One point more than the real reach, so that rounding does not lose an edge at the limit. At
    // scale 0.5 this is 14 board units, a query box 28 wide; the distance test below is exact.
    const double reach = (edgeReach + 1) / s;
    const QList<qsizetype> near = areas.routesNear(Rect{p.x - reach, p.y - reach, 2 * reach, 2 * reach}, s);
    // Taking the last entry first matches the full pass only while routesNear lists the edges in
    // ascending order.
    for (qsizetype k = near.size() - 1; k >= 0; --k) {
        const qsizetype i = near.at(k);
        if (i >= edges.size())
            continue;
        const BoardEdge& edge = edges.at(i);
        // A right-angled route reads the edges leaving its source, in the board's order.
        QList<const BoardEdge*> siblings;
        if (edge.routeStyle() == EdgeRouteStyle::orthogonal) {
            // The list at a node also holds edges that arrive there, hence the test on `from`
            // below.
            for (qsizetype j : areas.at(edge.from)) {
                const BoardEdge* sibling = j < edges.size() ? &edges.at(j) : nullptr;
                // A loop is listed at its node twice, side by side.
                if (sibling && sibling->from == edge.from && (siblings.isEmpty() || siblings.last() != sibling))
                    siblings.append(sibling);
            }
        }
        // For the other route styles `siblings` is empty.
        const std::optional<EdgeRoute> r = route(edge, siblings);
        if (r && r->distance(screen) <= edgeReach)
            return edge.id;
    }
    return std::nullopt;
}

// Built from the model's nodes and kept until the drawing order changes or the buckets are
// otherwise reset. `plain` records whether ids and parents are regular enough for the short way in
// brushHits; when it is false, the cells are not used.
const CanvasBrushBuckets& CanvasInteraction::brushBuckets() const
{
    if (m_brushBuckets)
        return *m_brushBuckets;
    auto buckets = std::make_unique<CanvasBrushBuckets>();
    const Board& board = m_board.board();
    IdSet seen;
    for (qsizetype i = 0; i < board.nodes.size(); ++i) {
        const BoardNode& node = board.nodes.at(i);
        // Stored under the position in board.nodes, with the model's frame instead of the
        // displayed one, which is also what brushHits compares.
        buckets->nodes.add(i, node.frame);
        if (seen.contains(node.id))
            buckets->plain = false;
        seen.insert(node.id);
    }
    // Every parent chain must end at a node without a parent: missing parents and loops
    // take the pass over everything.
    IdSet ending;
    // Climbs from each node towards its root. `ending` holds the ids already known to reach one,
    // so a shared part of a chain is climbed just once.
    for (qsizetype i = 0; i < board.nodes.size() && buckets->plain; ++i) {
        QList<QUuid> chain;
        IdSet onChain;
        const BoardNode* n = &board.nodes.at(i);
        while (n && !ending.contains(n->id)) {
            // Meeting an id again on the same climb means the parents form a loop. Without this
            // test the climb would not end.
            if (onChain.contains(n->id)) {
                n = nullptr;
                break;
            }
            chain.append(n->id);
            onChain.insert(n->id);
            if (!n->parent)
                break;
            // Null when the parent is not on the board, which ends the climb as a failure.
            n = board.node(*n->parent);
        }
        // The climb ends with a node when it reached a root or an id known to end, and with null
        // after a loop or an absent parent.
        if (!n) {
            buckets->plain = false;
            break;
        }
        for (const QUuid& id : std::as_const(chain))
            ending.insert(id);
    }
    const QList<QUuid>& ordered = m_board.orderedIDs();
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // An id drawn twice has no single place to sort by, so it also rules out the short way.
        if (buckets->drawn.contains(ordered.at(i)))
            buckets->plain = false;
        buckets->drawn.insert(ordered.at(i), i);
    }
    m_brushBuckets = std::move(buckets);
    return *m_brushBuckets;
}

// Finds the nodes a marquee selects, in drawing order. With a marquee from 0 to 100 both ways, a
// free frame from 50 to 200 is only entered, and its child from 60 to 90 is hit. If the marquee
// held the frame whole, the frame would be hit and its child left out.
QList<QUuid> CanvasInteraction::brushHits(const Rect& rect) const
{
    const CanvasBrushBuckets& buckets = brushBuckets();
    // Without a value, because the buckets are not plain or the marquee covers too many cells, the
    // board does the whole search itself.
    const std::optional<QList<qsizetype>> near =
        buckets.plain ? buckets.nodes.meeting(rect, marqueeCells) : std::nullopt;
    if (!near)
        return m_board.brushHits(rect);
    const Board& board = m_board.board();
    // The marquee goes into a frame only when it touches it without holding it whole; a frame held
    // whole is selected as one piece.
    const auto entered = [&](const BoardNode& node) {
        return opensToMarquee(node) && rect.intersects(node.frame) && !rect.contains(node.frame);
    };
    // Whether the walk down from the nodes without a parent enters the frame `id`, kept per
    // id so that deep nesting is walked once.
    IdMap<bool> opened;
    // Climbs to a root or to an ancestor already decided, then settles the chain from the top down
    // and keeps each answer.
    const auto opens = [&](const QUuid& id) {
        QList<const BoardNode*> chain;
        // A root has nothing above it that could shut the marquee out, so the walk starts as open.
        bool above = true;
        for (const BoardNode* n = board.node(id); n;) {
            chain.append(n);
            if (!n->parent)
                break;
            if (const auto known = opened.constFind(*n->parent); known != opened.constEnd()) {
                above = *known;
                break;
            }
            n = board.node(*n->parent);
        }
        // The chain was gathered from the bottom up, so it is read backwards. One frame that is
        // not entered closes everything below it.
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            above = above && entered(*chain.at(i));
            opened.insert(chain.at(i)->id, above);
        }
        return opened.value(id);
    };
    IdSet hits;
    for (qsizetype i : *near) {
        const BoardNode& node = board.nodes.at(i);
        // The cells are coarser than the marquee, so each candidate is tested again against its
        // own frame.
        if (hits.contains(node.id) || !rect.intersects(node.frame))
            continue;
        // A frame that is touched but not held whole is not selected itself; its children are
        // judged on their own.
        if (opensToMarquee(node) && !rect.contains(node.frame))
            continue;
        // Every ancestor has to be entered, not just the parent: a child of a card or of a frame
        // held whole is left to that ancestor.
        if (!node.parent || opens(*node.parent))
            hits.insert(node.id);
    }
    QList<std::pair<qsizetype, QUuid>> placed;
    for (const IdKey& id : hits) {
        // Nodes that are not in the drawing order are left out here.
        if (const auto at = buckets.drawn.constFind(id); at != buckets.drawn.constEnd())
            placed.append({*at, id});
    }
    // The set has no order of its own, so the drawing order is restored from the places.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QUuid> result;
    result.reserve(placed.size());
    for (const auto& [at, id] : placed)
        result.append(id);
    return result;
}

// Frames count here like any other node, unlike in step 5 of hitTest. Both cell sets are searched
// and the highest place wins.
const NodeState* CanvasInteraction::topmostAt(Point p) const
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return nullptr;
    const QList<QUuid>& ordered = m_board.orderedIDs();
    const CanvasHitBuckets& buckets = hitBuckets();
    qsizetype top = -1;
    const NodeState* found = nullptr;
    const auto look = [&](qsizetype slot) {
        const qsizetype i = buckets.places.at(slot);
        // Places at or below the best one are skipped before the state is looked up. Since `top`
        // starts at -1, this also drops free slots.
        if (i <= top || i >= ordered.size())
            return;
        const NodeState* state = m_board.state(ordered.at(i));
        if (state && state->displayFrame().contains(p)) {
            top = i;
            found = state;
        }
    };
    for (const qsizetype slot : buckets.nodes.near(p))
        look(slot);
    // `top` carries over from the nodes, so a frame wins only if it is drawn above the node found.
    for (const qsizetype slot : buckets.frameCells.near(p))
        look(slot);
    return found;
}

Hit CanvasInteraction::hitTest(Point p) const { return hitTest(p, true); }

// Takes the same steps as hitTest, but walks all nodes and edges instead of asking the indexes.
Hit CanvasInteraction::hitTestChain(Point p) const { return hitTest(p, false); }

// The steps stand in order of priority and the first match returns. Changing their order changes
// what a press does: handles beat nodes, nodes beat edges, and edges beat frame titles.
Hit CanvasInteraction::hitTest(Point p, bool indexed) const
{
    const double s = m_board.viewport().scale;
    // Written as a negation so that a scale that is not a number is refused too. The divisions by
    // `s` below rely on this test.
    if (!(s > 0) || !std::isfinite(p.x) || !std::isfinite(p.y))
        return Hit::none();
    // Handles, ports and boxes are compared in board units with `p`; edges and titles are compared
    // in screen points with `P`.
    const Point P = m_board.viewport().toScreen(p);
    const std::optional<QUuid> sel = resizableSelection();
    const NodeState* selState = sel ? m_board.state(*sel) : nullptr;
    bool small = false;
    if (selState) {
        const Rect screen = screenRect(selState->displayFrame());
        small = std::min(screen.width(), screen.height()) < smallHandles;
    }

    // 1. Corner handles.
    if (selState && !selState->node().hasPreset()) {
        // Nodes with a preset have no corner handles; step 4 leaves them the left and right sides.
        const Rect r = selState->displayFrame();
        const double t = cornerReach / s;
        if (!(small && r.contains(p))) {
            const std::pair<Corner, Point> corners[] = {{Corner::topLeft, {r.minX(), r.minY()}},
                                                        {Corner::topRight, {r.maxX(), r.minY()}},
                                                        {Corner::bottomLeft, {r.minX(), r.maxY()}},
                                                        {Corner::bottomRight, {r.maxX(), r.maxY()}}};
            for (const auto& [corner, c] : corners) {
                // The reach is a square around the corner, and when several corners are in reach
                // the first one in the list wins.
                if (std::abs(p.x - c.x) <= t && std::abs(p.y - c.y) <= t)
                    return Hit::resizeHandle(*sel, Handle::ofCorner(corner));
            }
        }
    }

    // 2. Ports and quick-add buttons.
    if (m_tool == CanvasTool::select || m_tool == CanvasTool::connect) {
        // The hovered node comes first and offers ports as well as \"+\" buttons. A selected node
        // that is not hovered offers only its \"+\" buttons.
        QList<QUuid> candidates;
        if (m_hoveredID)
            candidates.append(*m_hoveredID);
        if (m_board.selection().size() == 1) {
            const QUuid only = m_board.selection().first();
            if (only != m_hoveredID && !plusSides(only).isEmpty())
                candidates.append(only);
        }
        for (const QUuid& id : candidates) {
            const NodeState* state = m_board.state(id);
            if (!state || state->isEditing() || (state->node().kind == NodeKind::table && state->editingCell()) ||
                !showsPorts(*state))
                continue;
            const QList<Side> plus = plusSides(id);
            const Rect r = state->displayFrame();
            for (const Port& port : ports(*state)) {
                const bool isPlus = plus.contains(port.side);
                if (id != m_hoveredID && !isPlus)
                    continue;
                // A side with a \"+\" is hit at the button outside the node, not on the side
                // itself.
                const Point q = isPlus ? plusPoint(port.side, r) : port.point;
                if (std::hypot(p.x - q.x, p.y - q.y) > portReach / s)
                    continue;
                // Deeper inside the edge the press belongs to the node, although the circle around
                // the port reaches further in.
                if (!isPlus && r.insetBy(portInset / s, portInset / s).contains(p))
                    continue;
                // The \"+\" lies 13 points out with a reach of 11.2, so its circle begins 1.8
                // points from the side, within the 6 points of the side handle. On a resizable
                // selection that strip is left to step 4.
                if (isPlus && id == sel) {
                    double outside = 0;
                    switch (port.side) {
                    case Side::top: outside = r.minY() - p.y; break;
                    case Side::right: outside = p.x - r.maxX(); break;
                    case Side::bottom: outside = p.y - r.maxY(); break;
                    case Side::left: outside = r.minX() - p.x; break;
                    }
                    if (outside <= sideReach / s)
                        continue;
                }
                return Hit::port(id, port.side);
            }
        }
    }

    // 3. Table borders.
    if (m_board.selection().size() == 1) {
        const QUuid id = m_board.selection().first();
        const NodeState* state = m_board.state(id);
        if (state && state->node().kind == NodeKind::table) {
            const Rect r = state->displayFrame();
            const double t = tableLineReach / s;
            // Widened only to the left and right, so the row test below has to check the table's
            // real width again.
            if (r.insetBy(-t, 0).contains(p)) {
                const JSONObject& props = state->node().props;
                // Sizes from a running preview come first, so that the borders are hit where they
                // are shown.
                const QList<double> widths = state->previewWidths().value_or(TableMetrics::columnWidths(props, r.width()));
                double x = r.minX();
                // Stops before the last column, whose right border is the table's own side and is
                // left to step 4. Widths 40 and 60 give a single border, at 40.
                for (qsizetype j = 0; j + 1 < widths.size(); ++j) {
                    x += widths.at(j);
                    if (std::abs(p.x - x) <= t)
                        return Hit::tableColumn(id, j);
                }
                const QList<double> heights = state->previewHeights().value_or(TableMetrics::rowHeights(props, widths));
                double y = r.minY();
                for (qsizetype i = 0; i < heights.size(); ++i) {
                    y += heights.at(i);
                    // The last row's lower border is left out in the same way. Columns were tested
                    // first, so a column wins where two borders cross.
                    if (std::abs(p.y - y) <= t && r.minX() <= p.x && p.x <= r.maxX() && i + 1 < heights.size())
                        return Hit::tableRow(id, i);
                }
            }
        }
    }

    // 4. Side handles.
    if (selState) {
        const Rect r = selState->displayFrame();
        const double v = sideReach / s;
        if (!(small && r.contains(p)) && grown(r, v).contains(p)) {
            // Leaves out the reach at both ends, so a side handle does not answer around the
            // corners.
            const bool between = r.minY() + v < p.y && p.y < r.maxY() - v;
            if (std::abs(p.x - r.minX()) <= v && between)
                return Hit::resizeHandle(*sel, Handle::ofSide(Side::left));
            if (std::abs(p.x - r.maxX()) <= v && between)
                return Hit::resizeHandle(*sel, Handle::ofSide(Side::right));
            // A node with a preset can be dragged only by its left and right sides.
            if (!selState->node().hasPreset()) {
                const bool across = r.minX() + v < p.x && p.x < r.maxX() - v;
                if (std::abs(p.y - r.minY()) <= v && across)
                    return Hit::resizeHandle(*sel, Handle::ofSide(Side::top));
                if (std::abs(p.y - r.maxY()) <= v && across)
                    return Hit::resizeHandle(*sel, Handle::ofSide(Side::bottom));
            }
        }
    }

    // 5. The topmost node that is not a frame.
    const QList<QUuid>& ordered = m_board.orderedIDs();
    // Null for the full pass, which every branch on `buckets` below then follows.
    const CanvasHitBuckets* buckets = indexed ? &hitBuckets() : nullptr;
    const auto nodeAt = [&](qsizetype i) -> const NodeState* {
        const NodeState* state = m_board.state(ordered.at(i));
        if (!state || state->node().kind == NodeKind::frame || !state->displayFrame().contains(p))
            return nullptr;
        return state;
    };
    if (buckets) {
        qsizetype top = -1;
        // Slots come in no useful order, so all of them near the point are looked at and the
        // highest place is kept.
        for (qsizetype slot : buckets->nodes.near(p)) {
            const qsizetype i = buckets->places.at(slot);
            if (i > top && i < ordered.size() && nodeAt(i))
                top = i;
        }
        if (top >= 0)
            return Hit::node(partTarget(ordered.at(top)));
    } else {
        for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
            if (nodeAt(i))
                return Hit::node(partTarget(ordered.at(i)));
        }
    }

    // 6. Edges.
    if (m_tool == CanvasTool::select) {
        // With any other tool edges are passed over and the frame beneath them can answer.
        if (const std::optional<QUuid> edge = edgeHit(p, P, indexed))
            return Hit::edge(*edge);
    }

    // 7. Frame titles.
    QList<const NodeState*> frames;
    // Groups and parts of a preset are dropped here, so they have no title or notes band and
    // cannot be the innermost frame.
    const auto takeFrame = [&](const QUuid& id) {
        const NodeState* state = m_board.state(id);
        if (state && state->node().kind == NodeKind::frame && !state->node().isGroup() &&
            !state->node().isPresetPart())
            frames.append(state);
    };
    // Near the point: the frames whose title may hold it or that hold it, and every slide for
    // its notes band below; in drawing order, as the steps below read them.
    std::optional<QList<qsizetype>> nearFrames;
    if (buckets) {
        // A title lies along its frame's top edge, from its left end and no wider than the frame or
        // the narrowest title, and no taller than at full scale: the frame's top left corner lies
        // within that reach of the pointer, or the pointer above its top edge.
        const Rect most = FrameLabel::screenRect(std::numeric_limits<double>::max(), Rect{0, 0, 0, 0}, 1);
        // The title's reach is turned round to find the corner: if it spans from min to max past
        // the corner, the corner lies between P - max and P - min. One screen point is added on
        // each side.
        const Point from = m_board.viewport().toBoard({P.x - most.maxX() - 1, P.y - most.maxY() - 1});
        const Point to = m_board.viewport().toBoard({P.x - most.minX() + 1, P.y - most.minY() + 1});
        // Gives no value when the area covers too many cells, for instance far zoomed out; then
        // every frame is taken from the list.
        nearFrames = buckets->frameCells.meeting(Rect{from.x, from.y, to.x - from.x, to.y - from.y}, marqueeCells);
    }
    if (nearFrames) {
        QList<qint32> places;
        places.reserve(nearFrames->size() + buckets->slides.size());
        for (qsizetype slot : std::as_const(*nearFrames))
            places.append(buckets->places.at(slot));
        for (const QUuid& id : buckets->slides)
            places.append(buckets->places.at(buckets->slotOf.value(id)));
        // A slide near the pointer is in the list twice. Sorting brings the copies together for
        // removal and also restores the drawing order.
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        for (qint32 place : std::as_const(places))
            takeFrame(buckets->order.at(place));
    } else if (buckets) {
        for (const QUuid& id : buckets->frames)
            takeFrame(id);
    } else {
        for (const QUuid& id : ordered)
            takeFrame(id);
    }
    // Backwards through the drawing order, so the title on top wins.
    for (qsizetype i = frames.size() - 1; i >= 0; --i) {
        const BoardNode& node = frames.at(i)->node();
        if (!LayoutEngine::hasLabel(node))
            continue;
        // Measured in screen points, hence the test against `P` and not `p`.
        const Rect label = FrameLabel::screenRect(node, screenRect(frames.at(i)->displayFrame()),
                                                  FrameLabel::scale(node, s));
        if (label.contains(P))
            return Hit::frameLabel(node.id);
    }

    // 8. Speaker-notes bands.
    for (qsizetype i = frames.size() - 1; i >= 0; --i) {
        const BoardNode& node = frames.at(i)->node();
        if (!isSlide(node) || !showsNotes(m_board.board(), node.id))
            continue;
        const Rect frame = node.frame;
        const Rect display = frames.at(i)->displayFrame();
        // The first 12 units under the slide stay free and the height is cut by as much, so the
        // end stays put: with the slide's bottom at 400 and a notes band of 100, this runs from
        // 412 to 500.
        const Rect band{frame.minX(), frame.maxY() + 12, frame.width(), Slides::notesBand(node) - 12};
        // The band comes from the model's frame and is shifted to where the slide is displayed, so
        // it follows a slide being dragged.
        if (band.offsetBy(display.minX() - frame.minX(), display.minY() - frame.minY()).contains(p))
            return Hit::node(node.id);
    }

    // 9. The innermost frame.
    const NodeState* inner = nullptr;
    for (const NodeState* state : frames) {
        const Rect r = state->displayFrame();
        // Strictly smaller, so of two frames with equal areas the one drawn first is kept.
        if (r.contains(p) && (!inner || area(r) < area(inner->displayFrame())))
            inner = state;
    }
    if (inner)
        return Hit::node(partTarget(inner->node().id));
    return Hit::none();
}

// A part answers as its whole preset frame until that frame is entered. The first press therefore
// selects the card, and a later one reaches the part.
QUuid CanvasInteraction::partTarget(const QUuid& id) const
{
    const std::optional<QUuid> frame = presetFrame(m_board, id);
    if (!frame || isEntered(*frame))
        return id;
    return *frame;
}

// Entered means that the frame is the only selected item or that something inside it is being
// edited.
bool CanvasInteraction::isEntered(const QUuid& presetFrame) const
{
    const QList<QUuid>& selection = m_board.selection();
    if (selection.size() == 1 && selection.first() == presetFrame)
        return true;
    return isEditingInside(m_board, presetFrame);
}

// ---- ports and connection targets

Point CanvasInteraction::portPoint(Side side, const Rect& rect) { return EdgeRoute::anchor(side, rect, 0, 0); }

// An entity has ports only on its left and right, at the height of the hovered row; other nodes
// have one on each side.
QList<CanvasInteraction::Port> CanvasInteraction::ports(const NodeState& state) const
{
    const Rect rect = state.displayFrame();
    const BoardNode& node = state.node();
    if (node.kind == NodeKind::entity) {
        std::optional<QString> column;
        if (m_entityHover && m_entityHover->id == node.id && m_entityHover->row) {
            const QList<EntityColumn> columns = EntityMetrics::columns(node.props);
            // The hovered row was noted earlier and the columns may have changed since, so the
            // index is checked first. Without a column, anchorY gets none.
            if (*m_entityHover->row >= 0 && *m_entityHover->row < columns.size())
                column = columns.at(*m_entityHover->row).name;
        }
        const double y = EntityMetrics::anchorY(column, node.props, rect);
        return {{Side::left, {rect.minX(), y}}, {Side::right, {rect.maxX(), y}}};
    }
    QList<Port> result;
    for (Side side : {Side::top, Side::right, Side::bottom, Side::left})
        result.append({side, portPoint(side, rect)});
    return result;
}

bool CanvasInteraction::showsPorts(const NodeState& state) const
{
    const Rect screen = screenRect(state.displayFrame());
    // The smaller side decides: a 100 x 40 node at scale 0.5 is 50 x 20 on screen and shows no
    // ports.
    return std::min(screen.width(), screen.height()) >= portsMinimum;
}

QList<EdgeRoute::Side> CanvasInteraction::plusSides(const QUuid& id) const
{
    // This and the size test come before the memo, because they depend on the zoom and the memo
    // does not.
    if (m_board.viewport().scale < plusScale)
        return {};
    const NodeState* state = m_board.state(id);
    if (!state || !showsPorts(*state))
        return {};
    // The sides depend on the board alone (a pass over its edges), so they are kept per version.
    const Board& board = m_board.board();
    if (m_quickAddMemo.first != std::pair(board.version, board.edges.size())) {
        m_quickAddMemo.first = {board.version, board.edges.size()};
        m_quickAddMemo.second.clear();
    }
    // An empty list is kept as an answer too, so a node without free sides is not worked out
    // again.
    if (const auto found = m_quickAddMemo.second.constFind(id); found != m_quickAddMemo.second.cend())
        return *found;
    QList<Side> sides;
    for (const QuickAddHandle& handle : quickAddSides(board, id))
        sides.append(handle.side);
    m_quickAddMemo.second.insert(id, sides);
    return sides;
}

Point CanvasInteraction::plusPoint(Side side, const Rect& rect) const
{
    const Point p = portPoint(side, rect);
    // Keeps the distance on screen constant: 26 board units at scale 0.5.
    const double d = plusDistance / minScale(m_board.viewport().scale);
    switch (side) {
    case Side::top: return {p.x, p.y - d};
    case Side::right: return {p.x + d, p.y};
    case Side::bottom: return {p.x, p.y + d};
    case Side::left: return {p.x - d, p.y};
    }
    return p;
}

// Looks for something to connect to in two passes: first the topmost node that is not a frame,
// then the smallest frame around the point. A node thus wins over the frame it lies in.
std::optional<QUuid> CanvasInteraction::connectTarget(Point p, const QUuid& source) const
{
    const Board& board = m_board.board();
    const double r = connectReach / minScale(m_board.viewport().scale);
    const QList<QUuid>& ordered = m_board.orderedIDs();
    for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
        const QUuid& id = ordered.at(i);
        if (id == source)
            continue;
        const NodeState* state = m_board.state(id);
        if (!state || state->node().kind == NodeKind::frame)
            continue;
        QUuid candidate = id;
        // Remembers the ids passed on the way up, so parents that form a loop cannot keep the
        // climb going.
        IdSet seen{id};
        for (std::optional<QUuid> up = state->node().parent; up && !seen.contains(*up);) {
            seen.insert(*up);
            const BoardNode* ancestor = board.node(*up);
            if (!ancestor)
                break;
            if (ancestor->hasPreset()) {
                // The nearest ancestor with a preset stands in for its part, so the connection
                // goes to the card as a whole.
                candidate = ancestor->id;
                break;
            }
            up = ancestor->parent;
        }
        // Catches the parts of the source's own card, whose ids differ from the source.
        if (candidate == source)
            continue;
        // The part's own box is tested, even when its card is what gets returned.
        if (grown(state->displayFrame(), r).contains(p))
            return candidate;
    }
    // Frames around the source are no targets, or any drag that starts inside a frame would offer
    // that same frame.
    IdSet ancestors;
    if (const BoardNode* node = board.node(source)) {
        for (std::optional<QUuid> up = node->parent; up && !ancestors.contains(*up);) {
            ancestors.insert(*up);
            const BoardNode* ancestor = board.node(*up);
            up = ancestor ? ancestor->parent : std::nullopt;
        }
    }
    const NodeState* best = nullptr;
    for (const QUuid& id : ordered) {
        if (id == source || ancestors.contains(id))
            continue;
        const NodeState* state = m_board.state(id);
        if (!state || state->node().kind != NodeKind::frame || state->node().isPresetPart())
            continue;
        const Rect frame = state->displayFrame();
        // The reach widens what counts as a hit, but the areas compared are those of the frames
        // themselves.
        if (grown(frame, r).contains(p) && (!best || area(frame) < area(best->displayFrame())))
            best = state;
    }
    if (best)
        return best->node().id;
    return std::nullopt;
}

std::optional<CanvasInteraction::EntityHover> CanvasInteraction::entityHit(Point p) const
{
    // The margin to the left and right, where the ports are, still counts as the entity: 28 board
    // units at scale 0.5.
    const double side = entitySideReach / minScale(m_board.viewport().scale);
    const QList<QUuid>& ordered = m_board.orderedIDs();
    const auto entityAt = [&](qsizetype i) -> const NodeState* {
        const NodeState* state = m_board.state(ordered.at(i));
        if (!state || state->node().kind != NodeKind::entity || !state->displayFrame().insetBy(-side, 0).contains(p))
            return nullptr;
        return state;
    };
    // The buckets near the point, across the side margins one cell at a time.
    const CanvasHitBuckets& buckets = hitBuckets();
    qsizetype top = -1;
    // At scale 0.1 the margin is 140, so the columns looked at lie at -140, -12, 116 and 140 from
    // the pointer. The cap makes the last look fall exactly on the right margin.
    for (double x = p.x - side;; x = std::min(x + 128, p.x + side)) {
        for (qsizetype slot : buckets.nodes.near({x, p.y})) {
            const qsizetype i = buckets.places.at(slot);
            if (i > top && i < ordered.size() && entityAt(i))
                top = i;
        }
        if (!(x < p.x + side))
            break;
    }
    if (top < 0)
        return std::nullopt;
    // Not null: `top` is only set to places for which entityAt has just found a state.
    const NodeState& state = *entityAt(top);
    const Rect rect = state.displayFrame();
    const std::optional<qsizetype> row = EntityMetrics::row(p.y, rect, entityRows(state).size());
    // Needs a row under the pointer and the first 26 units inside the box; the margin left of the
    // box does not count.
    const bool keySlot = row && rect.minX() <= p.x && p.x - rect.minX() < keySlotWidth;
    return EntityHover{ordered.at(top), row ? std::optional<qint64>(*row) : std::nullopt, keySlot};
}

// ---- hover lookups

std::optional<CanvasInteraction::SlideElementSelection> CanvasInteraction::slideElementHit(Point p) const
{
    // Elements answer only inside the one selected slide, and not while its text is being edited.
    if (m_editingSlideText || m_board.selection().size() != 1)
        return std::nullopt;
    const BoardNode* node = m_board.board().node(m_board.selection().first());
    if (!node || !isSlide(*node) || !slideHTML(*node) || !node->frame.contains(p))
        return std::nullopt;
    if (const std::optional<SlideBlock> box = slideElements().block(p, node->id))
        return SlideElementSelection{node->id, box->path};
    return std::nullopt;
}

std::optional<CanvasInteraction::TableHover> CanvasInteraction::tableHit(Point p) const
{
    if (m_board.selection().size() != 1)
        return std::nullopt;
    const QUuid id = m_board.selection().first();
    const NodeState* state = m_board.state(id);
    if (!state || state->node().kind != NodeKind::table)
        return std::nullopt;
    const Rect rect = state->displayFrame();
    // The hover also holds around the table. There the row or the column may be empty: left of the
    // table a row is found but no column.
    if (!grown(rect, tableHoverReach / minScale(m_board.viewport().scale)).contains(p))
        return std::nullopt;
    const QList<double> widths = TableMetrics::columnWidths(state->node().props, rect.width());
    // Row heights depend on the column widths, so the widths are worked out first.
    const QList<double> heights = TableMetrics::rowHeights(state->node().props, widths);
    return TableHover{id, bandIndex(heights, p.y - rect.minY()), bandIndex(widths, p.x - rect.minX())};
}

std::optional<CanvasInteraction::LaneHover> CanvasInteraction::laneHit(Point p) const
{
    const Board& board = m_board.board();
    for (const QUuid& id : m_board.kindIndex().bands) {
        const BoardNode* found = board.node(id);
        if (!found)
            continue;
        const BoardNode& node = *found;
        if (node.kind != NodeKind::frame || mode(node) != BoardMode::swimlane || !node.frame.contains(p))
            continue;
        // The first swimlane that holds the point decides. If it has no cell there, the search
        // ends without trying another.
        if (std::optional<LaneCell> cell = laneCell(board, node, p, IdSet{}))
            return LaneHover{node.id, *cell};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CanvasInteraction::TimeHover> CanvasInteraction::timeHit(Point p) const
{
    const Board& board = m_board.board();
    for (const QUuid& id : m_board.kindIndex().bands) {
        const BoardNode* found = board.node(id);
        if (!found)
            continue;
        const BoardNode& node = *found;
        if (node.kind != NodeKind::frame || mode(node) != BoardMode::timeline || !node.frame.contains(p))
            continue;
        // A timeline running down has bands across its width: the band holding y answers.
        const bool vertical = timelineIsVertical(node);
        for (const TimePointColumn& column : timelineColumns(board, node)) {
            // Both ends count, so a point on the border between two bands goes to the one listed
            // first.
            const bool inside = vertical ? column.rect.minY() <= p.y && p.y <= column.rect.maxY()
                                         : column.rect.minX() <= p.x && p.x <= column.rect.maxX();
            if (inside)
                return TimeHover{node.id, column.label};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QUuid> CanvasInteraction::modeReachHit(Point p) const
{
    // 64 screen points around the frame, so one can be found before the pointer is over it: 128
    // board units at scale 0.5.
    const double reach = modeReachDistance / minScale(m_board.viewport().scale);
    const BoardNode* best = nullptr;
    const Board& board = m_board.board();
    for (const QUuid& id : m_board.kindIndex().modes) {
        const BoardNode* found = board.node(id);
        if (!found)
            continue;
        const BoardNode& node = *found;
        if (!mode(node) || !grown(node.frame, reach).contains(p))
            continue;
        // Compares the frames without the added reach; the smallest wins, and of equal ones the
        // first in the index.
        if (!best || area(node.frame) < area(best->frame))
            best = &node;
    }
    if (best)
        return best->id;
    return std::nullopt;
}

// Gives the single selected node if it may be resized. hitTest takes both corner and side handles
// from this answer, so a node refused here has neither.
std::optional<QUuid> CanvasInteraction::resizableSelection() const
{
    if (m_board.selection().size() != 1)
        return std::nullopt;
    const QUuid id = m_board.selection().first();
    const NodeState* state = m_board.state(id);
    if (!state || state->isEditing())
        return std::nullopt;
    const BoardNode& node = state->node();
    if (node.kind == NodeKind::table && state->editingCell())
        return std::nullopt;
    if (node.kind == NodeKind::question && Asks::isComment(node.props))
        return std::nullopt;
    // A frame that lays out its children can be resized only if it has a preset or a slide size.
    if (node.kind == NodeKind::frame && node.layout() != FrameLayout::free && !node.hasPreset() && !slideSize(node))
        return std::nullopt;
    if (node.parent) {
        // Inside a frame with such a layout the children cannot be resized. A parent without a
        // state does not stand in the way.
        if (const NodeState* parent = m_board.state(*node.parent); parent && parent->node().layout() != FrameLayout::free)
            return std::nullopt;
    }
    return id;
}

std::optional<TableMetrics::Cell> CanvasInteraction::tableCell(const QUuid& id, Point p) const
{
    const NodeState* state = m_board.state(id);
    if (!state || state->node().kind != NodeKind::table)
        return std::nullopt;
    const Rect frame = state->displayFrame();
    // The point is passed relative to the table's top left corner, with the displayed width that
    // the columns have to fill.
    return TableMetrics::cell({p.x - frame.minX(), p.y - frame.minY()}, state->node().props, frame.width());
}

} // namespace wexly
