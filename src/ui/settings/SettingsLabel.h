// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text colour of the settings blocks' labels.

class QLabel;

namespace wexly {

struct ThemeColor;

// A theme colour resolved for the label, as its text colour.
void tintLabel(QLabel* label, const ThemeColor& color);

} // namespace wexly
