// SPDX-License-Identifier: GPL-3.0-or-later
// Exclusion patterns and paths from a project's ignore file and agents: first line the
// pattern list (split at "|"), the rest the path. Inputs stay small: a run is expected to
// finish each well inside the fuzzer's per-input time limit.

#include "domain/project/AIExclusionRules.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

namespace exclusion_patterns_fuzz {

int testOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QString patternText = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString path = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    const QStringList patterns = patternText.split(u'|');
    wexly::AIExclusion::isExcluded(path, patterns);
    for (const QString& pattern : patterns)
        wexly::AIExclusion::gitignoreMatches(pattern, path);
    wexly::AIExclusion::isExcluded(path, wexly::AIExclusion::builtIn());
    return 0;
}

} // namespace exclusion_patterns_fuzz
