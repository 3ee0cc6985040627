// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the picture tools and their callers pass around: a function that draws a board area
// and answers later with the picture or why there is none, and the reasons it gives.

#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>

namespace wexly {

// The picture of a board area, or the description of why there is none.
using RenderResult = Expected<QImage, QString>;
using RenderReply = std::function<void(RenderResult)>;
// Draws a board area (board points) at a scale (pixels per point) and answers once, later
// or at once, on the main thread.
using RenderFunction = std::function<void(const Rect& area, double scale, RenderReply reply)>;

// Why the application's render function drew nothing.
enum class BoardRenderError { busy, notShown };
QString message(BoardRenderError error);

// Why a capture of the board canvas made no picture.
enum class BoardExportError { noWindow, empty, tooLarge };
QString message(BoardExportError error);

} // namespace wexly
