// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The appearance (light or dark) that views draw in: the application's, unless a window or
// panel asks for its own. Dark unless the start-up options ask for light.

#include <QtCore/QString>

class QWidget;

namespace wexly::Appearance {

// The appearance a widget draws in (nullptr: the application's).
bool isDark(const QWidget* widget);

bool applicationIsDark();
// Sets the application's appearance and the application palette that follows it.
void setApplicationDark(bool dark);
// Gives a widget and its contents their own appearance and palette.
void set(QWidget* widget, bool dark);

// Makes the settings' appearance reach the views: from now on the settings' apply() sets the
// application's appearance.
void installSettingsApplier();

// Whether a named platform appearance ("NSAppearanceNameDarkAqua" ...) is a dark one: its
// best match among the light and the dark aqua is the dark one. Names matching neither are light.
bool isDarkName(const QString& appearanceName);

} // namespace wexly::Appearance
