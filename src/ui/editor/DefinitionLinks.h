// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The links of the jump gesture (Ctrl+click on a word): one per place the language server
// names as the word's definition, with what a list of several shows of each.
#include "services/lsp/LanguageServerProtocol.h"
#include "services/lsp/LanguageServerSymbols.h"
#include "services/lsp/TextPositions.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct DefinitionLink {
    std::optional<QString> targetFile; // an absolute path; none when the URI was no file URI
    int line = 1;                      // 1-based
    int column = 1;                    // 1-based, UTF-16 units + 1
    QString label;
    std::optional<QString> documentation; // "Button.tsx:42"
    QString preview;                      // the target line, trimmed
    friend bool operator==(const DefinitionLink&, const DefinitionLink&) = default;
};

namespace DefinitionLinks {

// The identifier characters (letters, digits, "_" and "$") that end at `end` in the text.
QString wordBefore(const QString& text, qsizetype end);
// The trimmed line (0-based) of a file read as UTF-8; none when unreadable or out of range.
std::optional<QString> previewLine(const std::optional<QString>& path, qint64 line);
// The records of a definition answer in the server's order. `documentPath` and `text`: the
// pointing document and its current text, whose own lines are previewed from that text;
// `rangeEnd` ends the pointed word.
QList<DefinitionLink> links(const QList<LSPLocation>& locations, const QString& documentPath, const QString& text,
                            qsizetype rangeEnd);

} // namespace DefinitionLinks

} // namespace wexly
