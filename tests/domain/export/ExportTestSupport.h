// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builders of small boards for the export tests: notes, frames, cards, tables and entities
// with only the props a test needs.

#include "domain/board/BoardTestSupport.h"
#include "domain/presets/Preset.h"

namespace wexly::test {

inline BoardNode withProps(BoardNode node, std::initializer_list<JSONObject::Member> props)
{
    for (const auto& [key, value] : props)
        node.props.insert(key, value);
    return node;
}

inline BoardNode note(unsigned id, const QString& text, Rect frame = {0, 0, 100, 80}, std::optional<QUuid> parent = {})
{
    return withProps(makeNode(uid(id), NodeKind::note, parent, frame), {{QStringLiteral("text"), text}});
}

inline BoardNode frameNode(unsigned id, const QString& title, Rect frame = {0, 0, 400, 300},
                           std::optional<QUuid> parent = {})
{
    BoardNode node = makeFrame(uid(id), parent, frame);
    if (!title.isEmpty())
        node.props.insert(QStringLiteral("title"), title);
    return node;
}

// A card frame with its parts, placed at a point, the frame first.
inline QList<BoardNode> card(unsigned id, const JSONObject& props, Point at = {0, 0}, std::optional<QUuid> parent = {})
{
    QList<BoardNode> nodes = Preset::card().expand(props, at, Author::human(QStringLiteral("佐藤")), uid(id));
    nodes.first().parent = parent;
    return nodes;
}

inline BoardNode tableNode(unsigned id, const char* cellsJSON, Rect frame = {0, 0, 200, 100})
{
    BoardNode node = makeNode(uid(id), NodeKind::table, {}, frame);
    if (cellsJSON)
        node.props.insert(QStringLiteral("cells"), *JSONValue::parse(QByteArrayView(cellsJSON)));
    return node;
}

inline BoardNode entityNode(unsigned id, const QString& title, const char* columnsJSON, Rect frame = {0, 0, 200, 100})
{
    BoardNode node = makeNode(uid(id), NodeKind::entity, {}, frame);
    node.props.insert(QStringLiteral("title"), title);
    node.props.insert(QStringLiteral("columns"), *JSONValue::parse(QByteArrayView(columnsJSON)));
    return node;
}

} // namespace wexly::test
