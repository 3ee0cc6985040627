// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideLayout.h"

#include "domain/content/TextMeasurer.h"
#include "domain/slides/SlideHTML.h"
#include "domain/slides/SlideLayoutEngine.h"

#include <QtCore/QHashFunctions>

#include <cmath>
#include <mutex>

namespace wexly {

namespace {

struct CacheEntry {
    SlideLayoutResult result;
    // Results measured with another text measurer (tests install their own) do not count.
    std::shared_ptr<const TextMeasurer> measurer;
};

constexpr qsizetype cacheLimit = 300;

// The exact size: results at 960.1 and 960.9 differ, so neither may stand in for the other.
struct CacheKey {
    double width = 0;
    double height = 0;
    QString html;

    friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

size_t qHash(const CacheKey& key, size_t seed = 0) noexcept { return qHashMulti(seed, key.width, key.height, key.html); }

// Guards cache(), which may be used only while this is held.
std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<CacheKey, CacheEntry>& cache()
{
    static QHash<CacheKey, CacheEntry> entries;
    return entries;
}

bool usableSide(double side) { return std::isfinite(side) && side > 0 && side <= SlideLayout::maxSlideSide; }

} // namespace

size_t SlideLayout::qHash(const Style& style, size_t seed) noexcept
{
    return qHashMulti(seed, style.size, style.bold, style.italic, int(style.color), style.spacing, int(style.align));
}

SlideLayoutResult SlideLayout::layout(const QString& html, double width, double height)
{
    // Unusable sizes still report the parse warnings, but nothing is laid out or cached.
    if (!usableSide(width) || !usableSide(height))
        return {{}, {}, 0, SlideHTML::parse(html).warnings};
    const CacheKey key{width, height, html};
    // Taken once, so the measurer that lays out the text is also the one stored with the result.
    std::shared_ptr<const TextMeasurer> measurer = textMeasurer();
    {
        const std::lock_guard lock(cacheMutex());
        const auto found = cache().constFind(key);
        // Compared by address. The entry's shared_ptr keeps its measurer alive, so a new one can't
        // turn up at the same address and match an old result.
        if (found != cache().cend() && found->measurer == measurer)
            return found->result;
    }
    // The lock is free while the layout runs, so two threads may work out the same key; the later
    // insert then replaces the earlier.
    const SlideHTML::Parsed parsed = SlideHTML::parse(html);
    SlideTextMetrics metrics(measurer);
    // A slide 960 wide has scale 1, one 1920 wide has scale 2.
    Engine engine(width / 960, metrics);
    SlideLayoutResult result = engine.run(parsed.root, {width, height});
    result.warnings = parsed.warnings + result.warnings;
    {
        const std::lock_guard lock(cacheMutex());
        // Once 301 entries are stored, the next insert drops them all and starts the cache afresh.
        if (cache().size() > cacheLimit)
            cache().clear();
        cache().insert(key, {result, std::move(measurer)});
    }
    return result;
}

void SlideLayout::clearCache()
{
    const std::lock_guard lock(cacheMutex());
    cache().clear();
}

} // namespace wexly
