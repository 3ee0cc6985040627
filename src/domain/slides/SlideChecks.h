// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Short notes about common faults of slides, handed back to the agent that wrote them:
// content cut off by an HTML slide's edges, empty slides, items sticking out of a slide
// frame and near-duplicate slides of one deck. Only reads the board and finished renders.

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"
#include "domain/slides/SlideRenderOutputs.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace wexly::SlideChecks {

// Notes on the slides among the ids (in the set's order), then on near-duplicate slides of
// their decks.
QStringList notes(const Board& board, const IdSet& slideIDs, const SlideRenderOutputs& outputs);
// Items nested in the slide whose frames stick out of it by more than a point: at most 3.
QStringList outside(const Board& board, const BoardNode& slide);

// Jaccard index of the neighbour pairs of two texts, blanks ignored; 1 for two blank texts.
double similarity(const QString& a, const QString& b);
// The neighbour pairs of a text's characters without white space; a lone character stands
// for itself.
QSet<QString> grams(const QString& text);

// The fragment without its style elements.
QString visibleHTML(const QString& html);
// What a slide says: its HTML's text, or the texts of the items on it; collapsed.
QString visibleText(const Board& board, const BoardNode& slide);

} // namespace wexly::SlideChecks
