// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as git's output: every reader skips what it does not know, never crashes or loops,
// and what it reads stays inside what it was given.

#include "services/git/GitRepository.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace git_output_fuzz {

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
    const GitRepository::Status status = GitRepository::parseStatus(bytes);
    for (const QList<GitRepository::Change>* list : {&status.staged, &status.unstaged, &status.conflicted}) {
        for (const GitRepository::Change& change : *list)
            check(bytes.contains(change.rawPath));
    }
    // A record lists a file at most twice (staged and unstaged).
    check(status.staged.size() + status.unstaged.size() + status.conflicted.size() <= 2 * (bytes.count('\0') + 1));
    for (const GitRepository::Change& change : GitRepository::parseNameStatus(bytes))
        check(bytes.contains(change.rawPath));
    check(GitRepository::parseLog(bytes).size() <= bytes.count('\x1e') + 1);
    (void)GitRepository::parseBlame(bytes);
    check(GitRepository::parseBranches(bytes).size() <= bytes.count('\n') + 1);
    const QList<GitRepository::Stash> stashes = GitRepository::parseStashes(bytes);
    for (qsizetype i = 0; i < stashes.size(); ++i)
        check(stashes[i].index == i);
    const QString text = QString::fromUtf8(bytes);
    (void)GitError::humanize(text);
    (void)GitError::from({1, bytes, text, false});
    const QString cut = GitRepository::cutToLimit(text, int(size % 64));
    check(cut == text || cut.size() <= text.size() + 16);
    return 0;
}

} // namespace git_output_fuzz
