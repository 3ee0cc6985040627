// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardLookup.h"
#include "domain/layout/BoardRelayout.h"
#include "domain/slides/BoardSlides.h"

#include "domain/content/BoardText.h"
#include "domain/content/TextMeasurer.h"
#include "domain/core/IdHash.h"
#include "domain/layout/LayoutTestSupport.h"
#include "domain/table/TableSizing.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_relayout_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Builds the index afresh from the board as it stands, so a test can call it again after nodes
// have moved. The result holds the ids of the nodes the relayout touched.
IdSet run(Board& board, int frame, bool givenWidth = false, bool planning = false)
{
    return relayout(board, plainUid(frame), board.makeIndex(), givenWidth, planning);
}

} // namespace

// A note, an id that is not on the board and a band frame in a planning pass each give an empty
// set. Comparing with the copy shows that the board is unchanged too, which an empty set alone
// would not prove.
TEST(BoardRelayout, OnlyFramesOutsidePlanningBandsAreLaidOut)
{
    BoardBuilder b;
    b.note(1, Rect(0, 0, 100, 50));
    b.frame(2, Rect(0, 0, 50, 50), std::nullopt, R"({"mode":"swimlane"})");
    b.note(3, Rect(500, 500, 10, 10), 2);
    const Board before = b.board;
    EXPECT_TRUE(run(b.board, 1).isEmpty());
    EXPECT_TRUE(run(b.board, 99).isEmpty());
    EXPECT_TRUE(run(b.board, 2, false, true).isEmpty());
    EXPECT_EQ(b.board, before);
    // Outside planning the band relayout runs.
    EXPECT_TRUE(run(b.board, 2).contains(plainUid(2)));
}

// The column pads by 20 and leaves gaps of 16. Child 3 moves from (200, 200) to (20, 48), and this
// shift of (-180, -152) has to reach frame 4 inside it and note 5 one level deeper: (210, 210)
// becomes (30, 58) and (215, 215) becomes (35, 63).
TEST(BoardRelayout, MovedChildFramesCarryTheirContents)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 500, 500), std::nullopt, R"({"layout":"column"})");
    b.note(2, Rect(20, 300, 100, 50), 1);
    b.frame(3, Rect(200, 200, 100, 60), 1);
    b.frame(4, Rect(210, 210, 60, 30), 3);
    b.note(5, Rect(215, 215, 10, 10), 4);
    // A parent loop elsewhere on the board stays harmless.
    b.frame(6, Rect(900, 900, 10, 10), 7);
    b.frame(7, Rect(900, 900, 10, 10), 6);

    const IdSet touched = run(b.board, 1);
    // Reading order puts the labelled frame (top 200) first: 28 above it.
    EXPECT_EQ(b.board.node(plainUid(3))->frame, Rect(20, 48, 100, 60));
    EXPECT_EQ(b.board.node(plainUid(4))->frame, Rect(30, 58, 60, 30));
    EXPECT_EQ(b.board.node(plainUid(5))->frame, Rect(35, 63, 10, 10));
    // Frame 3 ends at 48 + 60 = 108 and the gap of 16 puts the note at 124. A note has no label,
    // so no 28 is added here.
    EXPECT_EQ(b.board.node(plainUid(2))->frame, Rect(20, 124, 100, 50));
    EXPECT_EQ(touched, idSet({1, 2, 3, 4, 5}));

    // Laid out again nothing moves, and the unchanged frame is not touched.
    EXPECT_TRUE(run(b.board, 1).isEmpty());
    // Frames 6 and 7 are each other's parent, so a walk along the parents or children of 6 must
    // end by itself.
    EXPECT_TRUE(run(b.board, 6).isEmpty());
}

// The hierarchy edge runs from 3 to 2, so 3 is the root at the padding of 20 and 2 starts 40 below
// its bottom edge: 20 + 50 + 40 = 110. The column gap of 16 would give 86, so the number also
// tells the two layouts apart.
TEST(BoardRelayout, TreeFramesReadTheBoardEdges)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 10, 10), std::nullopt, R"({"mode":"tree"})");
    b.note(2, Rect(0, 200, 100, 50), 1);
    b.note(3, Rect(0, 0, 100, 50), 1);
    b.edge(10, 3, 2, EdgeKind::hierarchy);
    run(b.board, 1);
    EXPECT_EQ(b.board.node(plainUid(3))->frame, Rect(20, 20, 100, 50));
    EXPECT_EQ(b.board.node(plainUid(2))->frame, Rect(20, 110, 100, 50));
}

// An edge end counts for the direct child of the laid-out frame that holds it: note 23 climbs
// through 22 to 2, and note 30 climbs to 3. An edge gives a link only if its ends lead to two
// different children, and edges between the same pair give one link whichever way they run.
TEST(BoardRelayout, LinksJoinTheChildrenThatHoldTheEnds)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 1000, 1000), std::nullopt, R"({"layout":"row"})");
    b.frame(2, Rect(0, 0, 100, 100), 1);
    b.frame(3, Rect(200, 0, 100, 100), 1);
    b.note(4, Rect(0, 0, 10, 10), 1);
    b.note(20, Rect(0, 0, 10, 10), 2);
    b.note(21, Rect(0, 0, 10, 10), 2);
    b.frame(22, Rect(0, 0, 10, 10), 2);
    b.note(23, Rect(0, 0, 10, 10), 22);
    b.note(30, Rect(0, 0, 10, 10), 3);
    b.note(99, Rect(0, 0, 10, 10));
    b.edge(50, 23, 30); // deep inside 2 to inside 3
    b.edge(51, 30, 20); // back again: the same link
    b.edge(52, 20, 21); // inside 2 only
    b.edge(53, 4, 99);  // to a node outside the frame
    const Board::Index index = b.board.makeIndex();
    const QList<BoardNode> kids = b.board.children(plainUid(1), index);
    const LayoutEngine::Links expected = links({{2, 3}});
    EXPECT_EQ(layoutLinks(b.board, plainUid(1), kids, &index), expected);
    // The index is optional, and the answer must not depend on it.
    EXPECT_EQ(layoutLinks(b.board, plainUid(1), kids, nullptr), expected);
    // With a single child in the list there is no second one to link to.
    EXPECT_TRUE(layoutLinks(b.board, plainUid(1), {kids[0]}, &index).isEmpty());
    b.board.edges.clear();
    EXPECT_TRUE(layoutLinks(b.board, plainUid(1), kids, &index).isEmpty());
}

// The HTML comes back as stored, with its leading blank; white space only decides whether there is
// any HTML at all. The node must also be a frame with a slide property: the third case lacks the
// property and the fourth is a note.
TEST(BoardRelayout, SlideHTMLNeedsMoreThanWhiteSpace)
{
    EXPECT_EQ(slideHTML(frameAt(1, Rect(), R"({"slide":"16:9","html":" <h1>x</h1>"})")), QStringLiteral(" <h1>x</h1>"));
    EXPECT_FALSE(slideHTML(frameAt(1, Rect(), R"({"slide":"16:9","html":" \n\t"})")));
    EXPECT_FALSE(slideHTML(frameAt(1, Rect(), R"({"html":"<h1>x</h1>"})")));
    EXPECT_FALSE(slideHTML(noteAt(1, 10, 10, 0, 0, R"({"slide":"16:9","html":"<h1>x</h1>"})")));
}

TEST(BoardRelayout, CreatedNodesTakeTheSizeOfTheirContent)
{
    ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    struct Case {
        const char* name;
        BoardNode node;
        Size size;
    };
    const QString longText(2000, u'x');
    // The JSON is joined by hand, which works because the letter x needs no escaping.
    const QByteArray longNote = "{\"text\":\"" + longText.toUtf8() + "\"}";
    // Widths are kept within limits that depend on the kind: a question 100 wide grows to 220 and
    // one 600 wide shrinks to 420. A negative size counts by its amount, so -10 by -300 is read as
    // 10 by 300 and then widened to 40.
    for (const Case& c : {
             Case{"narrow question", node(1, NodeKind::question, Rect(5, 6, 100, 80)), {220, 100}},
             Case{"wide question", node(1, NodeKind::question, Rect(5, 6, 600, 80)), {420, 100}},
             Case{"comment pin", node(1, NodeKind::question, Rect(5, 6, 600, 80), R"({"display":"comment"})"), {32, 32}},
             Case{"action", node(1, NodeKind::action, Rect(5, 6, 100, 80)), {160, 52}},
             Case{"negative size", noteAt(1, -10, -300, 5, 6), {40, 300}},
             Case{"role text", node(1, NodeKind::text, Rect(5, 6, 2, 2), R"({"role":"title","text":"x"})"), {8, 14}},
             Case{"empty auto text", node(1, NodeKind::text, Rect(5, 6, 50, 50), R"({"sizing":"auto"})"), {50, 50}},
             Case{"tall note", noteAt(1, 200, 400, 5, 6, R"({"text":"short"})"), {200, 400}},
             Case{"plain frame", frameAt(1, Rect(5, 6, 10, 10)), {40, 32}},
         }) {
        SCOPED_TRACE(c.name);
        const BoardNode sized = measuredForCreate(c.node);
        // The origin is compared as stored: the note with width -10 still starts at x 5, not at
        // its left edge of -5.
        EXPECT_EQ(sized.frame.origin, c.node.frame.origin);
        EXPECT_EQ(sized.frame.size, c.size);
    }

    const BoardNode shortNote = measuredForCreate(noteAt(1, 200, 40, 0, 0, R"({"text":"short"})"));
    EXPECT_GE(shortNote.frame.height(), 96);
    EXPECT_EQ(shortNote.frame.width(), 200);
    const BoardNode tallNote = measuredForCreate(noteAt(1, 200, 40, 0, 0, longNote.constData()));
    const double fontSize = BoardText::pointSize(tallNote.props, BoardText::Material::note);
    // The long text runs into the upper limit for a new note, which is 8 times the font size but
    // at least 320. The 320 therefore applies up to a font size of 40.
    EXPECT_EQ(tallNote.frame.height(), std::max(8 * fontSize, 320.0));

    // Three ways to size a text, all from 500 by 500: auto takes both sides from the text, no
    // sizing keeps the width and fits the height, and box keeps both.
    const BoardNode autoText = measuredForCreate(node(1, NodeKind::text, Rect(0, 0, 500, 500), R"({"sizing":"auto","text":"abc"})"));
    EXPECT_EQ(autoText.frame.size, BoardText::autoSize(QStringLiteral("abc"), autoText.props));
    const BoardNode fixedText = measuredForCreate(node(1, NodeKind::text, Rect(0, 0, 500, 500), R"({"text":"abc"})"));
    EXPECT_EQ(fixedText.frame.size, (Size{500, BoardText::fittedHeight(QStringLiteral("abc"), fixedText.props, 500)}));
    const BoardNode boxText =
        measuredForCreate(node(1, NodeKind::text, Rect(0, 0, 500, 500), R"({"text":"abc","sizing":"box"})"));
    EXPECT_EQ(boxText.frame.size, (Size{500, 500}));

    // A table created without cells is given some, and its size follows from them. Only the origin
    // (3, 4) of the given rectangle remains.
    const BoardNode table = measuredForCreate(node(1, NodeKind::table, Rect(3, 4, 100, 100)));
    EXPECT_TRUE(table.props.contains(u"cells"));
    EXPECT_EQ(table.frame, Rect({3, 4}, TableMetrics::size(table.props)));
}

// Frames whose layout places nothing are laid out without gathering their children: on random
// boards (inverted rectangles, edges, nested frames, parent loops) the result is what the
// engine's own answer for the frame gives, written back as the general path writes it.
TEST(BoardRelayout, FramesThatPlaceNothingKeepTheEnginesAnswer)
{
    // Each entry must lead to a layout that places no child, which the loop asserts on the
    // engine's result. A layout that does place children cannot be added here.
    const char* const layouts[] = {"{}", R"({"layout":"free"})", R"({"layout":"timeline"})",
                                   R"({"layout":"lanes"})", R"({"layout":"spiral"})", R"({"layout":"free","sizing":"hug"})"};
    std::mt19937 random(1127);
    // Gives whole numbers from -100 to 299, which also serve as widths and heights and so produce
    // the inverted rectangles. The cast to int must come before the subtraction: the generator
    // returns an unsigned number, and 30 - 100 would wrap round instead of giving -70.
    const auto coordinate = [&] { return double(int(random() % 400) - 100); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        BoardBuilder b;
        const int frames = 1 + int(random() % 4);
        for (int k = 1; k <= frames; ++k) {
            std::optional<int> parent;
            if (random() % 2)
                parent = 1 + int(random() % frames); // itself or a later frame: loops come up
            b.frame(k, Rect(coordinate(), coordinate(), coordinate(), coordinate()), parent,
                    layouts[random() % std::size(layouts)]);
        }
        for (int k = 0, notes = int(random() % 6); k < notes; ++k)
            b.note(20 + k, Rect(coordinate(), coordinate(), 100, 50), 1 + int(random() % frames));
        // Edges start at ids 20 to 25 while the notes reach 24 at most, so some edges name a node
        // that is not on the board.
        for (int k = 0, edges = int(random() % 4); k < edges; ++k)
            b.edge(40 + k, 20 + int(random() % 6), 1 + int(random() % frames));
        const int target = 1 + int(random() % frames);
        const bool givenWidth = random() % 2;

        Board expected = b.board;
        const Board::Index index = expected.makeIndex();
        const BoardNode frame = *expected.node(plainUid(target));
        if (isBand(frame))
            continue; // bands have their own relayout
        const QList<BoardNode> kids = expected.children(plainUid(target), index);
        const LayoutEngine::Result result =
            LayoutEngine::arrange(frame, kids, {}, layoutLinks(expected, plainUid(target), kids, &index), givenWidth);
        EXPECT_TRUE(result.children.isEmpty());
        IdSet expectedTouched;
        // A frame that keeps its rectangle must not be reported, so the expected set then stays
        // empty.
        if (!(result.frame == frame.frame)) {
            expected.nodes[index.position.value(plainUid(target))].frame = result.frame;
            expectedTouched.insert(plainUid(target));
        }

        EXPECT_EQ(run(b.board, target, givenWidth), expectedTouched);
        // The whole board is compared, so a child that moved without being reported fails here.
        EXPECT_EQ(b.board, expected);
    }
}

} // namespace board_relayout_tests
