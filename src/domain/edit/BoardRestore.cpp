// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/core/IdHash.h"

#include <algorithm>
#include <limits>

namespace wexly {

namespace {

// Each entry with a value replaces the first item with its id in place, or is appended;
// each entry without one removes every item with its id.
template <typename List, typename T>
void writeBack(List& list, const IdMap<std::optional<T>>& entries)
{
    // A few entries look their items up one by one; more (the undo of a large paste) take
    // one pass over the list, so the cost does not multiply with the board's size.
    constexpr qsizetype fewEntries = 8;
    if (entries.size() <= fewEntries) {
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.value()) {
                // Read through the const list, so that only the written item is parted from copies.
                const auto found = std::find_if(list.cbegin(), list.cend(), [&](const T& item) { return item.id == it.key(); });
                if (found != list.cend())
                    list[found - list.cbegin()] = *it.value();
                else
                    list.append(*it.value());
            } else {
                list.removeIf([&](const T& item) { return item.id == it.key(); });
            }
        }
        return;
    }
    IdMap<qsizetype> first;
    bool removes = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto entry = entries.constFind(list.at(i).id);
        if (entry == entries.cend())
            continue;
        if (!entry.value())
            removes = true;
        else if (!first.contains(entry.key()))
            first.insert(entry.key(), i);
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!it.value())
            continue;
        if (const auto at = first.constFind(it.key()); at != first.cend())
            list[*at] = *it.value();
        else
            list.append(*it.value());
    }
    if (removes) {
        list.removeIf([&](const T& item) {
            const auto entry = entries.constFind(item.id);
            return entry != entries.cend() && !entry.value();
        });
    }
}

} // namespace

void Board::restore(const IdMap<std::optional<BoardNode>>& restoredNodes,
                    const IdMap<std::optional<BoardEdge>>& restoredEdges,
                    const IdMap<std::optional<BoardDatabase>>& restoredDatabases)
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
