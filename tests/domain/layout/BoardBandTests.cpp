// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/BoardBand.h"

#include "domain/core/IdHash.h"
#include "domain/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_band_tests {

using namespace wexly;
using namespace wexly::test;
using namespace wexly::LayoutEngine;

namespace {

// The index is built afresh for each call, because the tests move and edit nodes between two
// layouts. The result holds the ids that the layout touched.
IdSet relayout(Board& board, int frame) { return relayoutBand(board, plainUid(frame), board.makeIndex()); }

// The id must exist on the board, since the lookup is dereferenced unchecked.
const BoardNode& at(const Board& board, int id) { return *board.node(plainUid(id)); }

// Without a string under the key this gives "(none)", so a failed comparison prints something
// readable and the test goes on.
QString prop(const Board& board, int id, const char16_t* key)
{
    return at(board, id).stringProp(key).value_or(QStringLiteral("(none)"));
}

// Builds the form in which band sizes are stored in props, so that a whole list is compared at
// once, its length included.
JSONValue numbers(std::initializer_list<double> values)
{
    JSONArray array;
    for (double v : values)
        array.append(JSONValue(v));
    return JSONValue(array);
}

} // namespace

TEST(BoardBand, EveryBandKindGetsDefaultsAndItsHeaders)
{
    // The frame size serves as both the input and the expected result, so a row whose grid does
    // not add up to its frame fails.
    struct Case {
        const char* props;
        const char16_t* namesKey;
        QString names;
        double laneSize;
        Size frame;
        Point firstCell;
    };
    for (const Case& c : {
             // Swimlane, running across: 20 + 120 + 200 + 20 = 360 wide and 20 + 30 + 160 + 20 =
             // 230 high, with the first cell at 20 + 120 and 20 + 30. Downwards the 200 of the
             // step and the 160 of the lane change places. A timeline has no lane header, so its
             // first cell starts at x 20.
             Case{R"({"mode":"swimlane","stepSizes":[]})", u"steps", "工程 1", 160, {360, 230}, {140, 50}},
             Case{R"({"mode":"swimlane","direction":"down","stepSizes":[]})", u"steps", "工程 1", 160, {320, 270},
                  {140, 50}},
             Case{R"({"mode":"timeline","stepSizes":[]})", u"points", "時点 1", 200, {240, 270}, {20, 50}},
             Case{R"({"mode":"timeline","direction":"down","stepSizes":[]})", u"points", "時点 1", 200, {340, 240},
                  {120, 20}},
             // Without stored sizes the first relayout derives them from the (absent) cards.
             Case{R"({"layout":"lanes"})", u"steps", "未分類", 92, {20 + 120 + 172 + 20, 20 + 30 + 92 + 20}, {140, 50}},
             Case{R"({"layout":"timeline"})", u"points", "時点 1", 200, {240, 270}, {20, 50}},
         }) {
        SCOPED_TRACE(c.props);
        // The frame already has the size of its grid: a timeline's one lane would otherwise
        // take up the difference.
        BoardBuilder b;
        b.frame(1, Rect({0, 0}, c.frame), std::nullopt, c.props);
        EXPECT_TRUE(isBand(b.board.nodes[0]));
        // The first layout reports the frame because it stores the default names and sizes, even
        // though the frame's rectangle stays as it is.
        EXPECT_TRUE(relayout(b.board, 1).contains(plainUid(1)));
        const BoardNode& f = at(b.board, 1);
        EXPECT_EQ(f.stringProp(c.namesKey), c.names);
        EXPECT_EQ(*f.props.find(u"laneSizes"), numbers({c.laneSize}));
        EXPECT_EQ(f.frame, Rect({0, 0}, c.frame));
        EXPECT_EQ(bandOrigin(f), c.firstCell);
        // Laid out again, nothing changes.
        EXPECT_TRUE(relayout(b.board, 1).isEmpty());
    }
    // bandNames reads what is stored and fills in no default lane. A timeline always has one lane
    // without a name, so the stored "A" is ignored.
    EXPECT_EQ(bandNames(frameAt(1, Rect(), R"({"mode":"swimlane"})")).lanes, QStringList());
    EXPECT_EQ(bandNames(frameAt(1, Rect(), R"({"mode":"timeline","lanes":"A"})")).lanes, QStringList{QString()});
}

TEST(BoardBand, NotABandOrNoFrameChangesNothing)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 50, 50), std::nullopt, R"({"layout":"grid"})");
    b.frame(2, Rect(0, 0, 50, 50), std::nullopt, R"({"mode":"swimlane","role":"group"})");
    b.note(3, Rect(0, 0, 50, 50), std::nullopt, R"({"mode":"swimlane"})");
    // The copy catches a silent write: an empty set of touched ids would not prove by itself that
    // the board is unchanged.
    const Board before = b.board;
    // Each id fails for its own reason: a layout that is no band, a frame with the group role, a
    // note instead of a frame, and an id that is not on the board.
    for (int id : {1, 2, 3, 4})
        EXPECT_TRUE(relayout(b.board, id).isEmpty());
    EXPECT_EQ(b.board, before);
}

TEST(BoardBand, StoredSizesAreReadLeniently)
{
    const BoardNode f = frameAt(1, Rect(), R"({"mode":"swimlane","stepSizes":["250","x",180],"laneSizes":[30]})");
    // The numeric string counts as 250. The unreadable "x" is dropped without leaving a gap, so
    // 180 moves up to second place and the default 200 fills the third.
    EXPECT_EQ(sizes(f, u"stepSizes", 3, 200), (QList<double>{250, 180, 200}));
    // A stored 30 is raised to the minimum of 60, and the missing second lane gets the default.
    EXPECT_EQ(sizes(f, u"laneSizes", 2, 160), (QList<double>{60, 160}));
    EXPECT_EQ(sizes(f, u"missing", 1, 7), (QList<double>{7}));

    BoardBuilder b;
    // Names are trimmed and blank ones dropped, which leaves two lanes for the two stored sizes.
    // The frame already fits that grid, so the cleaned list of names is what changes.
    b.frame(1, Rect(0, 0, 20 + 120 + 200 + 20, 20 + 30 + 320 + 20), std::nullopt,
            R"({"mode":"swimlane","lanes":" A | |B\t","steps":"S","stepSizes":[200],"laneSizes":[160,160]})");
    EXPECT_TRUE(relayout(b.board, 1).contains(plainUid(1)));
    EXPECT_EQ(prop(b.board, 1, u"lanes"), QStringLiteral("A|B"));
}

TEST(BoardBand, CardsGrowTheirCellsAndPushLaterBands)
{
    // Two steps of 200 in one lane of 160: the frame is exactly its grid.
    const char* props = R"({"mode":"swimlane","lanes":"L","steps":"S1|S2","laneSizes":[160],"stepSizes":[200,200]})";
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 560, 230), std::nullopt, props);
    // This card lies in S1, which runs from 140 to 340, but ends at 380. The step must grow to 380
    // - 140 + 24 = 264.
    b.note(2, Rect(150, 60, 230, 50), 1);
    b.note(3, Rect(360, 60, 100, 50), 1);
    const IdSet touched = relayout(b.board, 1);
    EXPECT_EQ(*at(b.board, 1).props.find(u"stepSizes"), numbers({264, 200}));
    EXPECT_EQ(at(b.board, 1).frame, Rect(0, 0, 624, 230));
    // The 64 by which S1 grew moves S2 and its card along, from 360 to 424, and widens the frame
    // from 560 to 624.
    EXPECT_EQ(at(b.board, 3).frame, Rect(424, 60, 100, 50));
    EXPECT_EQ(prop(b.board, 2, u"step"), QStringLiteral("S1"));
    EXPECT_EQ(prop(b.board, 3, u"step"), QStringLiteral("S2"));
    EXPECT_EQ(prop(b.board, 3, u"lane"), QStringLiteral("L"));
    // Card 2 belongs in the set as well: it had no step before and now names S1.
    EXPECT_EQ(touched, idSet({1, 2, 3}));
    EXPECT_TRUE(relayout(b.board, 1).isEmpty());

    // A card moved within its cell changes nothing: cells only grow, never shrink.
    b.board.nodes[1].frame = Rect(160, 60, 100, 50);
    // The card now ends at 260 and would need a step of just 144, yet the stored 264 stays.
    EXPECT_TRUE(relayout(b.board, 1).isEmpty());
    EXPECT_EQ(*at(b.board, 1).props.find(u"stepSizes"), numbers({264, 200}));
}

TEST(BoardBand, CardsArePushedOutOfTheHeaders)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 360, 230), std::nullopt, R"({"mode":"swimlane","stepSizes":[]})");
    b.note(2, Rect(100, 10, 50, 40), 1);
    b.frame(3, Rect(200, 50, 50, 40), 1);
    b.note(4, Rect(210, 60, 10, 10), 3); // carried along with its frame
    relayout(b.board, 1);
    // The card overlapped both headers, so it is moved on both axes to the corner of the first
    // cell.
    EXPECT_EQ(at(b.board, 2).frame.origin, (Point{140, 50}));
    // A frame card stops 28 lower than a note would, at 50 + 28. Its x was already clear of the
    // header and stays.
    EXPECT_EQ(at(b.board, 3).frame.origin, (Point{200, 78}));
    // The note inside moves by the same 28 as its frame, from 60 to 88.
    EXPECT_EQ(at(b.board, 4).frame.origin, (Point{210, 88}));
}

TEST(BoardBand, AResizedFrameStretchesItsLastBands)
{
    const char* props = R"({"mode":"swimlane","lanes":"L","steps":"S1|S2","laneSizes":[160],"stepSizes":[200,200]})";
    struct Case {
        double width;
        double lastStep;
        double frameWidth;
    };
    // The grid needs 560. At 660 the spare 100 goes to the last step. Half a unit too much is
    // ignored and the frame snaps back to 560. At 400 the last step would have to shrink to 40 but
    // stops at the minimum of 60, so the frame ends at 20 + 120 + 200 + 60 + 20 = 420.
    for (const Case& c : {Case{660, 300, 660}, Case{560.5, 200, 560}, Case{400, 60, 420}}) {
        SCOPED_TRACE(c.width);
        BoardBuilder b;
        b.frame(1, Rect(0, 0, c.width, 230), std::nullopt, props);
        relayout(b.board, 1);
        EXPECT_EQ(*at(b.board, 1).props.find(u"stepSizes"), numbers({200, c.lastStep}));
        EXPECT_EQ(at(b.board, 1).frame.width(), c.frameWidth);
    }
}

TEST(BoardBand, PositionDecidesTheCellUnlessThePropsStillOverlap)
{
    const char* props = R"({"mode":"swimlane","lanes":"L|M","steps":"S1|S2|S3|S2","laneSizes":[160,160],)"
                        R"("stepSizes":[200,200,200,200]})";
    BoardBuilder b;
    // The steps start at 140, 340, 540 and 740, and the lanes at 50 and 210, which is what the
    // card positions below are measured against.
    b.frame(1, Rect(0, 0, 960, 390), std::nullopt, props);
    // Dragged into the first step, clear of the third that its props name.
    b.note(2, Rect(150, 60, 50, 50), 1, R"({"lane":"L","step":"S3"})");
    // Its props name S1 and it still overlaps S1, though its centre lies in S2.
    b.note(3, Rect(300, 60, 100, 50), 1, R"({"lane":"L","step":"S1"})");
    // Names that match nothing give way to the position.
    b.note(4, Rect(560, 220, 50, 50), 1, R"({"lane":"X","step":"S9"})");
    // A name given twice refers to the first step of that name.
    b.note(5, Rect(360, 220, 50, 50), 1, R"({"lane":"M","step":"S2"})");
    relayout(b.board, 1);
    // The card spans 150 to 200 and S3 starts at 540, so the stored name no longer overlaps and
    // the position wins.
    EXPECT_EQ(prop(b.board, 2, u"step"), QStringLiteral("S1"));
    // The card spans 300 to 400, so 40 of it still lies in S1. That is enough to keep the stored
    // name, although its centre is at 350.
    EXPECT_EQ(prop(b.board, 3, u"step"), QStringLiteral("S1"));
    // The centre is at (585, 245), which is inside the third step and the second lane.
    EXPECT_EQ(prop(b.board, 4, u"step"), QStringLiteral("S3"));
    EXPECT_EQ(prop(b.board, 4, u"lane"), QStringLiteral("M"));
    EXPECT_EQ(prop(b.board, 5, u"step"), QStringLiteral("S2"));
    // The card kept in S1 grows it: 400 - 140 + 24.
    EXPECT_EQ(*at(b.board, 1).props.find(u"stepSizes"), numbers({284, 200, 200, 200}));
}

TEST(BoardBand, DownwardTimelineCardsTakeThePointTheyLieIn)
{
    BoardBuilder b;
    // Runs down: points are rows under a 100-wide header; one lane 200 wide.
    b.frame(1, Rect(0, 0, 340, 440), std::nullopt,
            R"({"mode":"timeline","direction":"down","points":"P1|P2","stepSizes":[200,200],"laneSizes":[200]})");
    // The rows run from 20 to 220 and from 220 to 420. No point has the stored name, so the centre
    // at y 255 puts the card in P2.
    b.note(2, Rect(130, 230, 100, 50), 1, R"({"when":"nowhere"})");
    // This card reaches into the second row, but its centre at y 135 keeps it in P1, which then
    // has to grow around it.
    b.note(3, Rect(130, 30, 100, 210), 1);
    relayout(b.board, 1);
    EXPECT_EQ(prop(b.board, 2, u"when"), QStringLiteral("P2"));
    EXPECT_EQ(prop(b.board, 3, u"when"), QStringLiteral("P1"));
    // The first point grows to 240 - 20 + 24 and pushes the card of the second down by 44.
    EXPECT_EQ(*at(b.board, 1).props.find(u"stepSizes"), numbers({244, 200}));
    EXPECT_EQ(at(b.board, 2).frame.origin, (Point{130, 274}));
    EXPECT_EQ(at(b.board, 1).frame, Rect(0, 0, 340, 484));
    // A timeline's single lane has no name, so the layout must not write a lanes prop.
    EXPECT_FALSE(at(b.board, 1).props.contains(u"lanes"));
}

TEST(BoardBand, LegacyConversionSpreadsALargerFrameEvenly)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 1000, 600), std::nullopt, R"({"mode":"swimlane","lanes":"A|B","steps":"S1|S2"})");
    // The card lies at the frame's corner, far from the cell it names. With no stored sizes, the
    // props place the card, not its position.
    b.note(2, Rect(0, 0, 100, 50), 1, R"({"lane":"B","step":"S2"})");
    EXPECT_FALSE(hasBandSizes(b.board.nodes[0]));
    relayout(b.board, 1);
    const BoardNode& f = at(b.board, 1);
    EXPECT_TRUE(hasBandSizes(f));
    // Legacy grid: steps 140 and 140 (+ 32 each), lanes 60 and 60 (+ 32 each); the frame
    // keeps its size, the difference spread over the bands.
    const double along = (1000 - (20 + 120 + 172 + 172 + 20)) / 2.0;
    // With these numbers along is 248 and across is 173, so the steps become 420 wide and the
    // lanes 265 high.
    const double across = (600 - (20 + 30 + 92 + 92 + 20)) / 2.0;
    EXPECT_EQ(*f.props.find(u"stepSizes"), numbers({std::round(172 + along), std::round(172 + along)}));
    EXPECT_EQ(*f.props.find(u"laneSizes"), numbers({std::round(92 + across), std::round(92 + across)}));
    EXPECT_EQ(f.frame, Rect(0, 0, 1000, 600));
    // The card stays in the cell the derived grid gave it: lane B, step S2.
    EXPECT_EQ(at(b.board, 2).frame.origin, (Point{312 + along, 142 + across}));
    EXPECT_EQ(prop(b.board, 2, u"lane"), QStringLiteral("B"));
    EXPECT_EQ(prop(b.board, 2, u"step"), QStringLiteral("S2"));
    // The grid read back from the stored sizes must agree with where the card was put: S2 starts
    // at 140 + 420 = 560 and lane B at 50 + 265 = 315, exactly the card's corner.
    const LanesGrid grid = lanesGrid(f, {at(b.board, 2)});
    EXPECT_EQ(bandCell(grid, at(b.board, 2).frame.center()), (BandCell{1, 1}));
}

TEST(BoardBand, LegacyTimelineNamesItsUnnamedPoints)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 100, 100), std::nullopt, R"({"mode":"timeline","points":"時点 1"})");
    b.note(2, Rect(0, 0, 100, 50), 1);
    b.note(3, Rect(200, 0, 100, 50), 1, R"({"when":"時点 2"})");
    b.note(4, Rect(400, 0, 100, 50), 1);
    relayout(b.board, 1);
    // The points follow the order of the cards. Card 3 already uses 時点 2, so the two unnamed
    // points skip that number and become 時点 3 and 時点 4. Names must not repeat, because cards refer
    // to their point by name.
    EXPECT_EQ(prop(b.board, 1, u"points"), QStringLiteral("時点 1|時点 3|時点 2|時点 4"));
}

TEST(BoardBand, CellUnderAPointFallsInTheNearestOuterBand)
{
    // Built by hand with a start and a size for each band: the lanes cover y from 0 to 200 and the
    // single step covers x from 50 to 150. A cell is given as lane first, then step.
    LanesGrid grid;
    grid.lanes = {{"A", 0, 100}, {"B", 100, 100}};
    grid.steps = {{"S", 50, 100}};
    EXPECT_EQ(bandCell(grid, {60, 150}), (BandCell{1, 0}));
    EXPECT_EQ(bandCell(grid, {-500, -500}), (BandCell{0, 0}));
    EXPECT_EQ(bandCell(grid, {500, 500}), (BandCell{1, 0}));
    // A shared edge belongs to the band that starts there, so y 100 is in lane B. The x of 150 is
    // just past the step and falls back to it.
    EXPECT_EQ(bandCell(grid, {150, 100}), (BandCell{1, 0}));
    grid.vertical = true;
    // In a vertical grid the axes change places: x now picks the lane and y the step.
    EXPECT_EQ(bandCell(grid, {150, 60}), (BandCell{1, 0}));
    EXPECT_EQ(bandCellRect(grid, {1, 0}), Rect(100, 50, 100, 100));
    grid.lanes.clear();
    // Clamping to the nearest band needs at least one, so without lanes there is no cell.
    EXPECT_FALSE(bandCell(grid, {0, 0}));
}

TEST(BoardBandSpot, StacksBelowTheLastCardOfTheCell)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 360, 230), std::nullopt,
            R"({"mode":"swimlane","lanes":"L","steps":"S","laneSizes":[160],"stepSizes":[200]})");
    const BoardNode frame = b.board.nodes[0];
    // The cell starts at (140, 50) and the spot in an empty cell is 12 inside its corner. The true
    // flag on the next call lowers it by 28, the same room a frame card gets below the header.
    EXPECT_EQ(bandSpot(b.board, frame, QStringLiteral("L"), QStringLiteral("S"), {100, 50}, false, {}), (Point{152, 62}));
    EXPECT_EQ(bandSpot(b.board, frame, std::nullopt, std::nullopt, {100, 50}, true, {}), (Point{152, 90}));

    b.note(2, Rect(150, 60, 50, 60), 1);  // ends at 120
    b.note(3, Rect(170, 130, 50, 50), 1); // ends at 180
    b.note(4, Rect(300, 60, 100, 300), 1); // overlaps, centre outside the cell
    // Card 3 ends lowest, at 180, so the spot is 16 below it and takes its x. Card 4 reaches
    // further down but does not count, since its centre at x 350 is past the cell's end at 340.
    EXPECT_EQ(bandSpot(b.board, frame, QStringLiteral("L"), QStringLiteral("S"), {100, 50}, false, {}), (Point{170, 196}));
    // Unknown names and an item larger than the cell still lead to the same spot in the one cell
    // there is.
    EXPECT_EQ(bandSpot(b.board, frame, QStringLiteral("X"), QStringLiteral("Y"), {500, 500}, false, {}), (Point{170, 196}));
    // With card 3 left out, card 2 is the last one: 120 + 16 = 136, at its own x.
    EXPECT_EQ(bandSpot(b.board, frame, QStringLiteral("L"), QStringLiteral("S"), {100, 50}, false, idSet({3})), (Point{150, 136}));

    const BoardNode bare = frameAt(9, Rect(5, 5, 100, 100), R"({"mode":"swimlane","stepSizes":[200]})");
    // No names and no lane sizes are stored here, so the spot falls back to 20 inside the frame's
    // own corner.
    EXPECT_EQ(bandSpot(b.board, bare, std::nullopt, std::nullopt, {10, 10}, false, {}), (Point{25, 25}));
}

TEST(BoardBandSpot, DownwardFramesStackSideBySide)
{
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 1000, 270), std::nullopt,
            R"({"mode":"swimlane","direction":"down","lanes":"L","steps":"S","laneSizes":[800],"stepSizes":[200]})");
    b.note(2, Rect(200, 60, 100, 50), 1);                // ends at 300
    b.frame(3, Rect(300, 80, 40, 50), 1);                // ends at 340, shows its label
    const BoardNode frame = b.board.nodes[0];
    // Stacking runs along x here: 340 + 16 = 356. Card 3 is a frame with its label above it, so
    // the row's top is 80 - 28 = 52, and the flag on the next call adds the 28 back.
    EXPECT_EQ(bandSpot(b.board, frame, QStringLiteral("L"), QStringLiteral("S"), {10, 10}, false, {}), (Point{356, 52}));
    EXPECT_EQ(bandSpot(b.board, frame, QStringLiteral("L"), QStringLiteral("S"), {10, 10}, true, {}), (Point{356, 80}));
}

TEST(BoardBand, ParentLoopsThroughACardEnd)
{
    // The band frame's card is a frame that claims the band frame as its child.
    BoardBuilder b;
    b.frame(1, Rect(0, 0, 360, 230), 2, R"({"mode":"swimlane","stepSizes":[]})");
    b.frame(2, Rect(100, 10, 50, 40), 1);
    b.note(3, Rect(110, 20, 10, 10), 2);
    // Frames 1 and 2 are each other's parent, so a walk through children or parents must notice
    // nodes it has already met, or this call would not return.
    const IdSet touched = relayout(b.board, 1);
    EXPECT_TRUE(touched.contains(plainUid(2)));
    EXPECT_TRUE(touched.contains(plainUid(3)));
    // The card is still pushed out of both headers as usual: x to 140 and y to 50 + 28.
    EXPECT_EQ(at(b.board, 2).frame.origin, (Point{140, 78}));
}

} // namespace board_band_tests
