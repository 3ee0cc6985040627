// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The harness's language-server steps: each waits, asks the window's client and writes its
// answers as trace-log lines. The step runner calls them with the window's client and the
// active tab's path (read when the wait ends).

#include "models/lsp/LanguageServers.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace wexly::LanguageServerProbes {

using ActivePath = std::function<std::optional<QString>()>;

// "lspStatus": eight "[lsp]" lines, one a second.
void lspStatus(LanguageServers& servers);
// "lspComplete[:L-C]": after 4 s, completion, definition and hover at one position.
void lspComplete(LanguageServers& servers, ActivePath activePath, const std::optional<QString>& argument);
// "lspProbe[:L-C]": after 5 s, symbols, references, a rename and a formatting.
void lspProbe(LanguageServers& servers, ActivePath activePath, const std::optional<QString>& argument);

// The pieces, for the tests.
QString printedList(const QStringList& entries);
QString printedState(const LanguageServers::State& state);
QString printedError(const LanguageServers::QueryError& error);
QString statusLine(const LanguageServers& servers);
// Zero-based line and character; none when fewer than two numbers can be read.
std::optional<LSPPosition> completePosition(const std::optional<QString>& argument);
std::optional<LSPPosition> probePosition(const std::optional<QString>& argument);
QString completeLine(const QList<LSPCompletionItem>& items);
QString definitionLine(const QList<LSPLocation>& locations);
QString hoverLine(const std::optional<QString>& hover);
QString symbolKindName(SymbolKind kind);

} // namespace wexly::LanguageServerProbes
