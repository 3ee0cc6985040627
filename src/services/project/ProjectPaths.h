// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

// Keeps project-relative paths inside the project folder. Paths are absolute path texts.
namespace wexly::ProjectPaths {

// The path inside the root exactly as joined, or nothing: absolute, "~" and ".." paths and
// paths holding U+0000 are refused before any file-system access, and so is a path that
// leads out through links.
std::optional<QString> contained(const QString& path, const QString& root);

// Whether the path lies in the root or is the root, both resolved.
bool isInside(const QString& path, const QString& root);

// The absolute path with every link resolved, component by component from the start: the
// existing part through the file system, then each remaining component with lstat and
// readlink (so a dangling link is judged by its target). "." is dropped and ".." goes up
// from where the path has led so far. Nothing for a link loop or a path holding U+0000.
std::optional<QString> resolved(const QString& path);

} // namespace wexly::ProjectPaths
