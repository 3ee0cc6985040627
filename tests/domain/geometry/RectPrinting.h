// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"

#include <ostream>

namespace wexly {
// Rectangles in failure messages, for every test that compares them.
inline void PrintTo(const Rect& r, std::ostream* out)
{
    *out << '(' << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ')';
}
} // namespace wexly
