// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/NodePlacement.h"

#include "domain/board/BoardNode.h"
#include "domain/content/PropReading.h"

#include <algorithm>

namespace wexly::NodePlacement {

bool hasLabel(const BoardNode& node)
{
    return node.kind == NodeKind::frame && !node.isGroup() && !node.preset() && !node.role() && node.showsLabel();
}

std::optional<Rect> labelRect(const BoardNode& node)
{
    if (!hasLabel(node))
        return std::nullopt;
    const Rect& f = node.frame;
    return Rect(f.minX(), f.minY() - labelHeight, std::min(f.width(), 200.0), labelHeight);
}

LayoutCore::OrderKey orderKey(const BoardNode& node)
{
    // A NaN order ("nan" as text) would break the sort's strict weak ordering.
    return {node.frame.minX(), node.frame.minY(), finiteNumber(node.props, u"order")};
}

bool readingOrder(const BoardNode& a, const BoardNode& b) { return LayoutCore::readingOrder(orderKey(a), orderKey(b)); }

std::optional<Rect> fittingRect(const BoardNode& frame, const QList<const BoardNode*>& children, bool growing)
{
    if (children.isEmpty())
        return std::nullopt;
    Rect u = children.front()->frame.standardized();
    std::optional<double> labelTop;
    for (const BoardNode* child : children) {
        u = u.united(child->frame);
        if (hasLabel(*child))
            labelTop = std::min(labelTop.value_or(child->frame.minY() - labelHeight), child->frame.minY() - labelHeight);
    }
    const double top = std::min(labelTop.value_or(u.minY()), u.minY());
    const double pad = frame.layoutPadding();
    const Rect fit(u.minX() - pad, top - pad, u.width() + 2 * pad, u.maxY() - top + 2 * pad);
    return growing ? frame.frame.standardized().united(fit) : fit;
}

Point freeSpot(Size size, Point p, const QList<const BoardNode*>& avoiding, bool labelAbove, double step)
{
    QList<Rect> obstacles;
    obstacles.reserve(avoiding.size());
    for (const BoardNode* n : avoiding) {
        Rect r = n->frame.standardized();
        if (hasLabel(*n))
            r = Rect(r.minX(), r.minY() - labelHeight, r.width(), r.height() + labelHeight);
        obstacles.append(r.insetBy(-12, -12));
    }
    auto isFree = [&](Point q) {
        const Rect c = labelAbove ? Rect(q.x, q.y - labelHeight, size.width, size.height + labelHeight)
                                  : Rect(q.x, q.y, size.width, size.height);
        return std::none_of(obstacles.cbegin(), obstacles.cend(), [&](const Rect& o) { return o.intersects(c); });
    };
    if (isFree(p))
        return p;
    for (int j = 1; j <= 40; ++j) {
        const double u = step * j;
        for (const Point q : {Point{p.x + u, p.y}, Point{p.x, p.y + u}, Point{p.x + u, p.y + u}, Point{p.x - u, p.y},
                              Point{p.x, p.y - u}}) {
            if (isFree(q))
                return q;
        }
    }
    return {p.x + 41 * step, p.y};
}

bool stretchable(const BoardNode& node)
{
    switch (node.kind) {
    case NodeKind::question:
    case NodeKind::action: return false;
    case NodeKind::text: return node.isFixedWidthText();
    default: return true;
    }
}

} // namespace wexly::NodePlacement
