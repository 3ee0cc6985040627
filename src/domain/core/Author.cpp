// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Author.h"

#include "domain/core/CanonicalText.h"

#include <QtCore/QHashFunctions>

namespace wexly {

// Equality and hashing read the same parts (kind, session ID, canonical form of the name), so
// equal authors hash alike; a change to one needs the same change in the other.
bool operator==(const Author& a, const Author& b)
{
    // Past this check both hold the same alternative, so b's pointers below are not null.
    if (a.value.index() != b.value.index())
        return false;
    if (const auto* human = a.asHuman())
        return canonicallyEqual(human->name, b.asHuman()->name);
    const auto* agent = a.asAgent();
    return agent->sessionID == b.asAgent()->sessionID && canonicallyEqual(agent->name, b.asAgent()->name);
}

size_t qHash(const Author& author, size_t seed) noexcept
{
    seed = ::qHash(int(author.value.index()), seed);
    if (const auto* human = author.asHuman())
        return canonicalHash(human->name, seed);
    const auto* agent = author.asAgent();
    return canonicalHash(agent->name, ::qHash(agent->sessionID, seed));
}

} // namespace wexly
