// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/slides/BoardSlides.h"
#include "domain/layout/LayoutEngine.h"
#include "services/tools/BoardTools.h"
#include "services/tools/FakeToolHost.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_editing_tools_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeEdge;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// The shared author for the calls in these tests. create_nodes treats a question differently when
// a person asks it, so one test passes Author::human instead.
const Author agent = Author::agent(uid(0xAAAA), QStringLiteral("AI"));

// Gives the full id text that the tools accept. Several tests cut it with left(8) to show that a
// shortened id is not resolved.
QString idText(unsigned n) { return uuidString(uid(n)); }

// "#1" ... "#9" stand for uid(1) ... uid(9) in a JSON text.
JSONValue input(QString text)
{
    // The replacement looks at one digit: "#12" would turn into the text of uid(1) followed by a
    // 2. Ids above 9 therefore have to be written with idText. The unsigned counter stops at 0,
    // before it could wrap round.
    for (unsigned n = 9; n >= 1; --n)
        text.replace(QStringLiteral("#%1").arg(n), idText(n));
    // The text has to be valid JSON, since the parsed value is dereferenced directly.
    return *JSONValue::parse(text);
}

// Some outcomes are plain sentences, such as refusals and the set_layout report. Those give an
// empty object here, so a test should assert success before it reads members through find.
JSONObject resultObject(const BoardTools::Outcome& outcome)
{
    const std::optional<JSONValue> parsed = JSONValue::parse(outcome.result);
    return parsed && parsed->isObject() ? parsed->object() : JSONObject();
}

// Takes the node by value and returns the changed copy, so calls can be nested inside a makeBoard
// list.
BoardNode titled(BoardNode node, const char* title)
{
    node.props.insert(QStringLiteral("title"), JSONValue(title));
    return node;
}

// Like titled, works on a copy. The flag is set on this node alone; tests that need a pinned
// subtree rely on the tools to look at the parents.
BoardNode pinned(BoardNode node)
{
    node.pinned = true;
    return node;
}

// A call that refuses leaves the board as it was: same value, same version.
void expectRefused(test::FakeToolHost& host, const char* tool, const QString& text, const QString& message,
                   int errorRows = 0)
{
    // The copy is taken before the call and compared as a whole afterwards, so a partly applied
    // batch shows up even when the message is right. errorRows is the number of action rows
    // expected: 0 in the plain argument refusals, 1 where a stale version or a missing line end is
    // reported.
    const Board before = host.value;
    const BoardTools::Outcome outcome = BoardTools::execute(QString::fromUtf8(tool), input(text), host, agent);
    EXPECT_TRUE(outcome.isError) << tool << " " << text.toStdString();
    EXPECT_EQ(outcome.result, message) << tool << " " << text.toStdString() << "\n" << outcome.result.toStdString();
    EXPECT_EQ(outcome.actions.size(), errorRows) << tool << " " << text.toStdString();
    if (errorRows) {
        // A refusal that shows a row must show it as an error, not as an edit that went through.
        EXPECT_EQ(outcome.actions.first().kind, ActionRow::Kind::error);
    }
    EXPECT_FALSE(outcome.activityID);
    EXPECT_EQ(host.value, before) << tool << " " << text.toStdString();
}

} // namespace

// Goes through the refusals from the simplest to the deepest: no usable id, a pinned node named
// directly, a pinned node found inside a frame, and a stale version. One host serves them all,
// which works because expectRefused proves that the board is unchanged after each.
TEST(DeleteNodesTool, RefusalsChangeNothing)
{
    test::FakeToolHost host;
    // Frame 1 holds frame 2, which holds the pinned note 3. Note 4 is free and note 5 is pinned,
    // both at the top level.
    host.value = makeBoard({makeFrame(uid(1)), makeFrame(uid(2), uid(1)), pinned(makeNode(uid(3), NodeKind::note, uid(2))),
                            makeNode(uid(4)), pinned(makeNode(uid(5)))});
    // A version above zero lets the last case pass an older one, and the message then has two
    // different numbers to show.
    host.value.version = 7;
    // A shortened id is dropped rather than matched by prefix, so the list ends up empty and the
    // message is the one for no ids.
    expectRefused(host, "delete_nodes", QStringLiteral(R"({"ids":["%1"]})").arg(idText(4).left(8)),
                  QStringLiteral("ids が空です"));
    // Note 4 could be deleted alone. Naming the pinned note 5 beside it refuses both.
    expectRefused(host, "delete_nodes", QStringLiteral(R"({"ids":["#4","#5"]})"),
                  idText(5) + QStringLiteral(" は固定されています（人が固定した。消さない）"));
    // ids may be a single text instead of a list. The pin lies two levels below the frame asked
    // for, and the message names the pinned note and points to keep_contents as the way to remove
    // just the frame.
    expectRefused(host, "delete_nodes", QStringLiteral(R"({"ids":"#1"})"),
                  QStringLiteral("フレームの中の ") + idText(3) +
                      QStringLiteral(" は固定されています（人が固定した。消さない）。枠だけ外すなら keep_contents: true"));
    // base_version is given as text and still compared as a number: 6 against 7 is stale.
    expectRefused(host, "delete_nodes", QStringLiteral(R"({"ids":"#4","base_version":"6"})"),
                  QStringLiteral("ボードが更新されている（版 6 に対して現在 7）"), 1);
}

// Runs three deletions from one starting board: nested frames with their contents, a single note,
// and frames removed while their contents stay. Resetting host.value in between also resets the
// version, which is why each result reports version 1.
TEST(DeleteNodesTool, RemovesWithContentsOrLiftsThemOut)
{
    // Frame 1 holds frame 2 and note 4, frame 2 holds notes 3 and 5, and frame 7 holds note 8.
    // Note 6 stands alone.
    const Board start = makeBoard({titled(makeFrame(uid(1)), "外"), titled(makeFrame(uid(2), uid(1)), "内"),
                                   makeNode(uid(3), NodeKind::note, uid(2)), makeNode(uid(4), NodeKind::note, uid(1)),
                                   makeNode(uid(5), NodeKind::note, uid(2)), titled(makeNode(uid(6)), "メモ"),
                                   makeFrame(uid(7)), makeNode(uid(8), NodeKind::note, uid(7))});
    test::FakeToolHost host;
    host.value = start;
    BoardTools::Outcome outcome = BoardTools::execute(QStringLiteral("delete_nodes"), input(R"({"ids":["#1","#2"]})"), host, agent);
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // deleted counts the two frames asked for; with_contents counts what went along without being
    // named, here notes 3, 4 and 5. Frame 2 is inside frame 1 but was named, so it is not counted
    // twice.
    EXPECT_EQ(outcome.result, QStringLiteral(R"({"deleted":2,"version":1,"with_contents":3})"));
    EXPECT_EQ(outcome.actions.first().text, QStringLiteral("「外」「内」と中身 3 件を消す"));
    EXPECT_EQ(outcome.actions.first().kind, ActionRow::Kind::edit);
    EXPECT_TRUE(outcome.activityID);
    // Eight nodes less two frames and three notes leaves 6, 7 and 8.
    EXPECT_EQ(host.value.nodes.size(), 3);

    host.value = start;
    outcome = BoardTools::execute(QStringLiteral("delete_nodes"), input(R"({"ids":"#6"})"), host, agent);
    // With nothing inside the node, with_contents is left out instead of being reported as 0.
    EXPECT_EQ(outcome.result, QStringLiteral(R"({"deleted":1,"version":1})"));
    EXPECT_EQ(outcome.actions.first().text, QStringLiteral("「メモ」を消す"));

    // Nested frames both asked: the inner frame's children go to the outer frame's parent.
    host.value = start;
    outcome = BoardTools::execute(QStringLiteral("delete_nodes"),
                                  input(R"({"ids":["#1","#2","#7"],"keep_contents":true})"), host, agent);
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // The result has kept_contents in place of a count, and deleted covers the three frames.
    EXPECT_EQ(outcome.result, QStringLiteral(R"({"deleted":3,"kept_contents":true,"version":1})"));
    EXPECT_TRUE(outcome.actions.first().text.endsWith(QStringLiteral("の枠を外す")));
    // Notes 3 and 5 were in frame 2, whose parent, frame 1, goes as well. They must climb past
    // both to the top level; stopping at frame 1 would leave them with a parent that no longer
    // exists.
    for (unsigned n : {3u, 4u, 5u, 8u}) {
        ASSERT_TRUE(host.value.node(uid(n))) << n;
        EXPECT_FALSE(host.value.node(uid(n))->parent) << n;
    }
}

// Checks the refusals first, while the board has no lines, then draws one line, then sends a batch
// that changes it and adds two, and lastly repeats a line unchanged. The later steps build on the
// earlier ones, so their order matters.
TEST(ConnectNodesTool, DrawsOrChangesLinesAsOneActivity)
{
    test::FakeToolHost host;
    host.value = makeBoard({titled(makeNode(uid(1)), "甲"), titled(makeNode(uid(2)), "乙"), titled(makeNode(uid(3)), "丙")});
    // An object in place of the list counts as empty and gets the same message as [].
    expectRefused(host, "connect_nodes", QStringLiteral(R"({"edges":{}})"), QStringLiteral("edges が空です"));
    expectRefused(host, "connect_nodes", QStringLiteral(R"({"edges":[]})"), QStringLiteral("edges が空です"));
    // An end that is not a full id is refused with both ends repeated as they were given, and
    // without an action row.
    expectRefused(host, "connect_nodes", QStringLiteral(R"({"edges":[{"from":"#1","to":"%1"}]})").arg(idText(2).left(8)),
                  QStringLiteral("from / to が不正です（") + idText(1) + QStringLiteral(" → ") + idText(2).left(8) +
                      QStringLiteral("）"));
    // A well-formed id that names no node is refused later and differently: the message is another
    // one and there is one error row.
    expectRefused(host, "connect_nodes", QStringLiteral(R"({"edges":[{"from":"#1","to":"#9"}]})"),
                  QStringLiteral("線の両端が正しくない"), 1);

    BoardTools::Outcome outcome = BoardTools::execute(
        QStringLiteral("connect_nodes"), input(R"({"edges":[{"from":"#1","to":"#2","label":"a"}]})"), host, agent);
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // A single line is described by the titles of its two ends, from first.
    EXPECT_EQ(outcome.actions.first().text, QStringLiteral("「甲」→「乙」をつなぐ"));
    EXPECT_EQ(outcome.actions.first().kind, ActionRow::Kind::connect);
    // The row lists the ends in the direction of the line.
    EXPECT_EQ(outcome.actions.first().nodeIDs, (QList<QUuid>{uid(1), uid(2)}));
    JSONObject result = resultObject(outcome);
    EXPECT_EQ(result.find(u"connected")->number(), 1);
    EXPECT_EQ(result.find(u"version")->number(), 1);
    // shape is a readable description of the board; its beginning is enough here, so its wording
    // can change.
    EXPECT_TRUE(result.find(u"shape")->string().startsWith(QStringLiteral("形:")));
    ASSERT_EQ(host.value.edges.size(), 1);

    // The same ends again: the line changes, none is added; identical values change nothing.
    outcome = BoardTools::execute(QStringLiteral("connect_nodes"),
                                  input(R"({"edges":[{"from":"#1","to":"#2","label":"b"},{"from":"#2","to":"#3"},{"from":"#1","to":"#3"}]})"),
                                  host, agent);
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // From several lines on, the text gives the number and names the first pair as an example. The
    // changed line counts along with the two new ones.
    EXPECT_EQ(outcome.actions.first().text, QStringLiteral("線を 3 本引く（「甲」→「乙」など）"));
    // One line was there and the batch names three, but 1 to 2 matches the existing one, so the
    // total is 1 + 2 = 3 and not 4.
    EXPECT_EQ(host.value.edges.size(), 3);
    // The changed line keeps its place at the front of the list with its new label.
    EXPECT_EQ(host.value.edges.first().label, QStringLiteral("b"));
    outcome = BoardTools::execute(QStringLiteral("connect_nodes"),
                                  input(R"({"edges":[{"from":"#1","to":"#2","label":"b"}]})"), host, agent);
    ASSERT_FALSE(outcome.isError);
    // connected counts the lines asked for, so it is 1 even when the line already had these
    // values.
    EXPECT_EQ(resultObject(outcome).find(u"connected")->number(), 1);
}

// Feeds update_nodes a table of bad inputs, each with the exact message expected. Several rows put
// a good change beside the bad one or give a value just past a limit, so both the checks and the
// all-or-nothing rule are covered.
TEST(UpdateNodesTool, RefusalsInAnyItemChangeNothing)
{
    test::FakeToolHost host;
    // In spite of the variable's name this is a plain frame with no layout. It is the target for
    // the row that tries to give a frame the grid layout.
    BoardNode grid = makeFrame(uid(4), std::nullopt, {1000, 0, 400, 300});
    // Only frame 3 is pinned. Note 5 inside it carries no pin of its own, yet the tool must refuse
    // to move it, because a pinned frame covers its contents.
    host.value = makeBoard({makeNode(uid(1)), makeFrame(uid(2), std::nullopt, {0, 400, 400, 300}),
                            pinned(makeFrame(uid(3), std::nullopt, {500, 0, 300, 300})),
                            makeNode(uid(5), NodeKind::note, uid(3)), grid});
    // In the third row the first item is a valid title change and the third has a bad id, so a
    // tool that wrote items as it went would be caught. A pinned frame is refused as a destination
    // through parent and through placement.ref alike. The limit for x, y, w and h is 10000000:
    // "10000001" is one too many, and it is checked although it comes as text.
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {QStringLiteral(R"({"items":[]})"), QStringLiteral("items が空です")},
        {QStringLiteral(R"({"items":"#1"})"), QStringLiteral("items が空です")},
        {QStringLiteral(R"({"items":[{"id":"#1","props":{"title":"x"}},{"id":"#1"},{"id":"nope"}]})"),
         QStringLiteral("id が不正です")},
        {QStringLiteral(R"({"items":[7]})"), QStringLiteral("id が不正です")},
        {QStringLiteral(R"({"items":[{"id":"#5","x":1}]})"),
         idText(5) + QStringLiteral(" は固定されています（人が固定した。位置も内容も触らない）")},
        {QStringLiteral(R"({"items":[{"id":"#1","parent":"#3"}]})"),
         QStringLiteral("移す先のフレームは固定されています（人が固定した。触らない）")},
        {QStringLiteral(R"({"items":[{"id":"#1","placement":{"ref":"#3"}}]})"),
         QStringLiteral("移す先のフレームは固定されています（人が固定した。触らない）")},
        {QStringLiteral(R"({"items":[{"id":"#4","props":{"layout":"grid"}}]})"),
         QStringLiteral("フレームに layout（grid）は付けられません。中の物は x・y で置き、並べるときは arrange_nodes を使います")},
        {QStringLiteral(R"({"items":[{"id":"#1","placement":{"type":"after"}}]})"),
         QStringLiteral("placement（after）は使えません。位置は x・y、入れる先は parent、資料やモードの中の順は index で渡します")},
        {QStringLiteral(R"({"items":[{"id":"#1","fit":true}]})"), QStringLiteral("fit はフレームにだけ使えます")},
        {QStringLiteral(R"({"items":[{"id":"#2","props":{"html":"<p>x</p>"}}]})"),
         QStringLiteral("html はスライドにだけ書けます")},
        {QStringLiteral(R"({"items":[{"id":"#1","parent":"#9"}]})"), QStringLiteral("parent がフレームではありません")},
        // Finite but far past any usable extent of the board.
        {QStringLiteral(R"({"items":[{"id":"#1","x":1e308}]})"),
         QStringLiteral("x が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください")},
        {QStringLiteral(R"({"items":[{"id":"#1","w":"10000001"}]})"),
         QStringLiteral("w が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください")},
    };
    // The rows share one host and can be reordered or extended freely, as long as each leaves the
    // board unchanged.
    for (const auto& row : cases)
        expectRefused(host, "update_nodes", row.text, row.message);
    // An unknown icon name repeats the name as given.
    const BoardTools::Outcome icon =
        BoardTools::execute(QStringLiteral("update_nodes"), input(R"({"items":[{"id":"#1","props":{"icon":"Nope-Nope"}}]})"), host, agent);
    EXPECT_TRUE(icon.isError);
    // Only the start is compared, since the message goes on after the name. The capitals must
    // survive, so the name is not shown in a lowered form.
    EXPECT_TRUE(icon.result.startsWith(QStringLiteral("アイコン Nope-Nope はありません"))) << icon.result.toStdString();
}

// Covers a mixed batch, a move by index and a stale version in one run. The first two calls raise
// the version to 1 and then 2, and the last check depends on that.
TEST(UpdateNodesTool, MovesResizesAndReportsAsOneActivity)
{
    test::FakeToolHost host;
    BoardNode deck = makeFrame(uid(2), std::nullopt, {0, 400, 1200, 300});
    // Together with deck, the row layout gives the frame's children an order, which is what lets
    // an index mean something later on.
    deck.props.insert(QStringLiteral("layout"), JSONValue("row"));
    deck.props.insert(QStringLiteral("deck"), JSONValue(true));
    BoardNode note = titled(makeNode(uid(1)), "付箋");
    // Notes 3 and 4 start in the deck at x 20 and x 200, so note 3 comes first. Notes 1 and 6 are
    // outside any frame.
    host.value = makeBoard({note, deck, makeNode(uid(3), NodeKind::note, uid(2), {20, 420, 100, 80}),
                            makeNode(uid(4), NodeKind::note, uid(2), {200, 420, 100, 80}),
                            makeFrame(uid(5), std::nullopt, {2000, 0, 400, 300}), makeNode(uid(6))});
    BoardTools::Outcome outcome = BoardTools::execute(
        QStringLiteral("update_nodes"),
        input(R"({"items":[{"id":"#1","props":{"title":"新"},"x":"120","w":0},{"id":"#6","parent":"#5"}],"summary":"自前"})"),
        host, agent);
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // Both names read 付箋 for different reasons. Note 1 is shown with the title it had before this
    // call renamed it, and note 6 has no title, so the name of its kind stands in. The summary
    // sent with the call is not used for the text.
    EXPECT_EQ(outcome.actions.first().text, QStringLiteral("「付箋」「付箋」の名前・文、位置、大きさを変える"));
    EXPECT_EQ(outcome.actions.first().nodeIDs, (QList<QUuid>{uid(1), uid(6)}));
    // x was sent as the text "120" and is stored as a number.
    EXPECT_EQ(host.value.node(uid(1))->frame.origin.x, 120);
    EXPECT_EQ(host.value.node(uid(1))->title(), QStringLiteral("新"));
    EXPECT_EQ(host.value.node(uid(6))->parent, uid(5));
    const JSONObject result = resultObject(outcome);
    // updated has one entry for each item, in the order they were sent; the next checks rely on
    // that.
    ASSERT_EQ(result.find(u"updated")->array().size(), 2);
    const JSONObject first = result.find(u"updated")->array().first().object();
    EXPECT_EQ(first.find(u"id")->string(), idText(1));
    EXPECT_EQ(first.find(u"x")->number(), 120);
    // No key was involved in this call, so the entry leaves the member out.
    EXPECT_FALSE(first.contains(u"key"));
    EXPECT_EQ(result.find(u"updated")->array().at(1).object().find(u"parent")->string(), idText(5));
    // Two items changed, but the version rose by one, since they form one activity.
    EXPECT_EQ(result.find(u"version")->number(), 1);

    // An index alone reorders inside an ordered frame.
    outcome = BoardTools::execute(QStringLiteral("update_nodes"), input(R"({"items":[{"id":"#4","index":0}]})"), host, agent);
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // The kids are sorted by their left edge because the order of the node list need not be the
    // order on the board. In a row, the leftmost child is the first.
    QList<BoardNode> kids = host.value.children(uid(2));
    std::stable_sort(kids.begin(), kids.end(), [](const BoardNode& a, const BoardNode& b) {
        return a.frame.minX() < b.frame.minX();
    });
    // Index 0 put note 4 ahead of note 3, reversing the starting positions of 200 and 20.
    EXPECT_EQ(kids.first().id, uid(4));
    // A stale version: the board's text and one error row.
    expectRefused(host, "update_nodes", QStringLiteral(R"({"items":[{"id":"#1"}],"base_version":1})"),
                  QStringLiteral("ボードが更新されている（版 1 に対して現在 2）"), 1);
}

// Shows that arranging is done once: the first call moves a node, and the same call again finds
// nothing to do. The second is reported as a success with a note, not as a refusal.
TEST(ArrangeNodesTool, ArrangesOnceOrSaysAlreadyAligned)
{
    test::FakeToolHost host;
    // Note 2 is the one out of line, at y 50 where the others are at 0.
    host.value = makeBoard({makeNode(uid(1), NodeKind::note, std::nullopt, {0, 0, 100, 80}),
                            makeNode(uid(2), NodeKind::note, std::nullopt, {300, 50, 100, 80}),
                            makeNode(uid(3), NodeKind::note, std::nullopt, {600, 0, 100, 80})});
    host.value.version = 5;
    // The message lists the operations in this order, so a new or moved operation has to be
    // changed here too.
    QStringList ops;
    for (const char* op : {"left", "centerX", "right", "top", "centerY", "bottom", "horizontalSpacing",
                           "verticalSpacing", "row", "column", "grid", "flow", "tree"})
        ops.append(QString::fromUtf8(op));
    expectRefused(host, "arrange_nodes", QStringLiteral(R"({"ids":["#1","#2"],"op":"middle"})"),
                  QStringLiteral("op が不正です（") + ops.join(QStringLiteral(" / ")) + QStringLiteral("）"));
    // A single id is accepted in form, but there is nothing to line it up with.
    expectRefused(host, "arrange_nodes", QStringLiteral(R"({"ids":"#1","op":"left"})"),
                  QStringLiteral("2つ以上の要素を選択してください"));

    // The board is at version 5 and the call says 1, yet it goes through: unlike update_nodes and
    // delete_nodes, this tool does not refuse a stale base_version.
    BoardTools::Outcome outcome = BoardTools::execute(
        QStringLiteral("arrange_nodes"), input(R"({"ids":["#1","#2","#3"],"op":"top","base_version":1})"), host, agent);
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // Aligning to the top takes the smallest y of the three, so 50 becomes 0.
    EXPECT_EQ(host.value.node(uid(2))->frame.origin.y, 0);
    EXPECT_TRUE(outcome.activityID);
    EXPECT_EQ(outcome.actions.size(), 1);

    // The copy is taken after the first arrangement. The second call must leave no trace: no
    // activity, no action row and the same version.
    const Board before = host.value;
    outcome = BoardTools::execute(QStringLiteral("arrange_nodes"), input(R"({"ids":["#1","#2","#3"],"op":"top"})"), host, agent);
    EXPECT_FALSE(outcome.isError);
    EXPECT_EQ(resultObject(outcome).find(u"note")->string(), QStringLiteral("もう揃っています"));
    EXPECT_TRUE(outcome.actions.isEmpty());
    EXPECT_FALSE(outcome.activityID);
    EXPECT_EQ(host.value, before);
}

// Covers the refusals of set_layout first, then the two accepted names for lanes. The refusals
// leave host untouched, so its board can be copied as the starting point of the second half.
TEST(SetLayoutTool, ModesAndRefusals)
{
    test::FakeToolHost host;
    host.value = makeBoard({titled(makeFrame(uid(1)), "枠"), makeNode(uid(2)), pinned(makeFrame(uid(3)))});
    // The messages for tree and flow are kept apart because they send the caller to different
    // tools; er and graph both get the flow one.
    const QString tree = QStringLiteral(
        "ツリーはフレームのモードではありません。根と子を置き、connect_nodes の hierarchy でつなぎ、arrange_nodes の tree で並べます");
    const QString flow = QStringLiteral(
        "フローチャートはフレームのモードではありません。図形を置き、connect_nodes の flow でつなぎ、arrange_nodes の flow で並べます");
    // An unknown layout name is told apart from a known one that a frame cannot take, such as
    // grid. The target "board" has its own message under target and under frame_id, while a
    // missing or numeric target gets the general one. Frame 3 is a good target apart from its pin.
    const struct {
        const char* text;
        QString message;
        int rows;
    } cases[] = {
        {R"({"layout":"wavy","target":"#1"})",
         QStringLiteral("layout が不正です（整列：free / grid / column / row / flow / columns、モード：flowchart / swimlane / "
                        "tree / timeline / er）"), 0},
        {R"({"layout":"grid","target":"#1"})",
         QStringLiteral("フレームは並べ方を持ちません。揃える・並べるなら arrange_nodes（一回きり）を使ってください"), 0},
        {R"({"layout":"tree","target":"#1"})", tree, 0},
        {R"({"layout":"er","target":"#1"})", flow, 0},
        {R"({"layout":"graph","target":"#1"})", flow, 0},
        {R"({"layout":"lanes","target":"board"})",
         QStringLiteral("ボード自体に並べ方はありません。並べたい物を arrange_nodes で揃えてください"), 0},
        {R"({"layout":"lanes","frame_id":"board"})",
         QStringLiteral("ボード自体に並べ方はありません。並べたい物を arrange_nodes で揃えてください"), 0},
        {R"({"layout":"lanes"})", QStringLiteral("target が不正です（フレームの id）"), 0},
        {R"({"layout":"lanes","target":7})", QStringLiteral("target が不正です（フレームの id）"), 0},
        {R"({"layout":"lanes","target":"#3"})", QStringLiteral("このフレームは固定されています（人が固定した。触らない）"), 0},
    };
    for (const auto& row : cases)
        expectRefused(host, "set_layout", QString::fromUtf8(row.text), row.message, row.rows);
    // The board refuses a node that is no frame; set_layout shows no row for it.
    const BoardTools::Outcome note =
        BoardTools::execute(QStringLiteral("set_layout"), input(R"({"layout":"swimlane","target":"#2"})"), host, agent);
    EXPECT_TRUE(note.isError);
    // expectRefused is not used for this case because its exact message is not fixed here.
    EXPECT_TRUE(note.actions.isEmpty());

    // Both names must end in the same stored mode: lanes is another word for swimlane. The calls
    // go through arrange_frame with frame_id, which shows that this tool name and argument work
    // like set_layout with target.
    for (const char* name : {"swimlane", "lanes"}) {
        // A new host for each name starts from a frame without a mode. With a shared one the
        // second name would find the mode already set, and the version would not be 1.
        test::FakeToolHost fresh;
        fresh.value = host.value;
        const BoardTools::Outcome outcome = BoardTools::execute(
            QStringLiteral("arrange_frame"), input(QStringLiteral(R"({"layout":"%1","frame_id":"#1"})").arg(QString::fromUtf8(name))),
            fresh, agent);
        ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
        // This result is plain text, a sentence with the version followed by the shape on a new
        // line, so resultObject would give an empty object for it.
        EXPECT_TRUE(outcome.result.startsWith(QStringLiteral("並べ替えました（版 1）\n形:"))) << outcome.result.toStdString();
        EXPECT_EQ(fresh.value.node(uid(1))->stringProp(u"mode"), QStringLiteral("swimlane")) << name;
        // layoutChosen is stored beside the mode to record that the layout was set on purpose
        // through the tool.
        EXPECT_EQ(fresh.value.node(uid(1))->boolProp(u"layoutChosen"), true);
        EXPECT_TRUE(outcome.actions.first().text.startsWith(QStringLiteral("「枠」を"))) << outcome.actions.first().text.toStdString();
        EXPECT_EQ(outcome.actions.first().nodeIDs, QList<QUuid>{uid(1)});
    }
}

// Tests the two reports on placed nodes directly, without a call: placedJSON for the tool's result
// and placedText for the line shown in the chat.
TEST(PlacedReports, ObjectsAndTheChatLine)
{
    BoardNode card = makeFrame(uid(1), std::nullopt, {0, 0, 300, 200});
    card.props.insert(QStringLiteral("preset"), JSONValue("card"));
    // The half in x matters in the group below, not here: this title part of the card is expected
    // to be left out of the report.
    BoardNode part = makeNode(uid(2), NodeKind::text, uid(1), {10.5, 10, 100, 20});
    part.props.insert(QStringLiteral("role"), JSONValue("title"));
    // A group inside the card is reported, unlike the title part. Its x of -10.5 tests the
    // rounding of negative halves.
    BoardNode group = makeFrame(uid(3), uid(1), {-10.5, 40, 100, 50});
    group.props.insert(QStringLiteral("role"), JSONValue("group"));
    BoardNode frame = titled(makeFrame(uid(4), std::nullopt, {1000, 0, 400, 300}), "計画");
    const Board board = makeBoard({card, part, group, frame, makeNode(uid(5), NodeKind::note, uid(4)),
                                   makeNode(uid(6), NodeKind::note, uid(4)), makeNode(uid(7), NodeKind::note, uid(4)),
                                   makeNode(uid(8))});
    IdMap<QString> keys;
    // The map links a node's id to the key its creator gave it. Only the group has one.
    keys.insert(uid(3), QStringLiteral("g"));
    const JSONArray placed = BoardTools::placedJSON({uid(1), uid(2), uid(3), uid(99)}, keys, board);
    // Four ids give two entries. The title part of the card is skipped, and uid(99) is not on the
    // board and is passed over without an error.
    ASSERT_EQ(placed.size(), 2);
    // The first node is a frame by kind but reported as card because of its preset. -10.5 becomes
    // -11, away from zero. key and parent appear just where they exist, and the members come out
    // in alphabetical order.
    EXPECT_EQ(JSONValue(placed).encodedString(),
              QStringLiteral(R"([{"h":200,"id":"%1","kind":"card","w":300,"x":0,"y":0},)"
                             R"({"h":50,"id":"%2","key":"g","kind":"frame","parent":"%1","w":100,"x":-11,"y":40}])")
                  .arg(idText(1), idText(3)));

    // Turns id numbers into copies of the board's nodes. The numbers have to be on the board,
    // since the lookup is dereferenced.
    const auto nodes = [&](std::initializer_list<unsigned> ns) {
        QList<BoardNode> out;
        for (unsigned n : ns)
            out.append(*board.node(uid(n)));
        return out;
    };
    // One node is named by its kind and title.
    EXPECT_EQ(BoardTools::placedText(nodes({4}), board), QStringLiteral("フレーム「計画」を置く"));
    // When a frame is placed with its contents, the frame's title leads and the counts by kind
    // follow, the frame itself included.
    EXPECT_EQ(BoardTools::placedText(nodes({4, 5, 6, 7}), board), QStringLiteral("「計画」を置く（付箋 3、フレーム 1）"));
    // Notes 5 and 6 are both in frame 4, which was not placed with them, so the text says where
    // they went.
    EXPECT_EQ(BoardTools::placedText(nodes({5, 6}), board), QStringLiteral("「計画」に付箋 2 を置く"));
    // Note 5 is in the frame and note 8 is not. With no parent in common, the text gives the count
    // alone.
    EXPECT_EQ(BoardTools::placedText(nodes({5, 8}), board), QStringLiteral("付箋 2 を置く"));
    // An empty list leaves just the ending with its leading space; it must not fail.
    EXPECT_EQ(BoardTools::placedText({}, board), QStringLiteral(" を置く"));
}

namespace {

// Author defaults to the agent, so a test names one only when the author makes a difference.
BoardTools::Outcome createCall(test::FakeToolHost& host, const QString& text, const Author& who = agent)
{
    return BoardTools::execute(QStringLiteral("create_nodes"), input(text), host, who);
}

// Finds the node that item number at became, by way of the id in the result, because ids of new
// nodes are not known beforehand. It returns null when the call was refused, the position is past
// the end or the node is not on the board. Read the pointer before another call changes the host's
// board.
const BoardNode* created(const test::FakeToolHost& host, const BoardTools::Outcome& outcome, qsizetype at)
{
    const JSONObject result = resultObject(outcome);
    const JSONValue* list = result.find(u"created");
    if (!list || !list->isArray() || at >= list->array().size())
        return nullptr;
    // A text that is not an id becomes the null id, so the lookup decides the outcome and there is
    // no separate error path.
    return host.value.node(uuidFromString(list->array().at(at).object().find(u"id")->string()).value_or(QUuid()));
}

} // namespace

// Gives create_nodes a table of calls that must place nothing, from empty lists through wrong
// kinds and properties to bad parents, edges and sizes.
TEST(CreateNodesTool, RefusalsOfItemsChangeNothing)
{
    test::FakeToolHost host;
    // Note 1 serves as a parent that is no frame, and frame 2 as a frame that may not be added to
    // because it is pinned.
    host.value = makeBoard({makeNode(uid(1)), pinned(makeFrame(uid(2), std::nullopt, {3000, 0, 400, 300}))});
    // The names are read from the registry, so renaming a kind there does not break the expected
    // messages.
    const QString frameName = ComponentRegistry::definition(NodeKind::frame).name;
    const QString textName = ComponentRegistry::definition(NodeKind::text).name;
    // box and card share this ending, which tells the caller to build such a group from a frame
    // and texts.
    const QString composite =
        QStringLiteral(" はありません。まとまりはフレーム（surface: true で面、files でファイルを付ける）と文字（size・emphasis・list）で組みます");
    // Kinds are case-sensitive, so Note is refused; an item that is a number has an empty kind in
    // the message. In some rows a valid note stands before the bad item, and in the edge row both
    // notes are valid and the unknown key b alone stops them. The last row has base_version 3 on a
    // board at 0: a version ahead of the board is refused like one behind it.
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {QStringLiteral(R"({})"), QStringLiteral("items が空です")},
        {QStringLiteral(R"({"items":{}})"), QStringLiteral("items が空です")},
        {QStringLiteral(R"({"items":[{"kind":"box"}]})"), QStringLiteral("kind box") + composite},
        {QStringLiteral(R"({"items":[{"kind":"card"}]})"), QStringLiteral("kind card") + composite},
        {QStringLiteral(R"({"items":[{"kind":"Note"}]})"), QStringLiteral("kind が不正です: Note")},
        {QStringLiteral(R"({"items":[7]})"), QStringLiteral("kind が不正です: ")},
        {QStringLiteral(R"({"items":[{"kind":"frame"}]})"), frameName + QStringLiteral(" に title がありません")},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"}},{"kind":"text","props":{}}]})"), textName + QStringLiteral(" に text がありません")},
        {QStringLiteral(R"({"items":[{"kind":"table","props":{"columns":[],"rows":"a"}}]})"),
         QStringLiteral("表に columns（見出しの行）か rows がありません")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","mode":"kanban"}}]})"),
         QStringLiteral("mode が不正です（swimlane / timeline）")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","layout":"graph"}}]})"),
         QStringLiteral("フローチャートはフレームのモードではありません。図形を置き、connect_nodes の flow でつなぎ、arrange_nodes の flow で並べます")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","mode":"er"}}]})"),
         QStringLiteral("フローチャートはフレームのモードではありません。図形を置き、connect_nodes の flow でつなぎ、arrange_nodes の flow で並べます")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","mode":"tree"}}]})"),
         QStringLiteral("ツリーはフレームのモードではありません。根と子を置き、connect_nodes の hierarchy でつなぎ、arrange_nodes の tree で並べます")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","layout":"grid"}}]})"),
         QStringLiteral("フレームに layout（grid）は付けられません。中の物は x・y で置き、並べるときは arrange_nodes を使います")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","deck":true,"slide":"16:9"}}]})"),
         QStringLiteral("資料（deck）に mode・slide は付けられません。スライドは parent に資料を渡して置きます")},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n","html":"<p/>"}}]})"),
         QStringLiteral("html はスライド（slide を付けたフレーム）にだけ書けます")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","deck":true,"theme":"sepia"}}]})"),
         QStringLiteral("theme は light / dark です")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","deck":true,"accent":"pink"}}]})"),
         QStringLiteral("accent は indigo / green / red / orange / teal / ink です")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","slide":"21:9"}}]})"),
         QStringLiteral("slide が不正です（16:9 / 4:3 / a4-landscape / a4-portrait / a3-landscape / square）")},
        {QStringLiteral(R"({"items":[{"kind":"frame","props":{"title":"a","slide":"16:9","mode":"swimlane"}}]})"),
         QStringLiteral("スライドに mode は付けられません。モードのフレームは parent にスライドを渡して置きます")},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"},"placement":{"type":"below"}}]})"),
         QStringLiteral("placement（below）は使えません。位置は x・y、入れる先は parent、資料やモードの中の順は index で渡します")},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"},"parent":"%1"}]})").arg(idText(2).left(8)),
         QStringLiteral("parent がフレームではありません: ") + idText(2).left(8)},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"},"parent":"#1"}]})"), QStringLiteral("parent がフレームではありません: ") + idText(1)},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"},"placement":{"ref":"#2"}}]})"),
         QStringLiteral("このフレームは固定されています（人が固定した。中に足すと伸びるので触らない）")},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"},"key":"a"},{"kind":"note","props":{"text":"n"}}],"edges":[{"from":"a","to":"b"}]})"),
         QStringLiteral("from / to が不正です（a → b）")},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"},"x":0,"y":-1e308}]})"),
         QStringLiteral("y が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください")},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"},"h":9e15}]})"),
         QStringLiteral("h が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください")},
        {QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"}}],"base_version":"3"})"),
         QStringLiteral("ボードが更新されている（版 3 に対して現在 0）")},
    };
    // The stale version is the one case here with an error row. It is recognised by the start of
    // its message, so a new row with that beginning would be expected to show a row too.
    for (const auto& row : cases)
        expectRefused(host, "create_nodes", row.text, row.message, row.message.startsWith(u"ボードが更新") ? 1 : 0);
    const BoardTools::Outcome icon = createCall(host, QStringLiteral(R"({"items":[{"kind":"shape","props":{"shape":"rect","icon":"nope-nope-x"}}]})"));
    EXPECT_TRUE(icon.isError);
    EXPECT_TRUE(icon.result.startsWith(QStringLiteral("アイコン nope-nope-x はありません"))) << icon.result.toStdString();
}

// Places one batch that covers the defaults and conversions by kind, then checks the items by
// their position in it. Inserting an item in the middle shifts the numbers in the checks below. A
// second host repeats part of it with a person as the author.
TEST(CreateNodesTool, PropsAndSizesByKind)
{
    test::FakeToolHost host;
    host.value = makeBoard();
    // Sixty characters is the last length that counts as a short text. The first item has exactly
    // 60 and the second 61, one on each side of the limit.
    const QString sixty(60, QChar(u'あ'));
    const BoardTools::Outcome outcome = createCall(
        host, QStringLiteral(R"({"items":[
            {"kind":"text","props":{"text":"%1"}},
            {"kind":"text","props":{"text":"%1い"}},
            {"kind":"text","props":{"text":"a","sizing":"box"},"w":300},
            {"kind":"text","props":{"text":"a"},"w":300},
            {"kind":"frame","props":{"title":"lanes","layout":"lanes"}},
            {"kind":"frame","props":{"title":"d","deck":true,"layout":"grid","gap":10,"padding":0}},
            {"kind":"frame","props":{"title":"s","slide":"16:9","padding":8,"align":"center"},"w":800.4},
            {"kind":"question","props":{"text":"どれ?"}},
            {"kind":"shape","props":{"shape":"rect","icon":"user"}},
            {"kind":"shape","props":{"shape":"rect","icon":"user","text":"人"}},
            {"kind":"frame","props":{"title":"odd","layout":"sideways"}}
        ]})").arg(sixty));
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    const auto node = [&](qsizetype at) { return created(host, outcome, at); };
    // Stopping here when an item is missing keeps the checks below from dereferencing null.
    for (qsizetype at = 0; at < 11; ++at)
        ASSERT_TRUE(node(at)) << at;
    // The short text sizes itself, while the long one has no sizing property and gets a width of
    // 360 to wrap in.
    EXPECT_EQ(node(0)->stringProp(u"sizing"), QStringLiteral("auto"));
    EXPECT_FALSE(node(1)->props.contains(u"sizing"));
    EXPECT_EQ(node(1)->frame.width(), 360);
    // A sizing given by the caller is kept. In the next item a width without sizing means fixed
    // instead.
    EXPECT_EQ(node(2)->stringProp(u"sizing"), QStringLiteral("box"));
    EXPECT_EQ(node(3)->stringProp(u"sizing"), QStringLiteral("fixed"));
    // The item asked for this through layout, and it is stored as a mode.
    EXPECT_EQ(node(4)->stringProp(u"mode"), QStringLiteral("swimlane"));
    // A deck has a layout and spacing of its own: the grid, gap 10 and padding 0 that were asked
    // for give way to flow, 64 and 32. The same grid on an ordinary frame is refused.
    EXPECT_EQ(node(5)->stringProp(u"layout"), QStringLiteral("flow"));
    EXPECT_EQ(node(5)->numberProp(u"gap"), 64);
    EXPECT_EQ(node(5)->numberProp(u"padding"), 32);
    // The slide went into the deck made before it? No: it names no parent, so the call's deck.
    const BoardNode* slide = node(6);
    ASSERT_TRUE(slide);
    // The width of 800.4 is rounded to whole units.
    EXPECT_EQ(slide->frame.width(), 800);
    // The height follows from the ratio of the slide: 800.4 / (16 / 9) is 450.225, which rounds to
    // 450.
    EXPECT_EQ(slide->frame.height(), double(BoardTools::rounded(800.4 / (16.0 / 9.0))));
    EXPECT_EQ(slide->numberProp(u"padding"), 8);
    // Padding was kept at 8, but align is dropped from a slide. surface is set although the item
    // did not ask for it.
    EXPECT_FALSE(slide->props.contains(u"align"));
    EXPECT_EQ(slide->boolProp(u"surface"), true);
    EXPECT_EQ(slide->parent, node(5)->id);
    // An agent's question is given the comment display; the second half shows that a person's is
    // not.
    EXPECT_EQ(node(7)->stringProp(u"display"), QStringLiteral("comment"));
    // A shape with an icon and no text is a square tile of 64.
    EXPECT_EQ(node(8)->frame.size, (Size{64, 64}));
    // The board measures the caption below the tile; the item asked for the captioned width.
    EXPECT_EQ(node(9)->frame.width(), 120);
    EXPECT_GT(node(9)->frame.height(), 64);
    // A layout name the tool does not know is stored as it came, in contrast to grid and graph,
    // which are refused.
    EXPECT_EQ(node(10)->stringProp(u"layout"), QStringLiteral("sideways"));
    EXPECT_EQ(outcome.actions.first().kind, ActionRow::Kind::put);
    // Eleven nodes for eleven items also shows that no extra deck was made for the slide.
    EXPECT_EQ(outcome.actions.first().nodeIDs.size(), 11);
    EXPECT_EQ(host.value.version, 1);

    // A person's question gets no display; a slide without a deck on the board makes one.
    test::FakeToolHost fresh;
    fresh.value = makeBoard();
    const BoardTools::Outcome person = createCall(
        fresh, QStringLiteral(R"({"items":[{"kind":"question","props":{"text":"?"}},{"kind":"frame","props":{"title":"s","slide":"16:9"}},{"kind":"frame","props":{"title":"t","slide":"16:9"}}]})"),
        Author::human(QStringLiteral("人")));
    ASSERT_FALSE(person.isError) << person.result.toStdString();
    EXPECT_FALSE(created(fresh, person, 0)->props.contains(u"display"));
    // The qualifier is needed because the variable being declared already hides the function of
    // the same name within its own initializer.
    const QList<BoardNode> decks = wexly::decks(fresh.value);
    // Two slides came in one call, and they must share the deck made for the first one instead of
    // getting one each.
    ASSERT_EQ(decks.size(), 1);
    EXPECT_EQ(decks.first().title(), QStringLiteral("資料 1"));
    EXPECT_EQ(wexly::slides(fresh.value, decks.first().id).size(), 2);
    // Three items were sent, but the row lists four nodes, since the deck that was made counts as
    // placed.
    EXPECT_EQ(person.actions.first().nodeIDs.size(), 4);
}

// Sends one batch that places items in each way a caller can: by coordinates, by index in an
// ordered frame, by lane, and into a frame created in the same call. The result is read by item
// position, so the order of the items matters to the checks.
TEST(CreateNodesTool, PlacesByPositionKeyIndexAndLane)
{
    test::FakeToolHost host;
    BoardNode column = titled(makeFrame(uid(1), std::nullopt, {0, 0, 400, 600}), "列");
    // The column layout on a deck gives the children an order from top to bottom, so an index can
    // be followed.
    column.props.insert(QStringLiteral("layout"), JSONValue("column"));
    column.props.insert(QStringLiteral("deck"), JSONValue(true));
    BoardNode lanes = titled(makeFrame(uid(2), std::nullopt, {1000, 0, 600, 400}), "帯");
    lanes.props.insert(QStringLiteral("mode"), JSONValue("swimlane"));
    lanes.props.insert(QStringLiteral("layout"), JSONValue("lanes"));
    // Lane B is missing on purpose: an item below names it.
    lanes.props.insert(QStringLiteral("lanes"), JSONValue("A|C"));
    lanes.props.insert(QStringLiteral("steps"), JSONValue("1|2"));
    // This frame has no order for its children, so the index sent with an item for it cannot be
    // used.
    BoardNode free = titled(makeFrame(uid(3), std::nullopt, {2000, 0, 400, 300}), "自由");
    // Notes 11 and 12 stand at y 20 and y 200, so index 1 lies between them.
    host.value = makeBoard({column, makeNode(uid(11), NodeKind::note, uid(1), {20, 20, 100, 80}),
                            makeNode(uid(12), NodeKind::note, uid(1), {20, 200, 100, 80}), lanes, free});
    const BoardTools::Outcome outcome = createCall(
        host, QStringLiteral(R"({"items":[
            {"kind":"note","props":{"text":"n"},"x":"120","y":"80","key":"at"},
            {"kind":"note","props":{"text":"n"},"x":5},
            {"kind":"note","props":{"text":"n"},"parent":"#1","index":1,"key":"first"},
            {"kind":"note","props":{"text":"n"},"parent":"#1","index":1,"key":"second"},
            {"kind":"note","props":{"text":"n"},"parent":"#2","props":{"text":"n","lane":"B","step":"1"}},
            {"kind":"note","props":{"text":"n"},"parent":"#3","index":2},
            {"kind":"frame","props":{"title":"新"},"key":"new"},
            {"kind":"note","props":{"text":"n"},"parent":"new"}
        ],"edges":[{"from":"first","to":"second"}],"summary":"置く"})"));
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // Coordinates sent as texts work as numbers here too.
    EXPECT_EQ(created(host, outcome, 0)->frame.origin, (Point{120, 80}));
    QList<BoardNode> kids = host.value.children(uid(1));
    // The layout engine's own comparison is used for sorting, so the test reads the order the way
    // the layout does.
    std::stable_sort(kids.begin(), kids.end(), LayoutEngine::readingOrder);
    // Two notes were there and two were added. With 11 first and the new ones next, note 12 is
    // left for the end.
    ASSERT_EQ(kids.size(), 4);
    // Two items at one index keep their order, after the child before it.
    EXPECT_EQ(kids[0].id, uid(11));
    EXPECT_EQ(kids[1].id, created(host, outcome, 2)->id);
    EXPECT_EQ(kids[2].id, created(host, outcome, 3)->id);
    // The unknown lane is added after the existing ones instead of being refused or sorted in.
    EXPECT_EQ(host.value.node(uid(2))->stringProp(u"lanes"), QStringLiteral("A|C|B"));
    // The key new is resolved to the id that the item before it received.
    EXPECT_EQ(created(host, outcome, 7)->parent, created(host, outcome, 6)->id);
    const JSONObject result = resultObject(outcome);
    EXPECT_EQ(result.find(u"connected")->number(), 1);
    EXPECT_EQ(result.find(u"created")->array().at(2).object().find(u"key")->string(), QStringLiteral("first"));
    // An index that cannot be used does not refuse the call. The note goes to the end of the
    // frame, and notes tells the caller so.
    ASSERT_TRUE(result.find(u"notes"));
    EXPECT_EQ(result.find(u"notes")->array().first().string(),
              QStringLiteral("「自由」は中の順を持たないので index は使わず、末尾に続けた。位置は x・y で渡せる"));
    ASSERT_EQ(host.value.edges.size(), 1);
    // The ends of the edge were given as keys and must be stored as the ids of the new nodes.
    EXPECT_EQ(host.value.edges.first().from, created(host, outcome, 2)->id);
}

// Tries the same kind of call first with plan as a boolean and then with it as text. The dry run
// must come first, since the final count depends on it having placed nothing.
TEST(CreateNodesTool, ADryRunChangesNothing)
{
    test::FakeToolHost host;
    host.value = makeBoard({makeNode(uid(1))});
    const Board before = host.value;
    const BoardTools::Outcome outcome =
        createCall(host, QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"}},{"kind":"note","props":{"text":"n"}}],"plan":true})"));
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    EXPECT_EQ(host.value, before);
    EXPECT_FALSE(outcome.activityID);
    // The trial has a row of its own kind so that it is not taken for a placement. It lists no
    // nodes, because none of them is on the board.
    ASSERT_EQ(outcome.actions.size(), 1);
    EXPECT_EQ(outcome.actions.first().kind, ActionRow::Kind::trial);
    EXPECT_EQ(outcome.actions.first().text, QStringLiteral("置き方を試す（2 件）"));
    EXPECT_TRUE(outcome.actions.first().nodeIDs.isEmpty());
    const JSONObject result = resultObject(outcome);
    EXPECT_EQ(result.find(u"plan")->boolean(), true);
    // The entries are under would_create and not created, so a caller cannot mistake them for ids
    // that exist.
    EXPECT_EQ(result.find(u"would_create")->array().size(), 2);
    EXPECT_TRUE(result.find(u"shape")->string().endsWith(
        QStringLiteral("（試しただけで、まだ置いていない。よければ plan を外して同じ items で呼ぶ）")));
    // Encoding the parsed result again gives the same text, so the appended hint has left the
    // result as well-formed JSON in the encoder's own form.
    EXPECT_EQ(outcome.result, JSONValue(result).encodedString(false));
    // A text "true" is no dry run.
    const BoardTools::Outcome real = createCall(host, QStringLiteral(R"({"items":[{"kind":"note","props":{"text":"n"}}],"plan":"true"})"));
    EXPECT_TRUE(real.activityID);
    // One note from the start and one from this call make two. The two notes of the dry run would
    // have made it four.
    EXPECT_EQ(host.value.nodes.size(), 2);
}

} // namespace board_editing_tools_tests
