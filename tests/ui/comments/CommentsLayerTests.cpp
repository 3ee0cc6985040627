// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardComments.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "models/project/WindowLayout.h"
#include "models/project/ProjectModel.h"
#include "models/sessions/SessionsModel.h"
#include "services/account/FakeWexlyAccount.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/MockProvider.h"
#include "ui/account/SignInLink.h"
#include "ui/comments/CommentAIStatus.h"
#include "ui/comments/CommentWorkCard.h"
#include "ui/design/HoverName.h"
#include "ui/comments/CommentComposer.h"
#include "ui/comments/CommentField.h"
#include "ui/comments/CommentMessageRow.h"
#include "ui/comments/CommentPin.h"
#include "ui/comments/CommentThread.h"
#include "ui/comments/CommentsLayer.h"
#include "ui/comments/CommentsTray.h"
#include "ui/comments/CommentTargetChip.h"
#include "models/project/ProjectBoards.h"
#include "ui/design/Button.h"
#include "ui/design/FocusRing.h"
#include "ui/design/ComposerTextView.h"
#include "ui/design/FocusRing.h"
#include "ui/design/GrowingTextEditor.h"

#include "ui/canvas/CanvasTestSupport.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <QtGui/QAccessible>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace comments_layer_tests {

using namespace wexly;
using namespace wexly::canvas_test;

namespace {

// Types text the way an input method commits it, for any script.
void typeText(QWidget* into, const QString& text)
{
    // The whole text travels in one press with no real key code, so the editor takes it as
    // committed text. QTest::keyClicks goes through Latin-1 key codes and cannot carry Japanese,
    // so the tests use it for plain letters and spaces and this helper for the rest. sendEvent is
    // synchronous, so the text has been delivered when the call returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(into, &press);
}

// A cloud account nobody is signed in to, shared, and the sign-in link installed in the AI
// status as the application installs it, for as long as the scope lives.
struct SignInOffered {
    // The member is built before this body runs, although it is declared below, so the shared
    // pointer is given a finished account. Declare the scope before anything that makes a card:
    // the strip needs both the shared account and the link factory when it comes to show a
    // failure.
    SignInOffered()
    {
        account.setServer(WexlyServer{QUrl(QStringLiteral("https://example.invalid/f"))});
        WexlyAccount::setShared(&account);
        CommentAIStatus::setSignInLink([](QWidget* parent, const QFont& font) -> QWidget* { return new SignInLink(parent, font); });
    }
    // Both globals point back into this scope, so they are cleared before the member is destroyed;
    // otherwise the shared pointer would dangle into the next test. The scope is a local of the
    // test body, so this runs while the fixture still exists.
    ~SignInOffered()
    {
        CommentAIStatus::setSignInLink({});
        WexlyAccount::setShared(nullptr);
    }
    FakeWexlyAccount account;
};

// The fixture for these tests: a shown, active 1000 by 800 view over a board with two notes. Note
// 1 covers x 100 to 220 and note 2 covers x 400 to 520, both y 100 to 196. At offset 0 and scale 1
// a board point is also a view pixel, and many expected numbers in the tests rest on that.
class CommentsLayerTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since what follows works on what it set up. The view must exist
        // before it is shown, and it is made the active window because keyboard focus, which many
        // tests read through QApplication::focusWidget, needs one.
        CanvasFixture::SetUp();
        setNodes({node(1, NodeKind::note, {}, {100, 100, 120, 96}), node(2, NodeKind::note, {}, {400, 100, 120, 96})});
        makeView({1000, 800});
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        // Pinned after the view is made, so that each test starts from the same mapping: view
        // position = board point × scale + offset.
        shown().setViewport(CanvasViewport({0, 0}, 1));
        turn();
    }
    CommentsLayer& layer() const
    {
        // The cast is unchecked, so the comments slot has to hold a CommentsLayer. The null check
        // is an EXPECT because the fatal ASSERT macros can't be used in a function that returns a
        // value.
        auto* found = static_cast<CommentsLayer*>(view->layer(BoardCanvasView::Slot::comments));
        EXPECT_TRUE(found);
        return *found;
    }
    // Lets posted work run: layouts, cards and pins made or taken down a turn later, and repaints.
    // Handling one event may post another, hence three rounds. It does not wait for work that
    // finishes later, such as an AI answer; waitFor is used for that.
    static void turn()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Adds a thread at a board point and returns its id. The second argument is a note's number as
    // given to id(), not an index; without it the thread hangs on the bare point. The closing turn
    // gives the layer time to make the pin, so callers can ask pinOf straight away.
    QUuid addThread(Point at, std::optional<unsigned> on = {})
    {
        QUuid made;
        shown().changeComments([&](Board& b) {
            made = addComment(b, QStringLiteral("見て"), person, at, on ? std::optional(id(*on)) : std::nullopt, false)->id;
            return true;
        });
        turn();
        return made;
    }
    // Asks the AI about the second note from the composer (Ctrl+Return): with no provider in
    // tests, the thread's card opens on the failure.
    void askWithoutProvider()
    {
        // The draft's place comes from the selection, so the note is selected before the comment
        // begins, and the turn between lets the layer build the composer whose field is used next.
        // On return the board holds the new thread and its failure is recorded.
        shown().setSelection({id(2)});
        beginCommentOnSelection(shown());
        turn();
        CommentField* field = layer().composer()->field();
        typeText(field->input()->editor(), QStringLiteral("なぜ？"));
        QTest::keyClick(field->input()->editor(), Qt::Key_Return, Qt::ControlModifier);
        turn();
    }
    // Null means that the layer holds no pin for the thread: it is resolved and hidden, too far
    // outside the view, or wholly covered by later pins. Ask again after a turn rather than
    // keeping the pointer, since the layer may have dropped or remade the pin by then.
    CommentPin* pinOf(const QUuid& t) const
    {
        for (CommentPin* pin : layer().pins())
            if (pin->thread().id == t)
                return pin;
        return nullptr;
    }
};

} // namespace

// Follows one thread through its life: draft, post, close and reopen by the pin, reply, resolve.
// Each stage works on the state the stage before it left, so the blocks cannot be reordered.
TEST_F(CommentsLayerTest, APostedCommentOpensItsCardAndThePinCountsReplies)
{
    shown().setSelection({id(1)});
    beginCommentOnSelection(shown());
    turn();
    CommentComposer* composer = layer().composer();
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->isVisible());
    // The card widget carries 14 pixels of room for its shadow on each side, so its visible edge
    // is left + 14. Note 1 ends at 100 + 120 = 220, the draft pin takes 28 and the gap 10, which
    // puts that edge at 258 and the widget itself at 244.
    EXPECT_EQ(composer->geometry().left() + 14, 220 + 28 + 10) << "the card beside the draft pin";
    CommentField* field = composer->field();
    ASSERT_TRUE(field);
    // Focus is given explicitly and followed by a turn, because the typing flag and the canvas's
    // editing state both follow the field's focus. The same flag must fall again at the end, when
    // the card goes away with the field inside it.
    field->input()->editor()->setFocus();
    turn();
    EXPECT_TRUE(shown().comments().commentTyping());
    EXPECT_TRUE(shown().interaction()->isEditing()) << "canvas keys stay quiet while typing";
    QTest::keyClicks(field->input()->editor(), QStringLiteral("first"));
    QTest::keyClick(field->input()->editor(), Qt::Key_Return);
    turn();

    ASSERT_EQ(shown().board().comments.size(), 1);
    // A copy, not a reference: the reply and the resolve below change the board's list, while the
    // id is needed to the end of the test.
    const BoardComment posted = shown().board().comments.first();
    EXPECT_EQ(posted.text(), QStringLiteral("first"));
    EXPECT_EQ(posted.target, id(1));
    EXPECT_EQ(posted.intent, CommentIntent::comment);
    EXPECT_FALSE(layer().composer());
    ASSERT_TRUE(layer().card());
    EXPECT_EQ(layer().card()->threadID(), posted.id);
    CommentPin* pin = pinOf(posted.id);
    ASSERT_TRUE(pin);
    // The count is of replies, so the opening message is left out: one message gives 0, and the
    // two messages after the reply below give 1, while the card shows both as rows.
    EXPECT_EQ(pin->shape().count, 0);
    EXPECT_TRUE(pin->shape().emphasized);
    // To a reader the pin is a button whose press does what a click does.
    const auto press = [&] {
        // The pin is looked up on each press, because opening or closing the card may have made
        // the layer replace it.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(pinOf(posted.id));
        EXPECT_EQ(reader->role(), QAccessible::Button);
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        turn();
    };
    press();
    EXPECT_FALSE(layer().card()) << "a press closes the open thread";
    ASSERT_TRUE(pinOf(posted.id));
    press();
    ASSERT_TRUE(layer().card());
    EXPECT_EQ(layer().card()->threadID(), posted.id);

    CommentField* reply = layer().card()->field();
    reply->input()->editor()->setFocus();
    QTest::keyClicks(reply->input()->editor(), QStringLiteral("second"));
    QTest::keyClick(reply->input()->editor(), Qt::Key_Return);
    turn();
    ASSERT_EQ(shown().board().comments.first().messages.size(), 2);
    ASSERT_TRUE(pinOf(posted.id));
    EXPECT_EQ(pinOf(posted.id)->shape().count, 1);
    EXPECT_EQ(layer().card()->findChildren<CommentMessageRow*>().size(), 2);

    QTest::mouseClick(layer().card()->resolveButton(), Qt::LeftButton);
    turn();
    // Resolved threads are hidden unless the comment state is told to show them, so resolving
    // takes the pin and the open card away together.
    EXPECT_TRUE(shown().board().comments.first().isResolved());
    EXPECT_FALSE(layer().card()) << "resolving hides the thread and its card";
    EXPECT_FALSE(pinOf(posted.id));
    EXPECT_FALSE(shown().comments().commentTyping()) << "the fields went away with their cards";
}

// Qt sends a ShortcutOverride to the focused widget before it looks for a matching shortcut.
// Accepting it claims the key for the widget; leaving it lets the shortcut run. The field must
// claim its editing, send and cancel keys, and leave Ctrl+N to the application.
TEST_F(CommentsLayerTest, TheFieldTakesItsKeysBeforeTheShortcutsAndCtrlReturnAsksTheAI)
{
    shown().setSelection({id(2)});
    beginCommentOnSelection(shown());
    turn();
    CommentField* field = layer().composer()->field();
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        bool claimed;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, true},          {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, true}, {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Z, Qt::ControlModifier, true},     {Qt::Key_V, Qt::ControlModifier, true},
        {Qt::Key_N, Qt::ControlModifier, false},    {Qt::Key_Backspace, Qt::NoModifier, true},
    };
    for (const auto& c : cases) {
        // QKeyEvent starts a ShortcutOverride as ignored, so an accepted one afterwards means that
        // the field claimed it. The override only asks and types nothing, so the editor is still
        // empty when the question is entered below.
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.mods);
        QCoreApplication::sendEvent(field->input()->editor(), &override);
        EXPECT_EQ(override.isAccepted(), c.claimed) << c.key;
    }
    typeText(field->input()->editor(), QStringLiteral("なぜ？"));
    QTest::keyClick(field->input()->editor(), Qt::Key_Return, Qt::ControlModifier);
    turn();
    ASSERT_EQ(shown().board().comments.size(), 1);
    // The field's chosen intent was never touched here: Ctrl+Return by itself makes the thread a
    // question that asks the AI. Plain Return in the first test posts an ordinary comment.
    EXPECT_EQ(shown().board().comments.first().intent, CommentIntent::question);
    EXPECT_EQ(shown().board().comments.first().asksAI, true);
    EXPECT_TRUE(shown().comments().commentAIErrors().contains(shown().board().comments.first().id))
        << "no provider in tests: the thread says why";
    ASSERT_TRUE(layer().card());
    EXPECT_EQ(layer().card()->status()->form(), CommentPlacement::AIStatusForm::failed);
}

// A question to the AI that fails for want of a provider while the cloud account could serve
// it: the strip says to sign in and offers the link, which goes once somebody is signed in.
TEST_F(CommentsLayerTest, AFailureForWantOfTheAccountOffersTheSignIn)
{
    // Stands before the question, so that the account and the link factory are already in place
    // when the failure reaches the strip. Declared the other way round, the strip would be built
    // with nothing to offer.
    SignInOffered offered;
    FakeWexlyAccount& account = offered.account;
    askWithoutProvider();
    ASSERT_TRUE(layer().card());
    CommentAIStatus* status = layer().card()->status();
    ASSERT_EQ(status->form(), CommentPlacement::AIStatusForm::failed);
    auto* error = status->findChild<QLabel*>(QStringLiteral("commentAIError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("サインインすると Wexly AI を使えます"));
    QWidget* link = status->findChild<QWidget*>(QStringLiteral("commentAISignIn"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isVisible());
    auto* signIn = link->findChild<QPushButton*>(QStringLiteral("account.signIn"));
    ASSERT_TRUE(signIn && signIn->isVisible());
    EXPECT_EQ(signIn->text(), QStringLiteral("サインイン"));
    // Beside the retry button, which stays.
    EXPECT_TRUE(status->findChild<QWidget*>(QStringLiteral("commentAIRetry")));
    // The same link widget is asked again after the turn, so the strip has to hide it in response
    // to the account's change rather than destroy it on the spot.
    account.setSignedIn(true);
    turn();
    EXPECT_FALSE(link->isVisible()) << "signed in: nothing to offer";
}

// While a sign-in started from the strip waits, the failure keeps its width and wraps, the
// waiting view's links go below it and nothing lies over anything; a sign-in that fails adds no
// words of its own and the link is idle again.
TEST_F(CommentsLayerTest, TheSignInUnderAFailureKeepsTheTextReadableAndAFailedSignInSaysNothing)
{
    SignInOffered offered;
    FakeWexlyAccount& account = offered.account;
    askWithoutProvider();
    ASSERT_TRUE(layer().card());
    CommentAIStatus* status = layer().card()->status();
    auto* signIn = status->findChild<QPushButton*>(QStringLiteral("account.signIn"));
    ASSERT_TRUE(signIn);
    // click() runs the button's handler before it returns; the turn after it lets the strip swap
    // in the waiting view and lay itself out. Geometry read before that turn would still be the
    // idle link's.
    signIn->click();
    turn();
    ASSERT_TRUE(account.isSigningIn());
    // Gives a widget's place in the strip's own coordinates, whatever it is nested in, so the
    // rectangles can be compared with each other. A missing or hidden widget gives an empty
    // rectangle, and the loop below turns that into a failure.
    const auto placeIn = [&](const QString& name) {
        QWidget* widget = status->findChild<QWidget*>(name);
        return widget && widget->isVisible() ? QRect(widget->mapTo(status, QPoint(0, 0)), widget->size()) : QRect();
    };
    const QRect error = placeIn(QStringLiteral("commentAIError"));
    const QRect waiting = placeIn(QStringLiteral("account.signInWaitingText"));
    const QRect reopen = placeIn(QStringLiteral("account.reopenSignIn"));
    const QRect cancel = placeIn(QStringLiteral("account.cancelSignIn"));
    const QRect retry = placeIn(QStringLiteral("commentAIRetry"));
    for (const QRect& r : {error, waiting, reopen, cancel, retry})
        ASSERT_FALSE(r.isEmpty());
    // Half the strip is the floor for both texts. Were they laid in one row with the links, they
    // would be squeezed into a narrow column of many short lines.
    EXPECT_GE(error.width(), status->width() / 2) << "the failure keeps its width";
    EXPECT_GE(waiting.width(), status->width() / 2);
    // Five rectangles make ten pairs, and each pair is checked once, since j starts at i + 1.
    const QList<QRect> all{error, waiting, reopen, cancel, retry};
    for (qsizetype i = 0; i < all.size(); ++i)
        for (qsizetype j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(all[i].intersects(all[j])) << i << " over " << j;
    // The whole strip is inside the card: nothing is cut at its bottom.
    EXPECT_LE(status->mapTo(layer().card(), QPoint(0, status->height())).y(), layer().card()->height());
    // Taken while the sign-in waits, to be compared once it has ended. The labels are compared as
    // a whole list, so one more visible label with text fails the check, even if it repeats the
    // same words.
    const QString answerError = status->findChild<QLabel*>(QStringLiteral("commentAIError"))->text();
    const auto shownTexts = [&] {
        QStringList out;
        for (const QLabel* label : status->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                out << label->text();
        return out;
    };
    // The sign-in ends with an error first and is cancelled the second time round. Both ends must
    // lead to the same place: an idle link and the answer's own failure as the sole text.
    account.finishSignIn(AccountError::keychain(-2070));
    turn();
    // Looked up by name again instead of reusing the earlier pointer, since the strip may have
    // made a new button when the waiting view went.
    auto* again = status->findChild<QPushButton*>(QStringLiteral("account.signIn"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isVisible()) << "the link is idle again";
    EXPECT_EQ(shownTexts(), QStringList{answerError}) << "only the answer's own failure shows";
    again->click();
    turn();
    account.cancelSignIn();
    turn();
    EXPECT_TRUE(status->findChild<QPushButton*>(QStringLiteral("account.signIn"))->isVisible());
    EXPECT_EQ(shownTexts(), QStringList{answerError});
}

// Pressing the strip's sign-in grows it by the waiting view: the card grows with it, at the
// layer's width and at others, and the waiting view's links stay inside the card, above the
// reply field, where a press reaches them.
TEST_F(CommentsLayerTest, ACardGrowsWithItsSignInWaitingAndKeepsTheLinksClearOfTheField)
{
    // Declared first and therefore destroyed last, after the extra cards and their host, so the
    // shared account outlives each card that shows it.
    SignInOffered offered;
    FakeWexlyAccount& account = offered.account;
    askWithoutProvider();
    ASSERT_TRUE(layer().card());
    ASSERT_EQ(layer().card()->status()->form(), CommentPlacement::AIStatusForm::failed);
    const BoardComment thread = shown().board().comments.first();
    // The same thread's card laid out narrower and wider than the layer lays it.
    QWidget host;
    host.resize(600, 900);
    // The layer's own card comes first, then two that no layer manages. Those two get their height
    // once, before the sign-in, so whatever they gain later they must take by themselves when
    // their strip grows.
    std::vector<CommentThread*> cards{layer().card()};
    for (const int width : {260, 460}) {
        auto* card = new CommentThread(shown(), model->seams(), thread, &host);
        card->setFixedWidth(width);
        card->resize(width, card->heightForWidth(width));
        cards.push_back(card);
    }
    host.show();
    turn();
    // The shield's rectangle is read before the sign-in starts. It is the base for the checks at
    // the end, which expect it to grow in height and keep its origin.
    const Rect shield = model->root().layout().scrollExclusions.value(QStringLiteral("comment"));

    auto* signIn = layer().card()->status()->findChild<QPushButton*>(QStringLiteral("account.signIn"));
    ASSERT_TRUE(signIn && signIn->isVisible());
    // One press, on the layer's card alone, but all three cards are measured afterwards: they
    // share one account, so its signing-in state reaches each strip. The press goes to the
    // button's middle as a real click would.
    QTest::mouseClick(signIn, Qt::LeftButton, Qt::NoModifier, signIn->rect().center());
    turn();
    ASSERT_TRUE(account.isSigningIn());
    for (CommentThread* card : cards) {
        SCOPED_TRACE(card->width());
        const auto placeOf = [card](const QWidget* widget) { return QRect(widget->mapTo(card, QPoint(0, 0)), widget->size()); };
        // The panel inside the card widget's room for its shadow.
        const QRect panel = card->rect().adjusted(14, 14, -14, -14);
        const QRect field = placeOf(card->field());
        const QRect status = placeOf(card->status());
        EXPECT_TRUE(panel.contains(field)) << "the field inside the card";
        // QRect::bottom() is the last row inside the rectangle, so touching is allowed: a strip at
        // y 100 with height 20 has bottom 119, and a field starting at 120 passes.
        EXPECT_LE(status.bottom(), field.top() - 1) << "the strip above the field";
        for (const QString& name : {QStringLiteral("account.reopenSignIn"), QStringLiteral("account.cancelSignIn")}) {
            auto* link = card->findChild<QPushButton*>(name);
            ASSERT_TRUE(link && link->isVisible()) << name.toStdString();
            const QRect place = placeOf(link);
            EXPECT_TRUE(panel.contains(place)) << name.toStdString();
            EXPECT_FALSE(place.intersects(field)) << name.toStdString();
            EXPECT_TRUE(status.contains(place)) << name.toStdString();
            // What a press at the link's middle reaches is the link.
            QWidget* under = card->childAt(place.center());
            EXPECT_EQ(under, link) << name.toStdString() << " under " << (under ? under->metaObject()->className() : "nothing");
        }
        // A lower bound only. The gap check further down is the other half: it fails a card that
        // is tall enough because it left empty space under the links.
        EXPECT_GE(card->height(), card->heightForWidth(card->width())) << "the card takes all it shows";
        // And no more: the retry button follows the links' line.
        const QRect retry = placeOf(card->status()->findChild<QWidget*>(QStringLiteral("commentAIRetry")));
        const QRect cancel = placeOf(card->findChild<QPushButton*>(QStringLiteral("account.cancelSignIn")));
        EXPECT_LE(retry.top() - cancel.bottom(), 8) << "an empty band under the links";
    }
    // The shield over the canvas follows the grown card.
    CommentThread* placed = layer().card();
    const Rect grown = model->root().layout().scrollExclusions.value(QStringLiteral("comment"));
    // The shield covers the visible panel, not the shadow's room: 14 pixels above and 14 below
    // make the 28 taken off the widget's height. The unchanged origin shows that the card grows
    // downwards.
    EXPECT_EQ(grown.height(), placed->height() - 28);
    EXPECT_GT(grown.height(), shield.height());
    EXPECT_EQ(grown.origin, shield.origin);
}

// However a send reaches the composer, its comment is stored once: Return and then the arrow in
// the same turn, a second Return, or a draft taken from under the card before the card goes.
TEST_F(CommentsLayerTest, ACommentSentEitherWayIsStoredOnce)
{
    // Collects the text of each stored thread in board order, so comparing with a whole list
    // catches a duplicate as well as a missing thread.
    const auto texts = [&] {
        QStringList out;
        for (const BoardComment& thread : shown().board().comments)
            out.append(thread.text());
        return out;
    };
    // Closes any open card, begins a draft on the given note and types into the new composer
    // without sending. It returns null if no composer came, so callers assert on the result before
    // they use it.
    const auto compose = [&](unsigned on, const QString& text) -> CommentComposer* {
        shown().comments().setOpenCommentID(std::nullopt);
        shown().setSelection({id(on)});
        beginCommentOnSelection(shown());
        turn();
        CommentComposer* composer = layer().composer();
        if (composer)
            typeText(composer->field()->input()->editor(), text);
        return composer;
    };
    // Return, then a click on the arrow before the card has gone.
    CommentComposer* composer = compose(1, QStringLiteral("please summarise"));
    ASSERT_TRUE(composer);
    // The three sends that follow take different ways in: the key, the field and the composer
    // itself. No turn runs between them, so the card is still alive for each. A turn here would
    // let the layer take it away and leave the pointer dangling.
    composer->field()->choose(CommentIntent::task);
    QTest::keyClick(composer->field()->input()->editor(), Qt::Key_Return);
    composer->field()->send(CommentIntent::task);
    composer->post(QStringLiteral("please summarise"), CommentIntent::task);
    turn();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("please summarise")});
    // The draft taken away under the card (a refresh, a click landing after the send): the
    // send still makes its thread, once.
    composer = compose(2, QStringLiteral("second"));
    ASSERT_TRUE(composer);
    // Clearing the draft does not remove the composer at once; the layer does that in a later
    // turn. In that gap the arrow can still be pressed, and the composer must post from what it
    // holds itself, since the draft is already gone.
    shown().comments().setCommentDraft(std::nullopt);
    ASSERT_EQ(layer().composer(), composer) << "the card goes a turn later";
    composer->findChild<QAbstractButton*>(QStringLiteral("commentSend"))->click();
    turn();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("please summarise"), QStringLiteral("second")}));
    EXPECT_FALSE(shown().comments().commentDraft());
}

// A card that opens under a resting pointer (the thread just posted, where the composer's send
// arrow was) shows no delete button until the pointer moves: a second click there deleted the
// whole thread it had just made.
TEST_F(CommentsLayerTest, TheDeleteButtonWaitsForThePointerToMoveOverTheRow)
{
    // Plays the pointer with hand-made hover events, so the result does not depend on where the
    // real cursor is. The sequence is what counts: an enter, a move that goes nowhere, a true
    // move, then a leave.
    const QUuid made = addThread({150, 150}, 1);
    shown().comments().setOpenCommentID(made);
    turn();
    ASSERT_TRUE(layer().card());
    auto* row = layer().card()->findChild<CommentMessageRow*>(QStringLiteral("commentMessage"));
    ASSERT_TRUE(row);
    const QPointF at = row->deleteButton()->geometry().center();
    QHoverEvent enter(QEvent::HoverEnter, at, at, QPointF(-1, -1));
    QCoreApplication::sendEvent(row, &enter);
    // Old and new position are equal, so this move reports no motion. Qt can send such events when
    // a widget appears or shifts under a resting pointer, and the row must not take them for a
    // visit.
    QHoverEvent still(QEvent::HoverMove, at, at, at);
    QCoreApplication::sendEvent(row, &still);
    EXPECT_FALSE(row->deleteButton()->isVisible()) << "the card came to the pointer; the pointer has not come to the row";
    // Three pixels aside is still over the row but differs from the old position, and that is
    // enough to bring the button out. Leaving the row hides it again.
    const QPointF moved = at + QPointF(-3, 0);
    QHoverEvent move(QEvent::HoverMove, moved, moved, at);
    QCoreApplication::sendEvent(row, &move);
    EXPECT_TRUE(row->deleteButton()->isVisible());
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), moved);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->deleteButton()->isVisible());
}

// The posted thread's card opens where its composer was: where the send arrow lay, a press on
// the pointer's first visit reaches nothing (the delete button of the first row lies there);
// once the pointer has left that place, the button there takes its press again.
TEST_F(CommentsLayerTest, WhereTheSendArrowWasAPressOnThePointersFirstVisitReachesNothing)
{
    shown().setSelection({id(1)});
    beginCommentOnSelection(shown());
    turn();
    CommentComposer* composer = layer().composer();
    ASSERT_TRUE(composer);
    auto* arrow = composer->findChild<QAbstractButton*>(QStringLiteral("commentSend"));
    ASSERT_TRUE(arrow);
    // Worked out in the view's coordinates while the composer still exists. The arrow goes away
    // with the composer after the post, and the same spot is then examined in the new card.
    const QPoint at = arrow->mapTo(view.get(), arrow->rect().center());
    typeText(composer->field()->input()->editor(), QStringLiteral("見て"));
    QTest::keyClick(composer->field()->input()->editor(), Qt::Key_Return);
    turn();
    ASSERT_EQ(shown().board().comments.size(), 1);
    ASSERT_TRUE(layer().card());
    // childAt gives the topmost child at the spot, so this proves that the guard lies over the
    // card. QTest sends a click straight to the widget it is given, so without this lookup the
    // click would prove nothing about what a person would hit.
    QWidget* guard = view->childAt(at);
    ASSERT_TRUE(guard);
    EXPECT_EQ(guard->objectName(), QStringLiteral("commentPressGuard"));
    QTest::mouseClick(guard, Qt::LeftButton, Qt::NoModifier, guard->mapFrom(view.get(), at));
    turn();
    EXPECT_EQ(shown().board().comments.size(), 1) << "the press meant for the arrow deleted the thread";
    // Stands for the pointer going away from the spot. After it the guard must be gone; if childAt
    // then finds nothing, the empty name differs from the guard's and passes too.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(guard, &leave);
    turn();
    EXPECT_NE(view->childAt(at) ? view->childAt(at)->objectName() : QString(), QStringLiteral("commentPressGuard"));
}

// Pins, their piles and the cards belong to the board: a widget of a layer above the comments'
// (the start panel, a bar) covers them, however late they come or are stacked again.
TEST_F(CommentsLayerTest, PinsPilesAndCardsStayUnderTheWidgetsOfTheLayersAbove)
{
    // Made before any pin. Qt puts a new child on top of its siblings, so each pin, plane and card
    // added from here on would cover this widget unless the layer stacks it lower on purpose.
    auto* over = new QWidget(view.get());
    over->setGeometry(view->rect());
    over->show();
    QUuid last;
    // Places repeat in steps of 3 pixels, 7 across and 5 down, so the 40 threads lie within x 150
    // to 168 and y 150 to 162. With bubbles 28 pixels wide they all overlap, which makes the layer
    // gather them into a pile.
    for (int i = 0; i < 40; ++i)
        last = addThread({150.0 + (i % 7) * 3, 150.0 + (i % 5) * 3});
    shown().comments().setOpenCommentID(last);
    turn();
    ASSERT_TRUE(layer().card());
    // Qt keeps sibling widgets in the parent's children list in stacking order, the later one on
    // top, so a lower index means underneath.
    const qsizetype ceiling = view->children().indexOf(over);
    qsizetype pins = 0, planes = 0;
    for (QObject* child : view->children()) {
        const bool ours = qobject_cast<CommentPin*>(child) || qobject_cast<CommentPinPlane*>(child) ||
                          qobject_cast<CommentThread*>(child);
        pins += qobject_cast<CommentPin*>(child) != nullptr;
        planes += qobject_cast<CommentPinPlane*>(child) != nullptr;
        if (ours) {
            EXPECT_LT(view->children().indexOf(child), ceiling) << child->metaObject()->className();
        }
    }
    // Guards against an empty pass: with no pins or planes among the children, the loop above
    // would have compared nothing.
    EXPECT_GT(pins + planes, 0);
    EXPECT_GT(planes, 0) << "the heap is held in a pile";
    // The margin plus half of the 28 pixel bubble is the middle of the pin. A press there has to
    // reach the covering widget.
    const QPoint pinAt = layer().pins().constLast()->mapTo(view.get(), QPoint(CommentPin::margin + 14, CommentPin::margin + 14));
    EXPECT_EQ(view->childAt(pinAt), over);
    delete over;
}

// The strip under the messages changes while the card is open (the answer starts, then fails for
// want of a key): the card takes the strip's new height at once, and nothing lies over anything.
TEST_F(CommentsLayerTest, TheOpenCardMakesRoomForAFailureThatArrivesAfterIt)
{
    // The thread is marked as being answered before it is opened, so the card is first built for
    // the answering strip. The end of the answer and the error are then set within one turn, and
    // the open card has to go from one form to the other and find room for a taller notice.
    const QUuid t = addThread({150, 150}, 1);
    shown().comments().setAnsweringComments({t});
    shown().comments().setOpenCommentID(t);
    turn();
    ASSERT_TRUE(layer().card());
    EXPECT_EQ(layer().card()->status()->form(), CommentPlacement::AIStatusForm::answering);
    shown().comments().setAnsweringComments({});
    IdMap<QString> errors;
    errors.insert(t, QStringLiteral("API キーがありません。設定で保存してください。"));
    shown().comments().setCommentAIErrors(errors);
    turn();
    CommentThread* card = layer().card();
    ASSERT_TRUE(card);
    ASSERT_EQ(card->status()->form(), CommentPlacement::AIStatusForm::failed);
    auto* list = card->findChild<QScrollArea*>(QStringLiteral("commentMessages"));
    ASSERT_TRUE(list);
    // The list, the strip and the field are compared by geometry(), which is relative to a
    // widget's parent. The comparison holds as long as all three are direct children of the card.
    const QRect status = card->status()->geometry();
    const QRect field = card->field()->geometry();
    EXPECT_LE(list->geometry().bottom(), status.top()) << "the message stays above the notice";
    EXPECT_LE(status.bottom(), field.top());
    EXPECT_LE(field.bottom(), card->height() - 14) << "the field stays inside the card";
    auto* error = card->findChild<QLabel*>(QStringLiteral("commentAIError"));
    ASSERT_TRUE(error);
    // A wrapped label squeezed by its layout would cut its last lines without changing its text,
    // so the height is checked against what the text needs at the width it was given.
    EXPECT_GE(error->height(), error->heightForWidth(error->width())) << "the notice is not cut";
}

TEST_F(CommentsLayerTest, EscapeCancelsAndABlankTextSendsNothing)
{
    // Begins on bare canvas, so there is a point and no target. A Return on three spaces must
    // neither post nor clear the field. Escape then ends the draft and the composer together and
    // leaves no thread.
    beginComment(shown(), {600, 500});
    turn();
    CommentField* field = layer().composer()->field();
    QTest::keyClicks(field->input()->editor(), QStringLiteral("   "));
    QTest::keyClick(field->input()->editor(), Qt::Key_Return);
    EXPECT_FALSE(field->sendButton()->isEnabled());
    EXPECT_EQ(field->input()->text(), QStringLiteral("   ")) << "a blank text stays";
    QTest::keyClick(field->input()->editor(), Qt::Key_Escape);
    turn();
    EXPECT_FALSE(shown().comments().commentDraft());
    EXPECT_FALSE(layer().composer());
    EXPECT_TRUE(shown().board().comments.isEmpty());
}

TEST_F(CommentsLayerTest, ANewDraftPointMakesANewComposerAnotherIntentKeepsIt)
{
    beginComment(shown(), {600, 500});
    turn();
    // Turns null if the composer is deleted, so the last check stays meaningful even if the new
    // composer gets the old one's address. In that case it also demands that a new composer
    // exists, since null would equal null.
    QPointer<CommentComposer> first = layer().composer();
    // A copy of the draft with just the intent changed. The layer has to tell this from a moved
    // draft: rebuilding the composer on a mere change of intent would throw away the text typed so
    // far.
    CommentState::CommentDraft draft = *shown().comments().commentDraft();
    draft.intent = CommentIntent::task;
    shown().comments().setCommentDraft(draft);
    turn();
    EXPECT_EQ(layer().composer(), first.data());
    beginComment(shown(), {610, 500});
    turn();
    EXPECT_NE(layer().composer(), first.data());
}

TEST_F(CommentsLayerTest, PinsExistOnlyNearTheVisibleArea)
{
    // Pins are kept up to 40 pixels beyond the edge of the 1000 pixel wide view, so 1039 gets one
    // and 1041 does not. Panning by -10 brings 1041 to 1031, inside that margin, and its pin
    // appears.
    const QUuid near = addThread({1000 + 39, 400});
    const QUuid far = addThread({1000 + 41, 400});
    const QUuid on = addThread({150, 150}, 1);
    EXPECT_TRUE(pinOf(near));
    EXPECT_FALSE(pinOf(far));
    ASSERT_TRUE(pinOf(on));
    // The tip at the bubble's bottom left marks the point, inset by the margin on both sides.
    // bottomLeft() is the last row inside the widget, one less than its lower edge, hence the + 1
    // that lands exactly on (150, 150).
    EXPECT_EQ(pinOf(on)->geometry().bottomLeft() + QPoint(CommentPin::margin, -CommentPin::margin + 1),
              QPoint(150, 150));
    shown().setViewport(CanvasViewport({-10, 0}, 1));
    turn();
    EXPECT_TRUE(pinOf(far));
}

// The pin with the keys that a pan takes out of the view leaves them on the canvas, unringed,
// and takes them back with its ring once it is placed again; not once the person moved them
// meanwhile (another control took them, or a press on the canvas put them there anew).
TEST_F(CommentsLayerTest, APinTakenOutOfTheViewTakesItsKeysBackUnlessTheyWereMoved)
{
    FocusRing::install();
    const QUuid thread = addThread({500, 400});
    auto* other = new QPushButton(QStringLiteral("other"), view.get());
    other->setGeometry(10, 10, 80, 30);
    other->show();
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool back;
    };
    const QList<Case> cases{
        {"nothing", [] {}, true},
        {"another control took them and gave them back", [&] {
             // After these two calls the canvas has the focus, just as if nothing had happened.
             // The layer therefore has to notice the move itself; a look at who holds the focus
             // when the pin returns would not tell the cases apart.
             other->setFocus(Qt::TabFocusReason);
             view->setFocus(Qt::BacktabFocusReason);
         }, false},
        {"a press on the canvas", [&] { QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(300, 300)); }, false},
    };
    for (const Case& c : cases) {
        // Each case starts by bringing the pin back into view, since the case before ended with
        // its own pans. The pin is then focused as by Tab, because the ring is what a keyboard
        // user would see and must get back.
        shown().setViewport(CanvasViewport({0, 0}, 1));
        turn();
        ASSERT_TRUE(pinOf(thread)) << c.what;
        pinOf(thread)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(FocusRing::shownIn(view.get())) << c.what;
        // Moves the thread from x 500 to -1500, far beyond the 40 pixel margin, so its pin goes
        // away while it holds the focus. The focus must land on the view and not vanish, with no
        // ring drawn round the canvas.
        shown().setViewport(CanvasViewport({-2000, 0}, 1));
        turn();
        ASSERT_FALSE(pinOf(thread)) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), view.get()) << c.what;
        EXPECT_FALSE(FocusRing::shownIn(view.get())) << c.what;
        c.meanwhile();
        turn();
        shown().setViewport(CanvasViewport({0, 0}, 1));
        turn();
        CommentPin* pin = pinOf(thread);
        ASSERT_TRUE(pin) << c.what;
        EXPECT_EQ(QApplication::focusWidget() == pin, c.back) << c.what;
        const QWidget* ring = FocusRing::shownIn(view.get());
        // The ring has to surround the pin and be narrower than half the view. Without the width
        // limit, a ring round the whole canvas would also contain the pin and count as the pin's
        // own.
        const bool ringed = ring && ring->geometry().contains(pin->geometry()) && ring->width() < view->width() / 2;
        EXPECT_EQ(ringed, c.back) << c.what;
    }
}

TEST_F(CommentsLayerTest, PinsAfterPansAndZoomsEqualAFreshLayersAndAPinScrolledIntoViewShows)
{
    // 300 threads over the first note, some with replies or an agent's, one on the other note
    // and one beyond the right edge.
    const Author bot = Author::agent(QUuid::createUuid(), QStringLiteral("Codex"));
    QUuid far, top;
    shown().changeComments([&](Board& b) {
        // The seed is fixed, so the same places come on each run with a given standard library and
        // a failure can be repeated.
        std::mt19937 random(3);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < 300; ++i) {
            // Places fall inside note 1. Each fourth thread is the agent's, and i % 3 gives it 0,
            // 1 or 2 replies, so both author kinds and several counts end up in the pile. The
            // variable ends as the last of the 300, which no later thread in the pile can cover.
            top = addComment(b, QStringLiteral("山 %1").arg(i), i % 4 ? person : bot,
                             {100 + 120 * unit(random), 100 + 96 * unit(random)}, id(1), false)->id;
            for (int r = 0; r < i % 3; ++r)
                b.comments.last().messages.append(
                    BoardComment::Message{QUuid::createUuid(), bot, QStringLiteral("返"), Date{double(r)}});
        }
        (void)addComment(b, QStringLiteral("横"), person, {450, 150}, id(2), false);
        far = addComment(b, QStringLiteral("遠く"), person, {1250, 300}, std::nullopt, false)->id;
        return true;
    });
    turn();
    // What a layer shows: each pin's thread, place and count, in board order.
    const auto shownBy = [&](const QList<CommentPin*>& pins) {
        // Pins are indexed by thread and written out in board order, since two layers may list the
        // same pins differently. Positions come from canvasPos, because the position of a pin held
        // in a plane is relative to that plane.
        QHash<QUuid, CommentPin*> byThread;
        for (CommentPin* pin : pins)
            byThread.insert(pin->thread().id, pin);
        QStringList out;
        for (const BoardComment& thread : shown().board().comments)
            if (CommentPin* pin = byThread.value(thread.id))
                out.append(QStringLiteral("%1 %2,%3 %4×%5 %6")
                               .arg(thread.text())
                               .arg(pin->canvasPos().x())
                               .arg(pin->canvasPos().y())
                               .arg(pin->width())
                               .arg(pin->height())
                               .arg(pin->shape().count));
        return out;
    };
    // Of two pins that overlap, the later thread's is stacked over the other: a pin held in a
    // plane is stacked where its plane is, then within it.
    const auto laterOverEarlier = [&] {
        const auto stackedAt = [&](CommentPin* pin) {
            // The pair compares by its first number and then its second: the place of the pin, or
            // of its plane, among the view's children, then the pin's place within its parent. Two
            // pins of one plane tie on the first and are decided by the second.
            QWidget* top = pin->drawnBy() ? static_cast<QWidget*>(pin->drawnBy()) : pin;
            return std::pair{view->children().indexOf(top), pin->parentWidget()->children().indexOf(pin)};
        };
        QList<CommentPin*> pins;
        for (const BoardComment& thread : shown().board().comments)
            if (CommentPin* pin = pinOf(thread.id))
                pins.append(pin);
        for (qsizetype i = 0; i < pins.size(); ++i)
            for (qsizetype j = i + 1; j < pins.size(); ++j)
                if (QRect(pins[i]->canvasPos(), pins[i]->size()).intersects(QRect(pins[j]->canvasPos(), pins[j]->size()))
                    && !(stackedAt(pins[i]) < stackedAt(pins[j])))
                    return false;
        return true;
    };
    EXPECT_FALSE(pinOf(far));
    ASSERT_TRUE(pinOf(top));
    EXPECT_LT(layer().pins().size(), 200) << "pins wholly under later ones have no view";
    // The steps run in order on one layer, each starting from what the last left. The zoom keeps a
    // board point in place, as a wheel zoom does: (200, 200) is at (199.6, 183.3) before it, from
    // 200 - 0.4 and 200 - 16.7, and after it, from 280 - 80.4 and 280 - 96.7.
    const struct {
        const char* name;
        CanvasViewport viewport;
    } steps[] = {
        {"a wheel step", CanvasViewport({0, -12}, 1)},
        {"another", CanvasViewport({0, -24}, 1)},
        {"a part of a point", CanvasViewport({-0.4, -16.7}, 1)},
        {"zoomed in", CanvasViewport({-80.4, -96.7}, 1.4)},
        {"a wheel step zoomed in", CanvasViewport({-80.4, -108.7}, 1.4)},
        {"zoomed out", CanvasViewport({30, 20}, 0.5)},
        {"the far thread in view", CanvasViewport({-300, 0}, 1)},
        {"and back", CanvasViewport({0, 0}, 1)},
    };
    // The pile drawn as one picture looks as its pins drawn each by itself.
    const auto visiblePlanes = [&] {
        qsizetype n = 0;
        for (CommentPinPlane* plane : view->findChildren<CommentPinPlane*>(Qt::FindDirectChildrenOnly))
            n += plane->isVisible();
        return n;
    };
    const auto drawnAsOneEqualsEachByItself = [&] {
        // The picture with the planes is taken before anything is touched. The layer is then
        // changed by hand to draw each pin alone, and what was changed is remembered so that it
        // can be put back: each pin's plane and which planes were visible.
        const QImage asOne = grab();
        // Each pin back on the canvas, raised in board order, its plane hidden.
        QHash<CommentPin*, CommentPinPlane*> planes;
        for (const BoardComment& thread : shown().board().comments)
            if (CommentPin* pin = pinOf(thread.id)) {
                planes.insert(pin, pin->drawnBy());
                // Taking the pin from its plane puts it back on the canvas. Raising them one after
                // another in board order rebuilds the plain stacking in which a later thread
                // covers an earlier one.
                pin->setDrawnBy(nullptr);
                pin->raise();
            }
        QList<QWidget*> hidden;
        for (CommentPinPlane* plane : view->findChildren<CommentPinPlane*>(Qt::FindDirectChildrenOnly))
            if (plane->isVisible()) {
                plane->hide();
                hidden.append(plane);
            }
        const QImage each = grab();
        // The same layer goes on to the next step, so the planes are shown again, each pin is
        // given back to the plane it had, and the planes are raised last. Pins that had no plane
        // get null once more.
        for (QWidget* plane : hidden)
            plane->show();
        for (const BoardComment& thread : shown().board().comments)
            if (CommentPin* pin = pinOf(thread.id))
                pin->setDrawnBy(planes.value(pin));
        for (QWidget* plane : hidden)
            plane->raise();
        // Blending a picture of the pins once rounds other than blending each: a few levels.
        int worst = asOne.size() == each.size() ? 0 : 255;
        for (int y = 0; y < asOne.height() && worst < 255; ++y)
            for (int x = 0; x < asOne.width(); ++x) {
                const QRgb a = asOne.pixel(x, y), b = each.pixel(x, y);
                // Keeps the largest difference seen in a colour channel over the whole picture.
                // Pictures of different size start at 255, which skips the loops and fails the
                // check at the end.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        return worst <= 3;
    };
    EXPECT_EQ(visiblePlanes(), 1) << "the pile on the first note";
    EXPECT_TRUE(drawnAsOneEqualsEachByItself());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        shown().setViewport(step.viewport);
        turn();
        EXPECT_TRUE(drawnAsOneEqualsEachByItself());
        const QStringList panned = shownBy(layer().pins());
        EXPECT_TRUE(laterOverEarlier());
        // A second layer on the same view, built straight at this viewport without any pan behind
        // it. What the old layer shows was written down as text just before, so the two can be
        // compared although both have pins in the view at once.
        auto fresh = std::make_unique<CommentsLayer>(CanvasContext{model->layout(), model->seams(), shown(), *view});
        turn();
        EXPECT_EQ(panned, shownBy(fresh->pins()));
        // Must go before the next step. The pictures and the plane count take in whatever the view
        // holds, and the second layer's pins would be part of them.
        fresh.reset();
        turn();
    }
    shown().setViewport(CanvasViewport({-300, 0}, 1));
    turn();
    ASSERT_TRUE(pinOf(far)) << "a pin scrolled into view shows";
    EXPECT_TRUE(pinOf(far)->isVisible());
    // Board x 1250 with the offset of -300 gives 950, inside the view, and y stays 300.
    EXPECT_EQ(pinOf(far)->geometry().bottomLeft() + QPoint(CommentPin::margin, -CommentPin::margin + 1), QPoint(950, 300));
}

TEST_F(CommentsLayerTest, AnEarlierPinThatJoinsAPileStaysUnderTheLaterOnesItOverlaps)
{
    // The first thread stands apart at 100 %; at 50 % it joins the pile of the forty after it.
    QUuid first;
    // At full size the first pin stands at x 810 and the last of the others at 600 + 4 × 39 = 756,
    // both at y 678: 54 apart, more than a bubble's 28. At half size they are at 405 and 378, only
    // 27 apart, so they overlap and the first joins the pile.
    QList<QUuid> later;
    shown().changeComments([&](Board& b) {
        first = addComment(b, QStringLiteral("先"), person, {810, 678}, std::nullopt, false)->id;
        for (int i = 0; i < 40; ++i)
            later.append(addComment(b, QStringLiteral("後 %1").arg(i), person, {600 + 4.0 * i, 600 + 2.0 * i},
                                    std::nullopt, false)->id);
        return true;
    });
    turn();
    ASSERT_TRUE(pinOf(first));
    ASSERT_FALSE(pinOf(first)->drawnBy()) << "apart from the pile at 100 %";
    shown().setViewport(CanvasViewport({0, 0}, 0.5));
    turn();
    CommentPin* joined = pinOf(first);
    ASSERT_TRUE(joined && joined->drawnBy()) << "in the pile at 50 %";
    // A press goes to the top child under the pointer: every later pin it overlaps is above it.
    const QObjectList& children = joined->parentWidget()->children();
    // Overlap is measured with places on the canvas. Pins of other planes are left out in the
    // loop, because an index in the children list says something about stacking only between
    // widgets with the same parent.
    const QRect at(joined->canvasPos(), joined->size());
    int overlapped = 0;
    for (const QUuid& id : std::as_const(later))
        if (CommentPin* pin = pinOf(id); pin && pin->drawnBy() == joined->drawnBy() &&
                                         QRect(pin->canvasPos(), pin->size()).intersects(at)) {
            ++overlapped;
            EXPECT_LT(children.indexOf(joined), children.indexOf(pin)) << pin->thread().text().toStdString();
        }
    // Without at least one overlapping pin the loop would have checked nothing and the test would
    // pass empty.
    EXPECT_GT(overlapped, 0);
}

TEST_F(CommentsLayerTest, OnlyTheBubbleTakesThePointerTheRestOfThePinsWidgetIsTheCanvas)
{
    const QUuid t = addThread({150, 150}, 1);
    turn();
    CommentPin* pin = pinOf(t);
    ASSERT_TRUE(pin);
    // The bubble is a 28 pixel square at the widget's bottom left, inset by the margin. One pixel
    // in from its round top right corner is about 18.4 from the centre (13 × √2), beyond a radius
    // of 14, so that point belongs to the canvas although it lies inside the square.
    const QRectF box(CommentPin::margin, pin->height() - CommentPin::margin - 28, 28, 28);
    struct Case {
        const char* name;
        QPointF at;
        bool inside;
    };
    const QList<Case> cases = {
        {"the middle", box.center(), true},
        {"the tip's near-square corner", box.bottomLeft() + QPointF(1, -1), true},
        {"the round top-right corner's outside", box.topRight() + QPointF(-1, 1), false},
        {"the margin", QPointF(2, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pin->inRegion(c.at), c.inside);
    }
    // A click in the margin opens nothing; one on the bubble opens the card.
    QTest::mouseClick(pin, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    turn();
    EXPECT_FALSE(shown().comments().openCommentID());
    QTest::mouseClick(pin, Qt::LeftButton, Qt::NoModifier, box.center().toPoint());
    turn();
    EXPECT_EQ(shown().comments().openCommentID(), t);
}

TEST_F(CommentsLayerTest, ThePinsAndTheCardsMenusAndTheHoverCardFollowTheThread)
{
    const QString select = QStringLiteral("付いている要素を選ぶ");
    // The menus are compared as whole lists, so order and the empty entry before the delete item
    // count as well. The entry that selects the element appears only while the thread has one that
    // still exists, and the card's menu has no open or close entry of its own.
    struct Case {
        const char* name;
        bool onNote;
        bool noteDeleted;
        bool resolved;
        bool open;
        QStringList pin;
        QStringList card; // empty: no card
        bool preview;     // the hover card shows on hover
    };
    const QList<Case> cases = {
        {"closed on a note", true, false, false, false,
         {QStringLiteral("開く"), QStringLiteral("解決"), select, QString(), QStringLiteral("コメントを削除")}, {}, true},
        {"open on a note", true, false, false, true,
         {QStringLiteral("閉じる"), QStringLiteral("解決"), select, QString(), QStringLiteral("コメントを削除")},
         {QStringLiteral("解決"), select, QString(), QStringLiteral("コメントを削除")}, false},
        {"resolved and open", true, false, true, true,
         {QStringLiteral("閉じる"), QStringLiteral("未解決に戻す"), select, QString(), QStringLiteral("コメントを削除")},
         {QStringLiteral("未解決に戻す"), select, QString(), QStringLiteral("コメントを削除")}, false},
        {"its note deleted", true, true, false, true,
         {QStringLiteral("閉じる"), QStringLiteral("解決"), QString(), QStringLiteral("コメントを削除")},
         {QStringLiteral("解決"), QString(), QStringLiteral("コメントを削除")}, false},
        {"on a bare point, closed", false, false, false, false,
         {QStringLiteral("開く"), QStringLiteral("解決"), QString(), QStringLiteral("コメントを削除")}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both notes are put back for each case, because one case deletes note 1. Showing resolved
        // threads is switched on as well; otherwise the resolved case would have neither pin nor
        // card to look at.
        setNodes({node(1, NodeKind::note, {}, {100, 100, 120, 96}), node(2, NodeKind::note, {}, {400, 100, 120, 96})});
        shown().comments().setShowResolvedComments(true);
        const QUuid t = addThread({150, 150}, c.onNote ? std::optional<unsigned>(1) : std::nullopt);
        if (c.resolved)
            setCommentResolved(shown(), t, true);
        // Deleted after the thread was attached to it, so the thread keeps a target that is no
        // longer on the board. It must then offer the same menu as one on a bare point.
        if (c.noteDeleted)
            setNodes({node(2, NodeKind::note, {}, {400, 100, 120, 96})});
        shown().comments().setOpenCommentID(c.open ? std::optional(t) : std::nullopt);
        turn();
        CommentPin* pin = pinOf(t);
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->menuTitles(), c.pin);
        CommentThread* card = layer().card();
        if (c.card.isEmpty()) {
            EXPECT_FALSE(card && card->isVisible());
        } else {
            ASSERT_TRUE(card);
            EXPECT_EQ(card->menuTitles(), c.card);
        }
        QHoverEvent hover(QEvent::HoverEnter, QPointF(pin->width() / 2.0, pin->height() / 2.0), QPointF(), QPointF());
        QCoreApplication::sendEvent(pin, &hover);
        EXPECT_EQ(pin->previewShown(), c.preview);
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(), QPointF());
        QCoreApplication::sendEvent(pin, &leave);
        EXPECT_FALSE(pin->previewShown());
        // Closes the card and deletes the thread, so that the next case starts with an empty board
        // of comments and its pin is not covered or piled with this one's.
        shown().comments().setOpenCommentID(std::nullopt);
        deleteComment(shown(), t);
        turn();
    }
}

// The pointer moves 700 pixels at scale 2, which is 350 on the board: 150 + 350 = 500, with y
// still 150. That point lies in note 2, whose x runs from 400 to 520, so the thread changes its
// target from the first note to the second.
TEST_F(CommentsLayerTest, DraggingAPinMovesTheThreadByTheTranslationOverTheScale)
{
    const QUuid t = addThread({150, 150}, 1);
    shown().setViewport(CanvasViewport({0, 0}, 2));
    turn();
    CommentPin* pin = pinOf(t);
    ASSERT_TRUE(pin);
    const QPoint start(CommentPin::margin + 10, pin->height() - CommentPin::margin - 10);
    QTest::mousePress(pin, Qt::LeftButton, Qt::NoModifier, start);
    // The moves are built by hand to state that the left button is held. The distance counts from
    // the press, not from the last move: the steps to 2 and then to 700 add up to 700 and not 702.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(2, 0)), pin->mapToGlobal(QPointF(start + QPoint(2, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pin, &move);
    QMouseEvent far(QEvent::MouseMove, QPointF(start + QPoint(700, 0)), pin->mapToGlobal(QPointF(start + QPoint(700, 0))),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pin, &far);
    QTest::mouseRelease(pin, Qt::LeftButton, Qt::NoModifier, start + QPoint(700, 0));
    turn();
    const BoardComment moved = *comment(shown().board(), t);
    EXPECT_EQ(moved.point, (Point{500, 150}));
    EXPECT_EQ(moved.target, id(2)) << "dropped on the other note";
    EXPECT_FALSE(shown().comments().openCommentID()) << "a drag opens nothing";
}

TEST_F(CommentsLayerTest, AThreadCardShowsLongAndHostileTextsAsPlainCutText)
{
    // Holds what a label could go wrong on: markup, a right-to-left override, a null character and
    // 100000 letters without a break. The tags must come out as literal letters, and the override
    // must be missing from what is shown.
    QString hostile = QStringLiteral("<b>太字</b>\u202Eabc") + QChar(0) + QString(100000, u'x');
    shown().changeComments([&](Board& b) {
        BoardComment c = *addComment(b, QStringLiteral("開始"), person, {150, 150}, id(1), false);
        b.comments.last().messages.append(BoardComment::Message{QUuid::createUuid(), person, hostile, Date{1}});
        Q_UNUSED(c);
        return true;
    });
    shown().comments().setOpenCommentID(shown().board().comments.first().id);
    turn();
    ASSERT_TRUE(layer().card());
    const QList<CommentMessageRow*> rows = layer().card()->findChildren<CommentMessageRow*>();
    ASSERT_EQ(rows.size(), 2);
    QLabel* text = rows[1]->textLabel();
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("<b>太字</b>abc")));
    // The cut is made for display, at most one character past the row's limit. The check on the
    // board further down shows that the stored message keeps each character, the odd ones
    // included.
    EXPECT_LE(text->text().size(), CommentMessageRow::shownCharacters + 1);
    EXPECT_LE(layer().card()->height(), 800);
    EXPECT_EQ(shown().board().comments.first().messages[1].text, hostile) << "the thread keeps it whole";
}

TEST_F(CommentsLayerTest, AQuestionGetsTheAIsReplyAndItsWorkGoesToASessionNamingTheNote)
{
    // Scripts one whole model turn: the text as a delta, then the turn's end carrying the same
    // text. MockProvider takes a list of such turns.
    const auto reply = [](const QString& text) {
        return QList<ModelEvent>{ModelEvent::textDelta(text),
                                 ModelEvent::turnCompleted({ContentBlock::text(text)}, QStringLiteral("end_turn"))};
    };
    // Two providers are needed, since answers in a thread and work in a session run through
    // different overrides. Both are set before the question is sent. The scripted answer has two
    // lines: the first becomes the reply, and the text after the marker on the second becomes the
    // thread's work.
    model->root().setCommentProviderOverride(std::make_shared<MockProvider>(
        QList<QList<ModelEvent>>{reply(QStringLiteral("付箋の説明です。\n［作業］付箋の横に図を足す"))}));
    model->root().sessions().setProviderOverride(
        std::make_shared<MockProvider>(QList<QList<ModelEvent>>{reply(QStringLiteral("足しました"))}));
    shown().setSelection({id(1)});
    beginCommentOnSelection(shown());
    turn();
    CommentField* field = layer().composer()->field();
    field->choose(CommentIntent::question);
    typeText(field->input()->editor(), QStringLiteral("これは何？"));
    QTest::mouseClick(field->sendButton(), Qt::LeftButton);
    turn();
    ASSERT_EQ(shown().board().comments.size(), 1);
    const QUuid t = shown().board().comments.first().id;
    // The answer comes from the provider asynchronously, so the test waits for the second message.
    // The thread is then copied, since the board goes on changing.
    ASSERT_TRUE(waitFor([&] { return comment(shown().board(), t)->messages.size() == 2; }));
    const BoardComment answered = *comment(shown().board(), t);
    EXPECT_EQ(answered.messages[1].author.displayName(), QStringLiteral("Wexly AI"));
    EXPECT_EQ(answered.messages[1].text, QStringLiteral("付箋の説明です。"));
    EXPECT_EQ(answered.work, QStringLiteral("付箋の横に図を足す"));
    turn();
    ASSERT_TRUE(layer().card());
    EXPECT_EQ(layer().card()->status()->form(), CommentPlacement::AIStatusForm::work);
    auto* work = layer().card()->findChild<CommentWorkCard*>();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->header(), QStringLiteral("対応が必要な内容"));
    // Both forms name what a press does, for the pointer and for assistive tools.
    BoardComment handedThread = answered;
    // A copy of the thread marked as handed off, shown by a card that stands outside the layer.
    // This gives the second form its names to check while the live card is still in the first.
    handedThread.handedOff = true;
    const CommentWorkCard handedCard(model->root().seams(), handedThread, answered.work.value_or(QString()), nullptr);
    const struct {
        const CommentWorkCard* card;
        const char* hover;
        const char* accessible;
    } forms[] = {
        {work, "右パネルの AI に新しい会話で依頼", "右のパネルで頼む：付箋の横に図を足す"},
        {&handedCard, "右パネルを開く", "右のパネルで作業中：付箋の横に図を足す"},
    };
    for (const auto& form : forms) {
        ASSERT_TRUE(HoverName::of(form.card));
        EXPECT_EQ(HoverName::of(form.card)->name(), QString::fromUtf8(form.hover));
        EXPECT_EQ(form.card->accessibleName(), QString::fromUtf8(form.accessible));
    }

    // Selects the other note before the press. The request must name note 1, the thread's own
    // target, and the selection must still be note 2 afterwards, so the hand-off may not simply
    // read or keep what is selected.
    shown().setSelection({id(2)});
    QTest::mouseClick(work, Qt::LeftButton);
    turn();
    const BoardComment handed = *comment(shown().board(), t);
    ASSERT_TRUE(handed.sessionID);
    EXPECT_EQ(handed.handedOff, true);
    AgentRunner* runner = model->root().sessions().runner(*handed.sessionID);
    ASSERT_TRUE(runner && !runner->turns.isEmpty());
    const QString first = runner->turns[0].content[0].as<ContentBlock::Text>()->text;
    EXPECT_TRUE(first.contains(uuidString(id(1)))) << qPrintable(first);
    EXPECT_EQ(shown().selection(), QList<QUuid>{id(2)}) << "the person's selection comes back";
    // The session runs on after the click. Once it has ended, one more turn lets the open card
    // pick up the new state.
    ASSERT_TRUE(waitFor([&] { return !model->root().sessions().isRunning(*handed.sessionID); }));
    turn();
    // The open card follows the session to its end, without being opened again.
    ASSERT_TRUE(layer().card());
    QStringList strip;
    for (const QAbstractButton* button : layer().card()->status()->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(layer().card()))
            strip.append(button->text());
    EXPECT_EQ(strip, QStringList{QStringLiteral("終わりました")});
    for (const QAbstractButton* button : layer().card()->status()->findChildren<QAbstractButton*>())
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << qPrintable(button->text()) << " is no stop of Tab";
}

// The strip's buttons are stops of Tab, named as a reader hears them. A thread shown again with
// nothing new for the strip keeps its buttons and the keys on them; a strip made anew gives the
// keys on a button to its twin, ringed as they were.
TEST_F(CommentsLayerTest, TheAIStripsButtonsAreNamedStopsThatKeepTheKeys)
{
    FocusRing::install();
    const QUuid t = addThread({300, 300}, 1);
    shown().changeComments([&](Board& b) {
        // An agent's reply together with asksAI puts the strip in its answered form, without
        // running any provider.
        reply(b, t, QStringLiteral("付箋です。"), Author::agent(QUuid::createUuid(), QStringLiteral("Wexly AI")), false);
        for (BoardComment& c : b.comments)
            if (c.id == t)
                c.asksAI = true;
        return true;
    });
    shown().comments().setOpenCommentID(t);
    turn();
    ASSERT_TRUE(layer().card());
    CommentAIStatus* status = layer().card()->status();
    ASSERT_EQ(status->form(), CommentPlacement::AIStatusForm::answered);
    // A QPointer, so that a strip rebuilt behind the test's back leaves null here instead of a
    // dangling pointer to the old button.
    QPointer<QAbstractButton> handOff = status->findChild<QAbstractButton*>(QStringLiteral("commentAIHandOff"));
    ASSERT_TRUE(handOff && handOff->isVisible());
    EXPECT_TRUE(handOff->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(handOff->accessibleName(), QStringLiteral("この会話を右パネルの AI に依頼"));
    handOff->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), handOff.data());
    ASSERT_NE(FocusRing::shownIn(view.get()), nullptr);
    // The pointer over the pin shows the card again.
    shown().comments().setHoveredCommentID(t);
    turn();
    EXPECT_EQ(QApplication::focusWidget(), handOff.data()) << "the strip was made anew for nothing";

    // Picks the visible one among the buttons of that name, since a strip that has been replaced
    // may leave its old button hidden for a while. The cast on the last return gives both returns
    // the same type, which the lambda needs.
    const auto retryShown = [&] {
        for (QAbstractButton* b : status->findChildren<QAbstractButton*>(QStringLiteral("commentAIRetry")))
            if (b->isVisible())
                return b;
        return static_cast<QAbstractButton*>(nullptr);
    };
    // Two failures in a row check two moves of the keys: first from the hand-off button to the
    // retry button of a different form, then from one retry button to its replacement when just
    // the text changed.
    for (const QString& failure : {QStringLiteral("落ちました"), QStringLiteral("また落ちました")}) {
        shown().comments().setCommentAIErrors({{t, failure}});
        turn();
        ASSERT_EQ(status->form(), CommentPlacement::AIStatusForm::failed);
        QAbstractButton* retry = retryShown();
        ASSERT_TRUE(retry);
        EXPECT_TRUE(retry->focusPolicy() & Qt::TabFocus);
        EXPECT_EQ(retry->accessibleName(), QStringLiteral("もう一度聞く"));
        EXPECT_EQ(QApplication::focusWidget(), retry) << qPrintable(failure);
        EXPECT_NE(FocusRing::shownIn(view.get()), nullptr) << qPrintable(failure);
    }
    // The strip gone with the keys in it: they stay in the card.
    shown().comments().setCommentAIErrors({});
    // Clearing the error alone would bring back the answered form, with buttons again. Taking away
    // asksAI as well leaves the strip with nothing to show, so the focus has to find another place
    // within the card.
    shown().changeComments([&](Board& b) {
        for (BoardComment& c : b.comments)
            if (c.id == t)
                c.asksAI = false;
        return true;
    });
    turn();
    EXPECT_EQ(status->form(), CommentPlacement::AIStatusForm::none);
    EXPECT_TRUE(QApplication::focusWidget() && layer().card()->isAncestorOf(QApplication::focusWidget()))
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(CommentsLayerTest, TheTrayCountsOpenThreadsAndRevealsOneFarAway)
{
    const QUuid near = addThread({150, 150}, 1);
    const QUuid far = addThread({5000, 4000});
    // The tray is a child of the view but lives on the stack. It is destroyed at the end of the
    // test body, before the fixture's view, so the view does not try to delete it.
    CommentsTray tray(model->boards(), view.get());
    EXPECT_EQ(tray.button()->text(), QStringLiteral("コメント 2"));
    tray.setCompact(true);
    EXPECT_EQ(tray.button()->text(), QStringLiteral("2"));
    tray.setCompact(false);
    // The button's text is checked without a turn after the change, so the tray has to update its
    // count as soon as the thread is resolved.
    setCommentResolved(shown(), near, true);
    EXPECT_EQ(tray.button()->text(), QStringLiteral("コメント 1"));
    tray.toggle();
    turn();
    ASSERT_TRUE(tray.list());
    EXPECT_EQ(tray.entries(), QStringList{QStringLiteral("見て")});
    QList<QAbstractButton*> rows;
    for (QAbstractButton* row : tray.list()->findChildren<QAbstractButton*>())
        if (row->objectName() == u"commentsTrayRow")
            rows.append(row);
    ASSERT_EQ(rows.size(), 1);
    QTest::mouseClick(rows.first(), Qt::LeftButton);
    turn();
    EXPECT_FALSE(tray.list()) << "a row closes the popover";
    EXPECT_EQ(shown().comments().openCommentID(), far);
    // Revealing puts the thread in the middle of the 1000 by 800 view. At scale 1 the offset is
    // the middle minus the point: 500 - 5000 = -4500 across and 400 - 4000 = -3600 down.
    EXPECT_EQ(shown().viewport().offset.width, 500 - 5000);
    EXPECT_EQ(shown().viewport().offset.height, 400 - 4000);
    turn();
    EXPECT_TRUE(layer().card());
}

TEST_F(CommentsLayerTest, ShowingResolvedThreadsListsThemInTheOpenTray)
{
    const QUuid done = addThread({150, 150}, 1);
    setCommentResolved(shown(), done, true);
    CommentsTray tray(model->boards(), view.get());
    tray.toggle();
    turn();
    ASSERT_TRUE(tray.list());
    EXPECT_TRUE(tray.entries().isEmpty());
    auto* box = tray.list()->findChild<QCheckBox*>(QStringLiteral("commentsTrayShowResolved"));
    ASSERT_TRUE(box);
    // The click goes near the left end, on the box itself. A QCheckBox reacts only over its
    // indicator and label, and in a stretched one the middle may be empty.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    turn();
    ASSERT_TRUE(tray.list()) << "the click keeps the popover open";
    EXPECT_TRUE(shown().comments().showResolvedComments());
    EXPECT_EQ(tray.entries(), QStringList{shown().board().comments.first().text()});
    QList<QAbstractButton*> rows;
    // Counts rows that would show when the list shows, so a row left hidden from before the change
    // is not taken for a new one.
    for (QAbstractButton* row : tray.list()->findChildren<QAbstractButton*>())
        if (row->objectName() == u"commentsTrayRow" && row->isVisibleTo(tray.list()))
            rows.append(row);
    ASSERT_EQ(rows.size(), 1);
    auto* scroll = tray.list()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_GE(scroll->height(), rows.first()->sizeHint().height()) << "the list does not collapse to a strip";
    EXPECT_EQ(tray.button()->text(), QStringLiteral("コメント")) << "a resolved thread does not count";
}

TEST_F(CommentsLayerTest, BrokenThreadsFromAFileShowWhatTheyCanAndNothingCrashes)
{
    const QUuid twice = QUuid::createUuid();
    shown().changeComments([&](Board& b) {
        // Each thread is added in a valid form and then broken in place through the last entry of
        // the board's list, because addComment appends. This makes threads that the normal way of
        // adding would not: an anchor and a point that are not finite, and two threads with one
        // id.
        BoardComment nan = *addComment(b, QStringLiteral("壊れた"), person, {150, 150}, id(1), false);
        b.comments.last().anchor = {qQNaN(), qInf()};
        BoardComment nowhere = *addComment(b, QStringLiteral("どこにも"), person, {150, 150}, std::nullopt, false);
        b.comments.last().point = {qInf(), -qInf()};
        BoardComment first = *addComment(b, QStringLiteral("一つめ"), person, {600, 600}, std::nullopt, false);
        b.comments.last().id = twice;
        BoardComment second = *addComment(b, QStringLiteral("二つめ"), person, {610, 600}, std::nullopt, false);
        b.comments.last().id = twice;
        // Goes to the second thread of the repeated id, which then has 5001 messages while the
        // first has one. The number of rows in the card therefore tells which of the two was
        // opened.
        for (int i = 0; i < 5000; ++i)
            b.comments.last().messages.append(
                BoardComment::Message{QUuid::createUuid(), agent, QStringLiteral("返 %1").arg(i), Date{double(i)}});
        Q_UNUSED(nan);
        Q_UNUSED(nowhere);
        Q_UNUSED(first);
        Q_UNUSED(second);
        return true;
    });
    turn();
    // The anchor that is no number puts its pin on its element's corner.
    EXPECT_EQ(layer().pins().size(), 2) << "one pin for the repeated id, none for a point that is no number";
    shown().comments().setOpenCommentID(twice);
    turn();
    ASSERT_TRUE(layer().card());
    const QList<CommentMessageRow*> rows = layer().card()->findChildren<CommentMessageRow*>();
    EXPECT_EQ(rows.size(), 1) << "the first thread of the id is the one opened";
    // Reveals the thread whose point is infinite. The viewport must stay finite, since an offset
    // that is no number would spoil each position computed from it afterwards.
    revealComment(shown(), shown().board().comments[1].id);
    turn();
    EXPECT_TRUE(std::isfinite(shown().viewport().offset.width));
    shown().comments().setOpenCommentID(std::nullopt);
    shown().changeComments([&](Board& b) {
        // Index 2 is the first thread of the repeated id. With it gone, the same id leads to the
        // long one. The card was closed just before, so opening the id again builds a card for
        // that thread.
        b.comments.removeAt(2);
        return true;
    });
    shown().comments().setOpenCommentID(twice);
    turn();
    ASSERT_TRUE(layer().card());
    EXPECT_EQ(layer().card()->findChildren<CommentMessageRow*>().size(), 200) << "the newest 200 of 5001 messages";
}

TEST_F(CommentsLayerTest, AnOpenCardWritesTheAgesAgainEachMinute)
{
    // The fake clock is in place before the thread and its card are made, so the card reads the
    // time from it and is woken by it. The test then needs no real waiting.
    test::ClockScope fake;
    fake.clock.setNow(Date{1000});
    const QUuid t = addThread({150, 150}, 1);
    shown().changeComments([&](Board& b) {
        // The message's time is set equal to the clock's, so its age starts at zero and reads as
        // just now. Moving the clock on by three minutes must rewrite the text without the card
        // being opened again.
        b.comments.first().messages.first().at = Date{1000};
        return true;
    });
    shown().comments().setOpenCommentID(t);
    turn();
    ASSERT_TRUE(layer().card());
    CommentMessageRow* row = layer().card()->findChild<CommentMessageRow*>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ageText(), QStringLiteral("たった今"));
    fake.clock.advance(3 * 60 * 1000);
    turn();
    EXPECT_EQ(layer().card()->findChild<CommentMessageRow*>()->ageText(), QStringLiteral("3 分前"));
}

TEST_F(CommentsLayerTest, ATaskKeptOnTheBoardBecomesAnActionAndTheChipSelectsTheTargets)
{
    // The notes are selected as 2, then 1, and the chip later selects 1, then 2. The draft keeps
    // its own order of targets, so clearing the selection in between does not lose it.
    shown().setSelection({id(2), id(1)});
    beginRequestOnSelection(shown());
    turn();
    CommentComposer* composer = layer().composer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->chip()->text(), QStringLiteral("選択 2 件"));
    EXPECT_TRUE(composer->chip()->isLinked());
    shown().setSelection({});
    QTest::mouseClick(composer->chip(), Qt::LeftButton);
    EXPECT_EQ(shown().selection(), (QList<QUuid>{id(1), id(2)})) << "the target first, then the others";

    // Narrows the selection to one note before saving. The new action still belongs to both
    // targets of the draft, and the selection must come back as this one note.
    shown().setSelection({id(2)});
    const qsizetype nodes = shown().board().nodes.size();
    composer->saveAsAction(QStringLiteral("図を足して"));
    turn();
    EXPECT_TRUE(shown().board().comments.isEmpty()) << "no thread";
    EXPECT_EQ(shown().board().nodes.size(), nodes + 1) << "an action card below the targets";
    EXPECT_EQ(shown().board().nodes.last().kind, NodeKind::action);
    EXPECT_FALSE(shown().comments().commentDraft());
    EXPECT_EQ(shown().selection(), QList<QUuid>{id(2)}) << "the selection as it was";

    // On a bare place nothing is selected, so nothing is placed and the text waits.
    beginComment(shown(), {900, 700});
    turn();
    ASSERT_TRUE(layer().composer());
    EXPECT_FALSE(layer().composer()->chip()->isLinked());
    EXPECT_EQ(layer().composer()->chip()->text(), QStringLiteral("ボードの場所"));
    // Without targets there is no place for an action card, so the number of nodes stays as it was
    // after the first save. The text goes to the inline prompt, where it is not lost.
    layer().composer()->saveAsAction(QStringLiteral("待つ"));
    turn();
    EXPECT_EQ(shown().board().nodes.size(), nodes + 1);
    EXPECT_EQ(model->root().inlinePrompt(), QStringLiteral("待つ"));
}

} // namespace comments_layer_tests
