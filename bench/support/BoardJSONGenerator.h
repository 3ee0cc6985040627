// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>

namespace wexly::bench {

// A pretty-printed document shaped like a board file (nodes with frames, props with
// Japanese and Latin text, nested styles and tables, edges), about `targetBytes` long.
// The same seed always gives the same bytes.
QByteArray generateBoardJSON(qsizetype targetBytes, unsigned seed = 1);

} // namespace wexly::bench
