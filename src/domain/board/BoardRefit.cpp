// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardRefit.h"

namespace wexly {

// Takes the updated node and its state before the update, and neither reads nor changes any of
// them.
void refitAfterUpdate(BoardNode& node, const std::optional<JSONObject>& commandProps,
                      const std::optional<Rect>& givenFrame, const RefitBefore& before)
{
    Q_UNUSED(node);
    Q_UNUSED(commandProps);
    Q_UNUSED(givenFrame);
    Q_UNUSED(before);
}

} // namespace wexly
