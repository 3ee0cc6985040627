// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

// The kind of a whole board.
enum class BoardKind { free, structure };

QString toString(BoardKind value);
bool fromString(QStringView text, BoardKind& out);
QString label(BoardKind value);

template <typename E>
QList<E> allCases();
template <>
QList<BoardKind> allCases<BoardKind>();

} // namespace wexly
