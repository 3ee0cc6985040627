// SPDX-License-Identifier: GPL-3.0-or-later
// The sessions file as the local store keeps it: a hand-written file with every stored case
// reads and writes back byte for byte, and one fault anywhere makes the whole file unreadable.
#include "domain/project/LocalRecords.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace sessions_file_tests {

using namespace wexly;

namespace {

QByteArray handWritten()
{
    QFile file(wexly::build::testData("/fixtures/agent/sessions.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(SessionsFile, aHandWrittenFileReadsAndWritesBackByteForByte)
{
    const QByteArray bytes = handWritten();
    const auto file = readSessionsFile(bytes);
    ASSERT_TRUE(file.hasValue()) << file.error().detail().toStdString();
    ASSERT_EQ(file->sessions.size(), 2);
    const Session& agent = file->sessions[0].session;
    EXPECT_EQ(agent.messages.size(), 3);
    EXPECT_EQ(agent.messages[0].date.secondsSince2001, 760000000.123456);
    EXPECT_EQ(agent.messages[2].role, ChatMessage::Role::system);
    EXPECT_EQ(agent.messages[1].parts.size(), 12);
    EXPECT_TRUE(agent.messages[1].isAwaitingAnswer());
    EXPECT_EQ(file->sessions[1].session.kind, Session::Kind::shell);
    EXPECT_EQ(file->sessions[1].session.unseenPlacements, -1);
    EXPECT_EQ(file->sessions[0].turns.size(), 3);
    const auto text = sessionsFileText(*file);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, bytes);
}

TEST(SessionsFile, oneFaultAnywhereMakesTheFileUnreadable)
{
    const QByteArray bytes = handWritten();
    const struct {
        const char* from;
        const char* to;
    } faults[] = {
        {R"(,"unseenPlacements":2)", ""},
        {R"(,"isStreaming":false})", "}"},
        {R"("state":"waiting")", R"("state":"paused")"},
        {R"("kind":"shell")", R"("kind":"terminal")"},
        {R"("role":"system")", R"("role":"tool")"},
        {R"({"text":{"_0":"まず見ます。\n"}})", R"({"text":{"_0":"まず"},"question":{"_0":{}}})"},
        {R"({"text":{"_0":"まず見ます。\n"}})", R"({})"},
        {R"("status":{"running":{}})", R"("status":{"running":{},"stopped":{}})"},
        {R"("status":{"finished":{"_0":2}})", R"("status":{"finished":{}})"},
        {R"("kind":"readBoard")", R"("kind":"look")"},
        {R"(,"dangerous":true)", ""},
        {R"("decision":"deny")", R"("decision":"no")"},
        {R"("risks":["sendsOut","runsDownloaded"])", R"("risks":["sendsOut","fire"])"},
        {R"("category":"writeFile")", R"("category":"write")"},
        {R"("options":["A 案","その他（自由に書く）"],)", ""},
        {R"("added":2,"removed":1)", R"("added":2)"},
        {R"({"role":"user","content":[{"text":{"_0":"図を直して"}}]})", R"({"role":"system","content":[]})"},
        {R"({"toolResult":{"toolUseID":"toolu_01")", R"({"raw":{"_0":1},"toolResult":{"toolUseID":"toolu_01")"},
        {R"("isError":true)", R"("isError":"true")"},
        {R"("date":760000001.5)", R"("date":"760000001.5")"},
        {R"("activityIDs":["0000000A-0000-4000-8000-000000000060")", R"("activityIDs":["60")"},
        {R"("format":1,)", ""},
    };
    for (const auto& fault : faults) {
        QByteArray broken = bytes;
        ASSERT_TRUE(broken.contains(fault.from)) << fault.from;
        broken.replace(fault.from, fault.to);
        EXPECT_FALSE(readSessionsFile(broken).hasValue()) << fault.from << " -> " << fault.to;
    }
}

} // namespace

} // namespace sessions_file_tests
