// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace wexly {

// One dragged thing as a drop delivers it. `received` files are copies the drop made of
// content handed over as data; they live in the private drop folder until discarded.
struct DroppedItem {
    enum class Kind { text, file, received, web };

    Kind kind = Kind::text;
    QString text; // text
    QString path; // file and received: an absolute path
    QUrl url;     // web

    static DroppedItem fromText(const QString& text) { return {Kind::text, text, {}, {}}; }
    static DroppedItem fromFile(const QString& path) { return {Kind::file, {}, path, {}}; }
    static DroppedItem fromReceived(const QString& path) { return {Kind::received, {}, path, {}}; }
    static DroppedItem fromWeb(const QUrl& url) { return {Kind::web, {}, {}, url}; }

    // A database record row dragged out of a database view: text beginning "tsry-db:".
    bool isDatabaseRow() const;

    // The file the item stands for: the path of a file or received item; for text, the text
    // as a path (non-empty, under 1024 UTF-8 bytes, no line feed): absolute when it begins
    // with "/", else below the root and only when the project's containment admits it (no
    // "..", no link leading out); only when something exists there.
    std::optional<QString> fileURL(const QString& root) const;

    // The private drop folder "WexlyDrops" (0700, ours, not a link) in the runtime folder, or
    // in the cache folder when there is none; nothing when it can't be made safely.
    static std::optional<QString> temporaryFolder();

    // Keeps content handed over as data: a new folder named by a fresh UUID in the drop folder,
    // holding the bytes under the readable form of `name`.
    static Expected<DroppedItem, QString> keep(const QByteArray& bytes, const QString& name);
    // The name a kept copy gets: the name, unless it begins with "." ("dropped." plus its
    // extension, or "dropped").
    static QString readableName(const QString& name);

    // Deletes the folder that holds a kept copy; other paths are left alone, errors ignored.
    static void discard(const QString& path);

    friend bool operator==(const DroppedItem&, const DroppedItem&) = default;
};

} // namespace wexly
