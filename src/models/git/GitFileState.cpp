// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/git/GitFileState.h"

#include <array>

namespace wexly {

namespace {

// Converts states to names and back by position, so the entries must keep the enum's order:
// renamed is 4, and names[4] is its text.
constexpr std::array<const char16_t*, 6> names{u"modified", u"added", u"untracked", u"deleted", u"renamed", u"conflicted"};

} // namespace

QString toString(GitFileState state) { return QString::fromUtf16(names[size_t(state)]); }

std::optional<GitFileState> gitFileStateFromString(QStringView text)
{
    // Matching is exact and case-sensitive: "Modified" gives nullopt.
    for (size_t i = 0; i < names.size(); ++i) {
        if (text == QStringView(names[i]))
            return GitFileState(i);
    }
    return std::nullopt;
}

} // namespace wexly
