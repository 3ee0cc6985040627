// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The slide and deck settings the selection bar changes: a slide's size, its written content,
// turning it back into a frame, a deck's theme and accent, and the next slide of a deck. Each
// is one step of the person's history; ids of no node of the right sort and changes to what
// already holds do nothing.

#include "domain/core/Geometry.h"
#include "domain/slides/DeckStyle.h"
#include "domain/slides/SlideSize.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;
struct BoardNode;

// Keeps the slide's width and origin; the height follows the size's aspect.
void setSlideSize(BoardModel& model, SlideSize size, const QUuid& slide);
void clearSlideHTML(BoardModel& model, const QUuid& slide);
// Drops the slide's size, index and notes; its written content stays.
void clearSlide(BoardModel& model, const QUuid& slide);
void setDeckTheme(BoardModel& model, DeckTheme theme, const QUuid& deck);
void setDeckAccent(BoardModel& model, DeckAccent accent, const QUuid& deck);
// A slide of the same size after this one, in its deck or in a free spot to its right;
// selected. Nothing when the edit is refused.
std::optional<QUuid> addNextSlide(BoardModel& model, const QUuid& after);

// "スライド n" and "資料 n" in the interface language.
QString slideTitle(qint64 n);
QString nextDeckTitle(const BoardModel& model);
// The smallest deck containing the point; the first in board order among equals.
std::optional<BoardNode> deckAt(const BoardModel& model, Point point);

} // namespace wexly
