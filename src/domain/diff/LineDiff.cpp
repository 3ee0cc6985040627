// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diff/LineDiff.h"

#include <QtCore/QHash>

#include <algorithm>
#include <vector>

namespace wexly::LineDiff {

namespace {

// Lines as small numbers: equal texts get equal numbers, so the search compares integers.
void numberLines(const QList<QStringView>& old, const QList<QStringView>& new_, std::vector<qint32>& a,
                 std::vector<qint32>& b)
{
    QHash<QStringView, qint32> numbers;
    numbers.reserve(old.size() + new_.size());
    const auto number = [&](QStringView line) {
        const auto it = numbers.constFind(line);
        if (it != numbers.cend())
            return *it;
        const qint32 next = qint32(numbers.size());
        numbers.insert(line, next);
        return next;
    };
    a.reserve(size_t(old.size()));
    b.reserve(size_t(new_.size()));
    for (const QStringView line : old)
        a.push_back(number(line));
    for (const QStringView line : new_)
        b.push_back(number(line));
}

// The greedy search and the walk back, with trace entries of type T: every position of a pass
// is below 2(N + M) + 2, so small inputs keep half the memory in 16-bit entries.
template <typename T>
std::optional<QList<Op>> search(const std::vector<qint32>& a, const std::vector<qint32>& b, qsizetype max)
{
    const qsizetype n = qsizetype(a.size());
    const qsizetype m = qsizetype(b.size());
    // V split by the parity of the diagonal: pass d reads the diagonals of parity d - 1 and
    // writes those of parity d, so the two halves hold the state before and after the pass.
    // Diagonal k lives at (k + max + 1) / 2 of its half; the neighbours k - 1 and k + 1 of a
    // diagonal sit side by side in the other half.
    const qsizetype half = max + 2;
    std::vector<T> even(size_t(half), 0), odd(size_t(half), 0);
    const auto slot = [max](qsizetype k) { return size_t((k + max + 1) / 2); };
    // Only diagonals that can still reach the end within the bound are followed: diagonal k at
    // pass d needs |k - (N - M)| more edits at least. Every diagonal inside that band reads only
    // neighbours inside the band of the pass before, so the values there, the pass that reaches
    // the end and the walk back are those of the search over every diagonal.
    const qsizetype delta = n - m;
    // The trace keeps, for each pass d, what the walk back reads of the state before it: the
    // band of the diagonals of parity d - 1, laid end to end. Room for every pass is taken at
    // once (pages are only touched as passes fill them), so the trace is never copied.
    std::vector<T> trace;
    trace.reserve(size_t(std::min<qsizetype>(max * (max + 1) / 4 + max + 1, qsizetype(1) << 27)));
    std::vector<qsizetype> passStart, passLowest; // of each pass's slice
    passStart.reserve(size_t(max + 1));
    passLowest.reserve(size_t(max + 1));
    const auto band = [&](qsizetype d, qsizetype& lowest, qsizetype& highest) {
        const qsizetype room = max - d;
        lowest = std::max(-d, delta - room);
        highest = std::min(d, delta + room);
        // The same parity as d.
        if ((lowest + d) % 2 != 0)
            ++lowest;
        if ((highest + d) % 2 != 0)
            --highest;
    };
    const qint32* const as = a.data();
    const qint32* const bs = b.data();
    qsizetype found = -1;
    for (qsizetype d = 0; d <= max && found < 0; ++d) {
        const std::vector<T>& before = (d % 2 == 0) ? odd : even;
        T* const next = ((d % 2 == 0) ? even : odd).data();
        qsizetype low = 0, high = -1;
        if (d > 0)
            band(d - 1, low, high);
        passStart.push_back(qsizetype(trace.size()));
        passLowest.push_back(low);
        if (low <= high)
            trace.insert(trace.end(), before.begin() + qsizetype(slot(low)), before.begin() + qsizetype(slot(high)) + 1);
        const T* const previous = before.data();
        // Follows the matching lines from x on diagonal k; whether both ends are reached.
        const auto extend = [&](qsizetype k, qsizetype x) {
            qsizetype y = x - k;
            while (x < n && y < m && as[x] == bs[y]) {
                ++x;
                ++y;
            }
            next[slot(k)] = T(x);
            return x >= n && y >= m;
        };
        qsizetype lowest, highest;
        band(d, lowest, highest);
        for (qsizetype k = lowest; k <= highest; k += 2) {
            // k = -d steps down (an insertion); k = d steps right (a deletion); between them the
            // larger neighbour wins and a tie steps right.
            qsizetype x;
            if (k == -d) {
                x = previous[slot(k + 1)];
            } else if (k == d) {
                x = qsizetype(previous[slot(k - 1)]) + 1;
            } else {
                const size_t right = slot(k - 1); // slot(k + 1) is the one after it
                const qsizetype fromRight = qsizetype(previous[right]) + 1;
                const qsizetype fromAbove = previous[right + 1];
                x = previous[right] < previous[right + 1] ? fromAbove : fromRight;
            }
            if (extend(k, x)) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return std::nullopt;

    // The value of diagonal k in the state before pass d (k of the parity of d - 1, in its band).
    const auto stateBefore = [&](qsizetype d, qsizetype k) {
        return qsizetype(trace[size_t(passStart[size_t(d)] + (k - passLowest[size_t(d)]) / 2)]);
    };

    QList<Op> result;
    result.reserve(std::max(n, m) + found);
    qsizetype x = n;
    qsizetype y = m;
    for (qsizetype d = found; d >= 0; --d) {
        const qsizetype k = x - y;
        qsizetype previous;
        qsizetype px;
        if (d == 0) {
            previous = 1;
            px = 0;
        } else {
            previous = (k == -d || (k != d && stateBefore(d, k - 1) < stateBefore(d, k + 1))) ? k + 1 : k - 1;
            px = stateBefore(d, previous);
        }
        const qsizetype py = px - previous;
        while (x > px && y > py) {
            result.append(Op::equal(x - 1, y - 1));
            --x;
            --y;
        }
        if (d > 0) {
            if (x == px) {
                result.append(Op::insert(y - 1));
                --y;
            } else {
                result.append(Op::delete_(x - 1));
                --x;
            }
        }
    }
    std::reverse(result.begin(), result.end());
    return result;
}

} // namespace

std::optional<QList<Op>> ops(const QList<QStringView>& old, const QList<QStringView>& new_, qsizetype maxEdits)
{
    const qsizetype n = old.size();
    const qsizetype m = new_.size();
    if (n + m == 0)
        return QList<Op>();
    std::vector<qint32> a;
    std::vector<qint32> b;
    numberLines(old, new_, a, b);
    const qsizetype max = std::min(std::max<qsizetype>(maxEdits, 0), n + m);
    if (2 * (n + m) + 2 < 65536)
        return search<quint16>(a, b, max);
    return search<qint32>(a, b, max);
}

} // namespace wexly::LineDiff
