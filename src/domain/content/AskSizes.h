// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sizes question and action cards need, measured with the board's sans text.

#include "domain/core/Geometry.h"

namespace wexly {

class JSONObject;

namespace Asks {

// The height of a question card at a width, in whole points; 32 for a comment pin.
double questionHeight(const JSONObject& props, double width);
// The height of an action card at a width, in whole points.
double actionHeight(const JSONObject& props, double width);
// A comment pin is 32 × 32; any other question takes the width held to 220...420 and its
// height at that width.
Size fittedQuestionSize(const JSONObject& props, double width);

} // namespace Asks

} // namespace wexly
