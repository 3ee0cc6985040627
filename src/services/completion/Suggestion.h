// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One completion candidate from any source (language server, Emmet, snippets, HTML and CSS
// data, document words): what is shown, what the query is matched against and what
// accepting it does to the text.
#include "domain/completion/Markdown.h"
#include "services/lsp/LanguageServerProtocol.h"
#include "services/lsp/TextPositions.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct Suggestion {
    enum class Kind { function, variable, type, keyword, value, tag, attribute, property, snippet, file, word, other };
    // Ordered: server items rank first, document words last.
    enum class Source : int { server = 0, emmet = 1, snippet = 2, data = 3, word = 4 };
    static std::optional<Source> sourceFromRaw(int raw);

    using Documentation = CompletionDocumentation;

    struct Edit {
        // Replaced text; without it, the text typed since the anchor. Only its start counts.
        std::optional<TextRange> range;
        QString text;
        bool isSnippet = false;
        // From the start of the inserted text; the end of it when absent.
        std::optional<qsizetype> cursorOffset;
        QList<TextRange> fields;
        QList<TextEdit> additionalEdits;
        friend bool operator==(const Edit&, const Edit&) = default;
    };

    qint64 id = 0;
    QString label;
    std::optional<QString> detail;
    std::optional<Documentation> documentation;
    QString filterText;
    std::optional<QString> sortText;
    bool preselect = false;
    bool deprecated = false;
    Kind kind = Kind::other;
    Source source = Source::server;
    Edit edit;
    QSet<QString> commitCharacters;
    std::optional<LSPCompletionItem> lspItem;

    friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

} // namespace wexly
