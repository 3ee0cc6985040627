// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <ctime>

namespace wexly::bench {

// The calling thread's processor time: on a busy machine the wall clock also counts the time
// other work holds the processor, which differs between the two sides of one figure.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Best of a few runs of `body`, each after `prepare` (not timed).
template <typename Prepare, typename Body>
double bestSeconds(int runs, Prepare prepare, Body body)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const double start = threadSeconds();
        body();
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

} // namespace wexly::bench
