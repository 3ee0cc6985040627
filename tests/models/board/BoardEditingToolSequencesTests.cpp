// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardFile.h"
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "services/tools/BoardTools.h"
#include "services/tools/FakeToolHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_editing_tool_sequences_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Nodes uid(1) to uid(9) give the tools varied ground: a free frame, a swimlane band, a deck
// holding a slide, a card, a table, an entity and loose or pinned notes. randomCall aims
// edit_table at uid(6), so the table has to keep that id.
Board startBoard()
{
    BoardNode free = makeFrame(uid(1), std::nullopt, {0, 0, 500, 400});
    free.props.insert(QStringLiteral("title"), JSONValue("自由"));
    BoardNode band = makeFrame(uid(2), std::nullopt, {700, 0, 700, 400});
    band.props.insert(QStringLiteral("title"), JSONValue("帯"));
    band.props.insert(QStringLiteral("mode"), JSONValue("swimlane"));
    band.props.insert(QStringLiteral("layout"), JSONValue("lanes"));
    band.props.insert(QStringLiteral("lanes"), JSONValue("A|B"));
    band.props.insert(QStringLiteral("steps"), JSONValue("1|2"));
    BoardNode deck = makeFrame(uid(3), std::nullopt, {0, 800, 1100, 650});
    deck.props.insert(QStringLiteral("title"), JSONValue("資料"));
    deck.props.insert(QStringLiteral("deck"), JSONValue(true));
    deck.props.insert(QStringLiteral("layout"), JSONValue("flow"));
    BoardNode slide = makeFrame(uid(4), uid(3), {32, 832, 960, 540});
    slide.props.insert(QStringLiteral("slide"), JSONValue("16:9"));
    slide.props.insert(QStringLiteral("title"), JSONValue("一枚目"));
    BoardNode card = makeFrame(uid(5), std::nullopt, {1600, 0, 300, 200});
    card.props.insert(QStringLiteral("preset"), JSONValue("card"));
    BoardNode table = makeNode(uid(6), NodeKind::table, uid(1), {20, 40, 300, 120});
    // The parsed literal is dereferenced at once, so an edit to it has to stay valid JSON.
    table.props.insert(QStringLiteral("columns"), *JSONValue::parse(QStringLiteral(R"(["a","b"])")));
    table.props.insert(QStringLiteral("rows"), *JSONValue::parse(QStringLiteral(R"([["1","2"]])")));
    BoardNode entity = makeNode(uid(7), NodeKind::entity, std::nullopt, {2000, 0, 200, 100});
    entity.props.insert(QStringLiteral("title"), JSONValue("顧客"));
    entity.props.insert(QStringLiteral("columns"), *JSONValue::parse(QStringLiteral(R"([{"name":"id","key":"pk"}])")));
    BoardNode pinned = makeNode(uid(8), NodeKind::note, uid(1), {20, 200, 100, 80});
    // The pinned note sits inside the free frame, so a call on frame uid(1) can also run into a
    // pinned node among its contents.
    pinned.pinned = true;
    return makeBoard({free, band, deck, slide, card, table, entity, pinned, makeNode(uid(9))});
}

// A random call of an editing tool, valid or not, naming nodes of the board and some that
// are not there.
std::pair<QString, QString> randomCall(std::mt19937& random, const Board& board)
{
    // The distribution includes both ends, hence n - 1: pick(6) gives 0 to 5. n must be at least
    // 1, or the range would be empty.
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const auto anyID = [&]() {
        // Testing for an empty board first keeps pick from being called with 0 further down.
        // Otherwise about one id in six is uid(900) to uid(902), which startBoard does not use.
        if (board.nodes.isEmpty() || pick(6) == 0)
            return uuidString(uid(900 + unsigned(pick(3))));
        return uuidString(board.nodes[pick(int(board.nodes.size()))].id);
    };
    // "box" and "Note" are kinds that create_nodes refuses, so a batch can fail at a late item
    // after earlier ones were good.
    const QStringList kinds{"note", "text", "frame", "shape", "table", "question", "box", "Note", "entity"};
    // These are spliced in as raw JSON, so "40" and "inf" arrive as texts and true as a boolean.
    // 1e300 is a finite number, but far outside the ±10000000 accepted for x, y, w and h.
    const QStringList numbers{"10", "\"40\"", "-5", "\"inf\"", "1e300", "true", "0"};
    const auto number = [&]() { return numbers[pick(int(numbers.size()))]; };
    switch (pick(7)) {
    case 0: {
        QStringList items;
        for (int i = 0, n = 1 + pick(4); i < n; ++i) {
            const QString kind = kinds[pick(int(kinds.size()))];
            // A frame needs a title, while the other kinds share one object with text, lane, shape
            // and columns, so that a missing property is not what refuses nearly everything.
            QString props = kind == u"frame" ? QStringLiteral(R"({"title":"t%1"%2})")
                                                  .arg(i)
                                                  .arg(pick(3) == 0 ? QStringLiteral(R"(,"slide":"16:9")") : QString())
                                             : QStringLiteral(R"({"text":"x","lane":"L%1","shape":"rect","columns":["c"]})").arg(pick(3));
            // The closing brace is left off until the item is appended, so that parent, x, y and
            // index can still be added. The key is k plus the position: k0, k1 and so on.
            QString item = QStringLiteral(R"({"kind":"%1","props":%2,"key":"k%3")").arg(kind, props).arg(i);
            // A parent of k0 names the first item of this same call; for the first item that is
            // its own key.
            if (pick(2))
                item += QStringLiteral(R"(,"parent":"%1")").arg(pick(3) == 0 ? QStringLiteral("k0") : anyID());
            if (pick(3) == 0)
                item += QStringLiteral(R"(,"x":%1,"y":%2)").arg(number(), number());
            if (pick(3) == 0)
                item += QStringLiteral(R"(,"index":%1)").arg(number());
            items.append(item + u'}');
        }
        QString text = QStringLiteral(R"({"items":[%1])").arg(items.join(u','));
        // k0 exists in the call because at least one item is made, so the far end decides whether
        // the edge can be drawn.
        if (pick(3) == 0)
            text += QStringLiteral(R"(,"edges":[{"from":"k0","to":"%1"}])").arg(anyID());
        // A dry run leaves the version alone, so the test counts it on the refused side.
        if (pick(5) == 0)
            text += QStringLiteral(R"(,"plan":true)");
        return {QStringLiteral("create_nodes"), text + u'}'};
    }
    case 1:
        // Two items share the call, so a bad second item has to keep the first one's change off
        // the board too. An unquoted null parent is drawn one time in three.
        return {QStringLiteral("update_nodes"),
                QStringLiteral(R"({"items":[{"id":"%1","x":%2,"w":%3,"props":{"title":"u","lane":"B"}},{"id":"%4","parent":%5,"index":%6}]})")
                    .arg(anyID(), number(), number(), anyID(),
                         pick(3) == 0 ? QStringLiteral("null") : u'"' + anyID() + u'"', number())};
    case 2:
        // The two ids are drawn independently and may be the same node, or a frame and something
        // inside it.
        return {QStringLiteral("delete_nodes"),
                QStringLiteral(R"({"ids":["%1","%2"],"keep_contents":%3})").arg(anyID(), anyID(), pick(2) ? "true" : "false")};
    case 3:
        return {QStringLiteral("connect_nodes"),
                QStringLiteral(R"({"edges":[{"from":"%1","to":"%2","kind":"flow","width":%3,"color":"%4"}]})")
                    .arg(anyID(), anyID(), number(), pick(4) == 0 ? QStringLiteral("#zz") : QStringLiteral("default"))};
    case 4:
        return {QStringLiteral("set_layout"),
                QStringLiteral(R"({"layout":"%1","target":"%2"})").arg(pick(2) ? "swimlane" : "free", anyID())};
    case 5: {
        // Each template holds exactly one %1, which lets a single number() fill whichever is
        // chosen. A new operation has to keep to that.
        const QStringList ops{
            R"({"op":"write","row":%1,"column":1,"values":[["w","v"],["x"]]})",
            R"({"op":"insert_rows","at":%1,"count":2})",
            R"({"op":"delete_columns","at":%1})",
            R"({"op":"merge","row":0,"column":0,"rows":%1,"columns":2})",
            R"({"op":"fill","row":%1,"column":0,"color":"blue"})",
            R"({"op":"width","column":0,"w":%1})",
            R"({"op":"move_row","from":%1,"to":0})",
        };
        QStringList chosen;
        for (int i = 0, n = 1 + pick(3); i < n; ++i)
            chosen.append(ops[pick(int(ops.size()))].arg(number()));
        // Two times in three this names the starting table. An earlier delete_nodes may have
        // removed it, and then the id points at nothing.
        return {QStringLiteral("edit_table"),
                QStringLiteral(R"({"id":"%1","ops":[%2]})").arg(pick(3) ? uuidString(uid(6)) : anyID(), chosen.join(u','))};
    }
    default:
        return {QStringLiteral("arrange_nodes"),
                QStringLiteral(R"({"ids":["%1","%2","%3"],"op":"%4","gap":%5})")
                    .arg(anyID(), anyID(), anyID(), pick(2) ? "left" : "row", number())};
    }
}

// Undo puts removed nodes back where it likes in the list; what counts is the content.
template <typename T>
QList<T> byID(QList<T> list)
{
    // Sorting by the id's text gives both lists one order, so == compares content. The list came
    // in by value, so the board keeps its own order.
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.id.toString() < b.id.toString(); });
    return list;
}

} // namespace

// Every call applies whole as one activity that restores to the board before it, or changes
// nothing at all; the board always writes and reads back.
TEST(BoardEditingToolSequences, EveryCallAppliesWholeOrNotAtAll)
{
    const Author agent = Author::agent(uid(0xAAAA), QStringLiteral("AI"));
    int applied = 0, refused = 0;
    // Twelve seeds of 25 steps make 300 calls. Within a seed the board carries over from step to
    // step, so later calls meet the results of earlier ones.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        test::FakeToolHost host;
        host.value = startBoard();
        for (int step = 0; step < 25; ++step) {
            // Drawing from the current board lets the ids include nodes that earlier steps
            // created.
            const auto [name, text] = randomCall(random, host.value);
            const std::optional<JSONValue> input = JSONValue::parse(text);
            // This checks the generator itself: a text that does not parse would say nothing about
            // the tools.
            ASSERT_TRUE(input) << text.toStdString();
            const Board before = host.value;
            const qsizetype activities = host.applied.size();
            const BoardTools::Outcome outcome = BoardTools::execute(name, *input, host, agent);
            // The trace holds the whole call, because a seed and step alone would need the earlier
            // steps replayed to find it.
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " +
                                      name.toStdString() + " " + text.toStdString() + " → " + outcome.result.toStdString();
            // The version decides the side, not isError: a dry run or an arrangement that is
            // already in place also lands here without being an error.
            if (host.value.version == before.version) {
                EXPECT_EQ(host.value, before) << where;
                EXPECT_EQ(host.applied.size(), activities) << where;
                EXPECT_FALSE(outcome.activityID) << where;
                ++refused;
            } else {
                // These two are ASSERTs because the checks below read the last activity, which
                // must belong to this call.
                ASSERT_EQ(host.value.version, before.version + 1) << where;
                ASSERT_EQ(host.applied.size(), activities + 1) << where;
                EXPECT_FALSE(outcome.isError) << where;
                EXPECT_EQ(outcome.activityID, host.applied.last().id) << where;
                EXPECT_EQ(host.applied.last().author, agent) << where;
                // The restore runs on a copy, so the sequence goes on from the changed board.
                Board undone = host.value;
                const Activity& activity = host.applied.last();
                undone.restore(activity.nodesBefore, activity.edgesBefore, activity.databasesBefore);
                // The three lists are compared one by one instead of the whole boards, which
                // leaves the version out of the comparison.
                EXPECT_TRUE(byID<BoardNode>(undone.nodes) == byID<BoardNode>(before.nodes)) << where;
                EXPECT_TRUE(byID(undone.edges) == byID(before.edges)) << where;
                EXPECT_TRUE(byID(undone.databases) == byID(before.databases)) << where;
                ++applied;
            }
            // This stands outside the branch, so the round trip is tried after refused calls as
            // well.
            const auto written = boardFileText(host.value);
            ASSERT_TRUE(written) << where;
            ASSERT_TRUE(readBoard(QByteArrayView(*written))) << where;
        }
    }
    // The sequences exercise both sides of the rule.
    EXPECT_GT(applied, 30);
    // Without these floors the test would still pass if the generator drifted until one of the
    // branches was hardly reached.
    EXPECT_GT(refused, 30);
}

} // namespace board_editing_tool_sequences_tests
