// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelPlacement.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelFrames.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include "domain/edit/EditLookups.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/table/TableMetrics.h"
#include "domain/table/TableStyles.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <cmath>

namespace wexly {

namespace {

// Creates nodes on a board and writes typed text, sizes, props and the board's name back into it.
// Text is held as a draft on the node's state until a commit chooses the write path by node kind,
// and most writes end in one call to the model's act, which records a step and yields a value when
// it refuses. Measured sizes take another route: they collect in the model's caches and are
// flushed together later, unrecorded. Nearly every write first compares with the board, so an
// unchanged value leaves no step behind.
bool finiteSize(Size s) { return std::isfinite(s.width) && std::isfinite(s.height); }

// Half a unit is the tolerance on each axis, so rounding in measured text does not cause a write:
// widths 100 and 100.5 count as equal, 100 and 100.6 do not.
bool differs(Size a, Size b) { return std::abs(a.width - b.width) > 0.5 || std::abs(a.height - b.height) > 0.5; }

} // namespace

std::optional<QUuid> addNode(BoardModel& model, NodeKind kind, JSONObject props, const Rect& frame, bool beginEditing)
{
    if (!frame.isFinite())
        return std::nullopt;
    const ComponentDefinition definition = ComponentRegistry::definition(kind);
    // Defaults fill in only the props the caller left out, so a supplied title, layout, text or
    // shape is kept.
    if (kind == NodeKind::frame) {
        if (!props.contains(u"layout"))
            props.insert(QStringLiteral("layout"), QStringLiteral("free"));
        if (!props.contains(u"title"))
            props.insert(QStringLiteral("title"), nextFrameTitle(model));
    }
    if ((kind == NodeKind::note || kind == NodeKind::text || kind == NodeKind::shape) && !props.contains(u"text"))
        props.insert(QStringLiteral("text"), QString());
    if (kind == NodeKind::shape && !props.contains(u"shape"))
        props.insert(QStringLiteral("shape"), QStringLiteral("rect"));

    BoardNode node;
    node.id = newUuid();
    node.kind = kind;
    node.frame = frame;
    // The new node is on no board yet, so nothing has to be excluded from the search for its
    // parent.
    node.parent = containingFreeFrame(model, frame, {});
    node.props = std::move(props);
    node.author = model.humanAuthor();
    node.createdAt = node.updatedAt = Clock::shared().now();
    // A value from act means the edit was refused; returning here keeps the selection and the
    // editor away from an id the board does not hold.
    if (model.act({BoardCommand::create(node)}, UIText::l(QStringLiteral("%@を置く"), {definition.name})))
        return std::nullopt;
    model.select(QList<QUuid>{node.id});
    // The model may have no interaction attached; the node is then placed and selected without an
    // editor.
    if (beginEditing && kind != NodeKind::fileCard && model.interaction())
        model.interaction()->beginEditing(node.id);
    return node.id;
}

std::optional<QUuid> addNode(BoardModel& model, NodeKind kind, JSONObject props, Point centeredAt,
                             std::optional<Size> size)
{
    const Size s = size.value_or(ComponentRegistry::definition(kind).defaultSize);
    // The frame's origin is its top left corner, so half the size is taken off: centre (100, 50)
    // with size 40 by 20 gives origin (80, 40).
    const Rect rect(centeredAt.x - s.width * 0.5, centeredAt.y - s.height * 0.5, s.width, s.height);
    return addNode(model, kind, std::move(props), rect, true);
}

void addFileCard(BoardModel& model, const QString& path, Point at)
{
    const Size s = ComponentRegistry::definition(NodeKind::fileCard).defaultSize;
    addNode(model, NodeKind::fileCard, JSONObject{{QStringLiteral("path"), path}},
            Rect(at.x - s.width * 0.5, at.y - s.height * 0.5, s.width, s.height), false);
}

void setDraft(BoardModel& model, const QUuid& id, const QString& text)
{
    NodeState* state = model.state(id);
    // A missing draft is not equal to an empty one, so empty text given to a node without a draft
    // is still stored and marks it as edited.
    if (!state || state->draft() == text)
        return;
    state->setDraft(text);
}

void commitDraft(BoardModel& model, const QUuid& id, bool final)
{
    NodeState* state = model.state(id);
    if (!state || !state->draft())
        return;
    // Draft and node are both copied, because the commits below can change the board and drop the
    // state these values come from.
    const QString draft = *state->draft();
    const BoardNode* found = model.board().node(id);
    if (!found)
        return;
    const BoardNode node = *found;
    switch (node.kind) {
    case NodeKind::text: {
        std::optional<Size> size;
        // The size must be read before the preview is cleared below, or the commit would lose the
        // size shown while typing.
        if (state->previewFrame())
            size = state->previewFrame()->size;
        if (final)
            state->setPreviewFrame(std::nullopt);
        // Blank text is judged only when editing ends. A pause in typing with nothing entered goes
        // to the other branch and keeps the node.
        if (final && draft.trimmed().isEmpty()) {
            const std::optional<QString> role = node.role();
            // A title that is left blank stays on the board with empty text, while a node with
            // another role goes through the slot removal.
            if (role == u"title") {
                if (!node.text().isEmpty())
                    commitText(model, id, QString(), size);
            } else if (role) {
                removeEmptySlot(model, id);
            } else {
                discardIfEmptyText(model, id);
            }
        } else {
            commitText(model, id, draft, size);
        }
        break;
    }
    case NodeKind::frame:
        return; // a frame's title commits from its label; its draft stays
    case NodeKind::table:
        commitTableDraft(model, id, final); // clears the draft itself when final
        return;
    case NodeKind::entity:
        commitEntityDraft(model, id, draft, final);
        break;
    default:
        if (node.text() != draft)
            setText(model, id, draft);
        break;
    }
    if (final) {
        // The commit may have removed the node and its state.
        if (NodeState* after = model.state(id)) {
            after->setDraft(std::nullopt);
            after->setRichDraft(std::nullopt);
        }
    }
}

void commitOpenEdit(BoardModel& model, bool ending)
{
    CanvasInteraction* interaction = model.interaction();
    if (!interaction)
        return;
    // The slide's live editor answers only later, and the window or board may be gone by then.
    if (SlideLiveEditing* live = interaction->liveSlideEditor())
        live->commitNow();
    // Without ending, the editor stays open and its draft is kept, so typing goes on after the
    // write.
    if (ending)
        interaction->endEditing();
    else if (const std::optional<QUuid> id = interaction->editingID())
        commitDraft(model, *id, false);
}

// Text and size are checked separately but sent in one update, so undoing takes both back
// together. With the text changed and the width going from 40 to 40.3, only the text is written.
void commitText(BoardModel& model, const QUuid& id, const QString& text, std::optional<Size> size)
{
    const BoardNode* node = model.board().node(id);
    if (!node)
        return;
    std::optional<JSONObject> patch;
    if (node->text() != text)
        patch = JSONObject{{QStringLiteral("text"), text}};
    std::optional<Rect> frame;
    if (size && finiteSize(*size) && differs(*size, node->frame.size))
        frame = Rect(node->frame.origin, *size);
    if (!patch && !frame)
        return;
    model.act({BoardCommand::update(id, patch, frame)}, QStringLiteral("文字を書く"));
}

void discardIfEmptyText(BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    if (!node || node->kind != NodeKind::text || !node->text().trimmed().isEmpty())
        return;
    const QList<Activity>& history = model.activities();
    if (!history.isEmpty()) {
        const Activity& last = history.last();
        const auto before = last.nodesBefore.constFind(id);
        // An empty value under this id records that the node did not exist before the step.
        // Together with the single node and no edges, it shows the newest step did nothing but
        // place this node.
        if (last.nodesBefore.size() == 1 && before != last.nodesBefore.cend() && !before.value() &&
            last.edgesBefore.isEmpty()) {
            // The placement is withdrawn as if it never happened; redo stays as it was.
            const Activity withdrawn = last;
            // The step was copied first because setting the activities replaces the list that the
            // reference points into.
            QList<Activity> kept = history;
            kept.removeLast();
            model.setActivities(kept);
            Board b = model.board();
            b.restore(withdrawn.nodesBefore, withdrawn.edgesBefore, {});
            model.setBoard(b);
            model.syncStates(IdSet{id});
            model.pruneSelection();
            if (model.onChange())
                model.onChange()(model.board());
            return;
        }
    }
    model.act({BoardCommand::delete_({id})}, QStringLiteral("空の文字を消す"));
}

void fitSize(BoardModel& model, const QUuid& id, Size size)
{
    if (!finiteSize(size))
        return;
    // Only the first fit of a batch schedules a flush; later ones join the waiting batch, so ten
    // fits in one turn cost one flush.
    const bool wasEmpty = model.caches().pendingFits.isEmpty();
    model.caches().pendingFits.insert(id, size);
    if (!wasEmpty)
        return;
    // Queued on the model itself, so a model gone meanwhile is not flushed.
    QMetaObject::invokeMethod(&model, [m = &model] { flushFits(*m); }, Qt::QueuedConnection);
}

void flushFits(BoardModel& model)
{
    // The batch is taken and cleared before it is applied, so a fit arriving during the update
    // starts a new batch with its own flush.
    const IdMap<Size> fits = model.caches().pendingFits;
    model.caches().pendingFits.clear();
    QList<BoardCommand> commands;
    commands.reserve(fits.size());
    // Through the edit path's kept index when there is one: looking each id up in the list
    // makes a table of every position after a few lookups, on each flush.
    const Board& board = model.board();
    const Board::Index* kept = edit::keptNodeIndex(board);
    const auto nodeWith = [&](const QUuid& id) -> const BoardNode* {
        if (!kept)
            return board.node(id);
        const auto at = kept->position.constFind(id);
        return at == kept->position.cend() ? nullptr : &board.nodes.at(*at);
    };
    for (auto it = fits.cbegin(); it != fits.cend(); ++it) {
        const BoardNode* node = nodeWith(it.key());
        // A node can be deleted between queueing and flushing, so a missing one is skipped.
        if (!node || !differs(it.value(), node->frame.size))
            continue;
        commands.append(BoardCommand::update(node->id, std::nullopt, Rect(node->frame.origin, it.value())));
    }
    if (!commands.isEmpty())
        model.applyUnrecorded(commands, QStringLiteral("文字の大きさ"));
}

void updateProps(BoardModel& model, const QUuid& id, const JSONObject& props)
{
    const BoardNode* node = model.board().node(id);
    if (!node)
        return;
    // Only the given members are compared; other props of the node do not matter. An empty object
    // counts as unchanged and writes nothing.
    const bool same = std::all_of(props.begin(), props.end(), [&](const JSONObject::Member& m) {
        const JSONValue* current = node->props.find(m.first);
        return current && *current == m.second;
    });
    if (same)
        return;
    model.act({BoardCommand::update(id, props)}, QStringLiteral("内容を変える"));
}

void setText(BoardModel& model, const QUuid& id, const QString& text)
{
    updateProps(model, id, JSONObject{{QStringLiteral("text"), text}});
}

void setFrame(BoardModel& model, const QUuid& id, const Rect& to)
{
    if (!to.isFinite())
        return;
    if (const auto command = resizeCommand(model.board(), id, to, false))
        model.act({*command}, QStringLiteral("大きさを変える"));
}

void rename(BoardModel& model, const QString& name)
{
    if (name.isEmpty() || name == model.board().name)
        return;
    // The name is changed on a copy that is set back whole, bypassing act, so undo does not cover
    // it. Listeners are therefore told here.
    Board b = model.board();
    b.name = name;
    model.setBoard(b);
    if (model.onChange()) {
        // The copy handed on keeps none of the edit path's lookups, as every reported change.
        Board reported = model.board();
        reported.editMemo = {};
        model.onChange()(reported);
    }
}

} // namespace wexly
