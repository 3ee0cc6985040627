// SPDX-License-Identifier: GPL-3.0-or-later
// The catch-up button and launcher: which choices it offers for a board and what each one
// runs, the theme field's keys, the button's badge and compact form.
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/AIReview.h"
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"
#include "services/speech/FakeSpeechSynth.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/tours/TourButton.h"
#include "ui/tours/TourChoiceRow.h"
#include "ui/tours/TourLauncher.h"
#include "ui/tours/TourText.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_launcher_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using Pick = TourLauncher::Pick;

namespace {

// Stores the title under the "title" property, which is where the frame choices' names come from
// in these tests. Leaving the parent empty makes a top-level node; passing a number nests the
// frame in that node.
BoardNode titledFrame(unsigned n, Rect rect, const QString& title, std::optional<unsigned> parent = {})
{
    return node(n, NodeKind::frame, parent, rect, JSONObject{{QStringLiteral("title"), JSONValue(title)}});
}

// Both stops point at id(1), so a test that plays this tour puts node 1 on the board first. Each
// call makes fresh ids for the tour and its stops, so two calls give two distinct tours even with
// one subject. The fixed count of two is what the "2 か所" and "2 / 2" texts below rest on.
Tour twoStops(const QString& subject)
{
    Tour tour;
    tour.id = QUuid::createUuid();
    tour.subject = subject;
    for (int i = 0; i < 2; ++i) {
        TourStop stop;
        stop.id = QUuid::createUuid();
        stop.targets = {id(1)};
        stop.title = QStringLiteral("止まり所");
        stop.body = QStringLiteral("ここを見ます。");
        tour.stops.append(stop);
    }
    return tour;
}

// What the choices called, in order.
struct Calls {
    // One list shared by the recording callbacks, so a test can check order across them, such as
    // "close" coming before "recentWork".
    QStringList log;
    // The arguments of each go call, subject first and then scope. It grows together with the "go"
    // entries in the log.
    QList<std::pair<QString, TourPlan::Scope>> gone;
};

// Tests here read the list of choices from the static TourLauncher::picks with recording
// callbacks, and build a real launcher or button only where widgets, keys or the layout's open
// flag matter.
class LauncherTest : public CanvasFixture {
protected:
    // Declared before the scope that is built from it. Members are destroyed in reverse order, so
    // the scope goes first and never refers to a dead clock. Both already exist when SetUp runs.
    FakeClock clock;
    SharedClockScope scope{clock};

    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Speech comes from the fake synthesizer, so no test depends on the voices of the machine
        // it runs on. TearDown puts the factory back to null, since it is static and would carry
        // over into other fixtures.
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
        shown().tour().setVoiceOn(false);
        shown().tour().setReduceMotion(true);
    }
    void TearDown() override
    {
        // The tour ends while its board still exists. The base TearDown comes next, and the speech
        // factory is cleared last, so it stays in place for as long as the fixture's objects do.
        shown().tour().end(false);
        CanvasFixture::TearDown();
        SpeechSynth::setFactory(nullptr);
    }
    // Builds callbacks that write into calls instead of starting tours. They hold calls by
    // reference, so a Pick made from them may be run only while that Calls object lives. The board
    // is looked up once, here, and handed back unchanged on each request.
    TourLauncher::Targets recording(Calls& calls)
    {
        TourLauncher::Targets targets;
        BoardModel* board = &shown();
        targets.board = [board] { return board; };
        targets.close = [&calls] { calls.log.append(QStringLiteral("close")); };
        // Logs no "close" of its own. A test that expects exactly {"go"} therefore also proves
        // that the choice left closing to go and did not call close itself.
        targets.go = [&calls](const QString& subject, const TourPlan::Scope& scope) {
            calls.log.append(QStringLiteral("go"));
            calls.gone.append({subject, scope});
        };
        targets.startSinceLastVisit = [&calls] { calls.log.append(QStringLiteral("sinceLastVisit")); };
        targets.startRecentWork = [&calls] { calls.log.append(QStringLiteral("recentWork")); };
        return targets;
    }
    // The subjects stand for the remembered themes, newest first. No widget is built, so the
    // choices can be checked without a shown window.
    QList<Pick> picksNow(Calls& calls, const QStringList& subjects = {})
    {
        return TourLauncher::picks(shown(), subjects, recording(calls));
    }
    static QStringList titles(const QList<Pick>& picks)
    {
        QStringList out;
        for (const Pick& pick : picks)
            out.append(pick.title);
        return out;
    }
    // Looks a choice up by symbol because titles are not unique across states: "clock" and
    // "clock.badge" share the title 最近の変更. Returns the first match, or null. The pointer leads
    // into the given list, so it is dead once that list is reassigned or goes out of scope.
    static const Pick* find(const QList<Pick>& picks, const QString& symbol)
    {
        for (const Pick& pick : picks)
            if (pick.symbol == symbol)
                return &pick;
        return nullptr;
    }
    // Updates by others between the last visit and the opening.
    void updatesBy(const QStringList& names)
    {
        // The opening at 900,000,000 and the last visit at 800,000,000 enclose the activities,
        // dated from 850,000,050 on, so each one counts as an update since the last visit.
        shown().setOpenedAt(Date{900000000});
        shown().setLastVisit(Date{800000000});
        QList<Activity> history;
        // Numbering starts at 50 to stay clear of the low node numbers the tests place. Two names
        // give nodes 50 and 51, dated 850,000,050 and 850,000,051, so the dates differ and rise in
        // list order.
        unsigned n = 50;
        for (const QString& name : names) {
            Activity activity;
            // A new agent id for each name makes every activity the work of a separate agent.
            activity.author = Author::agent(QUuid::createUuid(), name);
            activity.summary = QStringLiteral("付箋を置いた");
            activity.date = Date{850000000.0 + n};
            // No state before and a node after describes a node that was added.
            activity.nodesBefore.insert(id(n), std::nullopt);
            activity.nodesAfter.insert(id(n), node(n));
            history.append(activity);
            ++n;
        }
        shown().setActivities(history);
    }
};

} // namespace

// With no nodes, history, selection, frames or themes, only the fixed choices are left. The exact
// size of 3 therefore also proves that none of the optional choices appears without its cause.
TEST_F(LauncherTest, AnEmptyBoardOffersThreeChoicesTwoOfThemDisabled)
{
    setNodes({});
    Calls calls;
    const QList<Pick> picks = picksNow(calls);
    ASSERT_EQ(picks.size(), 3);
    EXPECT_EQ(picks[0].symbol, QStringLiteral("clock"));
    EXPECT_EQ(picks[0].title, QStringLiteral("最近の変更"));
    EXPECT_EQ(picks[0].detail, QStringLiteral("直近 7 日間の変更なし"));
    EXPECT_TRUE(picks[0].disabled);
    EXPECT_EQ(picks[1].title, QStringLiteral("最近の対応を解説"));
    // The disabled choice has no detail at all, which differs from an empty string. Once there is
    // history, the same choice carries a detail line, as a later test shows.
    EXPECT_EQ(picks[1].detail, std::nullopt);
    EXPECT_TRUE(picks[1].disabled);
    EXPECT_EQ(picks[2].symbol, QStringLiteral("square.text.square"));
    EXPECT_EQ(picks[2].title, QStringLiteral("ボード全体の要点"));
    EXPECT_FALSE(picks[2].disabled);
    // The whole board sends an empty prompt over the board, after nothing else.
    picks[2].run();
    ASSERT_EQ(calls.gone.size(), 1);
    EXPECT_EQ(calls.gone[0].first, QString());
    EXPECT_EQ(calls.gone[0].second, TourPlan::Scope::board());
    EXPECT_EQ(calls.log, QStringList{QStringLiteral("go")});
}

TEST_F(LauncherTest, TheReceivedTourComesBeforeTheResumePointAndEachPlaysOnTheBoardShownThen)
{
    setNodes({node(1)});
    TourPlayer& player = shown().tour();
    // Playing, stepping to the second stop and leaving creates the resume point. It must happen
    // before receive, so that the board then holds both a resume point and a received tour and
    // their order can be compared.
    player.play(twoStops(QStringLiteral("前の解説")));
    player.next();
    player.leave();
    ASSERT_TRUE(player.canResume());
    player.receive(twoStops(QStringLiteral("エージェントの解説")), QStringLiteral("claude"));
    Calls calls;
    const QList<Pick> picks = picksNow(calls);
    // At least two, because the fixed choices follow. Their number does not matter here; the check
    // guards the two index accesses below.
    ASSERT_GE(picks.size(), 2);
    EXPECT_EQ(picks[0].symbol, QStringLiteral("terminal"));
    EXPECT_EQ(picks[0].title, QStringLiteral("エージェントの解説"));
    EXPECT_EQ(picks[0].detail, QStringLiteral("claude が用意 · 2 か所"));
    EXPECT_EQ(picks[1].symbol, QStringLiteral("play.circle"));
    EXPECT_EQ(picks[1].title, QStringLiteral("続きを再生"));
    // The resume point shows its stop counted from 1: index 1 of two stops reads "2 / 2". The same
    // index is checked again, counted from 0, after the choice has run.
    EXPECT_EQ(picks[1].detail, QStringLiteral("前の解説 · 2 / 2"));
    picks[1].run();
    EXPECT_EQ(calls.log, QStringList{QStringLiteral("close")});
    EXPECT_EQ(player.phase(), TourPlayer::Phase::playing);
    EXPECT_EQ(player.index(), 1);
    // Ends the resumed tour before the second choice runs. That choice was built before the first
    // one ran, so this also shows that an older Pick still works after the player's state has
    // changed.
    player.end(false);
    picks[0].run();
    EXPECT_EQ(player.tour()->subject, QStringLiteral("エージェントの解説"));
    // Playing the received tour from the launcher also takes its banner down, so the same tour is
    // not offered twice.
    EXPECT_FALSE(player.receivedBannerShown());
}

TEST_F(LauncherTest, UnreviewedAgentChangesOfferTheirTourUnderTheBadgedClock)
{
    setNodes({node(1), node(2)});
    // A non-empty AIReview is what turns the clock choice into its badged form. The expected
    // detail is put together from the same summary() text, so the test does not fix that wording.
    AIReview review;
    review.nodes.insert(id(1));
    review.created = 1;
    review.authors = {QStringLiteral("助手")};
    shown().setReview(review);
    Calls calls;
    QList<Pick> picks = picksNow(calls);
    const Pick* changes = find(picks, QStringLiteral("clock.badge"));
    ASSERT_NE(changes, nullptr);
    EXPECT_EQ(changes->title, QStringLiteral("最近の変更"));
    EXPECT_EQ(changes->detail, QStringLiteral("未確認の AI の変更 · ") + review.summary());
    EXPECT_FALSE(changes->disabled);
    // The badged choice replaces the plain clock; the two are never offered side by side here.
    EXPECT_EQ(find(picks, QStringLiteral("clock")), nullptr);

    // Without them, the last 7 days: counted, and enabled once there is something.
    shown().setReview(AIReview{});
    // One activity dated at the fake clock's present moment lies inside the 7-day window, hence "1
    // 件". It also enables the explanation of recent work, which has nothing to explain on a board
    // without history.
    Activity recent;
    recent.author = agent;
    recent.date = Clock::shared().now();
    recent.nodesBefore.insert(id(1), std::nullopt);
    recent.nodesAfter.insert(id(1), node(1));
    shown().setActivities({recent});
    // Reassigning the list ends the life of what changes points at, so the lookups below start
    // again from the new list.
    picks = picksNow(calls);
    const Pick* clockPick = find(picks, QStringLiteral("clock"));
    ASSERT_NE(clockPick, nullptr);
    EXPECT_EQ(clockPick->detail, QStringLiteral("直近 7 日間 · 1 件"));
    EXPECT_FALSE(clockPick->disabled);
    const Pick* work = find(picks, QStringLiteral("text.line.first.and.arrowtriangle.forward"));
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->detail, QStringLiteral("依頼・対応・残りの課題"));
    EXPECT_FALSE(work->disabled);
    work->run();
    // The launcher closes before the work starts. Both entries must be there, in this order.
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("close"), QStringLiteral("recentWork")}));
}

TEST_F(LauncherTest, UpdatesSinceTheLastVisitAreCountedAndGoOnceTheVisitIsRecorded)
{
    setNodes({node(1)});
    // Two activities by two agents, both dated between the last visit and the opening, give the
    // detail "2 件".
    updatesBy({QStringLiteral("A"), QStringLiteral("B")});
    Calls calls;
    QList<Pick> picks = picksNow(calls);
    const Pick* since = find(picks, QStringLiteral("sun.horizon"));
    ASSERT_NE(since, nullptr);
    EXPECT_EQ(since->title, QStringLiteral("前回からの更新"));
    EXPECT_EQ(since->detail, QStringLiteral("2 件"));
    since->run();
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("close"), QStringLiteral("sinceLastVisit")}));
    // Moves the last visit up to the opening time. The activities at about 850,000,050 are now
    // older than the visit, so the choice disappears although the history is unchanged.
    shown().setLastVisit(Date{900000000});
    picks = picksNow(calls);
    EXPECT_EQ(find(picks, QStringLiteral("sun.horizon")), nullptr);
}

TEST_F(LauncherTest, TheSelectionIsNamedOnceOrCountedAndExplainedOverItsNodes)
{
    setNodes({node(1, NodeKind::note, {}, {0, 0, 120, 96}, JSONObject{{QStringLiteral("text"), JSONValue(QStringLiteral("予算"))}}),
              node(2), node(3)});
    // Filled in after setNodes, because displayName reads the names from the board as it stands at
    // that moment.
    const struct {
        QList<QUuid> selection;
        QString title;
        QString subject;
    } cases[] = {
        {{id(1)}, shown().board().displayName(id(1)) + QStringLiteral("について"),
         shown().board().displayName(id(1)) + QStringLiteral("について解説して")},
        {{id(3), id(1), id(2)}, QStringLiteral("選んだ 3 件について"), QStringLiteral("選んだ 3 件について解説して")},
    };
    for (const auto& c : cases) {
        // The second case selects in the order 3, 1, 2, and the scope is compared with that same
        // list, not with a sorted one.
        shown().setSelection(c.selection);
        // A fresh record for each case keeps the expected size of gone at 1.
        Calls calls;
        const QList<Pick> picks = picksNow(calls);
        const Pick* selection = find(picks, QStringLiteral("scope"));
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->title, c.title);
        // Frame choices put the title in 「」, but the selection's title must not, so the name is
        // not quoted on top of the form displayName already gives it.
        EXPECT_FALSE(selection->title.contains(QStringLiteral("「")));
        selection->run();
        ASSERT_EQ(calls.gone.size(), 1);
        EXPECT_EQ(calls.gone[0].first, c.subject);
        EXPECT_EQ(calls.gone[0].second, TourPlan::Scope::nodes(c.selection));
    }
}

// The frames that must be left out have larger areas than the valid ones: nested 10000 × 10000,
// preset 9000 × 9000, slide 8000 × 8000 and untitled 7000 × 7000. If one of them slipped through,
// it would head the list and the test would fail.
TEST_F(LauncherTest, FramesOfTheirOwnAreTopLevelTitledPlainFramesLargestFirstInBoardOrderOnTies)
{
    BoardNode preset = titledFrame(4, {0, 0, 9000, 9000}, QStringLiteral("部品"));
    preset.props.insert(QStringLiteral("preset"), JSONValue(QStringLiteral("kanban")));
    BoardNode slide = titledFrame(5, {0, 0, 8000, 8000}, QStringLiteral("スライド"));
    slide.props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
    // Among the valid frames, 800 × 800 comes first. Frames 2 and 8 both have an area of 120,000,
    // so board order puts 2 before 8. The 100 × 100 frame and the one without width fall outside
    // the limit of three.
    setNodes({titledFrame(1, {0, 0, 100, 100}, QStringLiteral("小")),
              titledFrame(2, {0, 0, 400, 300}, QStringLiteral("同じ一")),
              titledFrame(3, {0, 0, 10000, 10000}, QStringLiteral("中の枠"), 2), preset, slide,
              frame(6, {}, {0, 0, 7000, 7000}),
              titledFrame(7, {0, 0, 0, 5000}, QStringLiteral("幅なし")),
              titledFrame(8, {0, 0, 300, 400}, QStringLiteral("同じ二")),
              titledFrame(9, {0, 0, 800, 800}, QStringLiteral("大")), node(10)});
    // Sets the selection and returns the frame titles as strings, so nothing that refers to the
    // local Calls leaves the lambda. The selection stays set afterwards and has to be cleared
    // before the next check.
    const auto frameTitles = [this](QList<QUuid> selection) {
        shown().setSelection(selection);
        Calls calls;
        QStringList out;
        for (const Pick& pick : picksNow(calls))
            if (pick.symbol == QStringLiteral("rectangle.dashed"))
                out.append(pick.title);
        return out;
    };
    EXPECT_EQ(frameTitles({}), (QStringList{QStringLiteral("「大」について"), QStringLiteral("「同じ一」について"),
                                           QStringLiteral("「同じ二」について")}));
    // With something selected, the limit falls from three frames to two, so 同じ二 drops out while
    // the order stays the same.
    EXPECT_EQ(frameTitles({id(10)}), (QStringList{QStringLiteral("「大」について"), QStringLiteral("「同じ一」について")}));
    // An area of 0 comes after every frame with an area.
    const Board zeroFirst =
        board({titledFrame(7, {0, 0, 0, 5000}, QStringLiteral("幅なし")), titledFrame(1, {0, 0, 1, 1}, QStringLiteral("小"))});
    // The frame without area stands first on the board, so plain board order would fail here. The
    // result holds pointers, which are read while zeroFirst is still in scope.
    const QList<const BoardNode*> all = TourLauncher::chosenFrames(zeroFirst, false);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->id, id(1));
    EXPECT_EQ(all[1]->id, id(7));
    // A frame's choice explains that frame alone.
    shown().setSelection({});
    Calls calls;
    const QList<Pick> picks = picksNow(calls);
    // Frames come largest first, so the first match is node 9, 800 × 800. Its subject and scope
    // are checked next.
    const Pick* largest = find(picks, QStringLiteral("rectangle.dashed"));
    ASSERT_NE(largest, nullptr);
    largest->run();
    ASSERT_EQ(calls.gone.size(), 1);
    EXPECT_EQ(calls.gone[0].first, QStringLiteral("「大」について解説して"));
    EXPECT_EQ(calls.gone[0].second, TourPlan::Scope::nodes({id(9)}));
}

TEST_F(LauncherTest, OnlyTheTwoNewestThemesAreOfferedAndSentAsRememberedOverTheWholeBoard)
{
    setNodes({node(1)});
    // A selection is present on purpose: a remembered theme must still go to the whole board and
    // not shrink to the selected node.
    shown().setSelection({id(1)});
    Calls calls;
    const QList<Pick> picks =
        picksNow(calls, {QStringLiteral("  新しい\tテーマ "), QStringLiteral("二番目"), QStringLiteral("三番目")});
    QList<const Pick*> themes;
    for (const Pick& pick : picks)
        if (pick.symbol == QStringLiteral("clock.arrow.circlepath"))
            themes.append(&pick);
    ASSERT_EQ(themes.size(), 2);
    // The list is given newest first, so the third theme is the one left out.
    EXPECT_EQ(themes[1]->title, QStringLiteral("二番目"));
    themes[0]->run();
    ASSERT_EQ(calls.gone.size(), 1);
    // The theme is sent with its spaces and tab untouched, even where the row may show it in a
    // tidier form.
    EXPECT_EQ(calls.gone[0].first, QStringLiteral("  新しい\tテーマ "));
    EXPECT_EQ(calls.gone[0].second, TourPlan::Scope::board());
}

TEST_F(LauncherTest, AFixedChoiceStillRunsWhenTheLauncherIsAlreadyClosed)
{
    setNodes({node(1)});
    shown().tour().receive(twoStops(QStringLiteral("届いた")), QStringLiteral("codex"));
    // Here the choices come from a real launcher on the model instead of recording callbacks, so
    // running one acts on the real layout flag and the real player.
    TourLauncher launcher(*model);
    model->layout().setTourLauncherOpen(false);
    const QList<Pick> picks = launcher.picks();
    ASSERT_FALSE(picks.isEmpty());
    // The received tour is the first choice. Its run closes a launcher that is already closed,
    // which must neither open it again nor stop the tour from starting.
    picks[0].run();
    EXPECT_FALSE(model->layout().tourLauncherOpen());
    EXPECT_EQ(shown().tour().phase(), TourPlayer::Phase::playing);
}

TEST_F(LauncherTest, SafeFormsNamesAreOneInertLineCut)
{
    // A right-to-left override, a line feed, a NUL and 100,000 letters in one name cover
    // direction, line breaks, control characters and length together.
    const QString hostile = QStringLiteral("a\u202Eb\nc") + QChar(0) + QString(100000, QLatin1Char('w'));
    // A received tour's subject and sender reach the choice as one inert cut line.
    const QString shownText = TourText::shown(hostile);
    setNodes({node(1)});
    shown().tour().receive(twoStops(hostile), hostile);
    Calls calls;
    const QList<Pick> picks = picksNow(calls);
    EXPECT_EQ(picks[0].title, shownText);
    // The detail adds more text around the sender, so it is checked only for the raw override
    // character and not against a full string.
    EXPECT_FALSE(picks[0].detail->contains(QChar(0x202E)));
}

TEST_F(LauncherTest, ReturnStartsTheTypedThemeEscapeClosesAndTheArrowsWalkTheChoices)
{
    setNodes({node(1), titledFrame(2, {0, 0, 400, 300}, QStringLiteral("設計"))});
    makeView({900, 600});
    model->layout().setTourLauncherOpen(true);
    auto launcher = std::make_unique<TourLauncher>(*model);
    launcher->show();
    // Key focus works only in the active window, and activation arrives through the event loop.
    // Without both lines, focusWidget() could be null or stale in the checks below.
    QApplication::setActiveWindow(launcher.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(launcher->shownTitles(), (QStringList{QStringLiteral("最近の変更"), QStringLiteral("最近の対応を解説"),
                                                    QStringLiteral("ボード全体の要点"), QStringLiteral("「設計」について")}));
    QWidget* field = launcher->themeField()->editor();
    field->setFocus();
    // Down from the field goes to the first enabled choice, Up comes back.
    QTest::keyClick(field, Qt::Key_Down);
    // The first two rows are disabled, since this board has no history. Down passes over them and
    // lands on the whole-board choice.
    EXPECT_EQ(QApplication::focusWidget(), launcher->findChild<QWidget*>(QStringLiteral("tour.pick.board")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), launcher->findChild<QWidget*>(QStringLiteral("tour.pick.frame1")));
    // Two steps back, from the frame to the board choice and from there to the field. The disabled
    // rows are passed over on the way up as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Escape closes the launcher.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(model->layout().tourLauncherOpen());
    // Return starts the theme exactly as typed; the launcher closes first.
    model->layout().setTourLauncherOpen(true);
    // The launcher object belongs to the test, so it outlives the close by Escape. Setting the
    // flag again is enough to go on with the same field.
    launcher->themeField()->editor()->insertPlainText(QStringLiteral("セキュリティ"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(model->layout().tourLauncherOpen());
}

TEST_F(LauncherTest, TheButtonTogglesTheLauncherBadgesUpdatesAndFoldsInTheCompactBand)
{
    setNodes({node(1)});
    test::Host host(Qt::white, {600, 200});
    // The host is the parent and deletes the button. The host is local, so both are gone before
    // the fixture tears down the model the button refers to.
    auto* button = new TourButton(*model, &host);
    button->move(100, 40);
    host.show();
    EXPECT_EQ(button->objectName(), QStringLiteral("board.tour"));
    const int plain = button->sizeHint().width();
    button->setCompact(true);
    const int compact = button->sizeHint().width();
    // The compact form must save more than 40 pixels, so the check tolerates font differences but
    // still fails if the button merely shrinks a little.
    EXPECT_LT(compact, plain - 40);
    EXPECT_EQ(button->badge(), 0);
    updatesBy({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(button->badge(), 3);
    // The badge must add width in the compact form too. Otherwise the number would have to share
    // the space of the symbol.
    EXPECT_GT(button->sizeHint().width(), compact + 10);
    EXPECT_EQ(button->sizeHint().height(), 28);
    // The host has no layout, so the button must be given its size by hand before the click, which
    // goes to its centre.
    button->resize(button->sizeHint());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(model->layout().tourLauncherOpen());
    ASSERT_NE(button->launcher(), nullptr);
    EXPECT_TRUE(button->popover()->isVisible());
    EXPECT_TRUE(button->launcher()->shownTitles().contains(QStringLiteral("前回からの更新")));
    // A choice closes the flag, which closes the popover.
    model->layout().setTourLauncherOpen(false);
    // The popover goes away through the event loop, so its pointer is checked only after events
    // have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(button->popover(), nullptr);
    // The menu command's flag opens it too.
    model->layout().setTourLauncherOpen(true);
    EXPECT_NE(button->launcher(), nullptr);
    // Leaves the flag closed, so no popover is open when the host and its button are destroyed.
    model->layout().setTourLauncherOpen(false);
}

} // namespace tour_launcher_tests
