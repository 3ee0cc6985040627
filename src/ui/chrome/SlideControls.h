// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The selection bar's groups of a slide (its size, clearing it, presenting from it) and of a
// deck (presenting it, its theme and accent, exporting it, adding a slide).

#include "domain/board/BoardNode.h"
#include "ui/chrome/SwatchPicker.h"
#include "ui/design/PopUpMenu.h"

#include <QtCore/QList>

class QBoxLayout;

namespace wexly {

class BoardModel;
class ProjectSeams;

namespace SlideControls {

QList<PopUpItem> sizeItems(BoardModel& board, const BoardNode& slide);
QList<PopUpItem> themeItems(BoardModel& board, const BoardNode& deck);
// The six accents, keyed by their case names.
QList<SwatchPicker::Option> accentOptions();
// Picks an accent by its key; a key that names none changes nothing.
void pickAccent(BoardModel& board, const QUuid& deck, const std::optional<QString>& key);
// The next slide after the deck's last one, or a first wide slide near its top-left corner.
void addSlide(BoardModel& board, const QUuid& deck);

// The controls of each group, added to the row (each ends with the bar's divider).
void addSlideGroup(QBoxLayout* row, BoardModel& board, ProjectSeams& seams, const BoardNode& slide);
void addDeckGroup(QBoxLayout* row, BoardModel& board, ProjectSeams& seams, const BoardNode& deck, Popover::Edge edge);

} // namespace SlideControls

} // namespace wexly
