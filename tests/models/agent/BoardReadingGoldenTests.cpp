// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "domain/presets/Preset.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "services/tools/BoardTools.h"
#include "services/tools/FakeToolHost.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_reading_golden_tests {

using namespace wexly;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Builds one fixed board covering many node kinds, edges, comments and slide states, runs the
// board-describing and board-reading tools on it, and compares what they return byte for byte with
// stored golden files. The fixture fills a fake host, the test sends five tool calls through that
// same host, and each result goes to the golden comparison, JSON results being reformatted first.
// Ids, texts, positions and days are fixed, so a changed golden means changed tool output or a
// changed fixture. This id is the session of the agent that reads, and the same session also wrote
// part of the board.
const QUuid reader = uid(0xAAAA);

// Takes the node by value and returns the altered copy, so a maker call can be wrapped directly
// inside an append.
BoardNode with(BoardNode node, std::initializer_list<std::pair<const char*, JSONValue>> props)
{
    for (const auto& [key, value] : props)
        node.props.insert(QString::fromUtf8(key), value);
    return node;
}

// A free frame with a note and a nested frame; a swimlane with a card; a deck holding three
// HTML slides (never drawn, drawn, drawn and overflowing); a placed card preset; a table; a
// waiting question, an answered button; comments, one waiting for the AI.
test::FakeToolHost fixture(test::FakeSlideOutputs& outputs)
{
    // The order of the appends is part of the fixture: the slide loop near the end finds its nodes
    // by index, so a node inserted before the deck shifts that lookup to the wrong nodes.
    QList<BoardNode> nodes;
    nodes.append(with(makeFrame(uid(1), std::nullopt, {0, 0, 600, 400}), {{"title", JSONValue("検討")}}));
    nodes.append(with(makeNode(uid(2), NodeKind::note, uid(1), {20, 40, 160, 120}), {{"text", JSONValue("案 A")}}));
    // Written under the same session id that later calls the tools, then edited by a person, so
    // the output covers the reader's own node with a foreign last editor. The height of 120.5
    // brings a fractional size into the goldens.
    BoardNode mine = with(makeNode(uid(3), NodeKind::note, uid(1), {200, 40, 160, 120.5}), {{"text", JSONValue("私の案")}});
    mine.author = Author::agent(reader, QStringLiteral("AI"));
    mine.editedBy = Author::human(QStringLiteral("佐藤"));
    nodes.append(mine);
    nodes.append(with(makeFrame(uid(4), uid(1), {20, 200, 300, 150}), {{"title", JSONValue("中")}, {"layout", JSONValue("column")}}));
    nodes.append(with(makeNode(uid(5), NodeKind::note, uid(4), {40, 240, 100, 60}), {{"text", JSONValue("深い")}}));
    nodes.append(with(makeFrame(uid(6), std::nullopt, {800, 0, 700, 400}),
                      {{"title", JSONValue("流れ")}, {"mode", JSONValue("swimlane")}, {"lanes", JSONValue("営業|開発")},
                       {"steps", JSONValue("受付|対応")}}));
    nodes.append(with(makeNode(uid(7), NodeKind::note, uid(6), {900, 80, 120, 80}),
                      {{"text", JSONValue("受注")}, {"lane", JSONValue("営業")}, {"step", JSONValue("受付")}}));
    nodes.append(with(makeFrame(uid(8), std::nullopt, {0, 600, 3000, 600}), {{"title", JSONValue("資料")}, {"deck", JSONValue(true)}}));
    // Gives slides 9, 10 and 11 at x = 20, 1020 and 2020. The last one ends at 2980, still inside
    // the deck's width of 3000.
    for (unsigned i = 0; i < 3; ++i)
        nodes.append(with(makeFrame(uid(9 + i), uid(8), {20 + i * 1000.0, 620, 960, 540}),
                          {{"slide", JSONValue("16:9")}, {"html", JSONValue(QStringLiteral("<h1>%1</h1>").arg(i))}}));
    const Preset& card = Preset::card();
    // The ids start from uid(20), which the styled edge and the read by ids refer to later, so
    // changing this seed means changing both.
    const QList<BoardNode> parts = card.expand(JSONObject{{QStringLiteral("title"), JSONValue("カード")}}, {0, 1400},
                                               Author::human(QStringLiteral("佐藤")), uid(20));
    nodes += parts;
    nodes.append(with(makeNode(uid(30), NodeKind::table, std::nullopt, {700, 1400, 300, 100}),
                      {{"cells", JSONValue(JSONArray{JSONValue(JSONArray{JSONValue("名前"), JSONValue("数")}),
                                                     JSONValue(JSONArray{JSONValue("りんご"), JSONValue("3")})})}}));
    nodes.append(with(makeNode(uid(31), NodeKind::question, std::nullopt, {1200, 1400, 200, 100}), {{"text", JSONValue("いつ？")}}));
    nodes.append(with(makeNode(uid(32), NodeKind::action, std::nullopt, {1500, 1400, 200, 100}),
                      {{"text", JSONValue("承認")}, {"answer", JSONValue("押した")}, {"answeredBy", JSONValue("佐藤")}}));
    test::FakeToolHost host;
    host.value = test::makeBoard(nodes);
    host.value.version = 12;
    host.value.edges.append(test::makeEdge(uid(40), uid(2), uid(3), EdgeKind::flow));
    // Sets label, route and dash away from the plain edge above, so the goldens hold one edge of
    // each sort.
    BoardEdge styled = test::makeEdge(uid(41), uid(2), uid(20));
    styled.label = QString();
    styled.route = EdgeRouteStyle::orthogonal;
    styled.dash = EdgeDash::dotted;
    host.value.edges.append(styled);
    BoardComment waiting;
    waiting.id = uid(50);
    waiting.target = uid(2);
    waiting.point = {160, 40};
    waiting.createdAt = test::day();
    waiting.asksAI = true;
    waiting.messages = {{uid(51), Author::human(QStringLiteral("佐藤")), QStringLiteral("これを整理して"), test::day(5)}};
    // Has no target, only a point with fractions, unlike the waiting comment that is tied to note
    // 2. Its last message comes from the reading agent itself.
    BoardComment loose;
    loose.id = uid(52);
    loose.point = {1200.5, 90.4};
    loose.createdAt = test::day();
    loose.messages = {{uid(53), Author::human(QStringLiteral("鈴木")), QStringLiteral("メモ"), test::day(9)},
                      {uid(54), Author::agent(reader, QStringLiteral("AI")), QStringLiteral("了解"), test::day(10)}};
    host.value.comments = {waiting, loose};
    host.selected = {uid(2)};
    host.centre = {300.6, 200.2};
    for (unsigned i = 1; i < 3; ++i) {
        // Index 8 is slide 9, so i = 1 and 2 pick slides 10 and 11. Slide 9 gets no stored output
        // and stays the one never drawn.
        const BoardNode& slide = host.value.nodes[8 + int(i)];
        // The key is built from the slide's own HTML and size, so a change to either above carries
        // over here. The style and the final 2 have to equal what the tools use for the lookup, or
        // the stored output is not found.
        const SlideRenderKey key =
            slideRenderKey(*slide.props.findString(u"html"), slide.frame.size, DeckStyle{}, 2);
        outputs.outputs.insert(key, i == 1 ? SlideRenderOutput{0, 0} : SlideRenderOutput{30.4, 2});
    }
    // The host keeps a plain pointer, so the caller's outputs object has to outlive the returned
    // host.
    host.outputs = &outputs;
    return host;
}

// Compares raw UTF-8 bytes with one newline added at the end. The fatal checks leave only this
// helper, so the test goes on to its next golden after a failure.
void expectGolden(const char* name, const QString& text)
{
    const QString path = wexly::build::testData("/fixtures/agent/board-reading/") + QString::fromUtf8(name);
    const QByteArray bytes = text.toUtf8() + '\n';
    // When updating, the file is written first and then read back by the same comparison below, so
    // a write that did not land still fails.
    if (wexly::test::updatingGoldens()) {
        ASSERT_TRUE(wexly::test::writeGolden(path, bytes));
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(bytes, golden.readAll()) << name;
}

// Indents the JSON so that a golden diff shows single lines. The text has to parse, as the result
// is dereferenced at once.
QString pretty(const QString& json) { return JSONValue::parse(json)->encodedString(true); }

TEST(BoardReadingGoldens, describeAndReadMatchTheirGoldenFiles)
{
    test::FakeSlideOutputs outputs;
    test::FakeToolHost host = fixture(outputs);
    const Author agent = Author::agent(reader, QStringLiteral("AI"));
    expectGolden("describe.txt", BoardTools::execute(QStringLiteral("describe_board"), JSONValue(JSONObject{}), host, agent).result);
    expectGolden("read-full.json", pretty(BoardTools::execute(QStringLiteral("read_board"), JSONValue(JSONObject{}), host, agent).result));
    expectGolden("read-summary.txt",
                 BoardTools::execute(QStringLiteral("read_board"), *JSONValue::parse(QByteArrayView("{\"summary\": true}")), host, agent).result);
    // Frame 1 holds notes 2 and 3 and frame 4, which in turn holds note 5, so a depth of 1 has a
    // deeper level to act on.
    const QByteArray frame = "{\"frame\": \"" + uuidString(uid(1)).toUtf8() + "\", \"depth\": 1}";
    expectGolden("read-frame-depth-1.json",
                 pretty(BoardTools::execute(QStringLiteral("read_board"), *JSONValue::parse(QByteArrayView(frame)), host, agent).result));
    // Mixes an id from the expanded preset with the table, two top-level things of different
    // kinds.
    const QByteArray ids = "{\"ids\": [\"" + uuidString(uid(20)).toUtf8() + "\", \"" + uuidString(uid(30)).toUtf8() + "\"]}";
    expectGolden("read-ids.json",
                 pretty(BoardTools::execute(QStringLiteral("read_board"), *JSONValue::parse(QByteArrayView(ids)), host, agent).result));
    // Reading never draws: the slide without a picture was only asked for.
    EXPECT_EQ(host.queued.size(), 1);
}

} // namespace
} // namespace board_reading_golden_tests
