// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/ComponentNames.h"

namespace wexly::ComponentRegistry {

// Maps a node kind to fixed Japanese text through a switch without a default, so a compiler that
// warns about unhandled enumerators can point out a kind added without a name. Kinds that break
// out of the switch, and values outside the enum, get the frame's name.
QString name(NodeKind kind)
{
    switch (kind) {
    case NodeKind::note: return QStringLiteral("付箋");
    case NodeKind::text: return QStringLiteral("テキスト");
    case NodeKind::fileCard: return QStringLiteral("ファイルカード");
    case NodeKind::question: return QStringLiteral("問い");
    case NodeKind::shape: return QStringLiteral("図形");
    case NodeKind::table: return QStringLiteral("表");
    case NodeKind::entity: return QStringLiteral("テーブル（ER）");
    case NodeKind::database: return QStringLiteral("データベース");
    case NodeKind::action: return QStringLiteral("ボタン");
    case NodeKind::image: return QStringLiteral("画像");
    case NodeKind::chart: return QStringLiteral("グラフ");
    case NodeKind::frame:
    case NodeKind::box: break;
    }
    return QStringLiteral("フレーム");
}

} // namespace wexly::ComponentRegistry
