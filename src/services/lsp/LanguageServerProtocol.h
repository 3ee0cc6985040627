// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The protocol records the client reads from servers, decoded from the parsed message into
// typed values. Failures name the path of the member that was wrong, in the texts the
// request helper shows ("応答に " + path + "." + key + " がない" and its kin).

#include "domain/core/Expected.h"
#include "domain/json/JSONValue.h"
#include "services/lsp/JSONSlices.h"
#include "services/lsp/LanguageServerSymbols.h"
#include "services/lsp/TextPositions.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>

#include <optional>

namespace wexly {

struct LSPLocation {
    QString uri;
    LSPRange range;
    friend bool operator==(const LSPLocation&, const LSPLocation&) = default;
};

// An item's JSON text: its slice of the message it came in, which it keeps alive, so that the
// items of a long list share one buffer.
class LSPItemText {
public:
    LSPItemText() = default;
    explicit LSPItemText(QByteArray whole) : m_whole(std::move(whole)), m_size(m_whole.size()) {}
    LSPItemText(QByteArray whole, qsizetype start, qsizetype size) : m_whole(std::move(whole)), m_start(start), m_size(size) {}
    QByteArrayView view() const { return QByteArrayView(m_whole).sliced(m_start, m_size); }
    bool isEmpty() const { return m_size == 0; }
    friend bool operator==(const LSPItemText& a, const LSPItemText& b) { return a.view() == b.view(); }

private:
    QByteArray m_whole;
    qsizetype m_start = 0;
    qsizetype m_size = 0;
};

struct LSPDiagnostic {
    LSPRange range;
    std::optional<int> severity; // 1 error, 2 warning, 3 information, 4 hint
    std::optional<JSONValue> code;
    std::optional<QString> source;
    QString message;
    // The element as the server sent it, handed back in code-action requests.
    LSPItemText raw;
    friend bool operator==(const LSPDiagnostic&, const LSPDiagnostic&) = default;
};

struct LSPCompletionItem {
    QString label;
    std::optional<int> kind;
    std::optional<QString> detail;
    // Plain text or Markdown, as the server sent it.
    std::optional<QString> documentation;
    // The kind of documentation sent as markup content ("markdown", "plaintext").
    std::optional<QString> documentationKind;
    std::optional<QString> sortText;
    std::optional<QString> filterText;
    std::optional<QString> insertText;
    std::optional<int> insertTextFormat; // 2 is a snippet
    std::optional<TextEdit> textEdit;   // the insert range of an insert-replace edit
    std::optional<LSPRange> replaceRange; // and its replace range
    QList<TextEdit> additionalTextEdits;
    QStringList commitCharacters;
    bool preselect = false;
    bool deprecated = false;
    // The item's JSON text as sent: resolve requests send it back unchanged. Lists of
    // thousands are read straight into records, so no item is kept as a value tree.
    LSPItemText raw;
    friend bool operator==(const LSPCompletionItem&, const LSPCompletionItem&) = default;
};

// A completion answer: a list of items or a list with its isIncomplete flag.
struct LSPCompletionList {
    QList<LSPCompletionItem> items;
    bool isIncomplete = false;
};

// Reads a completion answer from its JSON text (null, an item list or a completion list)
// straight into records, each item's raw text a slice of the answer. The failure's text is
// the decoder's, with the item's index first in the path.
Expected<LSPCompletionList, QString> readCompletionAnswer(QByteArrayView json);
// The same, parsed in place when the text has the parser's padding spare after it.
Expected<LSPCompletionList, QString> readCompletionAnswer(const QByteArray& json);
// The same with where its items sit, as the connection found them while reading the reply
// (nothing: they could not be found as written, and each item's text is written out).
Expected<LSPCompletionList, QString> readCompletionAnswer(const QByteArray& json,
                                                          const std::optional<JSONSlices::ListSpans>& items);

// The params of a publishDiagnostics notification.
struct LSPPublishedDiagnostics {
    QString uri;
    QList<LSPDiagnostic> diagnostics;
};

// Reads publishDiagnostics params from their text straight into records, each entry's raw
// text its slice of the params when `list` gives where the entries sit. An entry that cannot
// be decoded is left out, as it is when decoded from the parsed params. Nothing when the text
// is not JSON or has no uri or no list.
std::optional<LSPPublishedDiagnostics> readPublishedDiagnostics(const QByteArray& params,
                                                                const std::optional<JSONSlices::ListSpans>& list);

struct LSPCommand {
    QString title;
    QString command;
    std::optional<JSONArray> arguments;
    friend bool operator==(const LSPCommand&, const LSPCommand&) = default;
};

// Reads protocol values out of a parsed message, remembering the first failure with the
// path to it. Every read after a failure answers an empty value.
class LSPDecoder {
public:
    const std::optional<QString>& failure() const { return m_failure; }

    // A required member: missing or null fails.
    const JSONValue* require(const JSONValue& object, const char* key, const char* type);
    // An optional member: missing and null give null; the wrong type fails.
    const JSONValue* optional(const JSONValue& object, const char* key);

    QString string(const JSONValue& object, const char* key);
    std::optional<QString> optionalString(const JSONValue& object, const char* key);
    qint64 integer(const JSONValue& object, const char* key);
    std::optional<qint64> optionalInteger(const JSONValue& object, const char* key);
    std::optional<bool> optionalBool(const JSONValue& object, const char* key);

    LSPPosition position(const JSONValue& value);
    LSPRange range(const JSONValue& value);
    LSPRange range(const JSONValue& object, const char* key);
    TextEdit textEdit(const JSONValue& value);
    QList<TextEdit> textEdits(const JSONValue& value);
    LSPLocation location(const JSONValue& value);
    LSPDiagnostic diagnostic(const JSONValue& value);
    LSPCompletionItem completionItem(const JSONValue& value);
    LSPCommand command(const JSONValue& value);
    // Markup, a marked string or a list of them, as text.
    QString markup(const JSONValue& value);

    // Walks into a member or element for the paths of later failures.
    struct Step {
        // Keys are literals and indexes numbers: the path's text is made only on a failure.
        Step(LSPDecoder& decoder, const char* key) : m_decoder(decoder) { decoder.m_path.append({key, 0}); }
        Step(LSPDecoder& decoder, qsizetype index) : m_decoder(decoder) { decoder.m_path.append({nullptr, index}); }
        ~Step() { m_decoder.m_path.removeLast(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        LSPDecoder& m_decoder;
    };

    void typeMismatch(const char* type, const JSONValue& found);
    // A value of the right kind that cannot be what is wanted (a number that is no integer).
    void dataCorrupted(const QString& debug);
    void notAnInteger(const JSONValue& found);
    bool isObject(const JSONValue& value);
    bool isArray(const JSONValue& value);

private:
    struct PathPart {
        const char* key;
        qsizetype index;
    };
    QString path() const;
    void fail(QString text);

    QList<PathPart> m_path;
    std::optional<QString> m_failure;
};

// Decodes with a fresh decoder: the value or the failure's text.
template <class T, class Read>
Expected<T, QString> decodeLSP(Read read)
{
    LSPDecoder decoder;
    T value = read(decoder);
    if (decoder.failure())
        return unexpected(*decoder.failure());
    return value;
}

} // namespace wexly
