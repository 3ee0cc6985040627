// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Nodes for layout tests: notes and frames by number with their props as JSON text.

#include "domain/core/IdHash.h"
#include "domain/geometry/BoardBuilder.h"
#include "domain/layout/LayoutEngine.h"

#include <gtest/gtest.h>

namespace wexly::test {

inline BoardNode node(int id, NodeKind kind, Rect frame, const char* props = "{}")
{
    BoardBuilder b;
    return b.add(id, kind, frame, std::nullopt, props);
}

inline BoardNode noteAt(int id, double w, double h, double x = 0, double y = 0, const char* props = "{}")
{
    return node(id, NodeKind::note, Rect(x, y, w, h), props);
}

inline BoardNode frameAt(int id, Rect frame, const char* props = "{}")
{
    return node(id, NodeKind::frame, frame, props);
}

inline LayoutEngine::Links links(std::initializer_list<std::pair<int, int>> pairs)
{
    LayoutEngine::Links out;
    for (const auto& [a, b] : pairs)
        out.insert(LayoutEngine::Link(plainUid(a), plainUid(b)));
    return out;
}

// The rectangle placed for node `id`, or an empty one at the origin when none was.
inline Rect placed(const IdMap<Rect>& rects, int id) { return rects.value(plainUid(id), Rect(-1e9, -1e9, 0, 0)); }

} // namespace wexly::test
