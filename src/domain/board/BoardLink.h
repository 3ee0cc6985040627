// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Links that name one node of one board ("wexly://board/{board}/node/{node}") and the
// inline mentions that embed them in running text ("@wexly:" followed by a link).

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <utility>

namespace wexly::BoardLink {

QString uri(const QUuid& board, const QUuid& node);
QString mention(const QString& link);
// The mentions of the nodes joined by single spaces; empty for no nodes.
QString mentions(const QUuid& board, const QList<QUuid>& nodes);
// (board id, node id) of a link or mention with full ids; nothing for any other text.
// Neither id is looked up.
std::optional<std::pair<QUuid, QUuid>> parse(QStringView text);

} // namespace wexly::BoardLink
