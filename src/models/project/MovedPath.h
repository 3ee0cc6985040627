// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A path moved in the file tree, as the editor tabs and the board items follow it.
#include <QtCore/QString>

namespace wexly::MovedPath {

// The path itself, or anything inside it when it is a folder.
inline bool affectedBy(const QString& path, const QString& by)
{
    return path == by || (path.startsWith(by) && path.size() > by.size() && path[by.size()] == QLatin1Char('/'));
}

inline QString movedForm(const QString& path, const QString& from, const QString& to)
{
    return to + path.mid(from.size());
}

} // namespace wexly::MovedPath
