// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as one file's diff: the patch parses, its rows stay within its lines, and each
// one-hunk patch parses again to the same header and the same hunk, byte for byte.

#include "domain/diff/GitPatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace git_patch_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<GitPatch> patch = GitPatch::parse(bytes);
    if (!patch)
        return 0;
    for (const GitPatch::Hunk& hunk : patch->hunks) {
        check(hunk.rows().size() <= hunk.lines.size());
        check(hunk.splitRows().size() <= hunk.rows().size());
        check(hunk.added() + hunk.removed() <= hunk.lines.size());
        const QByteArray one = patch->patch(hunk);
        const std::optional<GitPatch> again = GitPatch::parse(one);
        check(again.has_value());
        check(again->rawHeader == patch->rawHeader);
        check(again->hunks.size() == 1);
        check(again->hunks[0] == hunk);
    }
    return 0;
}

} // namespace git_patch_fuzz
