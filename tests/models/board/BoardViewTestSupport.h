// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board model with its view states built, and small recorders for its callbacks and signals.

#include "domain/board/BoardTestSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"

#include <QtCore/QObject>

#include <memory>

namespace wexly::view_test {

using namespace wexly::test;

inline const Author person = Author::human(QStringLiteral("佐藤"));
inline const Author claude = Author::agent(uid(0xA1), QStringLiteral("Claude"));

inline std::unique_ptr<BoardModel> openModel(Board board)
{
    auto model = std::make_unique<BoardModel>(std::move(board), person, QStringLiteral("/tmp/project"), QStringList{});
    model->rebuildStates();
    return model;
}

inline BoardNode withProp(BoardNode node, const QString& key, JSONValue value)
{
    node.props.insert(key, std::move(value));
    return node;
}

// Counts the emissions of one signal.
struct Count {
    int n = 0;
    template <typename Sender, typename Signal>
    Count(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, [this] { ++n; });
    }
};

// The selections reported through the model's callback.
struct SelectionLog {
    QList<QList<QUuid>> calls;
    explicit SelectionLog(BoardModel& model)
    {
        model.setOnSelectionChange([this](const QList<QUuid>& ids) { calls.append(ids); });
    }
};

// Writes a board into the model without the edit pipeline, then brings the touched states up.
inline void replaceBoard(BoardModel& model, const Board& board, const IdSet& touched)
{
    model.setBoard(board);
    model.syncStates(touched);
}

} // namespace wexly::view_test
