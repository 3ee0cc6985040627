// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelImages.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "services/images/ImageFiles.h"
#include "services/images/PicturePlacement.h"
#include "services/project/ProjectAssets.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <cmath>

namespace wexly {

namespace {

// Puts pictures on the board as image nodes and stores asset bytes in the project. A project path,
// a file or an image in memory is first turned into a picture or an error; placePicture() then
// shows the error as a notice or adds the node. pasteImage() chooses between a copied file and the
// clipboard's own picture and hands over to the same functions.
std::optional<QUuid> placePicture(BoardModel& model, const Expected<PicturePlacement::Picture, QString>& picture,
                                  Point at)
{
    if (!picture) {
        model.showNotice(picture.error(), true);
        return std::nullopt;
    }
    const Size size = picture->size;
    // The point becomes the centre: a picture of 200 by 100 placed at (300, 300) gets its corner
    // at (200, 250).
    const Rect frame(at.x - size.width * 0.5, at.y - size.height * 0.5, size.width, size.height);
    return addNode(model, NodeKind::image,
                   JSONObject{{QStringLiteral("path"), picture->path}, {QStringLiteral("alt"), picture->name}}, frame,
                   false);
}

// The clipboard's picture: image bytes it carries, decoded within the decode limit, else
// the picture the platform made of it.
QImage clipboardPicture(const QMimeData& data)
{
    for (const QString& format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        // Formats are tried in the order the clipboard lists them, and one that can't be decoded
        // gives way to the next.
        const QImage image = ImageFiles::decode(data.data(format));
        if (!image.isNull())
            return image;
    }
    return data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage();
}

// A point no board file can store places nothing, and nothing is stored for it.
bool storable(Point at) { return std::isfinite(at.x) && std::isfinite(at.y); }

} // namespace

std::optional<QString> storeAsset(BoardModel& model, const QByteArray& bytes, const QString& extension)
{
    const auto stored = ProjectAssets::storeAsset(bytes, extension, model.projectRoot());
    if (!stored) {
        model.showNotice(stored.error().message(), true);
        return std::nullopt;
    }
    return *stored;
}

std::optional<QUuid> addImage(BoardModel& model, const QString& path, Point at, const std::optional<QString>& name)
{
    return placePicture(model, PicturePlacement::inProject(path, model.projectRoot(), name), at);
}

std::optional<QUuid> placeImageFile(BoardModel& model, const QString& file, Point at)
{
    if (!storable(at))
        return std::nullopt;
    return placePicture(model, PicturePlacement::fromFile(file, model.projectRoot()), at);
}

std::optional<QUuid> addImage(BoardModel& model, const QImage& image, Point at)
{
    if (!storable(at))
        return std::nullopt;
    return placePicture(model, PicturePlacement::fromImage(image, model.projectRoot()), at);
}

bool pasteImage(BoardModel& model, const QMimeData& data, Point at)
{
    if (!storable(at))
        return false;
    // The first local image file decides the result. Further files are not placed, and if this one
    // fails, the clipboard's other data is not tried.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile() && ImageFiles::isImageFile(url.toLocalFile()))
            return placeImageFile(model, url.toLocalFile(), at).has_value();
    // Must follow the loop above, because Qt also reports text for data that carries URLs, and
    // copied image files would be turned down here. False leaves a paste with text to the caller,
    // even if a picture came with it.
    if (data.hasText())
        return false;
    const QImage image = clipboardPicture(data);
    if (image.isNull())
        return false;
    return addImage(model, image, at).has_value();
}

} // namespace wexly
