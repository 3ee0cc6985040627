// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts the renderer's page runs on: the document a fragment is shown in, and the
// scripts that measure it and fit it to its printed page.

#include "domain/slides/DeckStyle.h"

#include <QtCore/QString>

namespace wexly::SlidePageText {

// The slide document of a fragment at a design size. The page runs no script and loads
// nothing from outside; the document's own sanitising keeps it so if either guard slips.
QString document(const QString& fragment, int width, int height, DeckStyle style);
// One JSON text: "bottom" and "right" of the flowing content, the text blocks, "slots"
// (each slot's rectangle as [x, y, width, height]) and the selectable element boxes.
const QString& measureScript();
// Zooms the root by 4/3 so a page of width × height points holds the slide edge to edge.
const QString& printZoomScript();

} // namespace wexly::SlidePageText
