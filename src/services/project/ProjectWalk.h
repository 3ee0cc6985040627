// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <functional>

// The one walk over a project folder that listing and search share. It reads each folder
// once with its entry types, so files cost no extra query until a caller asks for more, and
// it never enters a link: a folder's path is its canonical path, known without resolving
// anything below the root.
namespace wexly::ProjectWalk {

enum class Kind { folder, file, link, other };

// One item met by the walk; valid during the visit only.
struct Item {
    int folder = -1;         // descriptor of the folder holding it, for openat and fstatat
    const char* name = nullptr; // its name as the file system stores it
    QString fileName;        // the name as text
    const QString* folderPath = nullptr; // canonical path of the folder holding it
    Kind kind = Kind::other; // of the item itself: a link is not followed

    // The canonical path of an item that is no link.
    QString path() const;
};

enum class Step { go, skip, stop };

// Depth-first and pre-order: `visit` sees a folder before its contents and enters it only
// when it answers go; stop ends the walk. Names beginning with "." are neither visited nor
// entered. Items of one folder come in the byte order of their names, so every walk of an
// unchanged tree is the same. `canonicalRoot` is the canonical path of `root`. Whether the
// root could be opened as a folder.
bool walk(const QString& root, const QString& canonicalRoot, const std::function<Step(const Item&)>& visit);

// The path of a name inside a folder, "/" written once.
QString joined(const QString& folder, const QString& name);

} // namespace wexly::ProjectWalk
