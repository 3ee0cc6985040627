// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tiles of the background dot grid: a square of the canvas colour with a quarter dot in
// each corner, so that four neighbours make one round dot. Drawn once per size, appearance
// and pixel ratio and kept for the life of the process (main thread only).

#include <QtCore/QString>
#include <QtGui/QPixmap>

namespace wexly::GridTileCache {

// The cache key of a tile: the rounded size, "-", then "true" for dark or "false".
QString key(double spacing, bool dark);
// The tile for a spacing in canvas points, at a device pixel ratio.
QPixmap tile(double spacing, bool dark, double pixelRatio = 1);
// Tiles made so far.
qsizetype count();

} // namespace wexly::GridTileCache
