// SPDX-License-Identifier: GPL-3.0-or-later
// Random runs of agents' and the person's edits over a small board, then the plan that takes
// a random choice of the activities back: it exists exactly when applying their befores one
// by one, newest first, on a copy meets each activity's afters still in place, and it lists
// them in that order. Whatever the sequence, nothing crashes or hangs.
#include "FuzzSupport.h"

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/core/Author.h"
#include "models/board/BoardModel.h"

#include <QtCore/QUuid>

#include <cstdlib>

namespace revert_plan_fuzz {

using namespace wexly;

namespace {

QUuid nodeID(int n) { return QUuid(quint32(0x5eed0000u + quint32(n)), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

// What the plan must be, found the plain way.
std::optional<QList<QUuid>> expectedPlan(const BoardModel& model, const QList<QUuid>& ids)
{
    Board copy = model.board();
    QList<QUuid> plan;
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        const std::optional<Activity> activity = model.activity(ids.at(i));
        if (!activity)
            continue;
        for (auto it = activity->nodesAfter.cbegin(); it != activity->nodesAfter.cend(); ++it) {
            const BoardNode* now = copy.node(it.key());
            if (it.value() ? !now || *now != *it.value() : now != nullptr)
                return std::nullopt;
        }
        for (auto it = activity->edgesAfter.cbegin(); it != activity->edgesAfter.cend(); ++it) {
            const BoardEdge* now = nullptr;
            for (const BoardEdge& edge : copy.edges)
                if (edge.id == it.key())
                    now = &edge;
            if (it.value() ? !now || *now != *it.value() : now != nullptr)
                return std::nullopt;
        }
        copy.restore(activity->nodesBefore, activity->edgesBefore, activity->databasesBefore);
        plan.append(activity->id);
    }
    if (plan.isEmpty())
        return std::nullopt;
    return plan;
}

} // namespace

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const Author person = Author::human(QStringLiteral("私"));
    const Author agent = Author::agent(QUuid(0x5e551011u, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1), QStringLiteral("助手"));
    BoardModel model(Board{}, person, QStringLiteral("/tmp/project"), {});
    constexpr int nodes = 6;
    // Three bytes a step: who, what, which node.
    for (size_t at = 0; at + 2 < size && at < 3 * 64; at += 3) {
        const Author& author = data[at] % 3 == 0 ? person : agent;
        const int n = data[at + 2] % nodes;
        const QUuid id = nodeID(n);
        const BoardNode* existing = model.board().node(id);
        QList<BoardCommand> commands;
        switch (data[at + 1] % 4) {
        case 0:
        case 1:
            if (!existing) {
                BoardNode made;
                made.id = id;
                made.kind = NodeKind::note;
                made.frame = {double(n) * 200, 0, 120, 96};
                made.author = author;
                commands.append(BoardCommand::create(made));
            } else {
                commands.append(BoardCommand::update(id, JSONObject{{QStringLiteral("text"), QString::number(data[at + 1])}}));
            }
            break;
        case 2:
            if (existing)
                commands.append(BoardCommand::update(id, std::nullopt,
                                                     Rect(existing->frame.minX() + 10, existing->frame.minY(), 120, 96)));
            break;
        default:
            if (existing)
                commands.append(BoardCommand::delete_({id}));
            break;
        }
        if (!commands.isEmpty())
            (void)model.apply(commands, author);
    }
    // A choice of the activities, in history order, with an id that was never one.
    QList<QUuid> ids;
    const QList<Activity> history = model.activities();
    for (qsizetype i = 0; i < history.size(); ++i)
        if (size > 0 && (data[size_t(i) % size] & 1))
            ids.append(history.at(i).id);
    if (size % 5 == 0)
        ids.append(QUuid(0xdeadu, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0));
    const std::optional<QList<QUuid>> plan = model.revertPlan(ids);
    if (plan != expectedPlan(model, ids))
        std::abort();
    (void)model.canRevertReview();
    return 0;
}

} // namespace revert_plan_fuzz
