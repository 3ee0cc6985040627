// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

class Preferences;

// The interface language chosen in settings; stored as the application's language list
// ("AppleLanguages") and in force from the next start.
enum class AppLanguage { system, japanese, english };

// "system", "ja", "en".
QString toString(AppLanguage language);
std::optional<AppLanguage> appLanguageFromString(QStringView text);
const QList<AppLanguage>& allAppLanguages();
// "システムに合わせる" (in the interface language), "日本語", "English" (never translated).
QString label(AppLanguage language);

// Writes the choice: `system` removes "AppleLanguages", the others store a one-element list.
void store(AppLanguage language, Preferences& defaults);
// Reads it back from the application's own domain: a first entry starting "en" is English,
// "ja" Japanese; anything else, or nothing, is `system`.
AppLanguage storedAppLanguage(const Preferences& defaults);

} // namespace wexly
