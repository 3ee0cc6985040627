// SPDX-License-Identifier: GPL-3.0-or-later
#include "../project/ProjectTestSupport.h"
#include "ImageTestSupport.h"

#include "services/images/BoardImageCache.h"
#include "services/images/PDFPages.h"
#include "services/images/PicturePlacement.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtPdf/QPdfDocument>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace picture_placement_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// A fixture that cannot be opened gives empty bytes and no failure here; the test using it fails
// later, at its own checks.
QByteArray fixtureBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first 16 hex digits of the SHA-256, that is 8 of its 32 bytes. The tests add the folder and
// the suffix to get the path an asset must have, so this has to match the naming used when files
// are stored.
QString digestName(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// A project folder with a picture inside, pictures outside, and a link leading out.
struct Project {
    TempTree tree;
    QString root;
    Project()
    {
        tree.write(QStringLiteral("project/art/photo.v2.jpg"), fixtureBytes(picture("oriented.jpg")));
        tree.write(QStringLiteral("outside/small.png"), fixtureBytes(picture("small.png")));
        tree.write(QStringLiteral("outside/truncated.png"), fixtureBytes(picture("truncated.png")));
        tree.write(QStringLiteral("outside/deck.pdf"), fixtureBytes(pdf("letter-landscape.pdf")));
        tree.write(QStringLiteral("outside/broken.pdf"), fixtureBytes(pdf("broken.pdf")));
        // Through this link a path can begin with the project's folder and still end outside it,
        // as "project/linked/small.png" does.
        tree.link(QStringLiteral("project/linked"), tree.path(QStringLiteral("outside")));
        root = tree.path(QStringLiteral("project"));
    }
    QStringList assets() const
    {
        // Hidden files are listed too, so a stray dot file would change the counts. A folder that
        // does not exist gives an empty list, which is how a test sees that nothing was stored.
        return QDir(root + QStringLiteral("/.tessary/assets")).entryList(QDir::Files | QDir::Hidden);
    }
};

TEST(PicturePlacement, aPictureInsideTheProjectIsReferencedWhereItLies)
{
    Project p;
    const auto picture = PicturePlacement::fromFile(p.root + QStringLiteral("/art/photo.v2.jpg"), p.root);
    ASSERT_TRUE(picture);
    // The path is relative to the project, and only the last suffix leaves the name:
    // "photo.v2.jpg" becomes "photo.v2".
    EXPECT_EQ(*picture, (PicturePlacement::Picture{QStringLiteral("art/photo.v2.jpg"), QStringLiteral("photo.v2"), {24, 40}}));
    EXPECT_TRUE(p.assets().isEmpty());
    // Decoded as its view will ask for it.
    const QString file = p.root + QStringLiteral("/art/photo.v2.jpg");
    // Nothing in this test decodes the picture itself, so an image found in the cache was put
    // there by the placement above.
    EXPECT_FALSE(BoardImageCache::cachedNearest(file, std::nullopt, BoardImageCache::modificationDate(file), 200).isNull());

    // A name passed in takes the place of the one made from the file.
    const auto named = PicturePlacement::inProject(QStringLiteral("art/photo.v2.jpg"), p.root, QStringLiteral("Cover"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, QStringLiteral("Cover"));
    // In turn: climbing out with "..", leaving through the link, an absolute path, and a file that
    // is not there. The first two name a picture that exists, so they are refused for where it
    // lies. All four give the same notice.
    for (const char* path : {"../outside/small.png", "linked/small.png", "/etc/hosts", "art/missing.png"}) {
        const auto refused = PicturePlacement::inProject(QString::fromUtf8(path), p.root);
        ASSERT_FALSE(refused) << path;
        EXPECT_EQ(refused.error(), QStringLiteral("画像を読めませんでした"));
    }
}

TEST(PicturePlacement, anOutsidePictureIsStoredOnceAndNamedAfterItsFile)
{
    Project p;
    const QString expected = QStringLiteral(".tessary/assets/") + digestName(fixtureBytes(picture("small.png")))
        + QStringLiteral(".png");
    // Both paths reach the same bytes, and the asset is named by their digest, so the second
    // placement must arrive at the first one's file instead of adding another.
    for (const QString& file : {p.tree.path(QStringLiteral("outside/small.png")), p.root + QStringLiteral("/linked/small.png")}) {
        const auto placed = PicturePlacement::fromFile(file, p.root);
        ASSERT_TRUE(placed) << file.toStdString();
        EXPECT_EQ(*placed, (PicturePlacement::Picture{expected, QStringLiteral("small"), {30, 24}}));
    }
    EXPECT_EQ(p.assets().size(), 1) << "a link leading out counts as outside: copied, once";

    // This file exists but its data is cut short; the one after it does not exist. Both read as
    // the same notice.
    const auto unreadable = PicturePlacement::fromFile(p.tree.path(QStringLiteral("outside/truncated.png")), p.root);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(), QStringLiteral("画像を読めませんでした"));
    const auto missing = PicturePlacement::fromFile(p.tree.path(QStringLiteral("outside/none.png")), p.root);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), QStringLiteral("画像を読めませんでした"));
}

TEST(PicturePlacement, aPictureInMemoryBecomesAPNGAssetNamedByItsDigest)
{
    Project p;
    QImage image(64, 20, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    const auto placed = PicturePlacement::fromImage(image, p.root);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->path.startsWith(QStringLiteral(".tessary/assets/")));
    EXPECT_TRUE(placed->path.endsWith(QStringLiteral(".png")));
    // A picture in memory has no file name to take over, so its name is the 16 digits of the
    // digest, which the path contains as well.
    EXPECT_EQ(placed->name.size(), 16);
    EXPECT_TRUE(placed->path.contains(placed->name));
    // The height of 20 comes back as 24 while the width stays 64, so the placed size can differ
    // from the image's own.
    EXPECT_EQ(placed->size, (Size{64, 24}));
    // A null image is refused before there is anything to store.
    EXPECT_FALSE(PicturePlacement::fromImage(QImage(), p.root));

    // Storing refused: the save notice.
    TempTree other;
    // The link's target is a real folder, so the link is not a dangling one.
    QTemporaryDir outside;
    other.link(QStringLiteral("project/.tessary"), outside.path());
    const auto refused = PicturePlacement::fromImage(image, other.path(QStringLiteral("project")));
    ASSERT_FALSE(refused);
    // The image is the one placed successfully above; only the project differs, and the notice
    // speaks of saving, not of reading.
    EXPECT_EQ(refused.error(), QStringLiteral("画像を保存できませんでした"));
}

TEST(PDFPages, openUsesProjectFilesWhereTheyLieAndStoresOthersOnce)
{
    Project p;
    p.tree.write(QStringLiteral("project/docs/inside.pdf"), fixtureBytes(pdf("a4-portrait.pdf")));
    const auto inside = PDFPages::open(p.root + QStringLiteral("/docs/inside.pdf"), p.root);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->path, QStringLiteral("docs/inside.pdf"));
    // The page count can be read as soon as open returns, with no wait for loading.
    EXPECT_EQ(inside->document->pageCount(), 2);

    const QString stored = QStringLiteral(".tessary/assets/") + digestName(fixtureBytes(pdf("letter-landscape.pdf")))
        + QStringLiteral(".pdf");
    // As with pictures, the direct path and the one through the link must give one stored copy,
    // named by the digest of the PDF's bytes.
    for (const QString& file : {p.tree.path(QStringLiteral("outside/deck.pdf")), p.root + QStringLiteral("/linked/deck.pdf")}) {
        const auto outside = PDFPages::open(file, p.root);
        ASSERT_TRUE(outside) << file.toStdString();
        EXPECT_EQ(outside->path, stored);
        EXPECT_EQ(outside->document->pageCount(), 3);
    }
    // One file after three opens: the PDF inside the project was not copied, and the outside one
    // was copied once.
    EXPECT_EQ(p.assets().size(), 1);

    // A damaged PDF, a missing file and a readable file of another kind all give the same notice.
    for (const QString& file : {p.tree.path(QStringLiteral("outside/broken.pdf")), p.tree.path(QStringLiteral("outside/none.pdf")),
                                p.tree.path(QStringLiteral("outside/small.png"))}) {
        const auto refused = PDFPages::open(file, p.root);
        ASSERT_FALSE(refused) << file.toStdString();
        EXPECT_EQ(refused.error(), QStringLiteral("PDF を読めませんでした"));
    }
}

TEST(PDFPages, anAgentsPathMustStayInsideAndVisible)
{
    Project p;
    // One letter is no PDF, yet this path is accepted below: the check judges the path and leaves
    // the contents to whoever opens the file.
    p.tree.write(QStringLiteral("project/docs/a.pdf"), "x");
    p.tree.write(QStringLiteral("project/secret/b.pdf"), "x");
    const QStringList excluded{QStringLiteral("secret/")};
    // An accepted path comes back absolute, under the project's root.
    EXPECT_EQ(PDFPages::importable(QStringLiteral("docs/a.pdf"), p.root, excluded), p.root + QStringLiteral("/docs/a.pdf"));
    // The first three name files that exist, so they are refused for being excluded or outside.
    // The ".git" path is refused although the excluded list does not name it.
    for (const char* path : {"secret/b.pdf", "../outside/deck.pdf", "linked/deck.pdf", "/etc/passwd", ".git/a.pdf"})
        EXPECT_FALSE(PDFPages::importable(QString::fromUtf8(path), p.root, excluded)) << path;
}

} // namespace

} // namespace picture_placement_tests
