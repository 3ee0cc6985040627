// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// New nodes given as tool items, applied together as one activity of an author.

#include "domain/core/Author.h"
#include "domain/core/Expected.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace wexly {

class BoardModel;

// {"items": [...]}: each item "kind", "x", "y" (top-left), "w", "h", "props", an optional
// "key" and an optional "parent" (a frame's id, or the key of an earlier item). Summary: the
// count and " 件を置く". The ids made, in item order; the error message when an item does not
// read or the board refuses.
Expected<QList<QUuid>, QString> createNodes(BoardModel& model, const JSONObject& input, const Author& author);

} // namespace wexly
