// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colours the question and action views share.

#include "domain/content/ThemeColor.h"

namespace wexly::AskLook {

// A waiting question's background.
const ThemeColor& surface();
// An answered or resolved question's background.
const ThemeColor& surfaceDone();
// An unpicked option, the answer field and the idle send-picked button.
const ThemeColor& optionSurface();
// The outline of an unpicked option and of the idle answer field.
const ThemeColor& optionLine();

} // namespace wexly::AskLook
