// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/project/AIExclusionRules.h"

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
// Whether no image, file card or slide image of the board shows a hidden or outside file.
bool canRender(const Board& board, const QString& root, const QStringList& patterns);

} // namespace wexly::AIExclusion
