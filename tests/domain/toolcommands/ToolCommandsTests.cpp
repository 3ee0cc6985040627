// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "domain/toolcommands/ToolCommands.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tool_commands_tests {

using namespace wexly;
using namespace wexly::BoardTools;
using wexly::test::makeBoard;
using wexly::test::makeEdge;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// The author passed with each list of lines. A new line carries it, while a changed line keeps the
// author it had.
const Author agent = Author::agent(uid(0xAAAA), QStringLiteral("AI"));

// The text must be valid JSON, as the result is dereferenced unchecked.
JSONValue json(const char* text) { return *JSONValue::parse(QByteArrayView(text)); }

// The full spelling of an id, which fullID accepts; its first eight characters alone are refused.
QString idText(unsigned n) { return uuidString(uid(n)); }

// Fills "#1", "#2" ... with the ids uid(1), uid(2) ...
JSONArray itemsWith(QString text)
{
    // The replacement is purely textual and knows nothing of JSON. Only "#1" to "#9" can be used:
    // "#10" would become the id of 1 followed by a 0, and a colour that starts with a digit from 1
    // to 9 would be broken up. "#00ff00" and "#ff0000" pass through untouched.
    for (unsigned n = 9; n >= 1; --n)
        text.replace(QStringLiteral("#%1").arg(n), idText(n));
    return JSONValue::parse(text)->array();
}

// The title is what refusals quote as the entity's name. The columns are JSON text with a "name"
// and an optional "key", where "pk" marks the column that a line can fall back on.
BoardNode entity(unsigned n, const char* title, const char* columns)
{
    BoardNode node = makeNode(uid(n), NodeKind::entity);
    node.props.insert(QStringLiteral("title"), JSONValue(title));
    node.props.insert(QStringLiteral("columns"), json(columns));
    return node;
}

// Works for the two commands that carry a line. For any other command std::get throws, which fails
// the test. The reference points into the command, so the result holding it must outlive it.
const BoardEdge& edgeOf(const BoardCommand& command)
{
    if (const auto* connect = std::get_if<BoardCommand::Connect>(&command.value))
        return connect->edge;
    return std::get<BoardCommand::UpdateEdge>(command.value).edge;
}

// Uses fullID as the resolver, so "from" and "to" have to be complete ids; KeysOfTheCallWinOverIds
// passes a resolver of its own.
Expected<EdgeCommands, MoveError> edges(const JSONArray& list, const Board& board)
{
    return edgeCommands(list, board, agent, fullID);
}

// Empty on success, so a list that is wrongly accepted shows up as a mismatch with the expected
// message.
QString message(const Expected<EdgeCommands, MoveError>& result)
{
    return result ? QString() : result.error().message;
}

} // namespace

// One bad item refuses the whole list: in the last case the first item is fine, and there are
// still no commands.
TEST(EdgeCommands, RefusalsNameTheFirstBadItem)
{
    const Board board = makeBoard({makeNode(uid(1)), makeNode(uid(2)),
                                   entity(3, "注文", R"([{"name":"id","key":"pk"},{"name":"user_id"}])"),
                                   entity(4, "顧客", R"([{"name":"id","key":"pk"},{"name":"name"}])")});
    // The order of checks shows in items with several faults. A bad colour is reported before
    // "wavy" and "up", a bad dash before the arrow, and "total" in from_column before "nope" in
    // to_column. The colour is trimmed before it is read and quoted, but " end" keeps its space
    // and is refused; "Dashed" fails on its capital. Ends that can't be resolved are quoted as
    // given, or as empty when the item is no object.
    const struct {
        QString items;
        QString message;
    } cases[] = {
        {QStringLiteral(R"([{"from":"%1","to":"#2"}])").arg(idText(1).left(8)),
         QStringLiteral("from / to が不正です（") + idText(1).left(8) + QStringLiteral(" → ") + idText(2) + QStringLiteral("）")},
        {QStringLiteral(R"([7])"), QStringLiteral("from / to が不正です（ → ）")},
        {QStringLiteral(R"([{"from":"#1","to":"#2","color":" #abcde ","dash":"wavy","arrow":"up"}])"),
         QStringLiteral("線の色が読めません：#abcde（#RRGGBB・rgba()・var(--ink) など）")},
        {QStringLiteral(R"([{"from":"#1","to":"#2","dash":"Dashed","arrow":"up"}])"),
         QStringLiteral("線の描き方が読めません：Dashed（solid・dashed・dotted）")},
        {QStringLiteral(R"([{"from":"#1","to":"#2","arrow":" end"}])"),
         QStringLiteral("矢印が読めません： end（none・end・start・both）")},
        {QStringLiteral(R"([{"from":"#1","to":"#2"},{"from":"#3","to":"#4","from_column":"total","to_column":"nope"}])"),
         QStringLiteral("「注文」に列 total がありません（列：id, user_id）")},
    };
    for (const auto& row : cases)
        EXPECT_EQ(message(edges(itemsWith(row.items), board)), row.message) << row.items.toStdString();
}

// Unusable values are treated in two ways: a bad width, route or kind falls back quietly, whereas
// a bad colour, dash or arrow refuses the list as in the test before.
TEST(EdgeCommands, NewLinesTakeTheItemsValuesAndClampTheWidth)
{
    const Board board = makeBoard({makeNode(uid(1)), makeNode(uid(2))});
    // The width is held between 0.5 and 12, so 0 becomes 0.5 and 100 becomes 12. Numeric text
    // counts, while true and "inf" leave the width unset. The strings go into the item as raw
    // JSON, which is why the text values bring their own quotes.
    const struct {
        const char* width;
        std::optional<double> stored;
    } widths[] = {{"0", 0.5}, {"0.5", 0.5}, {"100", 12}, {"\"3\"", 3}, {"true", std::nullopt}, {"\"inf\"", std::nullopt}};
    for (const auto& row : widths) {
        const auto result = edges(itemsWith(QStringLiteral(R"([{"from":"#1","to":"#2","width":%1}])").arg(row.width)), board);
        ASSERT_TRUE(result) << row.width;
        EXPECT_EQ(edgeOf(result->commands[0]).width, row.stored) << row.width;
    }
    // Both items join the same two nodes in the same direction. The second has an unknown kind,
    // which becomes relation, and so makes a line of its own beside the flow.
    const auto result = edges(itemsWith(QStringLiteral(
                                  R"([{"from":"#1","to":"#2","kind":"flow","label":"","route":"zigzag","from_side":"top",
                                       "color":" #ff0000 ","dash":"dotted","arrow":"both","from_end":"many","from_column":"x"},
                                      {"from":"#1","to":"#2","kind":"odd"}])")),
                              board);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->commands.size(), 2);
    const BoardEdge& edge = edgeOf(result->commands[0]);
    EXPECT_TRUE(std::holds_alternative<BoardCommand::Connect>(result->commands[0].value));
    EXPECT_EQ(edge.kind, EdgeKind::flow);
    EXPECT_EQ(edge.label, QString());
    EXPECT_FALSE(edge.route);
    EXPECT_EQ(edge.fromSide, EdgeSide::top);
    EXPECT_EQ(edge.color, QStringLiteral("#ff0000"));
    EXPECT_EQ(edge.dash, EdgeDash::dotted);
    EXPECT_EQ(edge.arrow, EdgeArrow::both);
    EXPECT_EQ(edge.fromEnd, Cardinality::many); // kept off entities too
    EXPECT_FALSE(edge.fromColumn);              // columns only between entities
    EXPECT_EQ(edge.author, agent);
    EXPECT_EQ(edgeOf(result->commands[1]).kind, EdgeKind::relation);
    EXPECT_NE(edgeOf(result->commands[0]).id, edgeOf(result->commands[1]).id);
    // Both ends are listed for each item in order, and repeats are kept.
    EXPECT_EQ(result->touched, (QList<QUuid>{uid(1), uid(2), uid(1), uid(2)}));
}

// A line matches when its from, to and kind are the same. It is then updated under its own id, and
// fields the item leaves out keep their values.
TEST(EdgeCommands, MatchingLinesChangeOnlyWhatTheItemGives)
{
    Board board = makeBoard({makeNode(uid(1)), makeNode(uid(2))});
    BoardEdge existing = makeEdge(uid(50), uid(1), uid(2), EdgeKind::flow);
    existing.color = QStringLiteral("#00ff00");
    existing.label = QStringLiteral("旧");
    board.edges = {existing};
    // A blank colour or "default", with spaces around it or not, takes the colour off, which
    // differs from leaving the field out: the third case keeps "#00ff00". The last item repeats
    // the label and colour that are there and its dash is no text, so nothing changes and no
    // command is made; its expected colour and label are not looked at.
    const struct {
        const char* item;
        std::optional<QString> color;
        std::optional<QString> label;
        bool command;
    } cases[] = {
        {R"({"from":"#1","to":"#2","kind":"flow","color":"  default "})", std::nullopt, QStringLiteral("旧"), true},
        {R"({"from":"#1","to":"#2","kind":"flow","color":""})", std::nullopt, QStringLiteral("旧"), true},
        {R"({"from":"#1","to":"#2","kind":"flow","label":"新"})", QStringLiteral("#00ff00"), QStringLiteral("新"), true},
        {R"({"from":"#1","to":"#2","kind":"flow","label":"旧","color":"#00ff00","dash":3})", {}, {}, false},
    };
    for (const auto& row : cases) {
        const auto result = edges(itemsWith(QStringLiteral("[%1]").arg(QString::fromUtf8(row.item))), board);
        ASSERT_TRUE(result) << row.item;
        // The ends are reported even when the item changes nothing and gives no command.
        EXPECT_EQ(result->touched, (QList<QUuid>{uid(1), uid(2)}));
        ASSERT_EQ(result->commands.size(), row.command ? 1 : 0) << row.item;
        if (!row.command)
            continue;
        ASSERT_TRUE(std::holds_alternative<BoardCommand::UpdateEdge>(result->commands[0].value));
        const BoardEdge& edge = edgeOf(result->commands[0]);
        EXPECT_EQ(edge.id, existing.id);
        EXPECT_EQ(edge.author, existing.author);
        EXPECT_EQ(edge.color, row.color) << row.item;
        EXPECT_EQ(edge.label, row.label) << row.item;
    }
    // The other direction and another kind are new lines.
    for (const char* item : {R"([{"from":"#2","to":"#1","kind":"flow"}])", R"([{"from":"#1","to":"#2"}])"}) {
        const auto result = edges(itemsWith(QString::fromUtf8(item)), board);
        ASSERT_TRUE(result);
        EXPECT_TRUE(std::holds_alternative<BoardCommand::Connect>(result->commands.value(0).value)) << item;
    }
}

// Between entities a line can name columns. If only from_column is given, the other side takes its
// primary key, wherever that stands: "id" is the second column of 顧客. That line also gets ends,
// zero or many on the from side and one on the to side.
TEST(EdgeCommands, LinesBetweenEntitiesGetKeysAndEnds)
{
    Board board = makeBoard({entity(3, "注文", R"([{"name":"id","key":"pk"},{"name":"user_id"}])"),
                             entity(4, "顧客", R"([{"name":"code"},{"name":"id","key":"pk"}])"), makeNode(uid(5))});
    auto result = edges(itemsWith(QStringLiteral(R"([{"from":"#3","to":"#4","from_column":"user_id"},
                                                     {"from":"#3","to":"#4","to_end":"zero_or_one"},
                                                     {"from":"#5","to":"#4","from_column":"nope","from_end":"one"}])")),
                        board);
    ASSERT_TRUE(result) << message(result).toStdString();
    // A copy, because it is put on the board and result is assigned again below. second and third
    // refer into result and can't be used after that.
    const BoardEdge first = edgeOf(result->commands[0]);
    EXPECT_EQ(first.fromColumn, QStringLiteral("user_id"));
    EXPECT_EQ(first.toColumn, QStringLiteral("id"));
    EXPECT_EQ(first.fromEnd, Cardinality::zeroOrMany);
    EXPECT_EQ(first.toEnd, Cardinality::one);
    const BoardEdge& second = edgeOf(result->commands[1]);
    // Without a column an end that isn't given stays unset; giving one end doesn't fill in the
    // other.
    EXPECT_FALSE(second.fromEnd);
    EXPECT_EQ(second.toEnd, Cardinality::zeroOrOne);
    const BoardEdge& third = edgeOf(result->commands[2]);
    // Node 5 is no entity, so the unknown column "nope" is ignored here instead of refusing the
    // list. The end is kept.
    EXPECT_FALSE(third.fromColumn);
    EXPECT_EQ(third.fromEnd, Cardinality::one);

    // An existing line matches by its from column when the item names one.
    board.edges = {first};
    // The board's line starts at "user_id". Naming "id" therefore makes a new line, though nodes
    // and kind are the same, and naming "user_id" updates the old one. That update changes only
    // the from end; the to end stays one.
    result = edges(itemsWith(QStringLiteral(R"([{"from":"#3","to":"#4","from_column":"id"},
                                                {"from":"#3","to":"#4","from_column":"user_id","from_end":"one"}])")),
                   board);
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::holds_alternative<BoardCommand::Connect>(result->commands[0].value));
    ASSERT_TRUE(std::holds_alternative<BoardCommand::UpdateEdge>(result->commands[1].value));
    EXPECT_EQ(edgeOf(result->commands[1]).fromEnd, Cardinality::one);
    EXPECT_EQ(edgeOf(result->commands[1]).toEnd, Cardinality::one);
}

TEST(EdgeCommands, KeysOfTheCallWinOverIds)
{
    const Board board = makeBoard({makeNode(uid(1)), makeNode(uid(2)), makeNode(uid(3))});
    const QString spelled = idText(1);
    // A call may name things by keys of its own, and the resolver decides what a text means. Here
    // the text of id 1 is also a key for node 3. The line must start at 3, so edgeCommands has to
    // take the resolver's answer and not read the text as an id first.
    const EndResolver resolver = [&](const QString& text) -> std::optional<QUuid> {
        if (text == spelled)
            return uid(3); // a key that happens to spell another id
        return fullID(text);
    };
    const auto result = edgeCommands(itemsWith(QStringLiteral(R"([{"from":"#1","to":"#2"}])")), board, agent, resolver);
    ASSERT_TRUE(result);
    EXPECT_EQ(edgeOf(result->commands[0]).from, uid(3));
    // An empty list is a success with no commands, not a refusal.
    EXPECT_TRUE(edgeCommands({}, board, agent, resolver)->commands.isEmpty());
}

// A move is expressed as a position: the node gets a corner just beside a sibling, and the index
// counts siblings in reading order.
TEST(MoveCommands, PlacesInReadingOrderAndRefusesBadTargets)
{
    BoardNode deck = makeFrame(uid(10), std::nullopt, {100, 100, 1000, 300});
    deck.props.insert(QStringLiteral("padding"), JSONValue(20));
    BoardNode empty = makeFrame(uid(20), std::nullopt, {100, 600, 400, 300});
    empty.props.insert(QStringLiteral("padding"), JSONValue(20));
    BoardNode moving = makeFrame(uid(30), std::nullopt, {2000, 2000, 200, 200});
    BoardNode pinned = makeFrame(uid(40), std::nullopt, {3000, 0, 200, 200});
    pinned.pinned = true;
    // The notes in frame 10 are listed at x 400, 120 and 260, so their order on the board differs
    // from the reading order 120, 260, 400. Frame 30 holds a note and a frame that has a note of
    // its own, which gives contents on two levels.
    const Board board = makeBoard({deck, makeNode(uid(11), NodeKind::note, uid(10), {400, 120, 100, 80}),
                                   makeNode(uid(12), NodeKind::note, uid(10), {120, 120, 100, 80}),
                                   makeNode(uid(13), NodeKind::note, uid(10), {260, 120, 100, 80}), empty, moving,
                                   makeNode(uid(31), NodeKind::note, uid(30), {2010, 2010, 50, 50}),
                                   makeFrame(uid(32), uid(30), {2050, 2050, 100, 100}),
                                   makeNode(uid(33), NodeKind::note, uid(32), {2060, 2060, 10, 10}), pinned,
                                   makeNode(uid(50))});
    // Index 0 lands one unit left of the first sibling, 120 - 1 = 119. Index 1 lands one unit
    // right of the sibling before it, 120 + 1 = 121, and so ahead of the one at 260. A negative
    // index counts as 0; one that is too large, or none at all, goes past the last sibling, 400 +
    // 1 = 401.
    const struct {
        std::optional<qint64> index;
        Point corner;
    } places[] = {{-3, {119, 120}}, {0, {119, 120}}, {1, {121, 120}}, {99, {401, 120}}, {std::nullopt, {401, 120}}};
    for (const auto& row : places) {
        const auto result = moveCommands(uid(50), uid(10), row.index, board);
        ASSERT_TRUE(result);
        const auto& update = std::get<BoardCommand::Update>(result->first().value);
        // -99 only labels the row without an index in a failure message; it isn't among the
        // indexes tried.
        EXPECT_EQ(update.frame->origin, row.corner) << row.index.value_or(-99);
        EXPECT_EQ(update.frame->size, (Size{100, 80}));
        EXPECT_EQ(update.parent, std::optional<std::optional<QUuid>>(uid(10)));
    }
    // Already inside: left out of its siblings, so index 0 is first.
    const auto within = moveCommands(uid(11), uid(10), 0, board);
    ASSERT_TRUE(within);
    EXPECT_EQ(std::get<BoardCommand::Update>(within->first().value).frame->origin, (Point{119, 120}));

    // Into an empty frame: its padding; the contents travel along.
    const auto result = moveCommands(uid(30), uid(20), std::nullopt, board);
    ASSERT_TRUE(result);
    EXPECT_EQ(std::get<BoardCommand::Update>(result->first().value).frame->origin, (Point{120, 620}));
    // One command for the frame itself, which comes first, and one for each of 31, 32 and 33, the
    // last of them two levels down.
    ASSERT_EQ(result->size(), 4);
    for (qsizetype i = 1; i < result->size(); ++i) {
        const auto& shifted = std::get<BoardCommand::Update>(result->at(i).value);
        const BoardNode* before = board.node(shifted.id);
        // Contents have absolute positions and need the same shift as their frame, -1880 across
        // and -1380 down: the note at 2010, 2010 goes to 130, 630.
        EXPECT_EQ(shifted.frame->origin.x - before->frame.origin.x, 120 - 2000);
        EXPECT_EQ(shifted.frame->origin.y - before->frame.origin.y, 620 - 2000);
    }

    // A parent that doesn't exist gets the same message as one that is no frame. A frame can't go
    // into itself or into a frame it contains, which would close a loop of parents. The last row
    // is refused for the pin alone, as 40 is otherwise an ordinary frame.
    const struct {
        QUuid id, into;
        QString message;
    } refusals[] = {
        {uid(99), uid(10), idText(99) + QStringLiteral(" が見つかりません")},
        {uid(50), uid(11), QStringLiteral("parent がフレームではありません")},
        {uid(50), uid(98), QStringLiteral("parent がフレームではありません")},
        {uid(30), uid(32), QStringLiteral("自分の中には入れられません")},
        {uid(30), uid(30), QStringLiteral("自分の中には入れられません")},
        {uid(50), uid(40), QStringLiteral("移す先のフレームは固定されています（人が固定した。触らない）")},
    };
    for (const auto& row : refusals) {
        const auto refused = moveCommands(row.id, row.into, std::nullopt, board);
        ASSERT_FALSE(refused) << row.message.toStdString();
        EXPECT_EQ(refused.error().message, row.message);
    }
}

// Position, size and fit from one item end up in a single Update for the node, followed by updates
// for the contents it carries along.
TEST(GeometryCommands, WordsBecomeOneResizeAndTheContentsFollow)
{
    BoardNode frame = makeFrame(uid(1), std::nullopt, {0, 0, 400, 300});
    BoardNode question = makeNode(uid(3), NodeKind::question, std::nullopt, {0, 500, 200, 100});
    BoardNode grid = makeFrame(uid(4), std::nullopt, {1000, 0, 300, 300});
    grid.props.insert(QStringLiteral("layout"), JSONValue("grid"));
    BoardNode lanes = makeFrame(uid(5), std::nullopt, {2000, 0, 300, 300});
    lanes.props.insert(QStringLiteral("mode"), JSONValue("swimlane"));
    lanes.props.insert(QStringLiteral("layout"), JSONValue("lanes"));
    BoardNode card = makeFrame(uid(6), std::nullopt, {3000, 0, 300, 300});
    card.props.insert(QStringLiteral("preset"), JSONValue("card"));
    const Board board = makeBoard({frame, makeNode(uid(2), NodeKind::note, uid(1), {100, 100, 100, 80}), question,
                                   grid, lanes, card, makeNode(uid(7))});

    // Needs a list that isn't empty and starts with an Update that sets a frame, so the result is
    // asserted before each use.
    const auto rectOf = [](const QList<BoardCommand>& commands) {
        return *std::get<BoardCommand::Update>(commands.first().value).frame;
    };
    // An item that changes nothing succeeds with an empty list. Sizes of zero or less and numbers
    // that aren't finite are passed over, not refused.
    for (const char* nothing : {R"({})", R"({"fit":false})", R"({"w":0,"h":-5})", R"({"x":"inf","w":"nan"})"}) {
        const auto result = geometryCommands(board.nodes[6], json(nothing), board, {});
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->isEmpty()) << nothing;
    }
    // The last argument is an origin that is added to the given position: 1000 + 120 = 1120. The
    // unusable width doesn't stop the x beside it from being applied. nodes[6] is node 7, the
    // seventh in the list given to makeBoard.
    auto result = geometryCommands(board.nodes[6], json(R"({"x":"120","w":0})"), board, {1000, 0});
    ASSERT_TRUE(result);
    EXPECT_EQ(rectOf(*result).origin, (Point{1120, 0}));
    // A question takes the new width but not the height, which stays 100.
    result = geometryCommands(*board.node(uid(3)), json(R"({"w":300,"h":400})"), board, {});
    ASSERT_TRUE(result);
    EXPECT_EQ(rectOf(*result).size, (Size{300, 100}));

    // Fit with x: the fitted frame moves to x, its child by the same offset.
    result = geometryCommands(frame, json(R"({"fit":true,"x":500})"), board, {});
    ASSERT_TRUE(result);
    // The given x wins over the left edge that fitting would choose, while the fitted width stays.
    // The child must be moved by the full offset, otherwise it would be left outside its frame.
    const Rect fitted = rectOf(*result);
    EXPECT_EQ(fitted.origin.x, 500);
    EXPECT_LT(fitted.width(), 400);
    ASSERT_EQ(result->size(), 2);
    const auto& child = std::get<BoardCommand::Update>(result->at(1).value);
    EXPECT_EQ(child.id, uid(2));
    EXPECT_GT(child.frame->origin.x, 500);

    // Node 6 is a frame by kind, but its card preset has it refused just like the plain note 7.
    // Nodes 4 and 5 get the other message because their layout or mode already sizes them by their
    // contents.
    const struct {
        QUuid id;
        const char* message;
    } refusals[] = {
        {uid(7), "fit はフレームにだけ使えます"},
        {uid(6), "fit はフレームにだけ使えます"},
        {uid(4), "並べ方・モードのフレームは中身で大きさが決まります（fit は要らない）"},
        {uid(5), "並べ方・モードのフレームは中身で大きさが決まります（fit は要らない）"},
    };
    for (const auto& row : refusals) {
        const auto refused = geometryCommands(*board.node(row.id), json(R"({"fit":true})"), board, {});
        ASSERT_FALSE(refused) << row.message;
        EXPECT_EQ(refused.error().message, QString::fromUtf8(row.message));
    }
}

// The rules are those of table rows and columns: fractions are cut towards zero, numeric text is
// accepted without spaces, and true, null and values beyond a qint64 give nothing.
TEST(ToolNumbers, OnlyFiniteWholeNumbersInRange)
{
    const struct {
        const char* value;
        std::optional<qint64> whole;
    } cases[] = {{"2", 2},           {"\"2\"", 2},       {"2.9", 2},       {"-2.5", -2},   {"true", std::nullopt},
                 {"\" 2\"", std::nullopt}, {"\"inf\"", std::nullopt}, {"\"nan\"", std::nullopt}, {"1e300", std::nullopt},
                 {"null", std::nullopt}};
    for (const auto& row : cases) {
        // A named value is needed because wholeNumber takes a pointer.
        const JSONValue value = json(row.value);
        EXPECT_EQ(wholeNumber(&value), row.whole) << row.value;
    }
    EXPECT_EQ(fullID(idText(1)), uid(1));
    // QUuid would read the form in braces as well, so fullID has to be stricter than a plain
    // parse.
    EXPECT_FALSE(fullID(QStringLiteral("{") + idText(1) + QStringLiteral("}")));
    EXPECT_FALSE(fullID(idText(1).left(8)));
}

// The aspects come in a fixed order (name or text, arrangement, position, size, contents) whatever
// the order of the keys, and each is named once for all items together.
TEST(ChangeText, NamesTheAspectsInTheirOrder)
{
    BoardNode first = makeNode(uid(1));
    first.props.insert(QStringLiteral("text"), JSONValue("買い物"));
    BoardNode second = makeNode(uid(2));
    second.props.insert(QStringLiteral("text"), JSONValue("洗濯"));
    BoardNode third = makeNode(uid(3));
    third.props.insert(QStringLiteral("text"), JSONValue("掃除"));
    const Board board = makeBoard({first, second, third});
    // In the second case "w" stands before "x", yet position is named before size, and "color"
    // falls under contents. "fit" counts as size, "index" and "placement" as position, "steps" as
    // arrangement. The nodes come from the ids and not from the items: at most two are named and
    // the rest counted, so three ids give two titles and 1 more. Items without a known aspect
    // leave only the plain words for a change.
    const struct {
        const char* items;
        QList<QUuid> ids;
        const char* text;
    } cases[] = {
        {R"([{"props":{"text":"a"}}])", {uid(1)}, "「買い物」の名前・文を変える"},
        {R"([{"props":{"color":"blue","layout":"grid"},"w":3,"x":1}])", {uid(1)}, "「買い物」の並べ方、位置、大きさ、中身を変える"},
        {R"([{"fit":true},{"index":2}])", {uid(1), uid(2)}, "「買い物」「洗濯」の位置、大きさを変える"},
        {R"([{"placement":{}},{"props":{"title":"t","steps":"1|2"}}])", {uid(1)}, "「買い物」の名前・文、並べ方、位置を変える"},
        {R"([{"id":"x"}, 3, "y"])", {uid(1), uid(2), uid(3)}, "「買い物」「洗濯」ほか 1 件を変える"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changeText(json(c.items).array(), c.ids, board), QString::fromUtf8(c.text)) << c.items;
}

} // namespace tool_commands_tests
