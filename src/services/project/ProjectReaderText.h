// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

namespace wexly::ProjectReader {

// The text of a regular file of fewer than `sizeLimit` bytes that is valid UTF-8; nothing
// for anything else. The descriptor is opened without blocking and checked before reading.
std::optional<QString> readText(const QString& path, qint64 sizeLimit);

// Files of this size or more are never outlined.
inline constexpr qint64 outlineSizeLimit = 400000;
// How many files symbol search and the map walk.
inline constexpr qint64 walkLimit = 20000;

} // namespace wexly::ProjectReader
