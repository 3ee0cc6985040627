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
    const qsizetype offset = max + 1;
    std::vector<qsizetype> v(size_t(2 * max + 3), 0);
    // The trace keeps, for each pass d, only what backtracking reads of the state before it:
    // the diagonals -(d-1), -(d-1)+2, ..., d-1 written by the pass before (d entries), laid
    // end to end. Pass d's slice starts at d(d-1)/2.
    std::vector<qint32> trace; // positions fit: a list of 2^31 lines cannot be held
    qsizetype found = -1;
    for (qsizetype d = 0; d <= max && found < 0; ++d) {
        for (qsizetype k = -(d - 1); k <= d - 1; k += 2)
            trace.push_back(qint32(v[size_t(offset + k)]));
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x;
            if (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                x = v[size_t(offset + k + 1)];
            else
                x = v[size_t(offset + k - 1)] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)]) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return std::nullopt;

    // The value of diagonal k in the state before pass d (k of the parity of d - 1, |k| < d).
    const auto before = [&](qsizetype d, qsizetype k) { return trace[size_t(d * (d - 1) / 2 + (k + d - 1) / 2)]; };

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
            previous = (k == -d || (k != d && before(d, k - 1) < before(d, k + 1))) ? k + 1 : k - 1;
            px = before(d, previous);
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

} // namespace wexly::LineDiff
