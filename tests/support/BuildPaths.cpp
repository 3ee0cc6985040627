// SPDX-License-Identifier: GPL-3.0-or-later
// The paths of support/BuildPaths.h, read from the binary's generated file, which holds only
// this clone's strings: it includes nothing, so the one compile no clone can share is short.
#include "support/BuildPaths.h"

#include <cstring>

namespace wexly::build::generated {
extern const char tests[];
extern const char bench[];
extern const char source[];
// Target names and their files in turn, then a null.
extern const char* const programs[];
} // namespace wexly::build::generated

QString wexly::build::testData(const char* relative)
{
    return QString::fromUtf8(generated::tests) + QString::fromUtf8(relative);
}

QString wexly::build::benchData(const char* relative)
{
    return QString::fromUtf8(generated::bench) + QString::fromUtf8(relative);
}

QString wexly::build::sourceTree(const char* relative)
{
    return QString::fromUtf8(generated::source) + QString::fromUtf8(relative);
}

QString wexly::build::program(const char* target)
{
    for (const char* const* entry = generated::programs; *entry; entry += 2) {
        if (std::strcmp(target, entry[0]) == 0)
            return QString::fromUtf8(entry[1]);
    }
    return {};
}
