// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/SlidePictures.h"

#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/NodeState.h"
#include "services/platform/Clock.h"

#include <QtGui/QColorSpace>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <sys/mman.h>

namespace wexly {

namespace {

// Keeps a cache of slide pictures and fills it a little at a time. A request marks the listed
// slides as used, queues missing, outdated or too coarse pictures and starts a timer; a turn takes
// one job, draws it if still needed, stores it and sets the timer again until the queue is empty.
// A picture is handed out only while its stored signature matches the slide's current one. Storing
// a picture moves the version, which together with the board key and the busy slides decides when
// the set of covered nodes is worked out again.
SlideIndexKey boardKey(const Board& board) { return {board.id, board.version, board.nodes.size()}; }

// Counts whole rows, padding included. A 960 × 540 picture at 4 bytes a pixel takes 3840 × 540 =
// 2,073,600 bytes, so about 97 of them fit the budget.
qint64 pictureBytes(const QImage& image) { return qint64(image.bytesPerLine()) * image.height(); }

// munmap needs the length as well as the address, but QImage's cleanup function is handed a single
// pointer, so both travel in this.
struct SlidePicturePages {
    void* start = nullptr;
    size_t length = 0;
};

// QImage calls this when the last copy sharing the pixels is gone, so a picture handed out earlier
// stays valid after the cache drops its own.
void unmapSlidePicture(void* info)
{
    auto* pages = static_cast<SlidePicturePages*>(info);
    ::munmap(pages->start, pages->length);
    delete pages;
}

// The picture in pages of its own, which go back to the system when it is let go: the heap
// keeps freed blocks of this size for reuse, so a cache that shrank would not.
QImage inOwnPages(QImage image)
{
    const size_t length = size_t(image.sizeInBytes());
    // mmap refuses a length of zero.
    if (image.isNull() || length == 0)
        return image;
    void* start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Without pages the heap image serves as well; only the return of its memory to the system is
    // lost.
    if (start == MAP_FAILED)
        return image;
    std::memcpy(start, image.constBits(), length);
    // The source's bytesPerLine is passed on because the rows were copied with their padding.
    QImage mapped(static_cast<uchar*>(start), image.width(), image.height(), image.bytesPerLine(), image.format(),
                  unmapSlidePicture, new SlidePicturePages{start, length});
    // The copied bytes carry neither pixel ratio nor colour space, so both are set again.
    mapped.setDevicePixelRatio(image.devicePixelRatio());
    mapped.setColorSpace(image.colorSpace());
    return mapped;
}

} // namespace

SlidePictures::SlidePictures(BoardModel& model) : m_model(model) {}

SlidePictures::~SlidePictures() = default;

void SlidePictures::setSlideThumbVersion(qint64 value)
{
    if (m_slideThumbVersion == value)
        return;
    m_slideThumbVersion = value;
    emit slideThumbVersionChanged();
}

bool SlidePictures::picturesActive(double scale) const
{
    if (thumbsOff)
        return false;
    if (scale < 0.2)
        return true;
    // At 0.5 the screen uses pictures and an export does not; at exactly 0.75 neither does.
    return scale < 0.75 && !m_model.exporting();
}

double SlidePictures::pictureTier(double scale, double renderScale, double displayScale)
{
    // The 0.01 slack keeps a need that lies just above a tier from taking the next one. Scale 0.5
    // on a display scale of 2, with renderScale 1, needs 0.99 and takes 1.0.
    const double need = displayScale * std::min(scale, renderScale) - 0.01;
    for (const double tier : tiers) {
        if (tier >= need)
            return tier;
    }
    return tiers[std::size(tiers) - 1];
}

// Callers look here before they append, which keeps the queue at one job per slide.
qsizetype SlidePictures::queued(const QUuid& slide) const
{
    for (qsizetype i = 0; i < m_slideThumbQueue.size(); ++i) {
        if (m_slideThumbQueue[i].id == slide)
            return i;
    }
    return -1;
}

void SlidePictures::requestSlideThumbnails(const QList<QUuid>& ids, double tier, Draw draw)
{
    m_pictureTierWanted = tier;
    const qint64 use = ++m_pictureUse;
    m_draw = std::move(draw);
    const CanvasViewport& view = m_model.viewport();
    // Only a changed viewport restarts the quiet time, so repeated requests from a still view do
    // not hold back the jobs that wait for it.
    if (view.offset != m_pictureMotion.offset || view.scale != m_pictureMotion.scale)
        m_pictureMotion = PictureMotion{view.offset, view.scale, Clock::shared().now()};
    const IdSet busy = busySlides(m_model);

    IdSet listed;
    for (const QUuid& id : ids) {
        listed.insert(id);
        const auto picture = m_slideThumbs.find(id);
        if (picture != m_slideThumbs.end())
            picture->used = use;
        const SlideSignature signature = slideSignature(m_model, id);
        if (!signature.fits || busy.contains(id))
            continue;
        const qsizetype at = queued(id);
        if (picture != m_slideThumbs.end() && picture->signature == signature.value) {
            // The picture still shows the slide but is too coarse, so a finer one can wait: at
            // tier 1.0 a 0.6 picture is queued again and a 1.0 picture is not.
            if (tier - 0.01 > picture->scale && at < 0)
                m_slideThumbQueue.append({id, false});
        } else if (at >= 0) {
            m_slideThumbQueue[at].urgent = true;
        } else {
            m_slideThumbQueue.append({id, true});
        }
    }

    // Pictures finer than the lowest tier are kept for the listed slides alone: the others are
    // given back and drawn again at the lowest tier once the view is still.
    bool released = false;
    for (auto it = m_slideThumbs.begin(); it != m_slideThumbs.end();) {
        if (it->scale <= tiers[0] + 0.01 || listed.contains(it.key())) {
            ++it;
            continue;
        }
        // Copied out first, since the key goes with the erased entry.
        const QUuid id = it.key();
        it = m_slideThumbs.erase(it);
        released = true;
        stampSlide(id);
        if (queued(id) < 0)
            m_slideThumbQueue.append({id, false});
    }
    if (released)
        setSlideThumbVersion(m_slideThumbVersion + 1);

    const SlideIndexKey key = boardKey(m_model.board());
    // The key is empty before the first request and then equals no board, so that request scans
    // the slides.
    if (!(m_pictureLookahead == key)) {
        m_pictureLookahead = key;
        for (const QUuid& id : slideIDs(m_model)) {
            if (listed.contains(id) || m_slideThumbs.contains(id) || queued(id) >= 0)
                continue;
            if (slideSignature(m_model, id).fits)
                m_slideThumbQueue.append({id, false});
        }
    }

    // An existing timer already has a turn coming; starting it again here would push that turn
    // back with each request.
    if (!m_slideThumbTask && !m_slideThumbQueue.isEmpty())
        scheduleTurn(0);
}

void SlidePictures::scheduleTurn(int ms)
{
    if (!m_slideThumbTask)
        m_slideThumbTask = Clock::shared().makeTimer(ms, Clock::TimerKind::singleShot, [this] { turn(); });
    m_slideThumbTask->setIntervalMs(ms);
    m_slideThumbTask->start();
}

void SlidePictures::turn()
{
    if (m_slideThumbQueue.isEmpty()) {
        // Dropping the timer makes isDrawing false and lets the next request start the loop again.
        m_slideThumbTask.reset();
        return;
    }
    const double quiet = Clock::shared().now().secondsSince2001 - m_pictureMotion.at.secondsSince2001;
    const auto urgent = std::find_if(m_slideThumbQueue.cbegin(), m_slideThumbQueue.cend(),
                                     [](const PictureJob& job) { return job.urgent; });
    PictureJob job;
    if (urgent != m_slideThumbQueue.cend()) {
        job = *urgent;
        m_slideThumbQueue.erase(urgent);
    } else if (quiet > stillSeconds) {
        job = m_slideThumbQueue.takeFirst();
    } else {
        // Nothing is urgent and the view moved lately, so the jobs stay queued and the loop looks
        // again later.
        scheduleTurn(pollMs);
        return;
    }

    const auto existing = m_slideThumbs.constFind(job.id);
    const bool has = existing != m_slideThumbs.cend();
    // The wanted tier goes to urgent jobs and to pictures the latest request listed. Lookahead
    // slides and those no longer listed get 0.6.
    const double scale = (has && existing->used == m_pictureUse) || job.urgent ? m_pictureTierWanted : tiers[0];
    // The slide may have changed, gone or become busy since it was queued, so its state is read
    // afresh; a job that no longer applies is dropped without drawing.
    const SlideSignature signature = slideSignature(m_model, job.id);
    const bool upToDate = has && existing->signature == signature.value && existing->scale >= scale - 0.01;
    const BoardNode* slide = m_model.board().node(job.id);
    if (slide && !slideHTML(*slide) && signature.fits && !upToDate && !busySlides(m_model).contains(job.id) &&
        m_draw) {
        const qint64 started = Clock::shared().monotonicMs();
        QImage image = m_draw(*slide, scale);
        m_pictureStats.count += 1;
        m_pictureStats.ms += double(Clock::shared().monotonicMs() - started);
        if (!image.isNull()) {
            // A redrawn picture keeps its mark, while a first one starts at 0 until a request
            // lists it.
            const qint64 used = has ? existing->used : 0;
            m_slideThumbs.insert(job.id, SlidePicture{signature.value, scale, inOwnPages(std::move(image)), used});
            // Runs before the version moves, so a reader woken by the signal finds the cache
            // already trimmed.
            releasePictures();
            setSlideThumbVersion(m_slideThumbVersion + 1);
            stampSlide(job.id);
        }
    }
    scheduleTurn(turnMs);
}

void SlidePictures::releasePictures()
{
    qint64 total = 0;
    for (const SlidePicture& picture : std::as_const(m_slideThumbs))
        total += pictureBytes(picture.image);
    if (total <= budgetBytes)
        return;
    struct Entry {
        QUuid id;
        qint64 used;
    };
    QList<Entry> order;
    for (auto it = m_slideThumbs.cbegin(); it != m_slideThumbs.cend(); ++it)
        order.append({it.key(), it->used});
    // Pictures that no request has listed carry 0 and go first.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& entry : order) {
        if (total <= budgetBytes)
            break;
        // The cache can therefore stay above the budget when the latest request's pictures alone
        // exceed it.
        if (entry.used >= m_pictureUse)
            continue;
        total -= pictureBytes(m_slideThumbs.value(entry.id).image);
        m_slideThumbs.remove(entry.id);
        stampSlide(entry.id);
    }
}

void SlidePictures::stampSlide(const QUuid& slide)
{
    if (NodeState* state = m_model.state(slide))
        state->setThumbnailStamp(state->thumbnailStamp() + 1);
}

QImage SlidePictures::slideThumbnail(const QUuid& slide)
{
    const auto picture = m_slideThumbs.constFind(slide);
    if (picture == m_slideThumbs.cend())
        return {};
    // An outdated picture stays in the cache until it is replaced or released, but it is not
    // handed out.
    const SlideSignature signature = slideSignature(m_model, slide);
    if (!signature.fits || signature.value != picture->signature)
        return {};
    return picture->image;
}

QImage SlidePictures::slideThumbnailObserved(const QUuid& slide)
{
    if (busySlides(m_model).contains(slide))
        return {};
    return slideThumbnail(slide);
}

SlidePictures::PictureSlides SlidePictures::pictureSlides(bool active)
{
    if (!active)
        return {};
    const SlideIndexKey key = boardKey(m_model.board());
    const IdSet busy = busySlides(m_model);
    if (m_thumbDrawnCache && m_thumbDrawnCache->key == key && m_thumbDrawnCache->thumbs == m_slideThumbVersion &&
        m_thumbDrawnCache->busy == busy)
        return m_thumbDrawnCache->answer;
    // While exporting, slides holding an edge the review highlights are drawn live, so the
    // highlight shows.
    IdSet excluded;
    if (m_model.exporting()) {
        for (const QUuid& id : slideIDs(m_model))
            slideSignature(m_model, id);
        excluded = slidesWithFreshEdges(m_model);
    }
    PictureSlides answer;
    for (const QUuid& id : slideIDs(m_model)) {
        // A slide skipped here adds nothing to either set, so its contents are not left out of
        // live drawing without a picture in their place.
        if (busy.contains(id) || excluded.contains(id) || slideThumbnail(id).isNull())
            continue;
        answer.slides.insert(id);
        for (const QUuid& inside : slideContentIDs(m_model, id))
            answer.ids.insert(inside);
    }
    m_thumbDrawnCache = ThumbDrawnCache{key, m_slideThumbVersion, busy, answer};
    return answer;
}

} // namespace wexly
