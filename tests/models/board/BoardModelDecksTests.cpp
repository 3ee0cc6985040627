// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelDecks.h"

#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModelTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_decks_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Replaces the whole property map instead of merging into it, so a caller passes every property
// the node should end up with. Taking and returning the node by value lets calls sit inside a node
// list.
BoardNode withProps(BoardNode n, JSONObject props)
{
    n.props = std::move(props);
    return n;
}

// Deck 1 (dark, teal) holds slides 2, 3 and 4; slide 6 is loose inside plain frame 5 and
// holds HTML; deck 7 lies inside deck 1's area and is smaller; slide 8 is loose on the board.
Board deckBoard()
{
    // The "slide" size is what makes these frames slides. Titles are "s" plus the node number,
    // such as "s3", so a new title like "スライド 4" can't come from carrying on an existing name.
    const auto slideAt = [](unsigned n, std::optional<unsigned> parent, Rect r, JSONObject extra = {}) {
        JSONObject props{{"slide", "16:9"}, {"title", QStringLiteral("s%1").arg(n)}};
        for (const auto& member : extra)
            props.insert(member.first, member.second);
        return withProps(frame(n, parent, r), std::move(props));
    };
    // The slides of deck 1 stand 100 apart: slide 2 ends at 40 + 960 = 1000 and slide 3 starts at
    // 1100. No second slide of that width fits between two neighbours as they stand.
    return board({withProps(frame(1, std::nullopt, Rect(0, 0, 3200, 700)),
                            {{"deck", true}, {"theme", "dark"}, {"accent", "teal"}}),
                  slideAt(2, 1, Rect(40, 80, 960, 540)), slideAt(3, 1, Rect(1100, 80, 960, 540)),
                  slideAt(4, 1, Rect(2160, 80, 960, 540)), frame(5, std::nullopt, Rect(0, 1000, 3000, 800)),
                  slideAt(6, 5, Rect(40, 1040, 960, 540), {{"html", "<p>x</p>"}, {"notes", "メモ"}, {"slideIndex", 2}}),
                  withProps(frame(7, std::nullopt, Rect(100, 100, 400, 300)), {{"deck", true}}),
                  slideAt(8, std::nullopt, Rect(0, 2000, 960, 540))});
}

TEST(BoardModelDecks, SettingsChangeTheNodeInOneStepAndWhatAlreadyHoldsRecordsNothing)
{
    auto model = makeModel(deckBoard());
    // A new size keeps the origin and the width and works out the height: at 4:3 a width of 960
    // gives 960 * 3 / 4 = 720.
    setSlideSize(*model, SlideSize::standard, id(2));
    const BoardNode* resized = model->board().node(id(2));
    EXPECT_EQ(resized->frame, Rect(40, 80, 960, 720));
    EXPECT_EQ(resized->stringProp(u"slide"), QStringLiteral("4:3"));
    EXPECT_EQ(summaries(model->activities()).last(), QStringLiteral("スライドの大きさを4:3に"));

    // Light and indigo are stored as a missing property, so choosing one removes the key instead
    // of writing a value. Red is not such a default and is written out.
    setDeckTheme(*model, DeckTheme::light, id(1));
    EXPECT_FALSE(model->board().node(id(1))->props.contains(QStringLiteral("theme")));
    setDeckAccent(*model, DeckAccent::indigo, id(1));
    EXPECT_FALSE(model->board().node(id(1))->props.contains(QStringLiteral("accent")));
    setDeckAccent(*model, DeckAccent::red, id(1));
    EXPECT_EQ(model->board().node(id(1))->stringProp(u"accent"), QStringLiteral("red"));

    // Clearing takes away the slide size together with the notes and the index, which belong to
    // being a slide. The HTML stays, and the node remains on the board as a frame.
    clearSlide(*model, id(6));
    const BoardNode* plain = model->board().node(id(6));
    EXPECT_FALSE(isSlide(*plain));
    EXPECT_FALSE(plain->props.contains(QStringLiteral("notes")));
    EXPECT_FALSE(plain->props.contains(QStringLiteral("slideIndex")));
    EXPECT_EQ(plain->stringProp(u"html"), QStringLiteral("<p>x</p>"));
    const qsizetype steps = model->activities().size();
    // Five changes so far: the size, the theme, the accent twice and the clearing.
    EXPECT_EQ(steps, 5);

    // No-ops and the wrong sort of node.
    setSlideSize(*model, SlideSize::standard, id(2));
    // The theme property is gone by now, so the setter has to read a missing key as light to see
    // that nothing changes.
    setDeckTheme(*model, DeckTheme::light, id(1));
    setDeckAccent(*model, DeckAccent::red, id(1));
    // Node 2 is a slide and not a deck, node 6 stopped being a slide above, slide 3 has no HTML to
    // clear, and node 99 doesn't exist.
    setDeckTheme(*model, DeckTheme::dark, id(2));
    clearSlide(*model, id(6));
    clearSlideHTML(*model, id(3));
    setSlideSize(*model, SlideSize::square, id(99));
    EXPECT_EQ(model->activities().size(), steps);
}

TEST(BoardModelDecks, TheNextSlideOfADeckFollowsItInReadingOrderTitledByTheDecksCount)
{
    auto model = makeModel(deckBoard());
    const std::optional<QUuid> added = addNextSlide(*model, id(3));
    ASSERT_TRUE(added);
    const BoardNode* slide = model->board().node(*added);
    ASSERT_TRUE(slide);
    // The number comes from the count and not from the place: deck 1 holds three slides, so the
    // new one is 4 even though it lands third in the order checked below.
    EXPECT_EQ(slide->title(), QStringLiteral("スライド 4"));
    EXPECT_EQ(slide->parent, id(1));
    EXPECT_EQ(slide->frame.size, (Size{960, 540}));
    QList<QUuid> order;
    for (const BoardNode& s : slides(model->board(), id(1)))
        order.append(s.id);
    EXPECT_EQ(order, (QList<QUuid>{id(2), id(3), *added, id(4)}));
    EXPECT_EQ(model->selection(), QList<QUuid>{*added});
    EXPECT_EQ(summaries(model->activities()).last(), QStringLiteral("次のスライドを足す"));
}

TEST(BoardModelDecks, TheNextLooseSlideTakesAFreeSpotToTheRightInTheSameFrame)
{
    auto model = makeModel(deckBoard());
    const std::optional<QUuid> beside = addNextSlide(*model, id(8));
    ASSERT_TRUE(beside);
    // Slide 8 spans 0 to 960, so the new one starts 128 to the right of its edge, on the same row.
    EXPECT_EQ(model->board().node(*beside)->frame, Rect(1088, 2000, 960, 540));
    // Number 3 is one past the two slides that lie outside a deck, 6 and 8.
    EXPECT_EQ(model->board().node(*beside)->title(), QStringLiteral("スライド 3"));

    const std::optional<QUuid> added = addNextSlide(*model, id(6));
    ASSERT_TRUE(added);
    const BoardNode* slide = model->board().node(*added);
    EXPECT_EQ(slide->parent, id(5));
    // Here the number is one past the single slide in frame 5. The slide just added beside slide 8
    // has another parent and doesn't raise it.
    EXPECT_EQ(slide->title(), QStringLiteral("スライド 2"));
    EXPECT_FALSE(addNextSlide(*model, id(5))); // no slide size
}

TEST(BoardModelDecks, TheDeckUnderAPointIsTheSmallestAndTitlesCountOn)
{
    auto model = makeModel(deckBoard());
    // The point lies in both decks, and deck 7 at 400 by 300 wins over deck 1 at 3200 by 700.
    // Slide 2 is under the point as well but is no deck, so it is passed over.
    EXPECT_EQ(deckAt(*model, Point{200, 200})->id, id(7));
    // Deck 7 ends at x = 500, which leaves deck 1 as the one deck under this point.
    EXPECT_EQ(deckAt(*model, Point{1200, 200})->id, id(1));
    EXPECT_FALSE(deckAt(*model, Point{5000, 5000}));
    // Decks 1 and 7 exist, so the next is number 3. slideTitle below takes its number from the
    // caller and needs no board.
    EXPECT_EQ(nextDeckTitle(*model), QStringLiteral("資料 3"));
    EXPECT_EQ(slideTitle(12), QStringLiteral("スライド 12"));
}

} // namespace

} // namespace board_model_decks_tests
