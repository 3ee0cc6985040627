// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/intro/PlanWelcomeArt.h"

#include "ui/intro/Stage.h"

#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

void PlanWelcomeArt::draw(QPainter& painter, double t, bool dark) const
{
    // The scenes are timed for finite times; a time beyond every scene's end draws the end.
    if (std::isnan(t) || t < 0)
        t = 0;
    else if (!std::isfinite(t) || t > 1e9)
        t = 1e9;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Stage stage(painter, t, dark);
    switch (kind) {
    case Kind::workspace:
        stage.workspaceScene();
        break;
    case Kind::cursors:
        stage.cursorsScene(withWexly);
        break;
    case Kind::commentAndCatchUp:
        stage.commentAndCatchUpScene();
        break;
    case Kind::ensemble:
        stage.ensembleScene();
        break;
    }
    painter.restore();
}

} // namespace wexly
