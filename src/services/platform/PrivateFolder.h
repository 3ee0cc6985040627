// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

namespace wexly::PrivateFolder {

// The folder of this user's short-lived files (sockets, logs, throw-away stores):
// $XDG_RUNTIME_DIR when it is an absolute path to a real folder of ours that nobody else may
// enter, else "wexly-<uid>" in the user's cache folder (which nobody else may write into),
// made 0700 and checked the same way. Nothing when neither passes.
std::optional<QString> path();

// Whether `folder` (not followed when it is a link) is a folder owned by this user with no
// access for group or others.
bool isPrivate(const QString& folder);

// Removes a file or a whole tree without following any link: a link is removed, never what
// it points to. Missing paths count as removed.
bool removeTree(const QString& path);

} // namespace wexly::PrivateFolder
