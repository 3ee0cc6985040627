// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// The project's asset folder ".tessary/assets/": pictures and PDFs from outside the project
// stored flat under a digest of their bytes, and other outside files stored under their own
// name in a folder named by a digest of their content. Entries are never overwritten: a name
// that exists is taken to hold the same bytes. Nothing is created through a link, nothing
// lands outside the project, and a stored file is always whole (written to a temporary file
// in its folder, then renamed into place).
namespace wexly::ProjectAssets {

inline constexpr qint64 attachmentCap = 209715200; // 200 MiB
inline constexpr qint64 fingerprintChunk = 1048576;

struct AssetError {
    enum class Kind {
        saveFailed, // a picture or PDF could not be stored
        tooLarge,   // an outside file over the cap
        unreadable, // an outside file that could not be read whole
        copyFailed, // its folder or copy could not be made
    };
    Kind kind = Kind::saveFailed;

    QString message() const;
    friend bool operator==(const AssetError&, const AssetError&) = default;
};

// The path below the root, both standardised as written (no links resolved); nothing for
// the root itself and for anything outside it.
std::optional<QString> relativeInsideProject(const QString& path, const QString& root);

// 16 lower-case hex digits of the SHA-256 of a regular file's content, read in 1 MiB
// pieces; nothing when the file can't be opened or a read fails.
std::optional<QString> fingerprint(const QString& path);

// Stores the bytes as ".tessary/assets/" + digest + "." + extension (an empty extension
// becomes "png"; callers pass it lower-cased); the project-relative path.
Expected<QString, AssetError> storeAsset(const QByteArray& bytes, const QString& extension, const QString& root);

// Copies an outside regular file of at most 200 MiB to ".tessary/assets/" + fingerprint +
// "/" + its own name; the project-relative path. The copy holds exactly the bytes hashed.
Expected<QString, AssetError> storeAttachment(const QString& path, const QString& root);

} // namespace wexly::ProjectAssets
