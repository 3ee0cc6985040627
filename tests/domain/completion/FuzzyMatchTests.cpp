// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/FuzzyMatch.h"

#include <gtest/gtest.h>

namespace fuzzy_match_tests {

using namespace wexly;

namespace {

TEST(FuzzyMatch, scoresAndPositions)
{
    const struct {
        const char* query;
        const char* candidate;
        int score;
        QList<int> matched;
    } cases[] = {
        {"ab", "ab", 16, {0, 1}},
        {"fb", "fooBar", 15, {0, 3}},
        // Greedy: the first a is taken, the later a_ never tried.
        {"ab", "a_ab", 12, {0, 3}},
        // Boundaries after separators, whatever the case.
        {"ab", "a-b", 10 + 2 + 5 - 0, {0, 2}},
        {"ab", "a_b", 17, {0, 2}},
        {"ab", "a.b", 17, {0, 2}},
        {"ab", "a/b", 17, {0, 2}},
        {"ab", "a:b", 17, {0, 2}},
        {"ab", "a b", 17, {0, 2}},
        {"aB", "a-B", 17, {0, 2}},
        {"ab", "axb", 12, {0, 2}},
        // Only-lowercase-equal at the start earns 9.
        {"A", "a", 9, {0}},
        {"a", "A", 9, {0}},
        // 30 and 20 characters longer both lose 5; 19 longer loses 4.
        {"a", "a123456789012345678901234567890", 5, {0}},
        {"a", "a12345678901234567890", 5, {0}},
        {"a", "a1234567890123456789", 6, {0}},
        {"", "", 0, {}},
        {"", "anything", 0, {}},
        // Positions count characters, not UTF-16 units.
        {"b", "\xF0\x9F\x98\x80" "b", 2 + 0, {1}},
        // Texts beyond printable ASCII take the general walk; it scores as the short one does.
        {"fb", "fooBar\xC3\xA9", 15, {0, 3}},
        {"ab", "a_ab\xC3\xA9", 12, {0, 3}},
        {"aB", "a-B\xC3\xA9", 17, {0, 2}},
        {"ab", "a\tb", 12, {0, 2}},
    };
    for (const auto& test : cases) {
        const auto match = FuzzyMatch::score(QString::fromUtf8(test.query), QString::fromUtf8(test.candidate));
        ASSERT_TRUE(match.has_value()) << test.query << " in " << test.candidate;
        EXPECT_EQ(match->score, test.score) << test.query << " in " << test.candidate;
        EXPECT_EQ(match->matched, test.matched) << test.query << " in " << test.candidate;
        if (FuzzyMatch::isPrintableASCII(QString::fromUtf8(test.candidate))) {
            EXPECT_EQ(FuzzyMatch::scoreOfPrintableASCII(QString::fromUtf8(test.query), QString::fromUtf8(test.candidate)), test.score)
                << test.query << " in " << test.candidate;
        }
    }
}

TEST(FuzzyMatch, noMatch)
{
    for (const auto& [query, candidate] : {std::pair{"ba", "ab"}, std::pair{"abc", "ab"}, std::pair{"x", ""},
                                           std::pair{"ab", "a"}, std::pair{"z", "abc"}})
    {
        EXPECT_FALSE(FuzzyMatch::score(QString::fromUtf8(query), QString::fromUtf8(candidate))) << query << " in " << candidate;
        EXPECT_FALSE(FuzzyMatch::scoreOfPrintableASCII(QString::fromUtf8(query), QString::fromUtf8(candidate)))
            << query << " in " << candidate;
    }
}

} // namespace

} // namespace fuzzy_match_tests
