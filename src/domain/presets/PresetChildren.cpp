// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/presets/PresetChildren.h"

#include "domain/layout/LayoutEngine.h"

#include <algorithm>

namespace wexly::PresetChildren {

// Builds one part node and searches or sorts lists of them, working only on what it is handed.
// Placing and updating both create parts here, and created and changed times start out equal.
BoardNode newPart(const QUuid& id, NodeKind kind, const Rect& rect, const QUuid& parent, JSONObject props,
                  const Author& author, const Date& now)
{
    BoardNode node;
    node.id = id;
    node.kind = kind;
    node.frame = rect;
    node.parent = parent;
    node.props = std::move(props);
    node.author = author;
    node.createdAt = now;
    node.updatedAt = now;
    return node;
}

QList<BoardNode> inReadingOrder(QList<BoardNode> nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), LayoutEngine::readingOrder);
    return nodes;
}

const BoardNode* childFor(const QList<BoardNode>& kids, const QString& role)
{
    // The result points into `kids`, so that list must outlive it. Sorted kids make the first
    // match predictable.
    for (const BoardNode& kid : kids) {
        if (kid.stringProp(u"role") == role)
            return &kid;
    }
    return nullptr;
}

} // namespace wexly::PresetChildren
