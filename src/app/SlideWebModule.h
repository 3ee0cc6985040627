// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The web renderer of slides and the live slide editor live in a module of their own beside
// the program, loaded once the first frame is out: the web engine they run over is most of the
// libraries a start would load. Until then the canvas's live editor slot holds a layer that
// makes the real one when the module comes, and loads it at once when an edit begins.

#include <QtCore/QString>

namespace wexly {

class LateSlideRenderer;

namespace SlideWebModule {

// The module's file beside the program.
QString path();
// Loads the module and attaches its renderer; a module that cannot load leaves the renderer
// failed, with the reason on the standard error.
void load(LateSlideRenderer& renderer, const QString& file = path());
// The canvas's live editor slot makes layers that wait for `renderer`'s module.
void installEditorSlot(LateSlideRenderer& renderer);

} // namespace SlideWebModule
} // namespace wexly
