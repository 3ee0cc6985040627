// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/Suggestion.h"

namespace wexly {

// Turns a raw number into a source; outside 0 to 4 there is none.
std::optional<Suggestion::Source> Suggestion::sourceFromRaw(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return Source(raw);
}

} // namespace wexly
