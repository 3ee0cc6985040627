// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

// What a board node is.
enum class NodeKind { note, text, frame, fileCard, question, box, shape, table, entity, database, action, image, chart };

QString toString(NodeKind kind);
bool fromString(QStringView text, NodeKind& out);

template <typename E>
QList<E> allCases();
template <>
QList<NodeKind> allCases<NodeKind>();

} // namespace wexly
