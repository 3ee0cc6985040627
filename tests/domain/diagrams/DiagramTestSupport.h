// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Diagram plans run the way the board model runs them: applied through the edit path as
// one activity, then undone from the activity's before values.

#include "../edit/EditTestSupport.h"

#include "domain/board/BoardFile.h"
#include "domain/diagrams/DiagramPlans.h"
#include "support/BuildPaths.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <memory>

namespace wexly::diagram_test {

using namespace edit_test;

// Fresh ids numbered from 0xF000 upwards, so that tests can name what a plan creates.
inline PlanContext context()
{
    auto next = std::make_shared<unsigned>(0xF000);
    return PlanContext{person, Date{800001000}, [next] { return id((*next)++); }};
}
inline QUuid fresh(unsigned k) { return id(0xF000 + k); }

inline JSONObject props(std::initializer_list<JSONObject::Member> members) { return JSONObject(members); }

inline BoardNode shape(unsigned n, Rect frame, const char* style = "rounded", std::optional<unsigned> parent = {})
{
    return node(n, NodeKind::shape, parent, frame, {{QStringLiteral("shape"), QString::fromLatin1(style)}});
}

inline BoardNode withProps(BoardNode n, JSONObject extra)
{
    for (const auto& [key, value] : extra)
        n.props.insert(key, value);
    return n;
}

inline Board fixture(const QString& name)
{
    QFile file(wexly::build::testData("/fixtures/diagrams/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    auto board = readBoard(QByteArrayView(file.readAll()));
    if (!board) {
        ADD_FAILURE() << "unreadable fixture " << name.toStdString();
        return {};
    }
    return *board;
}

inline QUuid fid(unsigned n) { return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0'))); }

// Applies the plan as one activity with its summary, checks that restoring the before
// values undoes it in one step, and leaves the board as applied.
inline void applyPlan(Board& board, const DiagramPlan& plan)
{
    const Board before = board;
    auto result = board.apply(plan.commands, person, plan.summary);
    ASSERT_TRUE(result.hasValue()) << refusal(result).toStdString();
    EXPECT_EQ(result->summary, plan.summary);
    EXPECT_EQ(board.version, before.version + 1);
    const Board after = board;
    Board undone = board;
    undone.restore(result->nodesBefore, result->edgesBefore, result->databasesBefore);
    EXPECT_TRUE(sameContentByID(undone, before));
    if (plan.select) {
        EXPECT_NE(board.node(*plan.select), nullptr);
    }
    if (plan.edit) {
        EXPECT_NE(board.node(*plan.edit), nullptr);
    }
}

inline const BoardEdge* edgeBetween(const Board& board, const QUuid& from, const QUuid& to)
{
    for (const auto& e : board.edges) {
        if (e.from == from && e.to == to)
            return &e;
    }
    return nullptr;
}

} // namespace wexly::diagram_test
