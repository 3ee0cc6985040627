// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas's stack as the app shows it: the layers that the folders above the canvas add to
// its slots and what they answer about the stage. The one place that knows them all; a new
// layer of a folder above the canvas is made here.

#include "ui/canvas/BoardCanvasView.h"

namespace wexly {

BoardCanvasView::Contributions stageLayers();

} // namespace wexly
