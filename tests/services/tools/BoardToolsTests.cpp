// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "domain/icons/IconLibrary.h"
#include "services/tools/BoardTools.h"
#include "services/tools/CommentTools.h"
#include "services/tools/FakeToolHost.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_tools_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// The session treated as the agent's own: permission asks and the authors shown by read_board are
// judged against it.
const QUuid me = uid(0xAAAA);
const QUuid otherSession = uid(0xBBBB);
const Author agent = Author::agent(me, QStringLiteral("AI"));

// Dereferences the parse result unchecked, so the text must be valid JSON.
JSONValue json(const char* text) { return *JSONValue::parse(QByteArrayView(text)); }

// Sets one string prop on a copy of the node. Notes are named by "text" and frames by "title";
// later tests also use it for role and preset.
BoardNode titled(BoardNode node, const QString& key, const QString& value)
{
    node.props.insert(key, JSONValue(value));
    return node;
}

// Makes the agent of session me the author; nodes left as they are count as a person's.
BoardNode mine(BoardNode node)
{
    node.author = agent;
    return node;
}

// The opening words of each answer show which handler ran. Names are matched with their case, so
// Describe_board is unknown. arrange_frame, read_database and update_database are answered
// although the catalogue does not list them.
TEST(BoardToolDispatch, namesReachTheirHandlersOrAreRefused)
{
    test::FakeToolHost host;
    host.value = makeBoard({makeNode(uid(1))});
    const struct {
        const char* name;
        const char* input;
        bool isError;
        const char* startsWith;
    } cases[] = {
        {"describe_board", "{}", false, "ボード: ボード（"},
        {"read_board", "{}", false, "{\"edges\":[],\"nodes\":[{"},
        {"render_board", "{}", false, "この道具は MCP でつないだエージェント向け"},
        {"render_slide", "[]", false, "この道具は MCP でつないだエージェント向け"},
        {"slide_guide", "7", false, "スライドの組み方（ボードの部品で組む）:"},
        {"focus", "{\"ids\": \"x\"}", false, "視点を寄せました"},
        {"ask_user", "{}", false, "人に尋ねました。返答を待ってください。"},
        {"list_files", "{}", false, ""},
        {"read_file", "{}", true, "path が不正です"},
        {"Describe_board", "{}", true, "未知のツール: Describe_board"},
        {"", "{}", true, "未知のツール: "},
        {"create_nodes", "{}", true, "items が空です"},
        {"arrange_frame", "{}", true, "layout が不正です（整列："},
        {"update_database", "{}", true, "read_board/read_databaseで読んだbase_versionを指定してください"},
        {"read_database", "{}", false, "{\"databases\":[],\"version\":"},
        {"comment", "{}", true, "action は reply・resolve・reopen・add のどれかです"},
        {"edit_table", "{}", true, "id が表ではありません"},
    };
    for (const auto& c : cases) {
        const BoardTools::Outcome outcome =
            BoardTools::execute(QString::fromUtf8(c.name), json(c.input), host, agent);
        EXPECT_EQ(outcome.isError, c.isError) << c.name;
        EXPECT_TRUE(outcome.result.startsWith(QString::fromUtf8(c.startsWith))) << c.name << ": " << outcome.result.toStdString();
        // None of these calls starts an activity, not even the refused ones.
        EXPECT_FALSE(outcome.activityID);
    }
}

TEST(BoardToolDispatch, inlineHandlersReadTheirInputLeniently)
{
    test::FakeToolHost host;
    host.value = makeBoard({makeNode(uid(1))});
    // Counts the names in the answer. The text for no match has to be caught first, since
    // splitting it would give one piece and count as one icon.
    const auto icons = [&](const char* input) {
        const QString result = BoardTools::execute(QStringLiteral("find_icons"), json(input), host, agent).result;
        return result.startsWith(QStringLiteral("見つかりません")) ? 0 : result.split(QStringLiteral(", ")).size();
    };
    // The limit is held between 1 and 100. A numeric string is read and 2.9 is cut to 2, while a
    // missing limit, a boolean and 1e300 fall back to 24.
    const struct {
        const char* input;
        qsizetype limit;
    } limits[] = {{"{\"query\": \"\", \"limit\": \"5\"}", 5},  {"{\"query\": \"\", \"limit\": 0}", 1},
                  {"{\"query\": \"\", \"limit\": -3}", 1},   {"{\"query\": \"\", \"limit\": 1000}", 100},
                  {"{\"query\": \"\", \"limit\": 2.9}", 2},  {"{\"query\": \"\"}", 24},
                  {"{\"limit\": 1e300}", 24},                 {"{\"query\": \"\", \"limit\": true}", 24}};
    // The expected count is the smaller of the limit and what the library itself finds, so the
    // test does not depend on how many icons there are.
    for (const auto& c : limits)
        EXPECT_EQ(icons(c.input), std::min(c.limit, IconLibrary::search(QString(), c.limit).size())) << c.input;
    EXPECT_EQ(BoardTools::execute(QStringLiteral("find_icons"), json("{\"query\": \"zzqqxxnothing\"}"), host, agent).result,
              QStringLiteral("見つかりません。別の英語の言葉で探してください"));

    const QString valid = uuidString(uid(1));
    // "nope" and 3 are dropped without an error, and the one valid id still gets through.
    BoardTools::execute(QStringLiteral("focus"), json(QStringLiteral("{\"ids\": [\"nope\", \"%1\", 3]}").arg(valid).toUtf8()),
                        host, agent);
    // The outer list holds one entry per call, so this also shows that the view was moved once.
    EXPECT_EQ(host.focused, (QList<QList<QUuid>>{{uid(1)}}));

    // A bare string for options is taken as a list of one.
    const BoardTools::Outcome asked =
        BoardTools::execute(QStringLiteral("ask_user"), json("{\"question\": \"どちら？\", \"options\": \"A\"}"), host, agent);
    ASSERT_TRUE(asked.question);
    EXPECT_EQ(asked.question->text, QStringLiteral("どちら？"));
    EXPECT_EQ(asked.question->options, QStringList{QStringLiteral("A")});
    EXPECT_TRUE(asked.actions.isEmpty());
}

TEST(BoardToolReadings, numbersVersionsAndIcons)
{
    // Fractions are cut towards zero, so 12.9 gives 12 and -2.5 gives -2. Text that is no number,
    // a boolean, a number past the integer range and a missing member give no version instead of
    // 0, which is a valid version.
    const struct {
        const char* input;
        std::optional<qint64> version;
    } versions[] = {{"{\"base_version\": \"12\"}", 12}, {"{\"base_version\": 12.9}", 12}, {"{\"base_version\": -2.5}", -2},
                    {"{\"base_version\": \"x\"}", std::nullopt}, {"{\"base_version\": true}", std::nullopt},
                    {"{\"base_version\": 1e300}", std::nullopt}, {"[]", std::nullopt}, {"{}", std::nullopt}};
    for (const auto& c : versions)
        EXPECT_EQ(BoardTools::baseVersion(json(c.input)), c.version) << c.input;
    // No value means that the name can be used. Spaces around it, the prefix "lucide:" and upper
    // case are overlooked.
    EXPECT_FALSE(BoardTools::iconProblem(QStringLiteral(" Lucide:Database ")));
    // A misspelt name is repeated as it was given, so that the agent can see what to correct.
    const std::optional<QString> missing = BoardTools::iconProblem(QStringLiteral("Databse"));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->startsWith(QStringLiteral("アイコン Databse はありません（Lucide の名前。find_icons で探せる）")));
}

// One call and the card expected from it. Without a category no card is expected, and text and
// nodeIDs are then not looked at.
struct AskCase {
    const char* name;
    QString input;
    PermissionPolicy policy;
    std::optional<PermissionCategory> category;
    QString text;
    // The other people's nodes the call would touch, which need not be the ids it names: deleting
    // frame 2 lists note 3.
    QList<QUuid> nodeIDs;
};

TEST(BoardToolAsks, cardsForOthersItemsOnly)
{
    // 1: a person's note; 2: my frame holding the person's note 3; 4-8: a person's notes;
    // 9: a person's frame; 10: my note; 11: an entrusted frame of the person holding 12.
    Board board = makeBoard({titled(makeNode(uid(1)), QStringLiteral("text"), QStringLiteral("人の付箋")),
                             titled(mine(makeFrame(uid(2))), QStringLiteral("title"), QStringLiteral("私の枠")),
                             titled(makeNode(uid(3), NodeKind::note, uid(2)), QStringLiteral("text"), QStringLiteral("中")),
                             titled(makeNode(uid(4)), QStringLiteral("text"), QStringLiteral("四")),
                             titled(makeNode(uid(5)), QStringLiteral("text"), QStringLiteral("五")),
                             titled(makeNode(uid(6)), QStringLiteral("text"), QStringLiteral("六")),
                             titled(makeNode(uid(7)), QStringLiteral("text"), QStringLiteral("七")),
                             titled(makeNode(uid(8)), QStringLiteral("text"), QStringLiteral("八")),
                             titled(makeFrame(uid(9)), QStringLiteral("title"), QStringLiteral("人の枠")),
                             mine(makeNode(uid(10))),
                             makeFrame(uid(11)),
                             makeNode(uid(12), NodeKind::note, uid(11))});
    // The default policy, under which changes to other people's items need an answer.
    PermissionPolicy confirm;
    PermissionPolicy relaxed;
    // Covers changes only; deleting is a category of its own.
    relaxed.alwaysAllowed = {PermissionCategory::changeOthers};
    PermissionPolicy entrusted;
    // Entrusting a frame covers what is in it as well: neither deleting note 12 nor laying out
    // frame 11 raises a card.
    entrusted.entrusted = {uid(11)};
    const auto id = [](unsigned n) { return uuidString(uid(n)); };
    // Deleting my own frame 2 asks because the person's note 3 would go with it, and keep_contents
    // takes that reason away. Of five deleted notes two are named and 5 - 2 = 3 are counted. In
    // set_layout a target that is not a string is not replaced by frame_id, and an unknown layout
    // raises no card.
    const QList<AskCase> cases{
        {"create_nodes", QStringLiteral("{}"), confirm, std::nullopt, {}, {}},
        {"comment", QStringLiteral("{}"), confirm, std::nullopt, {}, {}},
        {"update_nodes", QStringLiteral("{\"items\": [{\"id\": \"%1\", \"props\": {\"text\": \"x\"}}]}").arg(id(1)), relaxed,
         std::nullopt, {}, {}},
        {"update_nodes",
         QStringLiteral("{\"items\": [{\"id\": \"%1\", \"x\": 3}, {\"id\": \"%2\", \"props\": {\"text\": \"x\"}}, {\"id\": "
                        "\"bad\"}]}")
             .arg(id(10), id(1)),
         confirm, PermissionCategory::changeOthers, QStringLiteral("「人の付箋」の名前・文を変える"), {uid(1)}},
        {"delete_nodes", QStringLiteral("{\"ids\": [\"%1\"]}").arg(id(2)), confirm, PermissionCategory::deleteOthers,
         QStringLiteral("「私の枠」を消す（中の「中」も消える）"), {uid(3)}},
        {"delete_nodes", QStringLiteral("{\"ids\": [\"%1\"], \"keep_contents\": true}").arg(id(2)), confirm, std::nullopt, {}, {}},
        {"delete_nodes", QStringLiteral("{\"ids\": [\"%1\", \"%2\", \"%3\", \"%4\", \"%5\"]}").arg(id(4), id(5), id(6), id(7), id(8)),
         confirm, PermissionCategory::deleteOthers, QStringLiteral("「四」「五」ほか 3 件を消す"),
         {uid(4), uid(5), uid(6), uid(7), uid(8)}},
        {"delete_nodes", QStringLiteral("{\"ids\": [\"%1\"]}").arg(id(12)), entrusted, std::nullopt, {}, {}},
        {"edit_table", QStringLiteral("{\"id\": \"%1\"}").arg(id(1)), confirm, PermissionCategory::changeOthers,
         QStringLiteral("表「人の付箋」を直す"), {uid(1)}},
        {"arrange_nodes", QStringLiteral("{\"ids\": [\"%1\", \"%2\"]}").arg(id(10), id(4)), confirm,
         PermissionCategory::changeOthers, QStringLiteral("「四」の位置を揃える"), {uid(4)}},
        {"set_layout", QStringLiteral("{\"target\": \"%1\", \"layout\": \"grid\"}").arg(id(9)), confirm,
         PermissionCategory::changeOthers, QStringLiteral("「人の枠」の並べ方をグリッドにする"), {uid(9)}},
        // A mode name is the layout it brings: a swimlane asks as its lanes do.
        {"set_layout", QStringLiteral("{\"target\": \"%1\", \"layout\": \"swimlane\"}").arg(id(9)), confirm,
         PermissionCategory::changeOthers, QStringLiteral("「人の枠」の並べ方を") + label(FrameLayout::lanes) + QStringLiteral("にする"),
         {uid(9)}},
        {"arrange_frame", QStringLiteral("{\"frame_id\": \"%1\", \"layout\": \"lanes\"}").arg(id(9)), confirm,
         PermissionCategory::changeOthers, QStringLiteral("「人の枠」の並べ方を") + label(FrameLayout::lanes) + QStringLiteral("にする"),
         {uid(9)}},
        {"set_layout", QStringLiteral("{\"target\": 5, \"frame_id\": \"%1\", \"layout\": \"grid\"}").arg(id(9)), confirm,
         std::nullopt, {}, {}},
        {"set_layout", QStringLiteral("{\"target\": \"%1\", \"layout\": \"nonsense\"}").arg(id(9)), confirm, std::nullopt, {}, {}},
        {"set_layout", QStringLiteral("{\"target\": \"%1\", \"layout\": \"grid\"}").arg(id(11)), entrusted, std::nullopt, {}, {}},
    };
    for (const AskCase& c : cases) {
        const std::optional<PermissionAsk> ask =
            BoardTools::permissionAsk(QString::fromUtf8(c.name), json(c.input.toUtf8()), board, me, c.policy);
        // Both must have a value or neither, so after the check on ask below, reading c.category
        // is valid too. A mismatch ends the test at that case.
        ASSERT_EQ(ask.has_value(), c.category.has_value()) << c.name << c.input.toStdString();
        if (!ask)
            continue;
        EXPECT_EQ(ask->category, *c.category) << c.name;
        EXPECT_EQ(ask->text, c.text) << c.name << ": " << ask->text.toStdString();
        EXPECT_EQ(ask->nodeIDs, c.nodeIDs) << c.name;
        // A new card is not marked dangerous and carries no decision yet.
        EXPECT_FALSE(ask->dangerous);
        EXPECT_FALSE(ask->decision);
    }
}

// A database is not a node, so the card names the nodes that show it, found through their
// database_id.
TEST(BoardToolAsks, databasesAskUnderTheCategoryTheOperationsNeed)
{
    Board board = makeBoard({makeNode(uid(1), NodeKind::database)});
    // Created by a person, so that the agent's call on it needs asking at first.
    BoardDatabase database = BoardDatabase::create(QStringLiteral("顧客"), Author::human(QStringLiteral("人")));
    board.nodes[0].props.insert(QStringLiteral("database_id"), JSONValue(uuidString(database.id)));
    board.databases.append(database);
    // The operation deletes a record, which puts the call under deleteOthers and not under
    // changeOthers.
    const QByteArray input = QStringLiteral("{\"id\": \"%1\", \"operations\": [{\"op\": \"delete_record\"}]}")
                                 .arg(uuidString(database.id))
                                 .toUtf8();
    std::optional<PermissionAsk> ask = BoardTools::permissionAsk(QStringLiteral("update_database"), json(input), board, me, {});
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->category, PermissionCategory::deleteOthers);
    EXPECT_EQ(ask->text, QStringLiteral("「顧客」のデータを変更（同じDBのすべての表示に反映）"));
    EXPECT_EQ(ask->nodeIDs, QList<QUuid>{uid(1)});
    // Allowing deletes does not let the call through: it is still a change to someone else's data,
    // and the card comes back under changeOthers.
    PermissionPolicy deletes;
    deletes.alwaysAllowed = {PermissionCategory::deleteOthers};
    ask = BoardTools::permissionAsk(QStringLiteral("update_database"), json(input), board, me, deletes);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->category, PermissionCategory::changeOthers);
    // As the database's author the agent may change it unasked.
    board.databases[0].author = agent;
    EXPECT_FALSE(BoardTools::permissionAsk(QStringLiteral("update_database"), json(input), board, me, {}));
    // Authorship alone does not settle it: once editedBy is filled in, here even with the same
    // agent, the card is raised again.
    board.databases[0].editedBy = agent;
    EXPECT_TRUE(BoardTools::permissionAsk(QStringLiteral("update_database"), json(input), board, me, {}));
}

TEST(BoardToolDescribe, segmentsInTheirOrder)
{
    test::FakeToolHost host;
    // The only one of the three that counts as answered: its answer is a string and it is not
    // resolved.
    BoardNode answered = makeNode(uid(1), NodeKind::question);
    answered.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("色は？")));
    answered.props.insert(QStringLiteral("answer"), JSONValue(QStringLiteral("青")));
    BoardNode waiting = makeNode(uid(2), NodeKind::action);
    // An answer that is not a string does not count, so this button is still listed as waiting.
    waiting.props.insert(QStringLiteral("answer"), JSONValue(3));
    BoardNode resolved = makeNode(uid(3), NodeKind::question);
    resolved.props.insert(QStringLiteral("answer"), JSONValue(QStringLiteral("済")));
    // Settled, so it is left out of both counts despite its answer. That is why four elements give
    // one answered and one waiting.
    resolved.props.insert(QStringLiteral("resolved"), JSONValue(true));
    // The only node in the placement part: the extent x 100 to 400 and y 50 to 250 is this frame
    // alone, as questions and actions are not mapped.
    BoardNode pinned = makeFrame(uid(4), std::nullopt, {100, 50, 300, 200});
    pinned.pinned = true;
    host.value = makeBoard({answered, waiting, resolved, pinned});
    host.value.version = 7;
    // Shown cut towards zero, as (-12, 40).
    host.centre = {-12.7, 40.9};
    const BoardTools::Outcome outcome = BoardTools::describe(host);
    const QString text = outcome.result;
    EXPECT_TRUE(text.startsWith(QStringLiteral("ボード: ボード（ボード） 版: 7\n要素: 4 件、線: 0 件、選択: 0 件、固定: 1 件\n"
                                               "問いとボタン: 答え・押された 1 件（read_board で answer を読み、済んだら resolved: true）、待っている 1 件\n"
                                               "- 問い「色は？」→ 青（） id ") +
                                uuidString(uid(1)) + QStringLiteral("\n選択中の id: \n見えている範囲の中心: (-12, 40)\n置いてある所（最上位）: 全体は x 100〜400・y 50〜250。")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n- 「名前のないフレーム」 x 100 y 50 w 300 h 200\n座標：")));
    // Each heading's position is looked up so that the order of the sections can be compared.
    const qsizetype arrangement = text.indexOf(QStringLiteral("揃えの語彙（arrange_nodes の op）:\n- left: "));
    const qsizetype diagrams = text.indexOf(QStringLiteral("\n図（フレームで囲わない）:\n- flowchart（"));
    const qsizetype modes = text.indexOf(QStringLiteral("\nモードの語彙"));
    const qsizetype edges = text.indexOf(QStringLiteral("\n線の語彙（connect_nodes の kind。同じ向き・同じ種類の線は重ねて引いても増えない）:\n- relation: "));
    const qsizetype components = text.indexOf(QStringLiteral("人が固定した）。\n\nコンポーネント:\n"));
    // indexOf gives -1 for missing text. With the first position above 0 and each one larger than
    // the last, the chain also proves that every heading is there.
    EXPECT_GT(arrangement, 0);
    EXPECT_LT(arrangement, diagrams);
    EXPECT_LT(diagrams, modes);
    EXPECT_LT(modes, edges);
    EXPECT_LT(edges, components);
    EXPECT_TRUE(text.contains(QStringLiteral("- tree: ツリーとして整える\n図")));
    // Describing the board leaves one row in the activity list, of the reading kind.
    ASSERT_EQ(outcome.actions.size(), 1);
    EXPECT_EQ(outcome.actions[0].kind, ActionRow::Kind::readBoard);
    EXPECT_EQ(outcome.actions[0].text, QStringLiteral("ボード「ボード」を見る"));

    // No asks: no ask line; comments awaiting the AI come before the selection.
    host.value = makeBoard({makeNode(uid(5))});
    BoardComment thread = BoardComment::create({10, 20}, {BoardComment::Message::create(Author::human(QStringLiteral("人")), QStringLiteral("見て"))});
    // Without this flag the thread would be an ordinary comment and not be announced to the agent.
    thread.asksAI = true;
    host.value.comments.append(thread);
    host.selected = {uid(5)};
    const QString plain = BoardTools::describe(host).result;
    EXPECT_FALSE(plain.contains(QStringLiteral("問いとボタン")));
    EXPECT_TRUE(plain.contains(QStringLiteral("\nAI に宛てたコメントが 1 件あります")));
    // A missing first text would give -1 and pass, which the check just above rules out.
    EXPECT_LT(plain.indexOf(QStringLiteral("AI に宛てた")), plain.indexOf(QStringLiteral("選択中の id: ") + uuidString(uid(5))));
}

TEST(BoardToolDescribe, placementMap)
{
    QList<BoardNode> nodes;
    // 31 frames, one more than the limit of 30. Even ones stand at x 500 and odd ones at x 0, with
    // tops from 0 to 300, so together they span x 0 to 600 and y 0 to 350.
    for (unsigned i = 0; i < 31; ++i)
        nodes.append(makeFrame(uid(100 + i), std::nullopt, {double(i % 2 ? 0 : 500), double(i * 10), 100, 50}));
    // Far outside the frames: had questions been mapped, the extent would reach 9010.
    nodes.append(makeNode(uid(1), NodeKind::question, std::nullopt, {9000, 9000, 10, 10}));
    const QString map = BoardTools::placedMap(makeBoard(nodes), {0, 0}, 30);
    const QStringList lines = map.split(QLatin1Char('\n'));
    // An empty line, the header, 30 frames and the line for the rest: 1 + 1 + 30 + 1 = 33.
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines[0], QString());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("置いてある所（最上位）: 全体は x 0〜600・y 0〜350。")));
    // The free spots lie 120 past the extent: 600 + 120 = 720 to the right and 350 + 120 = 470
    // below.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(")・全体の右 (x 720, y 0)・全体の下 (x 0, y 470)")));
    // Frame 0 leads although frame 1 lies further left, so the list is not sorted by x.
    EXPECT_EQ(lines[2], QStringLiteral("- 「名前のないフレーム」 x 500 y 0 w 100 h 50"));
    EXPECT_EQ(lines[32], QStringLiteral("- ほか 1 件（read_board の summary で）"));
    // With nothing to map the text is empty, without even the header.
    EXPECT_EQ(BoardTools::placedMap(makeBoard({makeNode(uid(1), NodeKind::question), makeNode(uid(2), NodeKind::action)}),
                                    {0, 0}, 30),
              QString());
}

// The free spot the map suggests keeps off the question and action boxes too, which the map
// itself does not list: a spot on one would put the agent's work over it.
TEST(BoardToolDescribe, theSuggestedFreeSpotKeepsOffQuestionsAndActions)
{
    // Reads the suggested corner back out of the text; either number may be negative.
    static const QRegularExpression spot(QStringLiteral("見えている範囲の近く \\(x (-?\\d+), y (-?\\d+)\\)"));
    for (const NodeKind kind : {NodeKind::question, NodeKind::action}) {
        SCOPED_TRACE(toString(kind).toStdString());
        // Lies around the centre of the view at (0, 0), from -320 to 320 and from -220 to 220, so
        // a 600 by 400 area centred there would fall wholly inside it.
        const Rect box{-320, -220, 640, 440};
        // The distant note is needed because a board holding only questions or actions yields an
        // empty map, with no spot to match.
        const Board board = makeBoard({makeNode(uid(1), NodeKind::note, std::nullopt, {2000, 2000, 100, 100}),
                                       makeNode(uid(2), kind, std::nullopt, box)});
        const QRegularExpressionMatch m = spot.match(BoardTools::placedMap(board, {0, 0}, 30));
        ASSERT_TRUE(m.hasMatch());
        // The corner is given the 600 by 400 area that must be clear of the box.
        const Rect suggested{m.captured(1).toDouble(), m.captured(2).toDouble(), 600, 400};
        EXPECT_FALSE(suggested.intersects(box)) << suggested.minX() << ", " << suggested.minY();
    }
}

TEST(BoardToolRead, readSetsAndRows)
{
    // Frame 1 holds note 2 and frame 3, which holds note 4; note 5 is loose; note 6 is mine.
    test::FakeToolHost host;
    host.value = makeBoard({titled(makeFrame(uid(1)), QStringLiteral("title"), QStringLiteral("外")),
                            makeNode(uid(2), NodeKind::note, uid(1)), makeFrame(uid(3), uid(1)),
                            makeNode(uid(4), NodeKind::note, uid(3)), makeNode(uid(5)), mine(makeNode(uid(6)))});
    // Joins a nested note to a loose one, so reading the whole board has one edge to return.
    host.value.edges.append(wexly::test::makeEdge(uid(90), uid(4), uid(5)));
    // Keeps the order of the answer, so the comparisons below check the order as well as the set.
    const auto ids = [](const BoardTools::Outcome& outcome) {
        QList<QUuid> out;
        const JSONValue read = *JSONValue::parse(outcome.result);
        for (const JSONValue& node : read.find(u"nodes")->array())
            out.append(*uuidFromString(node.find(u"id")->string()));
        return out;
    };
    const QString f = uuidString(uid(1));
    // A frame comes with itself first. Depth 1 stops at its direct children, and 0 and 0.5 are
    // raised to that; 1e300 and true reach everything. With both frame and ids only nodes in both
    // remain, so note 5 drops out. An unknown frame reads nothing, whereas ids without a valid
    // entry read the whole board.
    const struct {
        QString input;
        QList<QUuid> nodes;
        // The wording depends on what was asked: the whole board, the inside of a named frame, or
        // a number of nodes.
        QString row;
    } cases[] = {
        {QStringLiteral("{}"), {uid(1), uid(2), uid(3), uid(4), uid(5), uid(6)}, QStringLiteral("ボード全体を読む（6 件）")},
        {QStringLiteral("{\"ids\": [\"bad\"]}"), {uid(1), uid(2), uid(3), uid(4), uid(5), uid(6)},
         QStringLiteral("ボード全体を読む（6 件）")},
        {QStringLiteral("{\"frame\": \"%1\", \"depth\": 1}").arg(f), {uid(1), uid(2), uid(3)}, QStringLiteral("「外」の中を読む（3 件）")},
        {QStringLiteral("{\"frame\": \"%1\", \"depth\": 0}").arg(f), {uid(1), uid(2), uid(3)}, QStringLiteral("「外」の中を読む（3 件）")},
        {QStringLiteral("{\"frame\": \"%1\", \"depth\": 0.5}").arg(f), {uid(1), uid(2), uid(3)}, QStringLiteral("「外」の中を読む（3 件）")},
        {QStringLiteral("{\"frame\": \"%1\", \"depth\": \"2\"}").arg(f), {uid(1), uid(2), uid(3), uid(4)},
         QStringLiteral("「外」の中を読む（4 件）")},
        {QStringLiteral("{\"frame\": \"%1\", \"depth\": 1e300}").arg(f), {uid(1), uid(2), uid(3), uid(4)},
         QStringLiteral("「外」の中を読む（4 件）")},
        {QStringLiteral("{\"frame\": \"%1\", \"depth\": true}").arg(f), {uid(1), uid(2), uid(3), uid(4)},
         QStringLiteral("「外」の中を読む（4 件）")},
        {QStringLiteral("{\"frame\": \"%1\", \"ids\": [\"%2\", \"%3\"]}").arg(f, uuidString(uid(4)), uuidString(uid(5))),
         {uid(4)}, QStringLiteral("「外」の中を読む（1 件）")},
        {QStringLiteral("{\"frame\": \"%1\"}").arg(uuidString(uid(77))), {}, QStringLiteral("ボードの 0 件を読む")},
        {QStringLiteral("{\"ids\": \"%1\"}").arg(uuidString(uid(5))), {uid(5)}, QStringLiteral("ボードの 1 件を読む")},
    };
    for (const auto& c : cases) {
        const BoardTools::Outcome outcome = BoardTools::read(json(c.input.toUtf8()), host, me);
        EXPECT_FALSE(outcome.isError);
        EXPECT_EQ(ids(outcome), c.nodes) << c.input.toStdString();
        ASSERT_EQ(outcome.actions.size(), 1);
        EXPECT_EQ(outcome.actions[0].text, c.row) << c.input.toStdString();
        EXPECT_EQ(outcome.actions[0].nodeIDs, c.nodes);
    }
    // Authors as the reader sees them.
    const JSONValue all = *JSONValue::parse(BoardTools::read(json("{}"), host, me).result);
    // Nodes come in board order, so index 5 is note 6, written by this session, and index 4 is the
    // person's note 5.
    EXPECT_EQ(all.find(u"nodes")->array()[5].find(u"author")->string(), QStringLiteral("me"));
    EXPECT_EQ(all.find(u"nodes")->array()[4].find(u"author")->string(), QStringLiteral("human"));
    // A reader without a session owns nothing, so the same note now reads "other".
    const JSONValue anonymous = *JSONValue::parse(BoardTools::read(json("{}"), host, std::nullopt).result);
    EXPECT_EQ(anonymous.find(u"nodes")->array()[5].find(u"author")->string(), QStringLiteral("other"));
    EXPECT_EQ(all.find(u"edges")->array().size(), 1);
    EXPECT_EQ(all.find(u"version")->number(), 0);

    // Summary outline.
    const BoardTools::Outcome summary = BoardTools::read(json("{\"summary\": true}"), host, me);
    // Each frame counts its direct children only: frame 1 has one frame and one note, and the
    // inner note is counted under frame 3, indented one step. Notes 5 and 6 make up the two
    // outside.
    EXPECT_EQ(summary.result, QStringLiteral("版 0、要素 6 件\n- 「外」 id %1（free）：フレーム 1、付箋 1\n  - 「（名前なし）」 id %2（free）：付箋 1\n- フレームの外：2 件")
                                  .arg(f, uuidString(uid(3))));
    EXPECT_EQ(summary.actions[0].text, QStringLiteral("ボードの概要を読む（6 件）"));
    // An outline reads no single node, so its row points at none.
    EXPECT_TRUE(summary.actions[0].nodeIDs.isEmpty());
    // With no frames a fixed line takes the place of the outline.
    host.value = makeBoard();
    EXPECT_EQ(BoardTools::read(json("{\"summary\": true}"), host, me).result, QStringLiteral("版 0、要素 0 件\n（フレームなし）"));
}

TEST(BoardToolRead, geometryIsRoundedAndRelativeToItsSlide)
{
    BoardNode slide = makeFrame(uid(1), std::nullopt, {1000, 0, 960, 540});
    // The prop that makes this frame a slide, whose corner becomes the origin for the nodes in it.
    slide.props.insert(QStringLiteral("slide"), JSONValue("16:9"));
    // Inside the slide x is 1040 - 1000 = 40, and 20.5, 10.4 and 10.6 become 21, 10 and 11. The
    // loose note keeps board coordinates, and its halves go away from zero: 10.5 gives 11 and
    // -10.5 gives -11.
    const Board board = makeBoard({slide, makeNode(uid(2), NodeKind::note, uid(1), {1040, 20.5, 10.4, 10.6}),
                                   makeNode(uid(3), NodeKind::note, std::nullopt, {10.5, -10.5, 1, 1})});
    EXPECT_EQ(BoardTools::geometry(board.nodes[1], board),
              (JSONObject{{"x", JSONValue(40)}, {"y", JSONValue(21)}, {"w", JSONValue(10)}, {"h", JSONValue(11)}}));
    EXPECT_EQ(BoardTools::geometry(board.nodes[2], board),
              (JSONObject{{"x", JSONValue(11)}, {"y", JSONValue(-11)}, {"w", JSONValue(1)}, {"h", JSONValue(1)}}));
}

// The results write the placed nodes straight into their text: it must read as the array
// placedJSON gives, encoded, wherever it stands in the result.
TEST(BoardToolRead, placedTextIsThePlacedArrayEncoded)
{
    BoardNode slide = makeFrame(uid(1), std::nullopt, {1000, 0, 960, 540});
    slide.props.insert(QStringLiteral("slide"), JSONValue("16:9"));
    // The preset makes a card of this frame, whose title part below is not reported as a node of
    // its own.
    BoardNode card = titled(makeFrame(uid(4), std::nullopt, {-0.5, 2.5, 300, 200}), QStringLiteral("preset"),
                            QStringLiteral("kanban-card"));
    const BoardNode part = titled(makeNode(uid(5), NodeKind::text, uid(4)), QStringLiteral("role"), QStringLiteral("title"));
    const BoardNode group = titled(makeFrame(uid(6), uid(4)), QStringLiteral("role"), QStringLiteral("group"));
    const Board board = makeBoard({slide, makeNode(uid(2), NodeKind::note, uid(1), {1040, 20.5, 10.4, 10.6}),
                                   makeNode(uid(3), NodeKind::shape, std::nullopt, {10.5, -10.5, 1, 1}), card, part, group});
    // Mixes what callers may pass: ids out of board order, one that is not on the board (9), a
    // part of the card (5) and a repeat (3).
    const QList<QUuid> ids{uid(3), uid(2), uid(9), uid(5), uid(4), uid(6), uid(3)};
    // The quotation mark checks that keys are escaped in the text, and the other character that
    // they are encoded.
    const IdMap<QString> keys{{uid(2), QStringLiteral("鍵\"")}, {uid(4), QStringLiteral("card")}};
    // Run without keys and with keys for two of the nodes.
    for (const IdMap<QString>& keyMap : {IdMap<QString>(), keys}) {
        // Written between two other members, so that a missing or extra comma on either side of
        // the array would show.
        JSONTextWriter out(false);
        out.beginObject();
        out.key(QLatin1StringView("a"));
        out.number(1);
        out.key(QLatin1StringView("placed"));
        BoardTools::writePlaced(out, ids, keyMap, board);
        out.key(QLatin1StringView("z"));
        out.boolean(true);
        out.endObject();
        const JSONObject expected{{QStringLiteral("a"), JSONValue(1)},
                                  {QStringLiteral("placed"), JSONValue(BoardTools::placedJSON(ids, keyMap, board))},
                                  {QStringLiteral("z"), JSONValue(true)}};
        EXPECT_EQ(QString::fromUtf8(out.take()), JSONValue(expected).encodedString(false));
    }
    // Neither id yields an entry, since 9 is not on the board and 5 is part of a card; the result
    // must still be an array and not nothing.
    JSONTextWriter empty(false);
    BoardTools::writePlaced(empty, {uid(9), uid(5)}, {}, board);
    EXPECT_EQ(empty.take(), QByteArray("[]"));
}

TEST(CommentToolTexts, awaitingThreadsAndTheirJSON)
{
    Board board = makeBoard({titled(makeNode(uid(1)), QStringLiteral("text"), QStringLiteral("付箋"))});
    // 13 threads, one more than the text lists. The first is pinned to the note and the rest to a
    // point. Each message has a line break, which the one-line excerpt turns into a space: "頼む 0".
    for (int i = 0; i < 13; ++i) {
        BoardComment thread = BoardComment::create({10.5, 20.4}, {BoardComment::Message::create(Author::human(QStringLiteral("人")), QStringLiteral("頼む\n%1").arg(i))});
        thread.asksAI = true;
        if (i == 0)
            thread.target = uid(1);
        board.comments.append(thread);
    }
    const QString text = CommentTools::awaitingText(board);
    EXPECT_TRUE(text.startsWith(QStringLiteral("AI に宛てたコメントが 13 件あります（返事待ち・作業待ち）。")));
    // Twelve threads are written out, leaving 13 - 12 = 1 for the closing line.
    EXPECT_EQ(text.count(QStringLiteral("\n- コメント id ")), 12);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n- ほか 1 件（read_board の comments）")));
    EXPECT_TRUE(text.contains(QStringLiteral("：「付箋」（id ") + uuidString(uid(1)) + QStringLiteral("）に 人：頼む 0")));
    // With no thread waiting there is no heading either.
    EXPECT_EQ(CommentTools::awaitingText(makeBoard()), QString());

    // Without a set of ids every thread is returned; the text's limit of twelve does not apply
    // here.
    const JSONArray all = CommentTools::json(board, std::nullopt, me);
    ASSERT_EQ(all.size(), 13);
    EXPECT_EQ(all[0].find(u"target_name")->string(), QStringLiteral("付箋"));
    // Points are rounded to the nearest whole number: 10.5 gives 11 and 20.4 gives 20.
    EXPECT_EQ(all[1].find(u"x")->number(), 11);
    EXPECT_EQ(all[1].find(u"y")->number(), 20);
    EXPECT_EQ(all[1].find(u"messages")->array()[0].find(u"by")->string(), QStringLiteral("human"));
    // Given a set, only threads pinned to one of its nodes remain, which here is the first.
    EXPECT_EQ(CommentTools::json(board, IdSet{uid(1)}, me).size(), 1);
    // The ellipsis is added on top of the limit: 41 characters become 40 and the mark.
    EXPECT_EQ(CommentTools::excerpt(QString(41, QLatin1Char('a')), 40), QString(40, QLatin1Char('a')) + QStringLiteral("…"));
}

} // namespace
} // namespace board_tools_tests
