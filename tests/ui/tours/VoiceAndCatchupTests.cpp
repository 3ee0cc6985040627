// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's voice row and voice page, and the two catch-up banners over the canvas.
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"
#include "services/speech/FakeSpeechSynth.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/GlassPanel.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/tours/CatchupCards.h"
#include "ui/tours/TourChoiceRow.h"
#include "ui/tours/TourLauncher.h"
#include "ui/tours/VoiceSettings.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace voice_and_catchup_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using Slot = BoardCanvasView::Slot;

namespace {

// Builds a tour of count stops that all point at node 1, with fresh ids for the tour and each
// stop. A count of 0 gives a valid tour with an empty stop list, which the received banner reports
// as 0 places.
Tour stops(const QString& subject, int count)
{
    Tour tour;
    tour.id = QUuid::createUuid();
    tour.subject = subject;
    for (int i = 0; i < count; ++i) {
        TourStop stop;
        stop.id = QUuid::createUuid();
        stop.targets = {id(1)};
        stop.title = QStringLiteral("止まり所");
        stop.body = QStringLiteral("ここを見ます。");
        tour.stops.append(stop);
    }
    return tour;
}

// Builds one agent's activity that reads as the creation of node n: absent before, present after.
// The same n shifts the date, so update("A", 40) is dated 850000040 and later numbers sort later.
Activity update(const QString& author, unsigned n)
{
    Activity activity;
    activity.author = Author::agent(QUuid::createUuid(), author);
    activity.summary = QStringLiteral("付箋を置いた");
    activity.date = Date{850000000.0 + n};
    // The empty optional means the node did not exist before the change; the matching entry in
    // nodesAfter makes it an addition, not an edit.
    activity.nodesBefore.insert(id(n), std::nullopt);
    activity.nodesAfter.insert(id(n), node(n));
    return activity;
}

class ToursViewTest : public CanvasFixture {
protected:
    // Declared before the scope that refers to it. Members are destroyed in reverse order, so the
    // scope is gone before the clock is.
    FakeClock clock;
    SharedClockScope scope{clock};
    // Borrowed pointer to the synth the factory made last. It stays null until the factory first
    // runs, and whoever asked for the synth owns it, so tests check it before use.
    FakeSpeechSynth* synth = nullptr;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        // With motion reduced, tests can read a banner's state without stepping the clock. The
        // fade test turns this off again for itself.
        ReduceMotion::setOverride(true);
        // The factory is global and captures this fixture, so TearDown has to clear it before the
        // fixture goes away.
        SpeechSynth::setFactory([this] {
            auto made = std::make_unique<FakeSpeechSynth>();
            // Two Japanese voices of different quality. The enhanced one, ja-1, is what the row
            // and the page fall back to while no system voice is stored.
            made->installed = {{QStringLiteral("ja-1"), QStringLiteral("はるか"), QStringLiteral("ja-JP"),
                                SpeechSynth::Quality::enhanced, false},
                               {QStringLiteral("ja-2"), QStringLiteral("ゆう"), QStringLiteral("ja-JP"),
                                SpeechSynth::Quality::standard, false}};
            // The raw pointer is taken before the return hands ownership to the caller.
            synth = made.get();
            return made;
        });
        // The player keeps its own reduce-motion setting, set here besides the global override.
        shown().tour().setReduceMotion(true);
    }
    // Undoes the global state in order: the tour ends while the model still exists, the base
    // fixture is torn down, and only then do the speech factory and the motion override go.
    void TearDown() override
    {
        shown().tour().end(false);
        // The link hooks are static and one test's predicate refers to a local variable, so
        // leaving them set would let a later test call into a dead stack frame.
        VoiceSettings::setSignInLink({}, {});
        CanvasFixture::TearDown();
        SpeechSynth::setFactory(nullptr);
        ReduceMotion::setOverride(std::nullopt);
    }
    // Gives the board one update per list entry, repeated authors included. The dates near
    // 850000000 fall between the last visit at 800000000 and the opening at 900000000, so they all
    // count as made since the last visit.
    void updates(const QStringList& authors)
    {
        shown().setOpenedAt(Date{900000000});
        shown().setLastVisit(Date{800000000});
        QList<Activity> history;
        // Node numbers start at 40 to stay clear of node 1, which the tests place on the board
        // themselves.
        unsigned n = 40;
        for (const QString& author : authors)
            history.append(update(author, n++));
        shown().setActivities(history);
    }
    // Looks the slot up afresh on each call. The result is null when the slot is empty or holds
    // another kind of layer, and tests use that null to say that no banner is up.
    CatchupCardLayer* cardLayer() const { return dynamic_cast<CatchupCardLayer*>(view->layer(Slot::catchupCard)); }
    // Call this again after anything that may swap banners; a pointer kept from before could refer
    // to a deleted widget.
    CatchupBanner* banner() const { return cardLayer() ? cardLayer()->banner() : nullptr; }
};

} // namespace

TEST(VoiceSpeedLabel, OneIsPlainAndTheRestKeepTheirDecimals)
{
    // Whole speeds drop the decimal part, so 2 gives "2×", while 1.25 keeps both digits and is not
    // rounded to one.
    const struct {
        double speed;
        const char* label;
    } cases[] = {{1.0, "1×"}, {0.8, "0.8×"}, {1.2, "1.2×"}, {1.5, "1.5×"}, {1.25, "1.25×"}, {2, "2×"}};
    for (const auto& c : cases)
        EXPECT_EQ(VoiceSettings::speedLabel(c.speed), QString::fromUtf8(c.label)) << c.speed;
}

TEST_F(ToursViewTest, TheVoiceRowSumsUpTheVoiceOrSaysOff)
{
    TourPlayer& player = shown().tour();
    player.setVoiceEngine(TourVoice::Engine::system);
    player.setSystemVoiceID(std::nullopt);
    player.setVoiceSpeed(1);
    player.setVoiceOn(true);
    // One row is built here and read after each change below, so the test also shows that the row
    // follows the player without being rebuilt.
    VoiceRow row(player, {});
    // No stored system voice: the best one is named.
    EXPECT_EQ(row.detail(), QStringLiteral("はるか · 1×"));
    EXPECT_EQ(row.symbol(), QStringLiteral("speaker.wave.2.fill"));
    // choose() sets the engine and the voice together, so the row moves from the system voice's
    // name to the premium one's in one step.
    player.choose(TourVoice::Engine::premium, QStringLiteral("ja-JP-Chirp3-HD-Kore"));
    player.setVoiceSpeed(1.3);
    EXPECT_EQ(row.detail(), QStringLiteral("しっかり（女性） · 1.3×"));
    // A voice no longer offered: the list's first is named.
    player.setPremiumVoiceID(QStringLiteral("ja-JP-Chirp3-HD-Gone"));
    // The fallback is for display in the row. The voice page treats the same missing id
    // differently and ticks no row at all.
    EXPECT_EQ(row.detail(), QStringLiteral("軽やか（女性） · 1.3×"));
    row.voiceSwitch()->click();
    EXPECT_FALSE(player.voiceOn());
    // With reading off, the single word replaces both the name and the speed, though the stored
    // voice and speed are untouched by this test.
    EXPECT_EQ(row.detail(), QStringLiteral("オフ"));
    EXPECT_EQ(row.symbol(), QStringLiteral("speaker.slash"));
}

// Row keys join an engine prefix and a voice id: "s:ja-1" is a system voice, "p:..." a premium
// one. The prefix is what keeps a stored id of the idle engine from being ticked as well.
TEST_F(ToursViewTest, TheCheckmarkFollowsTheEngineInUse)
{
    TourPlayer& player = shown().tour();
    player.setVoiceOn(true);
    player.setVoiceEngine(TourVoice::Engine::system);
    player.setSystemVoiceID(std::nullopt);
    player.setPremiumVoiceID(QStringLiteral("ja-JP-Chirp3-HD-Aoede"));
    VoiceSettings page(player, {});
    // Nothing is stored, yet the voice that would be used is ticked: ja-1, the enhanced one. The
    // stored premium id stays unticked because the system engine is in use.
    EXPECT_EQ(page.selectedRows(), QStringList{QStringLiteral("s:ja-1")});
    player.setSystemVoiceID(QStringLiteral("ja-2"));
    EXPECT_EQ(page.selectedRows(), QStringList{QStringLiteral("s:ja-2")});
    // Premium: only the chosen premium row, not the system one with the stored id.
    page.findChild<QAbstractButton*>(QStringLiteral("tour.voice.p:ja-JP-Chirp3-HD-Charon"))->click();
    EXPECT_EQ(player.effectiveEngine(), TourVoice::Engine::premium);
    // The system id ja-2 is still stored at this point, so a page that compared ids without
    // looking at the engine would tick two rows.
    EXPECT_EQ(page.selectedRows(), QStringList{QStringLiteral("p:ja-JP-Chirp3-HD-Charon")});
    player.setPremiumVoiceID(QStringLiteral("ja-JP-Chirp3-HD-Gone"));
    EXPECT_TRUE(page.selectedRows().isEmpty());
    // A stored speed outside the list selects no segment.
    player.setVoiceSpeed(1.3);
    for (double speed : TourVoice::speeds())
        EXPECT_FALSE(page.findChild<QAbstractButton*>(QStringLiteral("tour.speed.") + VoiceSettings::speedLabel(speed))
                         ->isChecked());
    // The buttons are named by their label, not by the number, so a change to speedLabel() also
    // changes the names looked up here.
    page.findChild<QAbstractButton*>(QStringLiteral("tour.speed.0.8×"))->click();
    EXPECT_EQ(player.voiceSpeed(), 0.8);
}

TEST_F(ToursViewTest, WithReadingOffTheListsDimToFortyFivePercentAndIgnoreClicks)
{
    TourPlayer& player = shown().tour();
    player.setVoiceOn(false);
    player.setVoiceEngine(TourVoice::Engine::system);
    VoiceSettings page(player, {});
    // The page gets a size and is shown so that the simulated mouse clicks below reach laid-out
    // widgets.
    page.resize(372, 600);
    page.show();
    EXPECT_DOUBLE_EQ(page.contentOpacity(), 0.45);
    // The voices and the speed line are dimmed as separate blocks. The header's switch lies
    // outside them and stays usable, otherwise reading could not be turned back on from this page.
    for (QWidget* part : {page.voicesBlock(), page.speedLine()}) {
        EXPECT_FALSE(part->isEnabled());
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(part->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_NEAR(effect->opacity(), 0.45, 1e-9);
    }
    auto* row = page.findChild<QAbstractButton*>(QStringLiteral("tour.voice.p:ja-JP-Chirp3-HD-Kore"));
    // A simulated mouse press goes through normal event delivery, where a disabled widget ignores
    // it. The identical click after re-enabling does choose the voice, which shows the row itself
    // works.
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(player.effectiveEngine(), TourVoice::Engine::system);
    // The header's switch turns it back on; the page follows.
    page.voiceSwitch()->click();
    EXPECT_TRUE(player.voiceOn());
    EXPECT_TRUE(page.voicesBlock()->isEnabled());
    // At full strength the effect is removed, not left in place with an opacity of 1.
    EXPECT_EQ(page.voicesBlock()->graphicsEffect(), nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(player.effectiveEngine(), TourVoice::Engine::premium);
}

TEST_F(ToursViewTest, TheSampleShowsOnTheHoveredRowAndPlaysWithoutChoosing)
{
    TourPlayer& player = shown().tour();
    player.setVoiceOn(true);
    player.setVoiceEngine(TourVoice::Engine::system);
    player.setSystemVoiceID(QStringLiteral("ja-1"));
    VoiceSettings page(player, {});
    page.show();
    auto* second = page.findChild<QAbstractButton*>(QStringLiteral("tour.voice.s:ja-2"));
    auto* third = page.findChild<QAbstractButton*>(QStringLiteral("tour.voice.p:ja-JP-Chirp3-HD-Kore"));
    QAbstractButton* sample = page.findChild<QAbstractButton*>(QStringLiteral("tour.voice.s:ja-2.sample"));
    // The chosen row offers its sample without being hovered; other rows offer theirs only under
    // the pointer.
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("tour.voice.s:ja-1.sample"))->isVisibleTo(&page));
    EXPECT_FALSE(sample->isVisibleTo(&page));
    // sendEvent() delivers at once and does not take ownership, so these stack events can be sent
    // more than once.
    QEvent enter(QEvent::HoverEnter);
    QEvent leave(QEvent::HoverLeave);
    QCoreApplication::sendEvent(second, &enter);
    EXPECT_EQ(page.hovered(), QStringLiteral("s:ja-2"));
    EXPECT_TRUE(sample->isVisibleTo(&page));
    // The next row's entry comes before the last row's exit: the new row keeps the highlight.
    QCoreApplication::sendEvent(third, &enter);
    QCoreApplication::sendEvent(second, &leave);
    // A row's exit may clear the highlight only if that row still holds it. Clearing it
    // unconditionally would leave nothing highlighted after this enter-then-leave order.
    EXPECT_EQ(page.hovered(), QStringLiteral("p:ja-JP-Chirp3-HD-Kore"));
    sample->click();
    ASSERT_NE(synth, nullptr);
    // The sample speaks with the row's own voice, ja-2, while the stored choice remains ja-1.
    // Playing a sample must not go through the path that chooses a voice.
    EXPECT_TRUE(synth->log.contains(QStringLiteral("voice:ja-2")));
    EXPECT_EQ(player.systemVoiceID(), QStringLiteral("ja-1"));
}

TEST_F(ToursViewTest, TheSignInLinkStandsUnderThePremiumHeadingOnlyWhenNeeded)
{
    TourPlayer& player = shown().tour();
    // Captured by reference, so flipping it below changes the answer the already installed
    // predicate gives.
    bool needed = true;
    VoiceSettings::setSignInLink([&needed] { return needed; },
                                 [](const QFont&, QWidget* parent) -> QWidget* {
                                     // The page's widget is the parent and so owns the link;
                                     // nothing here needs to delete it.
                                     auto* link = new QWidget(parent);
                                     link->setObjectName(QStringLiteral("signInLink"));
                                     return link;
                                 });
    {
        VoiceSettings page(player, {});
        EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("signInLink")), nullptr);
    }
    // A second page is built after the flag changes, so the test covers what a page shows when
    // made, not whether an open one updates.
    needed = false;
    VoiceSettings page(player, {});
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("signInLink")), nullptr);
    // Adding voices shows our own help, never a system settings page.
    EXPECT_FALSE(page.addVoicesHelp()->isVisibleTo(&page));
    page.findChild<QAbstractButton*>(QStringLiteral("tour.addVoices"))->click();
    EXPECT_TRUE(page.addVoicesHelp()->isVisibleTo(&page));
}

// A speech service with a hundred Japanese voices: the list scrolls, the page stays within a
// small window, and its speed row is on it.
TEST_F(ToursViewTest, AHundredVoicesScrollAndTheSpeedRowStaysInReach)
{
    // Replaces the fixture's two voices and must be in place before the page is built, since the
    // page lists what the synth offers.
    SpeechSynth::setFactory([this] {
        auto made = std::make_unique<FakeSpeechSynth>();
        for (int i = 0; i < 100; ++i)
            made->installed.append({QStringLiteral("ja-%1").arg(i), QStringLiteral("声 %1").arg(i), QStringLiteral("ja-JP"),
                                    SpeechSynth::Quality::standard, false});
        synth = made.get();
        return made;
    });
    TourPlayer& player = shown().tour();
    player.setVoiceOn(true);
    QWidget window;
    window.resize(800, 600);
    // The window is the parent and deletes the page, which is why the page is on the heap and the
    // window on the stack.
    auto* page = new VoiceSettings(player, {}, &window);
    window.show();
    // The window has no layout, so the page is given its preferred size by hand; the posted layout
    // requests are then flushed before any geometry is read.
    page->resize(page->sizeHint());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(page->findChildren<QAbstractButton*>().size() > 100, true);
    EXPECT_LE(page->sizeHint().height(), window.height());
    const QWidget* speed = page->findChild<QWidget*>(QStringLiteral("tour.speed"));
    ASSERT_NE(speed, nullptr);
    EXPECT_LE(speed->geometry().bottom(), page->height());
    auto* list = page->findChild<QScrollArea*>(QStringLiteral("tour.voiceList"));
    ASSERT_NE(list, nullptr);
    QWidget* last = page->findChild<QWidget*>(QStringLiteral("tour.voice.s:ja-99"));
    ASSERT_NE(last, nullptr);
    list->ensureWidgetVisible(last);
    // A value above 0 proves that the list had to scroll to reach the last voice. Without it, the
    // visibility check would also pass for a list that simply grew.
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    // The row's position is taken in viewport coordinates, so scrolling is accounted for. Overlap
    // is enough; the row need not be wholly in view.
    const QPoint at = last->mapTo(list->viewport(), QPoint(0, 0));
    EXPECT_TRUE(list->viewport()->rect().intersects(QRect(at, last->size())));
}

TEST_F(ToursViewTest, TheLauncherOpensItsVoicePageAndEscapeComesBack)
{
    setNodes({node(1)});
    shown().tour().setVoiceOn(true);
    // The open state lives in the model's layout, not in the widget, so it can be checked after
    // Escape.
    model->layout().setTourLauncherOpen(true);
    TourLauncher launcher(*model);
    launcher.show();
    launcher.voiceRow()->openButton()->click();
    ASSERT_TRUE(launcher.voicePage());
    ASSERT_NE(launcher.voiceSettings(), nullptr);
    QTest::keyClick(launcher.voiceSettings(), Qt::Key_Escape);
    EXPECT_FALSE(launcher.voicePage());
    // Escape steps back one level: it leaves the voice page but must not close the launcher as
    // well.
    EXPECT_TRUE(model->layout().tourLauncherOpen());
    // Switching reading off from the page shows on the launcher's row.
    launcher.voiceRow()->openButton()->click();
    // The page is fetched from the launcher again after reopening instead of reusing a pointer
    // from the first visit.
    launcher.voiceSettings()->voiceSwitch()->click();
    EXPECT_EQ(launcher.voiceSettings()->contentOpacity(), 0.45);
    launcher.findChild<QAbstractButton*>(QStringLiteral("tour.voiceBack"))->click();
    EXPECT_EQ(launcher.voiceRow()->detail(), QStringLiteral("オフ"));
}

// Names are made unique, sorted, then cut to three. Four authors D, B, C, A give A, B, C, so the
// cut follows the sort and not the order of the updates. Sorting is case-sensitive: "b", "B", "a"
// becomes B, a, b, with b and B kept as two people. No authors gives an empty line without the
// suffix.
TEST(SinceLastVisitLines, AuthorsAreNamedOnceSortedThreeAtMost)
{
    const struct {
        QStringList authors;
        const char* names;
    } cases[] = {
        {{QStringLiteral("Dさん"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}, "A・B・C の変更"},
        {{QStringLiteral("助手"), QStringLiteral("助手"), QStringLiteral("助手")}, "助手 の変更"},
        {{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a")}, "B・a・b の変更"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        QList<Activity> list;
        unsigned n = 1;
        for (const QString& author : c.authors)
            list.append(update(author, n++));
        EXPECT_EQ(SinceLastVisitCard::namesLine(list), QString::fromUtf8(c.names));
    }
    EXPECT_EQ(SinceLastVisitCard::countLine(3), QStringLiteral("前回から 3 件の更新"));
    EXPECT_EQ(SinceLastVisitCard::countLine(0), QStringLiteral("前回から 0 件の更新"));
}

TEST_F(ToursViewTest, TheReceivedBannerGoesFirstThenTheSinceLastVisitBannerAndBothReturnAfterATour)
{
    setNodes({node(1)});
    // Three updates by two authors separate the two lines of the banner: the count is 3, while A
    // is named once.
    updates({QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")});
    shown().setSinceLastVisitShown(true);
    makeView({1000, 700});
    view->show();
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->objectName(), QStringLiteral("catchup.sinceLastVisit"));
    EXPECT_EQ(banner()->title(), QStringLiteral("前回から 3 件の更新"));
    EXPECT_EQ(banner()->detail(), QStringLiteral("A・B の変更"));
    // The received tour takes the slot although the other banner's flag still holds. Having no
    // stops does not keep it from being announced.
    shown().tour().receive(stops(QStringLiteral("届いた解説"), 0), QStringLiteral("claude"));
    // Pending events are run before the slot is looked up again, here and after each later change.
    QCoreApplication::processEvents();
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->objectName(), QStringLiteral("catchup.received"));
    EXPECT_EQ(banner()->title(), QStringLiteral("届いた解説"));
    EXPECT_EQ(banner()->detail(), QStringLiteral("claude がキャッチアップを用意しました · 0 か所"));
    // Centred on the visible rectangle, 70 below its top.
    const Rect visible = shown().visibleScreenRect();
    const QWidget* panel = banner()->findChild<GlassPanel*>();
    ASSERT_NE(panel, nullptr);
    const QRect onCanvas(panel->mapTo(view.get(), QPoint(0, 0)), panel->size());
    // QRect::center() works in whole pixels and lands half a pixel short for even sizes: a 10-wide
    // rectangle at 0 reports 4, not 5. The tolerance absorbs that and the layout's own rounding.
    EXPECT_NEAR(onCanvas.center().x(), visible.midX(), 1.5);
    EXPECT_NEAR(onCanvas.center().y(), visible.minY() + 70, 1.5);
    // Closing keeps the received tour; the other banner comes in.
    banner()->findChild<QAbstractButton*>(QStringLiteral("catchup.close"))->click();
    QCoreApplication::processEvents();
    // Closing only withdraws the announcement; the tour itself can still be played later.
    EXPECT_TRUE(shown().tour().received().has_value());
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->objectName(), QStringLiteral("catchup.sinceLastVisit"));
    // While a tour plays neither shows; idle again, the one whose flag holds returns.
    shown().tour().play(stops(QStringLiteral("別の解説"), 2));
    QCoreApplication::processEvents();
    // The whole layer is gone from the slot during playback, not merely hidden.
    EXPECT_EQ(cardLayer(), nullptr);
    shown().tour().end(false);
    QCoreApplication::processEvents();
    ASSERT_NE(banner(), nullptr);
    // The received tour's banner was closed before playback, so ending the other tour must not
    // bring it back.
    EXPECT_EQ(banner()->objectName(), QStringLiteral("catchup.sinceLastVisit"));
    banner()->findChild<QAbstractButton*>(QStringLiteral("catchup.close"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown().sinceLastVisitShown());
    EXPECT_EQ(cardLayer(), nullptr);
    // Closing records nothing.
    EXPECT_EQ(shown().lastVisit(), Date{800000000});
}

TEST_F(ToursViewTest, TheReceivedBannerCutsALongSubjectAndItsPlayButtonPlaysIt)
{
    setNodes({node(1)});
    makeView({1000, 700});
    view->show();
    // One character repeated 400 times has no spaces to break at and is far wider than the banner,
    // so the title has to be cut.
    const QString subject = QString(400, QChar(0x89E3));
    shown().tour().receive(stops(subject, 3), QStringLiteral("codex"));
    QCoreApplication::processEvents();
    ASSERT_NE(banner(), nullptr);
    const QWidget* title = banner()->findChild<QWidget*>(QStringLiteral("catchup.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_LT(title->width(), CatchupBanner::bannerWidth);
    // One line of text plus a pixel for rounding; a title that wrapped would be at least two lines
    // high.
    EXPECT_LE(title->height(), QFontMetrics(title->font()).height() + 1);
    EXPECT_LE(banner()->findChild<GlassPanel*>()->content()->width(), CatchupBanner::bannerWidth);
    banner()->findChild<QAbstractButton*>(QStringLiteral("catchup.play"))->click();
    EXPECT_FALSE(shown().tour().receivedBannerShown());
    EXPECT_EQ(shown().tour().phase(), TourPlayer::Phase::playing);
    // The cut affects only the drawn title. The tour that plays still carries all 400 characters.
    EXPECT_EQ(shown().tour().tour()->subject, subject);
}

TEST_F(ToursViewTest, ADragStartingOnABannerMovesNothingOnTheCanvas)
{
    setNodes({node(1, NodeKind::note, {}, {380, 40, 240, 160})});
    // The tour arrives before the view exists, so the banner has to come up from the player's
    // state and not from a signal the view would have missed.
    shown().tour().receive(stops(QStringLiteral("届いた"), 1), QStringLiteral("claude"));
    makeView({1000, 700});
    view->show();
    QCoreApplication::processEvents();
    ASSERT_NE(banner(), nullptr);
    // Viewport and board are copied before the drag, so the comparisons below are against the
    // earlier values.
    const CanvasViewport before = shown().viewport();
    const Board boardBefore = shown().board();
    QWidget* content = banner()->findChild<GlassPanel*>()->content();
    const QPoint at(40, content->height() / 2);
    QTest::mousePress(content, Qt::LeftButton, {}, at);
    QTest::mouseMove(content, at + QPoint(120, 60));
    QTest::mouseRelease(content, Qt::LeftButton, {}, at + QPoint(120, 60));
    // A drag leaking through to the canvas could pan it, move the note or select something; each
    // of the three checks covers one of these.
    EXPECT_EQ(shown().viewport(), before);
    EXPECT_EQ(shown().board(), boardBefore);
    EXPECT_TRUE(shown().selection().isEmpty());
}

TEST_F(ToursViewTest, ABannerFadesInAfterItsDelay)
{
    // Undoes the fixture's override before the view is made; with motion reduced there would be no
    // fade to observe. TearDown clears this setting too.
    ReduceMotion::setOverride(false);
    setNodes({node(1)});
    updates({QStringLiteral("A")});
    shown().setSinceLastVisitShown(true);
    makeView({1000, 700});
    view->show();
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->appeared(), 0);
    // Time moves only through the shared fake clock. At 390 the banner is still within its delay
    // and fully transparent; the next step brings the total to 1890, well past the end of the
    // fade.
    clock.advance(390);
    EXPECT_EQ(banner()->appeared(), 0);
    clock.advance(1500);
    EXPECT_NEAR(banner()->appeared(), 1, 0.01);
}

} // namespace voice_and_catchup_tests
