// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly::TourWriter {

// The fixed system text of tour writing: what a tour's stops are and the JSON reply format.
const QString& system();

} // namespace wexly::TourWriter
