// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A ceiling on the memory a test process may still take, so that work whose memory grows
// with a hostile input fails at once instead of passing slowly: an allocation past it fails,
// and the process ends. Run under a death test, so that the ceiling stays in its child.

#include <QtCore/QtGlobal>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace wexly::test {

// Lets the process's address space grow by `bytes` more than it holds now.
inline bool capAddressSpaceGrowth(qint64 bytes)
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0)
        return false;
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(bytes);
    const struct rlimit ceiling {limit, limit};
    return setrlimit(RLIMIT_AS, &ceiling) == 0;
}

} // namespace wexly::test
