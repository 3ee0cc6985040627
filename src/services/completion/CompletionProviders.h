// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each completion source delivers, turned into suggestions: server items, HTML and CSS
// data and document words, user and project snippets, and the Emmet candidate. Ids start at
// each source's base so that sources never collide within a session.
#include "services/completion/LocalCompletionItem.h"
#include "services/completion/SnippetVariables.h"
#include "services/completion/Suggestion.h"

namespace wexly::CompletionProviders {

constexpr qint64 serverBase = 0;
constexpr qint64 emmetId = 100000;
constexpr qint64 dataBase = 200000;
constexpr qint64 wordBase = 300000;
constexpr qint64 snippetBase = 400000;
// Labels and details beyond this are cut; documentation beyond documentationLimit too.
constexpr qsizetype labelLimit = 200;
constexpr qsizetype documentationLimit = 64 * 1024;

QList<Suggestion> fromServer(const QList<LSPCompletionItem>& items, const TextPositions& positions, qint64 idBase);
std::optional<Suggestion::Documentation> documentation(const JSONValue* documentation);
std::optional<Suggestion::Documentation> documentation(const JSONValue* documentation, const std::optional<QString>& detail);
// An item's documentation under its detail.
std::optional<Suggestion::Documentation> documentation(const LSPCompletionItem& item);
Suggestion::Kind kind(std::optional<int> serverKind);
std::pair<Suggestion::Kind, Suggestion::Source> kind(LocalCompletions::Item::Kind localKind);
QList<Suggestion> fromData(const QList<LocalCompletions::Item>& items, qint64 idBase);
QList<Suggestion> snippets(const QList<UserSnippet>& snippets, const SnippetVariables::Context& context, qint64 idBase);

// An Emmet expansion of the abbreviation before the cursor, as the Emmet engine gives it.
struct EmmetCandidate {
    QString abbreviation;
    QString preview;
    QString text;
    qsizetype cursorOffset = 0;
    QList<TextRange> fields;
    // Of the abbreviation in the document.
    TextRange range;
};
Suggestion emmet(const EmmetCandidate& candidate, qint64 id);

} // namespace wexly::CompletionProviders
