// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The slides of a board model as its canvas layers ask for them on every redraw: the slide
// index, a slide's content signature and the slides the person is working inside. Each
// answer is cached while the board stays the same.

#include "domain/board/BoardNode.h"
#include "domain/core/IdHash.h"
#include "models/board/SlideIndexKey.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

struct SlideIndex {
    QList<QUuid> ids;      // every slide, in the board's node order
    IdMap<qint64> numbers; // 1-based, within its deck or among the loose slides
    IdMap<qint64> counts;  // slides per deck
    IdSet hiddenNotes;     // slides whose deck hides notes
    qsizetype presented = 0;      // what a show of every slide shows: the decks' slides, then the loose ones
    qsizetype decksWithSlides = 0; // decks holding a slide
};

const SlideIndex& slideIndex(BoardModel& model);
// After a batch from the board as `before` keys the kept index to the board when no node the
// batch touched is, or was, a frame: slides and decks are frames, and the index reads no other node.
void keepSlideIndexThrough(BoardModel& model, const SlideIndexKey& before,
                           const IdMap<std::optional<BoardNode>>& nodesBefore,
                           const IdMap<std::optional<BoardNode>>& nodesAfter);
// Changes whenever the slide index is made again: while it stays, no edit touched a frame.
quint64 slideIndexGeneration(BoardModel& model);
QList<QUuid> slideIDs(BoardModel& model);

// What a picture of the slide was drawn from: equal values show the same content. A slide
// fits when it holds nodes and none sticks out of it by more than a point.
struct SlideSignature {
    qint64 value = 0;
    bool fits = false;
};
SlideSignature slideSignature(BoardModel& model, const QUuid& slide);
// The ids of what the slide holds, as `Board::descendants` gives them, from an index built
// once per board state, so a deck of many slides costs each slide only what it holds.
const QList<QUuid>& slideContentIDs(BoardModel& model, const QUuid& slide);
// The slides whose signature holds an edge the catch-up review highlights, among those
// whose signature was asked for since the board last changed.
IdSet slidesWithFreshEdges(BoardModel& model);

// The slides holding the selection, the node edited in place, the drop target or a node
// with an arrangement preview. A selected slide alone is not busy.
IdSet busySlides(const BoardModel& model);

// Stores the person's in-place edit of a slide's fragment as one step; whether it was
// stored. A slide changed meanwhile is overwritten, with a notice saying so.
bool commitSlideHTML(BoardModel& model, const QUuid& slide, const QString& original, const QString& updated);
// The slide's speaker notes; writes of one slide in quick succession are one step, and a
// text differing only in surrounding white space changes nothing.
void setNotes(BoardModel& model, const QString& text, const QUuid& slide);
// Hides or shows the notes of a deck's slides, ending an edit of one of them when hiding.
void setNotesHidden(BoardModel& model, bool hidden, const QUuid& deck);

} // namespace wexly
