// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the tour's views in both appearances, against golden files: the stop card, the
// compact card, the rail while writing, playing and paused, and the minimap.
#include "ui/canvas/CanvasTestSupport.h"
#include "ui/PictureGoldens.h"

#include "models/board/TourPlayer.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/speech/FakeSpeechSynth.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/tours/TourCard.h"
#include "ui/tours/TourMinimap.h"
#include "ui/tours/TourRail.h"

#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_pictures_tests {

using namespace wexly;
using namespace wexly::canvas_test;

namespace {

// Forms the last part of each golden file's name, so changing a word here makes the comparisons
// look for other files.
const char* appearanceName(bool dark) { return dark ? "dark" : "light"; }

BoardNode titled(unsigned n, const char* title, Rect frame)
{
    return node(n, NodeKind::note, {}, frame, JSONObject{{QStringLiteral("title"), JSONValue(QString::fromUtf8(title))}});
}

// Positions, ids and texts are constant, and time comes from a fake clock in each test, so that
// the same pixels come out on each run.
class TourPicturesTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
        setNodes({titled(1, "受付", {0, 0, 240, 140}), titled(2, "審査", {400, 60, 240, 140}),
                  titled(3, "発送", {900, 300, 240, 140})});
        // No canvas view is built in these tests, so the size that a view would report is set by
        // hand.
        shown().setCanvasSize({1200, 800});
        shown().tour().setVoiceOn(false);
        shown().tour().setReduceMotion(true);
    }
    void TearDown() override
    {
        shown().tour().end(false);
        // Lets work queued by the end of the tour run while the board still exists, before the
        // base fixture takes it down.
        QCoreApplication::processEvents();
        CanvasFixture::TearDown();
        SpeechSynth::setFactory(nullptr);
    }
    Tour tour() const
    {
        Tour t;
        // Constant ids make every call return the same tour. The card test relies on this: it
        // takes its stop from a second call, and that stop has to match the one the player holds.
        t.id = QUuid::fromString(QStringLiteral("7A000000-0000-4000-8000-000000000001"));
        t.subject = QStringLiteral("申し込みの流れ");
        for (int i = 0; i < 4; ++i) {
            TourStop stop;
            stop.id = QUuid::fromString(QStringLiteral("7B00000%1-0000-4000-8000-000000000000").arg(i));
            // Neighbouring nodes in a ring: the four stops target 1 and 2, 2 and 3, 3 and 1, then
            // 1 and 2 again.
            stop.targets = {id(1 + unsigned(i % 3)), id(1 + unsigned((i + 1) % 3))};
            stop.title = QStringLiteral("受付から審査へ");
            stop.body = QStringLiteral("申し込みはまず受付に届きます。受付が書類をそろえて審査に回します。");
            // The first number is the sentence a beat belongs to, so these two are deliberately
            // listed against sentence order, the second sentence's beat first.
            stop.beats = {TourBeat{1, QStringLiteral("審査"), TourBeat::Gesture::point, {id(2)}, {}, 0},
                          TourBeat{0, QStringLiteral("受付"), TourBeat::Gesture::point, {id(1)}, {}, 0}};
            stop.points = {QStringLiteral("書類の不足は受付で止める"), QStringLiteral("審査の待ちを短くする")};
            t.stops.append(stop);
        }
        // Makes the last stop a summary, so the rail's pictures cover a tour that ends in one.
        t.stops[3].kind = TourStop::Kind::summary;
        return t;
    }
    // Handling one event may queue another, such as a layout request that leads to a paint, so a
    // single round would not be enough.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(TourPicturesTest, TheCardAndTheCompactCard)
{
    for (bool dark : {false, true}) {
        // A new fake clock for each appearance, so the dark pass starts at the same moment as the
        // light one. It is declared before the host and so outlives the widgets on it.
        test::ClockScope time;
        TourPlayer& player = shown().tour();
        player.play(tour(), true);
        // Automatic playing is turned off before time moves. Otherwise the 3000 ms below could
        // carry the player on to another stop than the one drawn.
        player.setAuto(false);
        time.clock.advance(3000);
        settle();
        test::Host host(Theme::resolve(Theme::canvas(), dark), QSize(880, 460));
        Appearance::set(&host, dark);
        const TourStop stop = tour().stops[0];
        auto* card = new TourCard(shown(), stop, true, {240, 200}, {}, QString(), &host);
        // The text wraps, so the height depends on the width: the same 440 goes into the question
        // and into the geometry.
        card->setGeometry(10, 10, 440, card->naturalHeight(440));
        auto* compact = new TourCompactCard(shown(), stop, &host);
        compact->setGeometry(500, 10, 340, compact->naturalHeight());
        host.show();
        settle();
        test::comparePictureGolden(test::grabImage(card), "tours",
                                   QStringLiteral("card-%1").arg(QString::fromUtf8(appearanceName(dark))), 0.01);
        test::comparePictureGolden(test::grabImage(compact), "tours",
                                   QStringLiteral("compact-%1").arg(QString::fromUtf8(appearanceName(dark))), 0.01);
        player.end(false);
        settle();
    }
}

TEST_F(TourPicturesTest, TheRailWhileWritingPlayingAndPaused)
{
    for (bool dark : {false, true}) {
        test::ClockScope time;
        TourPlayer& player = shown().tour();
        // Builds a new host and rail for each picture. The rail takes its state from the player,
        // so a caller first brings the player into the wanted phase and then asks for the picture.
        const auto picture = [&](const QString& name) {
            test::Host host(Theme::resolve(Theme::canvas(), dark), QSize(760, 60));
            Appearance::set(&host, dark);
            auto* rail = new TourRail(shown(), model->root().layout(), &host);
            settle();
            // No layout manages the rail on this host, so it must take its own size once its
            // controls are in place and before it is grabbed.
            rail->adjustSize();
            rail->move(10, 10);
            host.show();
            settle();
            test::comparePictureGolden(test::grabImage(rail), "tours",
                                       name + u'-' + QString::fromUtf8(appearanceName(dark)), 0.01);
        };
        player.beginWriting(QStringLiteral("「申し込みの流れ」を書いています"), TourPlan::Scope{});
        settle();
        picture(QStringLiteral("rail-writing"));
        player.end(false);
        player.play(tour());
        player.setAuto(true);
        // Going to the second of four stops puts the current segment inside the track, with a stop
        // before it and others after it.
        player.go(1);
        settle();
        picture(QStringLiteral("rail-playing"));
        // Only automatic playing changes between the two pictures; stop and clock stay as they
        // were, so they differ in what pausing alone changes.
        player.setAuto(false);
        settle();
        picture(QStringLiteral("rail-paused"));
        player.end(false);
        settle();
    }
}

TEST_F(TourPicturesTest, TheMinimap)
{
    for (bool dark : {false, true}) {
        test::ClockScope time;
        TourPlayer& player = shown().tour();
        player.play(tour());
        player.setAuto(false);
        player.go(1);
        settle();
        CanvasViewport v;
        v.scale = 0.5;
        v.offset = {100, 100};
        // Set after the player has gone to its stop and events have settled, so that the move to
        // the stop cannot replace this viewport. At a scale of 0.5, the 1200 × 800 canvas spans
        // 2400 × 1600 board units, more than the three nodes take up.
        shown().setViewport(v);
        test::Host host(Theme::resolve(Theme::canvas(), dark), QSize(200, 140));
        Appearance::set(&host, dark);
        auto* map = new TourMinimap(shown(), &host);
        map->move(16, 16);
        host.show();
        settle();
        test::comparePictureGolden(test::grabImage(map), "tours",
                                   QStringLiteral("minimap-%1").arg(QString::fromUtf8(appearanceName(dark))), 0.01);
        player.end(false);
        settle();
    }
}

} // namespace tour_pictures_tests
