// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace wexly {

struct Board;

// How much a board differs between two states; only nodes and edges count, edges only by id.
struct BoardDiff {
    int added = 0;
    int removed = 0;
    int changed = 0; // nodes only

    BoardDiff() = default;
    BoardDiff(const Board& from, const Board& to);
    bool isEmpty() const { return added == 0 && removed == 0 && changed == 0; }
    friend bool operator==(const BoardDiff&, const BoardDiff&) = default;
};

} // namespace wexly
