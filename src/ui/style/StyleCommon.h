// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a selection's styles agree on, and how style numbers read in menus and labels.

#include "domain/content/NodeStyle.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

namespace StyleCommon {

// The container looks every style holds alike (fill, stroke, corners, shadows with their
// flag, opacity, image fit), each group decided on its own; a group the styles disagree on
// stays unset, as does every text field.
NodeStyle merged(const QList<NodeStyle>& styles);

} // namespace StyleCommon

struct AppearancePanel {
    // Whole numbers without a decimal point ("2", "-1", "0" for -0), others to one decimal
    // ("0.5"); beyond ±1e15 in short scientific form, "–" for no number.
    static QString number(double value);
};

} // namespace wexly
