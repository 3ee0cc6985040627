// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageRuntime.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace wexly {

namespace {

// Finds the programs that language servers run on and fills folder placeholders in their options.
// resolve() turns a launch recipe into a program path with arguments: it tries the bundled Node
// runtime where the recipe allows it and otherwise goes through findInPath(). The bundled paths
// all derive from resourceFolder(), which a test can override. replacing() is the shared walk over
// JSON values that expand() uses here.
bool resourceOverridden = false;

// Kept apart from resourceOverridden because an override of none is meaningful: it makes the
// process behave as if it had no resources, whereas a clear flag means the real look-up.
std::optional<QString>& resourceOverride()
{
    static std::optional<QString> folder;
    return folder;
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    // Both tests are needed, as a directory normally carries the execute bit too.
    return info.isFile() && info.isExecutable();
}

std::optional<LanguageRuntime::Resolved> withNode(const QString& script, const QStringList& arguments,
                                                  const std::optional<QString>& node)
{
    if (!node)
        return std::nullopt;
    // Node takes its first argument as the program to run, so the script goes before the server's
    // own arguments: "s.js" with "--stdio" gives {"s.js", "--stdio"}.
    return LanguageRuntime::Resolved{*node, QStringList{script} + arguments};
}

std::optional<LanguageRuntime::Resolved> onPath(const QString& name, const QStringList& arguments)
{
    const std::optional<QString> found = LanguageRuntime::findInPath(name);
    if (!found)
        return std::nullopt;
    return LanguageRuntime::Resolved{*found, arguments};
}

} // namespace

std::optional<QString> LanguageRuntime::resourceFolder()
{
    if (resourceOverridden)
        return resourceOverride();
    // Without an application object the program's folder is unknown and comes back empty, which
    // would make the first candidate "/share/wexly" at the file system's root.
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QString beside = QCoreApplication::applicationDirPath();
    // For a program in /opt/app/bin this tries /opt/app/bin/share/wexly, then /opt/app/share/wexly
    // once cleaned.
    for (const QString& candidate : {beside + QStringLiteral("/share/wexly"), beside + QStringLiteral("/../share/wexly")}) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return std::nullopt;
}

void LanguageRuntime::setResourceFolderForTesting(const std::optional<QString>& folder)
{
    resourceOverridden = true;
    resourceOverride() = folder;
}

std::optional<QString> LanguageRuntime::bundledRoot()
{
    const std::optional<QString> resources = resourceFolder();
    if (!resources)
        return std::nullopt;
    const QString root = *resources + QStringLiteral("/node-runtime");
    if (!isExecutableFile(root + QStringLiteral("/node")))
        return std::nullopt;
    return root;
}

std::optional<QString> LanguageRuntime::bundledNode()
{
    const std::optional<QString> root = bundledRoot();
    return root ? std::optional<QString>(*root + QStringLiteral("/node")) : std::nullopt;
}

// Present exactly when bundledNode() is, since both rest on bundledRoot(). The folder itself is
// not checked, so callers test the script they want.
std::optional<QString> LanguageRuntime::bundledServers()
{
    const std::optional<QString> root = bundledRoot();
    return root ? std::optional<QString>(*root + QStringLiteral("/servers/node_modules")) : std::nullopt;
}

std::optional<LanguageRuntime::Resolved> LanguageRuntime::resolve(const LanguageServerSpec::Launch& launch)
{
    using Launch = LanguageServerSpec::Launch;
    if (const auto* bundled = std::get_if<Launch::BundledNode>(&launch.recipe)) {
        const std::optional<QString> node = bundledNode();
        const std::optional<QString> servers = bundledServers();
        if (node && servers) {
            const QString script = *servers + u'/' + bundled->script;
            // A runtime without this script does not end the search; the server's own executable
            // is then tried on the path, with the same arguments but no script.
            if (QFileInfo::exists(script))
                return withNode(script, bundled->arguments, node);
        }
        return onPath(bundled->pathExecutable, bundled->arguments);
    }
    if (const auto* tool = std::get_if<Launch::Xcrun>(&launch.recipe))
        return onPath(tool->tool, tool->arguments);
    if (const auto* addon = std::get_if<Launch::AddonNode>(&launch.recipe)) {
        const QString script = addon->folder + QStringLiteral("/node_modules/") + addon->script;
        // Unlike a bundled server, an add-on has no executable to fall back on: a missing script
        // ends the look-up, and just the Node program may come from the path.
        if (!QFileInfo::exists(script))
            return std::nullopt;
        std::optional<QString> node = bundledNode();
        if (!node)
            node = findInPath(QStringLiteral("node"));
        return withNode(script, addon->arguments, node);
    }
    // The last alternative is taken without a test, so a new recipe kind must be handled above or
    // std::get throws here.
    const auto& executable = std::get<Launch::Executable>(launch.recipe);
    return onPath(executable.name, executable.arguments);
}

JSONValue LanguageRuntime::replacing(const JSONValue& value, const QString& placeholder, const QString& replacement)
{
    switch (value.kind()) {
    case JSONValue::Kind::string: {
        // A copy, since the value is const. Matches count anywhere in the text: with "$ADDON" and
        // "/a", "x=$ADDON/b" becomes "x=/a/b".
        QString text = value.string();
        return text.replace(placeholder, replacement);
    }
    case JSONValue::Kind::array: {
        JSONArray items;
        for (const JSONValue& item : value.array())
            items.append(replacing(item, placeholder, replacement));
        return items;
    }
    case JSONValue::Kind::object: {
        QList<JSONObject::Member> members;
        // The key comes from this same object, so find() has a member to return.
        for (const QString& key : value.object().keys())
            members.append({key, replacing(*value.object().find(key), placeholder, replacement)});
        return JSONObject::fromMembers(members);
    }
    default: return value;
    }
}

std::optional<JSONValue> LanguageRuntime::expand(const JSONObject& options)
{
    if (options.keys().isEmpty())
        return std::nullopt;
    return replacing(options, QStringLiteral("$SERVERS"), bundledServers().value_or(QString()));
}

QStringList LanguageRuntime::searchPaths(const QString& home, const std::optional<QString>& path)
{
    // These come before the entries of PATH, so a program found in one of them wins over one of
    // the same name there.
    QStringList folders{QStringLiteral("/home/linuxbrew/.linuxbrew/bin"), QStringLiteral("/usr/local/bin"),
                        home + QStringLiteral("/.npm-global/bin"), home + QStringLiteral("/.volta/bin"),
                        home + QStringLiteral("/.local/bin"), home + QStringLiteral("/.bun/bin")};
    const QString nvm = home + QStringLiteral("/.nvm/versions/node");
    QStringList versions = QDir(nvm).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    // The listing comes unsorted, so this fixes the order as descending text: v20.11.0 is searched
    // before v18.19.0.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return b < a; });
    for (const QString& version : versions)
        folders.append(nvm + u'/' + version + QStringLiteral("/bin"));
    if (path) {
        // "/usr/bin::/bin" gives two folders. An empty part would otherwise turn into the
        // candidate "/" plus the name.
        for (const QString& part : path->split(u':', Qt::SkipEmptyParts))
            folders.append(part);
    }
    return folders;
}

QStringList LanguageRuntime::searchPaths()
{
    const QByteArray path = qgetenv("PATH");
    return searchPaths(QDir::homePath(), qEnvironmentVariableIsSet("PATH") ? std::optional<QString>(QString::fromLocal8Bit(path))
                                                                            : std::nullopt);
}

std::optional<QString> LanguageRuntime::findInPath(const QString& name)
{
    // Bare names are accepted and nothing else; a slash would let the name lead out of the folder
    // being searched.
    if (name.isEmpty() || name.contains(u'/'))
        return std::nullopt;
    for (const QString& folder : searchPaths()) {
        const QString candidate = folder + u'/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace wexly
