// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/CompletionProviders.h"

#include "domain/completion/Snippet.h"

namespace wexly::CompletionProviders {

namespace {

// Labels and details are plain text of bounded length.
QString cut(const QString& text, qsizetype limit = labelLimit)
{
    // A text of exactly `limit` units is returned whole; the limit counts UTF-16 units, not
    // visible characters.
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // A cut between the halves of a surrogate pair would leave a broken character, so the whole
    // pair goes: with the limit at 200 and a pair at units 199 and 200, the result has 199 units.
    if (text[end - 1].isHighSurrogate())
        --end;
    return text.left(end);
}

// Keeps a missing text apart from an empty one.
std::optional<QString> cut(const std::optional<QString>& text)
{
    return text ? std::optional(cut(*text)) : std::nullopt;
}

} // namespace

// The numbers are the Language Server Protocol's completion item kinds, and several share one
// suggestion kind: method, function and constructor (2, 3, 4) become `function`. Reference, event
// and operator (18, 23, 24), a missing kind and unknown numbers end up as `other`.
Suggestion::Kind kind(std::optional<int> serverKind)
{
    using K = Suggestion::Kind;
    switch (serverKind.value_or(0)) {
    case 1:
        return K::word;
    case 2:
    case 3:
    case 4:
        return K::function;
    case 5:
    case 10:
        return K::property;
    case 6:
    case 21:
        return K::variable;
    case 7:
    case 8:
    case 13:
    case 22:
    case 25:
        return K::type;
    case 9:
    case 17:
    case 19:
        return K::file;
    case 11:
    case 12:
    case 16:
    case 20:
        return K::value;
    case 14:
        return K::keyword;
    case 15:
        return K::snippet;
    default:
        return K::other;
    }
}

std::pair<Suggestion::Kind, Suggestion::Source> kind(LocalCompletions::Item::Kind localKind)
{
    using L = LocalCompletions::Item::Kind;
    using K = Suggestion::Kind;
    using S = Suggestion::Source;
    // Words alone carry their own source; the other kinds count as data. CompletionSession ranks
    // by source when scores are equal, so this choice also affects the order.
    switch (localKind) {
    case L::tag:
        return {K::tag, S::data};
    case L::attribute:
        return {K::attribute, S::data};
    case L::value:
        return {K::value, S::data};
    case L::property:
        return {K::property, S::data};
    case L::word:
        return {K::word, S::word};
    case L::pseudo:
    case L::directive:
        return {K::keyword, S::data};
    }
    return {K::other, S::data};
}

// Accepts a bare string or an object with `value` and `kind`, as the protocol does. A null
// pointer, an empty text or another JSON type gives nothing.
std::optional<Suggestion::Documentation> documentation(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    if (value->isString()) {
        if (value->string().isEmpty())
            return std::nullopt;
        return Suggestion::Documentation::plain(cut(value->string(), documentationLimit));
    }
    if (!value->isObject())
        return std::nullopt;
    const QString* text = value->object().findString(u"value");
    if (!text || text->isEmpty())
        return std::nullopt;
    const QString* markupKind = value->object().findString(u"kind");
    // A missing or unfamiliar `kind` falls through to plain text, so markup is used only when it
    // is declared by name.
    if (markupKind && *markupKind == u"markdown")
        return Suggestion::Documentation::markdown(cut(*text, documentationLimit));
    return Suggestion::Documentation::plain(cut(*text, documentationLimit));
}

namespace {

// Puts the detail in a code fence above the documentation. With a detail the result is markdown,
// whatever the base was; a blank detail returns the base as it came, even when that is nothing.
std::optional<Suggestion::Documentation> withDetail(std::optional<Suggestion::Documentation> base,
                                                    const std::optional<QString>& detail)
{
    const QString trimmed = detail ? detail->trimmed() : QString();
    if (trimmed.isEmpty())
        return base;
    const QString header = QStringLiteral("```\n") + cut(trimmed) + QStringLiteral("\n```");
    if (!base)
        return Suggestion::Documentation::markdown(header);
    if (base->kind == Suggestion::Documentation::Kind::markdown)
        return Suggestion::Documentation::markdown(header + QStringLiteral("\n\n") + base->text);
    // The plain text becomes part of a markdown document here, so it is escaped; otherwise an
    // asterisk or underscore in it could turn into formatting.
    return Suggestion::Documentation::markdown(header + QStringLiteral("\n\n") + Markdown::escaping(base->text));
}

} // namespace

std::optional<Suggestion::Documentation> documentation(const JSONValue* value, const std::optional<QString>& detail)
{
    return withDetail(documentation(value), detail);
}

std::optional<Suggestion::Documentation> documentation(const LSPCompletionItem& item)
{
    std::optional<Suggestion::Documentation> base;
    // An empty documentation string counts as none, so an item with just a detail gets the fenced
    // header without blank lines under it.
    if (item.documentation && !item.documentation->isEmpty())
        base = item.documentationKind == u"markdown" ? Suggestion::Documentation::markdown(cut(*item.documentation, documentationLimit))
                                                     : Suggestion::Documentation::plain(cut(*item.documentation, documentationLimit));
    return withDetail(std::move(base), item.detail);
}

QList<Suggestion> fromServer(const QList<LSPCompletionItem>& items, const TextPositions& positions, qint64 idBase)
{
    QList<Suggestion> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const LSPCompletionItem& item = items[i];
        Suggestion s;
        // Ids built from the position stay the same when a server sends the same list again, which
        // lets CompletionSession::refresh find the selected row.
        s.id = idBase + i;
        s.label = cut(item.label);
        s.detail = cut(item.detail);
        s.documentation = documentation(item);
        s.filterText = cut(item.filterText.value_or(item.label));
        s.sortText = cut(item.sortText);
        s.preselect = item.preselect;
        s.deprecated = item.deprecated;
        s.kind = kind(item.kind);
        s.source = Suggestion::Source::server;
        QString text;
        // The replace range of an insert-replace edit, not its insert range.
        if (item.replaceRange && item.textEdit) {
            s.edit.range = positions.range(*item.replaceRange);
            text = item.textEdit->newText;
        } else if (item.textEdit) {
            s.edit.range = positions.range(item.textEdit->range);
            text = item.textEdit->newText;
        } else {
            // Without a text edit no range is set, and CompletionSession::replacementRange then
            // starts at the session's anchor.
            text = item.insertText.value_or(item.label);
        }
        // Format 2 marks snippet syntax in the protocol. A snippet that parses to no fields goes
        // in as its parsed text with a cursor offset and is not flagged as a snippet.
        if (item.insertTextFormat == 2) {
            const Snippet::Parsed parsed = Snippet::parse(text);
            if (!parsed.fields.isEmpty()) {
                s.edit.text = text;
                s.edit.isSnippet = true;
            } else {
                s.edit.text = parsed.text;
                s.edit.cursorOffset = parsed.cursorOffset;
            }
        } else {
            s.edit.text = text;
        }
        s.edit.additionalEdits = item.additionalTextEdits;
        for (const QString& c : item.commitCharacters)
            if (!c.isEmpty())
                s.commitCharacters.insert(c);
        // The complete item stays with the suggestion, including the label and documentation at
        // full length, which the fields above may have cut.
        s.lspItem = item;
        out.append(std::move(s));
    }
    return out;
}

// Texts are taken over uncut here, unlike those of server items and snippets.
QList<Suggestion> fromData(const QList<LocalCompletions::Item>& items, qint64 idBase)
{
    QList<Suggestion> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const LocalCompletions::Item& item = items[i];
        Suggestion s;
        s.id = idBase + i;
        s.label = item.label;
        s.filterText = item.label;
        s.detail = item.detail;
        if (item.documentation)
            s.documentation = Suggestion::Documentation::plain(*item.documentation);
        // The source follows from each item's kind, so one list may yield both data and word
        // suggestions.
        const auto [k, source] = kind(item.kind);
        s.kind = k;
        s.source = source;
        s.edit.range = item.range;
        s.edit.text = item.insert;
        s.edit.cursorOffset = item.cursor;
        out.append(std::move(s));
    }
    return out;
}

// Makes one suggestion per prefix; the prefixes of a snippet share its body, preview and
// description. No edit range is set, so the session's anchor decides where the replacement starts.
QList<Suggestion> snippets(const QList<UserSnippet>& snippets, const SnippetVariables::Context& context, qint64 idBase)
{
    QList<Suggestion> out;
    for (const UserSnippet& snippet : snippets) {
        if (snippet.prefixes.isEmpty())
            continue;
        // Variables are resolved before parsing, so that the preview and the inserted body hold
        // the same values.
        const QString body = SnippetVariables::resolve(snippet.body, context);
        const QString preview = Snippet::parse(body).text;
        for (const QString& prefix : snippet.prefixes) {
            Suggestion s;
            // Ids run on across snippets: two prefixes on the first and one on the second give
            // idBase, idBase + 1 and idBase + 2.
            s.id = idBase + out.size();
            s.label = cut(prefix);
            s.filterText = s.label;
            s.detail = cut(snippet.description.value_or(snippet.name));
            s.documentation = Suggestion::Documentation::plain(cut(preview, documentationLimit));
            s.kind = Suggestion::Kind::snippet;
            s.source = Suggestion::Source::snippet;
            s.edit.text = body;
            s.edit.isSnippet = true;
            out.append(std::move(s));
        }
    }
    return out;
}

// The abbreviation is also the filter text, so the suggestion matches what was typed. The text
// comes already expanded with its fields as ranges, so isSnippet is not set. A range that begins
// before the session's anchor is honoured by CompletionSession::replacementRange.
Suggestion emmet(const EmmetCandidate& candidate, qint64 id)
{
    Suggestion s;
    s.id = id;
    s.label = candidate.abbreviation;
    s.filterText = candidate.abbreviation;
    s.detail = candidate.preview;
    s.documentation = Suggestion::Documentation::plain(QStringLiteral("Emmet\n\n") + candidate.text);
    s.kind = Suggestion::Kind::snippet;
    s.source = Suggestion::Source::emmet;
    s.edit.range = candidate.range;
    s.edit.text = candidate.text;
    s.edit.cursorOffset = candidate.cursorOffset;
    s.edit.fields = candidate.fields;
    return s;
}

} // namespace wexly::CompletionProviders
