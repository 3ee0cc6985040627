// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

// How a frame places its children (node prop "layout").
enum class FrameLayout { free, grid, column, row, flow, tree, timeline, lanes, graph, columns };

// Cross-axis alignment of a frame's children (node prop "align" of a frame).
enum class LayoutAlign { start, center, stretch };

// How a frame sizes itself (node prop "sizing" of a frame).
enum class FrameSizing { fit, hug, fixed, fill };

QString toString(FrameLayout value);
bool fromString(QStringView text, FrameLayout& out);
QString label(FrameLayout value);

QString toString(LayoutAlign value);
bool fromString(QStringView text, LayoutAlign& out);

QString toString(FrameSizing value);
bool fromString(QStringView text, FrameSizing& out);

template <typename E>
QList<E> allCases();
template <>
QList<FrameLayout> allCases<FrameLayout>();
template <>
QList<LayoutAlign> allCases<LayoutAlign>();
template <>
QList<FrameSizing> allCases<FrameSizing>();

} // namespace wexly
