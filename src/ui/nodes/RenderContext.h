// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the node layers ask every node view below them to draw: set from the zoom, the render
// purpose and the display each time a layer paints. A node view drawn without a layer sees
// the defaults.

#include "domain/core/Geometry.h"

#include <QtCore/QString>

namespace wexly {

class BoardModel;
class FileReferences;

struct RenderContext {
    bool boardSimple = false;     // flat bodies without text (zoom below 0.2)
    bool boardPictures = false;   // slides and heavy content from cached pictures
    double boardPixelScale = 2;   // device pixels per board point of rasterised content
    bool boardOffscreen = false;  // an export or picture render: measuring changes nothing
    bool dark = false;            // the app's appearance where the canvas is shown
    bool exporting = false;       // the board is being captured
    Rect visible;                 // the board area being drawn; what lies far outside is cut off
    const BoardModel* board = nullptr; // for placeholders and the project root; none in bare renders
    // The previews file cards show, and the file selected in the navigator (project-relative);
    // none and empty in bare renders.
    FileReferences* files = nullptr;
    QString selectedFile;
};

} // namespace wexly
