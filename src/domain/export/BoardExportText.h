// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers the text exports share; not for use outside export/.

#include "domain/json/JSONValue.h"

#include <QtCore/QString>

namespace wexly {

struct Board;
struct BoardNode;

namespace BoardExport {

// Line feeds as spaces, then without spaces and tabs at both ends.
QString flattened(QStringView text);
// The string value of a prop; empty for any other value.
QString stringValue(const JSONObject& props, QStringView key);
// The flat props of a card frame.
JSONObject foldedCard(const BoardNode& frame, const Board& board);

} // namespace BoardExport

} // namespace wexly
