// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideSlotCache.h"

#include <mutex>

namespace wexly {

namespace {

// Keeps measured slots in one process-wide map guarded by one mutex, both created on first use.
// slotsOf() and set() build the key before locking, then hold the lock for all their work on the
// map. Nothing else may touch store() without that lock.
std::mutex& storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, SlideSlotCache::Slots>& store()
{
    static QHash<QString, SlideSlotCache::Slots> entries;
    return entries;
}

} // namespace

QString SlideSlotCache::key(const QString& html, qint64 width, qint64 height)
{
    return QString::number(width) + u'x' + QString::number(height) + u'|' + html;
}

std::optional<SlideSlotCache::Slots> SlideSlotCache::slotsOf(const QString& html, qint64 width, qint64 height)
{
    const QString k = key(html, width, height);
    const std::lock_guard lock(storeMutex());
    const auto found = store().constFind(k);
    if (found == store().cend())
        return std::nullopt;
    // Copied out while the lock is held, so a later clear cannot affect the caller's slots.
    return *found;
}

bool SlideSlotCache::set(const Slots& measured, const QString& html, qint64 width, qint64 height)
{
    const QString k = key(html, width, height);
    const std::lock_guard lock(storeMutex());
    const auto found = store().constFind(k);
    if (found != store().cend() && *found == measured)
        return false;
    // Tested before inserting, so the map can reach 401 entries; the next changed write empties it
    // and leaves just its own entry.
    if (store().size() > limit)
        store().clear();
    store().insert(k, measured);
    return true;
}

} // namespace wexly
