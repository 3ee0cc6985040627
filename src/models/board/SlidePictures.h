// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "models/board/SlideIndexKey.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class BoardModel;
struct BoardNode;
class Timer;

// The pictures of slides that the board shows in place of live slides when zoomed out: one
// per slide, the queue of pictures still to draw, paced on the clock's timers so that input
// and redraws come in between, and the memory they may take. Owned by its board model. The
// version is observed and moves whenever a picture is stored; the working state is plain.
class SlidePictures final : public QObject {
    Q_OBJECT
public:
    struct SlidePicture {
        qint64 signature = 0;
        double scale = 0;
        QImage image;
        qint64 used = 0; // the request that last listed the slide; 0 before any
        friend bool operator==(const SlidePicture& a, const SlidePicture& b)
        {
            return a.signature == b.signature && a.scale == b.scale && a.image.cacheKey() == b.image.cacheKey() &&
                   a.used == b.used;
        }
    };
    struct PictureJob {
        QUuid id;
        bool urgent = false;
        friend bool operator==(const PictureJob&, const PictureJob&) = default;
    };
    struct PictureSlides {
        IdSet slides; // drawn from their pictures
        IdSet ids;    // what those pictures cover, left out of live drawing
        friend bool operator==(const PictureSlides&, const PictureSlides&) = default;
    };
    struct PictureMotion {
        Size offset;
        double scale = 0;
        Date at{-63114076800.0}; // the distant past: the view has not moved
    };
    struct PictureStats {
        qint64 count = 0;
        double ms = 0;
    };
    // Draws a slide, what it holds and the edges among them at the slide's size × scale; a
    // null image when it cannot. The canvas hands one in: models do not paint.
    using Draw = std::function<QImage(const BoardNode& slide, double scale)>;

    static constexpr double tiers[] = {0.6, 1.0, 1.5};
    static constexpr qint64 budgetBytes = 201326592; // 192 MiB
    static constexpr double stillSeconds = 0.25;
    static constexpr int pollMs = 60;
    static constexpr int turnMs = 16;

    explicit SlidePictures(BoardModel& model);
    ~SlidePictures() override;

    qint64 slideThumbVersion() const { return m_slideThumbVersion; }
    void setSlideThumbVersion(qint64 value);
    // The resolution tier of the latest picture request.
    double pictureTierWanted() const { return m_pictureTierWanted; }

    // Pictures are never used while "thumbs" is among the render switches turned off.
    bool thumbsOff = false;

    // Whether slides are drawn from pictures at this zoom: below 0.2 always, below 0.75 unless
    // the board is being exported.
    bool picturesActive(double scale) const;
    // The first tier with at least the pixels the screen shows at this zoom, else the top one.
    static double pictureTier(double scale, double renderScale, double displayScale);
    // Marks the listed slides as in use, queues what they lack (urgent when a slide has no
    // picture that still shows it) and, once per board state, the other fitting slides
    // without one; starts the drawing loop, which draws with `draw`.
    void requestSlideThumbnails(const QList<QUuid>& ids, double tier, Draw draw);
    // The slides drawn from their pictures now and the nodes those cover.
    PictureSlides pictureSlides(bool active);
    // The slide's picture while it still shows the slide; null otherwise.
    QImage slideThumbnail(const QUuid& slide);
    // The same for a slide's view, which redraws on its state's thumbnail stamp: null while
    // the person works inside the slide.
    QImage slideThumbnailObserved(const QUuid& slide);

    // ---- for the perf overlay and tests
    const IdMap<SlidePicture>& slideThumbs() const { return m_slideThumbs; }
    const QList<PictureJob>& slideThumbQueue() const { return m_slideThumbQueue; }
    bool isDrawing() const { return m_slideThumbTask != nullptr; }
    qint64 pictureUse() const { return m_pictureUse; }
    const PictureStats& pictureStats() const { return m_pictureStats; }

signals:
    void slideThumbVersionChanged();

private:
    void scheduleTurn(int ms);
    // One turn of the drawing loop: draws at most one picture.
    void turn();
    // Lets go of the least recently requested pictures until the cache is within the
    // budget; those of the latest request stay.
    void releasePictures();
    void stampSlide(const QUuid& slide);
    qsizetype queued(const QUuid& slide) const;

    BoardModel& m_model;
    qint64 m_slideThumbVersion = 0;
    // ---- working state (plain)
    IdMap<SlidePicture> m_slideThumbs;
    QList<PictureJob> m_slideThumbQueue;
    std::unique_ptr<Timer> m_slideThumbTask;
    Draw m_draw;
    struct ThumbDrawnCache {
        SlideIndexKey key;
        qint64 thumbs = 0;
        IdSet busy;
        PictureSlides answer;
    };
    std::optional<ThumbDrawnCache> m_thumbDrawnCache;
    PictureMotion m_pictureMotion;
    std::optional<SlideIndexKey> m_pictureLookahead;
    double m_pictureTierWanted = 0.6;
    qint64 m_pictureUse = 0;
    PictureStats m_pictureStats;
};

} // namespace wexly
