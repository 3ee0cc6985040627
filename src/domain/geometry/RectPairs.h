// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Counting intersecting pairs of rectangles without visiting them: a sweep across x with
// counts over y, O(n log n) however many pairs there are.

#include "domain/core/Geometry.h"

#include <QtCore/QList>

#include <vector>

namespace wexly::RectPairs {

// The pairs of finite rectangles that intersect (Rect::intersects) among the given ones,
// counting only pairs with at least one member marked in `marked` (every rectangle when it
// is empty). Rectangles that are not finite are left out: they need their pairs checked one
// by one.
qint64 countIntersecting(const QList<Rect>& rects, const std::vector<bool>& marked = {});

} // namespace wexly::RectPairs
