// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// After an update has merged props and set a frame, the node's size is brought back in
// line with its content, by rules of its own for each kind. The origin never moves.

#include "board/BoardNode.h"

#include <optional>

namespace wexly {

// What the node was before the update.
struct RefitBefore {
    QString text;
    JSONObject props;
    double width = 0;
    double height = 0;
};

// `commandProps` is the update's props map (only the keys it names matter); `givenFrame`
// the rectangle the update carried, before the minimum size was applied.
void refitAfterUpdate(BoardNode& node, const std::optional<JSONObject>& commandProps,
                      const std::optional<Rect>& givenFrame, const RefitBefore& before);

} // namespace wexly
