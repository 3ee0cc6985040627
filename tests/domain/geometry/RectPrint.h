// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Readable rectangles in failure messages, defined once for every test that prints them.

#include "domain/core/Geometry.h"

#include <ostream>

namespace wexly {
inline void PrintTo(const Rect& r, std::ostream* out)
{
    *out << '(' << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ')';
}
} // namespace wexly
