// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace wexly {

// Distances in points kept clear inside each edge of an area; leading and trailing follow
// the writing direction (left and right here).
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace wexly
