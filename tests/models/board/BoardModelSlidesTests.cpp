// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelSlides.h"

#include "models/board/AIReview.h"
#include "models/board/BoardModelTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_slides_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

BoardNode frameWithProps(unsigned n, std::optional<unsigned> parent, Rect rect, JSONObject props)
{
    BoardNode out = frame(n, parent, rect);
    out.props = std::move(props);
    return out;
}

// Deck 1 (hiding notes) with slides 2 and 3; slide 2 holds notes 21 and 22 joined by edge 90;
// slide 4 is loose and empty, slide 5 loose with note 51.
Board deckBoard()
{
    return board({frameWithProps(1, std::nullopt, Rect(0, 0, 2200, 700), {{"deck", true}, {"hidesNotes", true}}),
                  frameWithProps(2, 1, Rect(40, 80, 960, 540), {{"slide", "16:9"}}),
                  frameWithProps(3, 1, Rect(1100, 80, 960, 540), {{"slide", "16:9"}}),
                  node(21, NodeKind::note, 2, Rect(80, 120, 120, 96)),
                  node(22, NodeKind::note, 2, Rect(300, 120, 120, 96)),
                  frameWithProps(4, std::nullopt, Rect(0, 1000, 960, 540), {{"slide", "16:9"}}),
                  frameWithProps(5, std::nullopt, Rect(1100, 1000, 960, 540), {{"slide", "4:3"}}),
                  node(51, NodeKind::note, 5, Rect(1140, 1040, 120, 96))},
                 {edge(90, 21, 22)});
}

TEST(BoardModelSlideIndex, NumbersCountDeckSlidesAndLooseSlidesApartInBoardOrder)
{
    auto model = makeModel(deckBoard());
    const SlideIndex& index = slideIndex(*model);
    EXPECT_EQ(index.ids, (QList<QUuid>{id(2), id(3), id(4), id(5)}));
    EXPECT_EQ(index.numbers.value(id(3)), 2);
    EXPECT_EQ(index.numbers.value(id(5)), 2);
    EXPECT_EQ(index.counts, (IdMap<qint64>{{id(1), 2}}));
    EXPECT_EQ(index.hiddenNotes, (IdSet{id(2), id(3)}));
    // A new slide shows in the index once the board changes.
    ASSERT_TRUE(model->apply({C::create(frameWithProps(6, std::nullopt, Rect(0, 2000, 960, 540),
                                                       {{"slide", "square"}}))},
                             person)
                    .hasValue());
    EXPECT_EQ(slideIDs(*model).size(), 5);
}

TEST(BoardModelSlideSignature, TheSlideFrameDeckAndWhatItHoldsCountButNotItsOwnProps)
{
    auto model = makeModel(deckBoard());
    const SlideSignature before = slideSignature(*model, id(2));
    EXPECT_TRUE(before.fits);

    struct Row {
        const char* change;
        BoardCommand command;
        bool changes;
    };
    const Row rows[] = {
        {"a child moves", moveTo(21, 90, 130), true},
        {"the slide's html", C::update(id(2), JSONObject{{"html", "<p>x</p>"}, {"notes", "メモ"}}), false},
        {"the deck's accent", C::update(id(1), JSONObject{{"accent", "teal"}}), true},
        {"the edge inside", C::updateEdge([] {
             BoardEdge e = edge(90, 21, 22);
             e.label = QStringLiteral("次");
             return e;
         }()),
         true},
        {"a node elsewhere", moveTo(51, 1150, 1050), false},
    };
    for (const Row& row : rows) {
        auto edited = makeModel(deckBoard());
        const qint64 old = slideSignature(*edited, id(2)).value;
        ASSERT_TRUE(edited->apply({row.command}, person).hasValue()) << row.change;
        EXPECT_EQ(slideSignature(*edited, id(2)).value != old, row.changes) << row.change;
    }
}

TEST(BoardModelSlideSignature, ASlideFitsWhenItHoldsNodesNoneMoreThanAPointOutside)
{
    struct Row {
        const char* what;
        Rect child;
        bool fits;
    };
    const Row rows[] = {
        {"inside", Rect(1140, 1040, 120, 96), true},
        {"half a point out", Rect(1099.5, 1040, 120, 96), true},
        {"one and a half out", Rect(1098.5, 1040, 120, 96), false},
        {"past the far edge", Rect(1900, 1040, 162, 96), false},
    };
    for (const Row& row : rows) {
        auto model = makeModel(deckBoard());
        ASSERT_TRUE(model->apply({C::update(id(51), std::nullopt, row.child)}, person).hasValue());
        EXPECT_EQ(slideSignature(*model, id(5)).fits, row.fits) << row.what;
    }
    auto model = makeModel(deckBoard());
    EXPECT_FALSE(slideSignature(*model, id(4)).fits); // empty
    EXPECT_FALSE(slideSignature(*model, id(77)).fits); // not on the board
}

TEST(BoardModelSlideSignature, AChangeOfTheHighlightedEdgesVoidsSignaturesOnAnUnchangedBoard)
{
    auto model = makeModel(deckBoard());
    const qint64 plain = slideSignature(*model, id(2)).value;
    EXPECT_TRUE(slidesWithFreshEdges(*model).isEmpty());
    AIReview review;
    review.edges = IdSet{id(90)};
    model->setReview(review);
    EXPECT_NE(slideSignature(*model, id(2)).value, plain);
    slideSignature(*model, id(5));
    EXPECT_EQ(slidesWithFreshEdges(*model), IdSet{id(2)});
    model->setReview(AIReview{});
    EXPECT_EQ(slideSignature(*model, id(2)).value, plain);
}

TEST(BoardModelBusySlides, WorkInsideASlideMakesItBusyTheSlideAloneDoesNot)
{
    auto model = makeModel(deckBoard());
    model->setSelection({id(2)});
    EXPECT_TRUE(busySlides(*model).isEmpty());
    model->setSelection({id(2), id(21)});
    EXPECT_EQ(busySlides(*model), IdSet{id(2)});
    model->setSelection({});
    model->setArrangementPreview({{id(51), Rect(1150, 1050, 120, 96)}});
    EXPECT_EQ(busySlides(*model), IdSet{id(5)});
}

} // namespace

} // namespace board_model_slides_tests
