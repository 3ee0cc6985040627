// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempProjectSupport.h"

#include "models/board/BoardModelClipboard.h"
#include "models/board/BoardModelImages.h"
#include "services/images/ImageFiles.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_images_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Sixteen lowercase hex digits and nothing else may stand between the folder and ".png". The
// anchors make the pattern cover the whole path, so a longer name or a deeper folder fails.
const QRegularExpression digestName(QStringLiteral("^\\.tessary/assets/[0-9a-f]{16}\\.png$"));

// Builds what a file manager would put on the clipboard. Text is set only when there is some, so a
// case that passes none carries no text entry of its own. The caller owns the result.
std::unique_ptr<QMimeData> withUrls(const QStringList& files, const QString& text = {})
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& f : files)
        urls.append(QUrl::fromLocalFile(f));
    data->setUrls(urls);
    if (!text.isEmpty())
        data->setText(text);
    return data;
}

// Encodes in memory, so a case can offer raw "image/png" bytes without a file. The buffer writes
// straight into `out` and has to be open for writing before `save` gets it.
QByteArray png(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Every pixel is white, so two of these differ by their size alone. The tests read only sizes and
// encoded bytes from them, never colours.
QImage halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// All cases run against one project, so nodes and assets pile up in case order. The checks after
// the loop index the nodes by that order: 0 is the inside picture, 1 the outside one, 2 the link.
// A new case belongs at the end, and the asset count then has to follow.
TEST(BoardModelImages, PicturesAreReferencedInsideAndStoredOnceFromOutside)
{
    struct Case {
        const char* name;
        QString file;     // below the root when relative
        QString alt;
        Size size;
        // True when the node's path has to point at a stored asset, false when it keeps naming the
        // project's own file.
        bool copied;
    };
    TempProject p;
    TempProject::copy(picture("small.png"), p.inRoot(QStringLiteral("pics/small.png")));
    TempProject::copy(picture("oriented.jpg"), p.inOutside(QStringLiteral("turned.jpg")));
    TempProject::copy(picture("small.webp"), p.inOutside(QStringLiteral("noext")));
    // Inside by its text, outside through a link: copied in like an outside file.
    ASSERT_TRUE(QFile::link(p.inOutside(QStringLiteral("turned.jpg")), p.inRoot(QStringLiteral("link.jpg"))));
    const QList<Case> cases{
        // Placed sizes: 30 x 20 is never enlarged but each side is at least 24; the board then
        // holds every node at 40 x 32 at least, from the same top-left corner.
        {"inside", p.inRoot(QStringLiteral("pics/small.png")), QStringLiteral("small"), {30, 24}, false},
        // 40 x 20 stored, shown turned: 20 x 40.
        {"outside", p.inOutside(QStringLiteral("turned.jpg")), QStringLiteral("turned"), {24, 40}, true},
        {"link out", p.inRoot(QStringLiteral("link.jpg")), QStringLiteral("link"), {24, 40}, true},
        {"HEIC", picture("small.heic"), QStringLiteral("small"), {64, 48}, true},
    };
    for (const Case& c : cases) {
        const std::optional<QUuid> made = placeImageFile(*p.model, c.file, Point{200, 100});
        // The notice is printed on failure because a refused placement reports its reason there.
        ASSERT_TRUE(made) << c.name << " " << p.model->notice().value_or(QString()).toStdString();
        const BoardNode& n = *p.model->board().node(*made);
        EXPECT_EQ(n.kind, NodeKind::image) << c.name;
        EXPECT_EQ(n.stringProp(u"alt"), c.alt) << c.name;
        // The corner comes from the placed size, before the board's minimum applies. For 30 x 24
        // around (200, 100) it is (185, 88), and the frame then grows to 40 x 32 from there. The
        // node is therefore a little off centre, and computing the corner from the grown size
        // would give (180, 84) instead.
        EXPECT_EQ(n.frame, Rect(200 - c.size.width / 2, 100 - c.size.height / 2, std::max(c.size.width, 40.0),
                                std::max(c.size.height, 32.0)))
            << c.name;
        EXPECT_EQ(n.path().startsWith(QStringLiteral(".tessary/assets/")), c.copied) << c.name;
        // Each placement replaces the selection with the new node, though earlier nodes are still
        // on the board.
        EXPECT_EQ(p.model->selection(), QList<QUuid>{*made}) << c.name;
        EXPECT_EQ(p.summaries().last(), QStringLiteral("画像を置く")) << c.name;
    }
    EXPECT_EQ(p.model->board().nodes.first().path(), QStringLiteral("pics/small.png"));
    // The turned JPEG placed twice (once through the link) is one asset.
    EXPECT_EQ(p.model->board().nodes.at(1).path(), p.model->board().nodes.at(2).path());
    // The turned JPEG and the HEIC picture. The inside PNG is referenced where it lies and adds no
    // asset.
    EXPECT_EQ(p.assets().size(), 2);
    EXPECT_TRUE(p.model->board().nodes.at(1).path().endsWith(QStringLiteral(".jpg")));

    // A path already in the project, with and without a name.
    ASSERT_TRUE(addImage(*p.model, QStringLiteral("pics/small.png"), Point{0, 0}, QStringLiteral("図")));
    EXPECT_EQ(p.last()->stringProp(u"alt"), QStringLiteral("図"));
    // A path that climbs out of the project is refused with the same notice as an unreadable
    // picture.
    EXPECT_FALSE(addImage(*p.model, QStringLiteral("../x.png"), Point{0, 0}));
    EXPECT_EQ(p.model->notice(), QStringLiteral("画像を読めませんでした"));
}

TEST(BoardModelImages, UnreadablePicturesAndUnwritableAssetsMakeNoNode)
{
    TempProject p;
    // A named pipe with a picture's name. Opening one for reading normally blocks until a writer
    // appears, and there is none here, so code that simply opened the path would hang the test
    // rather than fail it.
    const QString fifo = p.inOutside(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each entry fails in its own way: data cut short, a header that claims a huge picture,
    // something that is no regular file, four bytes that only start a GIF signature, and a path
    // with nothing behind it.
    for (const QString& file : {picture("truncated.png"), picture("huge-header.png"), fifo,
                                TempProject::write(p.inOutside(QStringLiteral("x.gif")), "GIF8"),
                                p.inOutside(QStringLiteral("missing.png"))}) {
        EXPECT_FALSE(placeImageFile(*p.model, file, Point{0, 0})) << file.toStdString();
        EXPECT_EQ(p.model->notice(), QStringLiteral("画像を読めませんでした")) << file.toStdString();
    }
    // A null image takes the overload for pictures in memory and must be refused before a node is
    // made.
    EXPECT_FALSE(addImage(*p.model, QImage(), Point{0, 0}));
    EXPECT_TRUE(p.model->board().nodes.isEmpty());

    // An asset folder that can't be made (a file holds its name).
    TempProject q;
    // An empty file takes the place of the folder, so creating the folder fails whatever rights
    // the test runs with.
    TempProject::write(q.inRoot(QStringLiteral(".tessary/assets")), "");
    // The fixture is readable and lies outside the project, so it has to be copied in. That is the
    // step that fails, which is why the notice speaks of saving and not of reading.
    EXPECT_FALSE(placeImageFile(*q.model, picture("small.gif"), Point{0, 0}));
    EXPECT_EQ(q.model->notice(), QStringLiteral("画像を保存できませんでした"));
    EXPECT_EQ(storeAsset(*q.model, "bytes", QStringLiteral("png")), std::nullopt);
    EXPECT_TRUE(q.model->board().nodes.isEmpty());
}

// `storeAsset` takes bytes as they are: "abc" is no picture and is stored all the same. The name
// is the first 16 hex digits of the digest plus the suffix, and an empty suffix becomes "png".
TEST(BoardModelImages, StoredAssetsAreNamedByTheirDigest)
{
    TempProject p;
    // The SHA-256 of "abc" begins ba7816bf8f01cfea.
    EXPECT_EQ(storeAsset(*p.model, "abc", QString()), QStringLiteral(".tessary/assets/ba7816bf8f01cfea.png"));
    // The suffix is part of the name but not of the digest, so the same bytes under "gif" give a
    // second file beside the first.
    EXPECT_EQ(storeAsset(*p.model, "abc", QStringLiteral("gif")), QStringLiteral(".tessary/assets/ba7816bf8f01cfea.gif"));
    // An existing name is left as it is.
    EXPECT_EQ(storeAsset(*p.model, "abc", QString()), QStringLiteral(".tessary/assets/ba7816bf8f01cfea.png"));
    QFile stored(p.inRoot(QStringLiteral(".tessary/assets/ba7816bf8f01cfea.png")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("abc"));
}

TEST(BoardModelImages, PastingPictures)
{
    struct Case {
        const char* name;
        // A function rather than ready data, since some cases first write a file into the project
        // that the loop makes for them.
        std::function<std::unique_ptr<QMimeData>(TempProject&)> data;
        bool pasted;
        // Left empty, the node's size is not checked; the same holds for the suffix below.
        std::optional<Size> size;      // of the node
        std::optional<QString> suffix; // of the stored picture
    };
    // URLs are searched in order for the first picture: with a.txt, small.tiff and small.gif the
    // text file is passed over, the TIFF is placed and the GIF ignored. Bitmaps are shrunk to 480
    // on the longer side, so 600 x 300 is scaled by 0.8 to 480 x 240, and 4000 x 3000 by 0.12 to
    // 480 x 360.
    const QList<Case> cases{
        {"picture URL and text",
         [](TempProject&) { return withUrls({picture("small.bmp")}, QStringLiteral("名前")); }, true, {}, QStringLiteral(".bmp")},
        {"first picture URL only",
         [](TempProject& p) {
             return withUrls({TempProject::write(p.inOutside(QStringLiteral("a.txt")), "a"), picture("small.tiff"),
                              picture("small.gif")});
         },
         true, {}, QStringLiteral(".tiff")},
        {"only text", [](TempProject&) { return withUrls({}, QStringLiteral("文字")); }, false, {}, {}},
        {"other file and text",
         [](TempProject& p) {
             // `pasteImage` declines a file that is no picture even though text comes with it, and
             // returns false with the board untouched.
             return withUrls({TempProject::write(p.inOutside(QStringLiteral("a.txt")), "a")}, QStringLiteral("文字"));
         },
         false, {}, {}},
        {"PNG bytes",
         [](TempProject&) {
             auto d = std::make_unique<QMimeData>();
             d->setData(QStringLiteral("image/png"), png(halves(600, 300)));
             return d;
         },
         true, Size{480, 240}, QStringLiteral(".png")},
        {"picture object",
         [](TempProject&) {
             auto d = std::make_unique<QMimeData>();
             d->setImageData(halves(4000, 3000));
             return d;
         },
         true, Size{480, 360}, QStringLiteral(".png")},
        {"bytes that are no picture",
         [](TempProject&) {
             auto d = std::make_unique<QMimeData>();
             d->setData(QStringLiteral("image/png"), "not a picture");
             return d;
         },
         false, {}, {}},
    };
    for (const Case& c : cases) {
        TempProject p;
        const auto data = c.data(p);
        EXPECT_EQ(pasteImage(*p.model, *data, Point{0, 0}), c.pasted) << c.name;
        // Has to stop the test on a mismatch, because the checks below read the last node. The two
        // URL cases also show here that one paste makes one node, however many pictures are
        // offered.
        ASSERT_EQ(p.model->board().nodes.size(), c.pasted ? 1 : 0) << c.name;
        if (c.size) {
            EXPECT_EQ(p.last()->frame.size, *c.size) << c.name;
        }
        if (c.suffix) {
            EXPECT_TRUE(p.last()->path().endsWith(*c.suffix)) << c.name;
        }
    }

    // A pasted bitmap is stored as PNG under its digest, which is also its name.
    TempProject p;
    auto d = std::make_unique<QMimeData>();
    d->setImageData(halves(10, 10));
    ASSERT_TRUE(pasteImage(*p.model, *d, Point{0, 0}));
    const QString path = p.last()->path();
    EXPECT_TRUE(digestName.match(path).hasMatch()) << path.toStdString();
    // The last path segment cut to 16 characters is the digest without its suffix:
    // "ba7816bf8f01cfea.png" would give "ba7816bf8f01cfea".
    EXPECT_EQ(p.last()->stringProp(u"alt"), path.section(u'/', -1).left(16));
}

// The steps build on one another: the first paste leaves two nodes, the second adds the image that
// is then copied, and the two-node selection reuses the first node.
TEST(BoardModelImages, PasteHandsFilesToTheDropAndPicturesToTheImageOperations)
{
    TempProject p;
    // Files: every URL, as one drop.
    p.model->select(QList<QUuid>{});
    // The same kind of data that `pasteImage` would take a single picture from. `paste` turns both
    // URLs into nodes and makes none for the text. The mime data is a temporary and is gone when
    // the statement ends.
    paste(*p.model, *withUrls({picture("small.png"), TempProject::write(p.inOutside(QStringLiteral("a.txt")), "a")},
                             QStringLiteral("文字")),
          Point{0, 0});
    ASSERT_EQ(p.model->board().nodes.size(), 2);
    EXPECT_EQ(p.model->board().nodes.first().kind, NodeKind::image);
    EXPECT_EQ(p.model->board().nodes.last().kind, NodeKind::fileCard);
    EXPECT_EQ(p.summaries().last(), QStringLiteral("2 件を置く"));

    // A picture without text.
    auto data = std::make_unique<QMimeData>();
    data->setImageData(halves(50, 40));
    paste(*p.model, *data, Point{0, 0});
    ASSERT_EQ(p.model->board().nodes.size(), 3);
    EXPECT_EQ(p.last()->kind, NodeKind::image);
    // 50 x 40 lies between the board's minimum of 40 x 32 and the 480 limit, so the size is kept.
    EXPECT_EQ(p.last()->frame.size, (Size{50, 40}));

    // Copying that one image offers its picture; two nodes offer none.
    const QUuid image = p.last()->id;
    p.model->select(QList<QUuid>{image});
    // `copiedMimeData` returns a plain pointer that the caller has to own; the `reset` further
    // down frees this first result.
    std::unique_ptr<QMimeData> copied(copiedMimeData(*p.model));
    ASSERT_TRUE(copied && copied->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(copied->imageData()).size(), QSize(50, 40));
    // Both nodes are images, so it is the number of selected nodes that withholds the picture, not
    // their kind.
    p.model->select(QList<QUuid>{image, p.model->board().nodes.first().id});
    copied.reset(copiedMimeData(*p.model));
    ASSERT_TRUE(copied);
    EXPECT_FALSE(copied->hasImage());

    // The system clipboard receives it too.
    p.model->select(QList<QUuid>{image});
    copySelection(*p.model);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

} // namespace board_model_images_tests
