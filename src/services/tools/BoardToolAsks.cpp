// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/BoardTools.h"

#include "domain/board/Board.h"
#include "domain/board/FrameLayout.h"
#include "domain/board/BoardMode.h"
#include "domain/core/Uuid.h"

namespace wexly::BoardTools {

namespace {

// Answers which nodes touched by a call belong to a person or another session. It keeps references
// to the board and the session, so it must not outlive them; permissionAsk builds one on the stack
// for a single call.
struct Owners {
    const Board& board;
    const std::optional<QUuid>& session;
    // Ids in this set are skipped by others(), so touching them does not by itself put them on a
    // card.
    IdSet protectedIDs;

    // Entrusting a node also covers its descendants: if frame F holds A and B, entrusting F fills
    // the set with F, A and B. The expansion happens once, here, and does not follow later changes
    // to the board.
    Owners(const Board& board, const std::optional<QUuid>& session, const IdSet& entrusted)
        : board(board), session(session)
    {
        for (const IdKey& id : entrusted) {
            protectedIDs.insert(id);
            for (const BoardNode& node : board.descendants(id))
                protectedIDs.insert(node.id);
        }
    }

    // The ids of the list that belong to a person or another session, in list order.
    QList<QUuid> others(const QList<QUuid>& ids) const
    {
        QList<QUuid> out;
        for (const QUuid& id : ids) {
            const BoardNode* node = board.node(id);
            // An id the board does not know is dropped silently, so a stale or mistyped id raises
            // no card.
            if (!node || protectedIDs.contains(id))
                continue;
            bool theirs = board.isOthers(id, session);
            // A preset node also counts as someone else's when one of its descendants does. The
            // inner assignment is intended: it leaves theirs true on the first hit, which ends the
            // loop, and false when no part matches.
            if (!theirs && node->preset())
                for (const BoardNode& part : board.descendants(id))
                    if ((theirs = board.isOthers(part.id, session)))
                        break;
            if (theirs)
                out.append(id);
        }
        return out;
    }
};

QString names(const Board& board, const QList<QUuid>& ids) { return board.names(ids, 2, QStringLiteral("件")); }

PermissionAsk card(PermissionCategory category, QString text, QList<QUuid> ids)
{
    PermissionAsk ask;
    ask.id = newUuid();
    ask.category = category;
    ask.text = std::move(text);
    ask.nodeIDs = std::move(ids);
    return ask;
}

// Ownership is judged on the database itself, not on the nodes that show it, so this works without
// Owners. A missing, non-string, unparsable or unknown id ends in a null database and no card.
std::optional<PermissionAsk> updateDatabase(const JSONValue& input, const Board& board,
                                            const std::optional<QUuid>& session, const PermissionPolicy& policy)
{
    const JSONValue* idValue = input.find(u"id");
    const std::optional<QUuid> id = idValue && idValue->isString() ? uuidFromString(idValue->string()) : std::nullopt;
    const BoardDatabase* database = id ? board.database(*id) : nullptr;
    if (!database)
        return std::nullopt;
    // The session that created a database may change it freely only while editedBy is unset.
    // Without a session this test fails before the dereference, and the policy decides.
    if (database->author.isAgent() && session && database->author.asAgent()->sessionID == *session && !database->editedBy)
        return std::nullopt;
    bool deletes = false;
    if (const JSONValue* operations = input.find(u"operations"); operations && operations->isArray())
        for (const JSONValue& op : operations->array())
            if (const JSONValue* name = op.find(u"op"); name && name->isString() && name->string() == u"delete_record")
                deletes = true;
    // The delete category is used only when the policy asks about deletes. Otherwise the call is
    // weighed as a change: one delete_record under a policy that asks for changeOthers alone still
    // gives a changeOthers card.
    const PermissionCategory category = deletes && policy.needsAsking(PermissionCategory::deleteOthers)
                                            ? PermissionCategory::deleteOthers
                                            : PermissionCategory::changeOthers;
    if (!policy.needsAsking(category))
        return std::nullopt;
    // The card carries node ids, so the database is translated into the nodes that display it. The
    // list may be empty, and the card is returned all the same.
    QList<QUuid> views;
    for (const BoardNode& node : board.nodes)
        if (node.databaseID() == *id)
            views.append(node.id);
    return card(category, QStringLiteral("「") + database->name + QStringLiteral("」のデータを変更（同じDBのすべての表示に反映）"),
                views);
}

std::optional<PermissionAsk> deleteNodes(const JSONValue& input, const Board& board, const Owners& owners,
                                         const PermissionPolicy& policy)
{
    const QList<QUuid> listed = uuids(strings(input.find(u"ids")));
    const JSONValue* keep = input.find(u"keep_contents");
    QList<QUuid> inner;
    // Only a real boolean true keeps the contents. A missing member or a string counts as false,
    // and the contents are then gathered as part of the deletion.
    if (!(keep && keep->isBool() && keep->boolean())) {
        for (const QUuid& id : listed) {
            const BoardNode* node = board.node(id);
            if (!node || node->kind != NodeKind::frame)
                continue;
            for (const BoardNode& child : board.descendants(id))
                if (!listed.contains(child.id) && !child.isPresetPart())
                    inner.append(child.id);
        }
    }
    const QList<QUuid> direct = owners.others(listed);
    const QList<QUuid> innerOthers = owners.others(inner);
    if (!policy.needsAsking(PermissionCategory::deleteOthers))
        return std::nullopt;
    if (!direct.isEmpty()) {
        const QString text = innerOthers.isEmpty() ? names(board, direct) + QStringLiteral("を消す")
                                                   : names(board, direct) + QStringLiteral("を消す（中の") +
                                                         names(board, innerOthers) + QStringLiteral("も消える）");
        return card(PermissionCategory::deleteOthers, text, direct + innerOthers);
    }
    // Here the listed nodes raise no question but their contents do. With the session's own frame
    // F holding someone's note A, the text names F as deleted and A as lost with it, while the
    // card's ids hold only A.
    if (!innerOthers.isEmpty())
        return card(PermissionCategory::deleteOthers,
                    names(board, listed) + QStringLiteral("を消す（中の") + names(board, innerOthers) +
                        QStringLiteral("も消える）"),
                    innerOthers);
    return std::nullopt;
}

std::optional<PermissionAsk> setLayout(const JSONValue& input, const Board& board, const Owners& owners,
                                       const PermissionPolicy& policy)
{
    // frame_id is read only when target is absent. A target that is present but not a string ends
    // the check without trying frame_id.
    const JSONValue* member = input.find(u"target");
    if (!member)
        member = input.find(u"frame_id");
    if (!member || !member->isString())
        return std::nullopt;
    const std::optional<QUuid> id = uuidFromString(member->string());
    // The one-element list comes back empty for the session's own, entrusted and unknown frames
    // alike, so one test covers all three.
    if (!id || owners.others({*id}).isEmpty())
        return std::nullopt;
    const JSONValue* layoutValue = input.find(u"layout");
    const QString layoutName = layoutValue && layoutValue->isString() ? layoutValue->string() : QString();
    // This starting value is never shown: layout is read only after one of the two parses below
    // has succeeded.
    FrameLayout layout = FrameLayout::free;
    // A mode name re-modes the frame through the layout it brings: "lanes" for a swimlane.
    BoardMode asMode = BoardMode::flowchart;
    if (fromString(layoutName, asMode)) {
        layout = wexly::layout(asMode);
    } else if (!fromString(layoutName, layout)) {
        return std::nullopt;
    }
    if (!policy.needsAsking(PermissionCategory::changeOthers))
        return std::nullopt;
    return card(PermissionCategory::changeOthers,
                QStringLiteral("「") + board.displayName(*id) + QStringLiteral("」の並べ方を") + label(layout) +
                    QStringLiteral("にする"),
                {*id});
}

} // namespace

// Returns a card when the call needs a person's consent and nullopt when it can go ahead. It only
// reads the board and the policy.
std::optional<PermissionAsk> permissionAsk(const QString& name, const JSONValue& rawInput, const Board& board,
                                           const std::optional<QUuid>& session, const PermissionPolicy& policy)
{
    // Anything other than an object becomes an empty one, so the lookups below simply find
    // nothing.
    const JSONValue input = rawInput.isObject() ? rawInput : JSONValue(JSONObject{});
    if (name == u"update_database")
        return updateDatabase(input, board, session, policy);
    // A tool missing from this list passes without a card, so a new tool that changes existing
    // nodes has to be added here and given a branch below.
    const bool asks = name == u"update_nodes" || name == u"delete_nodes" || name == u"edit_table" ||
                      name == u"arrange_nodes" || name == u"set_layout" || name == u"arrange_frame";
    if (!asks)
        return std::nullopt;
    const Owners owners(board, session, policy.entrusted);
    if (name == u"delete_nodes")
        return deleteNodes(input, board, owners, policy);
    if (name == u"set_layout" || name == u"arrange_frame")
        return setLayout(input, board, owners, policy);
    // The branches above test the policy themselves, since deletion has its own category.
    // Everything from here on is a changeOthers matter.
    if (!policy.needsAsking(PermissionCategory::changeOthers))
        return std::nullopt;
    if (name == u"update_nodes") {
        const JSONValue* itemsValue = input.find(u"items");
        const JSONArray items = itemsValue && itemsValue->isArray() ? itemsValue->array() : JSONArray{};
        QList<QUuid> ids;
        for (const JSONValue& item : items)
            if (const JSONValue* id = item.find(u"id"); id && id->isString())
                if (const std::optional<QUuid> parsed = uuidFromString(id->string()))
                    ids.append(*parsed);
        const QList<QUuid> changed = owners.others(ids);
        if (changed.isEmpty())
            return std::nullopt;
        // The second pass keeps the whole items, not just ids, because changeText describes the
        // changes. With items for own node A and someone's node B, only B's item is kept.
        JSONArray theirs;
        for (const JSONValue& item : items)
            if (const JSONValue* id = item.find(u"id"); id && id->isString())
                if (const std::optional<QUuid> parsed = uuidFromString(id->string()); parsed && changed.contains(*parsed))
                    theirs.append(item);
        return card(PermissionCategory::changeOthers, changeText(theirs, changed, board), changed);
    }
    if (name == u"edit_table") {
        const JSONValue* idValue = input.find(u"id");
        QList<QUuid> ids;
        if (idValue && idValue->isString())
            if (const std::optional<QUuid> id = uuidFromString(idValue->string()))
                ids.append(*id);
        const QList<QUuid> changed = owners.others(ids);
        if (changed.isEmpty())
            return std::nullopt;
        return card(PermissionCategory::changeOthers, QStringLiteral("表") + names(board, changed) + QStringLiteral("を直す"),
                    changed);
    }
    // Only arrange_nodes gets this far.
    const QList<QUuid> changed = owners.others(uuids(strings(input.find(u"ids"))));
    if (changed.isEmpty())
        return std::nullopt;
    return card(PermissionCategory::changeOthers, names(board, changed) + QStringLiteral("の位置を揃える"), changed);
}

} // namespace wexly::BoardTools
