// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Geometry and props of decks and slides: the notes band under a slide, fitting and resizing
// at a slide's aspect, the props of new decks and slides, and the orders of slides.

#include "domain/board/FrameLayout.h"
#include "domain/core/Geometry.h"
#include "domain/json/JSONValue.h"
#include "domain/slides/SlideSize.h"

#include <QtCore/QList>

namespace wexly {

struct BoardNode;

namespace Slides {

// Height of the speaker-notes band under a slide; 0 for any other node.
double notesBand(const BoardNode& node);

JSONObject deckProps(const QString& title);
JSONObject props(SlideSize size, const QString& title, FrameLayout layout);

// The smallest rectangle of whole points holding the rectangle.
Rect integral(const Rect& rect);
// The largest rectangle of the size's aspect centred in the rectangle.
Rect fitted(SlideSize size, const Rect& rect);
// A drag's proposed rectangle held to an aspect (width over height); the flags say which
// edges the drag moves, and the edges it does not move stay where they started.
Rect keepingAspect(const Rect& proposed, const Rect& start, double aspect, bool movesLeft, bool movesRight,
                   bool movesTop, bool movesBottom);

// Reading order: "order" numbers, then rows more than 24 points apart, then left to right.
bool readsBefore(const BoardNode& a, const BoardNode& b);
// Loose slides: "slideIndex" first, then reading order; stable.
QList<BoardNode> orderedLoose(QList<BoardNode> slides);

} // namespace Slides

} // namespace wexly
