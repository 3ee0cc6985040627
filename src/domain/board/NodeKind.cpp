// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/NodeKind.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
// Ties each node kind to its name through one array in the enumerators' order, which writing,
// reading and listing share; a new kind needs its name at the same position.
const char* const nodeKindNames[] = {"note", "text", "frame", "fileCard", "question", "box", "shape", "table", "entity", "database", "action", "image", "chart"};
} // namespace

QString toString(NodeKind value) { return enumName(value, nodeKindNames); }
bool fromString(QStringView text, NodeKind& out) { return enumFromName(text, out, nodeKindNames); }
template <>
QList<NodeKind> allCases<NodeKind>() { return enumCases<NodeKind>(nodeKindNames); }

} // namespace wexly
