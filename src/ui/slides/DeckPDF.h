// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A deck written as a PDF: one page per slide in the deck's order, each the size of its slide
// rounded outwards to whole points. A slide of board nodes is drawn by the canvas's own
// painters, an image slide shows its picture, and an HTML slide its rendered picture.

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace wexly {

class BoardModel;

namespace DeckPDF {

// The number of pages written; 0 when the node is no deck with slides or the file cannot be
// written (nothing is left behind then), with the reason in `error` when one is given.
int write(BoardModel& board, const QUuid& deck, const QString& path, QString* error = nullptr);

} // namespace DeckPDF

} // namespace wexly
