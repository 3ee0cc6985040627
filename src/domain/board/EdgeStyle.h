// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

// Meaning of an edge.
enum class EdgeKind { relation, flow, dependency, reference, hierarchy };

// Route style of an edge.
enum class EdgeRouteStyle { curve, orthogonal, straight };

// Line pattern of an edge. The numbers of the enumerators index the label array in EdgeStyle.cpp,
// so their order must match it.
enum class EdgeDash { solid, dashed, dotted };

// Which ends of an edge carry an arrow head.
enum class EdgeArrow { none, end, start, both };

// An edge with both arrows counts at either end, so atStart and atEnd are both true for `both` and
// both false for `none`.
inline bool atStart(EdgeArrow arrow) { return arrow == EdgeArrow::start || arrow == EdgeArrow::both; }
inline bool atEnd(EdgeArrow arrow) { return arrow == EdgeArrow::end || arrow == EdgeArrow::both; }

QString toString(EdgeKind value);
bool fromString(QStringView text, EdgeKind& out);
QString label(EdgeKind value);

QString toString(EdgeRouteStyle value);
bool fromString(QStringView text, EdgeRouteStyle& out);
QString label(EdgeRouteStyle value);

QString toString(EdgeDash value);
bool fromString(QStringView text, EdgeDash& out);
QString label(EdgeDash value);

QString toString(EdgeArrow value);
bool fromString(QStringView text, EdgeArrow& out);
QString label(EdgeArrow value);

// Declared without a body: only the specializations below can be used, and they must be declared
// before a caller names them, or the general template would be instantiated instead.
template <typename E>
QList<E> allCases();
template <>
QList<EdgeKind> allCases<EdgeKind>();
template <>
QList<EdgeRouteStyle> allCases<EdgeRouteStyle>();
template <>
QList<EdgeDash> allCases<EdgeDash>();
template <>
QList<EdgeArrow> allCases<EdgeArrow>();

} // namespace wexly
