// SPDX-License-Identifier: GPL-3.0-or-later
// The free-canvas conversion and the command builders beside it.
#include "domain/content/BoardText.h"
#include "domain/content/TextMeasurer.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/edit/FreeCanvas.h"

#include "domain/board/BoardTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace free_canvas_tests {

using namespace wexly;
using namespace wexly::test;
using C = BoardCommand;

namespace {

// Set as the editor of the column frame in the freezing test, so that the test can tell whether
// the conversion leaves that stamp alone.
const Author agent = Author::agent(uid(0x5E55), QStringLiteral("Claude"));

// Replaces the props as a whole rather than merging them, so a case's node holds just the keys
// listed for it. The node comes in by value; the caller's own copy stays as it was.
BoardNode with(BoardNode node, JSONObject props)
{
    node.props = std::move(props);
    return node;
}

// A frame without a parent number lies at the top level. The resizing cases count from the default
// width: 400 to 420 is a change of width, while {50, 60, 400, 300} is a pure move.
BoardNode frameWith(unsigned n, JSONObject props, std::optional<unsigned> parent = {}, Rect rect = {0, 0, 400, 300})
{
    return with(makeFrame(uid(n), parent ? std::optional<QUuid>(uid(*parent)) : std::nullopt, rect), std::move(props));
}

// Rectangles are in board coordinates, not relative to the parent, so a test that gives the parent
// another place must pass a matching rectangle here.
BoardNode noteIn(unsigned n, unsigned parent, Rect rect = {20, 40, 120, 96})
{
    return makeNode(uid(n), NodeKind::note, uid(parent), rect);
}

// In storage order, with a repeated id listed as often as it occurs. The tests hand this list to
// the builders to cover the whole board.
QList<QUuid> ids(const Board& board)
{
    QList<QUuid> out;
    for (const BoardNode& node : board.nodes)
        out.append(node.id);
    return out;
}

// Typed as an optional id, so that EXPECT_EQ compares it with a node's parent as two values of one
// type.
const std::optional<QUuid> topLevel = std::nullopt;

} // namespace

// Pins the rule by kind and props alone, on a node without parent or children. A preset, a role
// other than "group", or a band layout named by either key keeps its arrangement; "deck" counts on
// a frame but not on a note.
TEST(FreeCanvas, WhatKeepsItsArrangement)
{
    struct Case {
        const char* name;
        NodeKind kind;
        JSONObject props;
        bool keeps;
    };
    const QList<Case> cases = {
        {"preset frame", NodeKind::frame, {{"preset", "card"}, {"layout", "column"}}, true},
        {"preset part", NodeKind::text, {{"role", "title"}}, true},
        {"group part", NodeKind::frame, {{"role", "group"}, {"layout", "row"}}, false},
        {"deck", NodeKind::frame, {{"deck", true}, {"layout", "grid"}}, true},
        {"swimlane by mode", NodeKind::frame, {{"mode", "swimlane"}}, true},
        {"swimlane by layout", NodeKind::frame, {{"layout", "lanes"}}, true},
        {"timeline by layout", NodeKind::frame, {{"layout", "timeline"}}, true},
        {"tree", NodeKind::frame, {{"mode", "tree"}}, false},
        {"grid", NodeKind::frame, {{"layout", "grid"}}, false},
        {"deck that is no frame", NodeKind::note, {{"deck", true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepsArrangement(with(makeNode(uid(1), c.kind), c.props)), c.keeps);
    }
}

// Freezing has to pin whatever took its width from the column before the column becomes free. The
// batch is checked first as commands, then through the whole conversion.
TEST(FreeCanvas, AColumnFrameIsFrozenWithoutMovingAnything)
{
    BoardNode column = frameWith(1, {{"layout", "column"}});
    column.editedBy = agent;
    const BoardNode note = noteIn(2, 1);
    // This child and the card below fill the column's width, which a free frame no longer gives
    // them, so both need a command of their own. The plain note needs none.
    const BoardNode filling = frameWith(3, {{"sizing", "fill"}}, 1, {20, 160, 260, 120});
    const BoardNode card = frameWith(4, {{"preset", "card"}, {"sizing", "fill"}}, 1, {20, 300, 240, 100});
    Board board = makeBoard({column, note, filling, card});
    board.version = 9;

    // The order counts, as the lists are compared item by item: children first, the column last.
    // The filling frame just becomes fixed at its 260, while the preset card has its present width
    // written as both limits, 240 and 240. The extra parentheses keep the macro from splitting the
    // list at its commas.
    EXPECT_EQ(freezeCommands(board, ids(board)),
              (QList<C>{C::update(uid(3), JSONObject{{"sizing", "fixed"}}),
                        C::update(uid(4), JSONObject{{"minWidth", 240}, {"maxWidth", 240}}),
                        C::update(uid(1), JSONObject{{"layout", "free"}})}));

    // Conversion retires presets first, so the card is left out of the whole run.
    board.nodes.removeLast();
    const Board before = board;
    // Two commands remain without the card, one for the filling frame and one for the column, yet
    // the version goes from 9 to 10: the batch counts as one change.
    ASSERT_TRUE(freezeArrangedFrames(board));
    EXPECT_EQ(board.version, 10);
    ASSERT_EQ(board.nodes.size(), before.nodes.size());
    // Neither a rectangle nor an editor may change, as the conversion is no edit by a person or an
    // agent.
    for (qsizetype i = 0; i < board.nodes.size(); ++i) {
        EXPECT_EQ(board.nodes[i].frame, before.nodes[i].frame);
        EXPECT_EQ(board.nodes[i].editedBy, before.nodes[i].editedBy);
    }
    EXPECT_EQ(board.nodes[0].stringProp(u"layout"), QStringLiteral("free"));
    EXPECT_EQ(board.nodes[2].stringProp(u"sizing"), QStringLiteral("fixed"));

    // Settled: a second conversion finds nothing.
    const Board settled = board;
    // The answer is false when nothing had to change, and the comparison covers the whole board,
    // so a needless version step would show up too.
    EXPECT_FALSE(freezeArrangedFrames(board));
    EXPECT_EQ(board, settled);
}

// Each frame is held back by something different: a role that is not "group", a deck, a preset, a
// layout that is already free, or a layout that freezing leaves to others. The titled tree and
// graph belong to unwrapCommands, the lanes to bandCommands.
TEST(FreeCanvas, FramesThatKeepTheirArrangementAreNotFrozen)
{
    const Board board = makeBoard({
        frameWith(1, {{"layout", "grid"}, {"role", "items"}}),
        frameWith(2, {{"layout", "grid"}, {"deck", true}}),
        frameWith(3, {{"layout", "grid"}, {"preset", "card"}}),
        frameWith(4, {{"layout", "free"}}),
        frameWith(5, {{"layout", "tree"}, {"title", "体制"}}),
        frameWith(6, {{"layout", "graph"}, {"title", "流れ"}}),
        frameWith(7, {{"layout", "lanes"}, {"stepSizes", JSONArray{100}}}),
    });
    EXPECT_TRUE(freezeCommands(board, ids(board)).isEmpty());
    // Every arranging layout is frozen, grouped parts included.
    for (const char* layout : {"grid", "column", "row", "flow", "columns"}) {
        // The role "group" does not protect a frame as "items" does above. With no children to
        // pin, the single command is the one that frees the frame.
        const Board one = makeBoard({frameWith(1, {{"layout", layout}, {"role", "group"}})});
        EXPECT_EQ(freezeCommands(one, {uid(1)}), QList<C>{C::update(uid(1), JSONObject{{"layout", "free"}})}) << layout;
    }
}

// A diagram frame whose title says nothing of its own is removed and its children move up; one
// with a real name stays as a free frame.
TEST(FreeCanvas, UntitledDiagramFramesDissolveIntoTheirParent)
{
    struct Case {
        const char* name;
        JSONObject props;
        bool dissolves;
    };
    // The title is compared after trimming, and U+3000, the ideographic space, counts as blank. A
    // line break is not trimmed away, so "\nツリー" is taken for a name. A label matches for the
    // frame's own mode only: "ツリー" on a flowchart is a name as well.
    const QList<Case> cases = {
        {"no title", {{"mode", "tree"}}, true},
        {"blank title", {{"mode", "tree"}, {"title", " \t\u3000"}}, true},
        {"the frame's own word", {{"layout", "tree"}, {"title", "フレーム"}}, true},
        {"the mode's label", {{"mode", "tree"}, {"title", " ツリー "}}, true},
        {"a flowchart's label", {{"layout", "graph"}, {"title", "フローチャート"}}, true},
        {"a name", {{"mode", "tree"}, {"title", "組織図"}}, false},
        {"a label after a line break", {{"mode", "tree"}, {"title", "\nツリー"}}, false},
        {"another mode's label", {{"mode", "flowchart"}, {"title", "ツリー"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoardNode outer = frameWith(1, {}, {}, {0, 0, 900, 900});
        const BoardNode diagram = frameWith(2, c.props, 1);
        Board board = makeBoard({outer, diagram, noteIn(3, 2), noteIn(4, 2, {200, 40, 120, 96})});
        // The moves come before the deletion, so the frame is empty by the time it goes. A frame
        // that stays gets null for both "mode" and "direction", even though no case here sets a
        // direction.
        const QList<C> expected =
            c.dissolves ? QList<C>{C::update(uid(3), std::nullopt, std::nullopt, uid(1)),
                                   C::update(uid(4), std::nullopt, std::nullopt, uid(1)), C::delete_({uid(2)})}
                        : QList<C>{C::update(uid(2), JSONObject{{"mode", nullptr},
                                                                {"direction", nullptr},
                                                                {"layout", "free"}})};
        EXPECT_EQ(unwrapCommands(board, ids(board)), expected);

        ASSERT_TRUE(freezeArrangedFrames(board));
        EXPECT_EQ(board.node(uid(2)) == nullptr, c.dissolves);
        EXPECT_EQ(board.node(uid(3))->parent, c.dissolves ? uid(1) : uid(2));
        // Changing the parent must not move the note: its rectangle is the same whether its parent
        // is now frame 1 or still frame 2.
        EXPECT_EQ(board.node(uid(4))->frame, Rect(200, 40, 120, 96));
    }
}

// Note 3 has to climb past two dissolving frames: from 2 to 1, then to the top level. If it were
// handed to a frame that is deleted in the same run, it would be lost or left with a missing
// parent.
TEST(FreeCanvas, NestedUntitledDiagramsDissolveWhicheverComesFirst)
{
    const BoardNode outer = frameWith(1, {{"mode", "tree"}});
    const BoardNode inner = frameWith(2, {{"layout", "graph"}}, 1);
    const BoardNode leaf = noteIn(3, 2);
    // A tree frame that also names an arranging layout is only unwrapped.
    const BoardNode both = frameWith(4, {{"mode", "tree"}, {"layout", "grid"}}, 1);
    // The second list puts children before their parents, so the result may not depend on the
    // order in which the builders meet the frames.
    for (const QList<BoardNode>& nodes : {QList<BoardNode>{outer, inner, leaf, both}, QList<BoardNode>{leaf, both, inner, outer}}) {
        Board board = makeBoard(nodes);
        ASSERT_TRUE(freezeArrangedFrames(board));
        EXPECT_EQ(ids(board), QList<QUuid>{uid(3)});
        EXPECT_EQ(board.nodes.first().parent, topLevel);
    }
}

// A band without stored sizes gets an update that names its mode, even if the props already say
// so. Stored sizes end this, which is why a band is laid out once and not on every conversion.
TEST(FreeCanvas, BandFramesWithoutSizesAreLaidOutOnce)
{
    struct Case {
        const char* name;
        JSONObject props;
        std::optional<const char*> mode;
    };
    // A mode that is present decides alone: "timeline" wins over a grid layout, and "lanes" or
    // "er" as a mode gives no command even though the layout is "lanes". The layout is consulted
    // when there is no mode. A misspelt "stepSize" does not count as stored sizes.
    const QList<Case> cases = {
        {"swimlane by mode", {{"mode", "swimlane"}}, "swimlane"},
        {"swimlane by layout", {{"layout", "lanes"}}, "swimlane"},
        {"timeline by layout", {{"layout", "timeline"}}, "timeline"},
        {"timeline by mode over a grid", {{"mode", "timeline"}, {"layout", "grid"}}, "timeline"},
        {"sizes already stored", {{"mode", "swimlane"}, {"stepSizes", JSONArray{200}}}, std::nullopt},
        {"a key the band layout never reads", {{"mode", "swimlane"}, {"stepSize", JSONArray{200}}}, "swimlane"},
        {"a mode that names nothing", {{"mode", "lanes"}, {"layout", "lanes"}}, std::nullopt},
        {"a mode that is no band", {{"mode", "er"}, {"layout", "lanes"}}, std::nullopt},
        {"a preset", {{"preset", "card"}, {"layout", "lanes"}}, std::nullopt},
        {"a part", {{"role", "group"}, {"layout", "lanes"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = makeBoard({frameWith(1, c.props)});
        const QList<C> expected =
            c.mode ? QList<C>{C::update(uid(1), JSONObject{{"mode", *c.mode}})} : QList<C>{};
        // Id 99 is not on the board; an unknown id must be passed over without a command.
        EXPECT_EQ(bandCommands(board, {uid(1), uid(99)}), expected);
    }
}

// One board with something for each builder to decline: a frame with no layout and a child in it,
// a band with its sizes, a grid that is a deck, and a text that is no frame.
TEST(FreeCanvas, ASettledBoardIsNotTouched)
{
    Board board = makeBoard({
        frameWith(1, {{"title", "自由"}}),
        noteIn(2, 1),
        frameWith(3, {{"mode", "swimlane"}, {"stepSizes", JSONArray{120}}, {"laneSizes", JSONArray{80}}}),
        frameWith(4, {{"layout", "grid"}, {"deck", true}}),
        makeNode(uid(5), NodeKind::text),
    });
    board.version = 12;
    const Board before = board;
    EXPECT_FALSE(freezeArrangedFrames(board));
    EXPECT_EQ(board, before);
}

// Boards that need no conversion are recognised without running the builders: on random
// boards of frames without presets (retirement then has nothing to do), the conversion
// answers as the builders' batch does, and leaves the board equal when they give nothing.
TEST(FreeCanvas, TheConversionIsSkippedOnlyWhenTheBuildersGiveNothing)
{
    // A null value stands for a key that is left out. "spiral" and the number 3 bring in a layout
    // of unknown name and one that is not a string.
    const QList<JSONValue> layouts = {JSONValue(), "free", "grid", "column", "row", "flow", "columns",
                                      "tree", "graph", "timeline", "lanes", "spiral", 3};
    const QList<JSONValue> modes = {JSONValue(), "flowchart", "tree", "swimlane", "timeline", "er", "nonsense"};
    const QList<JSONValue> titles = {JSONValue(), "", "フレーム", "フローチャート", "ツリー", "計画"};
    // The fixed seed gives the same boards on each run. Adding or dropping a draw shifts all later
    // boards, and with them the two counts checked at the end.
    std::mt19937 random(2027);
    const auto pick = [&](const QList<JSONValue>& from) { return from[qsizetype(random() % from.size())]; };
    int converted = 0, skipped = 0;
    for (int round = 0; round < 600; ++round) {
        QList<BoardNode> nodes;
        const unsigned count = 1 + random() % 6;
        for (unsigned k = 1; k <= count; ++k) {
            JSONObject props;
            // Most rounds hold only frames that keep or have no arrangement, so both answers come up.
            const bool plain = round % 3 != 0;
            for (const auto& [key, values] : {std::pair{"layout", &layouts}, {"mode", &modes}, {"title", &titles}}) {
                const JSONValue value = pick(*values);
                // In two rounds of three a chosen value is kept one time in four; in the others it
                // is always kept.
                if (!value.isNull() && (!plain || random() % 4 == 0))
                    props.insert(QString::fromLatin1(key), value);
            }
            if (random() % 5 == 0)
                props.insert(QStringLiteral("role"), random() % 2 ? "group" : "title");
            if (random() % 5 == 0)
                props.insert(QStringLiteral("deck"), true);
            if (random() % 4 == 0) {
                props.insert(QStringLiteral("laneSizes"), JSONArray{80});
                props.insert(QStringLiteral("stepSizes"), JSONArray{120});
            }
            std::optional<unsigned> parent;
            // A parent is picked among the earlier frames, so no cycle can arise: for k = 4 it is
            // 1, 2 or 3. Testing k > 1 first also avoids a remainder by zero.
            if (k > 1 && random() % 2)
                parent = 1 + random() % (k - 1);
            nodes.append(frameWith(k, props, parent, {20.0 * k, 10.0 * k, 400, 300}));
            // Frames go up to 6, so note ids from 101 on cannot clash with them.
            if (random() % 2)
                nodes.append(noteIn(100 + k, k));
        }
        if (random() % 6 == 0)
            nodes.append(nodes[qsizetype(random() % nodes.size())]); // a repeated id
        const Board board = makeBoard(nodes);
        const QList<QUuid> all = ids(board);
        // All three builders read the same unchanged board, and their commands are joined in this
        // order into one batch.
        QList<C> batch = unwrapCommands(board, all);
        batch.append(freezeCommands(board, all));
        batch.append(bandCommands(board, all));
        // What the conversion did before it learnt to skip: the builders' batch, when any.
        Board reference = board;
        // With an empty batch the repair is not run at all and the expected answer is false.
        const bool referenceChanged = !batch.isEmpty() && applyRepairBatch(reference, batch, QStringLiteral("固める"));
        Board converting = board;
        SCOPED_TRACE(round);
        EXPECT_EQ(freezeArrangedFrames(converting), referenceChanged);
        if (batch.isEmpty()) {
            ++skipped;
            EXPECT_EQ(converting, board);
        } else {
            ++converted;
        }
    }
    // Guards the test itself: if the random boards nearly all fell on one side, the comparison
    // above would prove little.
    EXPECT_GT(converted, 50);
    EXPECT_GT(skipped, 50);
}

// The command builders look nodes and children up through one index per pass: on a board of
// forty thousand nodes a scan per node took billions of comparisons.
TEST(FreeCanvas, LargeBoardsAreConvertedInOnePassEach)
{
    // Frame k has the id 1 + 2k and its note 2 + 2k, so the board holds 40,000 nodes with distinct
    // ids.
    constexpr unsigned count = 20000;
    QList<BoardNode> nodes;
    nodes.reserve(2 * count);
    for (unsigned k = 0; k < count; ++k) {
        const double x = 500.0 * k;
        // Every other frame is an untitled tree that dissolves into the board.
        nodes.append(frameWith(1 + 2 * k, k % 2 ? JSONObject{{"mode", "tree"}} : JSONObject{{"layout", "column"}}, {},
                               {x, 0, 400, 300}));
        nodes.append(noteIn(2 + 2 * k, 1 + 2 * k, {x + 20, 40, 120, 96}));
    }
    Board board = makeBoard(nodes);
    // Odd k are trees: 10,000 frames with two commands each make 20,000. The 10,000 columns give
    // one command each, since a note needs no pinning.
    const QList<C> unwrap = unwrapCommands(board, ids(board));
    const QList<C> freeze = freezeCommands(board, ids(board));
    EXPECT_EQ(unwrap.size(), qsizetype(count)); // a move and a deletion per dissolved frame
    EXPECT_EQ(freeze.size(), qsizetype(count / 2));
    // The first tree is k = 1, so its note is 4 and its frame 3. The empty id passed as the parent
    // means a move to the top level, unlike an omitted one, which leaves the parent alone.
    EXPECT_EQ(unwrap[0], C::update(uid(4), std::nullopt, std::nullopt, std::optional<QUuid>()));
    EXPECT_EQ(unwrap[1], C::delete_({uid(3)}));
    EXPECT_EQ(freeze[0], C::update(uid(1), JSONObject{{"layout", "free"}}));
    EXPECT_TRUE(bandCommands(board, ids(board)).isEmpty());
}

// A resize must also settle the props that would otherwise pull the rectangle back at the next
// layout, and should leave them alone when nothing would.
TEST(FreeCanvas, ResizingChoosesTheSizingThatKeepsTheNewRectangle)
{
    // Has to be in place before the fitted height is taken below, so that the cases and
    // resizeCommand measure text in the same way, whatever fonts are installed.
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    const QString words = QStringLiteral("three short words");
    const JSONObject fixedText{{"text", words}, {"sizing", "fixed"}};
    const double fitted = BoardText::fittedHeight(words, fixedText, 200);
    const Rect textRect(0, 0, 200, fitted);

    struct Case {
        const char* name;
        BoardNode node;
        Rect to;
        bool keepingSizing;
        std::optional<JSONObject> props; // nothing: no change of props
        bool none = false;               // no command at all
    };
    // Small differences are tolerated: half a point of width or one point of height changes no
    // props, while 1.5 points of height turn fixed text into a box. Keeping the sizing spares a
    // grid frame from becoming fixed, but not auto text made wider, and a preset frame still gets
    // its new width, 420, as both limits.
    const QList<Case> cases = {
        {"auto text made wider", with(makeNode(uid(1), NodeKind::text, {}, textRect), {{"text", words}, {"sizing", "auto"}}),
         {0, 0, 210, fitted}, false, JSONObject{{"sizing", "fixed"}}},
        {"auto text made wider, keeping sizing",
         with(makeNode(uid(1), NodeKind::text, {}, textRect), {{"text", words}, {"sizing", "auto"}}),
         {0, 0, 210, fitted}, true, JSONObject{{"sizing", "fixed"}}},
        {"auto text made wider by half a point",
         with(makeNode(uid(1), NodeKind::text, {}, textRect), {{"text", words}, {"sizing", "auto"}}),
         {0, 0, 200.5, fitted}, false, std::nullopt},
        {"text stretched above its fitted height", with(makeNode(uid(1), NodeKind::text, {}, textRect), fixedText),
         {0, 0, 200, fitted + 1.5}, false, JSONObject{{"sizing", "box"}}},
        {"text stretched by one point", with(makeNode(uid(1), NodeKind::text, {}, textRect), fixedText),
         {0, 0, 200, fitted + 1}, false, std::nullopt},
        {"box text brought back to its text",
         with(makeNode(uid(1), NodeKind::text, {}, {0, 0, 200, fitted + 40}), {{"text", words}, {"sizing", "box"}}),
         textRect, false, JSONObject{{"sizing", "fixed"}}},
        {"half a point taller", with(makeNode(uid(1), NodeKind::text, {}, textRect), fixedText),
         {0, 0, 200, fitted + 0.5}, false, std::nullopt},
        {"a part text keeps its sizing",
         with(makeNode(uid(1), NodeKind::text, {}, textRect), {{"text", words}, {"role", "title"}}),
         {0, 0, 200, fitted + 40}, false, std::nullopt},
        {"a preset frame made wider", frameWith(1, {{"preset", "card"}}), {0, 0, 420, 300}, true,
         JSONObject{{"minWidth", 420}, {"maxWidth", 420}}},
        {"a grid frame made wider", frameWith(1, {{"layout", "grid"}}), {0, 0, 420, 300}, false,
         JSONObject{{"sizing", "fixed"}}},
        {"a grid frame made wider, keeping sizing", frameWith(1, {{"layout", "grid"}}), {0, 0, 420, 300}, true,
         std::nullopt},
        {"a fixed grid frame made wider", frameWith(1, {{"layout", "grid"}, {"sizing", "fixed"}}), {0, 0, 420, 300},
         false, std::nullopt},
        {"a free frame made wider", frameWith(1, {}), {0, 0, 420, 300}, false, std::nullopt},
        {"a pure move", frameWith(1, {{"layout", "grid"}}), {50, 60, 400, 300}, false, std::nullopt},
        {"the same rectangle", frameWith(1, {{"layout", "grid"}}), {0, 0, 400, 300}, false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = makeBoard({c.node});
        const std::optional<C> command = resizeCommand(board, uid(1), c.to, c.keepingSizing);
        if (c.none) {
            EXPECT_FALSE(command.has_value());
            continue;
        }
        // A command without props still carries the rectangle, so a pure move is a command too;
        // just the unchanged rectangle gives none.
        EXPECT_EQ(command, C::update(uid(1), c.props, c.to));
    }
    // An id that is not on the board gives no command.
    EXPECT_FALSE(resizeCommand(makeBoard(), uid(1), {0, 0, 10, 10}, false).has_value());
}

// Every level moves by the same offset because rectangles are not relative to the parent: by (5,
// -3), frame 2 goes from (10, 10) to (15, 7) and the note inside it from (20, 20) to (25, 17).
// Frame 1 itself gets no command; moving it is up to the caller.
TEST(FreeCanvas, ShiftingContentsMovesEveryNestedNode)
{
    const Board board = makeBoard({
        frameWith(1, {}),
        frameWith(2, {}, 1, {10, 10, 200, 200}),
        noteIn(3, 2, {20, 20, 50, 50}),
        makeNode(uid(4)),
    });
    EXPECT_EQ(shiftingContents(board, uid(1), 5, -3),
              (QList<C>{C::update(uid(2), std::nullopt, Rect(15, 7, 200, 200)),
                        C::update(uid(3), std::nullopt, Rect(25, 17, 50, 50))}));
    // A zero offset and a node without children both give an empty list, so no batch of empty
    // moves arises.
    EXPECT_TRUE(shiftingContents(board, uid(1), 0, 0).isEmpty());
    EXPECT_TRUE(shiftingContents(board, uid(4), 5, 5).isEmpty());
}

} // namespace free_canvas_tests
