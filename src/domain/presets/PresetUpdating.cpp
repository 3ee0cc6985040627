// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Uuid.h"
#include "domain/presets/Preset.h"
#include "domain/presets/PresetChildren.h"

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardLookup.h"
#include "domain/content/BoardText.h"
#include "domain/core/Date.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace wexly {

namespace {

using Part = Preset::Part;

using PresetChildren::childFor;
using PresetChildren::inReadingOrder;

// Works out the commands that change a placed preset; the board itself is only read. One path
// compares new flat props with the existing children, one brings spacing back to the catalogue,
// and one adds a single empty slot. All three find parts by role and walk the catalogue's part
// tree, not the board's. Commands must be applied in list order, because a new frame is created
// before the nodes that name it as their parent.
double contentWidth(const BoardNode& node) { return std::max(node.frame.width() - 2 * node.layoutPadding(), 24.0); }

// Makes a fresh id on each call, so callers keep the returned node when later nodes have to refer
// to it.
BoardNode newNode(NodeKind kind, const Rect& rect, const QUuid& parent, JSONObject props, const Author& author)
{
    return PresetChildren::newPart(newUuid(), kind, rect, parent, std::move(props), author, Date::now());
}

// Where a new node goes after a kid: below it in a column, beside it in a row.
Point after(const BoardNode& anchor, bool vertical)
{
    return vertical ? Point{anchor.frame.minX(), anchor.frame.maxY() + 1} : Point{anchor.frame.maxX() + 1, anchor.frame.minY()};
}

Point topLeftInside(const BoardNode& node)
{
    // One unit above and left of where placing puts the first part: a frame at 0, 0 with a padding
    // of 14 gives 13, 13, and a part placed there earlier starts at 14, 14. The new part thus
    // comes ahead of it by position.
    const double padding = node.layoutPadding();
    return {node.frame.minX() + padding - 1, node.frame.minY() + padding - 1};
}

// The place for a new part: after the nearest kid that plays a part listed before it.
Point anchorBefore(const QString& role, const QList<Part>& parts, const QList<BoardNode>& kids, const BoardNode& under,
                   bool vertical)
{
    // A role that is not in the list leaves this at the end, so all the parts count as standing
    // before it.
    qsizetype at = parts.size();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].role == role) {
            at = i;
            break;
        }
    }
    // Walks back over parts that are not on the board. With parts a, b and c where b is missing, a
    // new c goes after a.
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (const BoardNode* kid = childFor(kids, parts[i].role))
            return after(*kid, vertical);
    }
    return topLeftInside(under);
}

bool namesAnyKey(const JSONObject& props, const QList<Part>& parts)
{
    return std::any_of(parts.cbegin(), parts.cend(), [&](const Part& p) { return props.contains(p.key); });
}

} // namespace

// Only keys present in `props` are touched. Array values have to go through normalized() first,
// since a value that is not a string counts as empty and would clear its part.
QList<BoardCommand> Preset::updateCommands(const BoardNode& frameNode, const JSONObject& props, const Board& board,
                                           const Author& author) const
{
    QList<BoardCommand> commands;
    update(parts, frameNode, props, board, author, frame.layout != FrameLayout::row, commands);
    return commands;
}

// Recurses into groups with the same `props` and the same command list. `under` may be a group
// whose create command is still waiting in `into`; the board has no children for its new id, so
// all its parts are made anew.
void Preset::update(const QList<Part>& parts, const BoardNode& under, const JSONObject& props, const Board& board,
                    const Author& author, bool vertical, QList<BoardCommand>& into)
{
    const QList<BoardNode> kids = inReadingOrder(board.children(under.id));
    const double cw = contentWidth(under);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        switch (part.kind) {
        case Part::Kind::text: {
            const JSONValue* given = props.find(part.key);
            // An absent key means leave the part as it is, while an empty value means clear it.
            if (!given)
                break;
            const QString value = given->isString() ? given->string() : QString();
            if (const BoardNode* child = childFor(kids, part.role)) {
                // Emptying an optional text removes its node. Any other text stays on the board
                // with an empty string.
                if (value.isEmpty() && part.optional)
                    into.append(BoardCommand::delete_({child->id}));
                else if (child->props.value(u"text") != JSONValue(value))
                    into.append(BoardCommand::update(child->id, JSONObject{{QStringLiteral("text"), value}}));
            } else if (!value.isEmpty()) {
                // The same width rule as in expandParts(), so a text added later is as wide as one
                // placed at the start.
                const double width = vertical
                                         ? cw
                                         : std::max(std::ceil(PresetProps::estimatedWidth(value, part.role, part.style)) + 4, 24.0);
                const Point at = anchorBefore(part.role, parts, kids, under, vertical);
                into.append(BoardCommand::create(newNode(NodeKind::text, Rect(at, {width, BoardText::lineHeight(part.role, part.style)}),
                                                         under.id, textProps(value, part.role, part.style, vertical, int(i)), author)));
            }
            break;
        }
        case Part::Kind::group: {
            // Skipped when none of the group's parts is named, so that an update of other props
            // does not create a frame for a missing group.
            if (!namesAnyKey(props, part.parts))
                break;
            const bool inner = part.layout != FrameLayout::row;
            if (const BoardNode* child = childFor(kids, part.role)) {
                update(part.parts, *child, props, board, author, inner, into);
            } else {
                const Point at = anchorBefore(part.role, parts, kids, under, vertical);
                const BoardNode group = newNode(NodeKind::frame, Rect(at, {cw, 16}), under.id,
                                                groupFrameProps(part.role, part.layout, part.gap, part.align, int(i)), author);
                // The group has to be created before the recursion adds commands for children that
                // name it as parent. Its height of 16 is only a starting value.
                into.append(BoardCommand::create(group));
                update(part.parts, group, props, board, author, inner, into);
            }
            break;
        }
        case Part::Kind::list: {
            const JSONValue* given = props.find(part.key);
            if (!given)
                break;
            const QStringList entries = given->isString() ? splitItems(given->string()) : QStringList();
            const BoardNode* existing = childFor(kids, part.role);
            // No entries means no list: the items and their frame go in one delete command. Where
            // there was no list either, nothing happens.
            if (entries.isEmpty()) {
                if (existing) {
                    QList<QUuid> ids;
                    for (const BoardNode& item : board.children(existing->id))
                        ids.append(item.id);
                    ids.append(existing->id);
                    into.append(BoardCommand::delete_(ids));
                }
                break;
            }
            BoardNode listFrame;
            QList<BoardNode> items;
            if (existing) {
                // A copy, so that the code below treats an existing list frame and a newly made
                // one alike.
                listFrame = *existing;
                items = inReadingOrder(board.children(existing->id));
            } else {
                const Point at = anchorBefore(part.role, parts, kids, under, vertical);
                listFrame = newNode(NodeKind::frame, Rect(at, {cw, 16}), under.id, listFrameProps(part.role, int(i)), author);
                into.append(BoardCommand::create(listFrame));
            }
            // Items are matched by position and not by text. Old a, b, c with new x, y changes the
            // first two and deletes the third; old a with new a, b, c keeps the first and creates
            // two. Items that are kept retain their ids.
            const qsizetype n = items.size();
            const double base = items.isEmpty() ? listFrame.frame.minY() : items.last().frame.maxY();
            const QString item = QStringLiteral("item");
            for (qsizetype j = 0; j < entries.size(); ++j) {
                if (j < n) {
                    JSONObject changes;
                    if (items[j].props.value(u"text") != JSONValue(entries[j]))
                        changes.insert(QStringLiteral("text"), entries[j]);
                    // Order values can have gaps or be missing, so each kept item is brought back
                    // to its index; otherwise new items could sort in between.
                    if (items[j].numberProp(u"order") != std::optional<double>(double(j)))
                        changes.insert(QStringLiteral("order"), int(j));
                    if (!changes.isEmpty())
                        into.append(BoardCommand::update(items[j].id, changes));
                } else {
                    // New items step down by 18 from one unit below the last old item. With two
                    // old items ending at 100, the third goes to 101 and the fourth to 119.
                    const Rect rect(listFrame.frame.minX(), double(j - n) * 18 + base + 1, cw,
                                    BoardText::lineHeight(item, part.style));
                    into.append(BoardCommand::create(newNode(NodeKind::text, rect, listFrame.id,
                                                             textProps(entries[j], item, part.style, true, int(j)), author)));
                }
            }
            // The old items beyond the new entries are removed together in one command.
            if (n > entries.size()) {
                QList<QUuid> surplus;
                for (qsizetype j = entries.size(); j < n; ++j)
                    surplus.append(items[j].id);
                into.append(BoardCommand::delete_(surplus));
            }
            break;
        }
        }
    }
}

namespace {

// Children of a node in board order, from a whole-board lookup or from an index.
using ChildrenOf = std::function<QList<const BoardNode*>(const QUuid&)>;

// Only changes nodes that exist: a missing group or list is skipped with everything below it, and
// nothing is created. The pointers from `childrenOf` must stay valid until the call returns.
void visitStyles(const QList<Part>& parts, const QUuid& under, const ChildrenOf& childrenOf, QList<BoardCommand>& into)
{
    const QList<const BoardNode*> kids = childrenOf(under);
    const auto frameFor = [&](const QString& role) -> const BoardNode* {
        for (const BoardNode* kid : kids) {
            // The kind is checked as well as the role, so a text that carries the role of a group
            // or list never gets frame props.
            if (kid->kind == NodeKind::frame && kid->stringProp(u"role") == role)
                return kid;
        }
        return nullptr;
    };
    for (const Part& part : parts) {
        switch (part.kind) {
        case Part::Kind::text:
            break;
        case Part::Kind::group:
            if (const BoardNode* group = frameFor(part.role)) {
                // A missing gap compares as different from the catalogue's value, so it is filled
                // in too.
                if (group->numberProp(u"gap") != std::optional<double>(part.gap))
                    into.append(BoardCommand::update(group->id, JSONObject{{QStringLiteral("gap"), part.gap}}));
                visitStyles(part.parts, group->id, childrenOf, into);
            }
            break;
        case Part::Kind::list:
            if (const BoardNode* list = frameFor(part.role)) {
                // Taking the values from listFrameProps() keeps placed lists in step with newly
                // made ones. No order is passed because the position is not a matter of style.
                const JSONObject wanted = Preset::listFrameProps(part.role, std::nullopt);
                bool differs = false;
                JSONObject changes;
                for (const QString& key : {QStringLiteral("gap"), QStringLiteral("marginTop")}) {
                    // The dereference needs the key to be present, so a key added to this loop
                    // must also be one that listFrameProps() writes.
                    const JSONValue value = *wanted.value(key);
                    differs = differs || list->props.value(key) != value;
                    changes.insert(key, value);
                }
                // One differing value is enough to send both keys, in a single command.
                if (differs)
                    into.append(BoardCommand::update(list->id, changes));
            }
            break;
        }
    }
}

} // namespace

namespace {

// Shared by the overloads, which differ only in how children are looked up. The frame's own
// changes are gathered into at most one command, which comes before those for its groups and
// lists.
QList<BoardCommand> styleCommandsWith(const Preset& preset, const BoardNode& frameNode, const ChildrenOf& childrenOf)
{
    const Preset::FrameStyle& frame = preset.frame;
    QList<BoardCommand> commands;
    JSONObject changes;
    if (frameNode.numberProp(u"gap") != std::optional<double>(frame.gap))
        changes.insert(QStringLiteral("gap"), frame.gap);
    if (frameNode.numberProp(u"padding") != std::optional<double>(frame.padding))
        changes.insert(QStringLiteral("padding"), frame.padding);
    const std::optional<double> minWidth = frameNode.numberProp(u"minWidth");
    const std::optional<double> maxWidth = frameNode.numberProp(u"maxWidth");
    // Equal limits are a width someone chose; they stay.
    if (!(minWidth && maxWidth && *minWidth == *maxWidth)) {
        // With catalogue limits of 160 and 320, a frame with 160 and 300 gets a new maxWidth,
        // while one with 240 and 240 keeps both. Limits that are absent are filled in.
        if (minWidth != std::optional<double>(frame.minWidth))
            changes.insert(QStringLiteral("minWidth"), frame.minWidth);
        if (maxWidth != std::optional<double>(frame.maxWidth))
            changes.insert(QStringLiteral("maxWidth"), frame.maxWidth);
    }
    if (!changes.isEmpty())
        commands.append(BoardCommand::update(frameNode.id, changes));
    visitStyles(preset.parts, frameNode.id, childrenOf, commands);
    return commands;
}

} // namespace

QList<BoardCommand> Preset::styleCommands(const BoardNode& frameNode, const Board& board) const
{
    // The temporary lookup lives until this call has returned, and the commands come back by
    // value. For many frames, build one lookup and use the overload that takes it.
    return styleCommands(frameNode, BoardLookup(board));
}

QList<BoardCommand> Preset::styleCommands(const BoardNode& frameNode, const BoardLookup& lookup) const
{
    // The lambda holds a reference to the lookup, which is enough because it is only called while
    // the commands are being collected.
    return styleCommandsWith(*this, frameNode, [&lookup](const QUuid& id) { return lookup.children(id); });
}

QList<BoardCommand> Preset::styleCommands(const BoardNode& frameNode, const Board& board, const Board::Index& index) const
{
    return styleCommandsWith(*this, frameNode, [&](const QUuid& id) { return board.childNodes(id, index); });
}

// Follows the groups that enclose the slot, creating those that are missing, and then adds the
// slot itself. It does not look for an existing node of that role, so the caller must know that
// the slot is missing.
std::optional<Preset::EmptySlot> Preset::emptySlotCommands(const QString& role, const BoardNode& frameNode,
                                                          const Board& board, const Author& author) const
{
    const std::optional<QList<Part>> chain = path(role, parts);
    if (!chain)
        return std::nullopt;
    EmptySlot result;
    // Held by value, because it can stand for a node of the board or for a group that so far
    // exists only as a command.
    BoardNode parent = frameNode;
    bool vertical = frame.layout != FrameLayout::row;
    bool created = false;
    // The last entry of the chain is the slot itself, so the loop stops one short of it. A slot
    // outside any group skips the loop and keeps the frame as its parent.
    for (qsizetype g = 0; g + 1 < chain->size(); ++g) {
        const Part& group = chain->at(g);
        const BoardNode* found = nullptr;
        QList<BoardNode> kids;
        // Below a newly created group nothing can exist yet, so the board is no longer asked and
        // every further group is created.
        if (!created) {
            kids = board.children(parent.id);
            found = [&]() -> const BoardNode* {
                for (const BoardNode& kid : kids) {
                    if (kid.stringProp(u"role") == group.role)
                        return &kid;
                }
                return nullptr;
            }();
        }
        if (found) {
            // `found` points into `kids`, which ends with this round of the loop, so the node has
            // to be copied here.
            parent = *found;
        } else {
            const QList<Part> siblings = siblingParts(group.role, parts);
            int order = 0;
            for (qsizetype i = 0; i < siblings.size(); ++i) {
                if (siblings[i].role == group.role) {
                    order = int(i);
                    break;
                }
            }
            const double padding = parent.layoutPadding();
            // Starts one unit below the parent's content area: a bottom edge at 100 with a padding
            // of 14 gives a top of 87.
            const Rect rect(parent.frame.minX() + padding, parent.frame.maxY() - padding + 1, contentWidth(parent), 16);
            const BoardNode groupNode = newNode(NodeKind::frame, rect, parent.id,
                                                groupFrameProps(group.role, group.layout, group.gap, group.align, order), author);
            result.commands.append(BoardCommand::create(groupNode));
            parent = groupNode;
            created = true;
        }
        // The direction always follows the innermost group reached so far, as that is where the
        // slot will be laid out.
        vertical = group.layout != FrameLayout::row;
    }

    const Part& slotPart = chain->last();
    QStringList roles;
    for (const Slot& slot : slots_(siblingParts(role, parts)))
        roles.append(slot.role);
    const qsizetype index = roles.contains(role) ? roles.indexOf(role) : roles.size();

    const BoardNode* anchor = nullptr;
    const QList<BoardNode> kids = created ? QList<BoardNode>() : inReadingOrder(board.children(parent.id));
    // Searches from the end for the last child that belongs before the slot. Children with no role
    // or one not among `roles` count as before it. With roles a, b, c and children a and c, a new
    // b skips c and goes after a.
    for (qsizetype k = kids.size() - 1; k >= 0 && !anchor; --k) {
        const std::optional<QString> kidRole = kids[k].stringProp(u"role");
        if (!kidRole || !roles.contains(*kidRole) || roles.indexOf(*kidRole) < index)
            anchor = &kids[k];
    }
    // With no child to follow, the slot goes to the top left corner, ahead of parts that come
    // later.
    const Point at = anchor ? after(*anchor, vertical) : topLeftInside(parent);
    const double cw = contentWidth(parent);

    if (slotPart.kind == Part::Kind::text) {
        // The text is empty, so there is nothing to estimate a width from; in a row it starts at
        // 24, the smallest width that update() gives a text.
        const BoardNode text =
            newNode(NodeKind::text, Rect(at, {vertical ? cw : 24, BoardText::lineHeight(role, slotPart.style)}), parent.id,
                    textProps(QString(), role, slotPart.style, vertical, int(index)), author);
        result.commands.append(BoardCommand::create(text));
        result.textID = text.id;
    } else {
        const BoardNode list = newNode(NodeKind::frame, Rect(at, {cw, 16}), parent.id, listFrameProps(role, int(index)), author);
        const QString item = QStringLiteral("item");
        // A list frame holds no text of its own, so it gets one empty item at once, and that item
        // is what the caller is told to edit.
        const BoardNode first = newNode(NodeKind::text, Rect(at, {cw, BoardText::lineHeight(item, slotPart.style)}), list.id,
                                        textProps(QString(), item, slotPart.style, true, 0), author);
        // The frame goes first because the item names it as its parent.
        result.commands.append(BoardCommand::create(list));
        result.commands.append(BoardCommand::create(first));
        result.textID = first.id;
    }
    return result;
}

} // namespace wexly
