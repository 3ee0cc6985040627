// SPDX-License-Identifier: GPL-3.0-or-later
// The repairs run on a board just read: legacy boxes become card frames, preset spacing is
// brought up to date, and text containers grow to their text.
#include "domain/board/Activity.h"
#include "domain/content/BoardText.h"
#include "domain/content/NoteMetrics.h"
#include "domain/content/TextMeasurer.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/edit/EditLookups.h"
#include "domain/edit/EditSession.h"
#include "domain/table/TableSizing.h"

#include "domain/board/BoardTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace migration_repair_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// The mark the tests put in `editedBy` before a repair, so that a repair which leaves its own mark
// on a node shows up in the comparison after it.
const Author agent = Author::agent(uid(0x5E55), QStringLiteral("Claude"));

class MigrationRepairs : public ::testing::Test {
protected:
    // Note, shape and card heights come from measured text. The fixed measurer is held by the
    // fixture for the length of each test, so expected sizes do not hang on the fonts of the
    // machine.
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
};

// Replaces the whole props object rather than merging into it, so whatever the node was made with
// there is gone.
BoardNode withProps(BoardNode node, JSONObject props)
{
    node.props = std::move(props);
    return node;
}

BoardNode box(unsigned n, Rect frame, JSONObject props, std::optional<QUuid> parent = {})
{
    return withProps(makeNode(uid(n), NodeKind::box, parent, frame), std::move(props));
}

// A missing id is recorded as a failure and answered with an empty node, so the checks after it
// still run instead of reading through a null pointer. Take the reference again after a repair,
// since the board's nodes may have been replaced by then.
const BoardNode& at(const Board& board, const QUuid& id)
{
    static const BoardNode missing;
    const BoardNode* node = board.node(id);
    EXPECT_NE(node, nullptr);
    return node ? *node : missing;
}

// The smallest note text (repeated words) that needs more than `height` at a width.
QString noteTextTaller(double height, double width, const JSONObject& props)
{
    // Grows one word at a time, so the result passes the limit by as little as a whole word
    // allows. The loop ends only once the measured height passes `height`; a limit that no text
    // can reach would keep it running.
    QString text = QStringLiteral("word");
    while (NoteMetrics::height(text, width, props) <= height)
        text += QStringLiteral(" word");
    return text;
}

} // namespace

// Covers three boxes: one with only a title and marks, one with every kind of content, and one
// with no props at all.
TEST_F(MigrationRepairs, BoxesBecomeCardFramesKeepingIdPlaceAndMarks)
{
    BoardNode titled = box(1, {10, 20, 220, 120}, JSONObject{{"title", "見出し"}});
    titled.editedBy = agent;
    titled.pinned = true;
    const BoardNode full = box(2, {300, 0, 260, 200},
                               JSONObject{{"title", "7"}, {"subtitle", "一行"}, {"items", JSONArray{"a", "b"}},
                                          {"path", "src/a.cpp"}});
    const BoardNode untitled = box(3, {0, 400, 200, 100}, JSONObject{});
    // The plain note stands between the boxes on purpose: a migration that removed the boxes and
    // appended cards would move it to the front, which the order checks below would catch.
    Board board = makeBoard({titled, makeNode(uid(9)), full, untitled});
    // The edge ends on a box, so it stays valid only because the card takes over the box's id.
    board.edges = {makeEdge(uid(20), uid(9), uid(1))};
    board.version = 4;

    ASSERT_TRUE(migrateLegacyBoxes(board));
    // Turning boxes into cards does not count as an edit of the board, unlike the preset and refit
    // batches tested below, which each raise the version by one.
    EXPECT_EQ(board.version, 4);
    EXPECT_EQ(board.edges.first().to, uid(1));

    // The frames stand where the boxes stood; the parts follow every old node.
    ASSERT_GE(board.nodes.size(), 4);
    EXPECT_EQ(board.nodes[0].id, uid(1));
    EXPECT_EQ(board.nodes[1].id, uid(9));
    EXPECT_EQ(board.nodes[2].id, uid(2));
    EXPECT_EQ(board.nodes[3].id, uid(3));
    for (qsizetype i = 0; i < board.nodes.size(); ++i) {
        EXPECT_NE(board.nodes[i].kind, NodeKind::box);
        // Places 0 to 3 belong to the four old nodes, so everything from place 4 on was made by
        // the migration and has to carry a role.
        if (i >= 4) {
            EXPECT_TRUE(board.nodes[i].role().has_value());
        }
    }

    const BoardNode& frame = at(board, uid(1));
    EXPECT_EQ(frame.kind, NodeKind::frame);
    EXPECT_EQ(frame.frame.origin, (Point{10, 20}));
    // Only the width is compared. The props below fix it by setting both `minWidth` and `maxWidth`
    // to the box's 220, while nothing there fixes the height.
    EXPECT_EQ(frame.frame.size.width, 220);
    // The whole object is compared, so a `title` or other box prop left behind on the frame fails
    // here as well as a missing layout prop.
    EXPECT_EQ(frame.props, (JSONObject{{"preset", "card"},
                                       {"layout", "column"},
                                       {"gap", 6},
                                       {"padding", 14},
                                       {"align", "stretch"},
                                       {"sizing", "hug"},
                                       {"minWidth", 220},
                                       {"maxWidth", 220}}));
    EXPECT_EQ(frame.editedBy, agent);
    EXPECT_TRUE(frame.pinned);
    EXPECT_EQ(frame.author, titled.author);
    EXPECT_EQ(frame.createdAt, titled.createdAt);
    // The authors and the creation date are carried over, but the change itself is stamped with a
    // new time.
    EXPECT_GT(frame.updatedAt, titled.updatedAt);

    // The parts hold the boxes' content as stored; a missing title is an empty text.
    const auto partTexts = [&](const QUuid& frameID) {
        QStringList texts;
        // A walk outward from the card, level by level: nested frames join the list while it is
        // being read, which is why the loop goes by index. Parts that are no frames give one
        // "role=text" entry, and frames give only their children. The role is read unchecked,
        // relying on each part having one.
        QList<QUuid> parents{frameID};
        for (qsizetype p = 0; p < parents.size(); ++p) {
            for (const BoardNode& node : board.nodes) {
                if (node.parent != parents[p])
                    continue;
                if (node.kind == NodeKind::frame)
                    parents.append(node.id);
                else
                    texts.append(*node.role() + u'=' + node.text());
            }
        }
        // Sorted so that the comparison does not depend on the order in which parts were appended.
        texts.sort();
        return texts;
    };
    // Compared as a complete list: a box with only a title gets exactly one text, with no empty
    // subtitle or path beside it.
    EXPECT_EQ(partTexts(uid(1)), QStringList{QStringLiteral("title=見出し")});
    const QStringList full2 = partTexts(uid(2));
    for (const char* part : {"body=一行", "path=src/a.cpp"})
        EXPECT_TRUE(full2.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(partTexts(uid(3)), QStringList{QStringLiteral("title=")});
    // Parts start inside the padding and span the frame's inner width.
    for (const BoardNode& node : board.nodes) {
        if (node.parent == uid(2) && node.role() == QStringLiteral("title")) {
            // With a padding of 14 on both sides, the title of the box at x 300 starts at 314 and
            // is 260 - 28 = 232 wide.
            EXPECT_EQ(node.frame.minX(), 300 + 14);
            EXPECT_EQ(node.frame.width(), 260 - 28);
        }
    }
    for (const BoardNode& node : board.nodes) {
        if (node.parent == uid(2)) {
            // Parts count as the work of whoever made the box, not of the migration.
            EXPECT_EQ(node.author, full.author);
        }
    }
}

TEST_F(MigrationRepairs, FramesAroundAReplacedBoxAreLaidOutInnermostFirst)
{
    // Both column frames are far too small for the card the box becomes.
    const BoardNode outer = withProps(makeFrame(uid(1), {}, {0, 0, 60, 60}), JSONObject{{"layout", "column"}});
    const BoardNode inner = withProps(makeFrame(uid(2), uid(1), {20, 20, 40, 40}), JSONObject{{"layout", "column"}});
    const BoardNode legacy = box(3, {30, 30, 220, 120},
                                 JSONObject{{"title", "中"}, {"items", JSONArray{"一", "二", "三"}}}, uid(2));
    Board board = makeBoard({outer, inner, legacy});
    // The order matters because a column takes its size from its children. If the outer frame were
    // laid out first, it would fit the inner frame's old 40 by 40 and be too small once the inner
    // one had grown around the card.
    ASSERT_TRUE(migrateLegacyBoxes(board));
    const Rect cardRect = at(board, uid(3)).frame;
    const Rect innerRect = at(board, uid(2)).frame;
    const Rect outerRect = at(board, uid(1)).frame;
    EXPECT_TRUE(innerRect.contains(cardRect));
    EXPECT_TRUE(outerRect.contains(innerRect));
    for (const BoardNode& node : board.nodes) {
        if (node.parent == uid(3)) {
            EXPECT_TRUE(cardRect.contains(node.frame));
        }
    }
}

// Parent links that loop through nodes that are no frames end the walk up from a card, as
// a loop through frames does: the box still becomes a card and the loop is left as it was.
TEST_F(MigrationRepairs, ABoxUnderALoopOfNotesIsMigrated)
{
    // Node 1 names node 2 as its parent and node 2 names node 1, so a walk up from the box goes
    // from 1 to 2 and back to 1 and never meets a top.
    const BoardNode first = makeNode(uid(1), NodeKind::note, uid(2));
    const BoardNode second = makeNode(uid(2), NodeKind::note, uid(1));
    const BoardNode legacy = box(3, {30, 30, 220, 120}, JSONObject{{"title", "輪"}}, uid(1));
    // Kept unchanged so that the full set of repairs further down starts from the same looped
    // board, not from the migrated one.
    const Board read = makeBoard({first, second, legacy});
    Board board = read;
    ASSERT_TRUE(migrateLegacyBoxes(board));
    EXPECT_EQ(at(board, uid(3)).kind, NodeKind::frame);
    EXPECT_EQ(at(board, uid(1)).parent, uid(2));
    EXPECT_EQ(at(board, uid(2)).parent, uid(1));
    // The other repairs after it end on such a board too.
    Board repaired = read;
    EXPECT_TRUE(repairAfterReading(repaired).changed);
}

// The index the box migration builds serves the repair batches after it, and goes with the
// load: an open board holds no lookups until an edit needs them, as when its file needed no repair.
TEST_F(MigrationRepairs, TheLoadsRepairsKeepNoLookupsAfterThem)
{
    const Board read = makeBoard({withProps(makeFrame(uid(1), {}, {0, 0, 600, 400}), JSONObject{{"layout", "column"}}),
                                  box(2, {20, 20, 220, 120}, JSONObject{{"title", "箱"}}, uid(1)),
                                  makeNode(uid(3), NodeKind::note)});
    Board migrated = read;
    ASSERT_TRUE(migrateLegacyBoxes(migrated));
    // This first run only proves the premise. If the migration kept no index, the null check on
    // the repaired board would pass without showing that the load lets go of anything.
    ASSERT_NE(edit::keptNodeIndex(migrated), nullptr) << "the fixture needs the migration's kept index";
    Board repaired = read;
    ASSERT_TRUE(repairAfterReading(repaired).changed);
    EXPECT_EQ(repaired.editMemo.cache, nullptr);
    // The first edit finds its own.
    Board edited = repaired;
    // The note is a node the box migration had no reason to touch, and the edit goes through the
    // ordinary path with a human author, which builds the lookups afresh.
    ASSERT_TRUE(edited.apply({BoardCommand::update(uid(3), JSONObject{{"text", "後で"}})}, Author::human(QStringLiteral("佐藤"))));
    EXPECT_EQ(edited.node(uid(3))->text(), QStringLiteral("後で"));
    EXPECT_NE(edit::keptNodeIndex(edited), nullptr);
}

// Three thousand boxes in one column: every card is made first and the column laid out once,
// instead of an index of the board and a layout of the column per box.
TEST_F(MigrationRepairs, ManyBoxesInOneFrameAreLaidOutOnce)
{
    constexpr unsigned count = 3000;
    QList<BoardNode> nodes{withProps(makeFrame(uid(1), {}, {0, 0, 300, 100}), JSONObject{{"layout", "column"}})};
    // The boxes are 120 tall but only 10 apart, so they overlap heavily until the column is laid
    // out. The order checks below can therefore not pass on the stored places.
    for (unsigned k = 0; k < count; ++k)
        nodes.append(box(10 + k, {20, 20 + 10.0 * k, 220, 120}, JSONObject{{"title", "箱"}}, uid(1)));
    Board board = makeBoard(nodes);
    ASSERT_TRUE(migrateLegacyBoxes(board));
    const Rect column = at(board, uid(1)).frame;
    Rect previous = at(board, uid(10)).frame;
    EXPECT_TRUE(column.contains(previous));
    for (unsigned k = 1; k < count; ++k) {
        // Place 0 is the column and each card stands where its box stood, so card k is at place k
        // + 1. The parts come after all of them.
        const Rect card = board.nodes[qsizetype(k) + 1].frame;
        ASSERT_EQ(board.nodes[qsizetype(k) + 1].kind, NodeKind::frame);
        // The cards must follow one another without overlap, in the order of the boxes; the exact
        // gap is left open.
        EXPECT_GE(card.minY(), previous.maxY());
        EXPECT_TRUE(column.contains(card));
        previous = card;
    }
}

TEST_F(MigrationRepairs, ABoardWithNothingToRepairIsLeftAlone)
{
    // Each node here is of a sort some repair looks at, yet has nothing to mend: a note taller
    // than its text, a card preset with its current gap of 6 and padding of 14, a preset name the
    // catalogue does not know, and a roomy shape.
    BoardNode note = withProps(makeNode(uid(1), NodeKind::note, {}, {0, 0, 160, 200}), JSONObject{{"text", "短い"}});
    BoardNode preset = withProps(makeFrame(uid(2)), JSONObject{{"preset", "card"}, {"gap", 6}, {"padding", 14},
                                                               {"minWidth", 200}, {"maxWidth", 200}});
    BoardNode unknown = withProps(makeFrame(uid(3)), JSONObject{{"preset", "ribbon"}, {"gap", 1}});
    BoardNode shape = withProps(makeNode(uid(4), NodeKind::shape, {}, {0, 0, 200, 100}), JSONObject{{"text", "丸"}});
    Board board = makeBoard({note, preset, unknown, shape, makeNode(uid(5), NodeKind::text)});
    board.version = 3;
    const Board before = board;
    EXPECT_FALSE(migrateLegacyBoxes(board));
    EXPECT_FALSE(refreshPresetStyles(board));
    EXPECT_FALSE(refitTextContainers(board));
    EXPECT_EQ(board, before);
}

TEST_F(MigrationRepairs, PresetSpacingIsRefreshedAsOneRepairBatch)
{
    // Carries outdated spacing, which the refresh brings from 10 to 6 for the gap and from 20 to
    // 14 for the padding.
    BoardNode old = withProps(makeFrame(uid(1)), JSONObject{{"preset", "card"}, {"gap", 10}, {"padding", 20}});
    old.editedBy = agent;
    BoardNode unknown = withProps(makeFrame(uid(2)), JSONObject{{"preset", "ribbon"}, {"gap", 1}});
    // A `preset` prop counts only on a frame. This text names a known preset and still keeps its
    // gap of 1.
    BoardNode notFrame = withProps(makeNode(uid(3), NodeKind::text), JSONObject{{"preset", "card"}, {"gap", 1}});
    Board board = makeBoard({old, unknown, notFrame});
    board.version = 3;

    ASSERT_TRUE(refreshPresetStyles(board));
    // One batch is one step: the version goes from 3 to 4 although two props changed.
    EXPECT_EQ(board.version, 4);
    EXPECT_EQ(at(board, uid(1)).numberProp(u"gap"), 6.0);
    EXPECT_EQ(at(board, uid(1)).numberProp(u"padding"), 14.0);
    // The batch writes this node, yet the earlier mark has to be back afterwards.
    EXPECT_EQ(at(board, uid(1)).editedBy, agent);
    EXPECT_EQ(at(board, uid(2)).numberProp(u"gap"), 1.0);
    EXPECT_EQ(at(board, uid(3)).numberProp(u"gap"), 1.0);
    EXPECT_FALSE(at(board, uid(3)).editedBy.has_value());
}

TEST_F(MigrationRepairs, NotesOnlyGrowAndStopAtTheirCap)
{
    const double width = 160;
    const JSONObject body{{"text", ""}};
    // A text that needs more than the least note height; its measured height is whole.
    const QString text = noteTextTaller(120, width, body);
    // Because this height is whole, taking 0.5 off it is exact in floating point, so the "0.5
    // short" case sits right on the edge of the tolerance instead of a rounding error to one side.
    const double needed = NoteMetrics::height(text, width, body);
    ASSERT_GT(needed, 120);

    // `stored` is the height in the file. An empty `grown` means the refit must leave the note
    // alone and report no change; a value is the height it must end with.
    struct Case {
        const char* name;
        double stored;
        JSONObject props;
        QString text;
        std::optional<double> grown;
    };
    const QString oneLine = QStringLiteral("短い");
    const QString huge = QString(QStringLiteral("word ")).repeated(400);
    // The tolerance is half a point. If a text needs 140, a note of 139.5 stays and one of 139.4
    // becomes 140. The last two cases show that the cap depends on the font size, with a text far
    // too long for either.
    const QList<Case> cases = {
        {"taller than needed", needed + 40, {}, text, std::nullopt},
        {"0.5 short", needed - 0.5, {}, text, std::nullopt},
        {"0.6 short", needed - 0.6, {}, text, needed},
        {"one short line grows to the least height", 60, {}, oneLine, 96},
        {"16-point text stops at 320", 100, JSONObject{{"fontSize", 16}}, huge, 320},
        {"48-point text stops at 384", 100, JSONObject{{"fontSize", 48}}, huge, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JSONObject props = c.props;
        props.insert(QStringLiteral("text"), c.text);
        BoardNode note = withProps(makeNode(uid(1), NodeKind::note, {}, {5, 6, width, c.stored}), props);
        note.editedBy = agent;
        Board board = makeBoard({note});
        const bool changed = refitTextContainers(board);
        EXPECT_EQ(changed, c.grown.has_value());
        // Growing changes the height alone: the origin (5, 6) and the width of 160 stay.
        const Rect expected = c.grown ? Rect(5, 6, width, *c.grown) : note.frame;
        EXPECT_EQ(board.nodes.first().frame, expected);
        EXPECT_EQ(board.nodes.first().editedBy, agent);
        EXPECT_EQ(board.version, changed ? 1 : 0);
    }
}

TEST_F(MigrationRepairs, ShapesGrowToTheirTextButNeverShrink)
{
    const QString text = QString(QStringLiteral("長い説明の文。")).repeated(10);
    const JSONObject props{{"text", text}, {"shape", "diamond"}};
    const double fitted = ShapeMetrics::fittedHeight(text, ShapeStyle::diamond, 120, 40, props);
    // More than half a point above the stored height of 40; otherwise the shape would fall within
    // the tolerance and no command would be due.
    ASSERT_GT(fitted, 40.5);
    const QList<BoardCommand> grow =
        refitCommands(makeBoard({withProps(makeNode(uid(1), NodeKind::shape, {}, {0, 0, 120, 40}), props)}));
    // The command carries a frame and no props: the width of 120 is kept and the shape grows
    // downward from the same origin.
    EXPECT_EQ(grow, QList<BoardCommand>{BoardCommand::update(uid(1), std::nullopt, Rect(0, 0, 120, fitted))});

    // A roomy shape keeps its size.
    const BoardNode roomy = withProps(makeNode(uid(2), NodeKind::shape, {}, {0, 0, 400, 600}),
                                      JSONObject{{"text", "短い"}, {"shape", "star"}});
    EXPECT_TRUE(refitCommands(makeBoard({roomy})).isEmpty());
}

TEST_F(MigrationRepairs, TablesAreBroughtToTheirMeasuredSize)
{
    const JSONObject props{{"cells", JSONArray{JSONValue(JSONArray{"名前", "数"}), JSONArray{"りんご", "3"}}},
                           {"widths", JSONArray{120, 120}}};
    const Size measured = TableMetrics::size(props);
    ASSERT_EQ(measured.width, 240);

    // Ten points wider than the widths: the widths are scaled to the frame.
    const BoardNode wide = withProps(makeNode(uid(1), NodeKind::table, {}, {0, 0, 250, measured.height}), props);
    // The expected widths come from the same measuring code the app uses, so this checks that the
    // scaled widths are stored, not how the scaling divides the 250.
    JSONArray scaled;
    for (double w : TableMetrics::widths(250, props))
        scaled.append(w);
    EXPECT_EQ(refitCommands(makeBoard({wide})),
              QList<BoardCommand>{BoardCommand::update(uid(1), JSONObject{{"widths", scaled}})});

    // Widths that fit but rows 3 points taller than the frame: an empty change.
    const BoardNode low = withProps(makeNode(uid(2), NodeKind::table, {}, {0, 0, 240, measured.height - 3}), props);
    // An update with an empty object is still a command, not the absence of one: applied to this
    // same table further down, it makes the refit report a change and raises the version from 0 to
    // 1.
    EXPECT_EQ(refitCommands(makeBoard({low})), QList<BoardCommand>{BoardCommand::update(uid(2), JSONObject())});
    // An exact table, and one within half a point, need nothing.
    const BoardNode exact =
        withProps(makeNode(uid(3), NodeKind::table, {}, {0, 0, 240.5, measured.height - 0.5}), props);
    // 240.5 against 240 and 0.5 too low are both exactly at the tolerance, so the limit itself
    // still counts as fitting.
    EXPECT_TRUE(refitCommands(makeBoard({exact})).isEmpty());

    Board board = makeBoard({low});
    board.nodes.first().editedBy = agent;
    ASSERT_TRUE(refitTextContainers(board));
    EXPECT_EQ(board.version, 1);
    EXPECT_EQ(board.nodes.first().editedBy, agent);
}

TEST_F(MigrationRepairs, ARefusedRepairBatchChangesNothing)
{
    Board board = makeBoard({makeNode(uid(1))});
    board.version = 2;
    const Board before = board;
    // No node has id 99, so the edit is refused. The batch has to report that and leave the board
    // as it was, marks included.
    EXPECT_FALSE(applyRepairBatch(board, {BoardCommand::update(uid(99), JSONObject())}, QStringLiteral("直す")));
    EXPECT_EQ(board, before);
}

TEST_F(MigrationRepairs, RepairMarksComeBackPerNodeEvenForSharedIds)
{
    BoardNode first = makeNode(uid(1));
    first.editedBy = agent;
    // Shares its id with the node before it but has no mark. Restoring marks by looking up the id
    // would give this one the first node's mark.
    BoardNode second = makeNode(uid(1), NodeKind::note, {}, {200, 0, 100, 80});
    Board board = makeBoard({first, second, makeNode(uid(2))});
    // Writes only the third node, which had no mark before and must have none after, even though
    // the repair changed it.
    ASSERT_TRUE(applyRepairBatch(board, {BoardCommand::update(uid(2), JSONObject{{"color", "blue"}})}, QStringLiteral("直す")));
    EXPECT_EQ(board.nodes[0].editedBy, agent);
    EXPECT_FALSE(board.nodes[1].editedBy.has_value());
    EXPECT_FALSE(board.nodes[2].editedBy.has_value());
}

// Repair batches of updates, one after another as the load runs them (each finding the index
// the last one kept, or none): every node ends with the mark it had before, whatever the
// batch wrote, and the board otherwise as the unrecorded edit path leaves it.
TEST_F(MigrationRepairs, RepairMarksComeBackAfterBatchesOfUpdates)
{
    // Differs from both marks the nodes may carry, so a node edited by the reference run below is
    // told apart from an untouched one.
    const Author app = Author::human(QStringLiteral("アプリ"));
    const Author other = Author::human(QStringLiteral("田中"));
    const NodeKind kinds[] = {NodeKind::note, NodeKind::shape, NodeKind::table, NodeKind::text};
    // A fixed seed makes a build meet the same boards on each run, and the trace names the round
    // that failed.
    std::mt19937 random(2712);
    int marked = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes;
        // A frame can only have the frame before it as its parent, so the starting board holds no
        // loops.
        for (unsigned k = 1; k <= 3; ++k)
            nodes.append(makeFrame(uid(k), k > 1 && random() % 2 ? std::optional<QUuid>(uid(k - 1)) : std::nullopt,
                                   {600.0 * k, 0, 400, 300}));
        for (unsigned k = 10; k < 22; ++k) {
            const NodeKind kind = kinds[random() % std::size(kinds)];
            BoardNode n = makeNode(uid(k), kind, random() % 3 ? std::nullopt : std::optional<QUuid>(uid(1 + random() % 3)),
                                   {30.0 * k, 40, 80.0 + random() % 120, 20.0 + random() % 80});
            n.props = kind == NodeKind::table ? JSONObject{{"cells", JSONArray{JSONValue(JSONArray{"a", "bb"})}}}
                                              : JSONObject{{"text", QStringLiteral("文字 %1").arg(k)}};
            if (random() % 2)
                n.author = agent;
            if (random() % 3 == 0)
                n.editedBy = random() % 2 ? agent : other;
            nodes.append(n);
        }
        Board repaired = makeBoard(nodes);
        // About half the rounds start with a kept index and the rest with none, so both ways into
        // the first batch are covered.
        if (random() % 2)
            edit::keepNodeIndex(repaired, repaired.makeIndex());
        for (int batch = 0; batch < 3; ++batch) {
            QList<BoardCommand> commands;
            for (int c = 0, count = 1 + int(random() % 5); c < count; ++c) {
                // One command in six aims at a frame. The others draw an id from 10 to 22, one
                // past the last node, so some batches name a node that does not exist.
                const QUuid target = uid(random() % 6 == 0 ? 1 + random() % 3 : 10 + random() % 13); // 22: missing
                switch (random() % 4) {
                case 0:
                    commands.append(BoardCommand::update(target, JSONObject{{"text", QStringLiteral("新 %1").arg(c)}}));
                    break;
                case 1:
                    commands.append(BoardCommand::update(target, std::nullopt, Rect(20.0 * c, 10, 60 + random() % 200, 30)));
                    break;
                case 2:
                    // Here the last argument is the new parent, with props and frame left alone.
                    // The target may itself be a frame, so the move can be one the board has to
                    // refuse.
                    commands.append(BoardCommand::update(target, std::nullopt, std::nullopt,
                                                         std::optional<QUuid>(uid(1 + random() % 3))));
                    break;
                default:
                    commands.append(BoardCommand::update(target, JSONObject{{"color", "blue"}}, Rect(0, 0, 90, 90)));
                    break;
                }
            }
            // Stamps set to a moment no batch takes (keeping the kept index), so each batch's own show.
            BoardEditCache* cache = repaired.editMemo.cache.get();
            // Qt lists share storage until one is written to. Writing the stamps while the cache
            // shares the list would split the two, and the kept index would no longer belong to
            // this board. So the cache lets go first, and takes the list again after the stamps,
            // which change neither ids nor places.
            const bool held = cache && cache->nodes.isSharedWith(repaired.nodes);
            if (held)
                cache->nodes = {};
            for (BoardNode& n : repaired.nodes)
                n.updatedAt = Date{1};
            if (held)
                cache->nodes = repaired.nodes;
            const Board before = repaired;
            Board expected = before;
            // The reference run starts without lookups, so a wrong kept index on the repaired
            // board cannot spoil the expected result in the same way.
            expected.editMemo = {};
            const bool done = edit::applyUnrecorded(expected, commands, app);
            if (done) {
                for (BoardNode& n : expected.nodes) {
                    // Ids are unique on these boards and updates add no nodes, so looking up the
                    // old mark by id is enough here and finds a node each time.
                    const std::optional<Author> mark = before.node(n.id)->editedBy;
                    marked += n.editedBy != mark ? 1 : 0;
                    n.editedBy = mark;
                }
            }
            // Both paths must agree on whether the batch is accepted. After a refusal the
            // comparison below demands that the repaired board, too, is left as it was.
            ASSERT_EQ(applyRepairBatch(repaired, commands, QStringLiteral("直す")), done);
            ASSERT_EQ(repaired.nodes.size(), expected.nodes.size());
            Board compared = repaired;
            for (qsizetype i = 0; i < compared.nodes.size(); ++i) {
                // The two runs happen at different moments, so their times cannot be compared
                // directly. What must match is which nodes were stamped at all; the times are then
                // copied over so the boards can be compared whole.
                EXPECT_EQ(compared.nodes[i].updatedAt == Date{1}, expected.nodes[i].updatedAt == Date{1}) << i;
                compared.nodes[i].updatedAt = expected.nodes[i].updatedAt;
            }
            EXPECT_EQ(compared, expected);
        }
    }
    EXPECT_GT(marked, 50); // batches did mark nodes that had to get their marks back
}

// A batch that moves a node: marks follow the nodes, not the places they had.
TEST_F(MigrationRepairs, RepairMarksFollowNodesThatMove)
{
    BoardNode first = makeNode(uid(1));
    first.editedBy = agent;
    BoardNode moved = makeNode(uid(2), NodeKind::note, {}, {200, 0, 100, 80});
    moved.editedBy = agent;
    BoardNode twin = makeNode(uid(1), NodeKind::note, {}, {400, 0, 100, 80});
    Board board = makeBoard({first, moved, twin});
    // The order goes from first, moved, twin to first, twin, moved. Marks put back by place would
    // give the twin the mark of the moved node and leave the moved node with none; marks put back
    // by id alone would give the twin the first node's mark.
    ASSERT_TRUE(applyRepairBatch(board, {BoardCommand::bringToFront(uid(2))}, QStringLiteral("直す")));
    ASSERT_EQ(board.nodes[2].id, uid(2));
    EXPECT_EQ(board.nodes[0].editedBy, agent);
    EXPECT_FALSE(board.nodes[1].editedBy.has_value());
    EXPECT_EQ(board.nodes[2].editedBy, agent);
}

} // namespace migration_repair_tests
