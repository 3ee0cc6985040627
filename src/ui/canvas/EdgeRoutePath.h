// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawn path of an edge route: a cubic curve, or an elbow polyline with rounded inner
// corners; and the same path shortened at its ends so that a line stops under an arrowhead.

#include <QtGui/QPainterPath>

namespace wexly {

struct EdgeRoute;

namespace EdgeRoutePath {

QPainterPath path(const EdgeRoute& route);
// The path without `start` and `end` points of length at its two ends, measured against the
// length of 24 samples of the route; the whole path when there is nothing to trim or the
// trims would take half of it or more.
QPainterPath trimmed(const EdgeRoute& route, double start, double end);
// A path cut to the part between two fractions of its length (0 ... 1).
QPainterPath cut(const QPainterPath& path, double from, double to);
// The parts of a path of lines and cubics that come within `area`, the rest left out (a gap
// starts a new subpath), and straight parts longer than `longest` cut into pieces of at most
// that length: the rasteriser's cost follows a wide stroke's whole outline, and a long slanted
// segment costs it many times what its pieces do. Empty when nothing comes within the area.
QPainterPath within(const QPainterPath& path, const QRectF& area, double longest);
// Whether any point of the route's path may lie within `area` (closed): never false where
// one does, so a draw it turns away would have left no ink there.
bool reaches(const EdgeRoute& route, const QRectF& area);

} // namespace EdgeRoutePath
} // namespace wexly
