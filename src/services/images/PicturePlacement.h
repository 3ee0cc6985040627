// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"

#include <QtCore/QString>

#include <optional>

class QImage;

// What a new image node needs for a picture: its project-relative path, its display name and
// its placed size. The size comes from the picture's header; the picture is also decoded at
// the size its node view loads (so that a file that doesn't decode is refused, and the view
// finds it cached). Errors are the notices to show. Main thread (it fills the board image
// cache).
namespace wexly::PicturePlacement {

struct Picture {
    QString path; // project-relative
    QString name; // "alt"
    Size size;    // placed size

    friend bool operator==(const Picture&, const Picture&) = default;
};

// A picture inside the project; `name`, else the path's last piece without its extension.
Expected<Picture, QString> inProject(const QString& relativePath, const QString& root,
                                     const std::optional<QString>& name = std::nullopt);
// A picture file: used where it lies when it is inside the project (and the project's
// containment admits it), else read and stored as an asset first.
Expected<Picture, QString> fromFile(const QString& file, const QString& root);
// A picture held in memory, stored as a PNG asset.
Expected<Picture, QString> fromImage(const QImage& image, const QString& root);

} // namespace wexly::PicturePlacement
