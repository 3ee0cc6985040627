// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

// Keeps project-relative paths inside the project folder. Paths are absolute path texts.
namespace wexly::ProjectPaths {

// The path inside the root exactly as joined, or nothing: absolute, "~" and ".." paths are
// refused before any file-system access, and so is a path that leads out through links.
std::optional<QString> contained(const QString& path, const QString& root);

// Whether the path lies in the root or is the root, both standardised and resolved.
bool isInside(const QString& path, const QString& root);

// The absolute path with "." and ".." removed and every link resolved: the existing part
// through the file system, then each remaining component with lstat and readlink (so a
// dangling link is judged by its target). Nothing for a link loop.
std::optional<QString> resolved(const QString& path);

} // namespace wexly::ProjectPaths
