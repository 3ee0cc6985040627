// SPDX-License-Identifier: GPL-3.0-or-later
// Slides placed on the board and their guides; the elements inside a slide found from the
// renderer's measured boxes and changed through its scripts; the person's in-place edit
// committed; speaker notes written and hidden.
#include "models/board/BoardModelSlideElements.h"
#include "models/board/BoardModelSlides.h"

#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideWebDocument.h"
#include "models/board/BoardModelTestSupport.h"
#include "models/board/CanvasInteraction.h"
#include "services/tools/SlideWebRenderer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_slide_editing_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Finished outputs by fragment, and the scripts asked of it, answered when the test says.
class ScriptedRenderer final : public SlideWebRenderer {
public:
    // Keyed by the fragment alone, so one entry serves a fragment at whatever size, theme or
    // accent it is asked for.
    QHash<QString, SlideWebOutput> outputs;
    QList<SlideRenderKey> scriptKeys;
    QStringList scripts;
    // Callbacks still waiting for their answer, oldest first. Holding them lets a test change the
    // board between a script being asked for and its result arriving.
    QList<std::function<void(std::optional<QString>)>> pending;

    // A fragment without an entry gives a default-built output here, not nullopt; anyOutput below
    // is the one that tells a missing entry apart.
    std::optional<SlideWebOutput> output(const SlideRenderKey& key) override { return outputs.value(key.html); }
    void render(const SlideRenderKey& key, std::function<void(std::optional<SlideWebOutput>)> done) override
    {
        done(output(key));
    }
    std::optional<SlideWebOutput> anyOutput(const QString& html, int, int, DeckTheme, DeckAccent) const override
    {
        const auto found = outputs.constFind(html);
        return found == outputs.constEnd() ? std::nullopt : std::optional<SlideWebOutput>(*found);
    }
    // Records the request and returns without calling done, so the element change stays open until
    // answer() is called.
    void changedHTML(const SlideRenderKey& key, const QString& script,
                     std::function<void(std::optional<QString>)> done) override
    {
        scriptKeys.append(key);
        scripts.append(script);
        pending.append(std::move(done));
    }
    // Answers the oldest open request. The list must not be empty, so each call needs a script
    // asked for beforehand. The callback is taken off the list before it runs, so one that asks
    // for another script appends to a list that no longer holds it.
    void answer(const std::optional<QString>& text) { pending.takeFirst()(text); }
};

// Replaces the whole props object, so anything the node builder had put there is gone.
BoardNode withProps(BoardNode n, JSONObject props)
{
    n.props = std::move(props);
    return n;
}

// A 16:9 slide titled after its number, such as "s2" for 2. The frame is taken as given and need
// not match the ratio, which lets a test set a design height of its own.
BoardNode slideNode(unsigned n, std::optional<unsigned> parent, Rect r, JSONObject extra = {})
{
    JSONObject props{{"slide", "16:9"}, {"title", QStringLiteral("s%1").arg(n)}};
    for (const auto& member : extra)
        props.insert(member.first, member.second);
    return withProps(frame(n, parent, r), std::move(props));
}

// A deck at the top level of the board; slides join it by naming its number as their parent.
BoardNode deckNode(unsigned n, Rect r, JSONObject extra = {})
{
    JSONObject props{{"deck", true}};
    for (const auto& member : extra)
        props.insert(member.first, member.second);
    return withProps(frame(n, std::nullopt, r), std::move(props));
}

// A measured block in which just the path and the rectangle vary; the other two members are filler
// for these tests.
SlideBlock box(QList<int> path, Rect r) { return SlideBlock{std::move(path), r, QStringLiteral("y"), false}; }

// An element script's answer; members besides the two are ignored.
QString resultJSON(const QString& html, const QString& path)
{
    // QJsonDocument writes arrays and objects but no bare string, so the html is wrapped in an
    // array and the brackets are cut off again. <p>a</p> becomes ["<p>a</p>"] and then "<p>a</p>"
    // with its quotes, and quotes inside the html come out escaped.
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact));
    // The path goes in as raw JSON text, so callers pass something like [0]. Both values are
    // filled by one arg call, so a %2 inside the html would not be taken for the second
    // placeholder.
    return QStringLiteral(R"({"html": %1, "path": %2, "extra": 1})").arg(literal.mid(1).chopped(1), path);
}

} // namespace

TEST(BoardModelSlidePlacement, AWideSlideOutsideAnyDeckComesInANewDeckUndoneInOneStep)
{
    auto model = makeModel(board());
    // Outside a deck the point is the slide's centre: 1000 - 960/2 = 520 and 600 - 540/2 = 330
    // give its top left corner.
    const std::optional<QUuid> id = addSlide(*model, SlideSize::wide, Point{1000, 600});
    ASSERT_TRUE(id);
    const BoardNode* slide = model->board().node(*id);
    ASSERT_TRUE(slide && slide->parent);
    const BoardNode* deckFrame = model->board().node(*slide->parent);
    ASSERT_TRUE(deckFrame);
    EXPECT_TRUE(isDeck(*deckFrame));
    // As placed; the deck's flow layout then puts the slide under its title and grows it to
    // hold the notes band.
    const Activity& placed = model->activities().last();
    // Read from the recorded activity, since the board's own deck has already been laid out again.
    // The margin of 32 gives a width of 960 + 2 * 32 = 1024 and an origin of (520 - 32, 330 - 32)
    // = (488, 298).
    EXPECT_EQ(placed.nodesAfter.value(*slide->parent)->frame.width(), 1024);
    EXPECT_EQ(placed.nodesAfter.value(*slide->parent)->frame.origin, (Point{488, 298}));
    EXPECT_EQ(slide->frame.size, (Size{960, 540}));
    // The vertical position is left unchecked on purpose: the layout moves the slide down under
    // the title, while x stays where it was placed.
    EXPECT_EQ(slide->frame.minX(), 520);
    EXPECT_TRUE(deckFrame->frame.contains(slide->frame));
    EXPECT_EQ(deckFrame->stringProp(u"title"), QStringLiteral("資料 1"));
    EXPECT_EQ(slide->stringProp(u"title"), QStringLiteral("スライド 1"));
    EXPECT_EQ(model->selection(), QList<QUuid>{*id});
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("スライドを置く")});
    // Deck and slide are one activity, so a single undo has to empty the board; two records would
    // leave the deck behind.
    model->undo();
    EXPECT_TRUE(model->board().nodes.isEmpty());

    // Fractional edges widen to whole units first; the deck stays 32 larger on each side.
    auto fractional = makeModel(board());
    // The left edge goes down from 10.5 to 10 and the right edge up from 970.5 to 971, so the
    // width is 961. Likewise 20.25 to 560.25 becomes 20 to 561, a height of 541.
    const std::optional<QUuid> widened = placeSlide(*fractional, SlideSize::wide, Rect(10.5, 20.25, 960, 540), {10, 20});
    ASSERT_TRUE(widened);
    const BoardNode* w = fractional->board().node(*widened);
    EXPECT_EQ(w->frame.size, (Size{961, 541}));
    const Rect widenedDeck = fractional->board().node(*w->parent)->frame;
    // 10 - 32 = -22, and 961 + 64 = 1025: the margin is added to the widened slide, not to the
    // rectangle passed in.
    EXPECT_EQ(widenedDeck.minX(), -22);
    EXPECT_EQ(widenedDeck.width(), 1025);

    // A rectangle twice as wide as tall: the slide is as tall as it, centred across it.
    auto drawn = makeModel(board());
    // At 16:9 the full width of 800 would need a height of 450, more than the 400 there is. So the
    // height decides: the width is about 711 and the slide runs from about x 44 to 756. The
    // tolerance of 1 leaves room for edges widened to whole units.
    const std::optional<QUuid> fitted = addSlide(*drawn, SlideSize::wide, Rect(0, 0, 800, 400));
    ASSERT_TRUE(fitted);
    const Rect f = drawn->board().node(*fitted)->frame;
    EXPECT_NEAR(f.height(), 400, 1);
    EXPECT_NEAR(f.midX(), 400, 1);
}

TEST(BoardModelSlidePlacement, InsideADeckTheSlideTakesThePointAndTheNextNumberOfTheSmallestDeck)
{
    auto model = makeModel(board({deckNode(1, Rect(0, 0, 4000, 2000)), slideNode(2, 1, Rect(40, 40, 960, 540)),
                                  slideNode(3, 1, Rect(1040, 40, 960, 540)), slideNode(4, 1, Rect(2040, 40, 960, 540)),
                                  deckNode(5, Rect(100, 1000, 1200, 800))}));
    // Inside a deck the point becomes the slide's top left corner, unlike on the open board, where
    // it is the centre. Three slides are there already, so the title takes number 4.
    const std::optional<QUuid> fourth = addSlide(*model, SlideSize::wide, Point{3100, 40});
    ASSERT_TRUE(fourth);
    const BoardNode* slide = model->board().node(*fourth);
    EXPECT_EQ(slide->parent, id(1));
    EXPECT_EQ(slide->stringProp(u"title"), QStringLiteral("スライド 4"));
    EXPECT_EQ(slide->frame.origin, (Point{3100, 40}));

    // Deck 5 lies inside deck 1: the smaller one takes it, and a rectangle's centre chooses.
    const std::optional<QUuid> nested = addSlide(*model, SlideSize::wide, Rect(200, 1100, 480, 270));
    ASSERT_TRUE(nested);
    EXPECT_EQ(model->board().node(*nested)->parent, id(5));
    EXPECT_EQ(model->board().node(*nested)->frame, Rect(440, 1235, 480, 270));
    // Numbers run per deck: deck 5 held no slide, so it starts at 1 although deck 1 already has
    // four.
    EXPECT_EQ(model->board().node(*nested)->stringProp(u"title"), QStringLiteral("スライド 1"));
}

// Guides come back in board units, slide by slide. The slides have different scales, so a
// rectangle left in the slide's own 960-wide design units would show up as a wrong number.
TEST(BoardModelSlidePlacement, GuidesAreEachSlidesContentAreaThenItsMeasuredTextBlocks)
{
    ScriptedRenderer renderer;
    auto model = makeModel(board({slideNode(1, std::nullopt, Rect(0, 0, 480, 270), {{"html", "<h1>a</h1>"}}),
                                  slideNode(2, std::nullopt, Rect(1000, 0, 960, 540)),
                                  frame(3, std::nullopt, Rect(0, 600, 400, 300))}));
    model->setSlideRenderer(&renderer);
    const Rect all(-100, -100, 4000, 4000);
    const QList<Rect> uncached = slideGuideRects(*model, all, {});
    // Two rectangles for three frames: frame 3 is no slide and gives no guide.
    ASSERT_EQ(uncached.size(), 2);
    // The content area is (60, 52, 840, 444) in design units. Slide 1 is 480 wide, so it is
    // halved; slide 2 is at full size and is just shifted by 1000.
    EXPECT_EQ(uncached[0], Rect(30, 26, 420, 222));
    EXPECT_EQ(uncached[1], Rect(1060, 52, 840, 444));

    SlideWebOutput output;
    output.texts = {SlideTextBlock{Rect(96, 52, 192, 100), QStringLiteral("a"), {0}, 40, true, QStringLiteral("left")}};
    renderer.outputs.insert(QStringLiteral("<h1>a</h1>"), output);
    const QList<Rect> cached = slideGuideRects(*model, all, {});
    ASSERT_EQ(cached.size(), 3);
    // The text block at (96, 52, 192, 100), halved. It sits right after its own slide's content
    // area, which pushes slide 2's area to the third place.
    EXPECT_EQ(cached[1], Rect(48, 26, 96, 50));

    // Leaving a slide out drops its content area and its text blocks alike, so just slide 2's area
    // is left.
    EXPECT_EQ(slideGuideRects(*model, all, IdSet{id(1)}), QList<Rect>{uncached[1]});
    // A region that meets no slide gives no guides.
    EXPECT_TRUE(slideGuideRects(*model, Rect(0, 2000, 10, 10), {}).isEmpty());
}

TEST(BoardModelSlideElementBoxes, HitsFindTheInnermostBoxHalfOpenAndSiblingsLeaveTheBoxOut)
{
    ScriptedRenderer renderer;
    auto model = makeModel(board({slideNode(1, std::nullopt, Rect(0, 0, 480, 270), {{"html", "<div></div>"}})}));
    model->setSlideRenderer(&renderer);
    // Nothing has been rendered for the fragment yet, so there are no boxes to hit.
    EXPECT_TRUE(slideBlocks(*model, id(1)).isEmpty());
    SlideWebOutput output;
    // Rectangles are in design units, and {0} and {0, 0} cover exactly the same area to force a
    // tie. Nothing covers the slide below 500, so a point there is on the slide but on no element.
    output.blocks = {box({0}, Rect(0, 0, 960, 400)), box({0, 0}, Rect(0, 0, 960, 400)),
                     box({0, 0, 2}, Rect(100, 100, 200, 100)), box({0, 0, 1}, Rect(100, 300, 200, 50)),
                     box({1}, Rect(0, 400, 960, 100))};
    renderer.outputs.insert(QStringLiteral("<div></div>"), output);

    // Each point is doubled before it is compared, as 480 board units stand for 960. (150, 60)
    // becomes (300, 120), and the inner box from 100 to 300 does not include 300. (10, 199.9)
    // becomes (20, 399.8), still in the upper box, while (10, 200) becomes (20, 400) and falls to
    // the one below.
    struct Case {
        Point at;
        std::optional<QList<int>> path;
    };
    // Board points on a slide at half scale.
    const QList<Case> cases{
        {{60, 60}, QList<int>{0, 0, 2}},  // nested: the smallest
        {{50, 50}, QList<int>{0, 0, 2}},  // left and top edges are inside
        {{150, 60}, QList<int>{0}},       // right edge of the inner box is outside; equal boxes give the outer
        {{10, 199.9}, QList<int>{0}},
        {{10, 200}, QList<int>{1}},       // bottom edge belongs to the next box
        {{10, 260}, std::nullopt},
        {{-1, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SlideBlock> hit = slideBlock(*model, c.at, id(1));
        EXPECT_EQ(hit ? std::optional<QList<int>>(hit->path) : std::nullopt, c.path) << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(boardRect(Rect(96, 52, 192, 100), *model->board().node(id(1))), Rect(48, 26, 96, 50));
    // Looking a block up by its path gives its rectangle in design units; boardRect is the step
    // that turns it into board units.
    EXPECT_EQ(slideBlock(*model, QList<int>{0, 0, 1}, id(1))->rect, Rect(100, 300, 200, 50));
    // Slide 2 is not on the board, so the lookup gives nothing.
    EXPECT_FALSE(slideBlock(*model, QList<int>{0, 0}, id(2)));

    // Siblings share the path up to its last number. For {0, 0, 1} that is {0, 0}, which leaves
    // {0, 0, 2}.
    const QList<SlideBlock> siblings = slideSiblings(*model, output.blocks[3], id(1));
    ASSERT_EQ(siblings.size(), 1);
    EXPECT_EQ(siblings[0].path, (QList<int>{0, 0, 2}));
    // {0, 0} is the one measured child of {0}. Its parent and its own children do not count as
    // siblings.
    EXPECT_TRUE(slideSiblings(*model, output.blocks[1], id(1)).isEmpty());
    // At the top level the other top-level block is the sibling; the boxes nested in it stay out.
    const QList<SlideBlock> top = slideSiblings(*model, output.blocks[4], id(1));
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0].path, QList<int>{0});
}

TEST(BoardModelSlideElementChanges, AScriptsFragmentIsOneStepUnlessNothingOrTheSlideChanged)
{
    ScriptedRenderer renderer;
    const QString start = QStringLiteral("<p>a</p><p>b</p>");
    auto model = makeModel(board({deckNode(9, Rect(0, 0, 2000, 1000), {{"theme", "dark"}, {"accent", "teal"}}),
                                  slideNode(1, 9, Rect(0, 0, 960, 540), {{"html", start}}),
                                  slideNode(2, std::nullopt, Rect(0, 2000, 960, 720), {{"html", start}})}));
    model->setSlideRenderer(&renderer);
    std::vector<std::optional<QList<int>>> answers;
    // Every answer is kept, nullopt included, so the list compared near the end also proves that
    // each callback ran exactly once.
    const SlidePathResult record = [&answers](const std::optional<QList<int>>& path) { answers.push_back(path); };

    // This asks for a script; the board changes when the answer arrives. So the script and its key
    // are checked before answer() is called.
    moveSlideElement(*model, id(1), {1}, QList<int>{0}, record);
    ASSERT_EQ(renderer.scripts.size(), 1);
    EXPECT_EQ(renderer.scripts[0], SlideWebDocument::moveElementScript({1}, SlideWebDocument::ElementPath{0}));
    // The look comes from the deck the slide sits in, as the slide itself names no theme or
    // accent.
    EXPECT_EQ(renderer.scriptKeys[0].theme, DeckTheme::dark);
    EXPECT_EQ(renderer.scriptKeys[0].accent, DeckAccent::teal);
    renderer.answer(resultJSON(QStringLiteral("<p>b</p><p>a</p>"), QStringLiteral("[0]")));
    ASSERT_EQ(answers.size(), 1u);
    // The path in the answer reaches the caller, who can go on with the element at its new place.
    EXPECT_EQ(answers[0], QList<int>{0});
    EXPECT_EQ(model->board().node(id(1))->stringProp(u"html"), QStringLiteral("<p>b</p><p>a</p>"));
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("スライドの要素の順番を変える")});

    // A loose slide renders in the light indigo style, at its own design height.
    resizeSlideElement(*model, id(2), {0}, 300, record);
    EXPECT_EQ(renderer.scriptKeys[1].theme, DeckTheme::light);
    EXPECT_EQ(renderer.scriptKeys[1].accent, DeckAccent::indigo);
    EXPECT_EQ(renderer.scriptKeys[1].height, 720);
    // The same fragment back, text that is no result, and no text: none, nothing recorded.
    renderer.answer(resultJSON(start, QStringLiteral("[0]")));
    resizeSlideElement(*model, id(2), {0}, 300, record);
    // A result needs both members; this one has no path, so its html is not stored.
    renderer.answer(QStringLiteral("{\"html\": \"<p>x</p>\"}"));
    resizeSlideElement(*model, id(2), {0}, 300, record);
    renderer.answer(std::nullopt);
    // Changed meanwhile by an agent: its fragment stays.
    resizeSlideElement(*model, id(2), {0}, 300, record);
    // Applied while the resize is still waiting, so the html the script started from is no longer
    // the slide's when the answer comes.
    ASSERT_TRUE(bool(model->apply({C::update(id(2), JSONObject{{"html", "<p>agent</p>"}})}, otherAgent,
                                  QStringLiteral("a"), std::nullopt, false)));
    renderer.answer(resultJSON(QStringLiteral("<p style=\"width:300px\">a</p>"), QStringLiteral("[0]")));
    EXPECT_EQ(model->board().node(id(2))->stringProp(u"html"), QStringLiteral("<p>agent</p>"));
    // Deleted meanwhile: nothing comes back.
    deleteSlideElement(*model, id(2), {0});
    (void)model->act({C::delete_({id(2)})}, QStringLiteral("gone"));
    // The answer arrives for a slide that is gone; it must not bring the node back or record a
    // step.
    renderer.answer(resultJSON(QString(), QStringLiteral("[]")));
    EXPECT_FALSE(model->board().node(id(2)));
    // The move gives a path. The four resizes give none: same fragment, missing path, no text, and
    // slide changed meanwhile.
    const std::vector<std::optional<QList<int>>> expected{QList<int>{0}, std::nullopt, std::nullopt, std::nullopt,
                                                          std::nullopt};
    EXPECT_EQ(answers, expected);
    // None of the resizes nor the element deletion may appear here; the last two steps are the
    // ones the test made itself.
    EXPECT_EQ(summaries(model->activities()),
              (QStringList{QStringLiteral("スライドの要素の順番を変える"), QStringLiteral("a"), QStringLiteral("gone")}));
}

TEST(BoardModelSlideCommit, ThePersonsEditIsOneStepAndOverwritesAChangeMadeMeanwhileWithANotice)
{
    struct Case {
        const char* name;
        QString current; // the slide's fragment at the commit
        QString original;
        QString updated;
        bool stored;
        bool notice;
    };
    const QString a = QStringLiteral("<p>a</p>"), b = QStringLiteral("<p>b</p>"), c = QStringLiteral("<p>c</p>");
    // The slide's present html is compared with both ends of the edit. Equal to the result means
    // there is nothing to store, even if it differs from the original; equal to neither means
    // someone else's change is about to be overwritten, which calls for the notice.
    const QList<Case> cases{
        {"unchanged", a, a, a, false, false},
        {"plain edit", a, a, b, true, false},
        {"changed meanwhile into the person's result", b, a, b, false, false},
        {"changed meanwhile into something else", c, a, b, true, true},
    };
    for (const Case& t : cases) {
        auto model = makeModel(board({slideNode(1, std::nullopt, Rect(0, 0, 960, 540), {{"html", t.current}})}));
        EXPECT_EQ(commitSlideHTML(*model, id(1), t.original, t.updated), t.stored) << t.name;
        EXPECT_EQ(model->activities().size(), t.stored ? 1 : 0) << t.name;
        EXPECT_EQ(model->notice().has_value(), t.notice) << t.name;
        if (t.notice) {
            EXPECT_EQ(*model->notice(),
                      QStringLiteral("直している間にスライドが変わっていたので、直した物で上書きしました。Ctrl+Z で戻せます"));
        }
        if (t.stored) {
            EXPECT_EQ(model->board().node(id(1))->stringProp(u"html"), t.updated) << t.name;
            EXPECT_EQ(summaries(model->activities()).first(), QStringLiteral("スライドを直す"));
            // Undo returns to the html present at the commit, not to the one the person started
            // from. In the last case that is c, so the overwritten change can be brought back, as
            // the notice says.
            model->undo();
            EXPECT_EQ(model->board().node(id(1))->stringProp(u"html"), t.current) << t.name;
        }
    }
    // A slide that is gone and a frame that is not a slide are both refused without a record.
    auto gone = makeModel(board({frame(2)}));
    EXPECT_FALSE(commitSlideHTML(*gone, id(1), QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(commitSlideHTML(*gone, id(2), QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_TRUE(gone->activities().isEmpty());
    EXPECT_EQ(gone->board().nodes.size(), 1);
}

TEST(BoardModelSlideNotes, WritesTrimToCompareKeepTheTextAndMergeWhileTyping)
{
    FakeClock clock;
    auto model = makeModel(board({slideNode(1, std::nullopt, Rect(0, 0, 960, 540), {{"notes", "メモ"}}),
                                  slideNode(2, std::nullopt, Rect(0, 1000, 960, 540)), deckNode(3, Rect(0, 3000, 10, 10)),
                                  frame(4, std::nullopt, Rect(0, 4000, 10, 10))}));
    // Trimmed, this equals the stored notes, so it is no change. Blank text on a slide without
    // notes is none either.
    setNotes(*model, QStringLiteral("  メモ\n"), id(1));
    setNotes(*model, QStringLiteral(" \n "), id(2));
    // Decks and plain frames take no notes; the text is dropped and no member appears.
    setNotes(*model, QStringLiteral("x"), id(3));
    setNotes(*model, QStringLiteral("x"), id(4));
    EXPECT_TRUE(model->activities().isEmpty());
    EXPECT_FALSE(model->board().node(id(3))->props.contains(QStringLiteral("notes")));

    // Trimming serves the comparison alone: the outer spaces are stored, so a space typed at the
    // end of a word is not lost.
    setNotes(*model, QStringLiteral(" word "), id(2));
    EXPECT_EQ(model->board().node(id(2))->stringProp(u"notes"), QStringLiteral(" word "));
    clock.advance(1000);
    setNotes(*model, QStringLiteral(" words "), id(2));
    // The second pause is 2.5 seconds, and 3.5 seconds have passed since the first write. All
    // three writes still make one step.
    clock.advance(2500);
    setNotes(*model, QStringLiteral(" words! "), id(2));
    ASSERT_EQ(summaries(model->activities()), QStringList{QStringLiteral("カンペを書く")});
    clock.advance(1000);
    // Writing on another slide ends the merging. The next write to slide 2 comes just a second
    // later and still is a step of its own, which makes three.
    setNotes(*model, QStringLiteral("other"), id(1));
    clock.advance(1000);
    setNotes(*model, QStringLiteral("\n"), id(2));
    EXPECT_EQ(model->activities().size(), 3);
    // Blank text removes the member instead of storing an empty string.
    EXPECT_FALSE(model->board().node(id(2))->props.contains(QStringLiteral("notes")));
    // The first undo restores the cleared notes and the second takes back slide 1's text. The
    // third takes back all the merged typing at once, so slide 2 has no notes member again.
    model->undo();
    model->undo();
    EXPECT_EQ(model->board().node(id(2))->stringProp(u"notes"), QStringLiteral(" words! "));
    model->undo();
    EXPECT_FALSE(model->board().node(id(2))->props.contains(QStringLiteral("notes")));
}

TEST(BoardModelSlideNotes, HidingADecksNotesEndsAnEditOfItsSlidesOnlyAndRecordsOnce)
{
    auto model = makeModel(board({deckNode(1, Rect(0, 0, 3000, 800)), slideNode(2, 1, Rect(40, 40, 960, 540)),
                                  deckNode(3, Rect(0, 1000, 3000, 800)), slideNode(4, 3, Rect(40, 1040, 960, 540)),
                                  slideNode(5, std::nullopt, Rect(0, 3000, 960, 540))}));
    CanvasInteraction& interaction = *model->interaction();
    // A deck without the member shows its notes, so asking it to show them changes nothing and
    // records nothing.
    setNotesHidden(*model, false, id(1));
    EXPECT_TRUE(model->activities().isEmpty());

    // Slide 4 belongs to the other deck, so hiding deck 1's notes must leave its edit open.
    interaction.setEditingNotesID(id(4));
    setNotesHidden(*model, true, id(1));
    EXPECT_EQ(interaction.editingNotesID(), id(4));
    // Hiding what is hidden changes nothing, not even the edit.
    interaction.setEditingNotesID(id(2));
    setNotesHidden(*model, true, id(1));
    // Slide 2 is no deck, so this has no effect.
    setNotesHidden(*model, true, id(2));
    EXPECT_EQ(interaction.editingNotesID(), id(2));
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("カンペを隠す")});
    setNotesHidden(*model, false, id(1));
    EXPECT_EQ(summaries(model->activities()).last(), QStringLiteral("カンペを出す"));
    // Showing first and hiding again makes this a real change, and now the open edit of slide 2
    // ends.
    setNotesHidden(*model, true, id(1));
    EXPECT_EQ(interaction.editingNotesID(), std::nullopt);
    EXPECT_FALSE(showsNotes(model->board(), id(2)));
    EXPECT_TRUE(showsNotes(model->board(), id(4)));
    // A loose slide has no deck to hide its notes.
    EXPECT_TRUE(showsNotes(model->board(), id(5)));
    EXPECT_TRUE(slideIndex(*model).hiddenNotes.contains(id(2)));

    // Showing removes the member rather than storing false. With it the records are hide, show,
    // hide, show, which makes four.
    setNotesHidden(*model, false, id(1));
    EXPECT_FALSE(model->board().node(id(1))->props.contains(QStringLiteral("hidesNotes")));
    EXPECT_EQ(model->activities().size(), 4);
    EXPECT_FALSE(slideIndex(*model).hiddenNotes.contains(id(2)));
}

} // namespace board_model_slide_editing_tests
