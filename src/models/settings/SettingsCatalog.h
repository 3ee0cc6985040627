// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The searchable index of single settings across the settings pages, and its search.

#include "models/settings/SettingsPage.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly {

struct SettingsEntry {
    SettingsPage page = SettingsPage::general;
    // The row's label as written on its page; also the name of the row's anchor there.
    QString key;
    QStringList synonyms;
    // The setting exists only while a project is open.
    bool projectScoped = false;

    // The page's stored name, "/", the key.
    QString id() const;
    // The key in the interface language.
    QString title() const;

    friend bool operator==(const SettingsEntry&, const SettingsEntry&) = default;
};

size_t qHash(const SettingsEntry& entry, size_t seed = 0);

namespace SettingsCatalog {

// Every entry, in order; made once.
const QList<SettingsEntry>& entries();
// Folds a text for matching: compatibility decomposition, no non-spacing marks, case folded,
// with no locale, so letter case, accents, voicing marks and character width do not count.
QString normalize(const QString& text);
// The entries whose texts contain every word of the query, in catalogue order; nothing for
// a query without words. Project-scoped entries only when `hasProject`.
QList<SettingsEntry> search(const QString& query, bool hasProject);
// The same over any list of entries (tests bring their own).
QList<SettingsEntry> search(const QList<SettingsEntry>& entries, const QString& query, bool hasProject);

} // namespace SettingsCatalog

} // namespace wexly
