// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a change of the board brought more than the viewport stored with it: the view a
// zoom or pan settled at is written into the board as a change of its own, after which a
// layer that drew from the board's content has nothing to draw again.

#include "domain/board/Board.h"

#include <optional>

namespace wexly {

class BoardContentSeen {
public:
    explicit BoardContentSeen(const Board& board) { (void)changed(board); }
    // Whether the board differs from the one seen at the last call by more than its stored
    // viewport; the board is seen from then on.
    bool changed(const Board& board);

private:
    struct Key {
        QUuid id;
        qint64 version = 0;
        qsizetype nodes = 0;
        qsizetype edges = 0;
        Viewport viewport;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::optional<Key> m_seen;
};

} // namespace wexly
