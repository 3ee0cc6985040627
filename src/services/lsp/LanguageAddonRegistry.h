// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/lsp/LanguageServerSpec.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

// A language an add-on makes known to document language detection.
struct LanguageAddonLanguage {
    QString id;
    QString label;
    // Lower-case extensions without the dot.
    QStringList extensions;
    // Whole file names, compared exactly.
    std::optional<QStringList> filenames;
    // The raw value of a highlighting language.
    std::optional<QString> grammar;
    friend bool operator==(const LanguageAddonLanguage&, const LanguageAddonLanguage&) = default;
};

struct LanguageAddon;

// The process-wide snapshot of the add-on languages and server specs, empty until the add-on
// store fills it. Replaced whole and read whole under one lock; callable from any thread.
struct LanguageAddonRegistry {
    struct Snapshot {
        QList<LanguageAddonLanguage> languages;
        QList<LanguageServerSpec> servers;
    };
    static Snapshot snapshot();
    static void replace(Snapshot snapshot);
    // Builds the snapshot from the catalogue (file access outside the lock) and exchanges it.
    static void update(const QList<LanguageAddon>& addons);
    // Every "$ADDON" in the object's string values, at any depth, becomes `folder`.
    static JSONObject expand(const JSONObject& options, const QString& folder);
    // The first language, in snapshot order, whose extensions hold the file's lower-cased
    // extension or whose file names hold its name.
    static std::optional<LanguageAddonLanguage> language(const QString& path);
};

} // namespace wexly
