// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the catch-up launcher, its voice page and the two banners in both appearances,
// against golden files.
#include "ui/canvas/CanvasTestSupport.h"
#include "ui/PictureGoldens.h"

#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"
#include "services/speech/FakeSpeechSynth.h"
#include "ui/design/Appearance.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/Theme.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/tours/CatchupCards.h"
#include "ui/tours/TourLauncher.h"
#include "ui/tours/VoiceSettings.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_views_pictures_tests {

using namespace wexly;
using namespace wexly::canvas_test;

namespace {

// Ends the golden files' names, one word for each appearance.
const char* appearance(bool dark) { return dark ? "dark" : "light"; }

// The stops have no targets and the ids are random. That is enough here, because the launcher and
// the banner show the subject, the sender and the number of stops, not places on the board.
Tour received(int count)
{
    Tour tour;
    tour.id = QUuid::createUuid();
    tour.subject = QStringLiteral("決済まわりの変更点");
    for (int i = 0; i < count; ++i) {
        TourStop stop;
        stop.id = QUuid::createUuid();
        stop.title = QStringLiteral("止まり所");
        tour.stops.append(stop);
    }
    return tour;
}

class TourLauncherPicturesTest : public CanvasFixture {
protected:
    // The scope is built from this clock, so the clock has to come first; it is then also
    // destroyed last.
    FakeClock clock;
    SharedClockScope scope{clock};

    void SetUp() override
    {
        CanvasFixture::SetUp();
        // A global override, so that no picture catches a widget halfway through an animation.
        // TearDown lifts it again for the other tests.
        ReduceMotion::setOverride(true);
        SpeechSynth::setFactory([] {
            // A single made-up Japanese voice replaces the machine's own list. Without it the
            // voice page's picture would change with the voices installed.
            auto made = std::make_unique<FakeSpeechSynth>();
            made->installed = {{QStringLiteral("ja-1"), QStringLiteral("はるか"), QStringLiteral("ja-JP"),
                                SpeechSynth::Quality::enhanced, false}};
            return made;
        });
        TourPlayer& player = shown().tour();
        // Fixes each voice setting the page shows, so the pictures do not hang on the player's
        // defaults.
        player.setVoiceOn(true);
        player.setVoiceEngine(TourVoice::Engine::premium);
        player.setPremiumVoiceID(QStringLiteral("ja-JP-Chirp3-HD-Kore"));
        player.setVoiceSpeed(1);
    }
    void TearDown() override
    {
        // The base fixture goes down first, while the speech factory and the motion override still
        // hold. Only then are the two globals reset.
        CanvasFixture::TearDown();
        SpeechSynth::setFactory(nullptr);
        ReduceMotion::setOverride(std::nullopt);
    }
    // The widget on a host of the panel colour, laid out and grabbed.
    QImage picture(QWidget* content, bool dark, QSize size)
    {
        test::Host host(Theme::resolve(Theme::panelSolid(), dark), size);
        Appearance::set(&host, dark);
        // Qt hides a widget when its parent changes. Doing this before the host is shown lets the
        // widget appear together with it.
        content->setParent(&host);
        content->move(0, 0);
        host.show();
        QCoreApplication::processEvents();
        // Sized once the first round of events has run, followed by a second round so that the new
        // size is laid out before the grab. The whole host is grabbed, so empty space around the
        // widget is part of the picture.
        content->adjustSize();
        QCoreApplication::processEvents();
        return test::grabImage(&host);
    }
};

} // namespace

TEST_F(TourLauncherPicturesTest, TheLauncher)
{
    // A titled frame, a received tour and a remembered theme are set up so that the optional rows
    // appear next to the fixed ones.
    setNodes({node(1), node(2, NodeKind::frame, {}, {0, 0, 600, 400}, JSONObject{{QStringLiteral("title"), JSONValue(QStringLiteral("設計"))}})});
    shown().tour().receive(received(4), QStringLiteral("claude"));
    model->layout().setRecentTourSubjects({QStringLiteral("セキュリティの重要事項")});
    for (bool dark : {false, true}) {
        auto* launcher = new TourLauncher(*model);
        const QImage image = picture(launcher, dark, {400, 470});
        test::comparePictureGolden(image, "tours", QStringLiteral("launcher-%1").arg(QString::fromUtf8(appearance(dark))),
                                   0.01);
    }
}

TEST_F(TourLauncherPicturesTest, TheVoicePage)
{
    for (bool dark : {false, true}) {
        auto* page = new VoiceSettings(shown().tour(), {});
        // The same width as the host, so adjustSize() inside picture() decides only the height.
        page->setFixedWidth(372);
        const QImage image = picture(page, dark, {372, 560});
        test::comparePictureGolden(image, "tours", QStringLiteral("voice-page-%1").arg(QString::fromUtf8(appearance(dark))),
                                   0.01);
    }
}

TEST_F(TourLauncherPicturesTest, BothBanners)
{
    shown().setOpenedAt(Date{900000000});
    shown().setLastVisit(Date{800000000});
    QList<Activity> history;
    for (unsigned n = 0; n < 4; ++n) {
        Activity activity;
        // Four different agent names, taken by index, so the banner has to deal with several
        // authors and not with one.
        activity.author = Author::agent(QUuid::createUuid(), QStringList{QStringLiteral("助手"), QStringLiteral("codex"),
                                                                         QStringLiteral("claude"), QStringLiteral("gemini")}[n]);
        // The dates 850,000,000 to 850,000,003 lie between the last visit and the opening, so all
        // four activities count as new.
        activity.date = Date{850000000.0 + n};
        activity.nodesBefore.insert(id(n + 1), std::nullopt);
        history.append(activity);
    }
    shown().setActivities(history);
    shown().tour().receive(received(5), QStringLiteral("claude"));
    for (bool dark : {false, true}) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        // Both cards read their content from the model, so the history and the received tour must
        // be in place before this point. The received tour's card is on top.
        layout->addWidget(new ReceivedCatchupCard(*model));
        layout->addWidget(new SinceLastVisitCard(*model));
        const QImage image = picture(column, dark, {500, 170});
        test::comparePictureGolden(image, "tours", QStringLiteral("banners-%1").arg(QString::fromUtf8(appearance(dark))),
                                   0.01);
    }
}

} // namespace tour_views_pictures_tests
