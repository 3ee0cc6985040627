// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board model on a small board, with its callbacks recorded.

#include "domain/edit/EditTestSupport.h"

#include "models/board/BoardModel.h"
#include "services/platform/FakeClock.h"

#include <QtCore/QStringList>

#include <memory>

namespace wexly::model_test {

using namespace edit_test;
using C = BoardCommand;

// The id is a constant, so this agent is the same author in each test and each run.
inline const Author otherAgent =
    Author::agent(QUuid::fromString(QStringLiteral("{0ddba11a-0000-4000-8000-000000000000}")), QStringLiteral("査読"));

inline std::unique_ptr<BoardModel> makeModel(Board b)
{
    return std::make_unique<BoardModel>(std::move(b), person, QStringLiteral("/tmp/project"), QStringList{});
}

// Every callback call in order: "will:<version>", "change:<version>", "selection:<count>".
struct CallbackLog {
    QStringList calls;
    // A selection call adds nothing here, so the two lists line up by index only until the first
    // selection is reported: will, selection, change leaves three calls and two boards.
    QList<Board> boards; // the board each call was given

    // The three callbacks capture this, so the log must stay at its address for as long as the
    // model may call back. A copy of the log would receive nothing.
    explicit CallbackLog(BoardModel& model)
    {
        model.setWillApplyAgentChange([this](const Board& b) {
            calls.append(QStringLiteral("will:%1").arg(b.version));
            boards.append(b);
        });
        model.setOnChange([this](const Board& b) {
            calls.append(QStringLiteral("change:%1").arg(b.version));
            boards.append(b);
        });
        model.setOnSelectionChange(
            [this](const QList<QUuid>& ids) { calls.append(QStringLiteral("selection:%1").arg(ids.size())); });
    }
};

inline QStringList summaries(const QList<Activity>& activities)
{
    QStringList out;
    for (const Activity& a : activities)
        out.append(a.summary);
    return out;
}

// The update carries a whole frame, so a node of another size is also resized to 120 × 96, and
// leaving out y moves the node to y = 0.
inline C moveTo(unsigned n, double x, double y = 0) { return C::update(id(n), std::nullopt, Rect(x, y, 120, 96)); }

inline C recolor(unsigned n, const char* color)
{
    return C::update(id(n), JSONObject{{"color", QString::fromUtf8(color)}});
}

} // namespace wexly::model_test
