// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourPlan.h"

#include "domain/tours/TourTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_changes_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

const Author sato = Author::human(QStringLiteral("佐藤"));
// The name is shared on purpose with a second agent id further down, so author lists there can
// only merge the two by name.
const Author agent = Author::agent(uid(0xA6E), QStringLiteral("Claude"));

// An activity whose after side holds the given nodes; `changed` ones also existed before.
Activity activity(const Author& author, const QString& summary, const QList<BoardNode>& after,
                  const QList<QUuid>& changed = {}, const QList<QUuid>& removed = {})
{
    Activity a;
    a.author = author;
    a.summary = summary;
    for (const BoardNode& node : after) {
        a.nodesAfter.insert(node.id, node);
        // A created node gets an entry without a value on the before side, and a changed one gets
        // the very same node on both sides. "Changed" in these tests therefore rests on the node
        // having existed before, not on any difference in its content.
        a.nodesBefore.insert(node.id, changed.contains(node.id) ? std::optional<BoardNode>(node) : std::nullopt);
    }
    for (const QUuid& id : removed) {
        // The mirror image of a created node: a value before, none after.
        a.nodesAfter.insert(id, std::nullopt);
        a.nodesBefore.insert(id, makeNode(id));
    }
    return a;
}

TourStop withoutID(TourStop stop)
{
    // Expected stops are written with a null id, so the id has to be cleared before whole stops
    // can be compared with ==.
    stop.id = QUuid();
    return stop;
}

} // namespace

TEST(TourChangesTest, NothingLiveGivesNoStops)
{
    const Board board = makeBoard({note(1, QStringLiteral("残る"))});
    EXPECT_TRUE(TourPlan::changes({}, board).isEmpty());
    // Two ways to have nothing to visit: the first activity only removes nodes, even though note 1
    // is still on the board, and the second created note 3, which the board does not hold. Not
    // even the summary stop may remain.
    EXPECT_TRUE(TourPlan::changes({activity(sato, QStringLiteral("消した"), {}, {}, {uid(1), uid(2)}),
                                   activity(sato, QStringLiteral("消えた物"), {note(3, QStringLiteral("x"))})},
                                  board)
                    .isEmpty());
}

TEST(TourChangesTest, CreatedFrameWithNotesAndAChangedItem)
{
    const BoardNode frame = frameNode(1, QStringLiteral("設計"), {0, 100, 400, 300});
    QList<BoardNode> inside;
    // These notes are created along with their parent frame, so the stop reports one placed item,
    // not four.
    for (unsigned i = 0; i < 3; ++i)
        inside.append(note(10 + i, QStringLiteral("中"), {10, 110, 50, 50}, frame.id));
    const BoardNode changedNote = note(2, QStringLiteral("一行目\n二行目"), {500, 0, 100, 80});
    const Board board = makeBoard(QList<BoardNode>{frame, changedNote} + inside);

    const QList<TourStop> stops = TourPlan::changes(
        {activity(agent, QStringLiteral("枠を作った"), QList<BoardNode>{frame, changedNote} + inside, {changedNote.id})}, board);
    ASSERT_EQ(stops.size(), 2);
    const QString body = QStringLiteral("Claude が1 件を置き、1 件を変えました。");
    // The changed note leads because its top edge is at 0 and the frame's at 100; it is also the
    // stop's focus. Each beat's last value is where its phrase begins in the body, as a fraction
    // of the length: the body has 25 characters, "1 件を置き" starts at index 8 and "1 件を変え" at index
    // 15.
    const TourStop expected{{}, TourStop::Kind::place, {changedNote.id, frame.id}, changedNote.id, {},
                            QStringLiteral("枠を作った"), body, {},
                            {QStringLiteral("変えた：付箋「一行目 二行目」"), QStringLiteral("置いた：フレーム「設計」")},
                            {{0, QStringLiteral("1 件を置き"), TourBeat::Gesture::point, {frame.id}, {}, 8.0 / 25},
                             {0, QStringLiteral("1 件を変え"), TourBeat::Gesture::point, {changedNote.id}, {}, 15.0 / 25}}};
    EXPECT_EQ(withoutID(stops[0]), expected);
    EXPECT_EQ(withoutID(stops[1]),
              (TourStop{{}, TourStop::Kind::summary, {}, {}, {}, QStringLiteral("まとめ"),
                        QStringLiteral("Claude が 1 か所で作業しました。気になる所は、下の帯から戻って見られます。"), {},
                        {QStringLiteral("置いた物 1"), QStringLiteral("変えた物 1")}, {}}));
}

TEST(TourChangesTest, SevenItemsAndDescriptions)
{
    QList<BoardNode> nodes;
    // The integer division i / 2 puts the nodes in pairs on one top edge, while x falls as i
    // grows. Ids 1 and 2 share y 0 with x 100 and 99, so 2 comes before 1.
    for (unsigned i = 0; i < 7; ++i)
        nodes.append(note(1 + i, QString(i == 0 ? 40 : 36, QChar(u'あ' + i)), {double(100 - i), double(i / 2 * 100), 10, 10}));
    nodes[6] = makeNode(uid(7), NodeKind::shape, {}, {0, 300, 10, 10});
    nodes.append(entityNode(20, QStringLiteral("users"), "[]", {0, 500, 10, 10}));
    const Board board = makeBoard(nodes);
    const QList<TourStop> stops = TourPlan::changes({activity(sato, QStringLiteral("並べた"), nodes)}, board);
    ASSERT_EQ(stops.size(), 2);
    const TourStop& stop = stops[0];
    // Top edge first, then left edge.
    EXPECT_EQ(stop.targets, (QList<QUuid>{uid(2), uid(1), uid(4), uid(3), uid(6), uid(5), uid(7), uid(20)}));
    // Five items are named and the other three of eight are counted. Text of 36 characters stays
    // whole; the 40 characters of note 1 are cut to 36 plus an ellipsis.
    EXPECT_EQ(stop.points, (QStringList{QStringLiteral("置いた：付箋「") + QString(36, QChar(u'あ' + 1)) + QStringLiteral("」"),
                                        QStringLiteral("置いた：付箋「") + QString(36, u'あ') + QStringLiteral("…」"),
                                        QStringLiteral("置いた：付箋「") + QString(36, QChar(u'あ' + 3)) + QStringLiteral("」"),
                                        QStringLiteral("置いた：付箋「") + QString(36, QChar(u'あ' + 2)) + QStringLiteral("」"),
                                        QStringLiteral("置いた：付箋「") + QString(36, QChar(u'あ' + 5)) + QStringLiteral("」"), QStringLiteral("ほか 3 件")}));
    EXPECT_EQ(stop.body, QStringLiteral("佐藤 が8 件を置きました。"));
    ASSERT_EQ(stop.beats.size(), 1);
    EXPECT_EQ(stop.beats[0].gesture, TourBeat::Gesture::count);
    // The beat holds only the first six targets, though the stop keeps all eight.
    EXPECT_EQ(stop.beats[0].targets, stop.targets.mid(0, 6));
}

TEST(TourChangesTest, FifteenActivitiesAndTheirAuthors)
{
    QList<BoardNode> nodes;
    QList<Activity> activities;
    const Author others[] = {sato, agent, Author::human(QStringLiteral("鈴木")), Author::agent(uid(0xA6F), QStringLiteral("Claude"))};
    for (unsigned i = 0; i < 15; ++i) {
        nodes.append(note(1 + i, QStringLiteral("n"), {0, double(i) * 100, 10, 10}));
        activities.append(activity(others[i % 4], QString::number(i), {nodes.last()}, i % 2 ? QList<QUuid>{nodes.last().id} : QList<QUuid>{}));
    }
    // Placed first so that a stop made for a removal would push the others back, and stops[10]
    // would then be titled "9".
    activities.prepend(activity(Author::human(QStringLiteral("阿部")), QStringLiteral("消した"), {}, {}, {uid(99)}));
    const QList<TourStop> stops = TourPlan::changes(activities, makeBoard(nodes));
    // Eleven activity stops plus the summary; activities 11 to 14 get none.
    ASSERT_EQ(stops.size(), 12);
    EXPECT_EQ(stops[10].title, QStringLiteral("10"));
    const TourStop& summary = stops.last();
    EXPECT_EQ(summary.kind, TourStop::Kind::summary);
    // Every author once, in string order, also those whose records made no stop.
    EXPECT_EQ(summary.body, QStringLiteral("Claude・佐藤・鈴木・阿部 が 11 か所で作業しました。気になる所は、下の帯から戻って見られます。"));
    // Only the eleven stops are counted: even numbers 0 to 10 placed a note (6), odd numbers 1 to
    // 9 changed one (5).
    EXPECT_EQ(summary.points, (QStringList{QStringLiteral("置いた物 6"), QStringLiteral("変えた物 5")}));
}

} // namespace tour_changes_tests
