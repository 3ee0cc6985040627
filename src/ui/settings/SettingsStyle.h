// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colours and the font only the settings window uses.

#include "domain/content/ThemeColor.h"

#include <QtGui/QFont>

namespace wexly::SettingsStyle {

// Behind a section's rows.
const ThemeColor& card();
// Behind text inputs.
const ThemeColor& field();
// Behind the window's sidebar: the opaque panel colour.
const ThemeColor& sidebar();
// A section's title: 10.5 semibold, tracked 0.4.
QFont sectionTitle();

} // namespace wexly::SettingsStyle
