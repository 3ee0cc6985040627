// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelSkeleton.h"

#include "domain/board/BoardMode.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"

namespace wexly {

// Turns a starter's skeleton into a frame node and creates it as the person's own edit. The
// selection follows only after the edit is accepted, because selecting drops ids that have no
// state yet.
std::optional<QUuid> placeSkeleton(BoardModel& model, const Starter::Skeleton& skeleton)
{
    JSONObject props;
    props.insert(QStringLiteral("title"), skeleton.title);
    props.insert(QStringLiteral("layout"), toString(skeleton.layout));
    if (const std::optional<BoardMode> mode = boardMode(skeleton.layout))
        props.insert(QStringLiteral("mode"), toString(*mode));
    // Lanes and steps are each written as one string, so two lanes a and b become "a|b"; an empty
    // list adds no property.
    if (!skeleton.lanes.isEmpty())
        props.insert(QStringLiteral("lanes"), skeleton.lanes.join(QLatin1Char('|')));
    if (!skeleton.steps.isEmpty())
        props.insert(QStringLiteral("steps"), skeleton.steps.join(QLatin1Char('|')));

    // Half of 360 × 240 is taken off the centre: a view centred on (500, 400) gives the corner
    // (320, 280). Without a visible area a fixed corner serves.
    const Rect visible = model.visibleBoardRect();
    const Point origin = visible.width() <= 0 || visible.height() <= 0
        ? Point{220, 180}
        : Point{visible.midX() - 180, visible.midY() - 120};
    BoardNode node;
    node.id = newUuid();
    node.kind = NodeKind::frame;
    node.frame = Rect{origin.x, origin.y, 360, 240};
    node.props = props;
    node.author = model.humanAuthor();
    node.createdAt = Date::now();
    node.updatedAt = node.createdAt;
    const auto placed = model.apply({BoardCommand::create(node)}, model.humanAuthor(),
                                    skeleton.title + QStringLiteral("の枠を置く"), std::nullopt, true);
    if (!placed)
        return std::nullopt;
    model.select(QList<QUuid>{node.id});
    return node.id;
}

} // namespace wexly
