// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardKind.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
// Gives board kinds their stored names and their labels. Both tables follow the order of the enum,
// and a new kind needs an entry in each, as label() indexes by the kind's number.
const char* const boardKindNames[] = {"free", "structure"};
const char* const boardKindLabels[] = {"ボード", "コード構造"};
} // namespace

QString toString(BoardKind value) { return enumName(value, boardKindNames); }
bool fromString(QStringView text, BoardKind& out) { return enumFromName(text, out, boardKindNames); }
template <>
QList<BoardKind> allCases<BoardKind>() { return enumCases<BoardKind>(boardKindNames); }
QString label(BoardKind value) { return localizedText(boardKindLabels[int(value)]); }

} // namespace wexly
