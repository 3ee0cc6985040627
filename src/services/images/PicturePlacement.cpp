// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/PicturePlacement.h"

#include "services/images/BoardImageCache.h"
#include "services/images/ImageFiles.h"
#include "services/project/ProjectAssets.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

namespace wexly::PicturePlacement {

namespace {

// The last piece of the path without its extension.
QString displayName(const QString& path)
{
    // "photos/cat.final.png" gives "cat.final". A name whose only dot comes first or last, such as
    // ".png" or "cat.", is kept whole, so the result isn't empty or cut at a meaningless dot.
    const QString last = path.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot > 0 && dot < last.size() - 1 ? last.left(dot) : last;
}

} // namespace

Expected<Picture, QString> inProject(const QString& relativePath, const QString& root,
                                     const std::optional<QString>& name)
{
    const std::optional<QString> file = ProjectPaths::contained(relativePath, root);
    // The header is read first, so a file without a readable size is turned away before any
    // decoding. `size` is set only when `file` is, which makes the dereference in the next
    // condition valid.
    const std::optional<QSize> size = file ? ImageFiles::headerSize(*file) : std::nullopt;
    if (!size || BoardImageCache::preview(*file).isNull())
        return unexpected(ImageFiles::unreadableNotice());
    return Picture{relativePath, name.value_or(displayName(relativePath)),
                   ImageFiles::placedSize(Size{double(size->width()), double(size->height())})};
}

// Both routes end in inProject, so a stored copy passes the same header and decoding checks as a
// picture already in the project.
Expected<Picture, QString> fromFile(const QString& file, const QString& root)
{
    if (const std::optional<QString> relative = ProjectAssets::relativeInsideProject(file, root);
        relative && ProjectPaths::contained(*relative, root))
        return inProject(*relative, root);
    const std::optional<QByteArray> bytes = SafeFile::readRegular(file);
    if (!bytes)
        return unexpected(ImageFiles::unreadableNotice());
    const auto stored = ProjectAssets::storeAsset(*bytes, QFileInfo(file).suffix().toLower(), root);
    if (!stored)
        return unexpected(stored.error().message());
    // The name is taken from the file the caller gave, because the stored path need not carry it.
    return inProject(*stored, root, displayName(file));
}

Expected<Picture, QString> fromImage(const QImage& image, const QString& root)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The null test comes first, so the writer is given only an image with pixels. The buffer
    // writes straight into `png`, which must outlive it.
    if (image.isNull() || !QImageWriter(&buffer, "png").write(image))
        return unexpected(ImageFiles::unreadableNotice());
    const auto stored = ProjectAssets::storeAsset(png, QStringLiteral("png"), root);
    if (!stored)
        return unexpected(stored.error().message());
    // There is no source file to name the picture after, so its name comes from the stored path.
    return inProject(*stored, root);
}

} // namespace wexly::PicturePlacement
