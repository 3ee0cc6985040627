// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComponentRegistry.h"

namespace wexly::ComponentRegistry {

// Keeps the fixed table that pairs node kinds with their Japanese names and looks single kinds up
// in it. The table is built once, on the first call, and shared by reference; a lookup scans it
// and returns a copy of the entry.
const QList<ComponentDefinition>& all()
{
    static const QList<ComponentDefinition> entries = {
        {NodeKind::database, QStringLiteral("データベース")},
        {NodeKind::note, QStringLiteral("付箋")},
        {NodeKind::shape, QStringLiteral("図形")},
        {NodeKind::table, QStringLiteral("表")},
        {NodeKind::entity, QStringLiteral("テーブル（ER）")},
        {NodeKind::text, QStringLiteral("テキスト")},
        {NodeKind::frame, QStringLiteral("フレーム")},
        {NodeKind::chart, QStringLiteral("グラフ")},
        {NodeKind::image, QStringLiteral("画像")},
        {NodeKind::fileCard, QStringLiteral("ファイルカード")},
        {NodeKind::question, QStringLiteral("問い")},
        {NodeKind::action, QStringLiteral("ボタン")},
    };
    return entries;
}

ComponentDefinition definition(NodeKind kind)
{
    const QList<ComponentDefinition>& entries = all();
    for (const ComponentDefinition& entry : entries) {
        if (entry.kind == kind)
            return entry;
    }
    // The returned entry carries the frame's own kind, so a caller asking for box gets kind frame
    // back.
    for (const ComponentDefinition& entry : entries) {
        if (entry.kind == NodeKind::frame)
            return entry;
    }
    // Reached only if the table has no frame row; gives kind frame with an empty name.
    return {};
}

} // namespace wexly::ComponentRegistry
