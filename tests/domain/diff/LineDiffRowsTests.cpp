// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diff/LineDiff.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace wexly::LineDiffRowsTests {

using Row = LineDiff::Row;
using Change = LineDiff::Change;
using RK = Row::Kind;
using CK = Change::Kind;

// Checks the line diff through its gutter changes, its numbered rows, its edit limit and its line
// splitting, on short literals and on generated texts. The helper below ends its last line with a
// line feed too, so a generated text has an empty last line after the numbered ones. Results of
// changes and rows are optionals: an empty list means no difference, while no value means the edit
// limit was passed, and the tests keep the two apart.
QString numbered(int from, int to, const QString& prefix = QStringLiteral("l"))
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << prefix + QString::number(i);
    return lines.join(u'\n') + u'\n';
}

TEST(LineDiffRowsTest, ChangesForTheGutter)
{
    // An expected change is its kind, its first line in the new text counted from 0, and its
    // number of new lines. A deletion covers no new line, so its count is 0 and its position is
    // where the lines are gone: dropping b from a, b, c gives position 1.
    const struct {
        const char* name;
        QString old;
        QString new_;
        QList<Change> expected;
    } rows[] = {
        {"identical", "a\nb\n", "a\nb\n", {}},
        {"both empty", "", "", {}},
        {"empty to one line", "", "x", {{CK::modified, 0, 1}}},
        {"appended before the final line feed", "a\n", "a\nb\n", {{CK::added, 1, 1}}},
        {"middle deleted", "a\nb\nc", "a\nc", {{CK::deleted, 1, 0}}},
        {"first deleted", "a\nb\nc", "b\nc", {{CK::deleted, 0, 0}}},
        {"three for one", "a\nx\ny\nz\nb", "a\nq\nb", {{CK::modified, 1, 1}}},
        {"one for three", "a\nx\nb", "a\np\nq\nr\nb", {{CK::modified, 1, 1}, {CK::added, 2, 2}}},
        {"trailing blank differs", "a \nb", "a\nb", {{CK::modified, 0, 1}}},
        {"CRLF against LF", "a\r\nb\r\n", "a\nb\n", {}},
        {"lone CR", "a\rb", "a\nb", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LineDiff::changes(row.old, row.new_), row.expected) << row.name;
}

TEST(LineDiffRowsTest, RowsWithContextAndGaps)
{
    EXPECT_EQ(LineDiff::rows(QStringLiteral("a\nb\n"), QStringLiteral("a\nb\n"), 3), QList<Row>{});
    EXPECT_EQ(LineDiff::rows(QString(), QString(), 3), QList<Row>{});
    EXPECT_EQ(LineDiff::rows(QString(), QStringLiteral("x"), 3),
              (QList<Row>{{0, RK::removed, 1, std::nullopt, {}}, {1, RK::added, std::nullopt, 1, "x"}}));

    // Two changes with 6 unchanged lines between them share their context; with 7 a gap parts them.
    for (const int between : {6, 7}) {
        const QString old = QStringLiteral("A\n") + numbered(1, between) + QStringLiteral("B\n");
        const QString new_ = QStringLiteral("a\n") + numbered(1, between) + QStringLiteral("b\n");
        const auto rows = LineDiff::rows(old, new_, 3);
        ASSERT_TRUE(rows);
        int gaps = 0;
        for (qsizetype i = 0; i < rows->size(); ++i) {
            EXPECT_EQ((*rows)[i].id, i);
            // The comparison adds 1 for a gap row and 0 otherwise.
            gaps += (*rows)[i].kind == RK::gap;
        }
        EXPECT_EQ(gaps, between == 7 ? 1 : 0) << between;
        EXPECT_NE(rows->first().kind, RK::gap);
        EXPECT_NE(rows->last().kind, RK::gap);
    }
    const auto rows = LineDiff::rows(numbered(1, 10), numbered(1, 4) + QStringLiteral("X\n") + numbered(6, 10), 1);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (QList<Row>{{0, RK::context, 4, 4, "l4"},
                                 {1, RK::removed, 5, std::nullopt, "l5"},
                                 {2, RK::added, std::nullopt, 5, "X"},
                                 {3, RK::context, 6, 6, "l6"}}));
}

TEST(LineDiffRowsTest, TheEditBoundHoldsAt4000)
{
    // 2000 lines replaced by 2000 others is 4000 edits; one more line each way is past the bound.
    const QString old = numbered(1, 2000, QStringLiteral("o"));
    const QString fits = numbered(1, 2000, QStringLiteral("n"));
    EXPECT_TRUE(LineDiff::changes(old + u'\n', fits + u'\n').has_value());
    EXPECT_TRUE(LineDiff::rows(old, fits, 3).has_value());
    const QString past = numbered(1, 2001, QStringLiteral("n"));
    // Here the empty last line of old has no partner either: 2001 deletions and 2002 insertions
    // make 4003 edits.
    EXPECT_FALSE(LineDiff::changes(old, past + QStringLiteral("tail")).has_value());
    EXPECT_FALSE(LineDiff::rows(old, past + QStringLiteral("tail"), 3).has_value());
}

TEST(LineDiffRowsTest, LinesSplitAtEveryTerminator)
{
    // CR LF must count as one break, or an empty line would appear between a and b.
    const QString text = QStringLiteral("a\r\nb\rc\n\nd\n");
    QStringList got;
    for (const QStringView line : LineDiff::lines(text))
        got << line.toString();
    EXPECT_EQ(got, (QStringList{"a", "b", "c", "", "d", ""}));
    EXPECT_EQ(LineDiff::lines(u"").size(), 1);
}

} // namespace wexly::LineDiffRowsTests
