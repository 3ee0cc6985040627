// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/lsp/LanguageServers.h"
#include "services/platform/Clock.h"

namespace wexly {

// One running server: its connection, what it announced and the documents it mirrors.
struct LanguageServers::Handle {
    LanguageServerSpec spec;
    LanguageServerConnection* connection = nullptr; // owned by the LanguageServers object
    QHash<QString, qint64> versions;                // document URI → version last sent
    QHash<QString, QString> lastText;               // document URI → the server's copy
    ServerAbilities abilities;
    std::optional<QString> lastError;
    QHash<QString, QString> progress; // progress key → title
    std::shared_ptr<Timer> initializeExpiry;
};

} // namespace wexly
