// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Shadow.h"

#include <QtCore/QList>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <vector>

namespace wexly {

namespace {

// One pass of a box blur of the given half width over the rows (or the columns) of an alpha
// mask; three passes come close to a Gaussian. Every pixel is the rounded mean of the window
// of source pixels around it, those outside the mask counting as clear.
void boxBlur(QImage& image, int half, bool horizontal)
{
    const int width = image.width(), height = image.height();
    if (width <= 0 || height <= 0)
        return;
    const int window = 2 * half + 1;
    // The rounded means of every sum a window can make, looked up rather than divided.
    std::vector<uchar> mean(size_t(255 * window + 1));
    for (size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = uchar((int(sum) + window / 2) / window);
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    if (horizontal) {
        std::vector<uchar> source(size_t(width), 0);
        for (int y = 0; y < height; ++y) {
            uchar* line = bits + qsizetype(y) * stride;
            std::memcpy(source.data(), line, size_t(width));
            int sum = 0;
            for (int i = 0; i <= half && i < width; ++i)
                sum += source[size_t(i)];
            for (int i = 0; i < width; ++i) {
                line[i] = mean[size_t(sum)];
                const int leaving = i - half, entering = i + half + 1;
                sum += (entering < width ? source[size_t(entering)] : 0) - (leaving >= 0 ? source[size_t(leaving)] : 0);
            }
        }
        return;
    }
    // Down the columns, a row at a time: every column's window sum moves on together.
    std::vector<uchar> source(size_t(stride) * size_t(height));
    std::memcpy(source.data(), bits, source.size());
    std::vector<int> sums(size_t(width), 0);
    for (int y = 0; y <= half && y < height; ++y) {
        const uchar* row = source.data() + qsizetype(y) * stride;
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        uchar* line = bits + qsizetype(y) * stride;
        for (int x = 0; x < width; ++x)
            line[x] = mean[size_t(sums[size_t(x)])];
        const int leaving = y - half, entering = y + half + 1;
        if (entering < height) {
            const uchar* row = source.data() + qsizetype(entering) * stride;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += row[x];
        }
        if (leaving >= 0) {
            const uchar* row = source.data() + qsizetype(leaving) * stride;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] -= row[x];
        }
    }
}

// What a blur left out of a mask: `removed` rows (or columns) from `at` on, all equal to the
// one before.
struct Cut {
    bool rows = true;
    int at = 0;
    int removed = 0;
};
QList<Cut> shortened(QImage& mask, int half);
QImage widened(QImage image, const QList<Cut>& cuts);
void widenInto(const QImage& image, const QList<Cut>& cuts, QImage& out);

// The blur of a cut mask, tinted: nodes of many sizes cut down to few masks (a note's
// straight sides are cut to one length), so the blur is made once for all of them. Found by
// the cut mask's own pixels, so that a hit gives the very pixels a blur would; at most
// `budget` bytes of pictures are kept, the least lately used going first.
class BlurredMasks {
public:
    QImage tinted(const QImage& mask, int half, const QColor& color)
    {
        const QRgba64 rgba = color.rgba64();
        size_t hash = qHashMulti(0, mask.width(), mask.height(), half, rgba.toArgb32());
        for (int y = 0; y < mask.height(); ++y)
            hash = qHashBits(mask.constScanLine(y), size_t(mask.width()), hash);
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->hash == hash && it->half == half && it->color == rgba && it->mask == mask) {
                m_kept.splice(m_kept.begin(), m_kept, it);
                return it->tinted;
            }
        QImage blurred = mask;
        if (half > 0)
            for (int pass = 0; pass < 3; ++pass) {
                boxBlur(blurred, half, true);
                boxBlur(blurred, half, false);
            }
        QImage tinted(blurred.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        {
            QPainter painter(&tinted);
            painter.drawImage(0, 0, blurred);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(tinted.rect(), color);
        }
        const qsizetype bytes = mask.sizeInBytes() + tinted.sizeInBytes();
        if (bytes > budget / 4)
            return tinted;
        m_kept.push_front({hash, half, rgba, mask, tinted, bytes});
        m_bytes += bytes;
        while (m_bytes > budget && !m_kept.empty()) {
            m_bytes -= m_kept.back().bytes;
            m_kept.pop_back();
        }
        return tinted;
    }

    static constexpr qsizetype budget = qsizetype(4) << 20;

private:
    struct Kept {
        size_t hash;
        int half;
        QRgba64 color;
        QImage mask, tinted;
        qsizetype bytes;
    };
    std::list<Kept> m_kept;
    qsizetype m_bytes = 0;
};

// A shadow's picture: a pixmap kept in the shared cache, or an image widened into memory
// this thread draws every shadow from, which is good until the next shadow is made. Only a
// raster painter draws from that memory (it draws a pixmap as the image it holds); a size seen
// again soon is kept as a pixmap, so that a board of one note size widens its shadow once.
struct Picture {
    QPixmap pixmap;
    QImage image;

    int width() const { return pixmap.isNull() ? image.width() : pixmap.width(); }
    int height() const { return pixmap.isNull() ? image.height() : pixmap.height(); }
    qreal devicePixelRatio() const { return pixmap.isNull() ? image.devicePixelRatio() : pixmap.devicePixelRatio(); }
    void draw(QPainter& painter, const QPointF& at) const
    {
        if (pixmap.isNull())
            painter.drawImage(at, image);
        else
            painter.drawPixmap(at, pixmap);
    }
    void draw(QPainter& painter, const QRectF& target, const QRectF& source) const
    {
        if (pixmap.isNull())
            painter.drawImage(target, image, source);
        else
            painter.drawPixmap(target, pixmap, source);
    }
};

// Whether the key was asked for among the last few shadows made.
bool seenLately(const QString& key)
{
    thread_local std::array<size_t, 64> seen{};
    thread_local size_t next = 0;
    const size_t hash = qHash(key) | 1;
    if (std::find(seen.begin(), seen.end(), hash) != seen.end())
        return true;
    seen[next++ % seen.size()] = hash;
    return false;
}

// The most pixels a shadow widened into this thread's memory has: 4 MB; a larger one is a pixmap.
constexpr size_t scratchPixels = size_t(1) << 20;

// The half width of the box blur of a shadow `radius` points wide at `ratio` pixels a point;
// 0 for none.
int blurHalf(double radius, qreal ratio)
{
    // The platform's radius is about two standard deviations of the blur.
    const double sigma = radius * ratio / 2;
    if (!(sigma > 0.3))
        return 0;
    // Three passes of a box w wide have a variance of 3·(w² − 1)/12.
    return std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

// How a shadow's mask may be drawn smaller than its outline: by `shrink` whole pixels across
// and down, taken out of the straight sides, which run from `straight` pixels in on either
// side. Putting them back into the cut is what widening does anyway.
struct Shrink {
    QSize pixels;
    QSize straight;
};

// The blurred, tinted mask of an outline of `size` drawn by `draw(painter, size)` at (pad, pad).
template <typename Draw>
Picture shadowPicture(QPainter& target, const QString& key, QSizeF size, const QColor& color, double radius,
                      qreal ratio, int pad, Draw draw, Shrink shrink = {})
{
    Picture picture;
    if (QPixmapCache::find(key, &picture.pixmap))
        return picture;
    const int half = blurHalf(radius, ratio);
    QList<Cut> cuts;
    QImage mask;
    for (bool small : {true, false}) {
        if (small && shrink.pixels.width() <= 0 && shrink.pixels.height() <= 0)
            continue;
        const QSize taken = small ? shrink.pixels : QSize(0, 0);
        const QSizeF drawn(size.width() - taken.width() / ratio, size.height() - taken.height() / ratio);
        const QSize pixels(int(std::ceil((drawn.width() + 2 * pad) * ratio)),
                           int(std::ceil((drawn.height() + 2 * pad) * ratio)));
        mask = QImage(pixels, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(ratio, ratio);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            draw(painter, drawn);
        }
        cuts = half > 0 ? shortened(mask, half) : QList<Cut>();
        if (!small)
            break;
        // The smaller mask stands for the whole only where its cut lies inside the straight
        // part in each shrunk direction; else the whole is drawn.
        bool fits = true;
        for (const bool rows : {true, false}) {
            const int taken1 = rows ? taken.height() : taken.width();
            if (taken1 <= 0)
                continue;
            const int length = rows ? pixels.height() : pixels.width();
            const int straight = rows ? shrink.straight.height() : shrink.straight.width();
            const auto c = std::find_if(cuts.begin(), cuts.end(), [&](const Cut& x) { return x.rows == rows; });
            if (c == cuts.end() || c->at < straight || c->at + c->removed > length - straight)
                fits = false;
            else
                c->removed += taken1;
        }
        if (fits)
            break;
    }
    // The mask's alpha times the shadow colour, pixel by pixel: tinted while the runs are
    // short, then widened.
    thread_local BlurredMasks blurred;
    const QImage tinted = blurred.tinted(mask, half, color);
    QSize whole = tinted.size();
    for (const Cut& c : cuts)
        (c.rows ? whole.rheight() : whole.rwidth()) += c.removed;
    const size_t count = size_t(whole.width()) * size_t(whole.height());
    const QPaintEngine* engine = target.paintEngine();
    if (cuts.isEmpty() || !engine || engine->type() != QPaintEngine::Raster || count > scratchPixels ||
        seenLately(key)) {
        picture.pixmap = QPixmap::fromImage(widened(tinted, cuts));
        picture.pixmap.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, picture.pixmap);
        return picture;
    }
    thread_local std::vector<quint32> memory;
    if (memory.size() < count)
        memory.assign(count, 0);
    picture.image = QImage(reinterpret_cast<uchar*>(memory.data()), whole.width(), whole.height(),
                           qsizetype(whole.width()) * 4, QImage::Format_ARGB32_Premultiplied);
    widenInto(tinted, cuts, picture.image);
    picture.image.setDevicePixelRatio(ratio);
    return picture;
}

// The longest run of equal rows of `image` (as first row and count), or of equal columns.
std::pair<int, int> longestRun(const QImage& image, bool rows)
{
    const int width = image.width(), height = image.height();
    const int count = rows ? height : width;
    const uchar* bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    // differs[i]: line i is not line i - 1.
    std::vector<char> differs(size_t(std::max(count, 1)), 0);
    if (rows) {
        for (int y = 1; y < height; ++y)
            differs[size_t(y)] = std::memcmp(bits + qsizetype(y) * stride, bits + qsizetype(y - 1) * stride,
                                             size_t(width)) != 0;
    } else {
        for (int y = 0; y < height; ++y) {
            const uchar* line = bits + qsizetype(y) * stride;
            for (int x = 1; x < width; ++x)
                differs[size_t(x)] |= char(line[x] != line[x - 1]);
        }
    }
    std::pair<int, int> best{0, count > 0 ? 1 : 0};
    int start = 0;
    for (int i = 1; i <= count; ++i) {
        if (i < count && !differs[size_t(i)])
            continue;
        if (i - start > best.second)
            best = {start, i - start};
        start = i;
    }
    return best;
}

// `image` with `removed` rows (or columns) taken out from `at` on, or copies of the row (or
// column) before `at` put in there.
QImage cut(const QImage& image, bool rows, int at, int removed)
{
    const int width = image.width(), height = image.height();
    QImage out(rows ? width : width - removed, rows ? height - removed : height, QImage::Format_Alpha8);
    for (int y = 0; y < out.height(); ++y) {
        const uchar* from = image.constScanLine(rows && y >= at ? y + removed : y);
        uchar* to = out.scanLine(y);
        if (rows) {
            std::memcpy(to, from, size_t(width));
        } else {
            std::memcpy(to, from, size_t(at));
            std::memcpy(to + at, from + at + removed, size_t(out.width() - at));
        }
    }
    return out;
}

QImage widen(const QImage& image, bool rows, int at, int added)
{
    const int width = image.width(), height = image.height();
    const size_t bytes = size_t(image.depth() / 8);
    QImage out(rows ? width : width + added, rows ? height + added : height, image.format());
    for (int y = 0; y < out.height(); ++y) {
        uchar* to = out.scanLine(y);
        if (rows) {
            const int from = y < at ? y : y < at + added ? at - 1 : y - added;
            std::memcpy(to, image.constScanLine(from), size_t(width) * bytes);
        } else {
            const uchar* from = image.constScanLine(y);
            std::memcpy(to, from, size_t(at) * bytes);
            for (int k = 0; k < added; ++k)
                std::memcpy(to + size_t(at + k) * bytes, from + size_t(at - 1) * bytes, bytes);
            std::memcpy(to + size_t(at + added) * bytes, from + size_t(at) * bytes, size_t(width - at) * bytes);
        }
    }
    return out;
}

// Cuts the longest runs of equal rows and of equal columns of `mask` short; the cuts, in
// the order they were made. Three passes of a blur reach 3 × half: a run kept this long holds
// rows that no pass changes between the parts kept from either end.
QList<Cut> shortened(QImage& mask, int half)
{
    QList<Cut> cuts;
    const int keep = 12 * half + 4;
    for (const bool rows : {true, false}) {
        const auto [start, length] = longestRun(mask, rows);
        if (length > keep + 8) {
            const Cut c{rows, start + keep / 2, length - keep};
            mask = cut(mask, rows, c.at, c.removed);
            cuts.append(c);
        }
    }
    return cuts;
}

// The one-pass widening of a cut of rows and one of columns (in that order): put back
// together straight into `out`, already of the whole size; every row of the widened run is
// the one before it.
void widenInto(const QImage& image, const QList<Cut>& cuts, QImage& out)
{
    Cut down{true, 0, 0}, across{false, 0, 0};
    for (const Cut& c : cuts)
        (c.rows ? down : across) = c;
    const int width = image.width();
    const size_t bytes = size_t(image.depth() / 8);
    const size_t line = size_t(out.width()) * bytes;
    int last = -1;
    for (int y = 0; y < out.height(); ++y) {
        const int from = y < down.at ? y : y < down.at + down.removed ? down.at - 1 : y - down.removed;
        uchar* to = out.scanLine(y);
        if (from == last) {
            std::memcpy(to, out.constScanLine(y - 1), line);
            continue;
        }
        last = from;
        const uchar* source = image.constScanLine(from);
        if (across.removed == 0) {
            std::memcpy(to, source, line);
            continue;
        }
        const int at = across.at;
        std::memcpy(to, source, size_t(at) * bytes);
        for (int k = 0; k < across.removed; ++k)
            std::memcpy(to + size_t(at + k) * bytes, source + size_t(at - 1) * bytes, bytes);
        std::memcpy(to + size_t(at + across.removed) * bytes, source + size_t(at) * bytes, size_t(width - at) * bytes);
    }
}

// Puts back what the cuts took out, into an image made pixel by pixel of the blurred mask.
QImage widened(QImage image, const QList<Cut>& cuts)
{
    const bool onePass = cuts.size() == 1 || (cuts.size() == 2 && cuts[0].rows && !cuts[1].rows);
    if (!onePass) {
        for (qsizetype i = cuts.size() - 1; i >= 0; --i)
            image = widen(image, cuts[i].rows, cuts[i].at, cuts[i].removed);
        return image;
    }
    QSize whole = image.size();
    for (const Cut& c : cuts)
        (c.rows ? whole.rheight() : whole.rwidth()) += c.removed;
    QImage out(whole, image.format());
    widenInto(image, cuts, out);
    return out;
}

} // namespace

QImage Shadow::blurredMask(QImage mask, int half)
{
    // Inside a run of equal rows every pass leaves the rows as they were, so a long run (the
    // straight sides of a card) is blurred as a few rows and widened again afterwards: the
    // pixels are those of the whole blur, at the cost of the mask's corners. The same for a
    // run of equal columns.
    if (mask.format() != QImage::Format_Alpha8 || half < 1)
        return mask;
    const QList<Cut> cuts = shortened(mask, half);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask, half, true);
        boxBlur(mask, half, false);
    }
    return widened(std::move(mask), cuts);
}

namespace {

// Room for the blur: three box passes reach about three standard deviations.
int padOf(double radius)
{
    return int(std::ceil(1.5 * radius)) + 2;
}

Picture roundedShadow(QPainter& painter, QSizeF size, double cornerRadius, const QColor& color, double radius)
{
    const int pad = padOf(radius);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Boards repeat one note size over and over: the last shadow kept as a pixmap is kept
    // apart from the shared cache, so that a hit costs no key text.
    struct Last {
        QSizeF size;
        double cornerRadius = -1, radius = -1;
        qreal ratio = 0;
        QRgba64 color;
        QPixmap pixmap;
    };
    thread_local Last last;
    if (!last.pixmap.isNull() && last.size == size && last.cornerRadius == cornerRadius && last.radius == radius &&
        last.ratio == ratio && last.color == color.rgba64())
        return {last.pixmap, {}};
    const QString key = QStringLiteral("wexly-shadow-%1-%2-%3-%4-%5-%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(cornerRadius)
                            .arg(radius)
                            .arg(ratio)
                            .arg(color.rgba64().toArgb32());
    // At a whole power of two pixels a point, whole pixels taken off the outline move its far
    // side by whole pixels, and the mask drawn is that of the whole with columns (or rows) of
    // its straight sides left out.
    Shrink shrink;
    const int half = blurHalf(radius, ratio);
    if (half > 0 && ratio >= 1 && ratio <= 8 && std::exp2(std::round(std::log2(ratio))) == ratio &&
        std::isfinite(cornerRadius) && cornerRadius >= 0) {
        const int keep = 12 * half + 4;
        const auto side = [&](double length) {
            // The columns between the corners are equal; a margin beyond what a cut keeps.
            const int equal = int(std::floor((length - 2 * cornerRadius) * ratio)) - 2;
            return std::max(0, equal - (keep + 16));
        };
        shrink.pixels = QSize(side(size.width()), side(size.height()));
        const int straight = int(std::ceil((pad + cornerRadius) * ratio)) + 1;
        shrink.straight = QSize(straight, straight);
    }
    Picture tinted = shadowPicture(
        painter, key, size, color, radius, ratio, pad,
        [&](QPainter& mask, QSizeF drawn) { mask.drawRoundedRect(QRectF(QPointF(pad, pad), drawn), cornerRadius, cornerRadius); },
        shrink);
    if (!tinted.pixmap.isNull())
        last = {size, cornerRadius, radius, ratio, color.rgba64(), tinted.pixmap};
    return tinted;
}

} // namespace

void Shadow::paintRoundedRect(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& color,
                              double radius, QPointF offset)
{
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    const int pad = padOf(radius);
    roundedShadow(painter, rect.size(), cornerRadius, color, radius).draw(painter, rect.topLeft() + offset - QPointF(pad, pad));
}

void Shadow::paintRoundedRectRim(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& color,
                                 double radius, QPointF offset)
{
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    const int pad = padOf(radius);
    const Picture tinted = roundedShadow(painter, rect.size(), cornerRadius, color, radius);
    const qreal ratio = tinted.devicePixelRatio();
    const QPointF origin = rect.topLeft() + offset - QPointF(pad, pad);
    // The part the rectangle covers, in the pixmap's pixels, snapped inwards, so that the
    // four bands around it meet without a seam.
    const double inset = std::max(1.0, cornerRadius);
    const int width = tinted.width(), height = tinted.height();
    const int left = std::clamp(int(std::ceil((pad - offset.x() + inset) * ratio)), 0, width);
    const int top = std::clamp(int(std::ceil((pad - offset.y() + inset) * ratio)), 0, height);
    const int right = std::clamp(int(std::floor((pad - offset.x() + rect.width() - inset) * ratio)), left, width);
    const int bottom = std::clamp(int(std::floor((pad - offset.y() + rect.height() - inset) * ratio)), top, height);
    const auto band = [&](int x, int y, int w, int h) {
        if (w <= 0 || h <= 0)
            return;
        tinted.draw(painter, QRectF(origin.x() + x / ratio, origin.y() + y / ratio, w / ratio, h / ratio),
                    QRectF(x, y, w, h));
    };
    band(0, 0, width, top);
    band(0, bottom, width, height - bottom);
    band(0, top, left, bottom - top);
    band(right, top, width - right, bottom - top);
}

void Shadow::paintPath(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, QPointF offset)
{
    const QRectF bounds = path.boundingRect();
    // A mask of more than 4096 points a side would cost more than the shadow shows.
    if (color.alpha() == 0 || bounds.isEmpty() || !std::isfinite(radius) || radius < 0 || bounds.width() > 4096 ||
        bounds.height() > 4096)
        return;
    const int pad = int(std::ceil(1.5 * radius)) + 2;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The outline's points relative to its bounds: equal outlines at other places share a mask.
    size_t shape = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        shape = qHashMulti(shape, int(e.type), e.x - bounds.x(), e.y - bounds.y());
    }
    const QString key = QStringLiteral("wexly-shadow-path-%1-%2-%3-%4-%5-%6")
                            .arg(shape)
                            .arg(bounds.width())
                            .arg(bounds.height())
                            .arg(radius)
                            .arg(ratio)
                            .arg(color.rgba64().toArgb32());
    shadowPicture(painter, key, bounds.size(), color, radius, ratio, pad, [&](QPainter& mask, QSizeF) {
        mask.drawPath(path.translated(pad - bounds.x(), pad - bounds.y()));
    }).draw(painter, bounds.topLeft() + offset - QPointF(pad, pad));
}

} // namespace wexly
