// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"
#include "services/lsp/LanguageAddonRegistry.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

// One entry of the catalogue of language add-ons: servers the application does not carry
// ready to run, and the languages they teach detection.
struct LanguageAddon {
    using Language = LanguageAddonLanguage;
    struct NPM {
        QString package;
        QString version;
        // Relative to the install folder's node_modules.
        QString script;
        std::optional<QStringList> extra;
        friend bool operator==(const NPM&, const NPM&) = default;
    };
    struct Executable {
        QString name;
        QString install;
        friend bool operator==(const Executable&, const Executable&) = default;
    };
    struct Server {
        QString id;
        QString label;
        QStringList languages;
        std::optional<NPM> npm;
        std::optional<Executable> executable;
        QStringList arguments;
        std::optional<JSONObject> initializationOptions;
        friend bool operator==(const Server&, const Server&) = default;
    };

    QString id;
    QString name;
    QString summary;
    std::optional<QString> summaryEn;
    QString publisher;
    std::optional<QString> homepage;
    std::optional<QString> license;
    std::optional<bool> automatic;
    std::optional<QList<Language>> languages;
    std::optional<QList<Server>> servers;

    // The languages of all servers; the add-on's own languages do not count.
    QSet<QString> languageIDs() const;
    bool needsDownload() const;
    bool isAutomatic() const { return automatic.value_or(true); }
    // "addon." + id + "." + server id.
    QString serverSpecID(const Server& server) const;

    friend bool operator==(const LanguageAddon&, const LanguageAddon&) = default;
};

size_t qHash(const LanguageAddon& addon, size_t seed = 0);

struct LanguageAddonCatalog {
    qint64 version = 0;
    QList<LanguageAddon> addons;

    // The "addons" folder beside the executable (share/wexly/addons), or the override.
    static std::optional<QString> bundledFolder();
    static void setBundledFolderForTesting(const std::optional<QString>& folder);
    // The catalogue of bundledFolder(); empty on any failure.
    static LanguageAddonCatalog bundled();
    // Strict: a required key missing, null or of the wrong type anywhere fails it all;
    // unknown keys are ignored.
    static std::optional<LanguageAddonCatalog> decode(QByteArrayView json);
    QByteArray encoded() const;

    friend bool operator==(const LanguageAddonCatalog&, const LanguageAddonCatalog&) = default;
};

} // namespace wexly
