// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationCenter.h"

namespace wexly {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

} // namespace wexly
