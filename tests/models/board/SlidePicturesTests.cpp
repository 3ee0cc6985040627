// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/SlidePictures.h"

#include "models/board/BoardModelTestSupport.h"
#include "models/board/NodeState.h"
#include "models/board/ObservedFieldSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_pictures_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Slides 1 and 2 hold a note each; slide 3 holds nothing, so it never fits.
BoardNode pictureSlide(unsigned n, double x, JSONObject extra = {})
{
    BoardNode out = frame(n, std::nullopt, Rect(x, 0, 960, 540));
    out.props = JSONObject{{"slide", "16:9"}};
    for (const auto& member : extra)
        out.props.insert(member.first, member.second);
    return out;
}

Board slidesBoard(JSONObject firstExtra = {})
{
    return board({pictureSlide(1, 0, std::move(firstExtra)), node(11, NodeKind::note, 1, Rect(40, 40, 120, 96)),
                  pictureSlide(2, 1200), node(21, NodeKind::note, 2, Rect(1240, 40, 120, 96)),
                  pictureSlide(3, 2400)});
}

// A model on the fake clock with a drawing function that records what it drew. Pictures
// take `bytesPerPoint` × scale bytes per slide point of width, one row per point of height.
struct PictureBench {
    FakeClock clock;
    SharedClockScope scope{clock};
    std::unique_ptr<BoardModel> model;
    QStringList drawn;
    qint64 bytesPerPoint = 1;

    explicit PictureBench(Board b = slidesBoard()) : model(makeModel(std::move(b))) {}

    SlidePictures& pictures() { return model->slidePictures(); }
    SlidePictures::Draw draw()
    {
        return [this](const BoardNode& slide, double scale) {
            const uint n = slide.id.toString().mid(1, 8).toUInt(nullptr, 16) - 0xAB000000u;
            drawn.append(QStringLiteral("%1@%2").arg(n).arg(scale));
            const int width = int(slide.frame.width() * scale * double(bytesPerPoint));
            QImage image(width, int(slide.frame.height()), QImage::Format_Grayscale8);
            image.fill(n); // each slide's picture tells which it is
            return image;
        };
    }
    void request(const QList<QUuid>& ids, double tier = 0.6) { pictures().requestSlideThumbnails(ids, tier, draw()); }
    void zoomTo(double scale) { model->setViewport(CanvasViewport(Size{10, 20}, scale)); }
    // Runs the loop until it ends, at most `ms`.
    void settle(qint64 ms = 2000)
    {
        for (qint64 t = 0; t < ms && pictures().isDrawing(); t += 8)
            clock.advance(8);
    }
};

TEST(SlidePicturesObservation, AnEqualValueSignalsNothingAndAnotherSignalsOnce)
{
    using M = SlidePictures;
    const observed_test::ObservedField<M> field{
        "slideThumbVersion", &M::slideThumbVersionChanged, [](M& m) { m.setSlideThumbVersion(m.slideThumbVersion()); },
        [](M& m) { m.setSlideThumbVersion(1); }};
    auto model = makeModel(board());
    observed_test::expectSignalsOnlyRealChanges(model->slidePictures(), field);
}

TEST(SlidePicturesZoom, PicturesAreOnBelowThreeQuartersUnlessExportingAndAlwaysBelowOneFifth)
{
    struct Row {
        double scale;
        bool exporting;
        bool thumbsOff;
        bool active;
    };
    const Row rows[] = {
        {0.75, false, false, false}, {0.749, false, false, true}, {0.5, false, false, true},
        {0.5, true, false, false},   {0.2, true, false, false},   {0.19, true, false, true},
        {0.1, true, false, true},    {0.1, false, true, false},   {0.5, false, true, false},
    };
    auto model = makeModel(board());
    for (const Row& row : rows) {
        model->setExporting(row.exporting);
        model->slidePictures().thumbsOff = row.thumbsOff;
        EXPECT_EQ(model->slidePictures().picturesActive(row.scale), row.active)
            << row.scale << " exporting " << row.exporting << " off " << row.thumbsOff;
    }
}

TEST(SlidePicturesZoom, TheTierIsTheFirstWithThePixelsShownWithinAHundredth)
{
    struct Row {
        double scale, renderScale, displayScale, tier;
    };
    const Row rows[] = {
        {0.3, 1, 2, 0.6},  {0.305, 1, 2, 0.6}, {0.31, 1, 2, 1.0}, {0.5, 1, 2, 1.0}, {0.7, 1, 2, 1.5},
        {0.7, 0.25, 2, 0.6}, {4, 4, 2, 1.5},   {0.7, 1, 1, 1.0},  {0, 0, 1, 0.6},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SlidePictures::pictureTier(row.scale, row.renderScale, row.displayScale), row.tier)
            << row.scale << " " << row.renderScale << " " << row.displayScale;
}

TEST(SlidePicturesLoop, ListedSlidesDrawFirstOnePerTurnAndTheLookaheadOnceTheViewIsStill)
{
    PictureBench bench;
    bench.zoomTo(0.3);
    bench.request({id(2)});
    // The listed slide is urgent; slide 1 comes from the lookahead; slide 3 holds nothing.
    EXPECT_EQ(bench.pictures().slideThumbQueue(),
              (QList<SlidePictures::PictureJob>{{id(2), true}, {id(1), false}}));
    EXPECT_TRUE(bench.pictures().isDrawing());
    int versions = 0;
    QObject::connect(&bench.pictures(), &SlidePictures::slideThumbVersionChanged, [&versions] { ++versions; });
    const qint64 stamp = bench.model->state(id(2))->thumbnailStamp();

    bench.clock.advance(0);
    EXPECT_EQ(bench.drawn, QStringList{QStringLiteral("2@0.6")});
    EXPECT_EQ(versions, 1);
    EXPECT_EQ(bench.model->state(id(2))->thumbnailStamp(), stamp + 1);
    // The view moved just now: the lookahead waits until it has been still for 0.25 s.
    bench.clock.advance(240);
    EXPECT_EQ(bench.drawn.size(), 1);
    bench.clock.advance(60);
    EXPECT_EQ(bench.drawn, (QStringList{QStringLiteral("2@0.6"), QStringLiteral("1@0.6")}));
    bench.settle();
    EXPECT_FALSE(bench.pictures().isDrawing());

    // Up to date: a second request queues nothing and starts no loop.
    bench.request({id(1), id(2)});
    EXPECT_TRUE(bench.pictures().slideThumbQueue().isEmpty());
    EXPECT_FALSE(bench.pictures().isDrawing());
    EXPECT_EQ(bench.pictures().pictureSlides(true).slides, (IdSet{id(1), id(2)}));
    EXPECT_EQ(bench.pictures().pictureSlides(true).ids, (IdSet{id(11), id(21)}));
    EXPECT_EQ(bench.pictures().pictureSlides(false), SlidePictures::PictureSlides{});
}

TEST(SlidePicturesLoop, ZoomingInQueuesUpgradesDrawnOnlyAfterAQuarterSecondStillShowingTheOldPictures)
{
    PictureBench bench;
    bench.zoomTo(0.3);
    bench.request({id(1), id(2)});
    bench.settle();
    ASSERT_EQ(bench.drawn.size(), 2);
    bench.drawn.clear();

    bench.zoomTo(0.6);
    bench.request({id(1), id(2)}, SlidePictures::pictureTier(0.6, 1, 2));
    EXPECT_EQ(bench.pictures().slideThumbQueue(),
              (QList<SlidePictures::PictureJob>{{id(1), false}, {id(2), false}}));
    // Still moving: a request every 100 ms keeps the upgrades waiting.
    for (int i = 0; i < 5; ++i) {
        bench.clock.advance(100);
        bench.zoomTo(0.6 + 0.01 * (i + 1));
        bench.request({id(1), id(2)}, 1.5);
    }
    EXPECT_TRUE(bench.drawn.isEmpty());
    EXPECT_EQ(bench.pictures().slideThumbnail(id(1)).width(), 576);
    bench.clock.advance(250);
    EXPECT_TRUE(bench.drawn.isEmpty());
    bench.clock.advance(60);
    ASSERT_FALSE(bench.drawn.isEmpty());
    EXPECT_EQ(bench.drawn.first(), QStringLiteral("1@1.5"));
    bench.settle();
    EXPECT_EQ(bench.drawn, (QStringList{QStringLiteral("1@1.5"), QStringLiteral("2@1.5")}));
    EXPECT_EQ(bench.pictures().slideThumbnail(id(1)).width(), 1440);
}

TEST(SlidePicturesLoop, AnEditVoidsThePictureUntilAnUrgentJobRedrawsIt)
{
    PictureBench bench;
    bench.request({id(1)});
    bench.settle();
    bench.drawn.clear();
    ASSERT_FALSE(bench.pictures().slideThumbnail(id(1)).isNull());

    ASSERT_TRUE(bench.model->apply({moveTo(11, 60, 60)}, agent).hasValue());
    EXPECT_TRUE(bench.pictures().slideThumbnail(id(1)).isNull());
    EXPECT_FALSE(bench.pictures().pictureSlides(true).slides.contains(id(1)));
    // The picture stays cached: only its signature went stale.
    EXPECT_TRUE(bench.pictures().slideThumbs().contains(id(1)));

    bench.zoomTo(0.31); // moving: only urgent work is drawn
    bench.request({id(1)});
    EXPECT_EQ(bench.pictures().slideThumbQueue().first(), (SlidePictures::PictureJob{id(1), true}));
    bench.clock.advance(0);
    EXPECT_EQ(bench.drawn, QStringList{QStringLiteral("1@0.6")});
    EXPECT_TRUE(bench.pictures().pictureSlides(true).slides.contains(id(1)));
}

TEST(SlidePicturesLoop, BusyHtmlAndDeletedSlidesGetNoPicture)
{
    PictureBench bench(slidesBoard(JSONObject{{"html", "<h1>表紙</h1>"}}));
    bench.request({id(1), id(2)});
    bench.settle();
    // The HTML slide fits but its job is dropped when its turn comes.
    EXPECT_EQ(bench.drawn, QStringList{QStringLiteral("2@0.6")});
    EXPECT_FALSE(bench.pictures().slideThumbs().contains(id(1)));

    // Working inside slide 2 keeps it live and its picture in the cache.
    bench.model->setSelection({id(21)});
    EXPECT_TRUE(bench.pictures().slideThumbnailObserved(id(2)).isNull());
    EXPECT_FALSE(bench.pictures().slideThumbnail(id(2)).isNull());
    EXPECT_TRUE(bench.pictures().pictureSlides(true).slides.isEmpty());
    ASSERT_TRUE(bench.model->apply({moveTo(21, 1260, 60)}, agent).hasValue());
    bench.request({id(2)});
    // Only the lookahead's job for the HTML slide, which will be dropped.
    EXPECT_EQ(bench.pictures().slideThumbQueue(), (QList<SlidePictures::PictureJob>{{id(1), false}}));
    // The slide alone selected is not busy.
    bench.model->setSelection({id(2)});
    bench.request({id(2)});
    EXPECT_EQ(bench.pictures().slideThumbQueue(),
              (QList<SlidePictures::PictureJob>{{id(1), false}, {id(2), true}}));
    // Deleted before its turn: dropped.
    bench.model->setSelection({});
    ASSERT_TRUE(bench.model->apply({C::delete_({id(21), id(2)})}, person).hasValue());
    bench.drawn.clear();
    bench.settle();
    EXPECT_TRUE(bench.drawn.isEmpty());
    EXPECT_FALSE(bench.pictures().isDrawing());
}

TEST(SlidePicturesLoop, ClosingTheBoardEndsTheLoopWithoutDrawingItsJobs)
{
    PictureBench bench;
    bench.request({id(1), id(2)});
    ASSERT_TRUE(bench.pictures().isDrawing());
    bench.model.reset();
    EXPECT_EQ(bench.clock.activeTimerCount(), 0);
    bench.clock.advance(1000);
    EXPECT_TRUE(bench.drawn.isEmpty());
}

TEST(SlidePicturesBudget, TheLeastRecentlyRequestedGoFirstAndTheLatestRequestStaysAboveTheBudget)
{
    // 960 × 540 pt slides at 130 bytes per point and tier: 40.4 MB at 0.6, 101 MB at 1.5.
    Board b = slidesBoard();
    b.nodes.append(pictureSlide(4, 3600));
    b.nodes.append(node(41, NodeKind::note, 4, Rect(3640, 40, 120, 96)));
    PictureBench bench(std::move(b));
    bench.bytesPerPoint = 130;
    const auto kept = [&bench] {
        QList<QUuid> out;
        for (auto it = bench.pictures().slideThumbs().cbegin(); it != bench.pictures().slideThumbs().cend(); ++it)
            out.append(it.key());
        std::sort(out.begin(), out.end());
        return out;
    };
    bench.request({id(1), id(2)});
    bench.settle();
    ASSERT_EQ(kept(), (QList<QUuid>{id(1), id(2), id(4)})); // 4 from the lookahead

    // The latest request marks 1 and 2; once both grow, 4, never listed, goes, and the two
    // stay although they take 202 MB.
    bench.zoomTo(0.7);
    bench.request({id(1), id(2)}, 1.5);
    bench.clock.advance(300);
    bench.settle();
    EXPECT_EQ(kept(), (QList<QUuid>{id(1), id(2)}));
    EXPECT_EQ(bench.pictures().slideThumbs().value(id(2)).scale, 1.5);

    // A first picture starts unmarked: it goes first, before the marked pictures of the
    // request that listed it.
    const qint64 stamp = bench.model->state(id(4))->thumbnailStamp();
    bench.request({id(1), id(2), id(4)}, 1.5);
    bench.settle();
    EXPECT_EQ(bench.drawn.last(), QStringLiteral("4@1.5"));
    EXPECT_EQ(kept(), (QList<QUuid>{id(1), id(2)}));
    EXPECT_EQ(bench.model->state(id(4))->thumbnailStamp(), stamp + 2); // stored, then released
}

TEST(SlidePicturesBudget, FinerPicturesOfSlidesOffScreenAreGivenBackAndDrawnAgainAtTheLowestTier)
{
    PictureBench bench;
    bench.zoomTo(0.3);
    bench.request({id(1), id(2)});
    bench.settle();
    bench.zoomTo(0.7);
    bench.request({id(1), id(2)}, 1.5);
    bench.clock.advance(300);
    bench.settle();
    ASSERT_EQ(bench.pictures().slideThumbs().value(id(1)).scale, 1.5);
    bench.drawn.clear();
    int versions = 0;
    QObject::connect(&bench.pictures(), &SlidePictures::slideThumbVersionChanged, [&versions] { ++versions; });
    const qint64 stamp = bench.model->state(id(1))->thumbnailStamp();

    // Slide 1 leaves the screen: its fine picture goes at once, and the slide waits for a
    // still view to be drawn at the lowest tier.
    bench.zoomTo(0.71);
    bench.request({id(2)}, 1.5);
    EXPECT_FALSE(bench.pictures().slideThumbs().contains(id(1)));
    EXPECT_EQ(bench.model->state(id(1))->thumbnailStamp(), stamp + 1);
    EXPECT_EQ(versions, 1);
    EXPECT_EQ(bench.pictures().pictureSlides(true).slides, IdSet{id(2)});
    EXPECT_EQ(bench.pictures().slideThumbQueue(), (QList<SlidePictures::PictureJob>{{id(1), false}}));
    bench.clock.advance(200);
    EXPECT_TRUE(bench.drawn.isEmpty());
    bench.clock.advance(120);
    bench.settle();
    EXPECT_EQ(bench.drawn, QStringList{QStringLiteral("1@0.6")});
    EXPECT_EQ(bench.pictures().slideThumbs().value(id(1)).scale, 0.6);
    EXPECT_EQ(bench.pictures().slideThumbs().value(id(2)).scale, 1.5);
    // What is kept is what was drawn.
    EXPECT_EQ(bench.pictures().slideThumbnail(id(1)).constScanLine(539)[575], 1);
    EXPECT_EQ(bench.pictures().slideThumbnail(id(2)).constScanLine(0)[0], 2);

    // Pictures at the lowest tier stay when their slides leave the screen, and nothing is
    // queued again.
    bench.request({}, 1.5);
    EXPECT_TRUE(bench.pictures().slideThumbs().contains(id(1)));
    EXPECT_FALSE(bench.pictures().slideThumbs().contains(id(2)));
    EXPECT_EQ(bench.pictures().slideThumbQueue(), (QList<SlidePictures::PictureJob>{{id(2), false}}));
}

} // namespace

} // namespace slide_pictures_tests
