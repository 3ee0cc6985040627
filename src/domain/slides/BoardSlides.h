// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Decks and slides on a board. A deck is a frame with "deck": true; a slide is a frame with
// a slide size in "slide"; a deck's slides are its direct children, and slides outside any
// deck are "loose". Every query recomputes from the board value.

#include "domain/board/BoardLookup.h" // isDeck, isSlide
#include "domain/slides/DeckStyle.h"
#include "domain/slides/SlideSize.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <utility>

namespace wexly {

// ---- node accessors (isDeck and isSlide come with the board lookups)
// The size named by "slide", on any node kind.
std::optional<SlideSize> slideSize(const BoardNode& node);
DeckTheme deckTheme(const BoardNode& node);
// "accent" naming one of the accents; indigo otherwise.
DeckAccent deckAccent(const BoardNode& node);
// The "html" prop of a slide when it holds more than white space, untrimmed.
std::optional<QString> slideHTML(const BoardNode& node);
bool hidesNotes(const BoardNode& node);
QString notes(const BoardNode& node);
std::optional<double> slideIndex(const BoardNode& node);
// "order", finite numbers only.
std::optional<double> readingOrderNumber(const BoardNode& node);

struct SlideImage {
    QString path;              // project-relative
    std::optional<qint64> page; // from 1; nothing means the first page

    friend bool operator==(const SlideImage&, const SlideImage&) = default;
};

// The project image or PDF a slide shows, filling it.
std::optional<SlideImage> slideImage(const BoardNode& node);

// ---- board queries
// Decks in reading order.
QList<BoardNode> decks(const Board& board);
// The slides among the direct children of a node, in reading order.
QList<BoardNode> slides(const Board& board, const QUuid& deck);
// Slides without a deck, in loose-slide order.
QList<BoardNode> looseSlides(const Board& board);
// The slides of every deck, deck by deck, then the loose ones.
QList<BoardNode> slides(const Board& board);
// The node's parent when that is a deck.
const BoardNode* deck(const Board& board, const QUuid& node);
// The theme and accent of the node's deck; light indigo outside any deck.
DeckStyle deckStyle(const Board& board, const QUuid& node);
// The nearest slide among the node's ancestors.
const BoardNode* slideContaining(const Board& board, const QUuid& node);
// The node itself when it is a slide, else the slide containing it.
const BoardNode* slide(const Board& board, const QUuid& node);
// 1-based, among the slides of its deck or among the loose slides.
std::optional<int> slideNumber(const Board& board, const QUuid& slide);
bool showsNotes(const Board& board, const QUuid& slide);

struct PresentationSequence {
    QList<BoardNode> slides;
    int start = 0; // index into slides

    friend bool operator==(const PresentationSequence&, const PresentationSequence&) = default;
};

// What a slide show presents when started from a node (a deck, a slide, or anything else).
PresentationSequence presentationSequence(const Board& board, const std::optional<QUuid>& from);

} // namespace wexly
