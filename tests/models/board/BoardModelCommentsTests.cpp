// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/board/BoardComments.h"
#include "domain/board/BoardFile.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CommentState.h"
#include "support/TestBoardHost.h"

#include <gtest/gtest.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_comments_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

using Draft = CommentState::CommentDraft;

// A model whose onChange and onAskAI calls are written down in order.
struct Recorded {
    // Members are destroyed in reverse order, so the host goes before the model. The destructor
    // therefore detaches the host first, or the model would be left for a moment with a pointer to
    // a dead object.
    std::unique_ptr<BoardModel> model;
    test::TestBoardHost host;
    QStringList calls;

    // The callbacks capture this, so an object of this type must stay where it was made and can't
    // be copied or moved to another place.
    explicit Recorded(Board b) : model(makeModel(std::move(b)))
    {
        // The number after "change:" is the count of threads at the time of the call, so a test
        // sees both that a save happened and what state it saw.
        model->setOnChange([this](const Board& board) {
            calls.append(QStringLiteral("change:%1").arg(board.comments.size()));
        });
        host.askAI = [this](const QUuid&) { calls.append(QStringLiteral("ask")); };
        model->setHost(&host);
    }
    ~Recorded() { model->setHost(nullptr); }

    // Lets a test pass *r wherever a function takes the model.
    BoardModel& operator*() { return *model; }
    CommentState& state() { return model->comments(); }
    // Needs at least one thread on the board, as first() on an empty list is invalid. The
    // reference leads into the live board, so it shows later edits but mustn't be kept across the
    // removal of the thread.
    const BoardComment& only() const { return model->board().comments.first(); }
};

// The thread has one message by the person, dated 100 in each thread made here, so dates don't put
// one thread ahead of another. The element number isn't checked against a board.
BoardComment thread(const QUuid& threadID, std::optional<unsigned> on, Point point = {0, 0})
{
    BoardComment c;
    c.id = threadID;
    if (on)
        c.target = id(*on);
    c.point = point;
    c.messages = {BoardComment::Message{QUuid::createUuid(), person, QStringLiteral("見て"), Date{100}}};
    return c;
}

BoardNode group(unsigned n, Rect rect)
{
    BoardNode g = frame(n, {}, rect);
    // The role in the props is what makes a frame a grouping frame; its kind is the same as that
    // of other frames.
    g.props = JSONObject{{"role", "group"}};
    return g;
}

} // namespace

TEST(BoardModelCommentsTests, TheTargetIsTheTopmostElementElseTheInnermostFrame)
{
    // Outer frame 1 holds frame 2 holding note 3; frames 4 and 5 are siblings of one depth;
    // group 6 lies over everything on the right.
    Board b = board({frame(1, {}, {0, 0, 1000, 1000}), frame(2, 1, {100, 100, 500, 500}),
                     node(3, NodeKind::note, 2, {200, 200, 100, 100}), frame(4, {}, {2000, 0, 300, 300}),
                     frame(5, {}, {2100, 0, 300, 300}), group(6, {3000, 0, 500, 500}),
                     node(7, NodeKind::note, {}, {3100, 100, 100, 100})});
    auto model = makeModel(b);
    // The point (2150, 50) lies in both frame 4 (x 2000 to 2300) and frame 5 (2100 to 2400). Note
    // 3 spans x 200 to 300, and its left edge counts as inside while its right edge doesn't, so
    // two elements that touch never both claim a point on the shared edge.
    const struct {
        Point at;
        std::optional<unsigned> expected;
    } cases[] = {
        {{250, 250}, 3},           // the note wins over both frames
        {{200, 200}, 3},           // the left and top edges are inside
        {{300, 250}, 2},           // the right edge is outside the note: the inner frame
        {{150, 150}, 2},
        {{50, 50}, 1},
        {{2150, 50}, 4},           // equal depth: the lower in the drawing order
        {{3050, 50}, std::nullopt}, // a grouping frame is never a target
        {{3150, 150}, 7},
        {{-5, -5}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QUuid> expected = c.expected ? std::optional(id(*c.expected)) : std::nullopt;
        EXPECT_EQ(commentTarget(*model, c.at), expected) << c.at.x << "," << c.at.y;
    }
}

TEST(BoardModelCommentsTests, BeginningOnTheSelectionOpensTheLatestOpenThreadOrDraftsAtTheCorner)
{
    const QUuid earlier = QUuid::createUuid(), later = QUuid::createUuid(), resolved = QUuid::createUuid();
    Board b = board({node(1, NodeKind::note, {}, {10, 20, 120, 96}), node(2, NodeKind::note, {}, {300, 0, 100, 50}),
                     node(3)});
    // Node 1 has two open threads, node 2 has a resolved one and node 3 has none. The threads on
    // node 1 carry equal message dates, so their place in the list decides which is the latest.
    b.comments = {thread(earlier, 1), thread(later, 1), thread(resolved, 2)};
    b.comments[2].resolved = BoardComment::Resolution{person, Date{1}};
    Recorded r(b);

    // A draft is put in place first so that the test can see it go away when a thread is opened:
    // an open card and a draft don't stand together.
    r.state().setCommentDraft(Draft{{1, 1}, std::nullopt, {}, CommentIntent::comment});
    r.model->setSelection({id(1)});
    beginCommentOnSelection(*r);
    EXPECT_EQ(r.state().openCommentID(), later);
    EXPECT_FALSE(r.state().commentDraft());

    // Node 2 is neither the lowest nor the topmost of the three, so it is the first in the
    // selection that counts. It has no open thread, which leads to a draft at the top right
    // corner: x 300 + 100 = 400, y 0.
    r.model->setSelection({id(2), id(1), id(3)});
    beginCommentOnSelection(*r);
    EXPECT_FALSE(r.state().openCommentID()) << "only resolved threads: the card closes";
    EXPECT_EQ(r.state().commentDraft(), (Draft{{400, 0}, id(2), {}, CommentIntent::comment}));

    r.model->setSelection({});
    beginCommentOnSelection(*r);
    EXPECT_TRUE(r.state().commentDraft()) << "an empty selection changes nothing";
    // Opening cards and starting drafts are matters of the view, so nothing has been saved.
    EXPECT_TRUE(r.calls.isEmpty());
}

TEST(BoardModelCommentsTests, ARequestTargetsTheLowestSelectedAndListsTheRestBottomToTop)
{
    auto model = makeModel(board({node(1, NodeKind::note, {}, {0, 0, 50, 50}), node(2, NodeKind::note, {}, {100, 0, 50, 50}),
                                  node(3, NodeKind::note, {}, {200, 10, 50, 50})}));
    model->comments().setOpenCommentID(QUuid::createUuid());
    // The selection is out of drawing order on purpose. The expected draft sits on node 1 at its
    // top right corner (50, 0) and lists 2 before 3, so the order comes from the board and not
    // from the selection.
    model->setSelection({id(3), id(1), id(2)});
    beginRequestOnSelection(*model);
    EXPECT_FALSE(model->comments().openCommentID());
    EXPECT_EQ(model->comments().commentDraft(), (Draft{{50, 0}, id(1), {id(2), id(3)}, CommentIntent::task}));
}

TEST(BoardModelCommentsTests, PostingTrimsChoosesTheIntentAndAsksTheAIAfterSaving)
{
    // Without a given intent, the text and the flag decide: the asked "なぜ？" becomes a question and
    // the memo a plain comment. A given intent beats the flag both ways: comment keeps the AI out
    // even with asksAI true, and task asks it even with false. A thread that doesn't ask stores no
    // flag at all, not false.
    const struct {
        const char* name;
        QString text;
        bool asksAI;
        std::optional<CommentIntent> intent;
        std::optional<CommentIntent> storedIntent; // none: no thread
        std::optional<bool> storedAsks;
        QStringList calls;
    } cases[] = {
        {"blank", QStringLiteral("  \n\t \n"), true, std::nullopt, std::nullopt, std::nullopt, {}},
        {"question", QStringLiteral("  なぜ？\n"), true, std::nullopt, CommentIntent::question, true,
         {QStringLiteral("change:1"), QStringLiteral("ask")}},
        {"plain", QStringLiteral("メモ"), false, std::nullopt, CommentIntent::comment, std::nullopt,
         {QStringLiteral("change:1")}},
        {"comment overrides", QStringLiteral("メモ"), true, CommentIntent::comment, CommentIntent::comment,
         std::nullopt, {QStringLiteral("change:1")}},
        {"task", QStringLiteral("図を足して"), false, CommentIntent::task, CommentIntent::task, true,
         {QStringLiteral("change:1"), QStringLiteral("ask")}},
    };
    for (const auto& c : cases) {
        Recorded r(board({node(1, NodeKind::note, {}, {0, 0, 200, 100})}));
        // Comments aren't edits of the board's content, so the version must be the same after
        // posting.
        const qint64 version = r.model->board().version;
        r.state().setCommentDraft(Draft{{50, 25}, id(1), {}, CommentIntent::comment});
        const std::optional<QUuid> made = postComment(*r, c.text, c.asksAI, c.intent);
        // The draft goes away even when the text is blank and no thread is made.
        EXPECT_FALSE(r.state().commentDraft()) << c.name;
        // The change must come before the ask, so that the board handed on for saving already
        // holds the thread when the AI is asked to look at it.
        EXPECT_EQ(r.calls, c.calls) << c.name;
        EXPECT_EQ(r.model->board().version, version) << c.name;
        EXPECT_FALSE(r.state().openCommentID()) << c.name << ": posting opens no card";
        if (!c.storedIntent) {
            EXPECT_FALSE(made) << c.name;
            EXPECT_TRUE(r.model->board().comments.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(r.model->board().comments.size(), 1) << c.name;
        const BoardComment& t = r.only();
        EXPECT_EQ(made, t.id) << c.name;
        EXPECT_EQ(t.intent, c.storedIntent) << c.name;
        EXPECT_EQ(t.asksAI, c.storedAsks) << c.name;
        EXPECT_EQ(t.messages.first().text, c.text.trimmed()) << c.name;
        EXPECT_EQ(t.messages.first().author, person) << c.name;
        EXPECT_EQ(t.target, id(1)) << c.name;
        // The anchor is a share of the element's size, so the pin can follow when the element is
        // moved or resized: 50 / 200 = 0.25 and 25 / 100 = 0.25.
        EXPECT_EQ(t.anchor, (Point{0.25, 0.25})) << c.name;
        // An empty list of further elements in the draft is stored as none, not as an empty list.
        EXPECT_FALSE(t.additionalTargets) << c.name;
    }
    EXPECT_FALSE(postComment(*makeModel(board()), QStringLiteral("x"), false)) << "no draft";
}

TEST(BoardModelCommentsTests, ADraftOnADeletedOrMissingElementPostsOnTheBarePoint)
{
    Recorded r(board({node(1), node(2), node(3)}));
    // No node 9 is on the board, as if it had been deleted while the draft was open.
    r.state().setCommentDraft(Draft{{500, 600}, id(9), {id(2), id(3)}, CommentIntent::task});
    postComment(*r, QStringLiteral("頼む"), false);
    const BoardComment& t = r.only();
    EXPECT_FALSE(t.target);
    // With no element to measure against, the anchor falls back to (1, 0), the top right corner.
    // The position is then held by the point alone, and the other elements of the request are
    // kept.
    EXPECT_EQ(t.anchor, (Point{1, 0}));
    EXPECT_EQ(t.point, (Point{500, 600}));
    EXPECT_EQ(t.additionalTargets, (QList<QUuid>{id(2), id(3)}));
}

TEST(BoardModelCommentsTests, RepliesReopenAndTheLatestDecidesWhetherTheAIIsAsked)
{
    const QUuid t = QUuid::createUuid();
    // The thread starts out resolved, asking the AI and with a work note, so each of the replies
    // below has something to reset.
    Board b = board({node(1)});
    b.comments = {thread(t, 1)};
    b.comments[0].asksAI = true;
    b.comments[0].intent = CommentIntent::question;
    b.comments[0].resolved = BoardComment::Resolution{person, Date{1}};
    b.comments[0].work = QStringLiteral("図を描く");
    Recorded r(b);

    // A reply that doesn't ask turns the flag to false and the intent to a plain comment, even
    // though the thread began as a question. The change is saved without an ask.
    replyToComment(*r, t, QStringLiteral("  了解  "), false);
    EXPECT_FALSE(r.only().isResolved());
    EXPECT_EQ(r.only().asksAI, false);
    EXPECT_EQ(r.only().intent, CommentIntent::comment);
    EXPECT_EQ(r.only().messages.last().text, QStringLiteral("了解"));
    EXPECT_EQ(r.calls, QStringList{QStringLiteral("change:1")});

    replyToComment(*r, t, QStringLiteral("もう一度？"), true);
    EXPECT_EQ(r.only().asksAI, true);
    EXPECT_EQ(r.only().intent, CommentIntent::question);
    EXPECT_FALSE(r.only().work) << "asking again drops the old work note";
    // The first entry belongs to the earlier reply and is skipped. Here too the save comes before
    // the ask.
    EXPECT_EQ(r.calls.mid(1), (QStringList{QStringLiteral("change:1"), QStringLiteral("ask")}));

    r.calls.clear();
    // A blank reply and a reply to an unknown thread are both dropped before anything is saved,
    // even with asking switched on.
    replyToComment(*r, t, QStringLiteral(" \n"), true);
    replyToComment(*r, QUuid::createUuid(), QStringLiteral("x"), true);
    EXPECT_TRUE(r.calls.isEmpty());
    // The opening message and the two replies that weren't dropped.
    EXPECT_EQ(r.only().messages.size(), 3);
}

TEST(BoardModelCommentsTests, ResolvingClosesTheCardOnlyWhileResolvedThreadsAreHidden)
{
    const QUuid t = QUuid::createUuid();
    Board b = board({node(1)});
    b.comments = {thread(t, 1)};
    for (const bool shown : {false, true}) {
        // Each round starts from its own copy of the board, so the thread is open again.
        Recorded r(b);
        r.state().setShowResolvedComments(shown);
        r.state().setOpenCommentID(t);
        setCommentResolved(*r, t, true);
        EXPECT_TRUE(r.only().isResolved());
        EXPECT_EQ(r.only().resolved->by, person);
        // With resolved threads hidden, an open card would belong to a pin that can't be seen, so
        // it closes. With them shown, it stays.
        EXPECT_EQ(r.state().openCommentID().has_value(), shown);
        setCommentResolved(*r, t, true);
        EXPECT_EQ(r.calls, QStringList{QStringLiteral("change:1")}) << "resolving again saves nothing";
        // Reopening is a real change and makes the second save; the repeated resolve in between
        // made none.
        setCommentResolved(*r, t, false);
        EXPECT_FALSE(r.only().isResolved());
        EXPECT_EQ(r.calls.size(), 2);
    }
}

TEST(BoardModelCommentsTests, DeletingTheFirstMessageDeletesTheThreadAndClosesItsCard)
{
    const QUuid t = QUuid::createUuid();
    Board b = board({node(1)});
    b.comments = {thread(t, 1)};
    b.comments[0].messages.append(BoardComment::Message{QUuid::createUuid(), agent, QStringLiteral("答え"), Date{200}});
    Recorded r(b);
    r.state().setOpenCommentID(t);
    // The message id comes before the thread id. Both are plain ids, so swapping them would
    // compile.
    deleteCommentMessage(*r, r.only().messages.last().id, t);
    EXPECT_EQ(r.only().messages.size(), 1);
    // Taking out a later message leaves the thread and its open card alone.
    EXPECT_EQ(r.state().openCommentID(), t);
    deleteCommentMessage(*r, QUuid::createUuid(), t);
    EXPECT_EQ(r.calls.size(), 1) << "an unknown message changes nothing";
    // By now the first message is also the last one left, and a thread isn't kept without
    // messages, so the whole thread goes and its card closes.
    deleteCommentMessage(*r, r.only().messages.first().id, t);
    EXPECT_TRUE(r.model->board().comments.isEmpty());
    EXPECT_FALSE(r.state().openCommentID());

    Recorded other(b);
    other.state().setOpenCommentID(t);
    // An id that names no thread saves nothing and leaves the open card as it is.
    deleteComment(*other, QUuid::createUuid());
    EXPECT_TRUE(other.calls.isEmpty());
    deleteComment(*other, t);
    EXPECT_TRUE(other.model->board().comments.isEmpty());
    EXPECT_FALSE(other.state().openCommentID());
    EXPECT_EQ(other.calls, QStringList{QStringLiteral("change:0")});
}

TEST(BoardModelCommentsTests, MovingAPinReattachesItOrLeavesItOnTheBarePoint)
{
    const QUuid t = QUuid::createUuid();
    Board b = board({node(1, NodeKind::note, {}, {0, 0, 100, 100}), node(2, NodeKind::note, {}, {200, 0, 100, 100})});
    b.comments = {thread(t, 1, {100, 0})};
    // A second element on the thread shows whether a move touches anything besides the main
    // target.
    b.comments[0].additionalTargets = QList<QUuid>{id(1)};
    Recorded r(b);
    // The new place lies in node 2, so the pin changes its element and the anchor is worked out
    // anew: (250 - 200) / 100 = 0.5 and 75 / 100 = 0.75.
    moveComment(*r, t, {250, 75});
    EXPECT_EQ(r.only().target, id(2));
    EXPECT_EQ(r.only().anchor, (Point{0.5, 0.75}));
    moveComment(*r, t, {900, 900});
    EXPECT_FALSE(r.only().target);
    EXPECT_EQ(r.only().point, (Point{900, 900}));
    EXPECT_EQ(r.only().anchor, (Point{0.5, 0.75})) << "the old anchor stays";
    EXPECT_EQ(r.only().additionalTargets, QList<QUuid>{id(1)});
    // Without a target the location is the stored point, so the leftover anchor has no effect on
    // where the pin is drawn.
    EXPECT_EQ(commentLocation(*r, r.only()), (Point{900, 900}));
    moveComment(*r, QUuid::createUuid(), {1, 1});
    // Two moves were saved; the one for an unknown thread wasn't.
    EXPECT_EQ(r.calls.size(), 2);
}

TEST(BoardModelCommentsTests, RevealingShowsResolvedThreadsAndScrollsOnlyWhenNearTheEdge)
{
    const QUuid near = QUuid::createUuid(), inside = QUuid::createUuid(), far = QUuid::createUuid();
    Board b = board();
    // With the 800 by 600 canvas below, the first thread is 10 points from the right edge, the
    // second in the middle and the third far outside.
    b.comments = {thread(near, std::nullopt, {790, 300}), thread(inside, std::nullopt, {400, 300}),
                  thread(far, std::nullopt, {5000, 5000})};
    b.comments[0].resolved = BoardComment::Resolution{person, Date{1}};
    auto model = makeModel(b);
    model->setCanvasSize({800, 600});
    model->setViewport(CanvasViewport({0, 0}, 1));
    model->comments().setCommentDraft(Draft{});

    // The pin is well inside the view, so the canvas stays put and the draft gives way to the
    // card. The thread isn't resolved, so the switch for resolved threads isn't touched either.
    revealComment(*model, inside);
    EXPECT_EQ(model->viewport(), CanvasViewport({0, 0}, 1));
    EXPECT_EQ(model->comments().openCommentID(), inside);
    EXPECT_FALSE(model->comments().commentDraft());
    EXPECT_FALSE(model->comments().showResolvedComments());

    // This thread is resolved, so resolved ones are switched on first; otherwise the card would
    // open for a hidden pin. Centring moves x by 400 - 790 = -390, and y stays 0 because 300 is
    // already the middle.
    revealComment(*model, near);
    EXPECT_TRUE(model->comments().showResolvedComments());
    EXPECT_EQ(model->viewport(), CanvasViewport({400 - 790, 0}, 1)) << "within 60 of the edge: centred";

    model->setViewport(CanvasViewport({0, 0}, 2));
    // At zoom 2 the point (5000, 5000) lies at 10000 on the screen scale, so the offset that
    // centres it is (400 - 10000, 300 - 10000) = (-9600, -9700).
    revealComment(*model, far);
    EXPECT_EQ(model->viewport(), CanvasViewport({400 - 10000, 300 - 10000}, 2)) << "the zoom is kept";
    // Where the reveal took the view is where the board opens next time.
    EXPECT_EQ(model->board().viewport, (Viewport{400 - 10000, 300 - 10000, 2}));
    // An unknown id leaves the card that is open alone.
    revealComment(*model, QUuid::createUuid());
    EXPECT_EQ(model->comments().openCommentID(), far);
}

TEST(BoardModelCommentsTests, AnAgentsLastMessageIsFreshUntilThePersonLooks)
{
    const QUuid answered = QUuid::createUuid(), human = QUuid::createUuid();
    Board b = board({node(1)});
    b.comments = {thread(answered, 1), thread(human, 1), thread(QUuid::createUuid(), 1)};
    // The first thread ends with an agent's message dated 500, the second with the person's own.
    // The third has its messages removed to check that an empty thread is handled.
    b.comments[0].messages.append(BoardComment::Message{QUuid::createUuid(), otherAgent, QStringLiteral("答"), Date{500}});
    b.comments[2].messages.clear();
    auto model = makeModel(b);
    EXPECT_TRUE(isFresh(*model, model->board().comments[0]));
    EXPECT_FALSE(isFresh(*model, model->board().comments[1]));
    EXPECT_FALSE(isFresh(*model, model->board().comments[2])) << "no messages";
    // A thread counts as seen when the noted date is equal to or later than that of the last
    // message: 500 is enough, while 499 leaves it fresh.
    model->comments().setSeenComments({{answered, Date{500}}});
    EXPECT_FALSE(isFresh(*model, model->board().comments[0]));
    model->comments().setSeenComments({{answered, Date{499}}});
    EXPECT_TRUE(isFresh(*model, model->board().comments[0]));
}

TEST(BoardModelCommentsTests, VisibleCommentsHideResolvedThreadsUnlessShown)
{
    Board b = board();
    b.comments = {thread(QUuid::createUuid(), {}), thread(QUuid::createUuid(), {}), thread(QUuid::createUuid(), {})};
    b.comments[1].resolved = BoardComment::Resolution{person, Date{1}};
    auto model = makeModel(b);
    // The threads left keep their order on the board.
    EXPECT_EQ(visibleComments(*model), (QList<BoardComment>{b.comments[0], b.comments[2]}));
    model->comments().setShowResolvedComments(true);
    EXPECT_EQ(visibleComments(*model), b.comments);
}

TEST(BoardModelCommentsTests, UndoingEveryEditLeavesEveryComment)
{
    Recorded r(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96})}));
    QList<QUuid> threads;
    for (int step = 0; step < 3; ++step) {
        ASSERT_FALSE(r.model->act({moveTo(1, 10.0 * (step + 1))}, QStringLiteral("動かす")));
        r.state().setCommentDraft(Draft{{5, 5}, id(1), {}, CommentIntent::comment});
        // The text is never blank and a draft was just set, so a thread is made and the result can
        // be dereferenced.
        threads.append(*postComment(*r, QStringLiteral("コメント %1").arg(step), false));
        // The replies all go to the first thread, so it has grown after later moves of the node
        // that are then undone.
        replyToComment(*r, threads.first(), QStringLiteral("返事"), false);
    }
    // The last thread moves over to node 2, a change that the undos must not take back either.
    moveComment(*r, threads.last(), {310, 10});
    const QList<BoardComment> before = r.model->board().comments;
    // Ends because each undo takes one activity off the list. Three moves are undone, and nothing
    // else was put there: had comments been recorded as activities, they would be lost here.
    while (!r.model->activities().isEmpty())
        r.model->undo();
    EXPECT_EQ(r.model->board().node(id(1))->frame.origin, (Point{0, 0}));
    EXPECT_EQ(r.model->board().comments, before);
}

TEST(BoardModelCommentsTests, RandomOperationsKeepTheInvariantsAndTheFileReadable)
{
    // The seed is fixed and the generator's output is set by the standard, so a failure at some
    // step can be repeated.
    std::mt19937 random(2026);
    Recorded r(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96}), frame(3, {}, {0, 300, 600, 400})}));
    // Gives 0 to n - 1; n must be above zero.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // About one call in eight gives an id that no thread has, and so does a board without threads,
    // so the run also covers ids that name nothing.
    const auto anyThread = [&]() -> QUuid {
        const QList<BoardComment>& all = r.model->board().comments;
        if (all.isEmpty() || pick(8) == 0)
            return QUuid::createUuid();
        return all[pick(int(all.size()))].id;
    };
    // Coordinates run from -100 to 799, so the points fall on nodes, in the frame and on bare
    // canvas.
    const auto anyPoint = [&] {
        const double x = pick(900) - 100;
        const double y = pick(900) - 100;
        return Point{x, y};
    };
    // Besides a plain text there is a blank one, which must be dropped, one that starts with a
    // control character for text direction, and one of 3000 characters.
    const QStringList texts{QStringLiteral("見て"), QStringLiteral("  \n "), QStringLiteral("\u202Eabc"), QString(3000, u'字')};
    const qint64 version = r.model->board().version;
    qsizetype most = 0;
    for (int step = 0; step < 3000; ++step) {
        const std::optional<QUuid> openBefore = r.state().openCommentID();
        const auto draftBefore = r.state().commentDraft();
        // The offset is set to something other than zero before each step, or a reset couldn't be
        // told from an offset that was never moved.
        r.state().setCommentCardOffset({5, 5});
        const Size offsetBefore = r.state().commentCardOffset();
        const qint64 versionBefore = r.model->board().version;
        const int op = pick(12);
        switch (op) {
        case 0: beginComment(*r, anyPoint()); break;
        case 1:
            // Node 2 may have been deleted by then, so the selection can name an element that is
            // gone.
            r.model->setSelection({id(unsigned(1 + pick(3)))});
            beginCommentOnSelection(*r);
            break;
        case 2:
            r.model->setSelection({id(2), id(1)});
            beginRequestOnSelection(*r);
            break;
        // Often there is no draft at this moment, and the call must then do nothing.
        case 3: postComment(*r, texts[pick(int(texts.size()))], pick(2) == 0); break;
        case 4: replyToComment(*r, anyThread(), texts[pick(int(texts.size()))], pick(2) == 0); break;
        case 5: setCommentResolved(*r, anyThread(), pick(2) == 0); break;
        case 6: moveComment(*r, anyThread(), anyPoint()); break;
        case 7: deleteComment(*r, anyThread()); break;
        case 8: {
            // This is a copy of the thread, so its ids stay valid while the message, or the whole
            // thread, is being removed from the board.
            const std::optional<BoardComment> t = comment(r.model->board(), anyThread());
            if (t && !t->messages.isEmpty())
                deleteCommentMessage(*r, t->messages[pick(int(t->messages.size()))].id, t->id);
            break;
        }
        case 9: revealComment(*r, anyThread()); break;
        case 10: r.state().setShowResolvedComments(pick(2) == 0); break;
        case 11: {
            // Elements come and go under the threads.
            if (r.model->board().node(id(2)))
                (void)r.model->act({C::delete_({id(2)})}, QStringLiteral("消す"));
            else
                (void)r.model->act({C::create(node(2, NodeKind::note, {}, {300, 0, 120, 96}))}, QStringLiteral("置く"));
            break;
        }
        }
        // The card's offset belongs to one card. It must go back to zero when another thread or
        // draft takes over, and must stay when neither changed, or a card the user had dragged
        // would jump.
        const bool moved = r.state().openCommentID() != openBefore || r.state().commentDraft() != draftBefore;
        ASSERT_EQ(r.state().commentCardOffset(), moved ? Size{} : offsetBefore) << "step " << step;
        // A thread without messages must not be left on the board by any operation.
        for (const BoardComment& t : r.model->board().comments)
            ASSERT_FALSE(t.messages.isEmpty()) << "step " << step;
        // Operation 11 is left out because it creates or deletes a node, which does count as a
        // change of version.
        if (op != 11) {
            ASSERT_EQ(r.model->board().version, versionBefore) << "comments never change the version";
        }
        most = std::max(most, r.model->board().comments.size());
    }
    // The version has to rise through operation 11; otherwise the check inside the loop would say
    // little.
    EXPECT_GT(r.model->board().version, version);
    // Guards against a run in which threads were deleted as fast as they were made, which would
    // leave the other operations with nothing to do.
    EXPECT_GE(most, 3) << "the run made threads to work on";
    // Whatever state the random steps end in must be writable, and reading it back must not lose a
    // thread, even with the odd texts in it.
    const std::optional<QByteArray> file = boardFileText(r.model->board());
    ASSERT_TRUE(file);
    const auto read = readBoard(*file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->comments.size(), r.model->board().comments.size());
}

} // namespace board_model_comments_tests
