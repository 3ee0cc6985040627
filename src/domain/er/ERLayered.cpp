// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/IdHash.h"
#include "domain/er/ERSchema.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace wexly::ERSchema {

namespace {

// Lays tables out in columns by reference depth: tables that reference nothing come first, and
// each further column holds tables one level deeper. layered() numbers the tables by id, turns the
// references into index lists, gets the depths from depths() and then places one layer after
// another. Within a layer, tables are ordered by the mean centre height of related tables already
// placed, so the layers must be handled in ascending depth. A Frame is one table on the explicit
// stack of that depth walk.
struct Frame {
    int table = 0;
    std::vector<int> targets;
    size_t next = 0;
    int deepest = -1;
};

// The depth of every table: 0 without references, else one more than the deepest table it
// references. A table already on the current path is not followed, which breaks cycles.
// The walk keeps its own stack, so reference chains of any length are safe.
std::vector<int> depths(int count, const std::vector<std::vector<int>>& referenced)
{
    // -1 marks a table whose depth is not known yet; a finished table is never entered again.
    std::vector<int> memo(size_t(count), -1);
    std::vector<char> onPath(size_t(count), 0);
    std::vector<Frame> stack;
    const auto enter = [&](int table) {
        Frame frame;
        frame.table = table;
        for (int target : referenced[size_t(table)]) {
            // Tables on the path are left out on entry, which also settles the cycle case: for A
            // to B and B to A, starting at A, B finds no target and gets depth 0, and A gets 1.
            // The starting order therefore decides which reference of a cycle is ignored.
            if (!onPath[size_t(target)])
                frame.targets.push_back(target);
        }
        onPath[size_t(table)] = 1;
        stack.push_back(std::move(frame));
    };
    for (int start = 0; start < count; ++start) {
        if (memo[size_t(start)] >= 0)
            continue;
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.targets.size()) {
                const int target = top.targets[top.next++];
                if (memo[size_t(target)] >= 0)
                    top.deepest = std::max(top.deepest, memo[size_t(target)]);
                else
                    enter(target);
                // enter() may reallocate the stack and leave top dangling, so the loop goes round
                // and fetches it again before any further use.
                continue;
            }
            const int depth = top.targets.empty() ? 0 : top.deepest + 1;
            const int table = top.table;
            memo[size_t(table)] = depth;
            onPath[size_t(table)] = 0;
            stack.pop_back();
            // Hands the finished depth to the table that was waiting for it, whose target index
            // has already moved on.
            if (!stack.empty())
                stack.back().deepest = std::max(stack.back().deepest, depth);
        }
    }
    return memo;
}

} // namespace

IdMap<Point> layered(const IdMap<Size>& sizes, const QList<std::pair<QUuid, QUuid>>& references,
                            Point origin, double columnGap, double rowGap)
{
    // Tables in the order of their id texts; that order breaks every later tie.
    std::vector<std::pair<QByteArray, QUuid>> order;
    order.reserve(size_t(sizes.size()));
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        order.emplace_back(it.key().id.toRfc4122(), it.key());
    std::sort(order.begin(), order.end());
    const int count = int(order.size());
    const size_t n = order.size();
    IdMap<int> indexOf;
    indexOf.reserve(count);
    std::vector<Size> size(n);
    for (int i = 0; i < count; ++i) {
        indexOf.insert(order[size_t(i)].second, i);
        size[size_t(i)] = sizes.value(order[size_t(i)].second);
    }

    // Pairs between two different placed tables, duplicates kept.
    std::vector<std::vector<int>> referenced(n);
    std::vector<std::vector<int>> related(n);
    std::vector<int> incoming(n, 0);
    for (const auto& [from, to] : references) {
        const auto f = indexOf.constFind(from), t = indexOf.constFind(to);
        // References to tables without a size are dropped, and so are self references, which
        // depths() would not filter because it marks a table as on the path only after collecting
        // its targets.
        if (f == indexOf.cend() || t == indexOf.cend() || *f == *t)
            continue;
        referenced[size_t(*f)].push_back(*t);
        related[size_t(*f)].push_back(*t);
        related[size_t(*t)].push_back(*f);
        ++incoming[size_t(*t)];
    }

    const std::vector<int> depth = depths(count, referenced);
    // The map iterates by ascending depth, and each layer is filled in index order, which is the
    // id order that stable sorting later preserves.
    std::map<int, std::vector<int>> layers;
    for (int i = 0; i < count; ++i)
        layers[depth[size_t(i)]].push_back(i);

    IdMap<Point> result;
    result.reserve(count);
    std::vector<double> centre(n, std::nan(""));
    std::vector<char> placed(n, 0);
    double x = origin.x;
    for (auto& layer : layers) {
        std::vector<int>& tables = layer.second;
        // The mean centre height of the placed tables each table is related to, computed once
        // per table: it depends only on the layers placed before.
        std::vector<std::optional<double>> keys(tables.size());
        for (size_t i = 0; i < tables.size(); ++i) {
            double sum = 0;
            int linked = 0;
            // Duplicate references weigh in repeatedly: two links to a centre at 50 and one to a
            // centre at 200 give a mean of 100.
            for (int other : related[size_t(tables[i])]) {
                if (placed[size_t(other)]) {
                    sum += centre[size_t(other)];
                    ++linked;
                }
            }
            const double mean = linked > 0 ? sum / linked : std::nan("");
            // A NaN, from no placed relation or from a NaN height, becomes an empty key, because
            // comparing NaN would break the strict weak ordering the sort relies on.
            if (!std::isnan(mean))
                keys[i] = mean;
        }
        std::vector<size_t> positions(tables.size());
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = i;
        // Tables with a mean come first, lowest mean on top; the rest follow by number of incoming
        // references, most first. In the first layer nothing is placed yet, so only the incoming
        // count and the id order decide.
        std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
            const auto& ka = keys[a];
            const auto& kb = keys[b];
            if (ka && kb)
                return *ka < *kb;
            if (ka || kb)
                return ka.has_value();
            return incoming[size_t(tables[a])] > incoming[size_t(tables[b])];
        });
        std::vector<int> sortedTables;
        sortedTables.reserve(tables.size());
        for (size_t i : positions)
            sortedTables.push_back(tables[i]);
        tables = std::move(sortedTables);

        double columnWidth = 0;
        double y = origin.y;
        for (int table : tables) {
            const Size s = size[size_t(table)];
            result.insert(order[size_t(table)].second, Point{x, y});
            // With origin.y 0, rowGap 20 and heights 100 and 60, the tables start at 0 and 120 and
            // have their centres at 50 and 150.
            centre[size_t(table)] = y + s.height / 2;
            columnWidth = std::max(columnWidth, s.width);
            y += s.height + rowGap;
        }
        // From here on, later layers include these tables in their means.
        for (int table : tables)
            placed[size_t(table)] = 1;
        // The widest table sets the column's width: at x 10, with widths 150 and 200 and a gap of
        // 80, the next column starts at 290.
        x += columnWidth + columnGap;
    }
    return result;
}

} // namespace wexly::ERSchema
