// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/search/ProjectSearch.h"

#include <gtest/gtest.h>

namespace replacement_text_tests {

using namespace wexly;
using ProjectSearch::Options;

// The first match of the query in the line, as the routine finds it.
ProjectSearch::Match firstMatch(const QString& query, const Options& options, const QString& line)
{
    const QList<ProjectSearch::TextRange> ranges = (*ProjectSearch::makeMatcher(query, options))(line);
    EXPECT_FALSE(ranges.isEmpty()) << query.toStdString();
    const ProjectSearch::TextRange range = ranges.value(0);
    return ProjectSearch::Match{QStringLiteral("a.txt"), 1, int(range.location) + 1, line, range};
}

TEST(ReplacementText, TemplatesExpandOnlyWithRegex)
{
    struct Case {
        const char* query;
        bool regex;
        const char* line;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"(\\w+)=", true, "size=", "$1 is", "size is"},
        {"(\\w+)=", false, "(\\w+)=", "$1 is", "$1 is"},
        {"size", false, "size=", "$1", "$1"},
        {"(?<key>\\w+)=(\\d+)", true, "width=42", "${key}:$2", "width:42"},
        {"(?<key>\\w+)=", true, "width=", "${nokey}", "${nokey}"},
        {"(\\w+)=", true, "size=", "\\$1", "$1"},
        {"(\\w+)=", true, "size=", "a\\\\b", "a\\b"},
        {"(\\w+)=", true, "size=", "end\\", "end\\"},
        {"(\\w+)=", true, "size=", "$0!", "size=!"},
        // The longest group that exists: "$12" is group 1 and a "2"; no group 9 leaves "$9".
        {"(\\w+)=", true, "size=", "$12", "size2"},
        {"(\\w+)=", true, "size=", "$99", "$99"},
        {"(\\w+)=", true, "size=", "cost $", "cost $"},
        {"(\\w+)=", true, "size=", "$x", "$x"},
        {"(値)", true, "値段", "[$1]", "[値]"},
    };
    for (const Case& c : cases) {
        const Options options{false, false, c.regex};
        const ProjectSearch::Match match = firstMatch(QString::fromUtf8(c.query), options, QString::fromUtf8(c.line));
        EXPECT_EQ(ProjectSearch::replacementText(match, QString::fromUtf8(c.query), options, QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected))
            << c.query << " / " << c.replacement;
    }
}

TEST(ReplacementText, AMatchThatNoLongerMatchesOnItsOwnTakesTheReplacementAsItIs)
{
    const Options regex{false, false, true};
    ProjectSearch::Match match = firstMatch(QStringLiteral("(\\w+)="), regex, QStringLiteral("size="));
    // The line changed under the match.
    match.text = QStringLiteral("si-e=");
    EXPECT_EQ(ProjectSearch::replacementText(match, QStringLiteral("(\\w+)="), regex, QStringLiteral("$1 is")),
              QStringLiteral("$1 is"));
    // A range past the end of the line, and a pattern that does not compile.
    match.range = {3, 10};
    EXPECT_EQ(ProjectSearch::replacementText(match, QStringLiteral("(\\w+)="), regex, QStringLiteral("$1")),
              QStringLiteral("$1"));
    EXPECT_EQ(ProjectSearch::replacementText(match, QStringLiteral("("), regex, QStringLiteral("$1")), QStringLiteral("$1"));
    // A lookbehind sees only the range: the range's ends are the text's ends.
    const ProjectSearch::Match word = firstMatch(QStringLiteral("(?<=a)b"), regex, QStringLiteral("ab"));
    EXPECT_EQ(ProjectSearch::replacementText(word, QStringLiteral("(?<=a)b"), regex, QStringLiteral("[$0]")), QStringLiteral("[$0]"));
}

} // namespace replacement_text_tests
