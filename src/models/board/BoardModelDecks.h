// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The slide and deck settings the selection bar changes: a slide's size, its written content,
// turning it back into a frame, a deck's theme and accent, and the next slide of a deck.

#include "domain/slides/DeckStyle.h"
#include "domain/slides/SlideSize.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// Seam(slide editing): changes nothing until slide sizes can be changed.
inline void setSlideSize(BoardModel&, SlideSize, const QUuid&) {}
// Seam(slide editing): changes nothing until slide contents can be cleared.
inline void clearSlideHTML(BoardModel&, const QUuid&) {}
// Seam(slide editing): changes nothing until slides can become frames again.
inline void clearSlide(BoardModel&, const QUuid&) {}
// Seam(slide editing): changes nothing until deck themes can be set.
inline void setDeckTheme(BoardModel&, DeckTheme, const QUuid&) {}
// Seam(slide editing): changes nothing until deck accents can be set.
inline void setDeckAccent(BoardModel&, DeckAccent, const QUuid&) {}
// Seam(slide editing): adds no slide until decks can grow.
inline std::optional<QUuid> addNextSlide(BoardModel&, const QUuid&) { return std::nullopt; }

} // namespace wexly
