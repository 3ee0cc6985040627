// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "models/board/BoardModelAsks.h"
#include "models/board/CanvasInteraction.h"
#include "support/TestBoardHost.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_asks_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// The frame is 300 wide, the width the display test expects again after a question is expanded.
BoardNode question(unsigned n, JSONObject props = {{"text", "どちら？"}})
{
    return node(n, NodeKind::question, {}, {0, 0, 300, 120}, std::move(props));
}

// The button starts at x 400, clear of a question, which spans 0 to 300.
BoardNode action(unsigned n, JSONObject props)
{
    return node(n, NodeKind::action, {}, {400, 0, 240, 60}, std::move(props));
}

// An empty history gives nullopt, so a comparison with an expected summary fails cleanly instead
// of calling last() on an empty list.
std::optional<QString> lastSummary(const BoardModel& model)
{
    return model.activities().isEmpty() ? std::nullopt : std::optional(model.activities().last().summary);
}

} // namespace

TEST(BoardModelAsksTests, PlacingQuestionsAndButtons)
{
    FakeClock clock;
    // The fake clock is in place before the model exists, and since locals are destroyed in
    // reverse order, it also outlasts the model.
    const SharedClockScope scope(clock);
    // The frame covers 0 to 2000 on both axes: the questions at 3000, 3000 land outside it, the
    // button at 500, 500 inside.
    auto model = makeModel(board({frame(1, {}, {0, 0, 2000, 2000})}));
    const auto written = addQuestion(*model, Point{3000, 3000}, Asks::Form::write);
    ASSERT_TRUE(written);
    // The whole object is compared, so the write form must not leave a form property, unlike yesno
    // below.
    EXPECT_EQ(model->board().node(*written)->props, (JSONObject{{"text", ""}}));
    EXPECT_EQ(model->board().node(*written)->frame.width(), 300);
    EXPECT_EQ(lastSummary(*model), QStringLiteral("問いを置く"));
    EXPECT_EQ(model->interaction()->editingID(), written) << "a new question's text is written in place";
    const auto yesno = addQuestion(*model, Point{3000, 3000}, Asks::Form::yesno);
    EXPECT_EQ(model->board().node(*yesno)->stringProp(u"form"), QStringLiteral("yesno"));

    const auto button = addAction(*model, QStringLiteral("試す"), QStringLiteral("テストを走らせて"), Point{500, 500}, agent);
    ASSERT_TRUE(button);
    const BoardNode* placed = model->board().node(*button);
    // A button placed inside the frame becomes its child.
    EXPECT_EQ(placed->parent, id(1));
    EXPECT_EQ(placed->author, agent);
    EXPECT_EQ(placed->frame.width(), 240);
    // The given point is the centre of the button, not its corner: with a width of 240 the left
    // edge lies at 380.
    EXPECT_EQ(placed->frame.center(), (Point{500, 500}));
    // The node keeps agent as its author, while the history names the person the model belongs to.
    EXPECT_EQ(model->activities().last().author, person);
    EXPECT_EQ(lastSummary(*model), QStringLiteral("ボタンを置く"));
    EXPECT_EQ(model->selection(), QList<QUuid>{*button});
    // A point that is not finite places nothing.
    EXPECT_FALSE(addAction(*model, QStringLiteral("x"), QString(), Point{qInf(), 0}));
}

// An ask is first handed to the host and then recorded on the node. Each case builds a fresh
// model, so no answer or history carries over.
TEST(BoardModelAsksTests, AnswersAndPressesAreHandedOverThenRecorded)
{
    struct Case {
        const char* name;
        unsigned id;
        // A null string means the case presses a button; any other string, even one of spaces
        // only, is given as an answer.
        QString answer;
        // Seconds between the last viewport move and the ask. An answer after 0.3 is refused, a
        // press after 0.4 goes through.
        double sinceViewportMove;
        bool sent;
        QString handed;   // the answer inside the delivered text
        const char* summary;
    };
    // The button without a prompt hands over its label instead. Pressing a question is refused
    // even though the node exists.
    const Case cases[] = {
        {"an answer", 1, QStringLiteral("  左  "), 1, true, QStringLiteral("左"), "問いに答える"},
        {"spaces only", 1, QStringLiteral(" \n "), 1, false, {}, ""},
        {"right after a scroll", 1, QStringLiteral("左"), 0.3, false, {}, ""},
        {"a button with a prompt", 2, {}, 0.4, true, QStringLiteral("テストを走らせて"), "「試す」を頼む"},
        {"a button without one", 3, {}, 1, true, QStringLiteral("保存"), "「保存」を頼む"},
        {"a question is no button", 1, {}, 1, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        const SharedClockScope scope(clock);
        auto model = makeModel(board({question(1), action(2, {{"text", "試す"}, {"prompt", "テストを走らせて"}}),
                                      action(3, {{"text", "保存"}, {"prompt", ""}})}));
        // The move is dated back from the fake clock, so the elapsed time is exact and does not
        // depend on how fast the test runs.
        model->viewportMovedAt = Date{clock.now().secondsSince2001 - c.sinceViewportMove};
        QStringList handed;
        test::TestBoardHost host;
        host.deliver = [&](const BoardNode&, const QString& text) {
            handed.append(text);
            return std::optional(Asks::Delivery::session(QStringLiteral("調査")));
        };
        model->setHost(&host);
        const auto delivery = c.answer.isNull() ? pressAction(*model, id(c.id)) : answerQuestion(*model, id(c.id), c.answer);
        EXPECT_EQ(delivery.has_value(), c.sent);
        // A refused ask must reach neither the host nor the history, and there is no record to
        // check further.
        if (!c.sent) {
            EXPECT_TRUE(handed.isEmpty());
            EXPECT_TRUE(model->activities().isEmpty());
            continue;
        }
        EXPECT_EQ(delivery, Asks::Delivery::session(QStringLiteral("調査")));
        ASSERT_EQ(handed.size(), 1);
        // The delivered text may hold more than the answer, so only containment is checked here;
        // the complete text is compared with the delivered property below.
        EXPECT_TRUE(handed.first().contains(c.handed));
        const BoardNode* after = model->board().node(id(c.id));
        // The recorded answer is trimmed: two spaces on either side of the input are gone.
        EXPECT_EQ(after->stringProp(u"answer"), c.handed);
        EXPECT_EQ(after->stringProp(u"answeredBy"), QStringLiteral("佐藤"));
        EXPECT_EQ(after->stringProp(u"answeredAt"), clock.now().iso8601());
        EXPECT_EQ(after->stringProp(u"deliveredTo"), QStringLiteral("session:調査"));
        EXPECT_EQ(after->stringProp(u"delivered"), handed.first());
        EXPECT_EQ(lastSummary(*model), QString::fromUtf8(c.summary));
    }
}

// Handing over comes before recording, so a host can change the board in between. The caller must
// still learn where the text went, because it has already been delivered.
TEST(BoardModelAsksTests, TheDeliveryIsReturnedEvenWhenTheRecordIsRefused)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = makeModel(board({question(1)}));
    // A move dated this far back keeps the refusal right after a scroll out of this test.
    model->viewportMovedAt = Date{0};
    // The receiver removes the question before the answer is recorded.
    test::TestBoardHost host;
    host.deliver = [&](const BoardNode& node, const QString&) {
        model->act({BoardCommand::delete_({node.id})}, QStringLiteral("消す"));
        return std::optional(Asks::Delivery::terminal(QStringLiteral("zsh")));
    };
    model->setHost(&host);
    EXPECT_EQ(answerQuestion(*model, id(1), QStringLiteral("はい")), Asks::Delivery::terminal(QStringLiteral("zsh")));
    // The deletion is the only entry: no answer is recorded for a node that is gone.
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("消す")});

    // Without a receiver the board keeps the answer.
    auto plain = makeModel(board({question(1)}));
    plain->viewportMovedAt = Date{0};
    EXPECT_EQ(answerQuestion(*plain, id(1), QStringLiteral("はい")), Asks::Delivery::board());
    EXPECT_EQ(plain->board().node(id(1))->stringProp(u"deliveredTo"), QStringLiteral("board"));
}

// Each case takes back an answer and then tries to dismiss the same node, so the dismissal sees
// the state the retraction left.
TEST(BoardModelAsksTests, TakingBackAndDismissing)
{
    const JSONObject answeredOnBoard{{"text", "q"}, {"answer", "左"}, {"deliveredTo", "board"}, {"delivered", "左です"}};
    const JSONObject answeredInSession{{"text", "q"}, {"answer", "左"}, {"deliveredTo", "session:調査"}};
    const JSONObject resolved{{"text", "q"}, {"answer", "左"}, {"resolved", true}};
    struct Case {
        const char* name;
        BoardNode ask;
        std::optional<bool> retractAnswer; // what onRetract says; none: no callback
        std::optional<Asks::Retraction> result;
        QString retractText;
    };
    // An answer kept on the board is withdrawn without asking the host, so its false has no
    // effect. For a session, the host's reply decides between withdrawn and already delivered, and
    // without a host it counts as already delivered. Resolved and open asks give no result.
    const Case cases[] = {
        {"on the board", question(1, answeredOnBoard), false, Asks::Retraction::withdrawn(), {}},
        {"in a session, withdrawn", question(1, answeredInSession), true, Asks::Retraction::withdrawn(), QStringLiteral("左")},
        {"in a session, already read", question(1, answeredInSession), false,
         Asks::Retraction::alreadyDelivered(Asks::Delivery::session(QStringLiteral("調査"))), QStringLiteral("左")},
        {"no callback", action(1, answeredInSession), std::nullopt,
         Asks::Retraction::alreadyDelivered(Asks::Delivery::session(QStringLiteral("調査"))), {}},
        {"resolved", question(1, resolved), true, std::nullopt, {}},
        {"open", question(1), true, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(board({c.ask}));
        QStringList asked;
        test::TestBoardHost host;
        if (c.retractAnswer) {
            // The session props hold no delivered text, and the callback is expected to receive
            // the answer itself.
            host.retract = [&](const BoardNode&, const Asks::Delivery&, const QString& text) {
                asked.append(text);
                return *c.retractAnswer;
            };
            model->setHost(&host);
        }
        EXPECT_EQ(retract(*model, id(1)), c.result);
        EXPECT_EQ(asked, c.retractText.isEmpty() ? QStringList{} : QStringList{c.retractText});
        // Even an answer that was already delivered is cleared: whenever there is a result, the
        // ask waits again and the history has an entry worded for its kind.
        if (c.result) {
            EXPECT_EQ(Asks::status(model->board().node(id(1))->props), Asks::Status::waiting);
            EXPECT_EQ(lastSummary(*model), c.ask.kind == NodeKind::question ? QStringLiteral("答えを取り消す")
                                                                            : QStringLiteral("頼みを取り消す"));
        } else {
            EXPECT_TRUE(model->activities().isEmpty());
        }
        // Only an open ask can be dismissed.
        const bool open = Asks::status(model->board().node(id(1))->props) == Asks::Status::waiting;
        dismissAsk(*model, id(1));
        EXPECT_EQ(model->board().node(id(1)) == nullptr, open);
    }
    auto model = makeModel(board({action(2, {{"text", "試す"}})}));
    dismissAsk(*model, id(2));
    EXPECT_EQ(lastSummary(*model), QStringLiteral("提案を片づける"));
}

// Switching the display resizes a question and is recorded, but leaves pinned questions and
// buttons alone.
TEST(BoardModelAsksTests, DisplayAndWaitingList)
{
    BoardNode pinned = question(2);
    pinned.pinned = true;
    BoardNode older = question(3);
    older.createdAt = Date{100};
    BoardNode answered = question(4, {{"text", "q"}, {"answer", "x"}});
    auto model = makeModel(board({question(1), pinned, older, answered, action(5, {{"text", "b"}})}));
    // The question is marked as open first, to show that collapsing it also clears that mark.
    model->setOpenAskID(id(1));
    setQuestionDisplay(*model, id(1), true);
    // The collapsed question shrinks to 32 by 32 and keeps its origin.
    EXPECT_EQ(model->board().node(id(1))->frame, Rect(0, 0, 32, 32));
    EXPECT_EQ(model->board().node(id(1))->stringProp(u"display"), QStringLiteral("comment"));
    EXPECT_EQ(model->openAskID(), std::nullopt);
    EXPECT_EQ(lastSummary(*model), QStringLiteral("問いをコメント表示にする"));
    setQuestionDisplay(*model, id(1), false);
    EXPECT_EQ(model->board().node(id(1))->frame.width(), 300); // the height follows the card's content
    EXPECT_EQ(lastSummary(*model), QStringLiteral("問いを展開する"));
    // The count is taken after both switches of question 1, so any further entry would come from
    // the pinned question or the button.
    const qsizetype count = model->activities().size();
    setQuestionDisplay(*model, id(2), true);
    setQuestionDisplay(*model, id(5), true);
    EXPECT_EQ(model->activities().size(), count);

    QList<QUuid> waiting;
    for (const BoardNode& n : waitingQuestions(*model))
        waiting.append(n.id);
    // Question 4 has an answer and 5 is a button, so both are left out; being pinned does not
    // remove question 2.
    EXPECT_EQ(waiting, (QList<QUuid>{id(1), id(2), id(3)}));
}

} // namespace board_model_asks_tests
