// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/NotificationCenter.h"

namespace wexly {

// Hands out one shared object, made on the first call.
NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

} // namespace wexly
