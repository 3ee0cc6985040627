// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A language for files ending in ".scr", served by the stand-in peer answering from a script:
// {"capabilities": {...}, "answers": {"textDocument/rename": ..., ...}}.
#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServersSupport.h"
#include "services/lsp/LanguageAddonRegistry.h"

#include <QtCore/QFile>

namespace wexly::project_test {

class ScriptedServer {
public:
    explicit ScriptedServer(const QString& script)
    {
        // The shared add-on store fills the registry when it is first made: made first here.
        LanguageAddonStore::shared();
        folders.standIn(QStringLiteral("scripted-lsp"));
        const QString path = folders.path() + QStringLiteral("/script.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        LanguageAddonRegistry::replace(
            {{LanguageAddonLanguage{QStringLiteral("scripted"), QStringLiteral("Scripted"), {QStringLiteral("scr")}, std::nullopt, std::nullopt}},
             {test::executableSpec(QStringLiteral("scripted"), QStringLiteral("scripted"), QStringLiteral("scripted-lsp"),
                                   {QStringLiteral("scripted"), path})}});
    }

    test::LanguageServerFolders folders;
};

} // namespace wexly::project_test
