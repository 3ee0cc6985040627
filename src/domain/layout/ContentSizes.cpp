// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/ContentSizes.h"

namespace wexly::ContentSizes {

// Table sizing, entity metrics and ask card heights have no implementation yet: until
// they do, nodes of these kinds keep the size they were given.

std::optional<Size> tableSize(const JSONObject&) { return std::nullopt; }
std::optional<QList<double>> tableWidths(double, const JSONObject&) { return std::nullopt; }
std::optional<double> tableRowHeight(double, const JSONObject&) { return std::nullopt; }
std::optional<Size> entitySize(const JSONObject&) { return std::nullopt; }
std::optional<double> questionHeight(const JSONObject&, double) { return std::nullopt; }
std::optional<double> actionHeight(const JSONObject&, double) { return std::nullopt; }

} // namespace wexly::ContentSizes
