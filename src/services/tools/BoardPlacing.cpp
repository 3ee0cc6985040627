// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/core/EnumNames.h"
#include "domain/core/Uuid.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/presets/Preset.h"
#include "domain/session/SessionText.h"
#include "services/tools/BoardTools.h"

#include <algorithm>

namespace wexly::BoardTools {

namespace {

// Texts tagged with a role inside a composite; a grouping frame is no part text.
bool isPartText(const BoardNode& node)
{
    const QString* role = node.props.findString(u"role");
    return role && *role != u"group";
}

QString placedGroupName(const BoardNode& node)
{
    if (const QString* preset = node.props.findString(u"preset"))
        if (const std::optional<Preset> known = Preset::named(*preset))
            return known->displayLabel();
    return localizedText(ComponentRegistry::definition(node.kind).name.toUtf8().constData());
}

} // namespace

JSONArray placedJSON(const QList<QUuid>& ids, const IdMap<QString>& keys, const Board& board)
{
    JSONArray out;
    out.reserve(ids.size());
    for (const QUuid& id : ids) {
        const BoardNode* found = board.node(id);
        if (!found)
            continue;
        const BoardNode& node = *found;
        if (isPartText(node))
            continue;
        JSONObject entry = geometry(node, board);
        entry.insert(QStringLiteral("id"), uuidString(node.id));
        const QString* preset = node.props.findString(u"preset");
        entry.insert(QStringLiteral("kind"), preset ? *preset : toString(node.kind));
        if (const auto key = keys.constFind(id); key != keys.cend())
            entry.insert(QStringLiteral("key"), *key);
        if (node.parent)
            entry.insert(QStringLiteral("parent"), uuidString(*node.parent));
        out.append(JSONValue(std::move(entry)));
    }
    return out;
}

QString placedText(const QList<BoardNode>& created, const Board& board)
{
    QList<const BoardNode*> placed;
    IdSet placedIDs;
    for (const BoardNode& node : created)
        if (!isPartText(node)) {
            placed.append(&node);
            placedIDs.insert(node.id);
        }
    QList<const BoardNode*> roots;
    for (const BoardNode* node : placed)
        if (!node->parent || !placedIDs.contains(*node->parent))
            roots.append(node);

    QList<std::pair<QString, qsizetype>> groups;
    for (const BoardNode* node : placed) {
        const QString name = placedGroupName(*node);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == name; });
        if (it == groups.end())
            groups.append({name, 1});
        else
            ++it->second;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parts;
    for (const auto& [name, size] : groups)
        parts.append(name + u' ' + QString::number(size));
    const QString contents = parts.join(localizedText("list.separator", "、"));

    if (roots.size() == 1 && roots.first()->kind == NodeKind::frame) {
        const QString* title = roots.first()->props.findString(u"title");
        if (title && !title->isEmpty()) {
            if (placed.size() == 1)
                return SessionText::localized("フレーム「%@」を置く", {*title});
            return SessionText::localized("「%@」を置く（%@）", {*title, contents});
        }
    }
    if (!roots.isEmpty() && roots.first()->parent &&
        std::all_of(roots.begin(), roots.end(), [&](const BoardNode* root) { return root->parent == roots.first()->parent; }))
        return SessionText::localized("「%@」に%@ を置く", {board.displayName(*roots.first()->parent), contents});
    return SessionText::localized("%@ を置く", {contents});
}

} // namespace wexly::BoardTools
