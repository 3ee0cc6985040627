// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/Snippet.h"

#include <gtest/gtest.h>

namespace snippet_tests {

using namespace wexly;

namespace {

using Fields = QList<CompletionRange>;

TEST(Snippet, forLoopVisitsItsFiveFieldsInNumberOrder)
{
    const Snippet::Parsed parsed = Snippet::parse(u"for (${1:i} = 0; $1 < ${2:n}; $1++) {\n\t$0\n}");
    EXPECT_EQ(parsed.text, u"for (i = 0;  < n; ++) {\n\t\n}");
    // The i, the stop after "0; ", the one before "++", the n, and the final stop.
    EXPECT_EQ(parsed.fields, (Fields{{5, 1}, {12, 0}, {18, 0}, {15, 1}, {25, 0}}));
    EXPECT_EQ(parsed.cursorOffset, 5);
}

TEST(Snippet, bodies)
{
    const struct {
        const char16_t* body;
        const char16_t* text;
        Fields fields;
        qsizetype cursor;
    } cases[] = {
        {u"", u"", {}, 0},
        {u"plain text", u"plain text", {}, 10},
        {u"end$0", u"end", {{3, 0}}, 3},
        {u"$$1", u"$", {{1, 0}}, 1},
        {u"cost $", u"cost $", {}, 6},
        {u"a\\", u"a\\", {}, 2},
        // Any character may be escaped; the backslash goes.
        {u"\\$1 \\x \\\\", u"$1 x \\", {}, 6},
        {u"${1:a\\}b}", u"a}b", {{0, 3}}, 0},
        {u"${1|yes,no|}", u"yes", {{0, 3}}, 0},
        {u"${1|only|}", u"only", {{0, 4}}, 0},
        {u"${1||}", u"", {{0, 0}}, 0},
        {u"${1|,a,b|}", u"a", {{0, 1}}, 0},
        // No escapes are removed from choices.
        {u"${1|a\\,b|}", u"a\\", {{0, 2}}, 0},
        {u"${1", u"${1", {}, 3},
        {u"${name:default} $name ${TM_FILENAME}", u"${name:default} $name ${TM_FILENAME}", {}, 36},
        {u"${01:x}", u"x", {{0, 1}}, 0},
        {u"$99999999999999999999 ${99999999999999999999:x}", u"$99999999999999999999 ${99999999999999999999:x}", {}, 47},
        {u"$9223372036854775807", u"", {{0, 0}}, 0},
        {u"$12a", u"a", {{0, 0}}, 0},
        {u"$1a$2", u"a", {{0, 0}, {1, 0}}, 0},
        // A non-ASCII numeral is not a stop number.
        {u"$\u0663x", u"$\u0663x", {}, 3},
        {u"c${3:C} a${1:A} b${2:B}", u"cC aA bB", {{4, 1}, {7, 1}, {1, 1}}, 4},
        // Placeholders are not parsed again; the inner stop is text of the outer field.
        {u"${1:outer ${2:inner}}", u"outer ${2:inner}", {{0, 16}}, 0},
        // A transform gives an empty placeholder.
        {u"${1/(.*)/x/}z", u"z", {{0, 0}}, 0},
        // Stops of one number are visited in body order.
        {u"$1-${1:x}", u"-x", {{0, 0}, {1, 1}}, 0},
        // Fields count UTF-16 units: the emoji is two.
        {u"${1:\U0001F600}${2:b}", u"\U0001F600b", {{0, 2}, {2, 1}}, 0},
    };
    for (const auto& test : cases) {
        const Snippet::Parsed parsed = Snippet::parse(QStringView(test.body));
        EXPECT_EQ(parsed.text, QStringView(test.text)) << QString::fromUtf16(test.body).toStdString();
        EXPECT_EQ(parsed.fields, test.fields) << QString::fromUtf16(test.body).toStdString();
        EXPECT_EQ(parsed.cursorOffset, test.cursor) << QString::fromUtf16(test.body).toStdString();
    }
}

TEST(Snippet, tenThousandStopsBetweenUnclosedBracesStayOrderedAndInside)
{
    QString body;
    for (int i = 10000; i > 0; --i)
        body += QStringLiteral("${%1:x}${").arg(i);
    const Snippet::Parsed parsed = Snippet::parse(body);
    ASSERT_EQ(parsed.fields.size(), 10000);
    // Each stop is "x" followed by a literal "${": stop 1 stands last.
    EXPECT_EQ(parsed.text.size(), 30000);
    EXPECT_EQ(parsed.fields.first(), (CompletionRange{29997, 1}));
    EXPECT_EQ(parsed.fields.last(), (CompletionRange{0, 1}));
    EXPECT_EQ(parsed.cursorOffset, 29997);
}

} // namespace

} // namespace snippet_tests
