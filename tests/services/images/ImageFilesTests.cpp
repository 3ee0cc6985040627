// SPDX-License-Identifier: GPL-3.0-or-later
#include "../project/ProjectTestSupport.h"
#include "ImageTestSupport.h"

#include "services/images/ImageFiles.h"

#include <QtGui/QColor>
#include <QtGui/QImageWriter>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace image_files_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// qGray weighs the three channels into 0 to 255; below 100 counts as dark. The coordinates must
// lie inside the image, or QImage::pixel has no valid result to give.
bool isDark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 100;
}

TEST(ImageFiles, everyKindReadsItsShownSizeFromTheHeaderAndDecodes)
{
    struct Case {
        const char* file;
        QSize shown;
        bool decodes;
    };
    // The last two files separate the header from the pixels: both report a size yet decode to
    // nothing. At four bytes a pixel, 60000 x 60000 would need 14,400,000,000 bytes.
    const Case cases[] = {
        {"small.png", {30, 20}, true},     {"small.gif", {16, 12}, true},
        {"small.bmp", {24, 18}, true},     {"small.tiff", {28, 14}, true},
        {"small.webp", {32, 24}, true},    {"small.heic", {64, 48}, true},
        {"oriented.jpg", {20, 40}, true},  // stored 40 x 20, turned by its orientation tag
        {"truncated.png", {120, 90}, false}, {"huge-header.png", {60000, 60000}, false},
    };
    for (const Case& c : cases) {
        const QString path = picture(c.file);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        // The bytes go through the overloads that read from memory, which must agree with those
        // that take a path.
        const QByteArray bytes = file.readAll();
        // headerSize returns an optional, so an unreadable header fails this comparison as well.
        EXPECT_EQ(ImageFiles::headerSize(path), c.shown) << c.file;
        EXPECT_EQ(ImageFiles::headerSize(bytes), c.shown) << c.file << " from memory";
        const QImage decoded = ImageFiles::decode(path);
        EXPECT_EQ(!decoded.isNull(), c.decodes) << c.file;
        EXPECT_EQ(!ImageFiles::decode(bytes).isNull(), c.decodes) << c.file << " from memory";
        if (c.decodes) {
            EXPECT_EQ(decoded.size(), c.shown) << c.file;
            // Every fixture is dark on its stored left half.
            if (QByteArray(c.file) == "oriented.jpg") {
                // The dark left half of the stored 40 x 20 picture ends up on top after the turn,
                // so the samples are taken near the top and the bottom instead of left and right.
                EXPECT_TRUE(isDark(decoded, 10, 5));
                EXPECT_FALSE(isDark(decoded, 10, 35));
            } else {
                EXPECT_TRUE(isDark(decoded, 2, c.shown.height() / 2)) << c.file;
                EXPECT_FALSE(isDark(decoded, c.shown.width() - 3, c.shown.height() / 2)) << c.file;
            }
        }
    }
}

TEST(ImageFiles, contentDecidesNotTheNameAndOnlyRegularFilesAreRead)
{
    TempTree tree;
    QFile jpeg(picture("oriented.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    // JPEG bytes under a PNG name: reading by extension would fail, reading by content gives the
    // turned 20 x 40.
    tree.write(QStringLiteral("misnamed.png"), jpeg.readAll());
    tree.write(QStringLiteral("text.png"), "not a picture at all");
    tree.write(QStringLiteral("empty.jpg"), "");
    // Opening a pipe that nobody writes to blocks a plain reader, so the file type has to be
    // checked before opening or the test would hang.
    tree.fifo(QStringLiteral("pipe.png"));
    tree.mkdir(QStringLiteral("folder.png"));

    EXPECT_EQ(ImageFiles::headerSize(tree.path(QStringLiteral("misnamed.png"))), QSize(20, 40));
    EXPECT_EQ(ImageFiles::decode(tree.path(QStringLiteral("misnamed.png"))).size(), QSize(20, 40));
    // "missing.png" is never created; it stands beside the unreadable, empty and irregular entries
    // because all must give the same empty answers.
    for (const char* name : {"text.png", "empty.jpg", "pipe.png", "folder.png", "missing.png"}) {
        const QString path = tree.path(QString::fromUtf8(name));
        EXPECT_FALSE(ImageFiles::headerSize(path)) << name;
        EXPECT_TRUE(ImageFiles::decode(path).isNull()) << name;
    }
}

TEST(ImageFiles, largePicturesDecodeScaledWithinTheLimitOrNotAtAll)
{
    TempTree tree;
    // 9000 x 8000 would take 288,000,000 bytes decoded: over the limit.
    QImage big(9000, 8000, QImage::Format_RGB32);
    big.fill(QColor(40, 90, 160));
    const QString jpeg = tree.path(QStringLiteral("big.jpg"));
    QImageWriter writer(jpeg, "jpeg");
    writer.setQuality(40);
    ASSERT_TRUE(writer.write(big));
    // Frees the 288,000,000 bytes of the source before the decodes below allocate their own.
    big = QImage();

    const QImage whole = ImageFiles::decode(jpeg);
    ASSERT_FALSE(whole.isNull());
    EXPECT_LE(ImageFiles::byteCount(whole), ImageFiles::decodeLimit);
    // Halving both sides quarters the memory: 4500 * 4000 * 4 = 72,000,000 bytes.
    EXPECT_EQ(whole.size(), QSize(4500, 4000)) << "halved while decoding";
    EXPECT_EQ(ImageFiles::headerSize(jpeg), QSize(9000, 8000)) << "the header keeps the full size";

    const QImage bounded = ImageFiles::decode(jpeg, 3000);
    // The bound applies to the longer side: 9000 becomes 3000, and 8000 / 3 = 2666.7 rounds to
    // 2667.
    EXPECT_EQ(bounded.size(), QSize(3000, 2667));
    EXPECT_EQ(ImageFiles::decode(picture("small.png"), 3000).size(), QSize(30, 20)) << "never enlarged";
    // A format that can't decode scaled would have to allocate it whole: refused.
    EXPECT_TRUE(ImageFiles::decode(picture("huge-header.png")).isNull());
    EXPECT_EQ(ImageFiles::decode(picture("small.heic"), 32).size(), QSize(32, 24));
}

TEST(ImageFiles, extensionsNameTheKinds)
{
    struct Case {
        const char* path;
        bool image;
        bool pdf;
    };
    // Case is ignored and only the last extension counts, so "l.pdf.png" is an image. A bare "png"
    // has no extension, and in "dir.png/file" the dot belongs to the folder.
    const Case cases[] = {
        {"/a/b.png", true, false},  {"b.JPG", true, false},   {"c.jpeg", true, false}, {"d.Gif", true, false},
        {"e.heic", true, false},    {"f.webp", true, false},  {"g.tiff", true, false}, {"h.tif", true, false},
        {"i.bmp", true, false},     {"j.PDF", false, true},   {"k.svg", false, false}, {"png", false, false},
        {"dir.png/file", false, false}, {"l.pdf.png", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageFiles::isImageFile(QString::fromUtf8(c.path)), c.image) << c.path;
        EXPECT_EQ(ImageFiles::isPDF(QString::fromUtf8(c.path)), c.pdf) << c.path;
    }
    // The nine are the distinct image extensions in the table above, so adding a kind means
    // updating both the count and the table.
    EXPECT_EQ(ImageFiles::imageExtensions().size(), 9);
}

TEST(ImageFiles, placedSizeFitsWithinFourHundredEightyWithoutEnlarging)
{
    struct Case {
        Size picture;
        Size placed;
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // The longer side shrinks to 480 if it exceeds that, sides are rounded, and then each is
    // raised to at least 24. So 960 x 301 is halved to 480 x 150.5 and gives 151, while 481 x 1
    // gives 480 x 24. The minimum wins over the proportions, as 30 x 20 becoming 30 x 24 shows. A
    // zero, negative, NaN or infinite side gives 320 x 240; NaN needs care, since every ordering
    // comparison with it is false.
    const Case cases[] = {
        {{10, 10}, {24, 24}},     {{4000, 3000}, {480, 360}}, {{300, 200}, {300, 200}},
        {{0, 200}, {320, 240}},   {{200, -1}, {320, 240}},    {{481, 1}, {480, 24}},
        {{960, 301}, {480, 151}}, {{1000, 1001}, {480, 480}}, {{480, 479}, {480, 479}},
        {{nan, 10}, {320, 240}},  {{inf, 10}, {320, 240}},    {{30, 20}, {30, 24}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageFiles::placedSize(c.picture), c.placed) << c.picture.width << " x " << c.picture.height;
    }
}

} // namespace

} // namespace image_files_tests
