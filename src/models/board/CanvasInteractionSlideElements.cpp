// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/SlideElementSource.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <cmath>

namespace wexly {

namespace {

// A slide's HTML is laid out this many units wide, whatever its frame's width.
constexpr double slideLayoutWidth = 960;
// A move shorter than this (screen points) drops nothing.
constexpr double elementDropThreshold = 3;
// How far outside its parent the pointer still reorders an element.
constexpr double reorderReach = 8;
constexpr double insertionThickness = 3;
constexpr double insertionGap = 4;
constexpr double elementMinimumWidth = 24;
constexpr double elementWidthStep = 1;

// An axis other than x or grid counts as vertical. A grid is read row by row: for a sibling
// spanning y 100 to 200 with midX 300, (350, 90) lands before it because it is above the row and
// (250, 150) because it is left of the middle, but (350, 150) does not.
bool landsBefore(const QString& axis, Point p, const Rect& sibling)
{
    if (axis == u"x")
        return p.x < sibling.midX();
    if (axis == u"grid")
        return p.y < sibling.minY() || (p.y <= sibling.maxY() && p.x < sibling.midX());
    return p.y < sibling.midY();
}

} // namespace

SlideElementSource& CanvasInteraction::slideElements() const
{
    return m_slideElementSource ? *m_slideElementSource : *m_boardSlideElements;
}

// Works out what releasing the current drag would do, without changing anything: a Reorder among
// siblings, a free Place, or nullopt for no move. The drag is in board units, the result in layout
// units.
std::optional<CanvasInteraction::SlideElementDrop> CanvasInteraction::slideElementDrop() const
{
    if (!m_slideElement || !m_slideElementDrag || m_slideElementDrag->resizing)
        return std::nullopt;
    const QUuid& slide = m_slideElement->slideID;
    const QList<int>& path = m_slideElement->path;
    const BoardNode* node = m_board.board().node(slide);
    if (!node || path.isEmpty())
        return std::nullopt;
    const Rect frame = node->frame;
    if (!(frame.width() > 0) || !frame.isFinite())
        return std::nullopt;
    const SlideElementSource& source = slideElements();
    const std::optional<SlideBlock> box = source.block(path, slide);
    if (!box)
        return std::nullopt;
    const SlideElementDrag& drag = *m_slideElementDrag;
    const double dx = drag.current.x - drag.start.x;
    const double dy = drag.current.y - drag.start.y;
    // The distance is in board units, so the scale turns it into screen points: 10 units at scale
    // 0.25 are 2.5 points and drop nothing. The negated test also turns away a NaN distance.
    if (!(std::hypot(dx, dy) * m_board.viewport().scale > elementDropThreshold))
        return std::nullopt;

    // Layout units per board unit: in a frame 480 wide k is 2, so a drag of 10 moves the element
    // by 20.
    const double k = slideLayoutWidth / frame.width();
    const Rect moved = box->rect.offsetBy(dx * k, dy * k);
    // Measured boxes and pointer points from elsewhere: nothing is dropped at no place.
    if (!moved.isFinite())
        return std::nullopt;
    const Point p{(drag.current.x - frame.minX()) * k, (drag.current.y - frame.minY()) * k};
    const SlideElementDrop place{SlideElementDrop::Place{moved}};

    std::optional<Rect> container;
    // An element at the top level has no parent block, so the slide itself is its container: 960
    // by 540 for a frame of 480 by 270.
    if (path.size() == 1) {
        container = Rect(0, 0, slideLayoutWidth, std::round(frame.height() * k));
    } else if (const std::optional<SlideBlock> parent = source.block(path.first(path.size() - 1), slide)) {
        container = parent->rect;
    }
    QList<SlideBlock> siblings = source.siblings(*box, slide);
    // Free siblings take no part in the reordering, and an empty path would break the path.last()
    // call below.
    siblings.removeIf([](const SlideBlock& sibling) { return sibling.free || sibling.path.isEmpty(); });
    if (drag.option || box->free || siblings.isEmpty() || !container ||
        !container->insetBy(-reorderReach, -reorderReach).contains(p))
        return place;

    // The first sibling the pointer lands before; null means it is past them all. This and
    // successor point into siblings, so the list must not change while they are in use.
    const SlideBlock* target = nullptr;
    for (const SlideBlock& sibling : std::as_const(siblings)) {
        if (landsBefore(box->axis, p, sibling.rect)) {
            target = &sibling;
            break;
        }
    }
    // The next sibling in the present order, by the last number of the path: for {0, 2} among {0,
    // 1} and {0, 3} it is {0, 3}, and dropping in front of that one changes nothing.
    const SlideBlock* successor = nullptr;
    for (const SlideBlock& sibling : std::as_const(siblings)) {
        if (sibling.path.last() > path.last()) {
            successor = &sibling;
            break;
        }
    }
    // Already last, or already in front of that sibling: the element would not move.
    if ((!target && !successor) || (target && successor && target->path == successor->path))
        return std::nullopt;

    const SlideBlock& reference = target ? *target : siblings.last();
    Rect line;
    if (box->axis == u"y") {
        const double y = target ? target->rect.minY() - insertionGap : reference.rect.maxY() + insertionGap;
        line = Rect(container->minX(), y - insertionThickness / 2, container->width(), insertionThickness);
    } else {
        const double x = target ? target->rect.minX() - insertionGap : reference.rect.maxX() + insertionGap;
        line = Rect(x - insertionThickness / 2, reference.rect.minY(), insertionThickness, reference.rect.height());
    }
    return SlideElementDrop{SlideElementDrop::Reorder{target ? std::optional(target->path) : std::nullopt, line}};
}

void CanvasInteraction::finishSlideElementDrag()
{
    // Must come before setSlideElementDrag clears the drag that slideElementDrop works from.
    const std::optional<SlideElementDrop> drop = m_slideElement ? slideElementDrop() : std::nullopt;
    const std::optional<SlideElementSelection> captured = m_slideElement;
    setSlideElementDrag(std::nullopt);
    if (!drop || !captured)
        return;
    // Queued with the controller as context: a board closed first commits nothing.
    QTimer::singleShot(0, this, [this, drop = *drop, captured = *captured] {
        const QPointer<CanvasInteraction> self(this);
        // The selection follows the element unless another was selected meanwhile.
        const SlidePathResult follow = [self, captured](const std::optional<QList<int>>& path) {
            if (self && path && !path->isEmpty() && self->m_slideElement == captured)
                self->setSlideElement(SlideElementSelection{captured.slideID, *path});
        };
        if (const auto* reorder = std::get_if<SlideElementDrop::Reorder>(&drop.value)) {
            slideElements().move(captured.slideID, captured.path, reorder->before, follow);
        } else {
            const Rect& rect = std::get<SlideElementDrop::Place>(drop.value).rect;
            slideElements().change(captured.slideID, placeElementScript(captured.path, rect.origin, rect.width()),
                                   QStringLiteral("スライドの要素を動かす"), follow);
        }
    });
}

void CanvasInteraction::finishSlideElementResize(double width)
{
    const std::optional<SlideElementSelection> element = m_slideElement;
    const std::optional<SlideElementDrag> drag = m_slideElementDrag;
    setSlideElementDrag(std::nullopt);
    if (!element || !drag)
        return;
    const BoardNode* node = m_board.board().node(element->slideID);
    if (!node || !(node->frame.width() > 0) || !std::isfinite(node->frame.width()))
        return;
    // An element 200 wide dragged 30 to the right in a frame 480 wide becomes 200 + 30 * 2 = 260;
    // dragged 100 to the left it would reach 0 and gets 24. The sum has to be the first argument:
    // std::max then passes a NaN on to the check below, while the other order would turn it into
    // the minimum.
    const double newWidth =
        std::max(width + (drag->current.x - drag->start.x) * slideLayoutWidth / node->frame.width(), elementMinimumWidth);
    // Compared after the minimum is applied, so an element already 24 wide and dragged narrower is
    // left alone.
    if (!std::isfinite(newWidth) || !(std::abs(newWidth - width) >= elementWidthStep))
        return;
    QTimer::singleShot(0, this, [this, element = *element, newWidth] {
        slideElements().resize(element.slideID, element.path, newWidth, {});
    });
}

} // namespace wexly
