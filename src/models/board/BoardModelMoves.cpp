// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelMoves.h"

#include "domain/diagrams/DiagramQueries.h"
#include "models/board/BoardModel.h"

#include "services/platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace wexly {

// Turns the end of a drag into one list of board commands and applies it as a single history step.
// moveEdit only reads the board and works out the commands, the step's name and whether it
// animates; commitMove passes that result to the model. Diagram drop commands come first, then an
// update for each moved node still on the board, then the planned rectangles of nodes that were
// not dragged. Parents and rectangles are read from the board as it stood before the edit, so
// nothing may change the board while the list is being built.
std::optional<QUuid> containingFreeFrame(const BoardModel& model, const Rect& rect, const IdSet& excluding)
{
    return containingFreeFrame(model.board(), rect, excluding);
}

// Sorting gives the same list for the same ids, whatever order the set yields them in.
QList<QUuid> movedTopLevel(const Board& board, const IdSet& ids)
{
    QList<QUuid> out;
    for (const IdKey& key : ids) {
        const QUuid id = key;
        const BoardNode* node = board.node(id);
        if (!node || !node->parent || !ids.contains(*node->parent))
            out.append(id);
    }
    // Upper-case id text ascends as the id's bytes do, read big-endian.
    std::sort(out.begin(), out.end(), [](const QUuid& a, const QUuid& b) { return a.toRfc4122() < b.toRfc4122(); });
    return out;
}

// Passing a bool picks the act that records a separate step; the overload taking a merge key would
// fold quick repeats into the step before.
void commitMove(BoardModel& model, const IdSet& ids, Size delta, const std::optional<QUuid>& dropTarget,
                const std::optional<IdMap<Rect>>& layoutPlan, const std::optional<ModeDrop>& modeDrop)
{
    if (const auto edit = moveEdit(model, ids, delta, dropTarget, layoutPlan, modeDrop))
        model.act(edit->commands, edit->summary, edit->animated);
}

std::optional<MoveEdit> moveEdit(const BoardModel& model, const IdSet& ids, Size delta,
                                 const std::optional<QUuid>& dropTarget, const std::optional<IdMap<Rect>>& layoutPlan,
                                 const std::optional<ModeDrop>& modeDrop)
{
    // An infinite or NaN distance would spread into every rectangle below.
    if (!std::isfinite(delta.width) || !std::isfinite(delta.height))
        return std::nullopt;
    // Half a unit or less on both axes counts as a click: (0.5, 0.3) makes no edit, (0.6, 0) does.
    // An explicit drop target gets through even at zero distance, since the parent may still
    // change.
    if (std::abs(delta.width) <= 0.5 && std::abs(delta.height) <= 0.5 && !dropTarget)
        return std::nullopt;
    const Board& board = model.board();
    // Nodes are found through the model's kept positions while they answer; the board's full
    // index is built only for what needs it: the contents of moved frames, or a list the
    // positions cannot answer for.
    std::optional<Board::Index> built;
    // Built at most once per call; the references handed out stay good because the optional is
    // never reset.
    const auto index = [&]() -> const Board::Index& {
        if (!built)
            built = board.makeIndex();
        return *built;
    };
    QList<BoardCommand> commands;
    if (modeDrop) {
        const PlanContext ctx{model.humanAuthor(), Clock::shared().now(), {}};
        commands += modeDropCommands(board, ctx, *modeDrop, movedTopLevel(board, ids));
    }

    // The outer optional tells whether the kept positions can answer at all; a null pointer inside
    // it is an answer too, and must not set off building the index.
    const auto nodeAt = [&](const QUuid& id) -> const BoardNode* {
        if (const std::optional<const BoardNode*> kept = model.keptNode(id))
            return *kept;
        const auto at = index().position.constFind(id);
        return at == index().position.cend() ? nullptr : &board.nodes.at(at.value());
    };

    // Only frames that are not moved themselves can take the moved nodes. Their rectangles sit
    // side by side, since every moved node looks through all of them.
    struct Candidate {
        Rect frame;
        double area;
        const BoardNode* node;
    };
    // The candidates point into the board's node list, which stays untouched for the whole call.
    QList<Candidate> frames;
    for (const BoardNode& n : board.nodes) {
        if (n.kind == NodeKind::frame && !ids.contains(n.id))
            frames.append({n.frame, n.frame.width() * n.frame.height(), &n});
    }
    const auto landing = [&](const Rect& rect, const IdSet& nested) -> std::optional<QUuid> {
        if (!rect.isFinite())
            return std::nullopt;
        const Point centre = rect.center();
        const Candidate* best = nullptr;
        for (const Candidate& c : std::as_const(frames)) {
            if (!c.frame.contains(centre) || (!nested.isEmpty() && nested.contains(c.node->id)))
                continue;
            // The strict comparison keeps the earlier frame on equal areas. With a 400 × 300 frame
            // around a 200 × 100 one and the centre in both, 20000 beats 120000 and the inner
            // frame wins.
            if (!best || c.area < best->area)
                best = &c;
        }
        return best ? std::optional(best->node->id) : std::nullopt;
    };

    commands.reserve(commands.size() + ids.size());
    // Contents of moved frames that have a planned rectangle. The main loop skips them, because an
    // update with the bare drag distance would compete with the one that follows the plan.
    IdSet placedByPlan;
    if (layoutPlan) {
        for (const IdKey& key : ids) {
            const BoardNode* node = nodeAt(key);
            if (node && node->kind == NodeKind::frame && layoutPlan->contains(key)) {
                for (const QUuid& d : board.descendantIDs(key, index()))
                    placedByPlan.insert(d);
            }
        }
    }

    for (const IdKey& key : ids) {
        const QUuid id = key;
        if (placedByPlan.contains(id))
            continue;
        const BoardNode* node = nodeAt(id);
        if (!node)
            continue;
        Rect rect = node->frame;
        rect.origin.x += delta.width;
        rect.origin.y += delta.height;
        // Two layers: an empty outer optional leaves the parent alone, while a set outer one
        // holding nothing takes the node out of its frame.
        std::optional<std::optional<QUuid>> parentChange;
        // A node whose parent moves as well keeps that parent and only shifts by the drag
        // distance.
        if (!(node->parent && ids.contains(*node->parent))) {
            // A frame lands neither in itself nor in its own contents.
            QList<QUuid> nested;
            IdSet nestedSet;
            if (node->kind == NodeKind::frame) {
                nested = board.descendantIDs(id, index());
                nestedSet = IdSet(nested.cbegin(), nested.cend());
            }
            // An explicit target wins for every top-level node; otherwise the landing place
            // decides, and finding no frame there means no parent.
            const std::optional<QUuid> parent = dropTarget ? dropTarget : landing(rect, nestedSet);
            if (parent != node->parent)
                parentChange = parent;
            if (layoutPlan) {
                const auto planned = layoutPlan->constFind(id);
                if (planned != layoutPlan->cend()) {
                    // What the plan adds on top of the drag. A frame at x 100 dragged by 30 and
                    // planned at 150 gives dx 20; a child at 110 then moves by 30 + 20 to 160 and
                    // keeps its offset of 10.
                    const double dx = planned.value().origin.x - rect.origin.x;
                    const double dy = planned.value().origin.y - rect.origin.y;
                    for (const QUuid& d : nested) {
                        if (!ids.contains(d))
                            continue;
                        const BoardNode* child = nodeAt(d);
                        if (!child)
                            continue;
                        Rect moved = child->frame;
                        moved.origin.x += delta.width + dx;
                        moved.origin.y += delta.height + dy;
                        commands.append(BoardCommand::update(d, std::nullopt, moved));
                    }
                    rect = planned.value();
                }
            }
        }
        commands.append(BoardCommand::update(id, std::nullopt, rect, parentChange));
    }

    if (layoutPlan) {
        // Nodes that only make room for the dragged ones; they change their rectangle and keep
        // their parent.
        for (auto it = layoutPlan->cbegin(); it != layoutPlan->cend(); ++it) {
            if (!ids.contains(it.key()))
                commands.append(BoardCommand::update(it.key(), std::nullopt, it.value()));
        }
    }

    bool animated = layoutPlan.has_value() || modeDrop.has_value();
    if (!animated) {
        // Without a plan or diagram drop, the step animates if a moved node sat in a frame with a
        // layout other than free before the move. Entering such a frame does not count here.
        for (const IdKey& key : ids) {
            const BoardNode* node = nodeAt(key);
            if (!node || !node->parent)
                continue;
            const BoardNode* parent = nodeAt(*node->parent);
            if (parent && parent->layout() != FrameLayout::free) {
                animated = true;
                break;
            }
        }
    }
    return MoveEdit{commands, modeDrop ? modeDropLabel(board, *modeDrop) : QStringLiteral("動かす"), animated};
}

} // namespace wexly
