// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Set once by LLVMFuzzerInitialize, which libFuzzer calls before the first input; that call ends
// the process rather than leave this null.
const wexly::fuzz::Target* chosen = nullptr;

const wexly::fuzz::Target* find(const char* name)
{
    for (size_t i = 0; i < wexly::fuzz::targetCount; ++i)
        if (std::strcmp(wexly::fuzz::targets[i].name, name) == 0)
            return &wexly::fuzz::targets[i];
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using wexly::fuzz::targetCount;
    using wexly::fuzz::targets;
    if (targetCount == 1) {
        chosen = &targets[0];
    } else if (const char* named = std::getenv("WEXLY_FUZZ_TARGET"); named && *named) {
        // An unknown name here does not fall back to the program's name; it ends in the list
        // below. An empty variable counts as unset.
        chosen = find(named);
    } else if (*argc > 0) {
        const char* program = (*argv)[0];
        const char* slash = std::strrchr(program, '/');
        // A link at /tmp/some_fuzz selects the target some_fuzz.
        chosen = find(slash ? slash + 1 : program);
    }
    if (!chosen) {
        std::fprintf(stderr, "no fuzz target by that name; run it through a link named after one of:\n");
        for (size_t i = 0; i < targetCount; ++i)
            std::fprintf(stderr, "  %s\n", targets[i].name);
        std::exit(2);
    }
    // A target without a set-up of its own counts as started.
    return chosen->initialize ? chosen->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return chosen->testOneInput(data, size);
}
