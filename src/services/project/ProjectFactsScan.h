// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/project/ProjectFacts.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly::ProjectFactsScan {

// What kind of material the project folder holds, from names alone: no file is opened.
// Depth first from `root`, leaving out dot names and FileTree::hidden() (neither is entered);
// every other entry counts toward `maxEntries`, and the walk stops at the first one over.
// Entries deeper than `maxDepth` (a child of the root has depth 1) are counted but neither
// classified nor entered; entries the `excluded` patterns hide are not classified, though an
// excluded folder is still entered. Only folders and regular files (or links to regular
// files) are classified; links to folders are not followed. Never fails: an unreadable root
// or folder reads as empty. Blocks for the length of the walk; any thread.
ProjectFacts scan(const QString& root, const QStringList& excluded, qint64 maxDepth, qint64 maxEntries);

} // namespace wexly::ProjectFactsScan
