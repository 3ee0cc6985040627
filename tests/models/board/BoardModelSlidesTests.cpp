// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelSlides.h"

#include "domain/slides/BoardSlides.h"

#include "models/board/AIReview.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/BoardModelTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_slides_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Sets the props as a whole, so the slide and deck marks given here are all the node has.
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
    // Several tests lean on this layout: slide 4 must stay empty, edge 90 must keep both ends in
    // slide 2, and note 51 must be the one node in slide 5.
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
    // Slide 3 is second in deck 1, and slide 5 is second among the loose slides after slide 4.
    // Both get 2 because the two counts run apart.
    EXPECT_EQ(index.numbers.value(id(3)), 2);
    EXPECT_EQ(index.numbers.value(id(5)), 2);
    // Counts are held per deck, so the loose slides have no entry.
    EXPECT_EQ(index.counts, (IdMap<qint64>{{id(1), 2}}));
    EXPECT_EQ(index.hiddenNotes, (IdSet{id(2), id(3)}));
    // A new slide shows in the index once the board changes.
    ASSERT_TRUE(model->apply({C::create(frameWithProps(6, std::nullopt, Rect(0, 2000, 960, 540),
                                                       {{"slide", "square"}}))},
                             person)
                    .hasValue());
    EXPECT_EQ(slideIDs(*model).size(), 5);
}

// The index kept through edits that touch no frame is the one a fresh build makes of the
// board after them; an edit of a slide, a deck or any other frame makes it again.
TEST(BoardModelSlideIndex, AKeptIndexEqualsAFreshOneThroughEdits)
{
    // One model goes through all the steps, so each step starts from the board the one before
    // left, and the index is carried along the whole way.
    auto model = makeModel(deckBoard());
    struct Step {
        const char* name;
        QList<BoardCommand> commands; // none: an undo
        bool unrecorded = false;      // as a text fit stores its size
    };
    // The order matters, as an undo takes back the latest recorded step. The first puts slide 3
    // back into deck 1 and the second brings slide 4 back. The last three, newest first, make 8 a
    // deck again, make 5 a slide again and restore slides 2 and 3.
    const Step steps[] = {
        {"a note in a slide moved", {C::update(id(21), std::nullopt, Rect(90, 130, 120, 96))}},
        {"a note added", {C::create(node(60, NodeKind::note, std::nullopt, Rect(0, 3000, 120, 96)))}},
        {"a note deleted", {C::delete_({id(22)})}},
        {"a slide moved out of its deck", {C::update(id(3), std::nullopt, std::nullopt, std::optional<QUuid>())}},
        {"an undo", {}},
        {"a frame made a slide", {C::create(frameWithProps(7, std::nullopt, Rect(0, 4000, 800, 600), {})),
                                  C::update(id(7), JSONObject{{"slide", "4:3"}})}},
        {"a deck that shows notes", {C::update(id(1), JSONObject{{"hidesNotes", false}})}},
        {"a slide deleted", {C::delete_({id(4)})}},
        {"an undo", {}},
        {"a note brought to the front", {C::bringToFront(id(51))}},
        {"a note's size fitted", {C::update(id(51), std::nullopt, Rect(1140, 1040, 130, 110))}, true},
        {"a second deck with a slide", {C::create(frameWithProps(8, std::nullopt, Rect(0, 5000, 2200, 700), {{"deck", true}})),
                                        C::create(frameWithProps(9, 8, Rect(40, 5080, 960, 540), {{"slide", "16:9"}}))}},
        {"the first deck's slides deleted", {C::delete_({id(2), id(3)})}},
        {"a loose slide made a plain frame", {C::update(id(5), JSONObject{{"slide", JSONValue(nullptr)}})}},
        {"a deck made a plain frame", {C::update(id(8), JSONObject{{"deck", JSONValue(nullptr)}})}},
        {"an undo", {}},
        {"an undo", {}},
        {"an undo", {}},
    };
    // What the present button and the menus counted over the board itself.
    const auto decksWithSlides = [](const Board& b) {
        qsizetype count = 0;
        for (const BoardNode& deckNode : decks(b))
            count += slides(b, deckNode.id).isEmpty() ? 0 : 1;
        return count;
    };
    (void)slideIndex(*model);
    for (const Step& step : steps) {
        if (step.commands.isEmpty())
            model->undo();
        else if (step.unrecorded)
            ASSERT_TRUE(model->applyUnrecorded(step.commands, QStringLiteral("fit"))) << step.name;
        else
            ASSERT_TRUE(model->apply(step.commands, person).hasValue()) << step.name;
        // A copy on purpose: the next line clears the cache, which forces the second call to build
        // from the board.
        const SlideIndex kept = slideIndex(*model);
        model->caches().slideIndexCache.reset();
        const SlideIndex& fresh = slideIndex(*model);
        EXPECT_EQ(kept.ids, fresh.ids) << step.name;
        EXPECT_EQ(kept.numbers, fresh.numbers) << step.name;
        EXPECT_EQ(kept.counts, fresh.counts) << step.name;
        EXPECT_EQ(kept.hiddenNotes, fresh.hiddenNotes) << step.name;
        // This count and the next are checked against the board itself, so a mistake shared by the
        // kept and the fresh index would still show.
        EXPECT_EQ(kept.presented, slides(model->board()).size()) << step.name;
        EXPECT_EQ(kept.decksWithSlides, decksWithSlides(model->board())) << step.name;
        // Later steps build on this board, so after one mismatch they would just repeat it under
        // other names.
        if (HasFailure())
            return;
    }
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
    // The slide's own html and notes leave the value alone, while the deck's accent, a prop of
    // another node, changes it. A moved child or a new label on an edge between two children
    // counts too; note 51 sits in slide 5 and does not.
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
        // A new model for each row keeps the changes from adding up, and the old value is read
        // from the same model that is then edited.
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
    // Slide 5 spans x 1100 to 2060. A child at 1099.5 is 0.5 outside and passes, and one at 1098.5
    // is 1.5 outside and does not. On the far side 1900 + 162 = 2062, which is 2 outside.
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
    // Edge 90 joins two notes inside slide 2, so just that slide looks different once it is
    // highlighted. No board command runs, so the signature has to follow the review as well as the
    // board.
    review.edges = IdSet{id(90)};
    model->setReview(review);
    EXPECT_NE(slideSignature(*model, id(2)).value, plain);
    // Signed for its effect alone: slide 5 now has a signature under this review too, and still
    // must not be listed next.
    slideSignature(*model, id(5));
    EXPECT_EQ(slidesWithFreshEdges(*model), IdSet{id(2)});
    model->setReview(AIReview{});
    // The old value returns with the empty review, so it depends on what is shown and not on how
    // often something changed.
    EXPECT_EQ(slideSignature(*model, id(2)).value, plain);
}

TEST(BoardModelSlideContents, TheIndexedContentsAreTheDescendantsAndTheSignatureFollowsThemThroughEdits)
{
    // Slide 2 holds frame 23 (holding note 24), note 21 (which names note 25 as its child, never
    // expanded) and note 22; slide 8 holds frame 6, which holds frame 7 and its note 61; edge 91
    // leaves slide 2, edge 92 joins the nested note to note 21.
    Board b = deckBoard();
    b.nodes.append(frame(23, 2, Rect(500, 300, 300, 200)));
    b.nodes.append(node(24, NodeKind::note, 23, Rect(520, 340, 120, 96)));
    b.nodes.append(node(25, NodeKind::note, 21, Rect(90, 130, 40, 40)));
    b.nodes.append(frameWithProps(8, std::nullopt, Rect(0, 2000, 960, 540), {{"slide", "16:9"}}));
    // Frame 7 is listed before its parent 6, so contents gathered in one pass over the board order
    // would miss it and its note.
    b.nodes.append(frame(7, 6, Rect(30, 2030, 200, 150)));
    b.nodes.append(frame(6, 8, Rect(20, 2020, 300, 200)));
    b.nodes.append(node(61, NodeKind::note, 7, Rect(40, 2040, 120, 96)));
    b.edges.append(edge(91, 21, 51));
    b.edges.append(edge(92, 24, 21));
    auto model = makeModel(b);
    // The reference for the contents, in order as well as membership. It reads the model's board
    // on each call, so it can be used again after the edits.
    const auto descendantIDs = [&](unsigned slide) {
        QList<QUuid> ids;
        for (const BoardNode& d : model->board().descendants(id(slide)))
            ids.append(d.id);
        return ids;
    };
    // Slides 3 and 4 are empty and 77 is not on the board; each must give an empty list.
    for (const unsigned slide : {2u, 3u, 4u, 5u, 8u, 77u})
        EXPECT_EQ(slideContentIDs(*model, id(slide)), descendantIDs(slide)) << slide;

    // Each edit answers from the new board state: what moves into or out of the slide, and an
    // edge inside it.
    const qint64 before = slideSignature(*model, id(2)).value;
    // Note 24 is in frame 23, not directly in slide 2, so the value must follow deeper levels too.
    ASSERT_TRUE(model->apply({C::update(id(24), std::nullopt, Rect(530, 340, 120, 96))}, person).hasValue());
    const qint64 moved = slideSignature(*model, id(2)).value;
    EXPECT_NE(moved, before);
    // Both ends of edge 92 are inside slide 2, one of them nested, so removing it has to change
    // the value.
    ASSERT_TRUE(model->apply({C::disconnect({id(92)})}, person).hasValue());
    EXPECT_NE(slideSignature(*model, id(2)).value, moved);
    ASSERT_TRUE(model->apply({C::delete_({id(23)})}, person).hasValue());
    for (const unsigned slide : {2u, 3u, 5u, 8u})
        EXPECT_EQ(slideContentIDs(*model, id(slide)), descendantIDs(slide)) << slide;
    // A slide's signature on a fresh model of the same board is the same.
    auto fresh = makeModel(model->board());
    for (const unsigned slide : {2u, 3u, 5u, 8u})
        EXPECT_EQ(slideSignature(*fresh, id(slide)).value, slideSignature(*model, id(slide)).value) << slide;
}

TEST(BoardModelBusySlides, WorkInsideASlideMakesItBusyTheSlideAloneDoesNot)
{
    auto model = makeModel(deckBoard());
    model->setSelection({id(2)});
    EXPECT_TRUE(busySlides(*model).isEmpty());
    // The note inside the slide is what counts; the slide being selected along with it makes no
    // difference.
    model->setSelection({id(2), id(21)});
    EXPECT_EQ(busySlides(*model), IdSet{id(2)});
    // Cleared so that the preview is the one possible cause below. Note 51 is merely previewed at
    // a new place, and that is enough to make slide 5 busy.
    model->setSelection({});
    model->setArrangementPreview({{id(51), Rect(1150, 1050, 120, 96)}});
    EXPECT_EQ(busySlides(*model), IdSet{id(5)});
}

} // namespace

} // namespace board_model_slides_tests
