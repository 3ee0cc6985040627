// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/ShapeStyle.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
// Converts shape styles to and from their stored names and to labels for display. Both tables
// follow the order of the enum, since label() uses the enum value as an index.
const char* const shapeStyleNames[] = {"rect", "rounded", "ellipse", "diamond"};
const char* const shapeStyleLabels[] = {"四角", "角丸", "丸", "ひし形"};
} // namespace

QString toString(ShapeStyle value) { return enumName(value, shapeStyleNames); }
bool fromString(QStringView text, ShapeStyle& out) { return enumFromName(text, out, shapeStyleNames); }
template <>
QList<ShapeStyle> allCases<ShapeStyle>() { return enumCases<ShapeStyle>(shapeStyleNames); }
QString label(ShapeStyle value) { return localizedText(shapeStyleLabels[int(value)]); }

} // namespace wexly
