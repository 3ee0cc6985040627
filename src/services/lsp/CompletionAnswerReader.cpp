// SPDX-License-Identifier: GPL-3.0-or-later
// Completion answers run to thousands of items and come at every keystroke, and diagnostics
// to thousands of entries after every change, so they are read from the parse straight into
// records. An item the direct reading does not expect (a wrong
// type, a missing member, documentation as a list) is decoded from its value tree instead,
// which gives the decoder's failure texts.
#include "domain/json/JSONDOM.h"
#include "services/lsp/JSONSlices.h"
#include "services/lsp/LanguageServerProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wexly {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Objects are walked by iterator, each member's key and value read from it: a loop over the
// object's pairs has GCC copy each pair through the stack in two stores and load it back in
// one, which stalls on every member.

// Whether a key is the word: with the length known here, the comparison is a few loads, not a
// call per member.
template <size_t N>
bool is(std::string_view key, const char (&word)[N])
{
    // N counts the literal's closing zero, so "line" has N = 5 and four bytes are compared. The
    // length test comes first and keeps memcmp from reading past a shorter key.
    return key.size() == N - 1 && std::memcmp(key.data(), word, N - 1) == 0;
}

// Each reader answers false when the item needs the decoder.
bool isNull(element value) { return value.type() == element_type::NULL_VALUE; }

bool readText(element value, QString& out)
{
    std::string_view text;
    // get() returns an error code, so a true condition means the value is no string. Null fails
    // here too, and out is then left untouched.
    if (value.get_string().get(text))
        return false;
    out = textOf(text);
    return true;
}

// Details, documentation, kinds, sort texts and edits repeat from item to item: each text is
// made once and shared while it repeats.
class RepeatedText {
public:
    // Null counts as a successful read that leaves out empty; a value that is neither null nor a
    // string returns false. Only the last text is remembered, so a run of equal texts shares one
    // QString, while A, B, A makes three.
    bool read(element value, std::optional<QString>& out)
    {
        if (value.type() == element_type::NULL_VALUE) {
            out.reset();
            return true;
        }
        std::string_view text;
        if (value.get_string().get(text))
            return false;
        // The m_text test matters for a first text that is empty: m_bytes starts empty as well, so
        // comparing bytes alone would find them equal and hand out no value instead of an empty
        // text.
        if (!m_text || text != m_bytes) {
            m_bytes.assign(text);
            m_text = textOf(text);
        }
        out = m_text;
        return true;
    }
    // For members that must have a text: null is refused here, though the overload above takes it.
    bool read(element value, QString& out)
    {
        std::optional<QString> text;
        // Null is tested first because the other overload would accept it and leave text empty,
        // and the dereference below needs a value.
        if (value.type() == element_type::NULL_VALUE || !read(value, text))
            return false;
        out = std::move(*text);
        return true;
    }

private:
    std::string m_bytes;
    std::optional<QString> m_text;
};

// One memory for each kind of member, since each remembers a single text: with one shared by all,
// the detail and sort text of every item would push each other out and nothing would be reused.
struct RepeatedTexts {
    RepeatedText detail, documentation, documentationKind, sortText;
    // An item's filter, insert and edit texts are often the same text: they share one.
    RepeatedText insertions;
};

// A whole number as the decoder takes one: integral and within ±9e15.
bool readWhole(element value, std::optional<qint64>& out)
{
    // Going through double lets 3 and 3.0 both read as 3, while 2.5 is refused because trunc gives
    // 2. The 9e15 bound lies below 2^53, where a double still holds every whole number exactly, so
    // the cast back to qint64 loses nothing.
    double number = 0;
    switch (value.type()) {
    case element_type::NULL_VALUE:
        out.reset();
        return true;
    case element_type::INT64:
        number = double(value.get_int64().value_unsafe());
        break;
    case element_type::UINT64:
        number = double(value.get_uint64().value_unsafe());
        break;
    case element_type::DOUBLE:
        number = value.get_double().value_unsafe();
        break;
    default:
        return false;
    }
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        return false;
    out = qint64(number);
    return true;
}

bool readBool(element value, bool& out)
{
    // Null reads as false; a number or a text is refused and sends the item to the decoder.
    if (isNull(value)) {
        out = false;
        return true;
    }
    return !value.get_bool().get(out);
}

// Both members must be there as whole numbers; other members are ignored. On false, out may
// already hold one of the two, so callers must not use it.
bool readPosition(element value, LSPPosition& out)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    bool line = false, character = false;
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string_view name = member.key();
        const element field = member.value();
        std::optional<qint64> number;
        if (is(name, "line")) {
            // readWhole accepts null and leaves number empty, hence the second test: a position
            // has no use for a missing line.
            if (!readWhole(field, number) || !number)
                return false;
            out.line = *number;
            line = true;
        } else if (is(name, "character")) {
            if (!readWhole(field, number) || !number)
                return false;
            out.character = *number;
            character = true;
        }
    }
    return line && character;
}

// Like readPosition, this needs both ends and may leave out half filled on false. It doesn't check
// that start comes before end.
bool readRange(element value, LSPRange& out)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    bool start = false, end = false;
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string_view name = member.key();
        const element field = member.value();
        if (is(name, "start")) {
            if (!readPosition(field, out.start))
                return false;
            start = true;
        } else if (is(name, "end")) {
            if (!readPosition(field, out.end))
                return false;
            end = true;
        }
    }
    return start && end;
}

// A text edit; `replace` takes the replace range of an insert-replace edit when one is given.
bool readTextEdit(element value, TextEdit& out, std::optional<LSPRange>* replace, RepeatedText* newTexts)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    // The range candidates are kept as elements and read after the loop, because members may come
    // in any order and the choice between them depends on which are present.
    std::optional<element> range, insert;
    bool newText = false;
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string_view name = member.key();
        const element field = member.value();
        if (is(name, "range")) {
            range = isNull(field) ? std::nullopt : std::optional(field);
        } else if (is(name, "insert")) {
            insert = isNull(field) ? std::nullopt : std::optional(field);
        } else if (is(name, "newText")) {
            // With newTexts given, the text is shared with equal ones read just before; without
            // it, a fresh one is made. Null fails on both ways.
            if (!(newTexts ? newTexts->read(field, out.newText) : readText(field, out.newText)))
                return false;
            newText = true;
        } else if (is(name, "replace") && replace) {
            // Read into a local first, so a malformed replace range leaves no half-filled value
            // behind. It only clears the optional and doesn't fail the edit.
            LSPRange r;
            if (readRange(field, r))
                *replace = r;
            else
                replace->reset();
        }
    }
    // A plain range wins over insert. An edit with only insert and replace gets the insert range
    // in out.range and the replace range in *replace; with neither range nor insert, taken is
    // empty and the edit fails.
    const std::optional<element> taken = range || !insert ? range : insert;
    return taken && readRange(*taken, out.range) && newText;
}

// Takes null, a plain string, or an object with value and kind. The kind is cleared on each of
// these ways, so a plain string never keeps one from an earlier documentation member of the same
// item.
bool readDocumentation(element value, LSPCompletionItem& item, RepeatedTexts& repeats)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        item.documentation.reset();
        item.documentationKind.reset();
        return true;
    case element_type::STRING:
        item.documentationKind.reset();
        return repeats.documentation.read(value, item.documentation);
    case element_type::OBJECT:
        break;
    default:
        return false;
    }
    bool text = false;
    item.documentationKind.reset();
    // The switch has let only objects through, so the unchecked access holds.
    const simdjson::dom::object object = value.get_object().value_unsafe();
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string_view name = member.key();
        const element field = member.value();
        if (is(name, "value")) {
            // The type is tested as well because the optional overload of read accepts null, which
            // would otherwise count as a text found.
            if (field.type() != element_type::STRING || !repeats.documentation.read(field, item.documentation))
                return false;
            text = true;
        } else if (is(name, "kind")) {
            // A kind that is no string is dropped and the text kept: the item need not go to the
            // decoder for it.
            if (field.type() != element_type::STRING || !repeats.documentationKind.read(field, item.documentationKind))
                item.documentationKind.reset();
        }
    }
    return text;
}

// The item read directly; false when it needs the decoder.
bool readItem(element value, LSPCompletionItem& item, RepeatedTexts& repeats)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    // The one member an item can't do without. The rest may be missing and then keep the values
    // the item was made with.
    bool label = false;
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string_view key = member.key();
        const element v = member.value();
        bool ok = true;
        std::optional<qint64> number;
        if (is(key, "label")) {
            ok = readText(v, item.label);
            label = true;
        } else if (is(key, "kind")) {
            ok = readWhole(v, number);
            // Clamping before the cast keeps a large number from overflowing int: 5000000000
            // becomes 1000 and -7 becomes -1. Null, or a failed read, leaves number empty and so
            // the kind too.
            item.kind = number ? std::optional(int(std::clamp<qint64>(*number, -1, 1000))) : std::nullopt;
        } else if (is(key, "detail")) {
            ok = repeats.detail.read(v, item.detail);
        } else if (is(key, "documentation")) {
            ok = readDocumentation(v, item, repeats);
        } else if (is(key, "sortText")) {
            ok = repeats.sortText.read(v, item.sortText);
        } else if (is(key, "filterText")) {
            ok = repeats.insertions.read(v, item.filterText);
        } else if (is(key, "insertText")) {
            ok = repeats.insertions.read(v, item.insertText);
        } else if (is(key, "insertTextFormat")) {
            ok = readWhole(v, number);
            item.insertTextFormat = number ? std::optional(int(std::clamp<qint64>(*number, -1, 100))) : std::nullopt;
        } else if (is(key, "textEdit")) {
            // Cleared before the edit is read, so when a key is repeated, the last edit doesn't
            // inherit the replace range of an earlier one.
            item.replaceRange.reset();
            if (isNull(v)) {
                item.textEdit.reset();
            } else {
                ok = readTextEdit(v, item.textEdit.emplace(), &item.replaceRange, &repeats.insertions);
            }
        } else if (is(key, "additionalTextEdits")) {
            item.additionalTextEdits.clear();
            if (!isNull(v)) {
                simdjson::dom::array edits;
                // Success is error code zero, hence the negation. A value that is neither null nor
                // an array fails the item.
                ok = !v.get_array().get(edits);
                if (ok)
                    for (const element e : edits) {
                        TextEdit edit;
                        // No replace slot and no shared texts here: a "replace" member is ignored,
                        // and each new text is made afresh. One bad edit fails the whole item,
                        // since applying only some of them would change the completion's meaning.
                        if (!readTextEdit(e, edit, nullptr, nullptr)) {
                            ok = false;
                            break;
                        }
                        item.additionalTextEdits.append(edit);
                    }
            }
        } else if (is(key, "commitCharacters")) {
            // Read leniently, unlike the edits above: anything but an array leaves the list empty,
            // and elements that are no strings are skipped, without sending the item to the
            // decoder.
            item.commitCharacters.clear();
            simdjson::dom::array characters;
            if (!v.get_array().get(characters))
                for (const element c : characters) {
                    std::string_view text;
                    if (!c.get_string().get(text))
                        item.commitCharacters.append(textOf(text));
                }
        } else if (is(key, "preselect")) {
            ok = readBool(v, item.preselect);
        } else if (is(key, "deprecated")) {
            ok = readBool(v, item.deprecated);
        }
        // Stops at the first member that doesn't fit. The item is then partly filled, which does
        // no harm because readAnswer overwrites it with the decoder's result.
        if (!ok)
            return false;
    }
    return label;
}

} // namespace

namespace {

// `found`: where the items sit, when a scan of the text found them.
Expected<LSPCompletionList, QString> readAnswer(const QByteArray& whole, const std::optional<JSONSlices::ListSpans>& found)
{
    const std::optional<element> root = parseJSONDocument(whole);
    if (!root)
        return unexpected(QStringLiteral("the server sent a body that is not JSON"));
    LSPCompletionList list;
    std::optional<element> items;
    // The slices stand only where the scan saw the members the parse did.
    bool sliced = false;
    if (root->type() == element_type::ARRAY) {
        items = *root;
        // A bare array is the whole answer and has no members to count; a negative count in the
        // spans marks that form.
        sliced = found && found->members < 0;
    } else if (root->type() == element_type::OBJECT) {
        const simdjson::dom::object object = root->get_object().value_unsafe();
        for (auto member = object.begin(); member != object.end(); ++member) {
            const std::string_view name = member.key();
            const element field = member.value();
            if (is(name, "items"))
                items = field;
            else if (is(name, "isIncomplete"))
                list.isIncomplete = field.type() == element_type::BOOL && field.get_bool().value_unsafe();
        }
        // Comparing the number of members catches a scan that saw a different object than the
        // parse did, for example one that stopped early. The spans are then not used.
        sliced = found && found->members == qsizetype(object.size());
    }
    // An answer without an items array, such as null or an object whose items is null, is an empty
    // list and not an error; isIncomplete is kept if it was read.
    if (!items || items->type() != element_type::ARRAY)
        return list;
    const simdjson::dom::array array = items->get_array().value_unsafe();
    const QList<JSONSlices::Span>* slices = sliced ? &found->elements : nullptr;
    // Spans are matched to items by index alone, so a differing count would give items the raw
    // text of others. All spans are dropped then, and each raw text is encoded from the value
    // tree.
    if (slices && slices->size() != qsizetype(array.size()))
        slices = nullptr;
    list.items.reserve(qsizetype(array.size()));
    JSONTextCache texts;
    RepeatedTexts repeats;
    qsizetype index = 0;
    for (const element value : array) {
        // Read in its place in the list, which was made large enough.
        LSPCompletionItem& item = list.items.emplace_back();
        if (!readItem(value, item, repeats)) {
            LSPDecoder decoder;
            LSPDecoder::Step step(decoder, index);
            // The decoder starts over from the value tree and its result replaces whatever
            // readItem had filled in. If it fails too, the whole answer is given up with its
            // failure text, unlike a bad diagnostic, which is only skipped.
            item = decoder.completionItem(jsonValue(value, texts));
            if (decoder.failure())
                return unexpected(*decoder.failure());
        }
        if (slices) {
            const JSONSlices::Span span = (*slices)[index];
            // Spans are byte offsets into whole with the end excluded: start 10 and end 25 give 15
            // bytes.
            item.raw = LSPItemText(whole, span.start, span.end - span.start);
        } else {
            item.raw = LSPItemText(jsonValue(value, texts).encoded().value_or(QByteArray()));
        }
        ++index;
    }
    return list;
}

// The entry read directly; false when it needs the decoder.
bool readDiagnostic(element value, LSPDiagnostic& diagnostic, RepeatedText& sources, RepeatedText& messages,
                    JSONTextCache& texts)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    // A diagnostic needs both a range and a message; severity, code and source may be missing.
    bool range = false, message = false;
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string_view key = member.key();
        const element v = member.value();
        bool ok = true;
        if (is(key, "range")) {
            ok = readRange(v, diagnostic.range);
            range = true;
        } else if (is(key, "severity")) {
            std::optional<qint64> number;
            ok = readWhole(v, number);
            diagnostic.severity = number ? std::optional(int(std::clamp<qint64>(*number, -1, 100))) : std::nullopt;
        } else if (is(key, "code")) {
            // The code is kept as a value tree because any JSON type is accepted for it; null
            // counts as no code.
            diagnostic.code = isNull(v) ? std::nullopt : std::optional(jsonValue(v, texts));
        } else if (is(key, "source")) {
            ok = sources.read(v, diagnostic.source);
        } else if (is(key, "message")) {
            // The same fault is often reported many times over.
            ok = messages.read(v, diagnostic.message);
            message = true;
        }
        if (!ok)
            return false;
    }
    return range && message;
}

} // namespace

// Returns nothing when the body isn't a JSON object or lacks a text uri or a diagnostics array.
// The offsets in list must count from the start of params, as the raw texts are cut from it.
std::optional<LSPPublishedDiagnostics> readPublishedDiagnostics(const QByteArray& params,
                                                                const std::optional<JSONSlices::ListSpans>& list)
{
    const std::optional<element> root = parseJSONDocument(params);
    simdjson::dom::object object;
    if (!root || root->get_object().get(object))
        return std::nullopt;
    std::optional<element> entries;
    LSPPublishedDiagnostics published;
    bool uri = false;
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string_view key = member.key();
        if (is(key, "uri"))
            uri = readText(member.value(), published.uri);
        else if (is(key, "diagnostics"))
            entries = member.value();
    }
    simdjson::dom::array array;
    if (!uri || !entries || entries->get_array().get(array))
        return std::nullopt;
    // The slices stand only where the scan saw the members the parse did.
    const QList<JSONSlices::Span>* slices =
        list && list->members == qsizetype(object.size()) && list->elements.size() == qsizetype(array.size())
        ? &list->elements
        : nullptr;
    published.diagnostics.reserve(qsizetype(array.size()));
    JSONTextCache texts;
    RepeatedText sources, messages;
    qsizetype index = 0;
    for (const element value : array) {
        LSPDiagnostic diagnostic;
        if (!readDiagnostic(value, diagnostic, sources, messages, texts)) {
            LSPDecoder decoder;
            diagnostic = decoder.diagnostic(jsonValue(value, texts));
            if (decoder.failure()) {
                // A diagnostic the decoder refuses too is left out and the others are kept. The
                // index still moves on, because it counts entries of the array: if entry 1 of
                // three is dropped, entry 2 must still take span 2.
                ++index;
                continue;
            }
        }
        if (slices) {
            const JSONSlices::Span span = (*slices)[index];
            diagnostic.raw = LSPItemText(params, span.start, span.end - span.start);
        } else {
            diagnostic.raw = LSPItemText(jsonValue(value, texts).encoded().value_or(QByteArray()));
        }
        published.diagnostics.append(std::move(diagnostic));
        ++index;
    }
    return published;
}

Expected<LSPCompletionList, QString> readCompletionAnswer(QByteArrayView json)
{
    // The view is copied into a byte array first, since the overload that does the work takes its
    // text as one.
    return readCompletionAnswer(json.toByteArray());
}

Expected<LSPCompletionList, QString> readCompletionAnswer(const QByteArray& json)
{
    std::optional<JSONSlices::ListSpans> found;
    // Finds where the items sit in the text, so that their raw texts can be cut out of it. If
    // found stays empty, readAnswer encodes them from the value tree instead.
    JSONSlices::listValue(QByteArrayView(json), 0, found);
    return readAnswer(json, found);
}

// For callers that already have the spans, which saves a second scan. Their offsets must refer to
// json itself, because readAnswer applies them to it unchanged.
Expected<LSPCompletionList, QString> readCompletionAnswer(const QByteArray& json,
                                                          const std::optional<JSONSlices::ListSpans>& items)
{
    return readAnswer(json, items);
}

} // namespace wexly
