// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace wexly {

// The appearance chosen in settings. Light appearances are not allowed yet, so every case
// is in effect dark.
enum class AppAppearance { system, light, dark };

QString toString(AppAppearance appearance);
std::optional<AppAppearance> appAppearanceFromString(QStringView text);
const QList<AppAppearance>& allAppAppearances();
// "システムに合わせる", "ライト", "ダーク", in the interface language.
QString label(AppAppearance appearance);

inline constexpr bool allowsLightAppearance = false;
// Whether the settings menu offers the case.
bool isSelectable(AppAppearance appearance);
// The appearance actually used.
AppAppearance effective(AppAppearance appearance);
// Gives the running application the effective appearance, through the applier the view layer
// installed; does nothing before there is an application object or an applier.
void apply(AppAppearance appearance);
// Installed once by the view layer, which owns palettes and styles.
void setAppearanceApplier(std::function<void(AppAppearance effective)> applier);

} // namespace wexly
