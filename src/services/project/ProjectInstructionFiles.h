// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// The project's instruction files for AI agents, read afresh on each call.
namespace wexly::ProjectInstructionFiles {

const QStringList& names(); // "AGENTS.md", "CLAUDE.md"
QString agentsFile(const QString& root);

// "## name" sections of the files with content, separated by a blank line.
QString text(const QString& root);
// Whether anything exists under the name "AGENTS.md".
bool exists(const QString& root);

} // namespace wexly::ProjectInstructionFiles
