// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an update feed: an item read from them names a package on the feed's own host,
// a 64-digit digest, a 64-byte signature, a whole build and a printable version of at most 40
// characters.
#include "services/platform/FeedUpdater.h"

#include <cstdio>
#include <cstdlib>

namespace update_feed_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    const QUrl feed(QStringLiteral("https://updates.example/feed.json"));
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<FeedUpdater::Item> item = FeedUpdater::readFeed(bytes, feed, false);
    if (!item)
        return 0;
    bool printable = item->version.size() <= 40 && !item->version.trimmed().isEmpty();
    for (const QChar c : item->version)
        printable = printable && (c.isPrint() || c == QChar(0xFFFD));
    if (!printable || item->sha256.size() != 64 || item->signature.size() != 64 || item->build < 0 ||
        item->url.host() != feed.host() || item->url.scheme() != u"https") {
        fprintf(stderr, "a feed item that should have been refused\n");
        abort();
    }
    return 0;
}

} // namespace update_feed_fuzz
