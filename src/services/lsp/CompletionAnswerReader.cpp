// SPDX-License-Identifier: GPL-3.0-or-later
// Completion answers run to thousands of items and come at every keystroke, so they are read
// from the parse straight into records. An item the direct reading does not expect (a wrong
// type, a missing member, documentation as a list) is decoded from its value tree instead,
// which gives the decoder's failure texts.
#include "domain/json/JSONDOM.h"
#include "services/lsp/JSONSlices.h"
#include "services/lsp/LanguageServerProtocol.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Each reader answers false when the item needs the decoder.
bool isNull(element value) { return value.type() == element_type::NULL_VALUE; }

bool readText(element value, QString& out)
{
    std::string_view text;
    if (value.get_string().get(text))
        return false;
    out = textOf(text);
    return true;
}

// Details, documentation and kinds repeat from item to item: each text is made once and
// shared while it repeats.
class RepeatedText {
public:
    bool read(element value, std::optional<QString>& out)
    {
        if (value.type() == element_type::NULL_VALUE) {
            out.reset();
            return true;
        }
        std::string_view text;
        if (value.get_string().get(text))
            return false;
        if (!m_text || text != m_bytes) {
            m_bytes.assign(text);
            m_text = textOf(text);
        }
        out = m_text;
        return true;
    }

private:
    std::string m_bytes;
    std::optional<QString> m_text;
};

struct RepeatedTexts {
    RepeatedText detail, documentation, documentationKind;
};

bool readOptionalText(element value, std::optional<QString>& out)
{
    if (isNull(value)) {
        out.reset();
        return true;
    }
    QString text;
    if (!readText(value, text))
        return false;
    out = std::move(text);
    return true;
}

// A whole number as the decoder takes one: integral and within ±9e15.
bool readWhole(element value, std::optional<qint64>& out)
{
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
    if (isNull(value)) {
        out = false;
        return true;
    }
    return !value.get_bool().get(out);
}

bool readPosition(element value, LSPPosition& out)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    bool line = false, character = false;
    for (const auto member : object) {
        std::optional<qint64> number;
        if (member.key == "line") {
            if (!readWhole(member.value, number) || !number)
                return false;
            out.line = *number;
            line = true;
        } else if (member.key == "character") {
            if (!readWhole(member.value, number) || !number)
                return false;
            out.character = *number;
            character = true;
        }
    }
    return line && character;
}

bool readRange(element value, LSPRange& out)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    bool start = false, end = false;
    for (const auto member : object) {
        if (member.key == "start") {
            if (!readPosition(member.value, out.start))
                return false;
            start = true;
        } else if (member.key == "end") {
            if (!readPosition(member.value, out.end))
                return false;
            end = true;
        }
    }
    return start && end;
}

// A text edit; `replace` takes the replace range of an insert-replace edit when one is given.
bool readTextEdit(element value, TextEdit& out, std::optional<LSPRange>* replace)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    std::optional<element> range, insert;
    bool newText = false;
    for (const auto member : object) {
        if (member.key == "range") {
            range = isNull(member.value) ? std::nullopt : std::optional(member.value);
        } else if (member.key == "insert") {
            insert = isNull(member.value) ? std::nullopt : std::optional(member.value);
        } else if (member.key == "newText") {
            if (!readText(member.value, out.newText))
                return false;
            newText = true;
        } else if (member.key == "replace" && replace) {
            LSPRange r;
            if (readRange(member.value, r))
                *replace = r;
            else
                replace->reset();
        }
    }
    const std::optional<element> taken = range || !insert ? range : insert;
    return taken && readRange(*taken, out.range) && newText;
}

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
    const simdjson::dom::object object = value.get_object().value_unsafe();
    for (const auto member : object) {
        if (member.key == "value") {
            if (member.value.type() != element_type::STRING || !repeats.documentation.read(member.value, item.documentation))
                return false;
            text = true;
        } else if (member.key == "kind") {
            if (member.value.type() != element_type::STRING || !repeats.documentationKind.read(member.value, item.documentationKind))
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
    bool label = false;
    for (const auto member : object) {
        const std::string_view key = member.key;
        const element v = member.value;
        bool ok = true;
        std::optional<qint64> number;
        if (key == "label") {
            ok = readText(v, item.label);
            label = true;
        } else if (key == "kind") {
            ok = readWhole(v, number);
            item.kind = number ? std::optional(int(std::clamp<qint64>(*number, -1, 1000))) : std::nullopt;
        } else if (key == "detail") {
            ok = repeats.detail.read(v, item.detail);
        } else if (key == "documentation") {
            ok = readDocumentation(v, item, repeats);
        } else if (key == "sortText") {
            ok = readOptionalText(v, item.sortText);
        } else if (key == "filterText") {
            ok = readOptionalText(v, item.filterText);
        } else if (key == "insertText") {
            ok = readOptionalText(v, item.insertText);
        } else if (key == "insertTextFormat") {
            ok = readWhole(v, number);
            item.insertTextFormat = number ? std::optional(int(std::clamp<qint64>(*number, -1, 100))) : std::nullopt;
        } else if (key == "textEdit") {
            item.replaceRange.reset();
            if (isNull(v)) {
                item.textEdit.reset();
            } else {
                TextEdit edit;
                ok = readTextEdit(v, edit, &item.replaceRange);
                item.textEdit = edit;
            }
        } else if (key == "additionalTextEdits") {
            item.additionalTextEdits.clear();
            if (!isNull(v)) {
                simdjson::dom::array edits;
                ok = !v.get_array().get(edits);
                if (ok)
                    for (const element e : edits) {
                        TextEdit edit;
                        if (!readTextEdit(e, edit, nullptr)) {
                            ok = false;
                            break;
                        }
                        item.additionalTextEdits.append(edit);
                    }
            }
        } else if (key == "commitCharacters") {
            item.commitCharacters.clear();
            simdjson::dom::array characters;
            if (!v.get_array().get(characters))
                for (const element c : characters) {
                    std::string_view text;
                    if (!c.get_string().get(text))
                        item.commitCharacters.append(textOf(text));
                }
        } else if (key == "preselect") {
            ok = readBool(v, item.preselect);
        } else if (key == "deprecated") {
            ok = readBool(v, item.deprecated);
        }
        if (!ok)
            return false;
    }
    return label;
}

} // namespace

namespace {

// `found`: where the items sit, as a scan of the text found them; null to scan here.
Expected<LSPCompletionList, QString> readAnswer(const QByteArray& whole, const std::optional<element>& root,
                                                const std::optional<JSONSlices::ListSpans>* found)
{
    if (!root)
        return unexpected(QStringLiteral("the server sent a body that is not JSON"));
    std::optional<JSONSlices::ListSpans> scanned;
    if (!found) {
        JSONSlices::listValue(QByteArrayView(whole), 0, scanned);
        found = &scanned;
    }
    LSPCompletionList list;
    std::optional<element> items;
    // The slices stand only where the scan saw the members the parse did.
    bool sliced = false;
    if (root->type() == element_type::ARRAY) {
        items = *root;
        sliced = *found && (*found)->members < 0;
    } else if (root->type() == element_type::OBJECT) {
        const simdjson::dom::object object = root->get_object().value_unsafe();
        for (const auto member : object) {
            if (member.key == "items")
                items = member.value;
            else if (member.key == "isIncomplete")
                list.isIncomplete = member.value.type() == element_type::BOOL && member.value.get_bool().value_unsafe();
        }
        sliced = *found && (*found)->members == qsizetype(object.size());
    }
    if (!items || items->type() != element_type::ARRAY)
        return list;
    const simdjson::dom::array array = items->get_array().value_unsafe();
    const QList<JSONSlices::Span>* slices = sliced ? &(*found)->elements : nullptr;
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
            item = decoder.completionItem(jsonValue(value, texts));
            if (decoder.failure())
                return unexpected(*decoder.failure());
        }
        if (slices) {
            const JSONSlices::Span span = (*slices)[index];
            item.raw = LSPItemText(whole, span.start, span.end - span.start);
        } else {
            item.raw = LSPItemText(jsonValue(value, texts).encoded().value_or(QByteArray()));
        }
        ++index;
    }
    return list;
}

} // namespace

Expected<LSPCompletionList, QString> readCompletionAnswer(QByteArrayView json)
{
    const QByteArray whole = json.toByteArray();
    return readAnswer(whole, parseJSONDocument(json), nullptr);
}

Expected<LSPCompletionList, QString> readCompletionAnswer(const QByteArray& json)
{
    return readAnswer(json, parseJSONDocument(json), nullptr);
}

Expected<LSPCompletionList, QString> readCompletionAnswer(const QByteArray& json,
                                                          const std::optional<JSONSlices::ListSpans>& items)
{
    return readAnswer(json, parseJSONDocument(json), &items);
}

} // namespace wexly
