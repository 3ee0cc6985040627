// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/BoardImageContent.h"

#include "services/images/BoardImageCache.h"
#include "services/project/ProjectPaths.h"

#include <cmath>

namespace wexly {

// Turns a node's file and size into a picture or a status, and remembers what was already tried.
// The path goes through resolve() first, and its result is handed to picture(), which starts a
// load on a miss. Once loaded() fires, asking again finds the cached image or the remembered
// failure, which stays until reset().
BoardImageContent& BoardImageContent::shared()
{
    static BoardImageContent* content = new BoardImageContent;
    return *content;
}

std::optional<QString> BoardImageContent::resolve(const QString& path, const QString& root)
{
    if (path.isEmpty() || root.isEmpty())
        return std::nullopt;
    // The null character keeps the parts apart: `/a` with `bc` and `/ab` with `c` would otherwise
    // share a key.
    const QString key = root + QChar(0) + path;
    const auto found = m_resolved.constFind(key);
    if (found != m_resolved.constEnd())
        return *found;
    if (m_resolved.size() > 4096)
        m_resolved.clear();
    const std::optional<QString> inside = ProjectPaths::contained(path, root);
    m_resolved.insert(key, inside);
    return inside;
}

BoardImageContent::Picture BoardImageContent::picture(const QUuid& id, const std::optional<QString>& file,
                                                      std::optional<qint64> page, double pixels)
{
    if (!file || !std::isfinite(pixels) || pixels <= 0)
        return {};
    const int tier = BoardImageCache::tier(*file, pixels);
    const QString key = BoardImageCache::key(*file, page, tier);
    // Noted before the cache is asked, so a hit under a new key also outdates a load still running
    // for the old one.
    m_newest.insert(id, key);
    const QImage cached = BoardImageCache::cachedNearest(*file, page, BoardImageCache::modificationDate(*file), pixels);
    if (!cached.isNull())
        return {Status::shown, cached};
    // Without this, every redraw would start the failed load again.
    if (m_failed.value(key))
        return {};
    if (!m_pending.contains(key)) {
        m_pending.insert(key, true);
        BoardImageCache::load(*file, page, pixels, false, this, [this, id, key](const QImage& image) {
            m_pending.remove(key);
            if (image.isNull())
                m_failed.insert(key, true);
            // A result for a key the node no longer shows draws nothing new.
            if (m_newest.value(id) == key)
                emit loaded();
        });
    }
    return {m_failed.value(key) ? Status::missing : Status::loading, {}};
}

void BoardImageContent::reset()
{
    m_resolved.clear();
    m_failed.clear();
}

} // namespace wexly
