// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/EdgeStyle.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
// Turns the four edge enums into names and Japanese labels and back, by way of arrays kept in the
// order of the enumerators. The name arrays go to the shared helpers of EnumNames.h, which serve
// writing, reading and listing alike, while the labels are indexed directly by the enumerator's
// number. A new or moved enumerator therefore needs the same change in both of its arrays.
const char* const edgeKindNames[] = {"relation", "flow", "dependency", "reference", "hierarchy"};
// Read by position: EdgeKind::dependency is 2 and gives "依存".
const char* const edgeKindLabels[] = {"関係", "次へ", "依存", "参照", "親子"};
} // namespace

QString toString(EdgeKind value) { return enumName(value, edgeKindNames); }
bool fromString(QStringView text, EdgeKind& out) { return enumFromName(text, out, edgeKindNames); }
template <>
QList<EdgeKind> allCases<EdgeKind>() { return enumCases<EdgeKind>(edgeKindNames); }
// Nothing checks the index here, so the value must be a declared enumerator; a number cast from
// elsewhere could read past the array.
QString label(EdgeKind value) { return localizedText(edgeKindLabels[int(value)]); }

namespace {
const char* const edgeRouteStyleNames[] = {"curve", "orthogonal", "straight"};
const char* const edgeRouteStyleLabels[] = {"曲線", "直角", "直線"};
} // namespace

QString toString(EdgeRouteStyle value) { return enumName(value, edgeRouteStyleNames); }
bool fromString(QStringView text, EdgeRouteStyle& out) { return enumFromName(text, out, edgeRouteStyleNames); }
template <>
QList<EdgeRouteStyle> allCases<EdgeRouteStyle>() { return enumCases<EdgeRouteStyle>(edgeRouteStyleNames); }
QString label(EdgeRouteStyle value) { return localizedText(edgeRouteStyleLabels[int(value)]); }

namespace {
const char* const edgeDashNames[] = {"solid", "dashed", "dotted"};
const char* const edgeDashLabels[] = {"実線", "破線", "点線"};
} // namespace

QString toString(EdgeDash value) { return enumName(value, edgeDashNames); }
bool fromString(QStringView text, EdgeDash& out) { return enumFromName(text, out, edgeDashNames); }
template <>
QList<EdgeDash> allCases<EdgeDash>() { return enumCases<EdgeDash>(edgeDashNames); }
QString label(EdgeDash value) { return localizedText(edgeDashLabels[int(value)]); }

namespace {
// The order is that of EdgeArrow, with end before start; swapping the two here or in the labels
// would turn arrows round.
const char* const edgeArrowNames[] = {"none", "end", "start", "both"};
const char* const edgeArrowLabels[] = {"矢印なし", "終点に矢印", "始点に矢印", "両端に矢印"};
} // namespace

QString toString(EdgeArrow value) { return enumName(value, edgeArrowNames); }
bool fromString(QStringView text, EdgeArrow& out) { return enumFromName(text, out, edgeArrowNames); }
template <>
QList<EdgeArrow> allCases<EdgeArrow>() { return enumCases<EdgeArrow>(edgeArrowNames); }
QString label(EdgeArrow value) { return localizedText(edgeArrowLabels[int(value)]); }

} // namespace wexly
