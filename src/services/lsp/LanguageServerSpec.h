// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <variant>

namespace wexly {

// What the client knows about one language server before it starts it.
struct LanguageServerSpec {
    // How the server program is found; LanguageRuntime turns it into a path and arguments.
    struct Launch {
        // A script under the bundled servers, run with the bundled Node; else the program
        // `pathExecutable` on the search path.
        struct BundledNode {
            QString script;
            QStringList arguments;
            QString pathExecutable;
            friend bool operator==(const BundledNode&, const BundledNode&) = default;
        };
        // A developer tool; Linux has no xcrun, so the tool is found on the search path.
        struct Xcrun {
            QString tool;
            QStringList arguments;
            friend bool operator==(const Xcrun&, const Xcrun&) = default;
        };
        // A script under an add-on's node_modules, run with Node.
        struct AddonNode {
            QString folder;
            QString script;
            QStringList arguments;
            friend bool operator==(const AddonNode&, const AddonNode&) = default;
        };
        struct Executable {
            QString name;
            QStringList arguments;
            friend bool operator==(const Executable&, const Executable&) = default;
        };
        std::variant<BundledNode, Xcrun, AddonNode, Executable> recipe;
        friend bool operator==(const Launch&, const Launch&) = default;
    };

    QString id;
    QString label;
    QSet<QString> languageIDs;
    Launch launch;
    // Text values may hold "$SERVERS", replaced only in the copy sent to the server.
    JSONObject initializationOptions;
    QString installHint;

    friend bool operator==(const LanguageServerSpec&, const LanguageServerSpec&) = default;
};

struct DocumentLanguage;

// The built-in servers and the look-ups over them and the add-on servers.
namespace LanguageSupportRegistry {

// The seven built-in specs, in their fixed order.
const QList<LanguageServerSpec>& servers();
// The built-in specs, then the add-on specs of the registry's snapshot.
QList<LanguageServerSpec> all();
// The first spec of all() serving the language, or none.
std::optional<LanguageServerSpec> server(const DocumentLanguage& language);
std::optional<LanguageServerSpec> server(const QString& id);
// The first built-in spec serving the language; add-ons ignored.
std::optional<LanguageServerSpec> bundledServer(const DocumentLanguage& language);

} // namespace LanguageSupportRegistry

} // namespace wexly
