// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IdHash.h"

namespace wexly {

// Hashes an id key over its full 16 bytes with the caller's seed.
static_assert(sizeof(QUuid) == 16, "QUuid is hashed as its 16 bytes");

size_t qHash(const IdKey& key, size_t seed) noexcept
{
    return qHashBits(&key.id, sizeof(QUuid), seed);
}

} // namespace wexly
