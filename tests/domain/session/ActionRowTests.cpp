// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/ActionRow.h"
#include "domain/session/SessionCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace action_row_tests {

using namespace wexly;
using K = ActionRow::Kind;

namespace {

// Checks how rows of agent activity are summed up, which shell command lines count as read-only,
// and how rows and command statuses are read from and written to JSON. The helper builds rows that
// differ in kind and share the text "x", so the summaries depend on kinds and counts alone. The
// command table is a list of verdicts on whole lines, and the JSON checks compare exact bytes in
// the writing direction.
QList<ActionRow> rows(std::initializer_list<K> kinds)
{
    QList<ActionRow> out;
    for (const K kind : kinds)
        out.append(ActionRow::make(kind, QStringLiteral("x")));
    return out;
}

TEST(ActionRows, summariesCountTheQuietKindsInAFixedOrder)
{
    const struct {
        QList<ActionRow> rows;
        const char16_t* summary;
    } cases[] = {
        {{}, u""},
        {rows({K::put, K::edit, K::error, K::run}), u""},
        {rows({K::readBoard}), u"ボードを読んだ"},
        {rows({K::search}), u"1 回探した"},
        {rows({K::inspect}), u"コマンドを 1 回打った"},
        {rows({K::read, K::readBoard, K::search, K::read, K::readBoard, K::read}),
         u"ボードを 2 回読み、ファイルを 3 件読み、1 回探した"},
        {rows({K::trial, K::inspect, K::readBoard, K::put}), u"ボードを読み、コマンドを 1 回打ち、置き方を 1 回試した"},
        {rows({K::trial, K::trial}), u"置き方を 2 回試した"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ActionRow::summary(test.rows), QString::fromUtf16(test.summary));
    // Relies on declaration order: the kinds up to inspect change nothing and those after it,
    // through error, do. A new kind must be declared on the right side of inspect.
    for (int k = 0; k <= int(K::error); ++k)
        EXPECT_EQ(ActionRow::changesNothing(K(k)), k <= int(K::inspect));
}

TEST(ActionRows, readOnlyCommandLines)
{
    const struct {
        const char* command;
        bool readOnly;
    } cases[] = {
        {"git log --oneline | head -5", true},
        {"ls > out.txt", false},
        {"grep 'a|b' f 2>/dev/null", true},
        {"cd src && rm x", false},
        {"xargs -0 grep foo", true},
        {"find . -name x -exec rm {} ;", false},
        {"find . -name x -exec grep y {} ;", true},
        {"find . -delete", false},
        {"find . -name '*.md'", true},
        {"echo '$(rm x)'", false},
        {"echo `id`", false},
        {"echo hi 2>&1", true},
        {"cat f &>/dev/null", true},
        {"echo hi >> log", false},
        {"sudo ls", false},
        {"sed -n 1p f", true},
        {"sed -n -i 1p f", false},
        {"sed s/a/b/ f", false},
        {"npm --version", true},
        {"node -v", true},
        {"node script.js", false},
        {"git status", true},
        {"git status -s", true},
        {"git statusx", false},
        {"git push", false},
        {"git tag -l", true},
        {"git tag v1", false},
        {"xargs", true},
        {"xargs rm", false},
        {";", false},
        {" | ; & ", false},
        {"", false},
        {"ls\n", true},
        {"  wc -l a  |  sort  ", true},
        {"rm -rf /", false},
        {"echo \"a > b\"", true},
        {"LS", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ActionRow::commandIsReadOnly(QString::fromUtf8(test.command)), test.readOnly) << test.command;
}

TEST(ActionRows, storedRowsAndCommandStatuses)
{
    // The keys stand in the order in which the row is written back, because the check below
    // compares bytes and not parsed values.
    const QByteArray row =
        R"({"id":"00000000-0000-4000-8000-000000000001","kind":"run","text":"make","nodeIDs":[],"path":"a/b.txt",)"
        R"("changeID":"00000000-0000-4000-8000-000000000002","output":"ok","status":{"finished":{"_0":1}}})";
    const auto read = decodeJSONText<ActionRow>(row);
    ASSERT_TRUE(read.hasValue()) << read.error().detail().toStdString();
    EXPECT_EQ(read->status, CommandStatus::finished(1));
    EXPECT_EQ(*storedText(*read), row);

    const struct {
        const char* text;
        std::optional<CommandStatus> status;
    } statuses[] = {
        {R"({"finished":{"_0":0}})", CommandStatus::finished(0)},
        {R"({"running":{}})", CommandStatus::running()},
        {R"({"timedOut":{},"other":1})", CommandStatus::timedOut()},
        {R"({"stopped":{"_0":5}})", CommandStatus::stopped()},
        {R"({"failedToStart":{}})", CommandStatus::failedToStart()},
        {R"({"running":{},"stopped":{}})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"other":{}})", std::nullopt},
        {R"({"finished":{}})", std::nullopt},
        {R"({"finished":{"_0":1.5}})", std::nullopt},
        {R"({"finished":{"_0":4294967296}})", std::nullopt},
        {R"({"running":1})", std::nullopt},
    };
    for (const auto& test : statuses) {
        const auto status = decodeJSONText<CommandStatus>(test.text);
        EXPECT_EQ(status.hasValue(), test.status.has_value()) << test.text;
        // A disagreement about success was reported just above; this guard keeps the comparison
        // from dereferencing an empty side.
        if (status && test.status) {
            EXPECT_EQ(*status, *test.status) << test.text;
        }
    }
    const auto twoKeys = decodeJSONText<CommandStatus>(R"({"running":{},"stopped":{}})");
    EXPECT_EQ(twoKeys.error().message(), QStringLiteral("Invalid number of keys found, expected one."));
    EXPECT_EQ(*storedText(CommandStatus::running()), QByteArray(R"({"running":{}})"));
    // Negative exit codes keep their sign when written.
    EXPECT_EQ(*storedText(CommandStatus::finished(-2)), QByteArray(R"({"finished":{"_0":-2}})"));

    // One defect per text: an unknown kind, then a missing text, nodeIDs and id.
    const char* broken[] = {
        R"({"id":"00000000-0000-4000-8000-000000000001","kind":"jump","text":"","nodeIDs":[]})",
        R"({"id":"00000000-0000-4000-8000-000000000001","kind":"read","nodeIDs":[]})",
        R"({"id":"00000000-0000-4000-8000-000000000001","kind":"read","text":""})",
        R"({"kind":"read","text":"","nodeIDs":[]})",
    };
    for (const char* text : broken)
        EXPECT_FALSE(decodeJSONText<ActionRow>(text).hasValue()) << text;
}

} // namespace

} // namespace action_row_tests
