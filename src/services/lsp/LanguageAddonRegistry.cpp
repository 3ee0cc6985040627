// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageAddonRegistry.h"

#include "languages/CodeLanguage.h"

#include <mutex>

namespace wexly {

namespace {

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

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
    std::swap(current(), snapshot);
}

std::optional<LanguageAddonLanguage> LanguageAddonRegistry::language(const QString& path)
{
    const QString extension = CodeLanguage::pathExtension(path).toLower();
    const QString name = CodeLanguage::fileName(path);
    const Snapshot languages = snapshot();
    for (const LanguageAddonLanguage& language : languages.languages) {
        if ((!extension.isEmpty() && language.extensions.contains(extension))
            || (language.filenames && language.filenames->contains(name)))
            return language;
    }
    return std::nullopt;
}

} // namespace wexly
