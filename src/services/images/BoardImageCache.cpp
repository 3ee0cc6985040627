// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/BoardImageCache.h"

#include "domain/board/BoardNode.h"
#include "domain/slides/BoardSlides.h"
#include "services/images/ImageFiles.h"
#include "services/images/ImageLoadQueue.h"
#include "services/images/LargeImageBudget.h"
#include "services/images/PDFDocuments.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QCache>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtPdf/QPdfDocument>

#include <cmath>
#include <sys/stat.h>

namespace wexly {

namespace {

// Serves decoded pictures by path, page and wanted pixels. The request becomes a text key, and an
// entry under that key counts only while its date equals the file's present modification date. A
// miss is decoded on the spot by image() and preview(), or through the load queue by load(), and
// store() then picks the cost-limited cache or the map of large pictures by byte size. Both stores
// and the pinned switch are one shared state without a lock, so only decode(), which touches none
// of it, is given to the queue.
struct Entry {
    Date date;
    QImage image;
};

// The cache owns its entries and evicts by cost in bytes. The map has no limit of its own: its
// entries leave through the large-image budget's callback or an explicit removal.
struct Stores {
    QCache<QString, Entry> cache{BoardImageCache::cacheCost};
    QHash<QString, Entry> large;
    bool pinned = false;
    QObject home; // receives finished loads on the main thread
};

Stores& stores()
{
    // Never deleted, so no static destructor takes the stores away from code that still runs at
    // exit.
    static Stores* shared = new Stores;
    return *shared;
}

// The pointer is borrowed: any later insert or removal in either store may end it, so callers copy
// the image out at once.
const Entry* entry(const QString& key)
{
    Stores& s = stores();
    if (const auto found = s.large.constFind(key); found != s.large.cend())
        return &*found;
    return s.cache.object(key);
}

std::optional<struct timespec> modificationTime(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_mtim;
}

// The caller passes the date it has already read, so no file is touched here. A null image means a
// miss: no date, no entry, or an entry made from another version of the file.
QImage cached(const QString& path, std::optional<qint64> page, std::optional<Date> date, std::optional<double> pixels)
{
    if (!date)
        return {};
    const QString key = BoardImageCache::key(path, page, BoardImageCache::tier(path, pixels));
    const Entry* found = entry(key);
    if (!found || found->date != *date)
        return {};
    // QCache notes a use by itself in object(), but a QHash keeps no such order, so the budget has
    // to be told of the hit.
    LargeImageBudget::shared().use(QVariant(key));
    return found->image;
}

void store(const QImage& image, const QString& key, Date date)
{
    Stores& s = stores();
    // Decides the store as well as the cost: 1024 × 1024 pixels at 4 bytes are 4 MiB and go to the
    // cache, 2048 × 2048 are 16 MiB and go to the map. Exactly 8 MiB counts as large.
    const qint64 bytes = std::max<qint64>(1, ImageFiles::byteCount(image));
    // A key lives in one store only, so an older entry in the other never hides this one.
    if (bytes < BoardImageCache::largeSize) {
        if (s.large.remove(key))
            LargeImageBudget::shared().forget(QVariant(key));
        // The cache takes ownership of the new entry. Its cost is under 8 MiB against a limit of
        // 192 MiB, so it is never refused for its size.
        s.cache.insert(key, new Entry{date, image}, bytes);
        return;
    }
    s.cache.remove(key);
    s.large.insert(key, Entry{date, image});
    // The map holds the entry before the budget hears of it, so the callback has something to
    // remove whenever it is called. It captures the key by value because it outlives this call.
    LargeImageBudget::shared().add(QVariant(key), bytes, [key] { stores().large.remove(key); });
}

// Without a page the first one is drawn. The key writes 0 for that case, so "no page" and page 1
// are cached as two entries.
QImage renderPDF(const QString& path, std::optional<qint64> page, int size)
{
    const std::shared_ptr<QPdfDocument> document = PDFDocuments::shared().document(path);
    return document ? PDFDocuments::draw(*document, page.value_or(1), size) : QImage();
}

QImage decode(const QString& path, std::optional<qint64> page, int tier, std::optional<int> maxPixels)
{
    // The tier alone tells the two kinds apart; `maxPixels` plays no part for a PDF page.
    return tier > 0 ? renderPDF(path, page, tier) : ImageFiles::decode(path, maxPixels);
}

// A JSON number, or a string spelling one, truncated toward zero; whole pages within 64 bits.
std::optional<qint64> pageNumber(const BoardNode& node)
{
    const std::optional<double> number = node.numberProp(u"page");
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    const double whole = std::trunc(*number);
    // The bound lies just under 2^63 (about 9.223e18), because converting a double outside the
    // range of qint64 is undefined. 2.9 becomes 2.
    if (std::abs(whole) >= 9.2e18)
        return std::nullopt;
    return qint64(whole);
}

} // namespace

const QList<int>& BoardImageCache::pdfTiers()
{
    static const QList<int> tiers{1024, 1536, 2048, 3072, 4096};
    return tiers;
}

int BoardImageCache::tier(const QString& path, std::optional<double> pixels)
{
    if (!ImageFiles::isPDF(path))
        return 0;
    if (!pixels || stores().pinned)
        return 1024;
    // The tiers ascend, so the first fit is the smallest: 1100 pixels give 1536, and 5000 fit none
    // and end at 4096.
    for (int candidate : pdfTiers())
        if (candidate >= *pixels)
            return candidate;
    return pdfTiers().last();
}

void BoardImageCache::setTiersPinned(bool pinned)
{
    // Changes only which key later requests ask for. Pages already cached at other tiers stay, and
    // cachedNearest() may still return them.
    stores().pinned = pinned;
}

std::optional<Date> BoardImageCache::modificationDate(const QString& path)
{
    const std::optional<struct timespec> time = modificationTime(path);
    if (!time)
        return std::nullopt;
    // A double near today's seconds has steps of about a quarter of a microsecond, so nanoseconds
    // are rounded here; modificationText() keeps them.
    return Date::fromUnixSeconds(double(time->tv_sec) + double(time->tv_nsec) / 1e9);
}

QString BoardImageCache::modificationText(const QString& path)
{
    const std::optional<struct timespec> time = modificationTime(path);
    if (!time)
        return QStringLiteral("0");
    // Nanoseconds are padded to nine digits so the text reads as a decimal: 5 s and 42 ns give
    // "5.000000042".
    return QString::number(qint64(time->tv_sec)) + u'.' + QStringLiteral("%1").arg(qint64(time->tv_nsec), 9, 10, QLatin1Char('0'));
}

QString BoardImageCache::key(const QString& path, std::optional<qint64> page, int tier)
{
    // Page 3 of "/a/b.pdf" at tier 1536 gives "/a/b.pdf#3@1536", and "/a/b.png" gives
    // "/a/b.png#0". The date is left out, so a new version of a file replaces the old one's entry.
    QString key = path + u'#' + QString::number(page.value_or(0));
    if (tier > 0)
        key += u'@' + QString::number(tier);
    return key;
}

QImage BoardImageCache::image(const QString& path, std::optional<qint64> page, std::optional<double> pixels)
{
    const int tier = BoardImageCache::tier(path, pixels);
    const std::optional<Date> date = modificationDate(path);
    const QString cacheKey = key(path, page, tier);
    // Only the entry of this page and tier is removed. Other tiers may stay stored, but a lookup
    // without a date returns none of them.
    if (!date) {
        stores().cache.remove(cacheKey);
        LargeImageBudget::shared().drop(QVariant(cacheKey));
        stores().large.remove(cacheKey);
        return {};
    }
    // A picture file has one key whatever size it was decoded at, so a copy of at most 3000 pixels
    // stored by load() or preview() answers here too.
    if (QImage found = cached(path, page, date, pixels); !found.isNull())
        return found;
    const QImage decoded = decode(path, page, tier, std::nullopt);
    if (decoded.isNull())
        return {};
    // The date was read before decoding. If the file changes in between, the entry carries the
    // older date and the next lookup decodes again.
    store(decoded, cacheKey, *date);
    return decoded;
}

QImage BoardImageCache::preview(const QString& path)
{
    const std::optional<Date> date = modificationDate(path);
    if (!date || tier(path, std::nullopt) != 0)
        return {};
    if (QImage found = cached(path, std::nullopt, date, std::nullopt); !found.isNull())
        return found;
    const QImage decoded = ImageFiles::decode(path, loadPixels);
    if (!decoded.isNull())
        store(decoded, key(path, std::nullopt, 0), *date);
    return decoded;
}

void BoardImageCache::load(const QString& path, std::optional<qint64> page, std::optional<double> pixels, bool urgent,
                           const QObject* context, std::function<void(const QImage&)> done)
{
    const QPointer<const QObject> guard(context);
    // A QPointer is null both when no context was given and when it has been destroyed; this flag
    // keeps the two apart.
    const bool guarded = context != nullptr;
    auto deliver = [guard, guarded, done = std::move(done)](const QImage& image) {
        if ((!guarded || guard) && done)
            done(image);
    };
    const std::optional<Date> date = modificationDate(path);
    if (!date) {
        deliver({});
        return;
    }
    if (QImage found = cached(path, page, date, pixels); !found.isNull()) {
        deliver(found);
        return;
    }
    const int tier = BoardImageCache::tier(path, pixels);
    const QString cacheKey = key(path, page, tier);
    // The exact time is part of the queue's key, so a load begun for an older version of the file
    // is not taken for one of the new version.
    const QString loadKey = cacheKey + u'#' + modificationText(path);
    // The receiver is the store's own object, not the caller's context: a finished picture is
    // still cached when the caller is gone, and `deliver` checks the context itself.
    ImageLoadQueue::shared().image(
        loadKey, urgent, [path, page, tier] { return decode(path, page, tier, loadPixels); }, &stores().home,
        [cacheKey, date = *date, deliver](const QImage& image) {
            if (image.isNull()) {
                deliver({});
                return;
            }
            // A fresh entry stored meanwhile wins; this one is dropped.
            if (const Entry* found = entry(cacheKey); found && found->date == date) {
                deliver(found->image);
                return;
            }
            store(image, cacheKey, date);
            deliver(image);
        });
}

void BoardImageCache::prefetch(const QString& path, std::optional<qint64> page, double pixels, bool urgent)
{
    const std::optional<Date> date = modificationDate(path);
    if (!date || !cached(path, page, date, pixels).isNull())
        return;
    // With no callback the only result is the stored entry, which a later lookup finds.
    load(path, page, pixels, urgent, nullptr, nullptr);
}

QImage BoardImageCache::cachedNearest(const QString& path, std::optional<qint64> page, std::optional<Date> date,
                                      std::optional<double> pixels)
{
    if (QImage found = cached(path, page, date, pixels); !found.isNull())
        return found;
    // A picture file has no other tiers to try, so its miss is final.
    if (!date || tier(path, pixels) == 0)
        return {};
    const QList<int>& tiers = pdfTiers();
    // From the sharpest down: with 1024 and 2048 cached, a request for 3072 gets 2048. The picture
    // may also be sharper than asked for.
    for (auto it = tiers.crbegin(); it != tiers.crend(); ++it) {
        const Entry* found = entry(key(path, page, *it));
        if (found && found->date == *date)
            return found->image;
    }
    return {};
}

void BoardImageCache::prewarm(const QList<BoardNode>& nodes, const QString& root, double pixelsPerPoint)
{
    for (const BoardNode& node : nodes) {
        // The tier follows the longer side: a 400 × 300 node at 2 pixels per point asks for 800
        // pixels, which is tier 1024 for a PDF.
        const double pixels = pixelsPerPoint * std::max(node.frame.size.width, node.frame.size.height);
        if (node.kind == NodeKind::image) {
            if (const std::optional<QString> path = node.stringProp(u"path")) {
                // The returned image is dropped on purpose; the call is made for the entry it
                // leaves in the store.
                if (const std::optional<QString> file = ProjectPaths::contained(*path, root))
                    image(*file, pageNumber(node), pixels);
            }
        }
        if (const std::optional<SlideImage> slide = slideImage(node)) {
            if (const std::optional<QString> file = ProjectPaths::contained(slide->path, root))
                image(*file, slide->page, pixels);
        }
    }
}

} // namespace wexly
