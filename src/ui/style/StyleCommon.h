// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a selection's styles agree on.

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

} // namespace wexly
