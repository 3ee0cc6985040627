// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small board whose ids have distinct first groups, so that short references resolve.

#include "domain/export/ExportTestSupport.h"

namespace wexly::test {

inline const QUuid tourA = uid(0x1A2B3C4D);
inline const QUuid tourB = uid(0x2B3C4D5E);
inline const QUuid tourC = uid(0x3C4D5E6F);
inline const QUuid tourD = uid(0x1A2B3C00); // shares six characters with A, later in the board
inline const QUuid tourEdge = uid(0xEE000001);

inline Board tourBoard()
{
    Board board = makeBoard({note(0x1A2B3C4D, QStringLiteral("入口"), {0, 0, 100, 80}),
                             note(0x2B3C4D5E, QStringLiteral("出荷"), {200, 0, 100, 80}),
                             frameNode(0x3C4D5E6F, QStringLiteral("在庫"), {0, 200, 400, 300}),
                             note(0x1A2B3C00, QStringLiteral("控え"), {400, 0, 100, 80})});
    board.edges.append(makeEdge(tourEdge, tourA, tourB, EdgeKind::flow));
    return board;
}

} // namespace wexly::test
