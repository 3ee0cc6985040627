// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"

#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace spinner_tests {

using namespace wexly;

// Compares grabbed pictures and step counts to check that the spinner turns while it can be seen
// and rests while it can't. The first test runs on the real clock and event loop, to show that the
// animation drives itself. The other two hold a test clock and advance it by whole steps, which
// makes the number of steps exact.
QImage picture(Spinner& spinner) { return test::grabImage(&spinner); }

TEST(Spinner, ItsPictureChangesWhileItIsShown)
{
    test::Host host(Theme::resolve(Theme::canvas(), false), {60, 60});
    auto* spinner = new Spinner(Spinner::mini, &host);
    host.show();
    const QImage first = picture(*spinner);
    // On the real clock, through the event loop: it turns by itself.
    QElapsedTimer waited;
    waited.start();
    // Stops at the first changed picture, so the 20 seconds are only an upper limit for a slow
    // machine. Waiting through the event loop is what lets the spinner's timer fire.
    while (picture(*spinner) == first && waited.elapsed() < 20000)
        test::awaitEvents(50);
    EXPECT_NE(picture(*spinner), first) << "the mark did not move in " << waited.elapsed() << " ms";
}

TEST(Spinner, ATurnIsTwelveStepsEachDrawnApart)
{
    test::ClockScope time;
    test::Host host(Theme::resolve(Theme::canvas(), true), {60, 60});
    auto* spinner = new Spinner(Spinner::small, &host);
    host.show();
    // The picture before any advance counts as the first step, so the loop starts at 1 and ends
    // with one picture for each step.
    QList<QImage> pictures{picture(*spinner)};
    for (int i = 1; i < Spinner::steps; ++i) {
        time.clock.advance(Spinner::stepMs);
        pictures.append(picture(*spinner));
    }
    // Compares every pair, not just neighbours, so a turn that repeated itself halfway would fail:
    // 12 pictures make 66 pairs.
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << "steps " << i << " and " << j << " look the same";
    time.clock.advance(Spinner::stepMs);
    EXPECT_EQ(picture(*spinner), pictures.first()) << "a whole turn brings the first picture back";
    // A ring, not a filled square: its middle is the ground.
    const QImage drawn = test::grabImage(&host);
    // The spinner is a direct child of the host, so its geometry is already in the coordinates of
    // the host's picture.
    const QPoint middle = spinner->geometry().center();
    EXPECT_LT(test::distance(test::pixel(drawn, middle.x(), middle.y()), Theme::resolve(Theme::canvas(), true)), 8);
}

TEST(Spinner, StandsStillOutOfSight)
{
    test::ClockScope time;
    test::Host host(Theme::resolve(Theme::canvas(), false), {120, 120});
    auto* pages = new QStackedWidget(&host);
    auto* first = new QWidget(pages);
    auto* second = new QWidget(pages);
    pages->addWidget(first);
    pages->addWidget(second);
    // The stack shows the first page added, so this spinner is out of sight because of its page,
    // while the next one sits on the visible page and is hidden itself.
    auto* onPage = new Spinner(Spinner::mini, second);
    auto* hidden = new Spinner(Spinner::mini, first);
    hidden->hide();
    host.show();
    const auto stepsIn = [&](Spinner* spinner, int ms) {
        const int before = spinner->step();
        time.clock.advance(ms);
        // Adding a full turn before the remainder keeps the result right when the step wraps: with
        // 12 steps, from 11 to 2 gives (2 - 11 + 12) % 12 = 3. A whole turn reads as 0, so
        // intervals that expect movement must stay shorter than that.
        return (spinner->step() - before + Spinner::steps) % Spinner::steps;
    };
    EXPECT_FALSE(onPage->isTurning()) << "on a page not shown";
    EXPECT_EQ(stepsIn(onPage, 400), 0);
    EXPECT_FALSE(hidden->isTurning());
    pages->setCurrentWidget(second);
    EXPECT_TRUE(onPage->isTurning());
    EXPECT_EQ(stepsIn(onPage, 3 * Spinner::stepMs), 3);
    host.hide();
    EXPECT_FALSE(onPage->isTurning()) << "in a hidden window";
    EXPECT_EQ(stepsIn(onPage, 400), 0);
    host.show();
    // The 400 ms spent hidden are not caught up: one step's time after showing again gives exactly
    // one step.
    EXPECT_EQ(stepsIn(onPage, Spinner::stepMs), 1) << "shown again, it goes on";
    onPage->hide();
    EXPECT_FALSE(onPage->isTurning());
}

} // namespace spinner_tests
