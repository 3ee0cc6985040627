// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageAddonRegistry.h"

#include "languages/CodeLanguage.h"
#include "services/localization/UIText.h"
#include "services/lsp/LanguageAddonCatalog.h"
#include "services/lsp/LanguageAddonFiles.h"
#include "services/lsp/LanguageRuntime.h"

#include <mutex>

namespace wexly {

namespace {

// Holds the add-on languages and server specs the process knows, and swaps them as one unit.
// update() turns the catalogue into a fresh snapshot, looking at the disk while no lock is held,
// and passes it to replace(). Readers copy the whole snapshot under the same lock and search their
// copy, so they see either the old lists or the new ones, not a mixture.
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a bare reference, so the caller must hold registryLock() for as long as it uses it.
LanguageAddonRegistry::Snapshot& current()
{
    static LanguageAddonRegistry::Snapshot snapshot;
    return snapshot;
}

} // namespace

LanguageAddonRegistry::Snapshot LanguageAddonRegistry::snapshot()
{
    std::lock_guard guard(registryLock());
    return current();
}

void LanguageAddonRegistry::replace(Snapshot snapshot)
{
    std::lock_guard guard(registryLock());
    // The old snapshot ends up in the parameter, which is destroyed after the guard, so its lists
    // are freed outside the lock.
    std::swap(current(), snapshot);
}

JSONObject LanguageAddonRegistry::expand(const JSONObject& options, const QString& folder)
{
    return LanguageRuntime::replacing(options, QStringLiteral("$ADDON"), folder).object();
}

void LanguageAddonRegistry::update(const QList<LanguageAddon>& addons)
{
    Snapshot built;
    for (const LanguageAddon& addon : addons) {
        // Added whether or not the add-on is installed, so its files are recognised before its
        // servers can run.
        if (addon.languages)
            built.languages.append(*addon.languages);
        const bool installed = LanguageAddonFiles::isInstalled(addon);
        const QString folder = LanguageAddonFiles::folder(addon.id);
        for (const LanguageAddon::Server& server : addon.servers.value_or(QList<LanguageAddon::Server>{})) {
            LanguageServerSpec spec;
            // npm wins when a server names both ways to start. An npm server is listed once its
            // add-on is installed; an executable is listed unchecked and looked for at launch.
            if (server.npm) {
                if (!installed)
                    continue;
                spec.launch.recipe = LanguageServerSpec::Launch::AddonNode{folder, server.npm->script, server.arguments};
                spec.installHint = UIText::l(
                    QStringLiteral("%@ を起動できません。設定の「エディタ」の「言語サポート」で再試行してください"),
                    {server.label});
            } else if (server.executable) {
                spec.launch.recipe = LanguageServerSpec::Launch::Executable{server.executable->name, server.arguments};
                spec.installHint = UIText::l(QStringLiteral("%@ が見つかりません：%@"),
                                             {server.executable->name, server.executable->install});
            } else {
                continue;
            }
            spec.id = addon.serverSpecID(server);
            spec.label = server.label;
            spec.languageIDs = QSet<QString>(server.languages.begin(), server.languages.end());
            spec.initializationOptions = expand(server.initializationOptions.value_or(JSONObject{}), folder);
            built.servers.append(spec);
        }
    }
    replace(std::move(built));
}

std::optional<LanguageAddonLanguage> LanguageAddonRegistry::language(const QString& path)
{
    const QString extension = CodeLanguage::pathExtension(path).toLower();
    const QString name = CodeLanguage::fileName(path);
    const Snapshot languages = snapshot();
    for (const LanguageAddonLanguage& language : languages.languages) {
        // For "Main.TF" the extension is compared as "tf" but the name as "Main.TF". The empty
        // test keeps files without an extension from matching an empty list entry.
        if ((!extension.isEmpty() && language.extensions.contains(extension))
            || (language.filenames && language.filenames->contains(name)))
            return language;
    }
    return std::nullopt;
}

} // namespace wexly
