// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "models/board/SlideIndexKey.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtGui/QImage>

#include <optional>

namespace wexly {

// The pictures of slides that the board shows in place of live slides: one per slide, the
// queue of pictures still to draw and what tells a picture is still fresh. Owned by its
// board model. The version is observed and moves whenever a picture does; the working
// state is plain and its own.
class SlidePictures final : public QObject {
    Q_OBJECT
public:
    struct SlidePicture {
        qint64 signature = 0;
        double scale = 0;
        QImage image;
        qint64 used = 0;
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
    struct SlideSignatureCache {
        SlideIndexKey key;
        IdSet fresh;
        IdMap<qint64> signatures;
        IdMap<bool> fits;
        IdSet hasFresh;
    };
    struct ThumbDrawnCache {
        SlideIndexKey key;
        qint64 thumbs = 0;
        IdSet busy;
        IdSet slides;
        IdSet ids;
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

    explicit SlidePictures(QObject* parent = nullptr);
    ~SlidePictures() override;

    qint64 slideThumbVersion() const { return m_slideThumbVersion; }
    void setSlideThumbVersion(qint64 value);
    // The resolution tier of the latest picture request.
    double pictureTierWanted() const { return m_pictureTierWanted; }

signals:
    void slideThumbVersionChanged();

private:
    qint64 m_slideThumbVersion = 0;
    // ---- working state (plain)
    IdMap<SlidePicture> m_slideThumbs;
    QList<PictureJob> m_slideThumbQueue;
    QPointer<QObject> m_slideThumbTask;
    std::optional<SlideSignatureCache> m_slideSignatureCache;
    std::optional<ThumbDrawnCache> m_thumbDrawnCache;
    PictureMotion m_pictureMotion;
    std::optional<SlideIndexKey> m_pictureLookahead;
    double m_pictureTierWanted = 0.6;
    qint64 m_pictureUse = 0;
    PictureStats m_pictureStats;
};

} // namespace wexly
