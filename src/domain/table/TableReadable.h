// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The form in which agents read a table: the heading row apart from the body, explicit
// column widths, and fills, styles and rich runs listed cell by cell. Normalising it gives
// back the same cells and header choice.

#include "domain/json/JSONValue.h"

namespace wexly {

namespace TableMetrics {

JSONObject readable(const JSONObject& props);

} // namespace TableMetrics

} // namespace wexly
