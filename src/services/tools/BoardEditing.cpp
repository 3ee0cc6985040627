// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/board/BoardMode.h"
#include "domain/core/Uuid.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/geometry/ShapeReport.h"
#include "domain/presets/Preset.h"
#include "domain/session/SessionText.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideChecks.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "domain/tools/BoardArrangement.h"
#include "domain/tools/GrowingFrames.h"
#include "domain/toolcommands/ToolCommands.h"
#include "services/tools/BoardEditing.h"
#include "services/tools/BoardToolHost.h"

#include <algorithm>

namespace wexly::BoardTools {

namespace {

// Turns the JSON input of board editing tools into board commands and runs them as one edit. An
// operation checks its input against the board as it stands, returns a refusal text at the first
// problem, and otherwise builds one command list and hands it to applyEdit, the single place that
// calls the host's apply. Nothing reaches the board before that call, so a refused item leaves the
// earlier ones unapplied too. Labels and summaries are worded from the board before the edit;
// versions and shape reports in a successful edit's answer come from host.board() read again after
// it.
Outcome refused(QString text) { return Outcome{std::move(text), true, {}, std::nullopt, std::nullopt}; }

// Duplicate ids collapse here, so the set can be smaller than the list; callers that report counts
// or order keep the list as well.
IdSet idSet(const QList<QUuid>& ids)
{
    IdSet out;
    out.reserve(ids.size());
    for (const QUuid& id : ids)
        out.insert(id);
    return out;
}

QString compact(JSONObject object) { return JSONValue(std::move(object)).encodedString(false); }

void writeTexts(JSONTextWriter& out, const QStringList& texts)
{
    out.beginArray();
    for (const QString& text : texts)
        out.string(text);
    out.endArray();
}

// Before a slide renderer runs, no slide has a picture.
class NoSlideOutputs final : public SlideRenderOutputs {
public:
    std::optional<SlideRenderOutput> output(const SlideRenderKey&) const override { return std::nullopt; }
    std::optional<SlideRenderOutput> anyOutput(const QString&, int, int, DeckTheme, DeckAccent) const override
    {
        return std::nullopt;
    }
};

// The slide notes of a call: slot fitting, then the slide checks, on the board after it.
QStringList slideNotes(const Board& board, const IdSet& slides, const Author& author, const BoardToolHost& host)
{
    // With no slides touched, this returns before asking the host for its outputs.
    if (slides.isEmpty())
        return {};
    static const NoSlideOutputs none;
    const SlideRenderOutputs* outputs = host.slideRenderOutputs();
    QStringList notes = slotFitting(board, slides, author).notes;
    notes.append(SlideChecks::notes(board, slides, outputs ? *outputs : none));
    return notes;
}

// Accepts a null node and answers false, so callers can pass a lookup result straight in. The kind
// test comes first, so slideSize is asked only about frames.
bool hasSlideSize(const BoardNode* node) { return node && node->kind == NodeKind::frame && slideSize(*node); }

} // namespace

// Runs the commands as one edit and gives either the recorded activity or a finished refusal that
// the caller can return as it is. The board's error message becomes the refusal text, and with
// errorRow also an error action row. Passing no expectedVersion means the host gets no base
// version to compare with.
Expected<Activity, Outcome> applyEdit(BoardToolHost& host, const QList<BoardCommand>& commands, const Author& author,
                                      const QString& summary, std::optional<qint64> expectedVersion, bool errorRow)
{
    Expected<Activity, BoardError> applied = host.apply(commands, author, summary, expectedVersion, author.isAgent());
    if (applied)
        return std::move(applied).value();
    const QString message = applied.error().message();
    Outcome outcome = refused(message);
    if (errorRow)
        outcome.actions.append(ActionRow::make(ActionRow::Kind::error, message));
    return unexpected(std::move(outcome));
}

// Deletes the requested nodes. Without keep_contents, what lies inside requested frames is
// collected for the pin check and the count; with it, the children are first moved out to a
// surviving ancestor. A single pinned node among those concerned refuses the whole call.
Outcome deleteNodes(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const QList<QUuid> requested = uuids(strings(input.find(u"ids")));
    if (requested.isEmpty())
        return refused(QStringLiteral("ids が空です"));
    const Board& board = host.board();
    const JSONValue* keepValue = input.find(u"keep_contents");
    // Only a JSON boolean true keeps the contents; the string "true" or the number 1 counts as not
    // given.
    const bool keep = keepValue && keepValue->isBool() && keepValue->boolean();
    for (const QUuid& id : requested)
        if (board.isPinned(id))
            return refused(uuidString(id) + QStringLiteral(" は固定されています（人が固定した。消さない）"));
    const IdSet asked = idSet(requested);
    QList<QUuid> contents;
    QList<BoardCommand> commands;
    if (!keep) {
        // Starting from the requested ids keeps nested requests from being counted twice. If F
        // holds G, G holds N, and both F and G are requested, walking F skips G and adds N, and
        // walking G finds N already seen, so contents has one entry.
        IdSet seen = asked;
        for (const QUuid& id : requested) {
            const BoardNode* node = board.node(id);
            if (!node || node->kind != NodeKind::frame)
                continue;
            for (const BoardNode& inner : board.descendants(id))
                if (!seen.contains(inner.id)) {
                    seen.insert(inner.id);
                    contents.append(inner.id);
                }
        }
        // The earlier check covered only the requested ids; a pinned node deeper inside a frame
        // has to stop the deletion as well. This runs after the walk is complete and before any
        // command is built.
        for (const QUuid& id : contents)
            if (board.isPinned(id))
                return refused(QStringLiteral("フレームの中の ") + uuidString(id) +
                               QStringLiteral(" は固定されています（人が固定した。消さない）。枠だけ外すなら keep_contents: true"));
    } else {
        for (const QUuid& id : requested) {
            const BoardNode* node = board.node(id);
            if (!node || node->kind != NodeKind::frame)
                continue;
            // Climbs from the frame's parent to the nearest ancestor that is not being deleted.
            // With A in P, B in A, and A and B requested, a child of B tries A, finds it
            // requested, and is lifted to P. If A has no parent, lifted ends empty and the child
            // goes to the top level.
            std::optional<QUuid> lifted = node->parent;
            // Bounded: a parent chain read from a file may loop.
            for (int step = 0; lifted && asked.contains(*lifted) && step <= Board::pinnedAncestorLimit; ++step) {
                const BoardNode* above = board.node(*lifted);
                lifted = above ? above->parent : std::nullopt;
            }
            // Still on a requested frame here means the step limit ran out, as in a looping chain.
            // Top level is then the only parent that is certain not to be deleted by this call.
            if (lifted && asked.contains(*lifted))
                lifted.reset();
            // Children that are requested themselves get no new parent, since the delete command
            // below names them. Direct children are enough: deeper nodes keep their own parent,
            // which either survives or is handled as a requested frame in its own turn.
            for (const BoardNode& child : board.children(id))
                if (!asked.contains(child.id))
                    commands.append(BoardCommand::update(child.id, std::nullopt, std::nullopt, lifted));
        }
    }
    // The delete comes after the updates above, so the kept children have left before their frame
    // goes.
    commands.append(BoardCommand::delete_(requested));
    // The names must be read before the edit, while the nodes are still on the board.
    const QString names = board.names(requested, 2, QStringLiteral("件"));
    const QString summary = keep ? SessionText::localized("%@の枠を外す", {names})
                            : contents.isEmpty()
                                ? SessionText::localized("%@を消す", {names})
                                : SessionText::localized("%@と中身 %lld 件を消す", {names, QString::number(contents.size())});
    Expected<Activity, Outcome> applied = applyEdit(host, commands, author, summary, baseVersion(input), true);
    if (!applied)
        return std::move(applied).error();
    JSONObject result{{QStringLiteral("deleted"), JSONValue(qint64(requested.size()))},
                      {QStringLiteral("version"), JSONValue(host.board().version)}};
    // The deleted count covers the requested ids only; nodes that were inside them are reported
    // separately under with_contents, and the key is left out when there are none.
    if (!contents.isEmpty())
        result.insert(QStringLiteral("with_contents"), JSONValue(qint64(contents.size())));
    if (keep)
        result.insert(QStringLiteral("kept_contents"), JSONValue(true));
    Outcome outcome{compact(std::move(result)), false, {ActionRow::make(ActionRow::Kind::edit, summary)},
                    applied->id, std::nullopt};
    return outcome;
}

QString connectLabel(const QUuid& from, const QUuid& to, const Board& board)
{
    return SessionText::localized("「%@」→「%@」", {board.displayName(from), board.displayName(to)});
}

// Draws lines between nodes. edgeCommands validates the entries and returns both the commands and
// the touched ids, which serve for the label, the action row and the shape report.
Outcome connect(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const JSONValue* edges = input.find(u"edges");
    if (!edges || !edges->isArray() || edges->array().isEmpty())
        return refused(QStringLiteral("edges が空です"));
    const Board& board = host.board();
    Expected<EdgeCommands, MoveError> built = edgeCommands(edges->array(), board, author, fullID);
    if (!built)
        return refused(built.error().message);
    // The ids lie in from, to order, two per line, so six touched ids mean three lines and the
    // first two name the first line. Changing how edgeCommands fills this list would break both
    // the count and the label.
    const QList<QUuid>& touched = built->touched;
    const qsizetype pairs = touched.size() / 2;
    const QString first = connectLabel(touched[0], touched[1], board);
    const QString summary = pairs == 1 ? SessionText::localized("%@をつなぐ", {first})
                                       : SessionText::localized("線を %lld 本引く（%@など）", {QString::number(pairs), first});
    Expected<Activity, Outcome> applied = applyEdit(host, built->commands, author, summary, baseVersion(input), true);
    if (!applied)
        return std::move(applied).error();
    const Board& after = host.board();
    JSONObject result{{QStringLiteral("connected"), JSONValue(qint64(edges->array().size()))},
                      {QStringLiteral("version"), JSONValue(after.version)},
                      {QStringLiteral("shape"), JSONValue(ShapeReport::make(after, idSet(touched)).text())}};
    return Outcome{compact(std::move(result)), false, {ActionRow::make(ActionRow::Kind::connect, summary, touched)},
                   applied->id, std::nullopt};
}

// Lines up the given nodes once, by a named operation; no layout is stored on a frame by this
// function itself. The plan has three results: none (cannot be done), an empty command list
// (already in place) and commands to apply.
Outcome arrangeNodes(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const QList<QUuid> ids = uuids(strings(input.find(u"ids")));
    const JSONValue* opValue = input.find(u"op");
    const std::optional<BoardArrangement> op =
        opValue && opValue->isString() ? BoardArrangement::fromRawValue(opValue->string()) : std::nullopt;
    // The refusal lists the names from allCases, so a new arrangement shows up in it without a
    // change here.
    if (!op) {
        QStringList names;
        for (const BoardArrangement& arrangement : BoardArrangement::allCases())
            names.append(arrangement.rawValue());
        return refused(QStringLiteral("op が不正です（") + names.join(QStringLiteral(" / ")) + QStringLiteral("）"));
    }
    const Board& board = host.board();
    if (const std::optional<QString> reason = BoardArrangement::unavailableReason(board, ids))
        return refused(*reason);
    // A missing gap becomes 24; the value is passed to every kind of arrangement, and it is up to
    // the plan whether it matters.
    const double gap = number(input.find(u"gap")).value_or(24);
    const std::optional<BoardArrangement::Plan> plan = op->plan(board, ids, gap);
    if (!plan)
        return refused(op->label() +
                       QStringLiteral("できません（等間隔は 3 つ以上で、重なっていないときだけ。重なっていれば row / column / grid）"));
    // Nothing to move is a success, not a refusal. It returns without applying, so the version
    // stays the same and the outcome carries no activity id and no action row.
    if (plan->commands.isEmpty()) {
        JSONObject result{{QStringLiteral("arranged"), JSONValue(placedJSON(ids, {}, board))},
                          {QStringLiteral("version"), JSONValue(board.version)},
                          {QStringLiteral("note"), JSONValue(QStringLiteral("もう揃っています"))}};
        return Outcome{compact(std::move(result)), false, {}, std::nullopt, std::nullopt};
    }
    const QString fallback =
        SessionText::localized("%@を%@", {board.names(ids, 2, QStringLiteral("件")), op->label()});
    const JSONValue* given = input.find(u"summary");
    // A summary from the caller replaces only the text recorded with the edit. The action row
    // further down keeps the generated wording.
    const QString summary = given && given->isString() ? given->string() : fallback;
    // The commands come from growingParents rather than straight from the plan, so that parent
    // frames are taken into account in the same edit. No base version is passed on, even if the
    // input has one.
    Expected<Activity, Outcome> applied =
        applyEdit(host, plan->growingParents(board, author), author, summary, std::nullopt, true);
    if (!applied)
        return std::move(applied).error();
    const Board& after = host.board();
    JSONObject result{{QStringLiteral("arranged"), JSONValue(placedJSON(ids, {}, after))},
                      {QStringLiteral("version"), JSONValue(after.version)},
                      {QStringLiteral("shape"), JSONValue(ShapeReport::make(after, idSet(ids)).text())}};
    return Outcome{compact(std::move(result)), false, {ActionRow::make(ActionRow::Kind::edit, fallback, ids)},
                   applied->id, std::nullopt};
}

// Sets the mode of one frame. The layout text is read as a mode name first and as a layout name
// second, then narrowed by the refusals below; the answer is plain text with the shape report, not
// JSON as in the other operations.
Outcome arrange(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const JSONValue* layoutValue = input.find(u"layout");
    const QString layoutText = layoutValue && layoutValue->isString() ? layoutValue->string() : QString();
    std::optional<BoardMode> chosenMode;
    FrameLayout layout = FrameLayout::free;
    BoardMode named{};
    // The order decides for a word that is both a mode and a layout: the mode wins. Either branch
    // fills both values where it can, since the command needs the layout and the label prefers the
    // mode.
    if (fromString(layoutText, named)) {
        chosenMode = named;
        layout = wexly::layout(named);
    } else if (fromString(layoutText, layout)) {
        chosenMode = boardMode(layout);
    } else {
        QStringList modes;
        for (BoardMode mode : allCases<BoardMode>())
            modes.append(toString(mode));
        return refused(QStringLiteral("layout が不正です（整列：free / grid / column / row / flow / columns、モード：") +
                       modes.join(QStringLiteral(" / ")) + QStringLiteral("）"));
    }
    // After this, a layout without a matching mode can only be free. A name such as grid passes
    // the parsing above and, if it maps to no mode, ends here with a pointer to arrange_nodes.
    if (!chosenMode && layout != FrameLayout::free)
        return refused(QStringLiteral("フレームは並べ方を持ちません。揃える・並べるなら arrange_nodes（一回きり）を使ってください"));
    // Tree is tested before the general frame mode check so that it gets its own advice; swapping
    // the two could answer a tree request with the flowchart text.
    if (chosenMode == BoardMode::tree)
        return refused(QStringLiteral("ツリーはフレームのモードではありません。根と子を置き、connect_nodes の hierarchy "
                                      "でつなぎ、arrange_nodes の tree で並べます"));
    if (chosenMode && !isFrameMode(*chosenMode))
        return refused(QStringLiteral("フローチャートはフレームのモードではありません。図形を置き、connect_nodes の flow "
                                      "でつなぎ、arrange_nodes の flow で並べます"));
    const JSONValue* target = input.find(u"target");
    const JSONValue* frameID = input.find(u"frame_id");
    const auto isBoard = [](const JSONValue* value) { return value && value->isString() && value->string() == u"board"; };
    // frame_id is looked at only when target is absent. A target that is present but not a valid
    // id is refused below instead of falling back to frame_id.
    if (isBoard(target) || (!target && isBoard(frameID)))
        return refused(QStringLiteral("ボード自体に並べ方はありません。並べたい物を arrange_nodes で揃えてください"));
    const JSONValue* chosen = target ? target : frameID;
    const std::optional<QUuid> id = chosen && chosen->isString() ? uuidFromString(chosen->string()) : std::nullopt;
    if (!id)
        return refused(QStringLiteral("target が不正です（フレームの id）"));
    const Board& board = host.board();
    if (board.isPinned(*id))
        return refused(QStringLiteral("このフレームは固定されています（人が固定した。触らない）"));
    const QString label = chosenMode ? wexly::label(*chosenMode) : wexly::label(layout);
    // Both commands go in one edit, so the layout and the layoutChosen mark are applied together.
    const QList<BoardCommand> commands{
        BoardCommand::arrange(*id, layout),
        BoardCommand::update(*id, JSONObject{{QStringLiteral("layoutChosen"), JSONValue(true)}})};
    const QString row = SessionText::localized("「%@」を%@にする", {board.displayName(*id), label});
    Expected<Activity, Outcome> applied =
        applyEdit(host, commands, author, SessionText::localized("並べ方を%@に", {wexly::label(layout)}), std::nullopt, false);
    if (!applied)
        return std::move(applied).error();
    const Board& after = host.board();
    return Outcome{QStringLiteral("並べ替えました（版 ") + QString::number(after.version) + QStringLiteral("）\n") +
                       ShapeReport::make(after, IdSet{IdKey{*id}}).text(),
                   false, {ActionRow::make(ActionRow::Kind::edit, row, {*id})}, applied->id, std::nullopt};
}

// Changes several nodes in one edit. The first loop turns items into commands; later passes add
// frame growth, switch slides that receive html to free layout, route preset keys and gather slide
// notes. Each pass works on the command list or a scratch copy, and the real board changes once,
// near the end. The order matters, because a later pass sees the commands of the earlier ones.
Outcome update(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const JSONValue* itemsValue = input.find(u"items");
    if (!itemsValue || !itemsValue->isArray() || itemsValue->array().isEmpty())
        return refused(QStringLiteral("items が空です"));
    const JSONArray& items = itemsValue->array();
    const Board& board = host.board();
    const JSONValue empty{JSONObject{}};
    QList<BoardCommand> commands;
    commands.reserve(2 * items.size()); // an item's own update and its geometry, mostly
    QList<QUuid> ids;
    IdSet grown;
    // The items ask of the board as it was before the call, through its own table of ids.
    IdSet parents;
    // Collected once for the whole call and lent to geometryCommands for each item, so that it
    // need not be gathered again per item.
    for (const BoardNode& node : board.nodes)
        if (node.parent)
            parents.insert(*node.parent);

    for (const JSONValue& raw : items) {
        // An entry that is not an object is read as an empty one, so it has no id and is refused
        // just below.
        const JSONValue& item = raw.isObject() ? raw : empty;
        const JSONValue* idValue = item.find(u"id");
        const std::optional<QUuid> id = idValue && idValue->isString() ? uuidFromString(idValue->string()) : std::nullopt;
        if (!id)
            return refused(QStringLiteral("id が不正です"));
        // Absent: unchanged; empty: out of its frame; else into that frame.
        std::optional<std::optional<QUuid>> parent;
        // A string that is not a valid id leaves parent absent, which means no move rather than a
        // refusal.
        if (const JSONValue* given = item.find(u"parent")) {
            if (given->isNull())
                parent = std::optional<QUuid>();
            else if (given->isString())
                if (const std::optional<QUuid> frame = uuidFromString(given->string()))
                    parent = frame;
        }
        if (board.isPinned(*id))
            return refused(uuidString(*id) + QStringLiteral(" は固定されています（人が固定した。位置も内容も触らない）"));
        const JSONValue* placementValue = item.find(u"placement");
        const JSONValue& placement = placementValue && placementValue->isObject() ? *placementValue : empty;
        if (const JSONValue* type = placement.find(u"type");
            type && type->isString() && type->string() != u"in" && type->string() != u"in_frame")
            return refused(QStringLiteral("placement（") + type->string() +
                           QStringLiteral("）は使えません。位置は x・y、入れる先は parent、資料やモードの中の順は index で渡します"));
        // A valid placement ref replaces whatever the parent key said. The pin check on the
        // destination therefore has to come after this.
        if (const JSONValue* ref = placement.find(u"ref"); ref && ref->isString())
            if (const std::optional<QUuid> frame = uuidFromString(ref->string()))
                parent = frame;
        if (parent && *parent && board.isPinned(**parent))
            return refused(QStringLiteral("移す先のフレームは固定されています（人が固定した。触らない）"));
        const JSONValue* propsValue = item.find(u"props");
        const std::optional<JSONObject> props =
            propsValue && propsValue->isObject() ? std::optional<JSONObject>(propsValue->object()) : std::nullopt;
        const BoardNode* node = board.node(*id);
        if (props) {
            if (const QString* icon = props->findString(u"icon"))
                if (std::optional<QString> problem = iconProblem(*icon))
                    return refused(*problem);
            if (const QString* layoutText = props->findString(u"layout")) {
                FrameLayout layout{};
                const bool arrangement = fromString(*layoutText, layout) &&
                                         (layout == FrameLayout::grid || layout == FrameLayout::column ||
                                          layout == FrameLayout::row || layout == FrameLayout::flow ||
                                          layout == FrameLayout::columns);
                // Only the five arranging layouts are stopped here, and only on a node the board
                // knows that does not keep an arrangement. Other layout texts pass on with the
                // props.
                if (arrangement && node && !keepsArrangement(*node))
                    return refused(QStringLiteral("フレームに layout（") + *layoutText +
                                   QStringLiteral("）は付けられません。中の物は x・y で置き、並べるときは arrange_nodes を使います"));
            }
        }
        std::optional<qint64> index = wholeNumber(item.find(u"index"));
        // The placement's index counts only if the item has no index key at all. An item index
        // that is not a whole number gives no index, even when placement holds a good one.
        if (!item.find(u"index"))
            index = wholeNumber(placement.find(u"index"));

        const bool positioned = item.find(u"x") || item.find(u"y");
        std::optional<QUuid> target;
        // A target means the node takes a place in a frame's order instead of a position. That
        // holds for a move into a frame whose layout is not free, or for an index given to a node
        // staying in such a frame. An x or y rules it out, and a frame id unknown to the board is
        // left for moveCommands to judge.
        if (!positioned) {
            if (parent && *parent) {
                const BoardNode* frame = board.node(**parent);
                if (!frame || frame->layout() != FrameLayout::free)
                    target = **parent;
            } else if (!parent && index && node && node->parent) {
                const BoardNode* frame = board.node(*node->parent);
                if (!frame || frame->layout() != FrameLayout::free)
                    target = *node->parent;
            }
        }
        if (!target) {
            commands.append(BoardCommand::update(*id, props, std::nullopt, parent));
        } else {
            // The move is worked out on a copy that already has the earlier items' commands. If
            // two items go into the same column at index 0 and 1, the second is placed with the
            // first already there; against the untouched board it would count the old order.
            Board scratch = board;
            (void)scratch.apply(commands, author);
            Expected<QList<BoardCommand>, MoveError> moved = moveCommands(*id, *target, index, scratch);
            if (!moved)
                return refused(moved.error().message);
            commands.append(*moved);
            // No parent is given here, since the move commands already carry the new place.
            if (props)
                commands.append(BoardCommand::update(*id, props));
        }
        if (node) {
            // The slide is looked up from the destination when the item names one, otherwise from
            // where the node is now. Its corner is the origin passed on with the item's geometry;
            // without a slide a default Point is used.
            const BoardNode* slide = parent && *parent ? wexly::slide(board, **parent) : slideContaining(board, *id);
            const Point origin = slide ? slide->frame.origin : Point{};
            Expected<QList<BoardCommand>, MoveError> geometry = geometryCommands(*node, item, board, origin, &parents);
            if (!geometry)
                return refused(geometry.error().message);
            commands.append(std::move(*geometry));
            commands.append(bandCommands(*node, item, parent, board, author, commands));
            // Notes the parent the node had before the call, and only when position or size was
            // given; a change of props alone does not make a frame grow.
            if (node->parent && (positioned || item.find(u"w") || item.find(u"h")))
                grown.insert(*node->parent);
        }
        ids.append(*id);
    }

    QStringList growNotes;
    if (!grown.isEmpty()) {
        // Growth is computed from the board as it would be with all items applied, so two nodes
        // pushed out of one frame are covered together. If the trial fails, nothing is added and
        // the real apply below reports the error.
        Board scratch = board;
        if (scratch.apply(commands, author)) {
            GrownFrames grownFrames = growingFrames(grown, {}, scratch);
            commands.append(grownFrames.commands);
            for (const auto& [frame, note] : grownFrames.notes)
                growNotes.append(note);
        }
    }

    // A separate pass over the raw items. Each one got past the id check in the first loop, so it
    // is an object and its id is a valid string; that is why idValue is used without a test.
    for (const JSONValue& raw : items) {
        const JSONValue* propsValue = raw.find(u"props");
        if (!propsValue || !propsValue->isObject() || !propsValue->object().contains(u"html"))
            continue;
        const JSONValue* idValue = raw.find(u"id");
        const QUuid id = uuidFromString(idValue->string()).value_or(QUuid());
        const BoardNode* node = board.node(id);
        if (!hasSlideSize(node))
            return refused(QStringLiteral("html はスライドにだけ書けます"));
        // Only html given as text switches the layout to free; another kind of value still needs a
        // slide but changes no layout. The update is appended last, so it follows a layout set by
        // the item's own props.
        if (propsValue->object().find(u"html")->isString() && node->layout() != FrameLayout::free)
            commands.append(BoardCommand::update(
                id, JSONObject{{QStringLiteral("align"), JSONValue()}, {QStringLiteral("layout"), JSONValue("free")}}));
    }

    // Preset frames take the keys of their parts through the preset. Most calls touch none:
    // the list is rebuilt only from the first command that is routed.
    std::optional<QList<BoardCommand>> routed;
    // Runs after all other commands were added, so those are routed too. New commands go to routed
    // and not to commands, which keeps the references into the list valid during the loop.
    for (qsizetype i = 0; i < commands.size(); ++i) {
        BoardCommand& command = commands[i];
        auto* change = std::get_if<BoardCommand::Update>(&command.value);
        const BoardNode* node = change && change->props ? board.node(change->id) : nullptr;
        const std::optional<Preset> preset = node && node->props.findString(u"preset")
                                                 ? Preset::named(*node->props.findString(u"preset"))
                                                 : std::nullopt;
        if (!preset) {
            if (routed)
                routed->append(std::move(command));
            continue;
        }
        if (!routed) {
            routed.emplace();
            routed->reserve(commands.size() + 8);
            // The commands before this one are moved over first to keep the order. From here on
            // the old list is partly emptied, and it is replaced by routed after the loop.
            for (qsizetype j = 0; j < i; ++j)
                routed->append(std::move(commands[j]));
        }
        QSet<QString> declared;
        for (const PropDefinition& definition : preset->props())
            declared.insert(definition.key);
        JSONObject parts, rest;
        // Splits the keys by who owns them. If the preset declares title and the update holds
        // title and color, title goes to the preset's own commands and color stays in a plain
        // update on the frame.
        for (const auto& [key, value] : change->props->members())
            (declared.contains(key) ? parts : rest).insert(key, value);
        const QList<BoardCommand> presetCommands =
            preset->updateCommands(*node, Preset::normalized(parts), board, author);
        const bool moves = change->parent && *change->parent != node->parent;
        // The plain update is kept only if it still does something: undeclared keys, a new frame
        // rectangle or a real change of parent. Without this test, an update whose keys all went
        // to the preset would remain as an empty command.
        if (!rest.isEmpty() || change->frame || moves)
            routed->append(BoardCommand::update(change->id, rest.isEmpty() ? std::nullopt : std::optional<JSONObject>(rest),
                                                change->frame, change->parent));
        routed->append(presetCommands);
    }
    if (routed)
        commands = std::move(*routed);

    // Slide notes need the board after the edit; a board without slides, whose items make
    // none, has none to give.
    bool slidesPossible = std::any_of(board.nodes.cbegin(), board.nodes.cend(),
                                      [](const BoardNode& node) { return hasSlideSize(&node); });
    // Nodes not yet of slide size can become slides through a slide key in their props, so such
    // items also make the trial run below worthwhile. The loop stops at the first hit.
    for (qsizetype i = 0; i < items.size() && !slidesPossible; ++i)
        if (const JSONValue* props = items[i].find(u"props"); props && props->isObject())
            slidesPossible = props->object().contains(u"slide");
    QStringList slides;
    if (slidesPossible) {
        Board scratch = board;
        // The trial uses the final command list, with growth and preset parts included. A failed
        // trial gives no notes, and the real apply then returns the reason.
        if (scratch.apply(commands, author)) {
            IdSet touched;
            for (const QUuid& id : ids) {
                const BoardNode* node = scratch.node(id);
                if (!node)
                    continue;
                // A touched slide counts itself; another node counts its direct parent if that is
                // a slide. The parent is read from the trial board, so a node moved in this call
                // reports on the slide it arrives at. The set keeps several nodes on one slide
                // from repeating its notes.
                if (hasSlideSize(node))
                    touched.insert(id);
                else if (node->parent && hasSlideSize(scratch.node(*node->parent)))
                    touched.insert(*node->parent);
            }
            slides = slideNotes(scratch, touched, author, host);
        }
    }

    // ids has one entry per item in the same order, because the first loop either appends an id or
    // returns. The wording is made from the board before the edit.
    const QString fallback = changeText(items, ids, board);
    const JSONValue* given = input.find(u"summary");
    const QString summary = given && given->isString() ? given->string() : fallback;
    Expected<Activity, Outcome> applied = applyEdit(host, commands, author, summary, baseVersion(input), true);
    if (!applied)
        return std::move(applied).error();
    const Board& after = host.board();
    // Written straight as text, keys in sorted order as the encoder writes them.
    JSONTextWriter out(false);
    // The writer puts out keys as they are called, so a new key has to be inserted at its
    // alphabetical place: notes, shape, slides, updated, version. notes and slides are left out
    // when empty.
    out.beginObject();
    if (!growNotes.isEmpty()) {
        out.key(QLatin1StringView("notes"));
        writeTexts(out, growNotes);
    }
    out.key(QLatin1StringView("shape"));
    out.string(ShapeReport::make(after, idSet(ids)).text());
    if (!slides.isEmpty()) {
        out.key(QLatin1StringView("slides"));
        writeTexts(out, slides);
    }
    out.key(QLatin1StringView("updated"));
    writePlaced(out, ids, {}, after);
    out.key(QLatin1StringView("version"));
    out.number(double(after.version));
    out.endObject();
    return Outcome{QString::fromUtf8(out.take()), false, {ActionRow::make(ActionRow::Kind::edit, fallback, ids)},
                   applied->id, std::nullopt};
}

} // namespace wexly::BoardTools
