// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <optional>

class QObject;

namespace wexly {

struct BoardNode;

// The decoded pictures the board shows: picture files, and PDF pages drawn at a few fixed
// sizes (tiers: the pixels of the page's longer side). Every entry remembers its file's
// modification date and is handed out only while the file still has that date. Pictures
// under 8 MiB share a cost-limited cache; larger ones live under the large-image budget.
// One process-wide store; main thread only.
class BoardImageCache final {
public:
    static constexpr qint64 cacheCost = qint64(192) << 20;
    static constexpr qint64 largeSize = qint64(8) << 20;
    static constexpr int loadPixels = 3000; // background decodes of picture files

    BoardImageCache() = delete;

    // 1024, 1536, 2048, 3072, 4096. Tier 0 stands for a picture file.
    static const QList<int>& pdfTiers();
    // 0 for a file that is not a PDF; else the first tier of at least `pixels` (1024 without
    // a count or while tiers are pinned, 4096 above it).
    static int tier(const QString& path, std::optional<double> pixels);
    // The "pdfTiers" render switch: every PDF page at 1024.
    static void setTiersPinned(bool pinned);

    // The file's content modification date; nothing when it can't be read.
    static std::optional<Date> modificationDate(const QString& path);
    // The same, exactly, as text for keys ("0" when it can't be read).
    static QString modificationText(const QString& path);
    // path#page (0 without a page), then "@tier" for tiers above 0.
    static QString key(const QString& path, std::optional<qint64> page, int tier);

    // The picture now, decoded on this thread when needed (picture files at full size,
    // within the decode limit); null for anything unreadable. A file that is gone takes its
    // entry with it.
    static QImage image(const QString& path, std::optional<qint64> page, std::optional<double> pixels);
    // A picture file decoded now the way background loads decode it (at most 3000 pixels on
    // its longer side) and cached under its key; null when it can't be decoded. For placing a
    // picture: it proves the file decodes and leaves what the node's view will ask for.
    static QImage preview(const QString& path);
    // The picture, decoded in the background when needed through the shared load queue
    // (picture files at most 3000 pixels on their longer side); `done` runs on the main
    // thread, possibly before load() returns, and not once `context` (when given) is gone.
    static void load(const QString& path, std::optional<qint64> page, std::optional<double> pixels, bool urgent,
                     const QObject* context, std::function<void(const QImage&)> done);
    // Starts a background load unless the file has no date or a fresh entry exists.
    static void prefetch(const QString& path, std::optional<qint64> page, double pixels, bool urgent);
    // The best fresh picture cached for this file version: the exact tier, else the sharpest
    // PDF tier cached. Never decodes.
    static QImage cachedNearest(const QString& path, std::optional<qint64> page, std::optional<Date> date,
                                std::optional<double> pixels);
    // Decodes now every picture the nodes show (image nodes, and slides showing a picture or
    // page), for drawing offscreen. Paths leading outside the root are skipped.
    static void prewarm(const QList<BoardNode>& nodes, const QString& root, double pixelsPerPoint);
};

} // namespace wexly
