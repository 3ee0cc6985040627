// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelDiagrams.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelConnect.h"
#include "models/board/BoardModelER.h"

#include "domain/diagrams/DiagramPlans.h"
#include "services/platform/Clock.h"

namespace wexly {

namespace {

PlanContext context(const BoardModel& model) { return PlanContext{model.humanAuthor(), Clock::shared().now(), {}}; }

std::optional<QUuid> applied(BoardModel& model, const std::optional<DiagramPlan>& plan)
{
    return plan ? applyPlan(model, *plan) : std::nullopt;
}

} // namespace

std::optional<QUuid> addMode(BoardModel& model, BoardMode mode, Point at)
{
    if (mode == BoardMode::er)
        return addDiagram(model, mode, Rect(at.x - 160, at.y - 80, 320, 160));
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
    if (frame && mode(*frame) == BoardMode::er) {
        if (!std::isfinite(at.x) || !std::isfinite(at.y))
            return std::nullopt;
        return addEntity(model, at, QString(),
                         {EntityColumn{QStringLiteral("id"), QStringLiteral("uuid"), EntityColumn::Key::pk, false}});
    }
    return applied(model, wexly::addByDoubleClick(model.board(), context(model), frameID, at));
}

} // namespace wexly
