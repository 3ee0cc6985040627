// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardTestSupport.h"

#include "domain/board/Activity.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardComments.h"
#include "domain/board/BoardError.h"
#include "domain/core/Expected.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_comments_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Runs comment threads through their life on a small board: adding, looking up, replying,
// resolving, moving and deleting. The functions under test take the board and a thread id, change
// the board in place and report by their result whether anything changed. Threads they return are
// copies, so the tests look a thread up again by id after a change. Refused calls are checked as
// closely as accepted ones, since they must leave the board as it was.
const Author person = Author::human(QStringLiteral("佐藤"));
const Author agent = Author::agent(uid(0xA6), QStringLiteral("AI"));

// The note starts at the origin and measures 200 by 100, so anchors can be read straight off the
// points: (150, 25) is (0.75, 0.25).
Board boardWithNote()
{
    return makeBoard({makeNode(uid(1), NodeKind::note, {}, {0, 0, 200, 100})});
}

} // namespace

TEST(BoardComments, AddingThreads)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Outside the note only the anchor is clamped: (-10, 500) gives {0, 1} while the thread keeps
    // the point as passed. A node that is gone yields a free thread with the default anchor {1,
    // 0}, not a refusal. The ideographic space U+3000 counts as blank, so that text is empty once
    // trimmed.
    const struct {
        const char* name;
        QString text;
        Point point;
        std::optional<QUuid> node;
        bool asksAI;
        bool added;
        QString stored;
        std::optional<QUuid> target;
        Point anchor;
    } cases[] = {
        {"on a node", QStringLiteral("  見て\n"), {150, 25}, uid(1), false, true, QStringLiteral("見て"), uid(1), {0.75, 0.25}},
        {"outside the node: nearest edge", QStringLiteral("x"), {-10, 500}, uid(1), true, true, QStringLiteral("x"), uid(1), {0, 1}},
        {"on a free point", QStringLiteral("x"), {7, 8}, std::nullopt, false, true, QStringLiteral("x"), std::nullopt, {1, 0}},
        {"on a node that is gone", QStringLiteral("x"), {7, 8}, uid(9), false, true, QStringLiteral("x"), std::nullopt, {1, 0}},
        {"blank text", QStringLiteral(" \n\t\u3000"), {7, 8}, uid(1), false, false, {}, std::nullopt, {}},
        {"point that is no number", QStringLiteral("x"), {inf, 0}, std::nullopt, false, false, {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = boardWithNote();
        const Date now{1000};
        const std::optional<BoardComment> thread = addComment(board, c.text, person, c.point, c.node, c.asksAI, now);
        // This has to stop the test on a mismatch, because the lines after the refused branch
        // dereference the optional.
        ASSERT_EQ(thread.has_value(), c.added);
        if (!c.added) {
            EXPECT_TRUE(board.comments.isEmpty());
            continue;
        }
        ASSERT_EQ(board.comments.size(), 1);
        EXPECT_EQ(board.comments.first(), *thread);
        EXPECT_EQ(thread->target, c.target);
        EXPECT_EQ(thread->anchor, c.anchor);
        EXPECT_EQ(thread->point, c.point);
        EXPECT_EQ(thread->createdAt, now);
        ASSERT_EQ(thread->messages.size(), 1);
        EXPECT_EQ(thread->messages.first().text, c.stored);
        EXPECT_EQ(thread->messages.first().at, now);
        EXPECT_EQ(thread->messages.first().author, person);
        // A new thread that does not ask the AI leaves the flag unset; it does not store false.
        EXPECT_EQ(thread->asksAI, c.asksAI ? std::optional<bool>(true) : std::nullopt);
        EXPECT_FALSE(thread->resolved || thread->work || thread->handedOff || thread->additionalTargets ||
                     thread->intent || thread->sessionID);
    }
}

TEST(BoardComments, PinsFollowNodesMovedByEdits)
{
    Board board = boardWithNote();
    const BoardComment onNode = *addComment(board, QStringLiteral("a"), person, {150, 25}, uid(1), false);
    const BoardComment free = *addComment(board, QStringLiteral("b"), person, {5, 5}, std::nullopt, false);
    // Applying an edit settles the pins as part of the same call. The note moves by (40, 10), so
    // (150, 25) becomes (190, 35), and the free pin keeps its place.
    ASSERT_TRUE(board.apply({BoardCommand::update(uid(1), std::nullopt, Rect(40, 10, 200, 100))}, person));
    EXPECT_EQ(comment(board, onNode.id)->point, (Point{190, 35}));
    EXPECT_EQ(comment(board, free.id)->point, (Point{5, 5}));

    // Once the node is deleted, the pin stays where the node was and still lists under it.
    ASSERT_TRUE(board.apply({BoardCommand::delete_({uid(1)})}, person));
    EXPECT_EQ(comment(board, onNode.id)->target, uid(1));
    EXPECT_EQ(comment(board, onNode.id)->point, (Point{190, 35}));
    // The lookup goes by the stored target id and does not need the node to exist.
    ASSERT_EQ(comments(board, uid(1)).size(), 1);
    EXPECT_EQ(comments(board, uid(1)).first().id, onNode.id);
}

TEST(BoardComments, Lookups)
{
    Board board = boardWithNote();
    board.nodes.append(makeNode(uid(2)));
    const BoardComment first = *addComment(board, QStringLiteral("a"), person, {1, 1}, uid(1), false);
    BoardComment second = *addComment(board, QStringLiteral("b"), person, {1, 1}, uid(2), false);
    const BoardComment third = *addComment(board, QStringLiteral("c"), person, {1, 1}, std::nullopt, false);
    // Index 1 is the second thread, as threads are appended in the order they are added. It now
    // belongs to both nodes: to node 2 as its target and to node 1 as an additional one.
    board.comments[1].additionalTargets = QList<QUuid>{uid(1)};
    // Resolving hides the thread from openComments only; the lookups by node below still list it.
    ASSERT_TRUE(setResolved(board, second.id, true, person));

    EXPECT_EQ(comment(board, third.id)->id, third.id);
    EXPECT_FALSE(comment(board, uid(0x77)));
    // Reducing threads to their ids keeps the order, so the comparisons also check that threads
    // come back in board order.
    const auto ids = [](const QList<BoardComment>& threads) {
        QList<QUuid> result;
        for (const BoardComment& thread : threads)
            result.append(thread.id);
        return result;
    };
    EXPECT_EQ(ids(comments(board, uid(1))), QList<QUuid>({first.id, second.id}));
    EXPECT_EQ(ids(comments(board, uid(2))), QList<QUuid>({second.id}));
    EXPECT_TRUE(comments(board, uid(3)).isEmpty());
    EXPECT_EQ(ids(openComments(board)), QList<QUuid>({first.id, third.id}));
}

TEST(BoardComments, RepliesAndResolving)
{
    Board board = boardWithNote();
    const QUuid id = addComment(board, QStringLiteral("質問"), person, {1, 1}, std::nullopt, false)->id;
    // Gives the thread a work note and a handedOff flag first, so the replies below have something
    // to keep or clear.
    ASSERT_TRUE(setCommentWork(board, id, QStringLiteral("作業"), true));

    // Resolving twice keeps the first resolution.
    EXPECT_TRUE(setResolved(board, id, true, person, Date{10}));
    // The false result says nothing changed: neither the agent nor the later date replaces the
    // first resolution.
    EXPECT_FALSE(setResolved(board, id, true, agent, Date{20}));
    EXPECT_EQ(comment(board, id)->resolved, (BoardComment::Resolution{person, Date{10}}));

    // An empty reply changes nothing; a reply reopens.
    EXPECT_FALSE(reply(board, id, QStringLiteral(" \n"), person, true));
    EXPECT_TRUE(comment(board, id)->isResolved());
    EXPECT_TRUE(reply(board, id, QStringLiteral(" 了解 "), agent, true, Date{30}));
    BoardComment thread = *comment(board, id);
    EXPECT_FALSE(thread.isResolved());
    EXPECT_EQ(thread.messages.last().text, QStringLiteral("了解"));
    EXPECT_EQ(thread.messages.last().at, Date{30});
    EXPECT_EQ(thread.messages.last().author, agent);
    // An agent asking the AI leaves the AI's part alone; a person restarts it.
    EXPECT_EQ(thread.work, QStringLiteral("作業"));
    // The flag is still unset although the agent's reply passed true for it.
    EXPECT_FALSE(thread.asksAI);
    EXPECT_TRUE(reply(board, id, QStringLiteral("もう一度"), person, true));
    // The earlier copy does not follow the board, so it is fetched again before the person's reply
    // is checked.
    thread = *comment(board, id);
    EXPECT_EQ(thread.asksAI, true);
    EXPECT_FALSE(thread.work);
    EXPECT_TRUE(thread.awaitsAI());

    // Work notes: no flag keeps handedOff; no text removes the note.
    ASSERT_TRUE(setCommentWork(board, id, QStringLiteral("次"), std::nullopt));
    // The flag set at the start has outlived the person's reply, which cleared only the work text.
    EXPECT_EQ(comment(board, id)->handedOff, true);
    ASSERT_TRUE(setCommentWork(board, id, std::nullopt, false));
    EXPECT_FALSE(comment(board, id)->work);
    // An explicit false is stored as false, which differs from a flag that was never set.
    EXPECT_EQ(comment(board, id)->handedOff, false);

    EXPECT_TRUE(setResolved(board, id, true, person));
    EXPECT_TRUE(setResolved(board, id, false, person));
    EXPECT_FALSE(comment(board, id)->isResolved());
    // Reopening a thread that is already open reports no change, just as resolving one twice does.
    EXPECT_FALSE(setResolved(board, id, false, person));
}

TEST(BoardComments, MovingAndDeleting)
{
    Board board = boardWithNote();
    const QUuid id = addComment(board, QStringLiteral("a"), person, {50, 50}, uid(1), false)->id;
    const Point anchor = comment(board, id)->anchor;
    ASSERT_EQ(anchor, (Point{0.25, 0.5}));

    // A point that is not finite is refused before anything is written, even though the node
    // exists.
    EXPECT_FALSE(moveComment(board, id, {std::numeric_limits<double>::quiet_NaN(), 0}, uid(1)));
    EXPECT_EQ(comment(board, id)->point, (Point{50, 50}));
    // Moving to a missing node still succeeds: the thread takes the new point and loses its
    // target, but keeps its old anchor {0.25, 0.5}.
    EXPECT_TRUE(moveComment(board, id, {300, 300}, uid(9)));
    EXPECT_FALSE(comment(board, id)->target);
    EXPECT_EQ(comment(board, id)->anchor, anchor);
    EXPECT_EQ(comment(board, id)->point, (Point{300, 300}));
    // Back on the note, the anchor is worked out anew from the point: 200 / 200 = 1 and 0 / 100 =
    // 0.
    EXPECT_TRUE(moveComment(board, id, {200, 0}, uid(1)));
    EXPECT_EQ(comment(board, id)->target, uid(1));
    EXPECT_EQ(comment(board, id)->anchor, (Point{1, 0}));

    ASSERT_TRUE(reply(board, id, QStringLiteral("返事"), person, false));
    // This copy keeps both message ids at hand after the messages have left the board.
    const BoardComment thread = *comment(board, id);
    // The message id comes before the thread id. Both are QUuid, so swapping them would still
    // compile.
    EXPECT_FALSE(deleteMessage(board, uid(0x77), id));
    EXPECT_TRUE(deleteMessage(board, thread.messages[1].id, id));
    EXPECT_EQ(comment(board, id)->messages, QList<BoardComment::Message>{thread.messages[0]});
    // A thread cannot be left without messages: deleting the last one removes the thread too.
    EXPECT_TRUE(deleteMessage(board, thread.messages[0].id, id));
    EXPECT_TRUE(board.comments.isEmpty());

    // Every thread with the id goes.
    const BoardComment copy = *addComment(board, QStringLiteral("b"), person, {1, 1}, std::nullopt, false);
    // Appending the copy directly puts two threads with one id on the board, which a delete that
    // stops at the first match would not clear.
    board.comments.append(copy);
    EXPECT_TRUE(deleteComment(board, copy.id));
    EXPECT_TRUE(board.comments.isEmpty());
    EXPECT_FALSE(deleteComment(board, copy.id));
}

TEST(BoardComments, UnknownThreadsChangeNothing)
{
    Board board = boardWithNote();
    addComment(board, QStringLiteral("a"), person, {1, 1}, std::nullopt, false);
    const Board before = board;
    const QUuid unknown = uid(0x77);
    EXPECT_FALSE(reply(board, unknown, QStringLiteral("x"), person, true));
    EXPECT_FALSE(setCommentWork(board, unknown, QStringLiteral("x"), true));
    EXPECT_FALSE(setResolved(board, unknown, true, person));
    // The target node exists here, so only the unknown thread id can cause the refusal.
    EXPECT_FALSE(moveComment(board, unknown, {0, 0}, uid(1)));
    EXPECT_FALSE(deleteComment(board, unknown));
    EXPECT_FALSE(deleteMessage(board, unknown, unknown));
    // Comparing the whole board also catches a call that returns false after changing something.
    EXPECT_EQ(board, before);
}

} // namespace board_comments_tests
