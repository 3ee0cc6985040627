// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"
#include "services/lsp/LanguageServerSpec.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

// Where the programs behind language servers are: the bundled Node runtime with its servers,
// add-on folders and the person's search path. Nothing is cached; every call looks again.
namespace LanguageRuntime {

struct Resolved {
    QString path;
    QStringList arguments;
    friend bool operator==(const Resolved&, const Resolved&) = default;
};

// The application's resources: share/wexly beside the executable (or one level up), or the
// override.
std::optional<QString> resourceFolder();
void setResourceFolderForTesting(const std::optional<QString>& folder);

// "node-runtime" in the resources when its "node" is an executable file.
std::optional<QString> bundledRoot();
std::optional<QString> bundledNode();
std::optional<QString> bundledServers();

// Synchronous: the Mac's developer-tool look-up has no Linux counterpart, so that case
// searches the path like an executable.
std::optional<Resolved> resolve(const LanguageServerSpec::Launch& launch);
// The value with every `placeholder` in its strings, at any depth, replaced; keys unchanged.
JSONValue replacing(const JSONValue& value, const QString& placeholder, const QString& replacement);
// Nothing for an empty object; else the object with "$SERVERS" replaced in every string.
std::optional<JSONValue> expand(const JSONObject& options);

// The program folders in search order; `home` and `path` default to the process's.
QStringList searchPaths();
QStringList searchPaths(const QString& home, const std::optional<QString>& path);
std::optional<QString> findInPath(const QString& name);

} // namespace LanguageRuntime

} // namespace wexly
