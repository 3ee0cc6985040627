// SPDX-License-Identifier: GPL-3.0-or-later
#include "../project/ProjectTestSupport.h"
#include "ImageTestSupport.h"

#include "domain/board/BoardNode.h"
#include "services/images/BoardImageCache.h"
#include "services/images/LargeImageBudget.h"

#include <QtGui/QColor>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_image_cache_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Saves a one-colour PNG into the tree. The ASSERT ends only this helper when saving fails, so the
// calling test carries on and fails at its own checks.
void writePicture(const TempTree& tree, const QString& name, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(tree.path(name), "PNG"));
}

void copyFixture(const TempTree& tree, const QString& from, const QString& name)
{
    QFile source(from);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    tree.write(name, source.readAll());
}

TEST(BoardImageCache, tiersAndKeys)
{
    // PDF sizes round up to the next tier: 1025 gives 1536 and 3073 gives 4096. 5000 stays at
    // 4096, the top, and no size at all gives 1024. A picture has tier 0 whatever size is asked
    // for. The -1 in the message below only stands for "no size" when printed.
    struct Case {
        const char* path;
        std::optional<double> pixels;
        int tier;
    };
    const Case cases[] = {
        {"/a/deck.PDF", 1000, 1024}, {"/a/deck.pdf", 1024, 1024}, {"/a/deck.pdf", 1025, 1536},
        {"/a/deck.pdf", 3072, 3072}, {"/a/deck.pdf", 3073, 4096}, {"/a/deck.pdf", 5000, 4096},
        {"/a/deck.pdf", std::nullopt, 1024}, {"/a/photo.png", 5000, 0}, {"/a/photo.png", std::nullopt, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardImageCache::tier(QString::fromUtf8(c.path), c.pixels), c.tier) << c.path << " " << c.pixels.value_or(-1);
    // Pinning is static state that outlives this test, so it is switched back at once. Left on,
    // the later PDF test would get 1024 where it expects 4096. The check in between is an EXPECT,
    // which lets the reset run even when it fails.
    BoardImageCache::setTiersPinned(true);
    EXPECT_EQ(BoardImageCache::tier(QStringLiteral("/a/deck.pdf"), 5000), 1024);
    BoardImageCache::setTiersPinned(false);

    // A key is the path, "#", the page (0 when none is given) and, only for a tier other than 0,
    // "@" with the tier.
    EXPECT_EQ(BoardImageCache::key(QStringLiteral("/p/a.png"), std::nullopt, 0), QStringLiteral("/p/a.png#0"));
    EXPECT_EQ(BoardImageCache::key(QStringLiteral("/p/d.pdf"), 2, 1536), QStringLiteral("/p/d.pdf#2@1536"));
    EXPECT_EQ(BoardImageCache::key(QStringLiteral("/p/d.pdf"), std::nullopt, 1024), QStringLiteral("/p/d.pdf#0@1024"));
}

TEST(BoardImageCache, entriesAreHandedOutOnlyForTheFileVersionTheyCameFrom)
{
    TempTree tree;
    writePicture(tree, QStringLiteral("a.png"), {40, 30}, Qt::red);
    const QString path = tree.path(QStringLiteral("a.png"));
    // Fixed times of 1000 s and, below, 2000 s keep the two versions apart even when both writes
    // fall within one tick of the file system's clock.
    setModificationTime(path, 1000);
    const QImage first = BoardImageCache::image(path, std::nullopt, std::nullopt);
    ASSERT_EQ(first.size(), QSize(40, 30));
    // QImage::cacheKey is shared by copies of one image and differs between separate decodes, so
    // equal keys show that the second call did not decode again.
    EXPECT_EQ(BoardImageCache::image(path, std::nullopt, std::nullopt).cacheKey(), first.cacheKey()) << "cached";

    // The same path now holds a picture of another size, so the size alone tells which version
    // comes back.
    writePicture(tree, QStringLiteral("a.png"), {50, 20}, Qt::blue);
    setModificationTime(path, 2000);
    EXPECT_EQ(BoardImageCache::image(path, std::nullopt, std::nullopt).size(), QSize(50, 20));
    // Asks with the old date, after the new version has been cached under the same path.
    EXPECT_TRUE(BoardImageCache::cachedNearest(path, std::nullopt, Date::fromUnixSeconds(1000), std::nullopt).isNull())
        << "never the older version";
    EXPECT_EQ(BoardImageCache::cachedNearest(path, std::nullopt, BoardImageCache::modificationDate(path), std::nullopt).size(),
              QSize(50, 20));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(BoardImageCache::modificationDate(path));
    EXPECT_TRUE(BoardImageCache::image(path, std::nullopt, std::nullopt).isNull());
    bool loaded = false;
    // For a missing file the callback runs before load returns, with a null image, which is why
    // nothing waits here.
    BoardImageCache::load(path, std::nullopt, std::nullopt, false, nullptr, [&](const QImage& image) {
        loaded = true;
        EXPECT_TRUE(image.isNull());
    });
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(BoardImageCache::image(tree.path(QStringLiteral("text.png")), std::nullopt, std::nullopt).isNull());
}

// 8 MiB is 8,388,608 bytes. At four bytes a pixel, 1449 x 1449 lies 9,796 bytes above it and 1448
// x 1448 lies 1,792 below, so the pair brackets the threshold as closely as square pictures can.
TEST(BoardImageCache, picturesFromEightMiBLiveUnderTheBudget)
{
    TempTree tree;
    writePicture(tree, QStringLiteral("large.png"), {1449, 1449}, Qt::green); // 8,398,404 bytes decoded
    writePicture(tree, QStringLiteral("small.png"), {1448, 1448}, Qt::green); // 8,386,816 bytes
    const QString large = tree.path(QStringLiteral("large.png"));
    const QString small = tree.path(QStringLiteral("small.png"));
    LargeImageBudget& budget = LargeImageBudget::shared();

    ASSERT_FALSE(BoardImageCache::image(large, std::nullopt, std::nullopt).isNull());
    ASSERT_FALSE(BoardImageCache::image(small, std::nullopt, std::nullopt).isNull());
    // The budget knows an entry by the cache's own key, here the path with "#0" since there is
    // neither page nor tier.
    EXPECT_TRUE(budget.tracks(QVariant(large + QStringLiteral("#0"))));
    EXPECT_FALSE(budget.tracks(QVariant(small + QStringLiteral("#0"))));
    // The small picture is cached all the same; it just isn't counted in the budget.
    EXPECT_FALSE(BoardImageCache::cachedNearest(small, std::nullopt, BoardImageCache::modificationDate(small), std::nullopt).isNull());

    // Evicted by the budget: gone from the cache, decoded again on the next request.
    budget.drop(QVariant(large + QStringLiteral("#0")));
    // cachedNearest only looks and never decodes, so a null image here proves the entry has left
    // the cache. Calling image() instead would decode it again and hide that.
    EXPECT_TRUE(BoardImageCache::cachedNearest(large, std::nullopt, BoardImageCache::modificationDate(large), std::nullopt).isNull());
    ASSERT_FALSE(BoardImageCache::image(large, std::nullopt, std::nullopt).isNull());
    EXPECT_TRUE(budget.tracks(QVariant(large + QStringLiteral("#0"))));
    // A file that is gone takes its entry out of the budget too.
    ASSERT_TRUE(QFile::remove(large));
    // This request finds the file missing, and the budget is checked only after it.
    EXPECT_TRUE(BoardImageCache::image(large, std::nullopt, std::nullopt).isNull());
    EXPECT_FALSE(budget.tracks(QVariant(large + QStringLiteral("#0"))));
}

TEST(BoardImageCache, simultaneousLoadsDecodeOnceInTheBackground)
{
    TempTree tree;
    writePicture(tree, QStringLiteral("wide.png"), {4000, 1000}, Qt::darkCyan);
    const QString path = tree.path(QStringLiteral("wide.png"));
    QList<QImage> received;
    // Both requests go out before anything waits, so the second can join the decode of the first.
    for (int i = 0; i < 2; ++i)
        BoardImageCache::load(path, std::nullopt, std::nullopt, false, nullptr,
                              [&](const QImage& image) { received.append(image); });
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    // The longer side is cut from 4000 to 3000 and the other follows: 1000 * 3000 / 4000 = 750.
    EXPECT_EQ(received[0].size(), QSize(3000, 750)) << "background decodes stop at 3000 pixels";
    // Equal keys mean both callers got the same decoded image, not two equal ones.
    EXPECT_EQ(received[0].cacheKey(), received[1].cacheKey());
    // The wanted 100 pixels don't matter for a picture: its one entry, without a tier, is what
    // comes back.
    EXPECT_EQ(BoardImageCache::cachedNearest(path, std::nullopt, BoardImageCache::modificationDate(path), 100).cacheKey(),
              received[0].cacheKey());

    // A context that is gone gets nothing.
    auto context = std::make_unique<QObject>();
    bool called = false;
    writePicture(tree, QStringLiteral("other.png"), {10, 10}, Qt::black);
    BoardImageCache::load(tree.path(QStringLiteral("other.png")), std::nullopt, std::nullopt, true, context.get(),
                          [&](const QImage&) { called = true; });
    // The context dies before the event loop has run, so the reply to the first load has no
    // receiver left.
    context.reset();
    bool later = false;
    // A second load of the same file, without a context, marks the point by which the first would
    // have been answered. Checking "called" straight after the reset would prove nothing.
    BoardImageCache::load(tree.path(QStringLiteral("other.png")), std::nullopt, std::nullopt, true, nullptr,
                          [&](const QImage&) { later = true; });
    ASSERT_TRUE(waitUntil([&] { return later; }));
    EXPECT_FALSE(called);
}

TEST(BoardImageCache, pdfPagesAtTiersAndTheNearestFreshOne)
{
    TempTree tree;
    copyFixture(tree, pdf("a4-portrait.pdf"), QStringLiteral("deck.pdf"));
    const QString path = tree.path(QStringLiteral("deck.pdf"));
    // Taken once and reused below, since the copy is not changed during the test.
    const std::optional<Date> date = BoardImageCache::modificationDate(path);

    const QImage low = BoardImageCache::image(path, 2, 1000);
    // 1000 rounds up to the 1024 tier, which sets the longer side. A4 is 210 x 297 mm, so the
    // width is 1024 * 210 / 297, about 724.
    EXPECT_EQ(low.size(), QSize(724, 1024));
    EXPECT_EQ(BoardImageCache::cachedNearest(path, 2, date, 2048).cacheKey(), low.cacheKey()) << "only 1024 cached";
    const QImage high = BoardImageCache::image(path, 2, 4000);
    EXPECT_EQ(high.height(), 4096);
    // With 1024 and 4096 both cached, a wish for 2048 gets the larger one.
    EXPECT_EQ(BoardImageCache::cachedNearest(path, 2, date, 2048).cacheKey(), high.cacheKey()) << "the sharpest";
    EXPECT_TRUE(BoardImageCache::cachedNearest(path, 1, date, 2048).isNull()) << "another page";
    // Without a date nothing can be shown to be fresh, so page 2 is withheld although it is
    // cached.
    EXPECT_TRUE(BoardImageCache::cachedNearest(path, 2, std::nullopt, 2048).isNull());
    EXPECT_EQ(BoardImageCache::image(path, std::nullopt, 1000).size(), QSize(724, 1024)) << "no page draws the first";
    EXPECT_TRUE(BoardImageCache::image(path, 3, 1000).isNull());

    QImage loaded;
    BoardImageCache::load(path, 1, 1536, true, nullptr, [&](const QImage& image) { loaded = image; });
    // Waits for an image that is not null, so a failed load shows up as a timeout here.
    ASSERT_TRUE(waitUntil([&] { return !loaded.isNull(); }));
    EXPECT_EQ(loaded.height(), 1536);
}

TEST(BoardImageCache, prewarmDecodesWhatNodesShowInsideTheProjectOnly)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("project"));
    writePicture(tree, QStringLiteral("project/pic.png"), {20, 20}, Qt::red);
    writePicture(tree, QStringLiteral("outside.png"), {20, 20}, Qt::red);
    copyFixture(tree, pdf("letter-landscape.pdf"), QStringLiteral("project/deck.pdf"));
    // The link leads from inside the project back to the tree's root, so "out/outside.png" looks
    // like a project path but resolves to the file outside.
    tree.link(QStringLiteral("project/out"), tree.root());
    const QString root = tree.path(QStringLiteral("project"));

    // Builds a node whose frame is "side" wide and half as high, so "side" is the longer edge that
    // decides how many pixels are needed.
    auto node = [](NodeKind kind, JSONObject props, double side) {
        BoardNode n;
        n.kind = kind;
        n.frame = Rect(0, 0, side, side / 2);
        n.props = std::move(props);
        return n;
    };
    // Only the first image lies in the project. The next three reach the same outside file by
    // absolute path, by ".." and through the link. The frame shows a PDF whose page is the text
    // "2.7", which counts as page 2.
    const QList<BoardNode> nodes{
        node(NodeKind::image, JSONObject{{QStringLiteral("path"), JSONValue(QStringLiteral("pic.png"))}}, 100),
        node(NodeKind::image, JSONObject{{QStringLiteral("path"), JSONValue(tree.path(QStringLiteral("outside.png")))}}, 100),
        node(NodeKind::image, JSONObject{{QStringLiteral("path"), JSONValue(QStringLiteral("../outside.png"))}}, 100),
        node(NodeKind::image, JSONObject{{QStringLiteral("path"), JSONValue(QStringLiteral("out/outside.png"))}}, 100),
        node(NodeKind::frame,
             JSONObject{{QStringLiteral("slide"), JSONValue(QStringLiteral("16:9"))},
                        {QStringLiteral("image"), JSONValue(QStringLiteral("deck.pdf"))},
                        {QStringLiteral("page"), JSONValue(QStringLiteral("2.7"))}},
             1000),
    };
    // The scale of 2 turns the frame's 1000 units into 2000 pixels, hence the 2048 tier. The
    // checks below follow without waiting, so the decodes must be done when prewarm returns.
    BoardImageCache::prewarm(nodes, root, 2);

    // Looks up without loading, so a hit can only come from prewarm. It asks with the file's
    // present date, as a lookup without one finds nothing.
    const auto cachedAt = [](const QString& path, std::optional<qint64> page, double pixels) {
        return !BoardImageCache::cachedNearest(path, page, BoardImageCache::modificationDate(path), pixels).isNull();
    };
    EXPECT_TRUE(cachedAt(root + QStringLiteral("/pic.png"), std::nullopt, 0));
    EXPECT_FALSE(cachedAt(tree.path(QStringLiteral("outside.png")), std::nullopt, 0));
    // The path keeps its ".." because an entry would be filed under the path as spelled.
    EXPECT_FALSE(cachedAt(root + QStringLiteral("/../outside.png"), std::nullopt, 0));
    EXPECT_FALSE(cachedAt(root + QStringLiteral("/out/outside.png"), std::nullopt, 0));
    EXPECT_TRUE(cachedAt(root + QStringLiteral("/deck.pdf"), 2, 2000)) << "page 2 at the 2048 tier";
}

} // namespace

} // namespace board_image_cache_tests
