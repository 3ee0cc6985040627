// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/core/EnumNames.h"
#include "domain/core/Uuid.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/presets/Preset.h"
#include "domain/session/SessionText.h"
#include "domain/slides/BoardSlides.h"
#include "services/tools/BoardTools.h"

#include <algorithm>

namespace wexly::BoardTools {

namespace {

// Texts tagged with a role inside a composite; a grouping frame is no part text.
bool isPartText(const BoardNode& node)
{
    // A node without the prop is not a part text, and neither is one whose role is "group"; a role
    // such as "title" makes it one, and the callers then leave it out.
    const QString* role = node.props.findString(u"role");
    return role && *role != u"group";
}

QString placedGroupName(const BoardNode& node)
{
    // A preset name that is not among the known ones falls through to the name of the node's kind.
    if (const QString* preset = node.props.findString(u"preset"))
        if (const std::optional<Preset> known = Preset::named(*preset))
            return known->displayLabel();
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call but must not be kept beyond it.
    return localizedText(ComponentRegistry::definition(node.kind).name.toUtf8().constData());
}

} // namespace

// Gives one object per id, in the order of the ids. Ids missing from the board and part texts are
// skipped, so the result can be shorter than the list and must not be matched to it by position.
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
        // The preset prop is written as it stands, without the lookup that placedGroupName makes.
        entry.insert(QStringLiteral("kind"), preset ? *preset : toString(node.kind));
        if (const auto key = keys.constFind(id); key != keys.cend())
            entry.insert(QStringLiteral("key"), *key);
        if (node.parent)
            entry.insert(QStringLiteral("parent"), uuidString(*node.parent));
        out.append(JSONValue(std::move(entry)));
    }
    return out;
}

// Streams the same entries as placedJSON without building the objects. The two must change
// together: a member added there belongs here as well, at its sorted place among h, id, key, kind,
// parent, w, x, y.
void writePlaced(JSONTextWriter& out, const QList<QUuid>& ids, const IdMap<QString>& keys, const Board& board)
{
    // Members in the sorted order the encoder of placedJSON's objects gives them.
    out.beginArray();
    for (const QUuid& id : ids) {
        const BoardNode* node = board.node(id);
        if (!node || isPartText(*node))
            continue;
        // Same origin rule as geometry: the slide's corner inside a slide, otherwise the default
        // Point.
        Point origin;
        if (const BoardNode* slide = slideContaining(board, node->id))
            origin = slide->frame.standardized().origin;
        const Rect frame = node->frame.standardized();
        out.beginObject();
        out.key(QLatin1StringView("h"));
        out.number(double(rounded(frame.height())));
        out.key(QLatin1StringView("id"));
        out.uuid(node->id);
        if (const auto key = keys.constFind(id); key != keys.cend()) {
            out.key(QLatin1StringView("key"));
            out.string(*key);
        }
        out.key(QLatin1StringView("kind"));
        if (const QString* preset = node->props.findString(u"preset"))
            out.string(*preset);
        else
            out.string(toString(node->kind));
        if (node->parent) {
            out.key(QLatin1StringView("parent"));
            out.uuid(*node->parent);
        }
        out.key(QLatin1StringView("w"));
        out.number(double(rounded(frame.width())));
        out.key(QLatin1StringView("x"));
        // The origin is subtracted before rounding, as placement does, so that both writers give
        // the same number for fractional positions.
        out.number(double(rounded(frame.minX() - origin.x)));
        out.key(QLatin1StringView("y"));
        out.number(double(rounded(frame.minY() - origin.y)));
        out.endObject();
    }
    out.endArray();
}

QString placedText(const QList<BoardNode>& created, const Board& board)
{
    // These pointers refer to elements of `created`, which stays unchanged for the whole call.
    QList<const BoardNode*> placed;
    IdSet placedIDs;
    for (const BoardNode& node : created)
        if (!isPartText(node)) {
            placed.append(&node);
            placedIDs.insert(node.id);
        }
    QList<const BoardNode*> roots;
    // A root is a node whose parent was not placed along with it. Part texts are not in placedIDs,
    // so a child of one would count as a root.
    for (const BoardNode* node : placed)
        if (!node->parent || !placedIDs.contains(*node->parent))
            roots.append(node);

    QList<std::pair<QString, qsizetype>> groups;
    for (const BoardNode* node : placed) {
        const QString name = placedGroupName(*node);
        // A linear search keeps the groups in order of first appearance, which the sort below
        // relies on for ties.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == name; });
        if (it == groups.end())
            groups.append({name, 1});
        else
            ++it->second;
    }
    // Largest group first, with ties in order of appearance: A 1, B 3, C 1 becomes B 3, A 1, C 1.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parts;
    for (const auto& [name, size] : groups)
        parts.append(name + u' ' + QString::number(size));
    const QString contents = parts.join(localizedText("list.separator", "、"));

    // A single titled frame gives its name to the summary. The contents count the frame itself
    // too, so they are left out when nothing else was placed.
    if (roots.size() == 1 && roots.first()->kind == NodeKind::frame) {
        const QString* title = roots.first()->props.findString(u"title");
        if (title && !title->isEmpty()) {
            if (placed.size() == 1)
                return SessionText::localized("フレーム「%@」を置く", {*title});
            return SessionText::localized("「%@」を置く（%@）", {*title, contents});
        }
    }
    // The emptiness test must come first, as first() needs an element. The parent is named only if
    // the roots share it; mixed parents fall to the plain wording below.
    if (!roots.isEmpty() && roots.first()->parent &&
        std::all_of(roots.begin(), roots.end(), [&](const BoardNode* root) { return root->parent == roots.first()->parent; }))
        return SessionText::localized("「%@」に%@ を置く", {board.displayName(*roots.first()->parent), contents});
    return SessionText::localized("%@ を置く", {contents});
}

} // namespace wexly::BoardTools
