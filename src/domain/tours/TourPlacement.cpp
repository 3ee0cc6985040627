// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourPlacement.h"

#include "domain/content/EntityMetrics.h"
#include "domain/tours/TourGesture.h"

#include <algorithm>
#include <cmath>

namespace wexly::TourPlacement {

namespace {

// Computes where the camera and the card go for a tour stop. On the board side targetRect() and
// pointer() resolve ids to shown frames; on the screen side cameraArea() sets aside room for the
// card and flight() fits a target into that room. cardSpot() places the card around the target's
// hole, and dock() turns a dropped card into a side and top that cardSpot() accepts again. The
// functions keep no state, so equal inputs give equal places as long as the `shown` callback
// answers alike.
constexpr double pointerColumnX = 0.62;
constexpr double pointerTargetDrop = 24;
constexpr double cameraInsetX = 40;
constexpr double cameraInsetY = 60;
constexpr double cameraMargin = 24;
constexpr double foldedTop = 100;
constexpr double foldedBottom = 130;
constexpr double cardBesideSpace = 72;
constexpr double besideBottom = 130;
constexpr double smallestArea = 200;
constexpr double centredLift = 40;

void unite(std::optional<Rect>& into, const Rect& rect)
{
    if (!rect.isFinite())
        return;
    into = into ? into->united(rect) : rect;
}

// The result points into board.edges and is valid until that list changes.
const BoardEdge* edgeWith(const Board& board, const QUuid& id)
{
    for (const BoardEdge& edge : board.edges) {
        if (edge.id == id)
            return &edge;
    }
    return nullptr;
}

} // namespace

std::optional<Rect> targetRect(const TourStop& stop, const Board& board, const ShownFrame& shown)
{
    if (stop.kind != TourStop::Kind::place)
        return std::nullopt;
    QList<QUuid> ids = stop.targets;
    for (const TourBeat& beat : stop.beats)
        ids += beat.targets;
    std::optional<Rect> out;
    for (const QUuid& id : ids) {
        if (const BoardNode* node = board.node(id)) {
            // An id is tried as a node first and as an edge second; one that is neither is passed
            // over. Repeated ids do no harm, since uniting a frame twice changes nothing.
            unite(out, shown(*node));
        } else if (const BoardEdge* edge = edgeWith(board, id)) {
            if (const BoardNode* from = board.node(edge->from))
                unite(out, shown(*from));
            if (const BoardNode* to = board.node(edge->to))
                unite(out, shown(*to));
        }
    }
    return out;
}

std::optional<Point> pointer(const TourStop& stop, const Board& board, const ShownFrame& shown)
{
    if (stop.kind != TourStop::Kind::place)
        return std::nullopt;
    // The stop's own point wins over its first target. If the chosen id is an edge, is unknown or
    // has a frame that is not finite, the rectangle around all targets is used further down.
    const std::optional<QUuid> anchorID = stop.point ? stop.point
                                          : stop.targets.isEmpty() ? std::nullopt
                                                                   : std::optional<QUuid>(stop.targets.first());
    if (anchorID) {
        if (const BoardNode* node = board.node(*anchorID)) {
            const Rect frame = shown(*node);
            if (frame.isFinite()) {
                if (node->kind == NodeKind::entity && stop.column)
                    return Point{frame.minX() + pointerColumnX * frame.width(),
                                 EntityMetrics::anchorY(stop.column, node->props, frame)};
                return TourGesture::anchor(frame);
            }
        }
    }
    const std::optional<Rect> target = targetRect(stop, board, shown);
    if (!target)
        return std::nullopt;
    return Point{target->midX(), target->minY() + pointerTargetDrop};
}

bool cramped(const Rect& visible, bool placeStop) { return placeStop && visible.width() < crampedWidth; }

Rect cameraArea(const Rect& v, bool placeStop, bool folded, CardSide side)
{
    if (!placeStop)
        return v.insetBy(cameraInsetX, cameraInsetY);
    // The lower bound of 200 can make the area reach past a very small visible rectangle, but it
    // leaves flight() positive room after its margin of 96.
    if (folded)
        return {v.minX() + cameraMargin, v.minY() + foldedTop, std::max(v.width() - 2 * cameraMargin, smallestArea),
                std::max(v.height() - foldedTop - foldedBottom, smallestArea)};
    const double width = std::max(v.width() - cardWidth - cardBesideSpace, smallestArea);
    // The area lies opposite the card. In a visible width of 1200 it is 1200 - 440 - 72 = 688 wide
    // and, with a leading card, starts 488 from the left edge.
    const double x = side == CardSide::leading ? v.maxX() - cameraMargin - width : v.minX() + cameraMargin;
    return {x, v.minY() + cameraMargin, width, std::max(v.height() - besideBottom, smallestArea)};
}

Camera flight(const Rect& t, const Rect& a, double c, std::optional<Point> focus)
{
    const double roomX = a.width() - targetMargin, roomY = a.height() - targetMargin;
    // The scale at which the target just fits, capped at 1.4. A 400 by 300 target in 800 by 600 of
    // room would fit at 2, so f is 1.4.
    const double f = std::min({roomX / t.width(), roomY / t.height(), fitCap});
    double s;
    // The current scale stays if the target fits and does not look too small. With f = 1.4 the
    // limit is 0.77: scale 1 is kept, 0.5 grows to 0.8 by the zoom step, and 3 drops to 1.4.
    if (c * t.width() <= roomX && c * t.height() <= roomY && keepFraction * f <= c)
        s = c;
    else if (f < c)
        s = f;
    else
        s = std::min(f, zoomStep * c);
    // Taking the smaller of c and 0.3 lets a camera already below the floor stay there instead of
    // being forced to zoom in.
    s = std::max(s, std::min(c, scaleFloor));
    s = std::clamp(s, 0.05, 4.0);

    Point p = t.center();
    const double hw = roomX / s / 2, hh = roomY / s / 2;
    if (hw < t.width() / 2 || hh < t.height() / 2) {
        const Point corner{t.minX(), t.minY()};
        const Point fp = focus.value_or(corner);
        // On an axis where the target is too large, the view follows the focus without running
        // past the target's edges. For a target from 0 to 1000 and hw = 300, a focus at 100 gives
        // a centre of 300. An axis that fits stays centred.
        if (hw < t.width() / 2)
            p.x = std::min(t.maxX() - hw, std::max(t.minX() + hw, fp.x));
        if (hh < t.height() / 2)
            p.y = std::min(t.maxY() - hh, std::max(t.minY() + hh, fp.y));
    }
    return {s, {a.midX() - s * p.x, a.midY() - s * p.y}};
}

Point cardSpot(const std::optional<Rect>& hole, const Rect& v, const std::optional<CardDock>& dockAt, double height)
{
    if (!hole)
        return {v.midX(), v.midY() - centredLift};
    const double h = height / 2;
    const double left = v.minX() + edgeMargin + cardHalfWidth;
    // Raising right to at least left keeps the bounds of the clamp below in order when the visible
    // rectangle is narrower than the card.
    const double right = std::max(left, v.maxX() - edgeMargin - cardHalfWidth);
    // Turns a wanted top into the card's centre. The bottom limit is applied first and the top
    // limit last, so a card too tall for both keeps its top margin and gives up the space below.
    const auto y = [&](double top) { return std::max(std::min(v.maxY() - h - belowCard, top + h), v.minY() + h + edgeMargin); };
    if (dockAt)
        return {dockAt->side == CardSide::leading ? left : right, y(v.minY() + dockAt->top)};
    double x;
    if (hole->maxX() + targetGap + cardWidth <= v.maxX() - edgeMargin) {
        x = hole->maxX() + targetGap + cardHalfWidth;
    } else if (hole->minX() - targetGap - cardWidth >= v.minX() + edgeMargin) {
        x = hole->minX() - targetGap - cardHalfWidth;
    } else {
        const std::optional<Rect> seen = hole->intersection(v);
        // How much of the visible hole's width a card centred at cx would overlap; heights are
        // ignored. It is needed when neither side has room, and a tie goes to the right.
        const auto cover = [&](double cx) {
            if (!seen)
                return 0.0;
            const std::optional<Rect> band = seen->intersection(Rect{cx - cardHalfWidth, v.minY(), cardWidth, v.height()});
            return band ? band->width() : 0.0;
        };
        x = cover(right) > cover(left) ? left : right;
    }
    // A hole partly or wholly outside the visible rectangle can push x out of view; this brings
    // the card back.
    x = std::clamp(x, left, right);
    return {x, y(hole->minY())};
}

CardDock dock(Point center, const Rect& v, double cardHeight)
{
    return {center.x < v.midX() ? CardSide::leading : CardSide::trailing, center.y - cardHeight / 2 - v.minY()};
}

Rect cardRect(Point spot, double cardHeight)
{
    return {spot.x - cardHalfWidth, spot.y - cardHeight / 2, cardWidth, cardHeight};
}

} // namespace wexly::TourPlacement
