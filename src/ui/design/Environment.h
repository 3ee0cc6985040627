// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Values handed down the widget tree: a widget reads the value of its nearest ancestor
// (itself included) that holds one, so a window or a panel sets it once for all it contains.
// A window owned by a widget (a card, a menu) reads on through its owner.

#include "models/settings/GlassStyle.h"

#include <QtCore/QVariant>

class QWidget;

namespace wexly {

// The panel look a widget draws with: that of its window or panel, else regular.
GlassStyle glassStyle(const QWidget* widget);
// Sets the look for a window (or part of one); its panels redraw in it.
void setGlassStyle(QWidget* widget, GlassStyle style);

// Whether a toolbar band lays itself out compactly; false unless set above it.
bool compactBand(const QWidget* widget);
void setCompactBand(QWidget* widget, bool compact);

namespace Environment {

// The value of the nearest widget, from `widget` up through its parents, that holds `key`;
// invalid when none does.
QVariant value(const QWidget* widget, const char* key);
// Gives `widget` and what it contains the value, and repaints them.
void setValue(QWidget* widget, const char* key, const QVariant& value);

} // namespace Environment

} // namespace wexly
