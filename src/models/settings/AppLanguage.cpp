// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppLanguage.h"

#include "services/localization/UIText.h"
#include "services/platform/Preferences.h"

namespace wexly {

namespace {
// Maps the interface language to codes and labels, and keeps the choice in the preferences as a
// language list. store and storedAppLanguage share this key, and the codes toString gives must
// begin with the prefixes tested on reading, or a saved choice would come back as system.
const QString languagesKey = QStringLiteral("AppleLanguages");
}

QString toString(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return QStringLiteral("system");
    case AppLanguage::japanese:
        return QStringLiteral("ja");
    case AppLanguage::english:
        return QStringLiteral("en");
    }
    return {};
}

std::optional<AppLanguage> appLanguageFromString(QStringView text)
{
    for (const AppLanguage language : allAppLanguages()) {
        if (text == toString(language))
            return language;
    }
    return std::nullopt;
}

const QList<AppLanguage>& allAppLanguages()
{
    static const QList<AppLanguage> all{AppLanguage::system, AppLanguage::japanese, AppLanguage::english};
    return all;
}

QString label(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return UIText::l(QStringLiteral("システムに合わせる"));
    case AppLanguage::japanese:
        return QStringLiteral("日本語");
    case AppLanguage::english:
        return QStringLiteral("English");
    }
    return {};
}

void store(AppLanguage language, Preferences& defaults)
{
    // The code "system" is never written to the list; a missing key is what reads back as system.
    if (language == AppLanguage::system)
        defaults.removeObject(languagesKey);
    else
        defaults.setStringArray(languagesKey, {toString(language)});
}

AppLanguage storedAppLanguage(const Preferences& defaults)
{
    // The application's own domain only: registered defaults and the system's list do not count.
    const auto list = defaults.persistentObject(languagesKey);
    if (!list || !list->isArray() || list->array().isEmpty())
        return AppLanguage::system;
    // One entry that is not a string discards the whole list, even after a usable first one:
    // ["en", 5] gives system.
    for (const JSONValue& element : list->array()) {
        if (!element.isString())
            return AppLanguage::system;
    }
    const QString& first = list->array().first().string();
    // A prefix test lets regional tags through: "en-US" gives english. Later entries are not
    // consulted, so ["fr", "en"] gives system.
    if (first.startsWith(u"en"))
        return AppLanguage::english;
    if (first.startsWith(u"ja"))
        return AppLanguage::japanese;
    return AppLanguage::system;
}

} // namespace wexly
