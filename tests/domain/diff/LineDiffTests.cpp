// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diff/LineDiff.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <algorithm>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace line_diff_tests {

using namespace wexly;
using Op = LineDiff::Op;

namespace {

// Tests the edit script between two lists of lines in three ways: against hand-written scripts, at
// the exact edit bound, and on random lists. For the random lists, checkScript replays the script
// and counts its edits, lcs gives the smallest count possible, and reference repeats the search in
// a plain form whose script must match op for op. The views made here point into the strings of
// the given list, so that list has to outlive their use.
QList<QStringView> views(const QStringList& lines)
{
    QList<QStringView> out;
    for (const QString& line : lines)
        out.append(line);
    return out;
}

std::optional<QList<Op>> diff(const QStringList& old, const QStringList& new_, qsizetype maxEdits = 4000)
{
    return LineDiff::ops(views(old), views(new_), maxEdits);
}

// The length of a longest common subsequence, by the textbook table.
qsizetype lcs(const QStringList& a, const QStringList& b)
{
    // Entry i, j is the answer for a from line i on and b from line j on. The extra row and column
    // stay 0 and stand for an exhausted list.
    std::vector<std::vector<qsizetype>> t(size_t(a.size() + 1), std::vector<qsizetype>(size_t(b.size() + 1), 0));
    // Both loops run backwards because an entry reads the ones at i + 1 and j + 1.
    for (qsizetype i = a.size() - 1; i >= 0; --i)
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            t[size_t(i)][size_t(j)] = a[i] == b[j] ? t[size_t(i + 1)][size_t(j + 1)] + 1
                                                   : std::max(t[size_t(i + 1)][size_t(j)], t[size_t(i)][size_t(j + 1)]);
    return t[0][0];
}

// Every old and new index once and ascending, equal lines really equal, and the new lines
// rebuilt; answers the number of edits.
qsizetype checkScript(const QStringList& old, const QStringList& new_, const QList<Op>& script)
{
    qsizetype nextOld = 0, nextNew = 0, edits = 0;
    QStringList rebuilt;
    for (const Op& op : script) {
        switch (op.kind) {
        case Op::Kind::equal:
            EXPECT_EQ(op.old, nextOld++);
            EXPECT_EQ(op.new_, nextNew++);
            EXPECT_EQ(old[op.old], new_[op.new_]);
            rebuilt.append(old[op.old]);
            break;
        case Op::Kind::delete_:
            // A deletion moves only the old position and adds nothing to the rebuilt lines.
            EXPECT_EQ(op.old, nextOld++);
            ++edits;
            break;
        case Op::Kind::insert:
            EXPECT_EQ(op.new_, nextNew++);
            rebuilt.append(new_[op.new_]);
            ++edits;
            break;
        }
    }
    // Catches a script that stops before the last old lines; the rebuilt text alone would not show
    // missing deletions.
    EXPECT_EQ(nextOld, old.size());
    EXPECT_EQ(nextNew, new_.size());
    EXPECT_EQ(rebuilt, new_);
    return edits;
}

// The search as written down: one V over every diagonal and a full copy of it per pass.
std::optional<QList<Op>> reference(const QStringList& oldLines, const QStringList& newLines, qsizetype maxEdits)
{
    QHash<QString, int> numbers;
    std::vector<int> a, b;
    // A known line keeps its number and a new one gets the current size of the table, so a, b, a
    // becomes 0, 1, 0 and the search can compare integers.
    for (const QString& line : oldLines)
        a.push_back(int(numbers.insert(line, numbers.value(line, int(numbers.size()))).value()));
    for (const QString& line : newLines)
        b.push_back(int(numbers.insert(line, numbers.value(line, int(numbers.size()))).value()));
    const qsizetype n = qsizetype(a.size()), m = qsizetype(b.size());
    if (n + m == 0)
        return QList<Op>();
    // n + m edits are enough for any pair, so a larger bound is cut to that. The offset turns
    // negative diagonals into valid indexes; with max 0 the vector has 3 entries and the first
    // pass reads the one at index 2.
    const qsizetype max = std::min(maxEdits, n + m), offset = max + 1;
    std::vector<qsizetype> v(size_t(2 * max + 3), 0);
    std::vector<std::vector<qsizetype>> trace;
    bool reached = false;
    for (qsizetype d = 0; d <= max && !reached; ++d) {
        // Saved before the pass, so entry d holds what pass d - 1 reached, which is what the way
        // back needs.
        trace.push_back(v);
        // After d edits only diagonals of the same parity as d can be reached, hence the step of
        // 2.
        for (qsizetype k = -d; k <= d; k += 2) {
            // Coming from k + 1 is an insertion and keeps x; coming from k - 1 is a deletion and
            // advances it. The strict comparison gives ties to the deletion, and changing it would
            // yield other scripts of the same length.
            qsizetype x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                              ? v[size_t(offset + k + 1)]
                              : v[size_t(offset + k - 1)] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)]) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                reached = true;
                break;
            }
        }
    }
    // The end was not reached within max edits.
    if (!reached)
        return std::nullopt;
    QList<Op> result;
    qsizetype x = n, y = m;
    for (qsizetype d = qsizetype(trace.size()) - 1; d >= 0; --d) {
        const std::vector<qsizetype>& state = trace[size_t(d)];
        const qsizetype k = x - y;
        // Must repeat the choice of the forward pass exactly, ties included, or the walk leaves
        // the path that was found.
        const qsizetype previous =
            (k == -d || (k != d && state[size_t(offset + k - 1)] < state[size_t(offset + k + 1)])) ? k + 1 : k - 1;
        const qsizetype px = state[size_t(offset + previous)], py = px - previous;
        // Undoes the run of equal lines that followed the edit, back to front.
        while (x > px && y > py) {
            result.append(Op::equal(x - 1, y - 1));
            --x;
            --y;
        }
        // Pass 0 has no edit before it. Its predecessor is the made-up point x = 0, y = -1, and
        // without this check an insertion of line -1 would be recorded.
        if (d > 0) {
            // With the equal run undone, an unchanged x means the edit was an insertion; otherwise
            // x is one past px and it was a deletion.
            if (x == px) {
                result.append(Op::insert(--y));
            } else {
                result.append(Op::delete_(--x));
            }
        }
    }
    // The ops were collected from the end of the texts to the start.
    std::reverse(result.begin(), result.end());
    return result;
}

TEST(LineDiff, scriptsOfTheEdgeCases)
{
    struct Case {
        QStringList old;
        QStringList new_;
        QList<Op> expected;
    };
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c"), e;
    const Case cases[] = {
        {{}, {}, {}},
        {{a, b}, {a, b}, {Op::equal(0, 0), Op::equal(1, 1)}},
        {{e}, {e}, {Op::equal(0, 0)}},
        // A replaced line is its deletion, then its insertion.
        {{e}, {a}, {Op::delete_(0), Op::insert(0)}},
        {{a, b, c}, {a, c}, {Op::equal(0, 0), Op::delete_(1), Op::equal(2, 1)}},
        {{a, b, c}, {b, c}, {Op::delete_(0), Op::equal(1, 0), Op::equal(2, 1)}},
        {{a, e}, {a, b, e}, {Op::equal(0, 0), Op::insert(1), Op::equal(1, 2)}},
        {{}, {a, b}, {Op::insert(0), Op::insert(1)}},
        {{a, b}, {}, {Op::delete_(0), Op::delete_(1)}},
        // Lines differing in trailing white space do not match.
        {{QStringLiteral("a ")}, {a}, {Op::delete_(0), Op::insert(0)}},
    };
    for (const Case& test : cases) {
        const auto script = diff(test.old, test.new_);
        ASSERT_TRUE(script.has_value()) << test.old.join(u',').toStdString();
        EXPECT_EQ(*script, test.expected) << test.old.join(u',').toStdString() << " -> "
                                          << test.new_.join(u',').toStdString();
    }
}

TEST(LineDiff, theBoundIsTheLargestNumberOfEditsThatStillGivesAScript)
{
    QStringList old, new_;
    // No old line equals a new one, so the shortest script deletes 2000 lines and inserts 2000.
    for (int i = 0; i < 2000; ++i) {
        old.append(QStringLiteral("old %1").arg(i));
        new_.append(QStringLiteral("new %1").arg(i));
    }
    EXPECT_TRUE(diff(old, new_, 4000).has_value());
    EXPECT_FALSE(diff(old, new_, 3999).has_value());
    new_.append(QStringLiteral("one more"));
    EXPECT_FALSE(diff(old, new_, 4000).has_value());
    EXPECT_FALSE(diff({QStringLiteral("x")}, {}, 0).has_value());
    // Equal lists need no edits, so even a bound of 0 gives a script.
    EXPECT_TRUE(diff({QStringLiteral("x")}, {QStringLiteral("x")}, 0).has_value());
}

TEST(LineDiff, randomTextsGetAShortestScriptThatRebuildsTheNewLines)
{
    // A fixed seed repeats the same texts on each run.
    QRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        QStringList old, new_;
        // Lengths run from 0 to 11, so empty lists occur, and three letters make repeated lines
        // and ties frequent.
        const int n = int(random.bounded(12)), m = int(random.bounded(12));
        for (int i = 0; i < n; ++i)
            old.append(QString(QChar(u'a' + random.bounded(3))));
        for (int i = 0; i < m; ++i)
            new_.append(QString(QChar(u'a' + random.bounded(3))));
        const auto script = diff(old, new_);
        ASSERT_TRUE(script.has_value());
        // Each common line saves one deletion and one insertion: a, b, c to a, c shares 2 lines
        // and needs 3 + 2 - 4 = 1 edit.
        EXPECT_EQ(checkScript(old, new_, *script), n + m - 2 * lcs(old, new_));
        // The very script of the search as written down, tie for tie, under any bound.
        for (const qsizetype bound : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(6), qsizetype(11), qsizetype(4000)})
            EXPECT_EQ(diff(old, new_, bound), reference(old, new_, bound)) << round << " " << bound;
    }
}

} // namespace

} // namespace line_diff_tests
