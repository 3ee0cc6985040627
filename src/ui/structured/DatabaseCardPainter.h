// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Draws a database card from its layout, in board points from the card's top-left corner:
// the full card, or the flat body of the simple tier.

class QPainter;

namespace wexly {

struct BoardDatabase;
struct DatabaseCardLayout;
struct DatabaseCardState;

namespace DatabaseCardPainter {

void paint(QPainter& painter, const DatabaseCardLayout& layout, const BoardDatabase* database,
           const DatabaseCardState& state, bool dark);
void paintSimple(QPainter& painter, const DatabaseCardLayout& layout, bool dark);

} // namespace DatabaseCardPainter

} // namespace wexly
