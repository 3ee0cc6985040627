// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelDiagrams.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelConnect.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelPlacement.h"

#include "domain/diagrams/DiagramPlans.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"
#include "services/platform/Clock.h"

#include <cmath>

namespace wexly {

namespace {

// Connects diagram gestures to the board: most calls ask a planning function for a plan made from
// the current board, the person as author and the present time, then carry it out. Plans that add
// an item go through applyPlan, which selects and opens it, while plans that only change things go
// straight to the model. Entity diagrams branch off to their own operations. Drop targets are
// worked out here without changing the board, and setting a band field builds its commands
// directly.
PlanContext context(const BoardModel& model) { return PlanContext{model.humanAuthor(), Clock::shared().now(), {}}; }

// No plan means nothing to do and comes back as none, the same answer as a refused plan.
std::optional<QUuid> applied(BoardModel& model, const std::optional<DiagramPlan>& plan)
{
    return plan ? applyPlan(model, *plan) : std::nullopt;
}

// A plan of changes only: true when the board took it.
bool appliedChange(BoardModel& model, const std::optional<DiagramPlan>& plan)
{
    // The model returns an error on refusal, hence the negation; without a plan it is not called
    // at all.
    return plan && !model.act(plan->commands, plan->summary, plan->animated);
}

} // namespace

std::optional<QUuid> addMode(BoardModel& model, BoardMode mode, Point at)
{
    // Half the width and height are taken off the point: a click at (500, 300) covers x 340 to 660
    // and y 220 to 380.
    if (mode == BoardMode::er)
        return addDiagram(model, mode, Rect(at.x - 160, at.y - 80, 320, 160));
    // Passing the board instead of the model selects the planning overload, so this does not call
    // itself.
    return applied(model, wexly::addMode(model.board(), context(model), mode, at));
}

std::optional<QUuid> addMode(BoardModel& model, BoardMode mode, const Rect& in)
{
    if (mode == BoardMode::er)
        return addDiagram(model, mode, in);
    return applied(model, wexly::addMode(model.board(), context(model), mode, in));
}

std::optional<QUuid> addDiagram(BoardModel& model, BoardMode mode, const Rect& in)
{
    if (mode == BoardMode::er)
        return addERDiagram(model, in);
    return applied(model, wexly::addDiagram(model.board(), context(model), mode, in));
}

std::optional<QUuid> addByDoubleClick(BoardModel& model, const QUuid& frameID, Point at)
{
    const BoardNode* frame = model.board().node(frameID);
    // A missing frame is not an error here; it falls through to the planner, which gets the id as
    // it is.
    if (frame && mode(*frame) == BoardMode::er) {
        if (!std::isfinite(at.x) || !std::isfinite(at.y))
            return std::nullopt;
        // The new entity has an empty name and starts with a single primary key column, id of type
        // uuid.
        return addEntity(model, at, QString(),
                         {EntityColumn{QStringLiteral("id"), QStringLiteral("uuid"), EntityColumn::Key::pk, false}});
    }
    return applied(model, wexly::addByDoubleClick(model.board(), context(model), frameID, at));
}

std::optional<QUuid> modeTab(BoardModel& model, const QUuid& from)
{
    const PlanContext ctx{model.humanAuthor(), Clock::shared().now(), {}};
    if (const std::optional<DiagramPlan> plan = wexly::modeTab(model.board(), ctx, from))
        return applyPlan(model, *plan);
    return std::nullopt;
}

std::optional<QUuid> modeReturn(BoardModel& model, const QUuid& from)
{
    const PlanContext ctx{model.humanAuthor(), Clock::shared().now(), {}};
    if (const std::optional<DiagramPlan> plan = wexly::modeReturn(model.board(), ctx, from))
        return applyPlan(model, *plan);
    return std::nullopt;
}

std::optional<ModeDrop> modeDrop(const BoardModel& model, const BoardNode& frame, Point at, const IdSet& moving)
{
    const Board& board = model.board();
    // The qualified name is needed because the variable being declared hides the function mode.
    const std::optional<BoardMode> mode = wexly::mode(frame);
    if (mode == BoardMode::swimlane) {
        // The ids being moved are handed on, so the cell is worked out with knowledge of which
        // items are in motion.
        if (std::optional<LaneCell> cell = laneCell(board, frame, at, moving))
            return ModeDrop::lane(frame.id, *cell);
        return std::nullopt;
    }
    if (mode == BoardMode::timeline) {
        const bool vertical = timelineIsVertical(frame);
        std::optional<QString> best;
        double bestDistance = 0;
        for (const TimePointColumn& column : timelineColumns(board, frame)) {
            // Only the axis the timeline runs along counts. With column centres at x 100 and 300,
            // a point at 180 is 80 and 120 away and takes the first. There is no largest distance,
            // so a point far outside still lands on the nearest column.
            const double centre = vertical ? column.rect.midY() : column.rect.midX();
            const double distance = std::abs(centre - (vertical ? at.y : at.x));
            // The first of equally near columns wins; a column at NaN never does.
            if (!std::isfinite(distance))
                continue;
            if (!best || distance < bestDistance) {
                best = column.label;
                bestDistance = distance;
            }
        }
        // Without a column at a finite distance, an empty timeline for instance, there is no
        // target.
        if (best)
            return ModeDrop::point(frame.id, *best);
    }
    return std::nullopt;
}

std::optional<QUuid> addLaneItem(BoardModel& model, const QUuid& frameID, const LaneCell& cell,
                                 const std::optional<QUuid>& after)
{
    // An open edit commits before a plan is made from the board it leaves.
    commitOpenEdit(model, true);
    return applied(model, wexly::addLaneItem(model.board(), context(model), frameID, cell, after));
}

std::optional<QUuid> addTimelineItem(BoardModel& model, const QUuid& frameID, const QString& when)
{
    commitOpenEdit(model, true);
    return applied(model, wexly::addTimelineItem(model.board(), context(model), frameID, when));
}

std::optional<QUuid> addFirstItem(BoardModel& model, const QUuid& frameID)
{
    commitOpenEdit(model, true);
    return applied(model, wexly::addFirstItem(model.board(), context(model), frameID));
}

void addLaneBand(BoardModel& model, const QString& key, const QUuid& frameID)
{
    // The result is dropped, so a missing plan or a refusal passes without a word to the caller.
    appliedChange(model, wexly::addLaneBand(model.board(), context(model), key, frameID));
}

void addTimePoint(BoardModel& model, const QUuid& frameID)
{
    appliedChange(model, wexly::addTimePoint(model.board(), context(model), frameID));
}

bool renameHeader(BoardModel& model, const HeaderHit& hit, const QString& name)
{
    return appliedChange(model, wexly::renameHeader(model.board(), context(model), hit, name));
}

void setModeField(BoardModel& model, const QString& field, const QUuid& id, const QString& value)
{
    const Board& board = model.board();
    const BoardNode* node = board.node(id);
    if (!node)
        return;
    // Reads a prop of the item as it stands before the change; a value that is not a string counts
    // as absent.
    const auto text = [node](QStringView key) -> std::optional<QString> {
        const JSONValue* prop = node->props.find(key);
        return prop && prop->isString() ? std::optional(prop->string()) : std::nullopt;
    };
    // Works on a copy of all the props, so the update carries the untouched ones along with the
    // new value.
    JSONObject props = node->props;
    props.insert(field, JSONValue(value));
    std::optional<Rect> frame;
    QList<BoardCommand> follow;
    // Outside a band frame the frame stays empty, and the update changes the props alone.
    if (const BoardNode* band = modeFrame(board, id)) {
        // The field being set uses the new value and the other axis keeps the stored one: setting
        // "lane" to "B" on an item whose "step" is "2" aims for lane B, step 2.
        const std::optional<QString> lane = field == u"lane" ? std::optional(value) : text(u"lane");
        const bool timeline = mode(*band) == BoardMode::timeline;
        // Timelines file items under "when" and the other bands under "step", so the fallback has
        // to read the prop that fits the frame.
        const std::optional<QString> column =
            field == u"step" || field == u"when" ? std::optional(value) : text(timeline ? u"when" : u"step");
        const Point spot = bandSpot(board, *band, lane, column, node->frame.size, LayoutEngine::hasLabel(*node), IdSet{id});
        frame = Rect(spot, node->frame.size);
        // The update places the item itself, so its contents need the same offset: an item going
        // from x 100 to 340 shifts them by 240. When the spot has not changed, no commands are
        // added.
        const double dx = spot.x - node->frame.minX();
        const double dy = spot.y - node->frame.minY();
        if (dx != 0 || dy != 0)
            follow = shiftingContents(board, id, dx, dy);
    }
    // The item's update and the shifts of its contents go in one list, so they are taken or
    // refused by one call and undone together.
    QList<BoardCommand> commands{BoardCommand::update(id, props, frame)};
    commands.append(follow);
    const QString summary = field == u"lane"   ? QStringLiteral("レーンを変える")
                            : field == u"step" ? QStringLiteral("工程を変える")
                                               : QStringLiteral("属性を変える");
    model.act(commands, summary, true);
}

} // namespace wexly
