// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelSlots.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelFrames.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include "domain/content/BoardText.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/layout/LayoutEngine.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <algorithm>

namespace wexly {

namespace {

// Without an interaction this does nothing, so addPreset, addSlot and slotReturn still change the
// board and only the opening of the editor is skipped.
void beginEditing(BoardModel& model, const QUuid& id)
{
    if (CanvasInteraction* interaction = model.interaction())
        interaction->beginEditing(id);
}

// Ends the edit so that the commit sees the text the editor shows: an editor never typed
// into holds no draft, and an empty slot left that way must still go.
void endEditing(BoardModel& model)
{
    if (CanvasInteraction* interaction = model.interaction(); interaction && interaction->editingID()) {
        const QUuid id = *interaction->editingID();
        // A draft that already exists is left alone, because it holds what was typed; only a text
        // node without one gets its stored text as the draft.
        NodeState* state = model.state(id);
        const BoardNode* node = model.board().node(id);
        if (state && node && node->kind == NodeKind::text && !state->draft())
            state->setDraft(node->text());
    }
    if (CanvasInteraction* interaction = model.interaction())
        interaction->endEditing();
}

// Works on its own copy of the list, so the result stays valid after the board changes. The sort
// is stable: nodes that readingOrder ranks equal keep the order they came in.
QList<BoardNode> readingOrdered(QList<BoardNode> nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), LayoutEngine::readingOrder);
    return nodes;
}

// Line breaks are kept, so a text of one space and one tab trims to nothing while a lone line
// break still counts as content in slotReturn.
QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// The preset frame around a node and its catalogue entry.
std::optional<std::pair<QUuid, Preset>> enclosingPreset(const BoardModel& model, const QUuid& id)
{
    // Three things can fail here: the node lies in no preset frame, the frame carries no preset
    // name, or the catalogue has no entry of that name. Callers get the same empty result for
    // each.
    const std::optional<QUuid> frameID = presetFrame(model, id);
    if (!frameID)
        return std::nullopt;
    const BoardNode* frame = model.board().node(*frameID);
    if (!frame || !frame->preset())
        return std::nullopt;
    std::optional<Preset> preset = Preset::named(*frame->preset());
    if (!preset)
        return std::nullopt;
    return std::pair{*frameID, *preset};
}

// One place Tab can land on. An empty id means the slot has no node yet, and slotTab then hands
// the role to addSlot.
struct Stop {
    QString role;
    std::optional<QUuid> id;
};

} // namespace

std::optional<QUuid> addPreset(BoardModel& model, const Preset& preset, Point at)
{
    // A NaN or infinite coordinate would carry through the subtraction below into the frame of
    // every node placed.
    if (!std::isfinite(at.x) || !std::isfinite(at.y))
        return std::nullopt;
    const Size size = Preset::estimatedSize(preset, {}, std::nullopt);
    // The point given is the centre of the preset: at (100, 100) with an estimated size of 200 by
    // 80, the origin is (0, 60).
    const Point origin{at.x - size.width * 0.5, at.y - size.height * 0.5};
    const QUuid frameID = newUuid();
    QList<BoardNode> nodes = preset.expand({}, origin, model.humanAuthor(), frameID);
    if (nodes.isEmpty())
        return std::nullopt;
    // Only the first node is attached to a surrounding free frame; the others keep the parents
    // that expand gave them.
    nodes.first().parent = containingFreeFrame(model, nodes.first().frame, {});
    QList<BoardCommand> commands;
    for (const BoardNode& node : std::as_const(nodes))
        commands.append(BoardCommand::create(node));
    // A result from act counts as failure here, as in addSlot and slotReturn, so nothing is
    // selected or edited after it.
    if (model.act(commands, UIText::l(QStringLiteral("%@を置く"), {preset.displayLabel()})))
        return std::nullopt;
    model.select(QList<QUuid>{frameID});
    const QList<Preset::Slot> presetSlots = preset.slots_();
    if (!presetSlots.isEmpty()) {
        if (const auto first = slotNode(model, presetSlots.first().role, frameID))
            beginEditing(model, *first);
    }
    return frameID;
}

// Reports only optional slots whose role no node inside the frame carries, at whatever depth. The
// "path" role is left out even when absent, and slotTab skips it too.
QList<Preset::Slot> missingSlots(const BoardModel& model, const QUuid& frameID, const Preset& preset)
{
    QSet<QString> present;
    for (const BoardNode& node : model.board().descendants(frameID)) {
        if (const auto role = node.role())
            present.insert(*role);
    }
    QList<Preset::Slot> out;
    for (const Preset::Slot& slot : preset.slots_()) {
        if (slot.optional && slot.role != u"path" && !present.contains(slot.role))
            out.append(slot);
    }
    return out;
}

std::optional<QUuid> addSlot(BoardModel& model, const QString& role, const QUuid& frameID)
{
    const BoardNode* frame = model.board().node(frameID);
    if (!frame || !frame->preset())
        return std::nullopt;
    const std::optional<Preset> preset = Preset::named(*frame->preset());
    if (!preset)
        return std::nullopt;
    const auto empty = preset->emptySlotCommands(role, *frame, model.board(), model.humanAuthor());
    if (!empty || empty->commands.isEmpty())
        return std::nullopt;
    // The name serves only the label of the step; a role that matches no slot keeps this general
    // word.
    QString name = QStringLiteral("置き場");
    for (const Preset::Slot& slot : preset->slots_()) {
        if (slot.role == role) {
            name = slot.placeholder;
            break;
        }
    }
    if (model.act(empty->commands, UIText::l(QStringLiteral("%@を足す"), {name})))
        return std::nullopt;
    beginEditing(model, empty->textID);
    return empty->textID;
}

std::optional<QUuid> slotNode(const BoardModel& model, const QString& role, const QUuid& frameID)
{
    return wexly::slotNode(model.board(), role, frameID);
}

bool isEditingInside(const BoardModel& model, const QUuid& presetFrameID)
{
    const CanvasInteraction* interaction = model.interaction();
    if (!interaction || !interaction->editingID())
        return false;
    // A node outside a preset yields an empty optional, which never equals an id, so the answer is
    // then false.
    return presetFrame(model, *interaction->editingID()) == presetFrameID;
}

bool slotReturn(BoardModel& model, const QUuid& from)
{
    const BoardNode* found = model.board().node(from);
    if (!found || !found->role())
        return false;
    // Copied because endEditing below may change the board, after which the pointer into it can no
    // longer be relied on.
    const BoardNode node = *found;
    const QString role = *node.role();
    // These roles hold a single text, so Return moves forward exactly as Tab does instead of
    // adding a node.
    if (role == u"title" || role == u"label" || role == u"value" || role == u"number")
        return slotTab(model, from, false);
    if (role != u"item")
        return false;
    if (!node.parent || !model.board().node(*node.parent))
        return false;
    // Read before the edit ends: the draft is what the editor shows, while the node may still hold
    // the older text.
    const NodeState* state = model.state(from);
    const QString text = state && state->draft() ? *state->draft() : node.text();
    // The siblings as they stand before the commit, which may remove this item.
    const QList<BoardNode> siblings = readingOrdered(model.board().children(*node.parent));
    endEditing(model);
    // Return in an empty item only closes the edit. The key still counts as consumed, and no
    // further empty item is added.
    if (trimmedSpacesAndTabs(text).isEmpty())
        return true;

    qsizetype index = siblings.isEmpty() ? -1 : siblings.size() - 1;
    for (qsizetype i = 0; i < siblings.size(); ++i) {
        if (siblings.at(i).id == from) {
            index = i;
            break;
        }
    }
    // Looked up again since the commit may have changed the item's frame or props; the earlier
    // copy stands in if the node is gone.
    const BoardNode* current = model.board().node(from);
    const BoardNode& self = current ? *current : node;
    // The new item's order lies halfway to the next sibling's, so no sibling is renumbered:
    // between 1 and 2 it gets 1.5, and after a last item of 3 it gets 3.5. An item without an
    // order uses its index instead.
    const double a = self.numberProp(u"order").value_or(double(index));
    double b = a + 1;
    if (index + 1 >= 0 && index + 1 < siblings.size())
        b = siblings.at(index + 1).numberProp(u"order").value_or(double(index + 1));

    const JSONObject style = BoardText::style(self.props);
    JSONObject props = Preset::textProps(QString(), QStringLiteral("item"), style, true, std::nullopt);
    props.insert(QStringLiteral("order"), (a + b) * 0.5);
    BoardNode item;
    item.id = newUuid();
    item.kind = NodeKind::text;
    item.parent = node.parent;
    item.frame = Rect(self.frame.minX(), self.frame.maxY() + 1, self.frame.width(),
                      BoardText::lineHeight(QStringLiteral("item"), style));
    item.props = props;
    item.author = model.humanAuthor();
    item.createdAt = item.updatedAt = Clock::shared().now();
    if (!model.act({BoardCommand::create(item)}, QStringLiteral("項目を足す")))
        beginEditing(model, item.id);
    return true;
}

bool slotTab(BoardModel& model, const QUuid& from, bool backward)
{
    const BoardNode* node = model.board().node(from);
    if (!node || !node->role())
        return false;
    const auto found = enclosingPreset(model, from);
    if (!found)
        return false;
    const auto& [frameID, preset] = *found;
    const QList<BoardNode> nested = model.board().descendants(frameID);
    QList<Stop> stops;
    for (const Preset::Slot& slot : preset.slots_()) {
        if (slot.role == u"path")
            continue;
        // A list contributes one stop per child in reading order. If its frame is absent it
        // contributes a single stop without an id, and if the frame exists but is empty it
        // contributes none.
        if (slot.list) {
            const auto list = std::find_if(nested.cbegin(), nested.cend(), [&](const BoardNode& n) {
                return n.kind == NodeKind::frame && n.role() == slot.role;
            });
            if (list == nested.cend()) {
                stops.append({slot.role, std::nullopt});
                continue;
            }
            for (const BoardNode& child : readingOrdered(model.board().children(list->id)))
                stops.append({QStringLiteral("item"), child.id});
        } else {
            const auto text = std::find_if(nested.cbegin(), nested.cend(), [&](const BoardNode& n) {
                return n.kind == NodeKind::text && n.role() == slot.role;
            });
            stops.append({slot.role, text == nested.cend() ? std::nullopt : std::optional(text->id)});
        }
    }
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (stops.at(i).id == from) {
            at = i;
            break;
        }
    }
    // The edited node fills none of the stops, so the key is left to the caller.
    if (at < 0)
        return false;
    // Tab does not wrap round. With three stops, going forward from index 2 gives 3, which
    // consumes the key and leaves the current edit open.
    const qsizetype target = backward ? at - 1 : at + 1;
    if (target < 0 || target >= stops.size())
        return true;
    const Stop stop = stops.at(target);
    const QUuid presetID = frameID;
    endEditing(model);
    // Checked again because ending the edit may have removed nodes since the stops were gathered.
    if (stop.id && model.board().node(*stop.id))
        beginEditing(model, *stop.id);
    else
        addSlot(model, stop.role, presetID);
    return true;
}

// The text itself is not examined, so the caller must make sure the item is empty before calling
// this.
bool slotDeleteEmpty(BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    if (!node || node->role() != u"item" || !node->parent)
        return false;
    const QList<BoardNode> siblings = readingOrdered(model.board().children(*node->parent));
    qsizetype index = 0;
    for (qsizetype i = 0; i < siblings.size(); ++i) {
        if (siblings.at(i).id == id) {
            index = i;
            break;
        }
    }
    // Focus goes to the item before, or from the first item to the preset's title. It is chosen
    // before the edit ends, while the item still has its place among its siblings.
    std::optional<QUuid> target;
    if (index > 0) {
        target = siblings.at(index - 1).id;
    } else if (const auto frameID = presetFrame(model, id)) {
        target = slotNode(model, QStringLiteral("title"), *frameID);
    }
    endEditing(model);
    // The commit may already have removed the empty item.
    if (model.board().node(id))
        removeEmptySlot(model, id);
    if (target && model.board().node(*target))
        beginEditing(model, *target);
    return true;
}

QString placeholder(const BoardModel& model, const BoardNode& node)
{
    const QString fallback = QStringLiteral("テキスト");
    const std::optional<QString> role = node.role();
    if (!role)
        return fallback;
    const auto found = enclosingPreset(model, node.id);
    if (!found)
        return fallback;
    const QList<Preset::Slot> presetSlots = found->second.slots_();
    if (*role == u"item") {
        // An item's own role names no list slot: the slot's role sits on the list frame, so the
        // first list slot supplies the text.
        for (const Preset::Slot& slot : presetSlots) {
            if (slot.list)
                return slot.placeholder;
        }
        return QStringLiteral("項目");
    }
    for (const Preset::Slot& slot : presetSlots) {
        if (slot.role == *role)
            return slot.placeholder;
    }
    return fallback;
}

void removeEmptySlot(BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    if (!node || !node->role() || *node->role() == u"title")
        return;
    QList<QUuid> ids{id};
    // A size of 1 means this item is the last, so its list frame goes in the same command; with
    // two items only the one is deleted.
    if (*node->role() == u"item" && node->parent && model.board().node(*node->parent) &&
        model.board().children(*node->parent).size() == 1)
        ids.append(*node->parent);
    model.act({BoardCommand::delete_(ids)}, QStringLiteral("空の置き場を消す"));
}

} // namespace wexly
