// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/KindIndex.h"

#include "domain/board/BoardTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace kind_index_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Takes the node by value and returns the altered copy, so calls can be nested around makeNode or
// makeFrame inside a list.
BoardNode with(BoardNode node, const QString& key, JSONValue value)
{
    node.props.insert(key, std::move(value));
    return node;
}

// The number is in seconds after a shared start, so a larger one is a newer node.
BoardNode createdAt(BoardNode node, int seconds)
{
    node.createdAt = day(seconds);
    return node;
}

} // namespace

TEST(KindIndexTests, SortsNodesByWhatIsDrawnOfThem)
{
    const Board board = makeBoard({
        makeFrame(uid(1)),
        with(makeFrame(uid(2)), QStringLiteral("preset"), JSONValue(3)), // not a string: still a backdrop
        with(makeFrame(uid(3)), QStringLiteral("role"), JSONValue(QStringLiteral("group"))),
        with(makeFrame(uid(4)), QStringLiteral("preset"), JSONValue(QStringLiteral("kpi"))),
        with(makeFrame(uid(5)), QStringLiteral("mode"), JSONValue(QStringLiteral("swimlane"))),
        with(makeFrame(uid(6)), QStringLiteral("mode"), JSONValue(QStringLiteral("flowchart"))),
        with(makeFrame(uid(7)), QStringLiteral("layout"), JSONValue(QStringLiteral("timeline"))),
        makeNode(uid(8), NodeKind::database),
        makeNode(uid(9), NodeKind::question),
        with(makeNode(uid(10), NodeKind::question), QStringLiteral("display"), JSONValue(QStringLiteral("comment"))),
        makeNode(uid(11), NodeKind::action),
        makeNode(uid(12), NodeKind::database),
        makeNode(uid(13), NodeKind::note),
    });
    // Holds a note and a database among the frames and leaves out some of the board's nodes, to
    // show that the order only sorts frames and does not decide what is indexed.
    const QList<QUuid> drawingOrder{uid(13), uid(7), uid(1), uid(12), uid(2), uid(3), uid(4), uid(5), uid(6)};
    const KindIndex index = KindIndex::build(board, drawingOrder);

    EXPECT_EQ(index.frames, IdSet({uid(1), uid(2), uid(3), uid(4), uid(5), uid(6), uid(7)}));
    // A frame with the role "group" or with a text preset is no backdrop, which leaves out 3 and
    // 4.
    EXPECT_EQ(index.backdrops, IdSet({uid(1), uid(2), uid(5), uid(6), uid(7)}));
    // The drawing order with the note 13 and the database 12 dropped, so 7 comes before 1.
    EXPECT_EQ(index.orderedFrames, QList<QUuid>({uid(7), uid(1), uid(2), uid(3), uid(4), uid(5), uid(6)}));
    // In board order, not drawing order: 7 is drawn before 5 and 6 but listed after them.
    EXPECT_EQ(index.modes, QList<QUuid>({uid(5), uid(6), uid(7)}));
    // The swimlane and the timeline are bands; the flowchart has a mode but is none.
    EXPECT_EQ(index.bands, QList<QUuid>({uid(5), uid(7)}));
    EXPECT_EQ(index.databases, QList<QUuid>({uid(8), uid(12)}));
    EXPECT_EQ(index.asks, QList<QUuid>({uid(9), uid(10)})) << "actions are not asks";
    EXPECT_EQ(index.commentAsks, QList<QUuid>({uid(10)}));
    EXPECT_EQ(index.waiting, QList<QUuid>({uid(9), uid(10), uid(11)}));
    // An empty board must give an index equal to a default one.
    EXPECT_EQ(KindIndex::build(makeBoard(), {}), KindIndex());
}

TEST(KindIndexTests, WaitingAsksNewestFirstTiesInBoardOrder)
{
    const auto question = [](unsigned n, int at) { return createdAt(makeNode(uid(n), NodeKind::question), at); };
    struct Case {
        const char* name;
        BoardNode node;
        bool waiting;
    };
    // A question or action waits until it has a non-empty text answer or a `resolved` that is the
    // boolean true. Values of another type count as absent, so the number 7 does not answer and
    // the text "true" does not resolve.
    const Case cases[] = {
        {"no answer", question(1, 0), true},
        {"an empty answer", with(question(2, 0), QStringLiteral("answer"), JSONValue(QString())), true},
        {"an answer that is not text", with(question(3, 0), QStringLiteral("answer"), JSONValue(7)), true},
        {"resolved false", with(question(4, 0), QStringLiteral("resolved"), JSONValue(false)), true},
        {"resolved as text", with(question(5, 0), QStringLiteral("resolved"), JSONValue(QStringLiteral("true"))), true},
        {"answered", with(question(6, 0), QStringLiteral("answer"), JSONValue(QStringLiteral("はい"))), false},
        {"resolved", with(question(7, 0), QStringLiteral("resolved"), JSONValue(true)), false},
        {"an answered action", with(createdAt(makeNode(uid(8), NodeKind::action), 0), QStringLiteral("answer"), JSONValue(QStringLiteral("済"))), false},
    };
    for (const Case& c : cases) {
        // The board has a single node, so the size alone tells whether it waits. The empty drawing
        // order shows that waiting does not depend on it.
        const KindIndex index = KindIndex::build(makeBoard({c.node}), {});
        EXPECT_EQ(index.waiting.size(), c.waiting ? 1 : 0) << c.name;
    }

    // 10:00, then two at 10:05 in board order B, C, and an action at 10:01.
    const Board board = makeBoard({question(0xA, 0), question(0xB, 300), makeNode(uid(0xD), NodeKind::note),
                                   createdAt(makeNode(uid(0xE), NodeKind::action), 60), question(0xC, 300)});
    // B and C share 300 seconds and keep their board order, although other nodes stand between
    // them; then come E at 60 and A at 0. A sort that is not stable could swap B and C. The note
    // is never listed.
    EXPECT_EQ(KindIndex::build(board, {}).waiting, QList<QUuid>({uid(0xB), uid(0xC), uid(0xE), uid(0xA)}));
}

} // namespace kind_index_tests
