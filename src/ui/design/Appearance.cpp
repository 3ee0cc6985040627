// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Appearance.h"

#include "models/settings/AppAppearance.h"
#include "ui/design/Environment.h"
#include "ui/design/Theme.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace wexly {

namespace {

constexpr const char* appearanceKey = "wexlyDarkAppearance";
bool applicationDark = true;

} // namespace

bool Appearance::isDark(const QWidget* widget)
{
    const QVariant own = Environment::value(widget, appearanceKey);
    return own.isValid() ? own.toBool() : applicationDark;
}

bool Appearance::applicationIsDark() { return applicationDark; }

void Appearance::setApplicationDark(bool dark)
{
    applicationDark = dark;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(Theme::palette(dark));
}

void Appearance::set(QWidget* widget, bool dark)
{
    // The value first: views read it when the new palette reaches them.
    Environment::setValue(widget, appearanceKey, dark);
    widget->setPalette(Theme::palette(dark));
}

void Appearance::installSettingsApplier()
{
    setAppearanceApplier([](AppAppearance effective) { setApplicationDark(effective != AppAppearance::light); });
}

bool Appearance::isDarkName(const QString& appearanceName)
{
    // Every dark variant (vibrant, high contrast) carries "Dark" in its name.
    return appearanceName.startsWith(u"NSAppearanceName") && appearanceName.contains(u"Dark");
}

} // namespace wexly
