// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <optional>

// Picture files: kinds by extension, the size a header declares, and decoding that never
// allocates more than a fixed amount. Only regular files are read (a FIFO or device under a
// picture's name is refused at once). Safe on any thread.
namespace wexly::ImageFiles {

// The most bytes one decoded picture may take.
inline constexpr qint64 decodeLimit = qint64(256) << 20;

inline QString unreadableNotice() { return QStringLiteral("画像を読めませんでした"); }

// png, jpg, jpeg, gif, heic, webp, tiff, tif, bmp.
const QStringList& imageExtensions();
// The lower-cased extension of the path is a picture's / "pdf".
bool isImageFile(const QString& path);
bool isPDF(const QString& path);

// The pixel size as shown (orientation applied), read from the header without decoding;
// nothing when the file is not a readable picture.
std::optional<QSize> headerSize(const QString& path);
std::optional<QSize> headerSize(const QByteArray& bytes);

// The picture as shown, its longer side at most `maxPixels` when given (never enlarged). A
// picture that would take more than decodeLimit is decoded scaled down to fit where the
// format decodes scaled; otherwise, and for anything unreadable, a null image.
QImage decode(const QString& path, std::optional<int> maxPixels = std::nullopt);
QImage decode(const QByteArray& bytes, std::optional<int> maxPixels = std::nullopt);

// The size a newly placed picture of this size (one pixel a point) gets: at most 480 on its
// longer side, never enlarged, whole points of at least 24; 320 x 240 for an empty size.
Size placedSize(Size picture);

// The bytes a decoded picture holds.
qint64 byteCount(const QImage& image);

} // namespace wexly::ImageFiles
