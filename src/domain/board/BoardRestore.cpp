// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/Board.h"

#include <limits>

namespace wexly {

namespace {

// Each entry with a value replaces the first item with its id in place, or is appended;
// each entry without one removes every item with its id.
template <typename T>
void writeBack(QList<T>& list, const QHash<QUuid, std::optional<T>>& entries)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.value()) {
            const auto found = std::find_if(list.begin(), list.end(), [&](const T& item) { return item.id == it.key(); });
            if (found != list.end())
                *found = *it.value();
            else
                list.append(*it.value());
        } else {
            list.removeIf([&](const T& item) { return item.id == it.key(); });
        }
    }
}

} // namespace

void Board::restore(const QHash<QUuid, std::optional<BoardNode>>& restoredNodes,
                    const QHash<QUuid, std::optional<BoardEdge>>& restoredEdges,
                    const QHash<QUuid, std::optional<BoardDatabase>>& restoredDatabases)
{
    // The edit path's kept index no longer describes the list; dropping it first also lets
    // the list be changed in place rather than copied.
    editMemo.cache.reset();
    writeBack(databases, restoredDatabases);
    writeBack(nodes, restoredNodes);
    writeBack(edges, restoredEdges);
    // The version cannot wrap around; at its largest it stays there.
    if (version < std::numeric_limits<qint64>::max())
        ++version;
}

} // namespace wexly
