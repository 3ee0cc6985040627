// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/LayoutCore.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_set>

namespace wexly::LayoutCore {

namespace {

constexpr double labelSpace = 28;
constexpr double rowTolerance = 24;
constexpr double treeLevelSpacing = 40;
constexpr double graphLayerSpacing = 72;

// A stable permutation of the items by reading order.
std::vector<int> readingPermutation(const std::vector<Item>& items)
{
    std::vector<int> perm(items.size());
    std::iota(perm.begin(), perm.end(), 0);
    std::vector<OrderKey> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys[i] = items[i].key();
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return readingOrder(keys[a], keys[b]); });
    return perm;
}


// The balanced split of balancedColumns found through the states that can lie on a best path
// only, or nothing when this search does not apply or gives up (the caller then searches every
// state). A state (column j ending after block i) is kept only while its cost so far, plus the
// least any later columns could cost, stays within the cost of a split known to be possible:
// the later columns' heights add up to a known sum, so they cost at least that sum squared
// over the sum of their weights' inverses. Every state of a best path passes, and so does the
// chosen split of each, so the splits read back are those of the search over every state.
// Within a column the candidates form a lower envelope of parabolas (their costs differ by a
// function that grows with the column's end), walked once as the ends move right.
class BoundedBalance {
public:
    BoundedBalance(const std::vector<double>& prefix, double gap, int k)
        : m_prefix(prefix), m_gap(gap), m_k(k), m_n(int(prefix.size()) - 1), m_r(m_n - k + 1)
    {
    }

    std::optional<std::vector<int>> run(double keptSplits)
    {
        // The envelope needs column heights that never shrink as a column grows.
        m_q.resize(size_t(m_n) + 1);
        for (int i = 0; i <= m_n; ++i) {
            m_q[size_t(i)] = m_prefix[size_t(i)] + m_gap * double(i);
            if (!std::isfinite(m_q[size_t(i)]) || (i > 0 && !(m_q[size_t(i)] >= m_q[size_t(i) - 1])))
                return std::nullopt;
        }
        std::vector<double> before(size_t(m_k) + 1, 0), after(size_t(m_k) + 1, 0);
        for (int j = 1; j <= m_k; ++j)
            before[size_t(j)] = before[size_t(j) - 1] + 1 / weight(j);
        for (int j = m_k - 1; j >= 0; --j)
            after[size_t(j)] = after[size_t(j) + 1] + 1 / weight(j + 1);
        // The inverses of the sums of inverse weights, rounded down a little: bounds only ever
        // need to be low.
        m_beforeScale.assign(size_t(m_k) + 1, 0);
        m_afterScale.assign(size_t(m_k) + 1, 0);
        for (int j = 0; j <= m_k; ++j) {
            m_beforeScale[size_t(j)] = j > 0 ? (1 - 1e-12) / before[size_t(j)] : 0;
            m_afterScale[size_t(j)] = j < m_k ? (1 - 1e-12) / after[size_t(j)] : 0;
        }

        // A possible split, near the best: each column ends where an ideal split of the total
        // height would end it, then the best split within a few blocks of those ends.
        std::vector<int> ideal(size_t(m_k) + 1, m_n);
        {
            const double heights = m_q[size_t(m_n)] - m_gap * double(m_k);
            double target = 0;
            int start = 0;
            for (int j = 1; j < m_k; ++j) {
                target += heights / (weight(j) * before[size_t(m_k)]) + m_gap;
                int end = int(std::lower_bound(m_q.begin(), m_q.end(), target) - m_q.begin());
                if (end > 0 && (end > m_n || target - m_q[size_t(end) - 1] < m_q[size_t(end)] - target))
                    --end;
                end = std::clamp(end, start + 1, m_n - (m_k - j));
                ideal[size_t(j)] = end;
                start = end;
            }
        }
        constexpr int near = 8;
        const auto nearIdeal = [&](int j) {
            return std::pair{std::max(j, ideal[size_t(j)] - near), std::min(j + m_r - 1, ideal[size_t(j)] + near)};
        };
        const auto keepAll = [](int, int, double) { return true; };
        std::optional<double> possible = pass(nearIdeal, keepAll, keptSplits);
        if (!possible || !std::isfinite(*possible))
            return std::nullopt;
        // Room for the rounding of sums, far above it and far below any real difference.
        const double bound = *possible + 1e-7 * *possible + 1e-7;

        const auto withinBound = [&](int j) -> std::pair<int, int> {
            // A run, since the least cost through a state is convex in the column's end.
            int a = j, b = j + m_r - 1;
            while (b - a > 2) {
                const int m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
                if (leastThrough(j, m1) <= leastThrough(j, m2))
                    b = m2;
                else
                    a = m1;
            }
            int best = a;
            for (int i = a + 1; i <= b; ++i)
                if (leastThrough(j, i) < leastThrough(j, best))
                    best = i;
            if (!(leastThrough(j, best) <= bound))
                return {1, 0};
            // The first state within the bound, left of the least, and the last, right of it.
            int low = j, high = best;
            while (low < high) {
                const int mid = low + (high - low) / 2;
                if (leastThrough(j, mid) <= bound)
                    high = mid;
                else
                    low = mid + 1;
            }
            const int first = low;
            low = best;
            high = j + m_r - 1;
            while (low < high) {
                const int mid = low + (high - low + 1) / 2;
                if (leastThrough(j, mid) <= bound)
                    low = mid;
                else
                    high = mid - 1;
            }
            return {first, low};
        };
        // The states the bound admits count what the search would store, from above: its
        // first states are trimmed only by those the column before keeps, and on every input
        // measured it stored more than 0.9 of this count. Well past the limit it would give up
        // after most of its work, so it is not started.
        double admitted = 1;
        for (int j = 1; j < m_k && admitted <= keptSplits * predictedMargin; ++j) {
            const auto [first, last] = withinBound(j);
            admitted += double(std::max(0, last - first + 1));
        }
        if (admitted > keptSplits * predictedMargin)
            return std::nullopt;
        const auto mayLead = [&](int j, int i, double cost) { return cost + laterLeast(j, i) <= bound; };
        if (!pass(withinBound, mayLead, keptSplits))
            return std::nullopt;

        std::vector<int> starts(size_t(m_k), 0);
        int end = m_n;
        for (int j = m_k; j >= 1; --j) {
            const Layer& layer = m_layers[size_t(j)];
            const int s = layer.splits[size_t(end - layer.first)];
            starts[size_t(j) - 1] = s;
            end = s;
        }
        return starts;
    }

private:
    struct Layer {
        int first = 0;
        std::vector<int> splits;
    };

    static double weight(int j) { return 1 + 0.02 * j; }
    static constexpr double predictedMargin = 1.25;

    // The cost of column j over blocks s...i - 1, as the search over every state writes it.
    double columnCost(int j, int s, int i) const
    {
        const double h = m_prefix[size_t(i)] - m_prefix[size_t(s)] + m_gap * double(i - s - 1);
        return weight(j) * h * h;
    }
    // The least the columns after j cost when column j ends after block i.
    double laterLeast(int j, int i) const
    {
        const double rest = m_q[size_t(m_n)] - m_q[size_t(i)] - m_gap * double(m_k - j);
        return rest * rest * m_afterScale[size_t(j)];
    }
    double leastThrough(int j, int i) const
    {
        const double so = m_q[size_t(i)] - m_gap * double(j);
        return so * so * m_beforeScale[size_t(j)] + laterLeast(j, i);
    }

    // One search over the states `range` gives for each column (the last column ends after
    // the last block), going on from the states `keep` admits; the cost of the best split,
    // or nothing when no state is left or more than `keptSplits` would be stored.
    template <typename Range, typename Keep>
    std::optional<double> pass(const Range& range, const Keep& keep, double keptSplits)
    {
        m_layers.assign(size_t(m_k) + 1, {});
        std::vector<double> candidates{0.0}, costs; // of the kept states of the column before
        int firstCandidate = 0, lastCandidate = 0;
        double stored = 0;
        std::vector<int> envelope;
        for (int j = 1; j <= m_k; ++j) {
            auto [lo, hi] = j < m_k ? range(j) : std::pair{m_n, m_n};
            lo = std::max(lo, firstCandidate + 1);
            if (lo > hi)
                return std::nullopt;
            stored += double(hi - lo + 1);
            if (stored > keptSplits)
                return std::nullopt;
            Layer& layer = m_layers[size_t(j)];
            layer.first = lo;
            layer.splits.assign(size_t(hi - lo + 1), 0);
            costs.assign(size_t(hi - lo + 1), 0);

            const double w = weight(j);
            const auto prior = [&](int s) { return candidates[size_t(s - firstCandidate)]; };
            const auto cost = [&](int s, int i) { return prior(s) + columnCost(j, s, i); };
            // Whether b is never the best of a < b < c: c overtakes b no later than b overtakes a.
            const auto hidden = [&](int a, int b, int c) {
                const double qa = m_q[size_t(a)], qb = m_q[size_t(b)], qc = m_q[size_t(c)];
                const double da = prior(a), db = prior(b), dc = prior(c);
                return (db - da) * (qc - qb) - (dc - db) * (qb - qa) >= w * (qc - qa) * (qb - qa) * (qc - qb);
            };
            envelope.clear();
            size_t head = 0;
            int next = firstCandidate;
            for (int i = lo; i <= hi; ++i) {
                for (const int upto = std::min(lastCandidate, i - 1); next <= upto; ++next) {
                    // Of candidates at one height the later one wins ties; the earlier one is
                    // kept only while it costs less.
                    bool dominated = false;
                    while (envelope.size() > head && m_q[size_t(envelope.back())] == m_q[size_t(next)]) {
                        if (prior(next) <= prior(envelope.back())) {
                            envelope.pop_back();
                        } else {
                            dominated = true;
                            break;
                        }
                    }
                    if (dominated)
                        continue;
                    while (envelope.size() - head >= 2 && hidden(envelope[envelope.size() - 2], envelope.back(), next))
                        envelope.pop_back();
                    envelope.push_back(next);
                }
                if (envelope.size() == head)
                    return std::nullopt;
                double least = cost(envelope[head], i);
                while (envelope.size() - head >= 2) {
                    const double c = cost(envelope[head + 1], i);
                    if (!(c <= least))
                        break;
                    least = c;
                    ++head;
                }
                costs[size_t(i - lo)] = least;
                layer.splits[size_t(i - lo)] = envelope[head];
            }
            if (j == m_k)
                return costs.front();

            // The states the next column starts from.
            int keptFirst = -1, keptLast = -1;
            for (int i = lo; i <= hi; ++i) {
                if (keep(j, i, costs[size_t(i - lo)])) {
                    if (keptFirst < 0)
                        keptFirst = i;
                    keptLast = i;
                }
            }
            if (keptFirst < 0)
                return std::nullopt;
            candidates.assign(costs.begin() + (keptFirst - lo), costs.begin() + (keptLast - lo) + 1);
            firstCandidate = keptFirst;
            lastCandidate = keptLast;
        }
        return std::nullopt;
    }

    const std::vector<double>& m_prefix;
    double m_gap;
    int m_k, m_n, m_r;
    std::vector<double> m_q;
    std::vector<double> m_beforeScale, m_afterScale;
    std::vector<Layer> m_layers;
};

// A split near the best, for inputs too large for the searches over every state: each column's
// end keeps within a band of blocks around a guess, and the guess moves to the ends found until none
// lies at the edge of its band or `rounds` have run. The first guess ends the columns where an
// even share of the total height, each column's share inverse to its weight, would end them.
// Work and memory are linear in the count for a fixed band.
std::vector<int> bandedBalance(const std::vector<double>& prefix, double gap, int k)
{
    constexpr int rounds = 12;
    const int n = int(prefix.size()) - 1;
    // A few columns' worth of blocks either way, every state when there are few.
    const int r = n - k + 1;
    const int band = r <= 25 ? r : std::clamp(2 * ((n + k - 1) / k), 8, 24);
    const auto weight = [](int j) { return 1 + 0.02 * j; };
    const auto height = [&](int s, int i) { return prefix[size_t(i)] - prefix[size_t(s)] + gap * double(i - s - 1); };

    // guess[j]: where column j ends, strictly rising, column j ending in [j, n - k + j].
    std::vector<int> guess(size_t(k) + 1, n);
    guess[0] = 0;
    {
        double inverses = 0;
        for (int j = 1; j <= k; ++j)
            inverses += 1 / weight(j);
        const double total = height(0, n) - gap * double(k - 1);
        double target = 0;
        int end = 0;
        for (int j = 1; j < k; ++j) {
            target += total / (weight(j) * inverses) + gap;
            // The heights may shrink, so the walk only ever moves right.
            while (end < n && prefix[size_t(end)] + gap * double(end) < target)
                ++end;
            guess[size_t(j)] = std::clamp(end, guess[size_t(j) - 1] + 1, n - k + j);
        }
    }

    const size_t width = size_t(std::min(2 * band + 1, r)); // no column has more states
    std::vector<int> splits(size_t(k) * width, 0);
    std::vector<double> previous, current;
    std::vector<int> lows(size_t(k) + 1, 0);
    for (int round = 0; round < rounds; ++round) {
        previous.assign(1, 0.0);
        for (int j = 1; j <= k; ++j) {
            const int lo = j < k ? std::max(j, guess[size_t(j)] - band) : n;
            const int hi = j < k ? std::min(n - k + j, guess[size_t(j)] + band) : n;
            const int sLo = lows[size_t(j) - 1];
            const int sHi = sLo + int(previous.size()) - 1;
            lows[size_t(j)] = lo;
            current.assign(size_t(hi - lo + 1), 0);
            for (int i = lo; i <= hi; ++i) {
                // The band before starts at least one block earlier, so some split is allowed.
                int chosen = sLo;
                double least = previous[0] + weight(j) * height(sLo, i) * height(sLo, i);
                for (int s = sLo + 1; s <= std::min(sHi, i - 1); ++s) {
                    const double h = height(s, i);
                    const double c = previous[size_t(s - sLo)] + weight(j) * h * h;
                    if (c <= least) {
                        least = c;
                        chosen = s;
                    }
                }
                current[size_t(i - lo)] = least;
                splits[size_t(j - 1) * width + size_t(i - lo)] = chosen;
            }
            std::swap(previous, current);
        }
        bool moved = false, atEdge = false;
        int end = n;
        for (int j = k; j >= 1; --j) {
            const int s = splits[size_t(j - 1) * width + size_t(end - lows[size_t(j)])];
            if (j > 1) {
                moved = moved || s != guess[size_t(j) - 1];
                atEdge = atEdge || (s == lows[size_t(j) - 1] && s > j - 1) ||
                         (s == guess[size_t(j) - 1] + band && s < n - k + j - 1);
                guess[size_t(j) - 1] = s;
            }
            end = s;
        }
        if (!moved || !atEdge)
            break;
    }
    return {guess.begin(), guess.end() - 1};
}

} // namespace

bool readingOrder(const OrderKey& a, const OrderKey& b)
{
    if (a.order && b.order && *a.order != *b.order)
        return *a.order < *b.order;
    if (std::abs(a.minY - b.minY) > rowTolerance)
        return a.minY < b.minY;
    // Within a row, a stack at one left edge (items shorter than the tolerance less the gap)
    // reads from the top: left to the list order, laying it out again would reorder it.
    if (a.minX != b.minX)
        return a.minX < b.minX;
    return a.minY < b.minY;
}

bool columnOrder(const OrderKey& a, const OrderKey& b)
{
    if (a.order && b.order && *a.order != *b.order)
        return *a.order < *b.order;
    if (std::abs(a.minX - b.minX) > rowTolerance)
        return a.minX < b.minX;
    if (a.minY != b.minY)
        return a.minY < b.minY;
    return a.minX < b.minX;
}

Rect transpose(const Rect& rect, Point o)
{
    return {o.x + (rect.minY() - o.y), o.y + (rect.minX() - o.x), rect.height(), rect.width()};
}

Placement tree(const std::vector<Item>& items, const std::vector<IndexEdge>& hierarchy, Point origin, double gap)
{
    const int n = int(items.size());
    Placement out;
    out.rects.assign(size_t(n), Rect());
    out.placed.assign(size_t(n), 0);

    // The first hierarchy edge into a node makes its parent.
    std::vector<std::vector<int>> children(static_cast<size_t>(n));
    std::vector<char> hasParent(size_t(n), 0);
    for (const auto& [from, to] : hierarchy) {
        if (from == to || from < 0 || to < 0 || from >= n || to >= n || hasParent[size_t(to)])
            continue;
        children[size_t(from)].push_back(to);
        hasParent[size_t(to)] = 1;
    }
    std::vector<OrderKey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = items[size_t(i)].key();
    for (auto& list : children)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return readingOrder(keys[a], keys[b]); });

    std::vector<int> roots;
    for (int i = 0; i < n; ++i)
        if (!hasParent[size_t(i)])
            roots.push_back(i);
    if (roots.empty())
        return out;

    // Levels: a pre-order walk from each root, then from each node no root reached (the
    // members of parent cycles), sharing one visited set.
    std::vector<int> depth(size_t(n), -1);
    std::vector<double> levelHeight;
    std::vector<std::pair<int, int>> stack;
    auto walk = [&](int start) {
        stack.push_back({start, 0});
        while (!stack.empty()) {
            const auto [node, level] = stack.back();
            stack.pop_back();
            if (depth[size_t(node)] >= 0)
                continue;
            depth[size_t(node)] = level;
            if (size_t(level) >= levelHeight.size())
                levelHeight.resize(size_t(level) + 1, 0);
            levelHeight[size_t(level)] = std::max(levelHeight[size_t(level)], items[size_t(node)].frame.height());
            const auto& kids = children[size_t(node)];
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.push_back({*it, level + 1});
        }
    };
    for (int root : roots)
        walk(root);
    for (int i = 0; i < n; ++i)
        if (depth[size_t(i)] < 0)
            walk(i);

    const int deepest = int(levelHeight.size()) - 1;
    std::vector<char> labelled(levelHeight.size(), 0);
    for (int i = 0; i < n; ++i)
        if (items[size_t(i)].label)
            labelled[size_t(depth[size_t(i)])] = 1;
    std::vector<double> rowTop(levelHeight.size(), origin.y);
    double y = origin.y;
    for (int k = 0; k <= deepest; ++k) {
        if (labelled[size_t(k)])
            y += labelSpace;
        rowTop[size_t(k)] = y;
        y += levelHeight[size_t(k)] + treeLevelSpacing;
    }

    // Tree children: a node's children one level below it. Back references of a cycle and
    // nodes reached first through another path sit at other levels and drop out, so these
    // links form a forest.
    auto treeChildren = [&](int node, std::vector<int>& into) {
        into.clear();
        for (int c : children[size_t(node)])
            if (depth[size_t(c)] == depth[size_t(node)] + 1)
                into.push_back(c);
    };

    std::vector<int> tops;
    for (int i = 0; i < n; ++i)
        if (depth[size_t(i)] == 0)
            tops.push_back(i);

    // Subtree widths, children before parents: the reverse of a pre-order over the forest.
    std::vector<int> preorder;
    preorder.reserve(static_cast<size_t>(n));
    std::vector<int> todo, kids;
    for (int top : tops) {
        todo.push_back(top);
        while (!todo.empty()) {
            const int node = todo.back();
            todo.pop_back();
            preorder.push_back(node);
            treeChildren(node, kids);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                todo.push_back(*it);
        }
    }
    std::vector<double> subtree(size_t(n), 0);
    std::vector<double> block(size_t(n), 0); // the width of a node's children side by side
    for (auto it = preorder.rbegin(); it != preorder.rend(); ++it) {
        const int node = *it;
        treeChildren(node, kids);
        const double own = items[size_t(node)].frame.width();
        if (kids.empty()) {
            subtree[size_t(node)] = own;
            continue;
        }
        double sum = 0;
        for (int c : kids)
            sum += subtree[size_t(c)];
        block[size_t(node)] = sum + gap * double(kids.size() - 1);
        subtree[size_t(node)] = std::max(own, block[size_t(node)]);
    }

    // Placement: each parent centred over its span, its children's block centred under it.
    std::vector<double> spanX(size_t(n), 0);
    double x = origin.x;
    for (int top : tops) {
        spanX[size_t(top)] = x;
        todo.push_back(top);
        while (!todo.empty()) {
            const int node = todo.back();
            todo.pop_back();
            if (out.placed[size_t(node)])
                continue;
            const Rect& f = items[size_t(node)].frame;
            const double s = subtree[size_t(node)];
            const double left = spanX[size_t(node)];
            out.rects[size_t(node)] = Rect(left + (s - f.width()) / 2, rowTop[size_t(depth[size_t(node)])], f.width(),
                                           f.height());
            out.placed[size_t(node)] = 1;
            treeChildren(node, kids);
            double cx = left + (s - block[size_t(node)]) / 2;
            for (int c : kids) {
                spanX[size_t(c)] = cx;
                cx += gap + subtree[size_t(c)];
            }
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                todo.push_back(*it);
        }
        x += 2 * gap + subtree[size_t(top)];
    }
    out.contentSize = {std::max(x - 2 * gap - origin.x, 0.0), std::max(y - treeLevelSpacing - origin.y, 0.0)};
    return out;
}

Placement treeAcross(const std::vector<Item>& items, const std::vector<IndexEdge>& hierarchy, Point origin,
                     double gap)
{
    std::vector<Item> turned(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        turned[i] = items[i];
        turned[i].frame = transpose(items[i].frame, origin);
    }
    const std::vector<int> perm = readingPermutation(turned);
    std::vector<int> where(items.size());
    std::vector<Item> sorted(items.size());
    for (size_t k = 0; k < perm.size(); ++k) {
        sorted[k] = turned[size_t(perm[k])];
        where[size_t(perm[k])] = int(k);
    }
    std::vector<IndexEdge> edges;
    edges.reserve(hierarchy.size());
    for (const auto& [from, to] : hierarchy) {
        if (from < 0 || to < 0 || size_t(from) >= items.size() || size_t(to) >= items.size())
            continue;
        edges.push_back({where[size_t(from)], where[size_t(to)]});
    }
    const Placement laid = tree(sorted, edges, origin, gap);
    Placement out;
    out.rects.assign(items.size(), Rect());
    out.placed.assign(items.size(), 0);
    for (size_t k = 0; k < perm.size(); ++k) {
        if (!laid.placed[k])
            continue;
        out.rects[size_t(perm[k])] = transpose(laid.rects[k], origin);
        out.placed[size_t(perm[k])] = 1;
    }
    out.contentSize = {laid.contentSize.height, laid.contentSize.width};
    return out;
}

Placement layeredGraph(const std::vector<Item>& items, const std::vector<IndexEdge>& edgeList, Point origin,
                       double gap, bool down)
{
    const int n = int(items.size());
    Placement out;
    out.rects.assign(size_t(n), Rect());
    out.placed.assign(size_t(n), 0);
    if (n == 0)
        return out;

    // Taken edges: no self-loops, no repeats of one source and target.
    struct Taken {
        int from, to;
        bool back = false;
    };
    std::vector<Taken> taken;
    std::vector<std::vector<int>> succ(static_cast<size_t>(n)), pred(static_cast<size_t>(n)); // edge numbers, in edge order
    {
        std::unordered_set<unsigned long long> seen;
        seen.reserve(edgeList.size() * 2);
        for (const auto& [from, to] : edgeList) {
            if (from == to || from < 0 || to < 0 || from >= n || to >= n)
                continue;
            const unsigned long long key = (static_cast<unsigned long long>(unsigned(from)) << 32) | unsigned(to);
            if (!seen.insert(key).second)
                continue;
            const int e = int(taken.size());
            taken.push_back({from, to});
            succ[size_t(from)].push_back(e);
            pred[size_t(to)].push_back(e);
        }
    }

    // Back edges: a depth-first search from each unvisited node in the given order; an edge
    // into a node on the current path closes a cycle. Finish order is recorded on the way.
    std::vector<unsigned char> state(size_t(n), 0);
    std::vector<int> finished;
    finished.reserve(static_cast<size_t>(n));
    {
        std::vector<std::pair<int, size_t>> path;
        for (int start = 0; start < n; ++start) {
            if (state[size_t(start)])
                continue;
            state[size_t(start)] = 1;
            path.push_back({start, 0});
            while (!path.empty()) {
                auto& [node, next] = path.back();
                if (next < succ[size_t(node)].size()) {
                    const int e = succ[size_t(node)][next++];
                    const int s = taken[size_t(e)].to;
                    if (state[size_t(s)] == 1) {
                        taken[size_t(e)].back = true;
                    } else if (state[size_t(s)] == 0) {
                        state[size_t(s)] = 1;
                        path.push_back({s, 0});
                    }
                } else {
                    state[size_t(node)] = 2;
                    finished.push_back(node);
                    path.pop_back();
                }
            }
        }
    }

    // Levels: the longest forward path ending at each node. Without back edges every edge
    // runs from a later-finished node to an earlier-finished one, so reverse finish order
    // visits predecessors first.
    std::vector<int> level(size_t(n), -1);
    int largest = -1;
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        const int node = *it;
        if (succ[size_t(node)].empty() && pred[size_t(node)].empty())
            continue;
        int l = 0;
        for (int e : pred[size_t(node)])
            if (!taken[size_t(e)].back)
                l = std::max(l, level[size_t(taken[size_t(e)].from)] + 1);
        level[size_t(node)] = l;
        largest = std::max(largest, l);
    }
    for (int i = 0; i < n; ++i)
        if (level[size_t(i)] < 0)
            level[size_t(i)] = largest + 1; // isolated items share one layer after the rest
    int layerCount = 0;
    for (int i = 0; i < n; ++i)
        layerCount = std::max(layerCount, level[size_t(i)] + 1);

    std::vector<std::vector<int>> layers(static_cast<size_t>(layerCount));
    std::vector<double> position(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        auto& layer = layers[size_t(level[size_t(i)])];
        position[size_t(i)] = double(layer.size());
        layer.push_back(i);
    }

    // The order within the layers: one barycentre sweep down by forward predecessors, then one
    // up by forward successors, ties by reading order, and no more. A neighbour counts with its
    // index in its own layer, wherever that layer lies.
    std::vector<OrderKey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = items[size_t(i)].key();
    std::vector<double> sortKey(size_t(n), 0);
    auto sortLayer = [&](std::vector<int>& layer, bool byPredecessors) {
        for (int id : layer) {
            double sum = 0;
            int count = 0;
            for (int e : byPredecessors ? pred[size_t(id)] : succ[size_t(id)]) {
                const Taken& t = taken[size_t(e)];
                if (t.back)
                    continue;
                sum += position[size_t(byPredecessors ? t.from : t.to)];
                ++count;
            }
            sortKey[size_t(id)] = count ? sum / double(count) : position[size_t(id)];
        }
        std::stable_sort(layer.begin(), layer.end(), [&](int a, int b) {
            if (sortKey[size_t(a)] != sortKey[size_t(b)])
                return sortKey[size_t(a)] < sortKey[size_t(b)];
            return readingOrder(keys[size_t(a)], keys[size_t(b)]);
        });
        for (size_t k = 0; k < layer.size(); ++k)
            position[size_t(layer[k])] = double(k);
    };
    if (layerCount >= 2) {
        for (int k = 1; k < layerCount; ++k)
            sortLayer(layers[size_t(k)], true);
        for (int k = layerCount - 2; k >= 0; --k)
            sortLayer(layers[size_t(k)], false);
    }
    auto along = [&](int i) { return down ? items[size_t(i)].frame.width() : items[size_t(i)].frame.height(); };
    auto across = [&](int i) { return down ? items[size_t(i)].frame.height() : items[size_t(i)].frame.width(); };
    std::vector<double> length(size_t(layerCount), 0);
    double longest = 0;
    for (int k = 0; k < layerCount; ++k) {
        const auto& layer = layers[size_t(k)];
        double len = layer.empty() ? 0 : gap * double(layer.size() - 1);
        for (int i : layer) {
            len += along(i);
            if (!down && items[size_t(i)].label)
                len += labelSpace;
        }
        length[size_t(k)] = len;
        longest = std::max(longest, len);
    }
    double c = 0; // the cross offset of the layer
    for (int k = 0; k < layerCount; ++k) {
        double thickness = 0;
        bool anyLabel = false;
        for (int i : layers[size_t(k)]) {
            thickness = std::max(thickness, across(i));
            anyLabel = anyLabel || items[size_t(i)].label;
        }
        const double strip = down && anyLabel ? labelSpace : 0;
        double a = (longest - length[size_t(k)]) * 0.5;
        for (int i : layers[size_t(k)]) {
            const Rect& f = items[size_t(i)].frame;
            if (down) {
                out.rects[size_t(i)] = Rect(origin.x + a, origin.y + c + strip, f.width(), f.height());
                a += gap + f.width();
            } else {
                if (items[size_t(i)].label)
                    a += labelSpace;
                out.rects[size_t(i)] = Rect(origin.x + c, origin.y + a, f.width(), f.height());
                a += gap + f.height();
            }
            out.placed[size_t(i)] = 1;
        }
        c += thickness + strip;
        if (k != layerCount - 1)
            c += graphLayerSpacing;
    }
    out.contentSize = down ? Size{longest, c} : Size{c, longest};
    return out;
}

std::vector<int> balancedColumns(const std::vector<double>& heights, double gap, int k, double exhaustiveLimit,
                                 double keptSplits, double searchLimit)
{
    const int n = int(heights.size());
    if (n == 0)
        return {};
    k = std::clamp(k, 1, n);
    std::vector<double> prefix(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        prefix[size_t(i) + 1] = prefix[size_t(i)] + heights[size_t(i)];

    // Column j (from 1) ends after block i for i in [j, n - k + j]: r states per column.
    const int r = n - k + 1;
    const bool full = double(k) * double(r) * double(r) <= exhaustiveLimit;
    if (!full && k > 1) {
        if (std::optional<std::vector<int>> starts = BoundedBalance(prefix, gap, k).run(keptSplits))
            return std::move(*starts);
        // The divide-and-conquer search settles each of the k x r states in about log r steps,
        // twice when only some columns' costs are kept.
        const double steps = double(k) * double(r) * (std::log2(double(r)) + 1) * (double(k) * double(r) <= keptSplits ? 1 : 2);
        if (steps > searchLimit)
            return bandedBalance(prefix, gap, k);
    }

    // One column of the search: the best costs ending at each state from those of the column
    // before, and the split chosen for each.
    struct Span {
        int iLo, iHi, sLo, sHi;
    };
    std::vector<Span> work;
    const auto column = [&](int j, const std::vector<double>& previous, std::vector<double>& current, int* splits) {
        auto prior = [&](int s) { return j == 1 ? 0.0 : previous[size_t(s - (j - 1))]; };
        auto cost = [&](int s, int i) {
            const double h = prefix[size_t(i)] - prefix[size_t(s)] + gap * double(i - s - 1);
            return prior(s) + (1 + 0.02 * j) * h * h;
        };
        // The best split for column j ending at i among s in [lo, hi]; a later equal one wins.
        auto settle = [&](int i, int lo, int hi) {
            int chosen = lo;
            double least = cost(lo, i);
            for (int s = lo + 1; s <= hi; ++s) {
                const double c = cost(s, i);
                if (c <= least) {
                    least = c;
                    chosen = s;
                }
            }
            current[size_t(i - j)] = least;
            splits[i - j] = chosen;
            return chosen;
        };
        if (j == 1) {
            for (int i = 1; i <= r; ++i)
                settle(i, 0, 0);
        } else if (full) {
            for (int i = j; i < j + r; ++i)
                settle(i, j - 1, i - 1);
        } else {
            // The largest best split never decreases as the column's end moves right.
            work.push_back({j, j + r - 1, j - 1, j + r - 2});
            while (!work.empty()) {
                const Span sp = work.back();
                work.pop_back();
                if (sp.iLo > sp.iHi)
                    continue;
                const int mid = sp.iLo + (sp.iHi - sp.iLo) / 2;
                const int s = settle(mid, sp.sLo, std::min(sp.sHi, mid - 1));
                work.push_back({sp.iLo, mid - 1, sp.sLo, s});
                work.push_back({mid + 1, sp.iHi, s, sp.sHi});
            }
        }
    };

    // Keeping every column's splits would take k x r entries. Past `keptSplits`, only the
    // costs at every `stride`-th column are kept; each run of columns is searched again from
    // its kept costs when the splits are read back, which gives the very same numbers.
    const int stride = double(k) * double(r) <= keptSplits ? k : std::max(1, int(std::ceil(std::sqrt(double(k)))));
    std::vector<std::vector<double>> kept; // the costs before columns 1, 1 + stride, ...
    std::vector<double> previous(size_t(r), 0), current(size_t(r), 0);
    std::vector<int> split(size_t(stride) * size_t(r), 0);
    for (int j = 1; j <= k; ++j) {
        if ((j - 1) % stride == 0)
            kept.push_back(previous);
        column(j, previous, current, split.data() + size_t((j - 1) % stride) * size_t(r));
        std::swap(previous, current);
    }

    std::vector<int> starts(size_t(k), 0);
    int end = n;
    for (int first = ((k - 1) / stride) * stride + 1; first >= 1; first -= stride) {
        const int last = std::min(first + stride - 1, k);
        if (stride < k) {
            previous = kept[size_t((first - 1) / stride)];
            for (int j = first; j <= last; ++j) {
                column(j, previous, current, split.data() + size_t(j - first) * size_t(r));
                std::swap(previous, current);
            }
        }
        for (int j = last; j >= first; --j) {
            const int s = split[size_t(j - first) * size_t(r) + size_t(end - j)];
            starts[size_t(j - 1)] = s;
            end = s;
        }
    }
    return starts;
}

long long straightCrossings(const std::vector<Rect>& rects, const std::vector<IndexEdge>& edges)
{
    auto orient = [](Point a, Point b, Point c) {
        const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return (v > 0) - (v < 0);
    };
    const auto valid = [&](int i) { return i >= 0 && size_t(i) < rects.size(); };
    long long count = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const auto [a, b] = edges[i];
        if (!valid(a) || !valid(b))
            continue;
        const Point p1 = rects[size_t(a)].center(), q1 = rects[size_t(b)].center();
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const auto [c, d] = edges[j];
            if (!valid(c) || !valid(d) || a == c || a == d || b == c || b == d)
                continue;
            const Point p2 = rects[size_t(c)].center(), q2 = rects[size_t(d)].center();
            if (orient(p1, q1, p2) * orient(p1, q1, q2) < 0 && orient(p2, q2, p1) * orient(p2, q2, q1) < 0)
                ++count;
        }
    }
    return count;
}

} // namespace wexly::LayoutCore
