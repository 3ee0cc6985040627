// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/project/ProjectReader.h"

#include <QtCore/QString>

#include <optional>

namespace wexly::ProjectReader {

// A listed file and whether the walk reached it through a link.
struct ListedFile {
    FileEntry entry;
    bool throughLink = false;
};
QList<ListedFile> listFiles(const QString& root, const QStringList& excluded, qint64 limit);

// The location of a listed file if the AI path check admits it. A file the walk reached
// without a link has a canonical path below the root already, so only the patterns are
// tested; a link's path goes through the whole check.
std::optional<QString> admittedLocation(const ListedFile& file, const QString& root, const QStringList& excluded);

// The text of a regular file of fewer than `sizeLimit` bytes that is valid UTF-8; nothing
// for anything else. The descriptor is opened without blocking and checked before reading.
std::optional<QString> readText(const QString& path, qint64 sizeLimit);

// The text of a listed file the AI path check admits, read as readText reads, from the file
// opened once below the root and judged by where it lies (never by a second look at a name
// that a swapped folder may redirect).
std::optional<QString> readAdmitted(const ListedFile& file, const QString& root, const QStringList& excluded,
                                    qint64 sizeLimit);

// Files of this size or more are never outlined.
inline constexpr qint64 outlineSizeLimit = 400000;
// How many files symbol search and the map walk.
inline constexpr qint64 walkLimit = 20000;

} // namespace wexly::ProjectReader
