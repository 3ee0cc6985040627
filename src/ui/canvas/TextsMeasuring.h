// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text fits measured on workers for a board and not landed yet. A picture's edges are routed
// once they land: routed with the frames before, every route at a fitted text was made again
// when the fits came. Main thread only.

namespace wexly {

class BoardModel;

namespace TextsMeasuring {

void begin(const BoardModel& board);
void end(const BoardModel& board);
bool underWay(const BoardModel& board);

} // namespace TextsMeasuring

} // namespace wexly
