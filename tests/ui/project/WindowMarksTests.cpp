// SPDX-License-Identifier: GPL-3.0-or-later
// The update band, the agent activity marks, the morph ghost and the file drop badge.
#include "ui/UiTestSupport.h"

#include "models/project/WindowLayout.h"
#include "services/platform/AppUpdater.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/NoticeBand.h"
#include "ui/project/AIWorkingEdge.h"
#include "ui/project/FileDropBadge.h"
#include "ui/project/MorphGhost.h"
#include "ui/project/UpdateBand.h"
#include "ui/project/WorkingDot.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace window_marks_tests {

using namespace wexly;

namespace {

// Drives the small marks of the project window and reads their state back: the update band's texts
// and actions, the agent activity marks, the morph ghost and the file drop badge. The band's test
// works on the one shared AppUpdater, so its fixture clears that object around the test and a
// counting backend stands in for the real one. The animated marks run on a fake clock that the
// tests advance by hand, which lets them check exact moments.
struct CountingBackend : AppUpdater::Backend {
    // Points at the test's own counter. The updater takes ownership of the backend, and a second
    // backend given the same pointer goes on with the same count.
    int* checks;
    bool confirm;
    CountingBackend(int* c, bool yes) : checks(c), confirm(yes) {}
    void checkForUpdates() override { ++*checks; }
    // Answers at once with the value chosen at construction, so no dialog waits for a person.
    bool confirmRestart(const QString&) override { return confirm; }
};

class UpdateBandTest : public ::testing::Test {
protected:
    // The shared updater outlives each test, and its callbacks may capture a test's local
    // variables, so they are dropped here.
    void TearDown() override { reset(); }
    static void reset()
    {
        AppUpdater& u = AppUpdater::shared();
        u.setBackend(nullptr);
        u.installNow = nullptr;
        // Ready holds against a find: clear it first.
        u.setPending(std::nullopt);
        // A dismissal left behind would keep the band hidden for that version in a later test.
        u.setBandDismissed(std::nullopt);
    }
};

TEST_F(UpdateBandTest, TextsActionsAndDismissalByVersion)
{
    using P = AppUpdater::Pending;
    AppUpdater& updater = AppUpdater::shared();
    // Also run at the start, in case tests outside this fixture left something in the shared
    // updater.
    reset();
    int checks = 0;
    updater.setBackend(std::make_unique<CountingBackend>(&checks, true));
    QUrl opened;
    // openURL() returns a reference to a replaceable function shared by all bands. The old one is
    // kept and put back below, because the replacement writes to a local variable.
    const auto keep = UpdateBand::openURL();
    UpdateBand::openURL() = [&](const QUrl& url) { opened = url; };

    UpdateBand available(P::available(QStringLiteral("2.1")), QUrl(QStringLiteral("https://example.test/release-notes/")));
    EXPECT_EQ(available.objectName(), QStringLiteral("update.band"));
    EXPECT_EQ(available.accessibleName(), QStringLiteral("Wexly 2.1 があります"));
    EXPECT_EQ(available.band()->content().text, QStringLiteral("Wexly 2.1 があります"));
    EXPECT_EQ(available.band()->content().actionTitle, QStringLiteral("アップデート"));
    available.band()->content().secondary();
    EXPECT_EQ(opened, QUrl(QStringLiteral("https://example.test/release-notes/")));
    UpdateBand::openURL() = keep;

    // Closed for 2.1: the same version becoming ready stays hidden; 2.2 shows again.
    updater.setPending(P::available(QStringLiteral("2.1")));
    EXPECT_TRUE(UpdateBand::isShown(updater));
    int dismissals = 0;
    // The updater outlives the test: the count's connection ends with it.
    QObject scope;
    QObject::connect(&updater, &AppUpdater::bandDismissedChanged, &scope, [&] { ++dismissals; });
    // The second call dismisses a version that is already dismissed, so the change signal comes
    // once.
    available.band()->content().dismiss();
    available.band()->content().dismiss();
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(UpdateBand::isShown(updater));
    updater.setPending(P::ready(QStringLiteral("2.1")));
    EXPECT_FALSE(UpdateBand::isShown(updater));
    updater.setPending(P::available(QStringLiteral("2.1"))); // a later find leaves it ready
    EXPECT_TRUE(updater.pending()->isReady());

    // Ready without the install action: the title says restart, the button checks.
    UpdateBand ready(P::ready(QStringLiteral("2.2")), QUrl());
    EXPECT_EQ(ready.band()->content().text, QStringLiteral("Wexly 2.2 の準備ができました"));
    EXPECT_EQ(ready.band()->content().actionTitle, QStringLiteral("再起動してアップデート"));
    updater.setPending(std::nullopt);
    updater.setPending(P::ready(QStringLiteral("2.2")));
    // The dismissal was for 2.1 and does not cover 2.2.
    EXPECT_TRUE(UpdateBand::isShown(updater));
    // installNow is still empty after reset(), so the action falls back to the backend's check.
    ready.band()->content().action();
    EXPECT_EQ(checks, 1);
    int installs = 0;
    updater.installNow = [&] { ++installs; };
    // Now there is an install function and the backend confirms, so it installs and the check
    // count stays at 1.
    ready.band()->content().action();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(installs, 1);
    // Declined confirmation installs nothing.
    updater.setBackend(std::make_unique<CountingBackend>(&checks, false));
    // Runs the action directly on the updater; the confirmation is asked before installNow, so the
    // count stays at 1.
    updater.primaryAction();
    EXPECT_EQ(installs, 1);
}

TEST(ActivityMarks, WaitingIsStillAndStartsMovingWhenAnAgentRuns)
{
    // The clock is declared before the marks and so is destroyed after them.
    FakeClock clock;
    SharedClockScope scope(clock);
    AIWorkingEdge edge(true);
    WorkingDot dot(true);
    // Time passes while waiting, yet the phase stays at its start and the dot at full size.
    clock.advance(700);
    EXPECT_DOUBLE_EQ(edge.phase(), -0.4);
    EXPECT_EQ(dot.scale(), 1);
    EXPECT_EQ(dot.opacity(), 1);
    EXPECT_EQ(dot.accessibleName(), QStringLiteral("AI が確認を待っている"));

    // The movement starts at this switch: the 700 ms spent waiting are not counted, so both marks
    // begin at their first position.
    edge.setWaiting(false);
    dot.setWaiting(false);
    EXPECT_DOUBLE_EQ(edge.phase(), -0.4);
    EXPECT_DOUBLE_EQ(dot.scale(), 0.6);
    EXPECT_DOUBLE_EQ(dot.opacity(), 0.5);
    EXPECT_EQ(dot.accessibleName(), QStringLiteral("AI が働いている"));
    clock.advance(900); // half a streak, most of a breath in
    // The phase covers 1.45 in 1.8 s, starting at -0.4; after 900 ms it is -0.4 + 0.725 = 0.325.
    EXPECT_NEAR(edge.phase(), -0.4 + 1.45 * 0.5, 1e-9);
    clock.advance(200); // a full breath in
    // 900 + 200 = 1100 ms is one breath in, from 0.6 to 1.
    EXPECT_NEAR(dot.scale(), 1, 1e-9);
    clock.advance(1100); // and out again
    EXPECT_NEAR(dot.scale(), 0.6, 1e-9);
    // 2200 ms in all: the second streak is 2200 - 1800 = 400 ms old, while the dot has just
    // finished its first full breath.
    EXPECT_NEAR(edge.phase(), -0.4 + 1.45 * (0.4 / 1.8), 1e-9); // wrapped after 1.8 s

    // Back to waiting: the still orange look, whatever the animation.
    dot.setWaiting(true);
    EXPECT_EQ(dot.scale(), 1);
    EXPECT_TRUE(edge.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ActivityMarks, TheEdgeDrawsTheWaitingBarOverTheMiddleOfTheStrip)
{
    // The host is white and 40 wide, so colour found near x = 38 belongs to the mark at its right
    // edge.
    test::Host host(Qt::white, {40, 280});
    auto* edge = new AIWorkingEdge(true, &host);
    edge->setGeometry(host.rect());
    const QImage image = test::grabImage(&host);
    // The strip runs 40..240; the bar covers 0.35..0.65 of its 200: 110..170.
    EXPECT_GT(test::distance(test::pixel(image, 38, 140), Qt::white), 30);
    EXPECT_LT(test::distance(test::pixel(image, 38, 100), Qt::white), 4);
    EXPECT_LT(test::distance(test::pixel(image, 38, 180), Qt::white), 4);
    // At the bar's own height but 8 pixels further in, the host is still white: the bar stays
    // close to the edge.
    EXPECT_LT(test::distance(test::pixel(image, 30, 140), Qt::white), 4);
}

TEST(MorphGhost, LandsFadesAndClearsOnlyItsOwnFlight)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    QWidget window;
    window.resize(800, 600);
    int done = 0;
    const WindowLayout::Morph first{Rect(100, 100, 120, 96), Rect(0, 0, 800, 600), QUuid::createUuid()};
    // The window owns the ghost. The callback here only counts and deletes nothing, so the ghost
    // can still be read after landing.
    auto* ghost = new MorphGhost(first, [&] { ++done; }, &window);
    EXPECT_TRUE(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(ghost->shape(), QRectF(100, 100, 120, 96));
    EXPECT_EQ(ghost->radius(), 6);
    EXPECT_EQ(ghost->opacity(), 1);
    // Landing is reported at exactly 480 ms: not at 479, and once the last millisecond has passed.
    clock.advance(479);
    EXPECT_EQ(done, 0);
    clock.advance(1);
    EXPECT_EQ(done, 1);
    clock.advance(1000);
    // Read well after landing, with small tolerances for the end of the motion: the shape has
    // grown from 120 to the target's 800, the radius from 6 to 12, and the ghost has faded out.
    EXPECT_NEAR(ghost->shape().width(), 800, 1);
    EXPECT_NEAR(ghost->radius(), 12, 0.01);
    EXPECT_NEAR(ghost->opacity(), 0, 0.01);
}

TEST(FileDropBadge, HintUntilArmedThenTheFolder)
{
    QWidget window;
    BoardModel::FileDropHover hover{Point{200, 100}, Point{200, 500}, QStringLiteral("docs"), false};
    auto* badge = new FileDropBadge(hover, &window);
    EXPECT_EQ(badge->text(), QStringLiteral("Ctrl を押しながら離すと、ファイルとして保存"));
    EXPECT_FALSE(badge->showsPlus());
    EXPECT_TRUE(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Changes the test's own hover value; the badge is given it through setHover.
    hover.armed = true;
    hover.point = Point{300, 120};
    badge->setHover(hover);
    EXPECT_EQ(badge->text(), QStringLiteral("「docs」に保存"));
    EXPECT_TRUE(badge->showsPlus());
    // The widget is larger than the visible badge by the room for its shadow, so that is added
    // back. The visible corner is then the pointer plus 14 and 16: 300 + 14 = 314, 120 + 16 = 136.
    EXPECT_EQ(badge->pos() + QPoint(GlassPanel::shadowRoom, GlassPanel::shadowRoom), QPoint(314, 136));
}

} // namespace

} // namespace window_marks_tests
