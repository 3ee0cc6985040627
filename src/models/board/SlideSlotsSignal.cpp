// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/SlideSlotsSignal.h"

namespace wexly {

// Defines the signal's name and the one instance, built on the first shared() call.
const QString SlideSlotsSignal::name = QStringLiteral("WexlySlideSlotsChanged");

SlideSlotsSignal& SlideSlotsSignal::shared()
{
    static SlideSlotsSignal instance;
    return instance;
}

} // namespace wexly
