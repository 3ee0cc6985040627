// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ChromeParts.h"

#include "ui/modes/ModeChooser.h"

namespace wexly {

// Seam(structured node views, style controls, file picker): no factory, so no widget, until each lands.
ChromeParts& ChromeParts::shared()
{
    static ChromeParts parts = [] {
        ChromeParts made;
        made.modeChooser = [](CanvasInteraction& interaction) -> QWidget* { return new ModeChooser(interaction); };
        return made;
    }();
    return parts;
}

} // namespace wexly
