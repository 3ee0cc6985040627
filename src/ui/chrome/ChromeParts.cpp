// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ChromeParts.h"

namespace wexly {

// Seam(structured node views, mode and style controls, file picker): no factory, so no widget, until each lands.
ChromeParts& ChromeParts::shared()
{
    static ChromeParts parts;
    return parts;
}

} // namespace wexly
