// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures on the board: an image node names a picture file inside the project; pictures
// from outside (dropped files, pasted bitmaps) are stored in the asset folder first. Each
// placement is one step of the person's history and selects the new node.

#include "domain/core/Geometry.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

class QImage;
class QMimeData;

namespace wexly {

class BoardModel;

// Stores the bytes in the asset folder under their digest; the project-relative path, or
// none after the notice "画像を保存できませんでした".
std::optional<QString> storeAsset(BoardModel& model, const QByteArray& bytes, const QString& extension);

// A picture already inside the project, centred on the point; `name` becomes its "alt".
std::optional<QUuid> addImage(BoardModel& model, const QString& path, Point at,
                              const std::optional<QString>& name = std::nullopt);
// A picture file: referenced where it lies inside the project, else copied in first.
std::optional<QUuid> placeImageFile(BoardModel& model, const QString& file, Point at);
// A picture held in memory, stored as a PNG asset.
std::optional<QUuid> addImage(BoardModel& model, const QImage& image, Point at);
// The first picture file among the clipboard's file URLs; else, unless the clipboard holds
// text, its picture. Whether an image node was made.
bool pasteImage(BoardModel& model, const QMimeData& data, Point at);

} // namespace wexly
