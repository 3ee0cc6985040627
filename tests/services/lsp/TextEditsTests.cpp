// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/TextPositions.h"

#include <gtest/gtest.h>

namespace TextEditsTests {

using wexly::LSPPosition;
using wexly::LSPRange;
using wexly::TextEdit;
using wexly::TextPositions;
using wexly::TextRange;
namespace TextEdits = wexly::TextEdits;

LSPRange span(qint64 l1, qint64 c1, qint64 l2, qint64 c2) { return {{l1, c1}, {l2, c2}}; }

TEST(TextPositions, LineTablesOfTheBreakKinds)
{
    const TextPositions empty{QStringView()};
    EXPECT_EQ(empty.starts, QList<qsizetype>{0});
    EXPECT_EQ(empty.ends, QList<qsizetype>{0});
    EXPECT_EQ(empty.position(5), (LSPPosition{0, 0}));
    EXPECT_EQ(empty.offset({3, 3}), 0);

    const QString crlf = QStringLiteral("a\r\nb");
    const TextPositions p(crlf);
    EXPECT_EQ(p.starts, (QList<qsizetype>{0, 3}));
    EXPECT_EQ(p.ends, (QList<qsizetype>{1, 4}));
    EXPECT_EQ(p.position(2), (LSPPosition{0, 1})); // on the LF
    EXPECT_EQ(p.offset({0, 5}), 1);
    EXPECT_EQ(p.offset({1, 0}), 3);

    const TextPositions trailing(u"a\n");
    EXPECT_EQ(trailing.lineCount(), 2);
    EXPECT_EQ(trailing.offset({1, 0}), 2);

    EXPECT_EQ(TextPositions(u"a\r\rb").lineCount(), 3);
    EXPECT_EQ(TextPositions(u"a\u2028b\fc\u0085").lineCount(), 1);

    const TextPositions three(u"one\ntwo\nthree");
    EXPECT_EQ(three.offset({7, 3}), three.length);
    EXPECT_EQ(three.offset({-1, 4}), 0);
    EXPECT_EQ(three.offset({1, -3}), 4);
    EXPECT_EQ(three.range(span(1, 2, 0, 1)), three.range(span(0, 1, 1, 2)));
    EXPECT_EQ(three.contentRange(9), (TextRange{8, 5}));
    EXPECT_EQ(three.lspRange({4, 100}), span(1, 0, 2, 5));
}

TEST(TextPositions, OneScanGivesTheTablesPositions)
{
    for (const QString& text : {QString(), QStringLiteral("a\r\nb"), QStringLiteral("\r\r\n\n"), QStringLiteral("ab\ncd\r\n"),
                               QStringLiteral("x\ry\r\nz\n")}) {
        const TextPositions table(text);
        QList<qsizetype> offsets;
        QList<LSPPosition> expected;
        for (qsizetype o = -1; o <= text.size() + 1; ++o) {
            offsets.append(o);
            expected.append(table.position(o));
        }
        EXPECT_EQ(TextPositions::positionsOf(text, offsets), expected) << text.toStdString();
    }
}

TEST(TextPositions, ClampKeepsRangesInsideTheText)
{
    const TextPositions p(u"abc");
    EXPECT_EQ(p.clamp({-5, 10}), (TextRange{0, 3}));
    EXPECT_EQ(p.clamp({TextRange::notFound, 0}), (TextRange{3, 0}));
    EXPECT_EQ(p.clamp({1, -4}), (TextRange{1, 0}));
    EXPECT_EQ(p.clamp({TextRange::notFound - 1, TextRange::notFound}), (TextRange{3, 0}));
    EXPECT_EQ(p.clamp({2, TextRange::notFound}), (TextRange{2, 1}));
}

TEST(TextEdits, AppliesFromTheEndKeepingListOrderAtOnePlace)
{
    struct Row {
        const char* text;
        QList<TextEdit> edits;
        const char* expected;
    };
    const Row rows[] = {
        {"ab", {{span(0, 0, 0, 0), "X"}, {span(0, 0, 0, 0), "Y"}}, "XYab"},
        {"ab", {{span(0, 0, 0, 2), "Z"}, {span(0, 2, 0, 2), "Q"}}, "ZQ"},
        {"ab", {{span(0, 0, 0, 0), "I"}, {span(0, 0, 0, 2), "Z"}}, "IZ"},
        {"one\r\ntwo", {{span(1, 0, 1, 3), "2"}, {span(0, 0, 0, 3), "1"}}, "1\r\n2"},
        {"x", {}, "x"},
    };
    for (const Row& row : rows) {
        const std::optional<QString> edited = TextEdits::apply(row.edits, QString::fromUtf8(row.text));
        ASSERT_TRUE(edited) << row.expected;
        EXPECT_EQ(*edited, QString::fromUtf8(row.expected));
    }
}

TEST(TextEdits, OverlappingRangesAreRefusedWhole)
{
    const QList<TextEdit> overlapping{{span(0, 0, 0, 3), "A"}, {span(0, 2, 0, 5), "B"}};
    EXPECT_FALSE(TextEdits::apply(overlapping, QStringLiteral("abcdef")));
    const QList<TextEdit> sameStart{{span(0, 1, 0, 2), "A"}, {span(0, 1, 0, 3), "B"}};
    EXPECT_FALSE(TextEdits::apply(sameStart, QStringLiteral("abcdef")));
    EXPECT_FALSE(TextEdits::ordered(overlapping, TextPositions(u"abcdef")));
    // An insert listed after a replacement that starts where it inserts would be swallowed.
    const QList<TextEdit> swallowed{{span(0, 0, 0, 2), "Z"}, {span(0, 0, 0, 0), "I"}};
    EXPECT_FALSE(TextEdits::apply(swallowed, QStringLiteral("ab")));
}

} // namespace TextEditsTests
