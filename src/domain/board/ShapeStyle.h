// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

// Outline of a shape node (node prop "shape").
enum class ShapeStyle { rect, rounded, ellipse, diamond };

QString toString(ShapeStyle value);
bool fromString(QStringView text, ShapeStyle& out);
QString label(ShapeStyle value);

template <typename E>
QList<E> allCases();
template <>
QList<ShapeStyle> allCases<ShapeStyle>();

} // namespace wexly
