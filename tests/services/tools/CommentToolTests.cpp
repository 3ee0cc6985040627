// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardComments.h"
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "services/tools/BoardTools.h"
#include "services/tools/CommentTools.h"
#include "services/tools/FakeToolHost.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace comment_tool_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Runs the comment tool through BoardTools::execute against a fake host and checks both the reply
// text and the state left on the board. Each case starts from a fresh host with one node and one
// thread, so no case depends on another. The host counts announced comment changes, which shows
// whether a call that succeeds has in fact changed anything. Comment changes leave the board's
// version as it was.
const Author agent = Author::agent(uid(0xAAAA), QStringLiteral("AI"));
const Author person = Author::human(QStringLiteral("佐藤"));

// The parsed value is taken without a check, so every text passed in must be valid JSON.
JSONValue json(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return *JSONValue::parse(QByteArrayView(bytes));
}

// A board with one node at (100, 200, 80 × 40) and one open thread on a point, whose
// opening text is `opening`; `resolved` resolves the thread.
test::FakeToolHost hostWithThread(const QString& opening = QStringLiteral("見てください"), bool resolved = false)
{
    test::FakeToolHost host;
    host.value = makeBoard({makeNode(uid(1), NodeKind::note, {}, {100, 200, 80, 40})});
    // Written by the person, so a message or resolution from the agent can be told apart from the
    // set-up.
    BoardComment thread = BoardComment::create({10, 20}, {BoardComment::Message::create(person, opening)});
    thread.id = uid(0xC0);
    if (resolved)
        thread.resolved = BoardComment::Resolution{person, Date{0}};
    host.value.comments.append(thread);
    return host;
}

// The same id as the thread in hostWithThread; the two must change together.
const QString threadID = uuidString(uid(0xC0));

TEST(CommentToolCalls, refusalsChangeNothing)
{
    const QString missing = uuidString(uid(0xDEAD));
    // The cases also fix the order of the checks. A reply with an unknown id and an empty text
    // reports the id, so the thread is looked up first. Action names must match in letter case,
    // and an id in braces is not accepted. A well-formed target that is not on the board is
    // refused even when x and y are given. A number may come as a string, but not with a leading
    // space, and true is not a number. The string -10000001 is one past the limit.
    const struct {
        QString input;
        const char* result;
    } cases[] = {
        {QStringLiteral("{}"), "action は reply・resolve・reopen・add のどれかです"},
        {QStringLiteral(R"({"action": "Reply", "id": "%1", "text": "x"})").arg(threadID),
         "action は reply・resolve・reopen・add のどれかです"},
        {QStringLiteral(R"({"action": 3})"), "action は reply・resolve・reopen・add のどれかです"},
        {QStringLiteral(R"({"action": "reply", "id": "%1", "text": ""})").arg(missing),
         "そのコメントはありません（id を read_board の comments で確かめてください）"},
        {QStringLiteral(R"({"action": "resolve", "id": "{%1}"})").arg(threadID),
         "そのコメントはありません（id を read_board の comments で確かめてください）"},
        {QStringLiteral(R"({"action": "reopen"})"),
         "そのコメントはありません（id を read_board の comments で確かめてください）"},
        {QStringLiteral(R"({"action": "reply", "id": "%1", "text": "  \n\t "})").arg(threadID), "text が空です"},
        {QStringLiteral(R"({"action": "add", "text": " ", "x": 1, "y": 2})"), "text が空です"},
        {QStringLiteral(R"({"action": "add", "text": "a", "target": "%1", "x": 1, "y": 2})").arg(missing),
         "target の要素がありません"},
        {QStringLiteral(R"({"action": "add", "text": "a", "x": " 120", "y": 2})"), "target か x・y を指定してください"},
        {QStringLiteral(R"({"action": "add", "text": "a", "x": true, "y": 2})"), "target か x・y を指定してください"},
        {QStringLiteral(R"({"action": "add", "text": "a", "x": 1})"), "target か x・y を指定してください"},
        // A board file cannot hold a pin at a point that is no finite number.
        {QStringLiteral(R"({"action": "add", "text": "a", "x": "nan", "y": 2})"), "target か x・y を指定してください"},
        {QStringLiteral(R"({"action": "add", "text": "a", "x": "inf", "y": 2})"), "target か x・y を指定してください"},
        {QStringLiteral(R"({"action": "add", "text": "a", "x": 1, "y": "-infinity"})"),
         "target か x・y を指定してください"},
        // Finite but past the board's extent.
        {QStringLiteral(R"({"action": "add", "text": "a", "x": 1e308, "y": 2})"),
         "x が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください"},
        {QStringLiteral(R"({"action": "add", "text": "a", "x": 1, "y": "-10000001"})"),
         "y が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください"},
    };
    for (const auto& c : cases) {
        test::FakeToolHost host = hostWithThread();
        // A full copy, so the comparison below covers nodes, comments and version alike.
        const Board before = host.value;
        const BoardTools::Outcome outcome = BoardTools::execute(QStringLiteral("comment"), json(c.input), host, agent);
        EXPECT_TRUE(outcome.isError) << c.input.toStdString();
        EXPECT_EQ(outcome.result, QString::fromUtf8(c.result)) << c.input.toStdString();
        EXPECT_TRUE(outcome.actions.isEmpty());
        EXPECT_EQ(host.value, before);
        EXPECT_EQ(host.commentChanges, 0);
    }
}

TEST(CommentToolCalls, replyResolveAndReopenReportWhatTheyDidAndAnnounceOnlyChanges)
{
    // The changes column counts announcements, not calls. Replying with resolve true makes two,
    // one for the reply and one for the resolution, while a reply that reopens a thread makes one.
    // Resolving a resolved thread or reopening an open one succeeds with the usual text but
    // announces nothing. The string "true" does not count as true, so that thread stays open. A
    // text given with resolve is not added as a message.
    const struct {
        const char* input;
        bool startsResolved;
        const char* result;
        const char* row;
        int changes;
        bool endsResolved;
        int messages;
    } cases[] = {
        {R"({"action": "reply", "id": "%1", "text": "  直しました \n"})", false, "返信しました（コメント「見てください」）",
         "コメントに返信", 1, false, 2},
        // A reply reopens a resolved thread; with resolve it ends resolved by the caller.
        {R"({"action": "reply", "id": "%1", "text": "はい"})", true, "返信しました（コメント「見てください」）", "コメントに返信",
         1, false, 2},
        {R"({"action": "reply", "id": "%1", "text": "はい", "resolve": true})", false,
         "返信しました（コメント「見てください」）", "コメントに返信", 2, true, 2},
        {R"({"action": "reply", "id": "%1", "text": "はい", "resolve": "true"})", false,
         "返信しました（コメント「見てください」）", "コメントに返信", 1, false, 2},
        {R"({"action": "resolve", "id": "%1", "text": "無視"})", false, "解決にしました（「見てください」）", "コメントを解決", 1,
         true, 1},
        {R"({"action": "resolve", "id": "%1"})", true, "解決にしました（「見てください」）", "コメントを解決", 0, true, 1},
        {R"({"action": "reopen", "id": "%1"})", true, "未解決に戻しました", "コメントを未解決に戻す", 1, false, 1},
        {R"({"action": "reopen", "id": "%1"})", false, "未解決に戻しました", "コメントを未解決に戻す", 0, false, 1},
    };
    for (const auto& c : cases) {
        // Ids are read in either letter case.
        const QString input = QString::fromUtf8(c.input).arg(threadID.toLower());
        test::FakeToolHost host = hostWithThread(QStringLiteral("見てください"), c.startsResolved);
        // Read before the call so that the end of the loop can show that the tool did not raise
        // it.
        const qint64 version = host.value.version;
        const BoardTools::Outcome outcome = BoardTools::execute(QStringLiteral("comment"), json(input), host, agent);
        EXPECT_FALSE(outcome.isError) << c.input;
        EXPECT_EQ(outcome.result, QString::fromUtf8(c.result)) << c.input;
        ASSERT_EQ(outcome.actions.size(), 1);
        EXPECT_EQ(outcome.actions[0].kind, ActionRow::Kind::readBoard);
        EXPECT_EQ(outcome.actions[0].text, QString::fromUtf8(c.row));
        // A comment change is not recorded as an activity, unlike a change to the board's content.
        EXPECT_FALSE(outcome.activityID);
        EXPECT_EQ(host.commentChanges, c.changes) << c.input;
        const BoardComment& thread = host.value.comments[0];
        EXPECT_EQ(thread.isResolved(), c.endsResolved) << c.input;
        // With 0 changes the thread was already resolved by the person in the set-up, so the
        // resolver is compared only after a change.
        if (thread.resolved && c.changes > 0) {
            EXPECT_EQ(thread.resolved->by, agent);
        }
        // Must stop the test on a mismatch, because messages[1] is read next.
        ASSERT_EQ(thread.messages.size(), c.messages);
        if (c.messages == 2) {
            EXPECT_EQ(thread.messages[1].author, agent);
            // The first character shows that blanks were trimmed: the text with two leading spaces
            // must be stored starting with 直.
            EXPECT_EQ(thread.messages[1].text.front(), QString::fromUtf8(c.input).contains(u"直し") ? u'直' : u'は');
        }
        EXPECT_EQ(host.value.version, version);
    }
}

TEST(CommentToolCalls, theResultQuotesTheOpeningTextCutToFortyCharacters)
{
    // Exactly 40 characters are quoted whole; 41 become 40 and an ellipsis. A line break turns
    // into a space so that the result stays on one line. In the last case 41 letters with their
    // marks are 82 UTF-16 units, and the cut keeps 80 of them, so counting units would cut too
    // early.
    const struct {
        QString opening;
        QString quoted;
    } cases[] = {
        {QString(40, u'あ'), QString(40, u'あ')},
        {QString(41, u'あ'), QString(40, u'あ') + u'…'},
        {QStringLiteral("一行目\n二行目"), QStringLiteral("一行目 二行目")},
        // Characters as people count them: a letter with its combining mark is one.
        {QString(41, u'e').replace(QStringLiteral("e"), QStringLiteral("e\u0301")),
         QString(40, u'e').replace(QStringLiteral("e"), QStringLiteral("e\u0301")) + u'…'},
    };
    for (const auto& c : cases) {
        test::FakeToolHost host = hostWithThread(c.opening);
        const BoardTools::Outcome outcome = BoardTools::execute(
            QStringLiteral("comment"), json(QStringLiteral(R"({"action":"resolve","id":"%1"})").arg(threadID)), host, agent);
        EXPECT_EQ(outcome.result, QStringLiteral("解決にしました（「") + c.quoted + QStringLiteral("」）"));
    }
    // A thread of ten megabytes is stored whole and quoted short.
    test::FakeToolHost host = hostWithThread(QString(10 << 20, u'x'));
    // The opening text has 10 × 1,048,576 = 10,485,760 characters, so a result that quoted it in
    // full would be very large.
    const BoardTools::Outcome outcome = BoardTools::execute(
        QStringLiteral("comment"), json(QStringLiteral(R"({"action":"reply","id":"%1","text":"ok"})").arg(threadID)), host,
        agent);
    // The fixed words plus 40 quoted characters and the ellipsis, hence 41.
    EXPECT_EQ(outcome.result.size(), QStringLiteral("返信しました（コメント「」）").size() + 41);
}

TEST(CommentToolCalls, addPinsTheThreadAtTheNodesCornerOrAtThePoint)
{
    const QString node = uuidString(uid(1));
    // A target on the board wins over x and y: the node starts at x 100 and is 80 wide, so the pin
    // is at 180, 200, its top right corner. A target that is no id at all is passed over and the
    // point is used instead. Numbers in strings may have a fraction or an exponent, so "1e1" is
    // 10.
    const struct {
        QString input;
        Point point;
        std::optional<QUuid> target;
    } cases[] = {
        {QStringLiteral(R"({"action":"add","text":" 見て ","target":"%1","x":5,"y":6})").arg(node.toLower()), {180, 200}, uid(1)},
        {QStringLiteral(R"({"action":"add","text":"見て","target":"not-an-id","x":"120.5","y":40})"), {120.5, 40}, {}},
        {QStringLiteral(R"({"action":"add","text":"見て","x":-3e2,"y":"1e1"})"), {-300, 10}, {}},
    };
    for (const auto& c : cases) {
        test::FakeToolHost host = hostWithThread();
        const BoardTools::Outcome outcome = BoardTools::execute(QStringLiteral("comment"), json(c.input), host, person);
        ASSERT_FALSE(outcome.isError) << c.input.toStdString() << outcome.result.toStdString();
        // Must hold before last() is read; otherwise the set-up's own thread would be taken for
        // the new one.
        ASSERT_EQ(host.value.comments.size(), 2);
        const BoardComment& added = host.value.comments.last();
        // The id is made by the tool, so it is read back from the board instead of being written
        // out.
        EXPECT_EQ(outcome.result, QStringLiteral("コメントを書きました id ") + uuidString(added.id));
        // value(0) gives a default row when the list is empty, so a missing row fails the
        // comparison instead of reading out of bounds.
        EXPECT_EQ(outcome.actions.value(0).text, QStringLiteral("コメントを書く"));
        EXPECT_EQ(added.point, c.point);
        EXPECT_EQ(added.target, c.target);
        // The anchor is the same for a thread on a node and for one on a bare point.
        EXPECT_EQ(added.anchor, (Point{1, 0}));
        EXPECT_EQ(added.messages.size(), 1);
        EXPECT_EQ(added.messages[0].text, QStringLiteral("見て"));
        EXPECT_EQ(added.messages[0].author, person);
        // A thread added by the tool starts open and does not ask the AI.
        EXPECT_FALSE(added.asksAI);
        EXPECT_FALSE(added.resolved);
        EXPECT_EQ(host.commentChanges, 1);
    }
}

} // namespace
} // namespace comment_tool_tests
