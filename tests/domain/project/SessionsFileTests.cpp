// SPDX-License-Identifier: GPL-3.0-or-later
// The sessions file as the local store keeps it: a hand-written file with every stored case
// reads and writes back byte for byte; read whole, one fault anywhere makes it unreadable, read
// in parts only what does not read is set aside.
#include "domain/project/LocalRecords.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace sessions_file_tests {

using namespace wexly;

namespace {

// Feeds one stored sessions file through the strict reader, the reader that works in parts, and
// the writer. Most tests replace a piece of its text and look at what each reader makes of the
// result, so the search strings depend on the exact spelling in the fixture. The strict reader
// gives everything or an error; the one in parts returns what it could read and a count of what it
// set aside.
QByteArray handWritten()
{
    QFile file(wexly::build::testData("/fixtures/agent/sessions.json"));
    // Can't be an ASSERT, since those return without a value and this function returns bytes. If
    // the file doesn't open, the tests get empty bytes and stop at their own first checks.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(SessionsFile, aHandWrittenFileReadsAndWritesBackByteForByte)
{
    const QByteArray bytes = handWritten();
    const auto file = readSessionsFile(bytes);
    // Prints the reader's own error detail, which is the quickest way to the spot after an edit to
    // the fixture.
    ASSERT_TRUE(file.hasValue()) << file.error().detail().toStdString();
    ASSERT_EQ(file->sessions.size(), 2);
    const Session& agent = file->sessions[0].session;
    EXPECT_EQ(agent.messages.size(), 3);
    // All six decimals must survive as a double, or the date couldn't be written back with the
    // same digits.
    EXPECT_EQ(agent.messages[0].date.secondsSince2001, 760000000.123456);
    EXPECT_EQ(agent.messages[2].role, ChatMessage::Role::system);
    EXPECT_EQ(agent.messages[1].parts.size(), 12);
    EXPECT_TRUE(agent.messages[1].isAwaitingAnswer());
    EXPECT_EQ(file->sessions[1].session.kind, Session::Kind::shell);
    // A negative count is read as it stands; the reader neither refuses it nor raises it to zero.
    EXPECT_EQ(file->sessions[1].session.unseenPlacements, -1);
    EXPECT_EQ(file->sessions[0].turns.size(), 3);
    const auto text = sessionsFileText(*file);
    ASSERT_TRUE(text.has_value());
    // Holds only if order of fields, escaping, number format and left-out keys all agree with the
    // fixture, so a change to the writer's layout shows up here.
    EXPECT_EQ(*text, bytes);
}

TEST(SessionsFile, oneFaultAnywhereMakesTheFileUnreadable)
{
    const QByteArray bytes = handWritten();
    // Each row is a text to find and its replacement, and each makes one kind of fault: a missing
    // key, an unknown enum value, a wrong type, or a tagged value with the wrong number of tags. A
    // part with no tag is refused, and so is one that carries both "text" and "question".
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
        // Without this check, a row whose text is no longer in the fixture would leave the bytes
        // intact and test nothing.
        ASSERT_TRUE(broken.contains(fault.from)) << fault.from;
        // Replaces every occurrence, so a text that appears several times in the fixture is broken
        // in all those places.
        broken.replace(fault.from, fault.to);
        EXPECT_FALSE(readSessionsFile(broken).hasValue()) << fault.from << " -> " << fault.to;
    }
}

TEST(SessionsFile, readInPartsWhatDoesNotReadIsSetAsideOnItsOwn)
{
    const QByteArray bytes = handWritten();
    // The expected numbers are the sessions that remain, the messages in the first of them, and
    // the pieces set aside. The agent session has three messages, so losing one leaves 2. Turns
    // that don't read aren't counted as set aside, hence the 0 in the last rows.
    const struct {
        const char* from;
        const char* to;
        qsizetype sessions;
        qsizetype firstMessages; // of the agent session, when read
        qsizetype setAside;
    } faults[] = {
        // A message that does not read: its session comes with the others.
        {R"("role":"system")", R"("role":"tool")", 2, 2, 1},
        {R"("kind":"readBoard")", R"("kind":"look")", 2, 2, 1},
        {R"("decision":"deny")", R"("decision":"no")", 2, 2, 1},
        // A session that does not read: the other one comes.
        {R"("kind":"shell")", R"("kind":"terminal")", 1, 3, 1},
        {R"(,"unseenPlacements":2)", "", 1, 0, 1},
        // Turns that do not read: the session comes without them.
        {R"("isError":true)", R"("isError":"true")", 2, 3, 0},
        {R"("format":1,)", "", 2, 3, 0},
    };
    for (const auto& fault : faults) {
        QByteArray broken = bytes;
        ASSERT_TRUE(broken.contains(fault.from)) << fault.from;
        broken.replace(fault.from, fault.to);
        const auto read = readSessionsFileParts(broken);
        // A fault inside the list must not fail the read itself, in contrast to the strict reader
        // in the test above.
        ASSERT_TRUE(read.hasValue()) << fault.from;
        EXPECT_EQ(read->file.sessions.size(), fault.sessions) << fault.from;
        EXPECT_EQ(read->setAside, fault.setAside) << fault.from;
        // A 0 in the table skips this check: in that row the agent session itself is gone, so the
        // first one left is the other session.
        if (fault.firstMessages > 0 && !read->file.sessions.isEmpty()) {
            EXPECT_EQ(read->file.sessions[0].session.messages.size(), fault.firstMessages) << fault.from;
        }
    }
    // No list of sessions at all: nothing reads.
    for (const QByteArray& unreadable : {QByteArray("{\"format\":1,\"sess"), QByteArray("[]"), QByteArray("{\"sessions\":{}}")})
        EXPECT_FALSE(readSessionsFileParts(unreadable).hasValue()) << unreadable.constData();
    const auto whole = readSessionsFileParts(bytes);
    ASSERT_TRUE(whole.hasValue());
    EXPECT_EQ(whole->setAside, 0);
    // On an intact file the two readers must agree completely, so choosing one over the other
    // changes nothing until something is broken.
    EXPECT_EQ(whole->file, *readSessionsFile(bytes));
}

TEST(SessionsFile, aPartOfAnUnknownKindIsKeptAsWrittenAndShownAsUnknown)
{
    QByteArray bytes = handWritten();
    // A single tag the reader doesn't know, with nested content, so that keeping only the name or
    // the top level wouldn't be enough.
    const QByteArray later = R"({"sketch":{"_0":{"colour":"#fff","strokes":[[1,2],[3,4]]}}})";
    bytes.replace(R"({"text":{"_0":"まず見ます。\n"}})", later);
    // Confirms that the swap took place; otherwise the test would go on with an ordinary text
    // part.
    ASSERT_TRUE(bytes.contains(later));
    const auto file = readSessionsFile(bytes);
    ASSERT_TRUE(file.hasValue()) << file.error().detail().toStdString();
    const ChatMessage& reply = file->sessions[0].session.messages[1];
    const UnknownPart* unknown = reply.parts[0].as<UnknownPart>();
    // as gives a null pointer when the part holds another type, so this stops the test before the
    // pointer is used.
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->kind, QStringLiteral("sketch"));
    const QList<ReplyItem> items = reply.replyItems(); // kept: the row points into it
    ASSERT_FALSE(items.isEmpty());
    const ReplyItem::Row* shown = items[0].as<ReplyItem::Row>();
    ASSERT_TRUE(shown);
    // The user sees an error row naming the unknown kind in place of the part, so the gap in the
    // reply is visible.
    EXPECT_EQ(shown->row.kind, ActionRow::Kind::error);
    EXPECT_EQ(shown->row.text, QStringLiteral("この版では読めない記録です（sketch）"));
    // Showing the part as unknown must not alter it: saving the file writes the same bytes, nested
    // arrays included.
    EXPECT_EQ(sessionsFileText(*file), bytes);
}

TEST(SessionsFile, aByteOrderMarkBeforeTheTextIsRead)
{
    const QByteArray bytes = handWritten();
    // EF BB BF is the byte order mark in UTF-8, which some editors put at the start of a file.
    const QByteArray marked = "\xEF\xBB\xBF" + bytes;
    ASSERT_TRUE(readSessionsFile(marked).hasValue());
    // The mark must leave no trace in the value: the result equals the one read from the bytes
    // without it.
    EXPECT_EQ(*readSessionsFile(marked), *readSessionsFile(bytes));
    ASSERT_TRUE(readSessionsFileParts(marked).hasValue());
    // The mark must not count as something that was set aside either.
    EXPECT_EQ(readSessionsFileParts(marked)->setAside, 0);
}

} // namespace

} // namespace sessions_file_tests
