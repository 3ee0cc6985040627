// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Which project-relative paths are hidden from the AI. The file-system side (the ignore
// file, agent paths, the render check) is in the services.
namespace wexly::AIExclusion {

// Secrets, keys and dependency or tool folders, always hidden.
const QStringList& builtIn();

// Whether any pattern hides the path (first matching pattern decides).
bool isExcluded(const QString& path, const QStringList& patterns);

// The general glob rule: a trailing "/" makes a folder pattern (ancestors only), a "/"
// anywhere anchors the pattern to the leading components, otherwise it is tried on each
// component alone.
bool gitignoreMatches(const QString& pattern, const QString& path);

} // namespace wexly::AIExclusion
