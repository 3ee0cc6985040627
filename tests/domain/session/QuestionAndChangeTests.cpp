// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/AgentQuestion.h"
#include "domain/session/FileChange.h"
#include "domain/session/SessionCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace question_and_change_tests {

using namespace wexly;

namespace {

// Checks how a question's options are filtered, how a file change counts added and removed lines,
// and how both are stored as JSON and read back. Filtering and counting are each a table of cases
// run by one loop, so a new case is a new row. The helper here supplies the counting table with
// texts of thousands of lines.
QString many(const char* line, int count)
{
    // Numbering starts at 0 and each line is ended, so many("old %1", 2) gives "old 0\nold 1\n".
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8(line).arg(i) + u'\n';
    return text;
}

TEST(AgentQuestions, choicesLeaveOutTheAgentsOwnFreeAnswers)
{
    // Trimming serves the match only: a kept option comes back with its own spaces, as "  A  "
    // does. 他の案 stays although it begins with 他.
    const struct {
        QStringList options;
        QStringList choices;
    } cases[] = {
        {{u"A"_qs, u" その他（自由に書く）"_qs, u"B"_qs, u"他"_qs}, {u"A"_qs, u"B"_qs}},
        {{u"他の案"_qs}, {u"他の案"_qs}},
        {{u"\t他（書く）"_qs, u"　ほか（自由）"_qs, u"それ以外"_qs, u"その他"_qs}, {}},
        {{u"\n他"_qs}, {u"\n他"_qs}}, // line breaks are not trimmed
        {{u"  A  "_qs}, {u"  A  "_qs}},
        {{}, {}},
    };
    for (const auto& test : cases)
        EXPECT_EQ((AgentQuestion{u"q"_qs, test.options, std::nullopt}.choices()), test.choices)
            << test.options.join(u'|').toStdString();
}

TEST(FileChanges, lineCounts)
{
    // Counts are added first, then removed. A last line without an end still counts: 2001 ended
    // lines and a final x make 2002 added.
    const struct {
        QString before;
        QString after;
        FileChange::Counts counts;
    } cases[] = {
        {u""_qs, u"a\nb\n"_qs, {2, 0}},
        {u"a\nb\n"_qs, u"a\nb"_qs, {0, 0}},
        {u"a\n"_qs, u"b\n"_qs, {1, 1}},
        {u"\n"_qs, u""_qs, {0, 1}},
        {u""_qs, u""_qs, {0, 0}},
        {u"a\nb\nc\n"_qs, u"a\nc\n"_qs, {0, 1}},
        {u"a\r\nb\r\n"_qs, u"a\nb\n"_qs, {0, 0}},
        {u"a\r\nb\r\n"_qs, u"a\nx\n"_qs, {1, 1}},
        {u"a\rb\n"_qs, u"a\nb\n"_qs, {2, 1}}, // a lone carriage return is no line end
        {many("old %1", 2000), many("new %1", 2000), {2000, 2000}},
        {many("old %1", 2001), many("new %1", 2000), {2000, 2001}},
        {many("old %1", 2000), many("new %1", 2001) + u"x"_qs, {2002, 2000}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(FileChange::count(test.before, test.after), test.counts)
            << test.before.left(40).toStdString() << " -> " << test.after.left(40).toStdString();
}

TEST(FileChanges, summariesAndStoredForm)
{
    FileChange created{QUuid(), u"docs/x.md"_qs, std::nullopt, u"1\n2\n3\n"_qs, 3, 0};
    EXPECT_EQ(created.summary(), u"docs/x.md を作る（3 行）"_qs);
    // The summary shows the counts it was given and does not recount: x to y would be one line
    // each way, yet +4 −2 comes out.
    FileChange edited{QUuid(), u"a.txt"_qs, u"x"_qs, u"y"_qs, 4, 2};
    EXPECT_EQ(edited.summary(), u"a.txt を書き換える（+4 −2）"_qs);

    // The bytes must match exactly, key order included; a change with no earlier text has no
    // "before" key.
    EXPECT_EQ(*storedText(created),
              QByteArray(R"({"id":"00000000-0000-0000-0000-000000000000","path":"docs/x.md","after":"1\n2\n3\n","added":3,"removed":0})"));
    const auto back = decodeJSONText<FileChange>(*storedText(edited));
    ASSERT_TRUE(back.hasValue());
    EXPECT_EQ(*back, edited);
    // A missing removed count, or an added count written as a string, refuses the whole change.
    EXPECT_FALSE(decodeJSONText<FileChange>(R"({"id":"00000000-0000-0000-0000-000000000000","path":"a","after":"","added":1})")
                     .hasValue());
    EXPECT_FALSE(decodeJSONText<FileChange>(R"({"id":"00000000-0000-0000-0000-000000000000","path":"a","after":"","added":"1","removed":0})")
                     .hasValue());
    const auto question = decodeJSONText<AgentQuestion>(R"({"text":"どれ","options":["A"],"answer":null})");
    ASSERT_TRUE(question.hasValue());
    EXPECT_FALSE(question->answer.has_value());
    EXPECT_FALSE(decodeJSONText<AgentQuestion>(R"({"text":"どれ"})").hasValue());
}

} // namespace

} // namespace question_and_change_tests
