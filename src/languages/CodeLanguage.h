// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "languages/TreeSitterLanguage.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <utility>

struct TSLanguage;

namespace wexly {

// One query file of a language: a file (without ".scm") in the folder of a language.
struct QueryFile {
    TreeSitterLanguage language;
    QString file;
    friend bool operator==(const QueryFile&, const QueryFile&) = default;
};

// One row of the fixed table of highlighting languages. Values are equal when their ids are.
class CodeLanguage {
public:
    using Grammar = const TSLanguage* (*)();

    // Without query files, the language's own "highlights" is its query.
    CodeLanguage(TreeSitterLanguage id, QString tsName, QSet<QString> extensions, QString line,
                 std::pair<QString, QString> range, QSet<QString> identifiers,
                 std::optional<QList<QueryFile>> queries, Grammar grammar);

    TreeSitterLanguage id;
    QString tsName;
    // Lower-case extensions without the dot, and whole file names.
    QSet<QString> extensions;
    QString lineCommentString;
    std::pair<QString, QString> rangeCommentStrings;
    // Interpreter names that select the language from a "#!" first line.
    QSet<QString> additionalIdentifiers;
    QList<QueryFile> queryFiles;
    Grammar grammar = nullptr;

    // The grammar's language, or none when there is no grammar or it gives none.
    const TSLanguage* language() const;
    // The names of the language's own query files other than "highlights"; none when empty.
    std::optional<QSet<QString>> additionalHighlights() const;

    friend bool operator==(const CodeLanguage& a, const CodeLanguage& b) { return a.id == b.id; }

    // The 41 languages in table order; plain text is not among them.
    static const QList<CodeLanguage>& allLanguages();
    // Plain text.
    static const CodeLanguage& plainText();
    // The entry of allLanguages with this id; plain text gives plainText().
    static const CodeLanguage& of(TreeSitterLanguage id);
    static const CodeLanguage& css() { return of(TreeSitterLanguage::css); }
    static const CodeLanguage& javascript() { return of(TreeSitterLanguage::javascript); }
    static const CodeLanguage& json() { return of(TreeSitterLanguage::json); }
    static const CodeLanguage& typescript() { return of(TreeSitterLanguage::typescript); }

    // The language of a file from its name, its extension and then the interpreter of the first
    // line of prefixBuffer. The end of the file is accepted and not consulted; nothing is read.
    static const CodeLanguage& detectLanguageFrom(const QString& path,
                                                  const std::optional<QString>& prefixBuffer = std::nullopt,
                                                  const std::optional<QString>& suffixBuffer = std::nullopt);
    // The interpreter a "#!" first line names, or none.
    static std::optional<QString> shebangName(QStringView text);
    // The last path component, and its extension as the file-path rule takes it: the text after
    // the last dot, so ".babelrc" has the extension "babelrc".
    static QString fileName(const QString& path);
    static QString pathExtension(const QString& path);
};

inline size_t qHash(const CodeLanguage& language, size_t seed = 0)
{
    return ::qHash(static_cast<int>(language.id), seed);
}

} // namespace wexly
