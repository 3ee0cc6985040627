// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourPlan.h"

#include "domain/tours/TourTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_digest_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Finds an element's line by the short id that opens it. The result is empty when there is no such
// line, which makes the endsWith checks below fail instead of passing unnoticed.
QString line(const Board& board, const QUuid& id)
{
    const QString shortID = id.toString(QUuid::WithoutBraces).toUpper().left(8);
    for (const QString& l : TourPlan::digest(board, TourPlan::Scope::board(), 1000).split(u'\n')) {
        if (l.startsWith(shortID))
            return l;
    }
    return {};
}

} // namespace

TEST(TourDigestTest, EmptyBoardIsTheHeaderLine)
{
    Board board = makeBoard();
    board.name = QStringLiteral("設計");
    // With no elements the header still ends in a newline, whereas the fuller digests below end
    // without one.
    EXPECT_EQ(TourPlan::digest(board, TourPlan::Scope::board(), 260), QStringLiteral("ボード「設計」 要素 0 件。id は先頭 8 文字。\n"));
}

TEST(TourDigestTest, WholeDigestOfASmallBoard)
{
    Board board = tourBoard();
    // Gives the note a parent so that its line shows the "in" part. Its coordinates stay as they
    // are on the board, not relative to the frame.
    board.nodes[1].parent = tourC;
    BoardEdge relation = makeEdge(uid(0xEE000002), tourC, tourB, EdgeKind::relation);
    // The cardinalities are set but do not appear in the expected edge line; the column does,
    // after an arrow.
    relation.fromEnd = Cardinality::one;
    relation.toEnd = Cardinality::many;
    relation.toColumn = QStringLiteral("order_id");
    board.edges.append(relation);
    BoardEdge labelled = makeEdge(uid(0xEE000003), tourB, tourA, EdgeKind::dependency);
    labelled.label = QStringLiteral("待つ");
    board.edges.append(labelled);
    // The frame comes first although its top edge is at 200, below the notes at 0. The notes then
    // share a top edge and follow by x: 0, 200, 400.
    EXPECT_EQ(TourPlan::digest(board, TourPlan::Scope::board(), 260),
              QStringLiteral("ボード「ボード」 要素 4 件。id は先頭 8 文字。\n"
                             "3C4D5E6F フレーム @0,200 400x300「在庫」\n"
                             "1A2B3C4D 付箋 @0,0 100x80「入口」\n"
                             "2B3C4D5E 付箋 in 3C4D5E6F @200,0 100x80「出荷」\n"
                             "1A2B3C00 付箋 @400,0 100x80「控え」\n"
                             "線：\n"
                             "EE000001: 1A2B3C4D → 2B3C4D5E flow\n"
                             "EE000002: 3C4D5E6F → 2B3C4D5E relation →order_id\n"
                             "EE000003: 2B3C4D5E → 1A2B3C4D dependency「待つ」"));
}

TEST(TourDigestTest, ScopeOrderLimitAndPresetParts)
{
    QList<BoardNode> nodes;
    nodes.append(frameNode(1, QStringLiteral("外"), {0, 0, 100, 100}));
    nodes.append(frameNode(2, QStringLiteral("対象"), {0, 500, 400, 300}));
    nodes.append(note(3, QStringLiteral("中"), {10, 510, 50, 50}, uid(2)));
    nodes.append(frameNode(4, QStringLiteral("内枠"), {10, 600, 100, 100}, uid(2)));
    nodes.append(note(5, QStringLiteral("奥"), {20, 610, 10, 10}, uid(4)));
    nodes.append(note(6, QStringLiteral("上"), {0, -50, 10, 10}));
    // At y 1000 these notes sort after all the named nodes, so they fill the digest up to its
    // limit without disturbing the first seven lines.
    for (unsigned i = 0; i < 300; ++i)
        nodes.append(note(100 + i, QStringLiteral("n"), {double(i), 1000, 10, 10}));
    // Ids are printed in hexadecimal, so 900 shows up as 00000384 in the expected order.
    nodes += card(900, {{QStringLiteral("title"), "カード"}}, {5000, 0});
    const Board board = makeBoard(nodes);
    const qsizetype parts = std::count_if(board.nodes.cbegin(), board.nodes.cend(), [](const BoardNode& n) { return n.isPresetPart(); });
    // Without preset parts on the board, the two different counts checked below would be equal and
    // the test would prove nothing about them.
    ASSERT_GT(parts, 0);

    const QStringList lines = TourPlan::digest(board, TourPlan::Scope::nodes({uid(2)}), 260).split(u'\n');
    // The header counts every node on the board, preset parts included.
    EXPECT_EQ(lines.first(), QStringLiteral("ボード「ボード」 要素 ") + QString::number(board.nodes.size()) + QStringLiteral(" 件。id は先頭 8 文字。"));
    QStringList firstIDs;
    for (const QString& l : lines.mid(1, 7))
        firstIDs.append(l.left(8));
    // Scope first (frames before the rest), then the board: frames, then by top and left edges.
    EXPECT_EQ(firstIDs, (QStringList{"00000002", "00000004", "00000003", "00000005", "00000001", "00000384", "00000006"}));
    // The header, 260 element lines and the closing line with the remainder.
    EXPECT_EQ(lines.size(), 1 + 260 + 1);
    const qsizetype elements = board.nodes.size() - parts;
    // Unlike the header, the remainder leaves preset parts out.
    EXPECT_EQ(lines.last(), QStringLiteral("…ほか ") + QString::number(elements - 260) + QStringLiteral(" 件"));
}

TEST(TourDigestTest, ContentOfEachKind)
{
    // Fractions are dropped towards zero: 10.7 becomes 10, 200.9 becomes 200, and -3.2 becomes -3,
    // where rounding down would give -4.
    BoardNode image = makeNode(uid(1), NodeKind::image, {}, {10.7, -3.2, 200.9, 100});
    BoardNode namedImage = withProps(makeNode(uid(2), NodeKind::image), {{QStringLiteral("alt"), "図"}, {QStringLiteral("path"), "a.png"}});
    BoardNode chart = withProps(makeNode(uid(3), NodeKind::chart),
                                {{QStringLiteral("title"), "売上"}, {QStringLiteral("chart"), "bar"},
                                 {QStringLiteral("table"), "ABCDEF12-0000-4000-8000-000000000000"}});
    BoardNode card = withProps(makeNode(uid(4), NodeKind::fileCard), {{QStringLiteral("path"), "src/main.cpp"}, {QStringLiteral("text"), "x"}});
    // The 3 is not a string and is passed over; of the five names left, only the first four are
    // listed, so "e" is missing.
    BoardNode frame = withProps(frameNode(5, QStringLiteral("枠")),
                                {{QStringLiteral("files"), JSONArray{"a", 3, "b", "c", "d", "e"}}});
    // Ten rows, of which the digest shows the first six.
    const BoardNode table = tableNode(6, R"([["1","2"],["3","4"],["5","6"],["7","8"],["9","10"],["11","12"],["13","14"],["15","16"],["17","18"],["19","20"]])");
    // Keys are shown after the column name, but the type "int" is not.
    const BoardNode entity = entityNode(7, QStringLiteral("users"),
                                        R"([{"name":"id","type":"int","key":"pk"},{"name":"team","key":"fk"},{"name":"name"}])");
    // Notes 8 and 9 sit on either side of the text limit: 141 characters are cut to 140 plus an
    // ellipsis, 140 stay whole. The line break in note 10 must become a space, since the digest
    // keeps one element per line.
    const Board board = makeBoard({image, namedImage, chart, card, frame, table, entity,
                                   note(8, QString(141, u'あ')), note(9, QString(140, u'い')), note(10, QStringLiteral("上\n下"))});
    const struct {
        unsigned id;
        QString tail;
    } cases[] = {
        {1, QStringLiteral(" @10,-3 200x100「」")},
        {2, QStringLiteral("「図 · a.png」")},
        {3, QStringLiteral("「売上 · bar · 表 ABCDEF12」")},
        {4, QStringLiteral("「src/main.cpp」")},
        {5, QStringLiteral("「枠」 files: a, b, c, d")},
        {6, QStringLiteral("「1 | 2 / 3 | 4 / 5 | 6 / 7 | 8 / 9 | 10 / 11 | 12」")},
        {7, QStringLiteral("「users（id pk, team fk, name）」")},
        {8, QStringLiteral("「") + QString(140, u'あ') + QStringLiteral("…」")},
        {9, QStringLiteral("「") + QString(140, u'い') + QStringLiteral("」")},
        {10, QStringLiteral("「上 下」")},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(line(board, uid(c.id)).endsWith(c.tail)) << line(board, uid(c.id)).toStdString();
}

TEST(TourDigestTest, ParentCycleEndsTheWalk)
{
    // Two frames that contain each other, as a damaged file may have them.
    BoardNode a = frameNode(1, QStringLiteral("甲"), {0, 0, 100, 100}, uid(2));
    BoardNode b = frameNode(2, QStringLiteral("乙"), {0, 200, 100, 100}, uid(1));
    // The note is outside the scope and has no part in the cycle, so it shows that the digest goes
    // on after the loop.
    const Board board = makeBoard({a, b, note(3, QStringLiteral("外"), {0, -10, 10, 10})});
    const QStringList lines = TourPlan::digest(board, TourPlan::Scope::nodes({uid(1)}), 10).split(u'\n');
    // The header and each of the three nodes once: the walk from frame 1 reaches frame 2 and must
    // not list frame 1 again.
    EXPECT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("00000001 フレーム in 00000002")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("00000003")));
}

} // namespace tour_digest_tests
