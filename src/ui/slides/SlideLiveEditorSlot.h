// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the canvas gets the layer of the live slide text editor. The editor runs over the web
// engine, which only the app and the web tests link, so they register its layer here; without
// one a slide's text edit only closes.

#include "ui/canvas/CanvasLayer.h"

#include <functional>
#include <memory>

namespace wexly::SlideLiveEditorSlot {

using Make = std::function<std::unique_ptr<CanvasLayer>(const CanvasContext&)>;

void setMake(Make make);
std::unique_ptr<CanvasLayer> make(const CanvasContext& context);

} // namespace wexly::SlideLiveEditorSlot
