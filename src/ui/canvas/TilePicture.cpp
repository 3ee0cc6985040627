// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/TilePicture.h"

#include "models/board/BoardModel.h"
#include "ui/canvas/TurnShare.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <limits>

namespace wexly {

namespace {

// A count that is whole within rounding, or none.
std::optional<qint64> whole(double value)
{
    if (!std::isfinite(value) || std::abs(value) > 1e12)
        return std::nullopt;
    const double rounded = std::round(value);
    if (std::abs(value - rounded) > 1e-6)
        return std::nullopt;
    return qint64(rounded);
}

// Tiles in global indices: columns [x0, x1), rows [y0, y1).
struct TileSpan {
    qint64 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

std::optional<TileSpan> spanOf(const TilePicture::Layout& layout)
{
    const auto x0 = whole(layout.area.minX() / layout.tile.width);
    const auto y0 = whole(layout.area.minY() / layout.tile.height);
    const auto nx = whole(layout.area.width() / layout.tile.width);
    const auto ny = whole(layout.area.height() / layout.tile.height);
    if (!x0 || !y0 || !nx || !ny || *nx < 1 || *ny < 1)
        return std::nullopt;
    return TileSpan{*x0, *x0 + *nx, *y0, *y0 + *ny};
}

Rect boardRect(const TilePicture::Layout& layout, const TileSpan& tiles)
{
    return Rect(tiles.x0 * layout.tile.width, tiles.y0 * layout.tile.height,
                double(tiles.x1 - tiles.x0) * layout.tile.width, double(tiles.y1 - tiles.y0) * layout.tile.height);
}

// Clears tile (x, y) of `span`, `tw` × `th` pixels, in `image`; its first pixel.
uchar* clearTile(QImage& image, const TileSpan& span, qint64 x, qint64 y, int tw, int th)
{
    const qsizetype bytes = image.depth() / 8;
    const int px = int(x - span.x0) * tw, py = int(y - span.y0) * th;
    uchar* first = image.bits() + qsizetype(py) * image.bytesPerLine() + px * bytes;
    for (int row = 0; row < th; ++row)
        std::memset(first + qsizetype(row) * image.bytesPerLine(), 0, size_t(tw) * size_t(bytes));
    return first;
}

constexpr QImage::Format pictureFormat = QImage::Format_ARGB32_Premultiplied;
// From this size a picture's pixels are pages of their own.
constexpr size_t pagedBytes = size_t(1) << 20;

size_t pageRounded(size_t bytes)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// A picture over `data`, rows of `size.width()` pixels side by side, holding `holder` while it lives.
QImage imageOver(uchar* data, const QSize& size, std::shared_ptr<void> holder)
{
    auto* held = new std::shared_ptr<void>(std::move(holder));
    QImage image(data, size.width(), size.height(), qsizetype(size.width()) * 4, pictureFormat,
                 [](void* info) { delete static_cast<std::shared_ptr<void>*>(info); }, held);
    if (image.isNull())
        delete held;
    return image;
}

// The bytes of a picture of `size` with rows side by side; none past what a picture may hold.
std::optional<size_t> bytesOf(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    const qint64 line = qint64(size.width()) * 4;
    if (line > std::numeric_limits<int>::max() / size.height())
        return std::nullopt;
    return size_t(line) * size_t(size.height());
}

} // namespace

std::optional<QSize> TilePicture::tilePixels(const Layout& layout)
{
    const double scale = layout.renderScale * layout.pixelRatio;
    const auto w = whole(layout.tile.width * scale);
    const auto h = whole(layout.tile.height * scale);
    if (!w || !h || *w < 1 || *h < 1 || *w > 1 << 20 || *h > 1 << 20)
        return std::nullopt;
    return QSize(int(*w), int(*h));
}

QSize TilePicture::pixels(const Layout& layout)
{
    const std::optional<QSize> tile = tilePixels(layout);
    const std::optional<TileSpan> span = spanOf(layout);
    if (tile && span)
        return {int(span->x1 - span->x0) * tile->width(), int(span->y1 - span->y0) * tile->height()};
    const double scale = layout.renderScale * layout.pixelRatio;
    return {int(std::ceil(layout.area.width() * scale)), int(std::ceil(layout.area.height() * scale))};
}

// Anonymous pages, zeroed by the system as they are first touched: a picture of many megabytes
// costs no pass to clear it, and its pages are faulted in by the tiles that draw into them.
struct TilePicture::Pages {
    Pages(uchar* pixels, size_t bytes) : data(pixels), length(bytes) {}
    ~Pages() { ::munmap(data, length); }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;
    uchar* data;
    size_t length;
};

QImage TilePicture::blank(const QSize& size, std::shared_ptr<Pages>& pages)
{
    pages.reset();
    const std::optional<size_t> bytes = bytesOf(size);
    if (!bytes)
        return {};
    if (*bytes < pagedBytes) {
        QImage image(size, pictureFormat);
        image.fill(Qt::transparent);
        return image;
    }
    const size_t length = pageRounded(*bytes);
    void* data = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return {};
    pages = std::make_shared<Pages>(static_cast<uchar*>(data), length);
    QImage image = imageOver(pages->data, size, pages);
    if (image.isNull())
        pages.reset();
    return image;
}

bool TilePicture::growInPlace(const QSize& size)
{
    // Only pixels no other image shares or reads: the picture's image alone holds the pages.
    if (!m_pages || m_image.isNull() || !m_image.isDetached() || m_pages.use_count() != 2 ||
        m_image.format() != pictureFormat || size.width() < m_image.width() || size.height() < m_image.height())
        return false;
    const std::optional<size_t> bytes = bytesOf(size);
    if (!bytes)
        return false;
    const QSize was = m_image.size();
    const size_t oldLine = size_t(m_image.bytesPerLine()), line = size_t(size.width()) * 4;
    const size_t length = pageRounded(*bytes);
    const qreal ratio = m_image.devicePixelRatio();
    m_image = QImage();
    // The pages move whole (the system remaps them), the new ones come zeroed.
    void* moved = length == m_pages->length
                      ? static_cast<void*>(m_pages->data)
                      : ::mremap(m_pages->data, m_pages->length, length, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
        m_image = imageOver(m_pages->data, was, m_pages);
        m_image.setDevicePixelRatio(ratio);
        return false;
    }
    m_pages->data = static_cast<uchar*>(moved);
    m_pages->length = length;
    // Each row to its place at the longer rows, the last first: no row is written over before
    // it is read.
    if (line != oldLine) {
        for (int row = was.height() - 1; row > 0; --row)
            std::memmove(m_pages->data + size_t(row) * line, m_pages->data + size_t(row) * oldLine, oldLine);
    }
    m_image = imageOver(m_pages->data, size, m_pages);
    m_image.setDevicePixelRatio(ratio);
    return !m_image.isNull();
}

void TilePicture::clear()
{
    m_pages.reset();
    m_image = QImage();
    m_layout.reset();
    m_pending.clear();
    m_partial.reset();
}

void TilePicture::update(const Layout& layout, bool fresh, const Draw& draw, const std::optional<Rect>& shown,
                         qint64 budget)
{
    m_partsDrawn = 0;
    m_partsOwed = 0;
    m_whole = false;
    m_partial.reset();
    const QSize size = pixels(layout);
    if (size.isEmpty()) {
        clear();
        return;
    }
    const std::optional<QSize> tile = tilePixels(layout);
    const std::optional<TileSpan> now = spanOf(layout);
    std::optional<TileSpan> was;
    if (!fresh && m_layout && !m_image.isNull() && tile && now && m_layout->tile == layout.tile &&
        m_layout->renderScale == layout.renderScale && m_layout->pixelRatio == layout.pixelRatio)
        was = spanOf(*m_layout);
    // The tiles both pictures hold.
    TileSpan kept;
    if (was) {
        kept = {std::max(was->x0, now->x0), std::min(was->x1, now->x1), std::max(was->y0, now->y0),
                std::min(was->y1, now->y1)};
    }
    bool shifting = was && !kept.empty();
    // A picture grown by a tile (the first pan from a view whose area lay on tile edges) keeps
    // its pixels where they are: copied into a new picture, their fresh pages were most of
    // that frame.
    if (shifting && m_image.size() != size) {
        (void)growInPlace(size);
        shifting = !m_image.isNull();
    }
    // Owed tiles still in the picture stay owed; the others are gone with their place.
    QList<Tile> owed;
    if (shifting) {
        for (const Tile& t : std::as_const(m_pending)) {
            if (t.x >= now->x0 && t.x < now->x1 && t.y >= now->y0 && t.y < now->y1)
                owed.append(t);
        }
    }
    m_pending.clear();

    QImage image;
    std::shared_ptr<Pages> pages = m_pages;
    if (shifting && m_image.size() == size && m_image.isDetached()) {
        // In place: rows move towards their new places in the order that reads each before
        // it is written.
        image = std::move(m_image);
        const int tw = tile->width(), th = tile->height();
        const qsizetype bytes = image.depth() / 8;
        const int fromX = int(kept.x0 - was->x0) * tw, toX = int(kept.x0 - now->x0) * tw;
        const int fromY = int(kept.y0 - was->y0) * th, toY = int(kept.y0 - now->y0) * th;
        const int rows = int(kept.y1 - kept.y0) * th;
        const size_t length = size_t(kept.x1 - kept.x0) * size_t(tw) * size_t(bytes);
        const bool down = toY > fromY;
        for (int i = 0; i < rows; ++i) {
            const int row = down ? rows - 1 - i : i;
            uchar* line = image.bits();
            std::memmove(line + qsizetype(toY + row) * image.bytesPerLine() + toX * bytes,
                         line + qsizetype(fromY + row) * image.bytesPerLine() + fromX * bytes, length);
        }
    } else if (shifting) {
        image = blank(size, pages);
        if (image.isNull()) {
            clear();
            return;
        }
        const int tw = tile->width(), th = tile->height();
        const qsizetype bytes = image.depth() / 8;
        const int fromX = int(kept.x0 - was->x0) * tw, toX = int(kept.x0 - now->x0) * tw;
        const int fromY = int(kept.y0 - was->y0) * th, toY = int(kept.y0 - now->y0) * th;
        const size_t length = size_t(kept.x1 - kept.x0) * size_t(tw) * size_t(bytes);
        for (int row = 0; row < int(kept.y1 - kept.y0) * th; ++row)
            std::memcpy(image.scanLine(toY + row) + toX * bytes, m_image.constScanLine(fromY + row) + fromX * bytes,
                        length);
    } else if (m_image.size() == size && m_image.isDetached()) {
        // The picture of the same size is cleared in place: a new one of some megabytes per
        // redraw costs more in fresh pages than what it shows costs to draw.
        image = std::move(m_image);
    } else {
        image = blank(size, pages);
        if (image.isNull()) {
            clear();
            return;
        }
    }
    m_image = QImage();
    m_pages = std::move(pages);
    image.setDevicePixelRatio(layout.pixelRatio);

    QList<Rect> parts;
    if (!shifting) {
        // Tiles clear their own pixels.
        if (!tile || !now)
            image.fill(Qt::transparent);
        parts.append(layout.area);
        m_whole = true;
    } else {
        // What came into view: whole columns beside the kept ones, then the rest of the rows.
        const auto add = [&](TileSpan s) {
            if (!s.empty())
                parts.append(boardRect(layout, s));
        };
        add({now->x0, kept.x0, now->y0, now->y1});
        add({kept.x1, now->x1, now->y0, now->y1});
        add({kept.x0, kept.x1, now->y0, kept.y0});
        add({kept.x0, kept.x1, kept.y1, now->y1});
    }
    // The tiles are drawn in place: a drawing that stops keeps its tile's pixels by the picture.
    m_image = std::move(image);
    m_layout = layout;
    if (!parts.isEmpty()) {
        if (tile && now) {
            drawParts(nullptr, m_image, layout, parts, draw, shown, budget);
        } else {
            QPainter painter(&m_image);
            drawParts(&painter, m_image, layout, parts, draw, shown, budget);
        }
    }
    m_pending.append(owed);
    if (owed.isEmpty())
        return;
    if (budget > 0 || budget == oweAll)
        wantFirst(shown);
    else
        drawPending(draw, shown);
}

void TilePicture::wantFirst(const std::optional<Rect>& shown)
{
    if (!shown || !m_layout)
        return;
    QList<Tile> wanted, left;
    for (const Tile& t : std::as_const(m_pending)) {
        if (!shown->intersects(tileRect(*m_layout, t)))
            left.append(t);
        else if (m_partial && m_partial->tile == t)
            wanted.prepend(t);
        else
            wanted.append(t);
    }
    m_pending = wanted + left;
}

void TilePicture::drawPendingLater(QObject& owner, std::function<std::optional<Draw>()> current, Placed placed)
{
    if (m_owing || !hasPending())
        return;
    m_owing = true;
    QTimer::singleShot(0, &owner, [this, &owner, current = std::move(current), placed = std::move(placed)] {
        drawPendingTurn(owner, current, placed);
    });
}

void TilePicture::drawPendingTurn(QObject& owner, const std::function<std::optional<Draw>()>& current,
                                  const Placed& placed)
{
    m_owing = false;
    const std::optional<Draw> draw = current();
    if (!draw || m_pending.isEmpty() || !m_layout || m_image.isNull())
        return;
    // About half a frame's worth of tiles a turn, within the turn's share: a large board's
    // tile can take longer than that.
    const qint64 turnNs = TurnShare::leftNs(8'000'000);
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    QList<Rect> areas;
    while (done < m_pending.size() && (done == 0 || clock.nsecsElapsed() < turnNs)) {
        if (!drawWithin(m_pending[done], *draw, clock, turnNs))
            break;
        if (placed)
            areas.append(tileRect(*m_layout, m_pending[done]));
        ++done;
    }
    m_pending.remove(0, done);
    if (!m_pending.isEmpty()) {
        m_owing = true;
        QTimer::singleShot(0, &owner, [this, &owner, current, placed] { drawPendingTurn(owner, current, placed); });
    }
    // Told last: what the owner does with it may change the picture.
    if (!areas.isEmpty())
        placed(areas);
}

void TilePicture::replaceWith(TilePicture&& other)
{
    m_image = std::move(other.m_image);
    m_pages = std::move(other.m_pages);
    m_layout = std::move(other.m_layout);
    m_pending = std::move(other.m_pending);
    m_partial = std::move(other.m_partial);
    m_partsDrawn = other.m_partsDrawn;
    m_partsOwed = other.m_partsOwed;
    m_whole = other.m_whole;
    other.clear();
}

bool TilePicture::owe(const Layout& layout, const std::optional<Rect>& first)
{
    clear();
    m_partsDrawn = 0;
    m_partsOwed = 0;
    m_whole = true;
    const std::optional<QSize> tile = tilePixels(layout);
    const std::optional<TileSpan> span = spanOf(layout);
    if (!tile || !span)
        return false;
    std::shared_ptr<Pages> pages;
    QImage image = blank(pixels(layout), pages);
    if (image.isNull())
        return false;
    image.setDevicePixelRatio(layout.pixelRatio);
    QList<Tile> later;
    for (qint64 y = span->y0; y < span->y1; ++y) {
        for (qint64 x = span->x0; x < span->x1; ++x) {
            const Tile t{x, y};
            if (first && first->intersects(boardRect(layout, TileSpan{x, x + 1, y, y + 1})))
                m_pending.append(t);
            else
                later.append(t);
        }
    }
    m_pending.append(later);
    m_partsOwed = m_pending.size();
    m_image = std::move(image);
    m_pages = std::move(pages);
    m_layout = layout;
    return true;
}

void TilePicture::drawPendingFor(qint64 nanoseconds, const Draw& draw)
{
    if (m_pending.isEmpty() || !m_layout || m_image.isNull())
        return;
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < m_pending.size() && (done == 0 || clock.nsecsElapsed() < nanoseconds)) {
        if (!drawWithin(m_pending[done], draw, clock, nanoseconds))
            break;
        ++done;
    }
    m_pending.remove(0, done);
}

bool TilePicture::drawWithin(const Tile& t, const Draw& draw, const QElapsedTimer& clock, qint64 until)
{
    if (!draw.stops()) {
        if (m_partial && m_partial->tile == t)
            m_partial.reset();
        drawTile(m_image, *m_layout, t.x, t.y, draw);
        return true;
    }
    const std::optional<QSize> size = tilePixels(*m_layout);
    if (!size)
        return true;
    if (!m_partial || !(m_partial->tile == t)) {
        // One stopped tile at a time: taking up another starts that one from its first item.
        m_partial = Partial{t, QImage(*size, QImage::Format_ARGB32_Premultiplied), 0};
        m_partial->pixels.fill(Qt::transparent);
    }
    Turn turn{m_partial->next, until, &clock};
    {
        m_partial->pixels.setDevicePixelRatio(m_layout->pixelRatio);
        const double r = m_layout->renderScale;
        const Rect at = tileRect(*m_layout, t);
        QPainter painter(&m_partial->pixels);
        painter.scale(r, r);
        painter.translate(-at.minX(), -at.minY());
        draw(painter, at, turn);
    }
    if (turn.stopped >= 0) {
        m_partial->next = turn.stopped;
        return false;
    }
    place(m_image, *m_layout, t.x, t.y, m_partial->pixels);
    m_partial.reset();
    ++m_partsDrawn;
    return true;
}

bool TilePicture::owes(const Rect& part) const
{
    if (!m_layout)
        return false;
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Tile& t) {
        return part.intersects(boardRect(*m_layout, TileSpan{t.x, t.x + 1, t.y, t.y + 1}));
    });
}

std::optional<Rect> TilePicture::firstArea(const BoardModel& board, const Layout& layout)
{
    if (board.exporting())
        return std::nullopt;
    const CanvasViewport& viewport = board.viewport();
    const double ratio = layout.pixelRatio;
    const auto wholePixels = [ratio](double points) { return whole(points * ratio).has_value(); };
    // At the render scale and at whole device pixels the picture is copied, not sampled: the
    // tiles beyond the canvas's edge show nothing and wait, as at the opening view.
    const bool exact = viewport.scale == layout.renderScale && tilePixels(layout) &&
                       wholePixels(viewport.offset.width) && wholePixels(viewport.offset.height);
    const double rim = exact ? 0 : 2 / viewport.scale;
    const Rect shown = board.canvasBoardRect().insetBy(-rim, -rim);
    return shown.isFinite() ? std::optional<Rect>(shown) : std::nullopt;
}

bool TilePicture::drawPending(const Draw& draw, const std::optional<Rect>& shown, qint64 budget)
{
    if (m_pending.isEmpty() || !m_layout || m_image.isNull())
        return false;
    const auto meets = [&](const Tile& t) {
        return !shown || shown->intersects(boardRect(*m_layout, TileSpan{t.x, t.x + 1, t.y, t.y + 1}));
    };
    // The tile stopped in its drawing first, where it is wanted: it is drawn in part already.
    QList<Tile> wanted, left;
    for (const Tile& t : std::as_const(m_pending)) {
        if (!meets(t))
            left.append(t);
        else if (m_partial && m_partial->tile == t)
            wanted.prepend(t);
        else
            wanted.append(t);
    }
    QElapsedTimer clock;
    clock.start();
    bool drew = false;
    qsizetype done = 0;
    for (; done < wanted.size(); ++done) {
        if (budget > 0 && done > 0 && clock.nsecsElapsed() >= budget)
            break;
        drew = true;
        if (!drawWithin(wanted[done], draw, clock, budget))
            break;
    }
    // What is wanted and not drawn yet comes first in the later turns.
    m_pending = wanted.mid(done) + left;
    return drew;
}

bool TilePicture::redraw(const QList<Rect>& regions, const Draw& draw, const std::optional<Rect>& shown,
                         qint64 budget)
{
    m_partsDrawn = 0;
    m_partsOwed = 0;
    m_whole = false;
    // A tile stopped in its drawing may hold what changed: it starts again.
    m_partial.reset();
    if (!m_layout || m_image.isNull())
        return false;
    const std::optional<QSize> tile = tilePixels(*m_layout);
    const std::optional<TileSpan> span = spanOf(*m_layout);
    if (!tile || !span)
        return false;
    const int tw = tile->width(), th = tile->height();
    QElapsedTimer clock;
    clock.start();
    bool started = false;
    QList<Tile> wanted;
    for (qint64 y = span->y0; y < span->y1; ++y) {
        for (qint64 x = span->x0; x < span->x1; ++x) {
            const Rect at = boardRect(*m_layout, TileSpan{x, x + 1, y, y + 1});
            if (std::none_of(regions.cbegin(), regions.cend(), [&](const Rect& r) { return r.intersects(at); }))
                continue;
            // An owed tile is drawn with what is current when its turn comes.
            if (std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Tile& t) { return t.x == x && t.y == y; }))
                continue;
            if ((budget > 0 || budget == oweAll) && (!shown || shown->intersects(at))) {
                // Past the budget, or stopped in its drawing, a shown tile keeps what it showed
                // until it is drawn whole: a tile of the old state, not a hole.
                if (budget != oweAll && (!started || clock.nsecsElapsed() < budget)) {
                    started = true;
                    if (drawWithin(Tile{x, y}, draw, clock, budget))
                        continue;
                }
                wanted.append(Tile{x, y});
                ++m_partsOwed;
                continue;
            }
            if (shown && !shown->intersects(at)) {
                clearTile(m_image, *span, x, y, tw, th);
                m_pending.append(Tile{x, y});
                ++m_partsOwed;
                continue;
            }
            drawTile(m_image, *m_layout, x, y, draw);
        }
    }
    // The one stopped in its drawing first.
    if (m_partial)
        std::stable_partition(wanted.begin(), wanted.end(), [&](const Tile& t) { return t == m_partial->tile; });
    m_pending = wanted + m_pending;
    return true;
}

void TilePicture::drawParts(QPainter* plain, QImage& image, const Layout& layout, const QList<Rect>& parts,
                            const Draw& draw, const std::optional<Rect>& shown, qint64 budget)
{
    const std::optional<QSize> tile = tilePixels(layout);
    const std::optional<TileSpan> span = spanOf(layout);
    const double r = layout.renderScale;
    if (!tile || !span) {
        // Tiles of no whole size: one drawing over the whole picture, which nothing keeps.
        plain->scale(r, r);
        plain->translate(-layout.area.minX(), -layout.area.minY());
        draw(*plain, layout.area);
        ++m_partsDrawn;
        return;
    }
    const int tw = tile->width(), th = tile->height();
    // With a budget, shown tiles past it are owed before the others.
    QElapsedTimer clock;
    clock.start();
    bool started = false;
    QList<Tile> wanted, later;
    for (const Rect& part : parts) {
        const auto x0 = whole(part.minX() / layout.tile.width), y0 = whole(part.minY() / layout.tile.height);
        const auto nx = whole(part.width() / layout.tile.width), ny = whole(part.height() / layout.tile.height);
        if (!x0 || !y0 || !nx || !ny)
            continue;
        for (qint64 y = *y0; y < *y0 + *ny; ++y) {
            for (qint64 x = *x0; x < *x0 + *nx; ++x) {
                const bool onScreen = !shown || shown->intersects(boardRect(layout, TileSpan{x, x + 1, y, y + 1}));
                const bool spent = budget == oweAll || (budget > 0 && started && clock.nsecsElapsed() >= budget);
                if (!onScreen || spent) {
                    // Owed: cleared now, so that no stale pixels show before it is drawn.
                    clearTile(image, *span, x, y, tw, th);
                    (onScreen ? wanted : later).append(Tile{x, y});
                    ++m_partsOwed;
                    continue;
                }
                if (budget > 0) {
                    // Stopped in its drawing, the tile waits cleared for its next turn.
                    started = true;
                    if (!drawWithin(Tile{x, y}, draw, clock, budget)) {
                        clearTile(image, *span, x, y, tw, th);
                        wanted.prepend(Tile{x, y});
                        ++m_partsOwed;
                    }
                    continue;
                }
                drawTile(image, layout, x, y, draw);
            }
        }
    }
    m_pending.append(wanted + later);
}

namespace {

// Draws tile (x, y) onto a clear device of the tile's size: every tile is drawn with the same
// transform, whatever else is drawn, so that a tile kept from before is the tile drawn now.
void paintTile(QImage& device, const TilePicture::Layout& layout, const Rect& at, const TilePicture::Draw& draw)
{
    device.setDevicePixelRatio(layout.pixelRatio);
    const double r = layout.renderScale;
    QPainter painter(&device);
    painter.scale(r, r);
    painter.translate(-at.minX(), -at.minY());
    draw(painter, at);
}

} // namespace

Rect TilePicture::tileRect(const Layout& layout, const Tile& tile)
{
    return boardRect(layout, TileSpan{tile.x, tile.x + 1, tile.y, tile.y + 1});
}

QImage TilePicture::drawnTile(const Layout& layout, qint64 x, qint64 y, const Draw& draw)
{
    const std::optional<QSize> tile = tilePixels(layout);
    if (!tile)
        return {};
    // The tile as a picture of its own, for a worker to draw.
    QImage piece(*tile, QImage::Format_ARGB32_Premultiplied);
    piece.fill(Qt::transparent);
    paintTile(piece, layout, boardRect(layout, TileSpan{x, x + 1, y, y + 1}), draw);
    return piece;
}

bool TilePicture::paste(const Layout& layout, const Tile& t, const QImage& pixels)
{
    if (!m_layout || m_image.isNull() || !(m_layout->tile == layout.tile) ||
        m_layout->renderScale != layout.renderScale || m_layout->pixelRatio != layout.pixelRatio)
        return false;
    const qsizetype at = m_pending.indexOf(t);
    const std::optional<QSize> tile = tilePixels(*m_layout);
    const std::optional<TileSpan> span = spanOf(*m_layout);
    if (at < 0 || !tile || !span || pixels.size() != *tile || pixels.format() != m_image.format())
        return false;
    m_pending.remove(at);
    if (m_partial && m_partial->tile == t)
        m_partial.reset();
    place(m_image, *m_layout, t.x, t.y, pixels);
    return true;
}

void TilePicture::place(QImage& image, const Layout& layout, qint64 x, qint64 y, const QImage& pixels)
{
    const std::optional<TileSpan> span = spanOf(layout);
    if (!span)
        return;
    const int tw = pixels.width(), th = pixels.height();
    const qsizetype bytes = image.depth() / 8;
    const int px = int(x - span->x0) * tw, py = int(y - span->y0) * th;
    for (int row = 0; row < th; ++row)
        std::memcpy(image.bits() + qsizetype(py + row) * image.bytesPerLine() + px * bytes, pixels.constScanLine(row),
                    size_t(tw) * size_t(bytes));
}

void TilePicture::drawTile(QImage& image, const Layout& layout, qint64 x, qint64 y, const Draw& draw)
{
    const std::optional<QSize> tile = tilePixels(layout);
    const std::optional<TileSpan> span = spanOf(layout);
    if (!tile || !span)
        return;
    const int tw = tile->width(), th = tile->height();
    // Drawn straight into the picture's pixels, over the tile's cleared rows.
    uchar* first = clearTile(image, *span, x, y, tw, th);
    QImage piece(first, tw, th, image.bytesPerLine(), image.format());
    paintTile(piece, layout, boardRect(layout, TileSpan{x, x + 1, y, y + 1}), draw);
    ++m_partsDrawn;
}

} // namespace wexly
