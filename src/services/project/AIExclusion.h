// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "domain/project/AIExclusionRules.h"
#include "services/project/SafeFile.h"

#include <sys/stat.h>

#include <optional>

namespace wexly {
struct Board;
struct ProjectManifest;
}

// The file-system side of the AI exclusion rules.
namespace wexly::AIExclusion {

// The usable lines of the root ".gitignore" (read only inside the root, as a regular file
// of at most 1 MiB): trimmed, without blanks, comments and "!" lines.
QStringList gitignore(const QString& root);
// Built-in patterns, the manifest's, then the ignore file's; first occurrences kept.
QStringList patterns(const QString& root, const ProjectManifest& manifest);
// The location inside the project of an agent's path, unless it leaves the project or the
// path, as written or as resolved, is hidden. The built-in patterns always apply.
std::optional<QString> allowedURL(const QString& path, const QString& root, const QStringList& patterns);
struct OpenedFile {
    SafeFile::Descriptor fd; // open for reading, never blocking
    QString location;        // as allowedURL gives it
    struct stat info {};
};
struct OpenRefusal {
    enum class Kind { outside, missing, notRegular, failed };
    Kind kind = Kind::failed;
    int code = 0; // errno where one tells why
};
// An agent's file opened for reading. The path passes allowedURL first; then it is opened once
// below the root's descriptor and what was opened is judged, by where it lies and by the
// patterns, so a folder swapped for a link between the check and the open never lets an
// outside file through. Links that stay inside are followed. Only a regular file is opened
// for reading (a FIFO or a device is never opened at all).
Expected<OpenedFile, OpenRefusal> openAllowed(const QString& path, const QString& root, const QStringList& patterns);
// Whether no image, file card or slide image of the board shows a hidden or outside file.
bool canRender(const Board& board, const QString& root, const QStringList& patterns);

} // namespace wexly::AIExclusion
