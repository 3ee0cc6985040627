// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

namespace wexly {

// The git state of one changed file. The source-control model calls it GitStatus::FileState;
// it stands alone so that views and colours can name it without the model.
enum class GitFileState { modified, added, untracked, deleted, renamed, conflicted };

QString toString(GitFileState state);
std::optional<GitFileState> gitFileStateFromString(QStringView text);

} // namespace wexly
