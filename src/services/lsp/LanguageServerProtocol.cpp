// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageServerProtocol.h"

#include "services/localization/UIText.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Gives the found value's kind as a phrase that typeMismatch puts into its sentence, so each text
// carries its own article except null.
const char* kindName(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::object: return "an object";
    case JSONValue::Kind::array: return "an array";
    case JSONValue::Kind::string: return "a string";
    case JSONValue::Kind::number: return "a number";
    case JSONValue::Kind::boolean: return "a boolean";
    case JSONValue::Kind::null: return "null";
    }
    return "a value";
}

// A key literal as UTF-16 on the stack, for look-ups that allocate nothing.
class Key {
public:
    explicit Key(const char* key)
    {
        // Each char is widened to one UTF-16 unit without decoding, which is right for ASCII; the
        // keys in this decoder are all ASCII literals.
        for (const char* c = key; *c; ++c)
            m_units.append(char16_t(*c));
    }
    // The view borrows m_units. In require and optional the Key is a temporary that lives until
    // the find call's full expression ends, so the view must not be stored beyond it.
    QStringView view() const { return QStringView(m_units.constData(), m_units.size()); }

private:
    QVarLengthArray<char16_t, 48> m_units;
};

} // namespace

// Joins the steps now open, outermost first: a key, an index 2 and another key give
// "additionalTextEdits.2.range". A part with a null key is an index. At the root the result is
// empty.
QString LSPDecoder::path() const
{
    QStringList parts;
    for (const PathPart& part : m_path)
        parts.append(part.key ? QString::fromLatin1(part.key) : QString::number(part.index));
    return parts.join(u'.');
}

// The first failure wins. Later ones are mostly consequences of it, since reads go on and return
// empty values.
void LSPDecoder::fail(QString text)
{
    if (!m_failure)
        m_failure = std::move(text);
}

// The path is taken from the Steps open at the time of the call, so a caller that has fetched a
// member opens a Step for its key first. Expecting "Int" and finding a string gives "Expected to
// decode Int but found a string instead."
void LSPDecoder::typeMismatch(const char* type, const JSONValue& found)
{
    const QString debug = QStringLiteral("Expected to decode %1 but found %2 instead.")
                              .arg(QString::fromLatin1(type), QString::fromLatin1(kindName(found)));
    fail(UIText::l(QStringLiteral("応答の %@ が %@ でない：%@"), {path(), QString::fromLatin1(type), debug}));
}

void LSPDecoder::dataCorrupted(const QString& debug)
{
    fail(UIText::l(QStringLiteral("応答が読めない：%@ %@"), {path(), debug}));
}

// Not a plain test: a value of another kind is recorded as the decoder's failure. Where another
// kind is acceptable, the code asks the value itself.
bool LSPDecoder::isObject(const JSONValue& value)
{
    if (value.isObject())
        return true;
    typeMismatch("Dictionary", value);
    return false;
}

bool LSPDecoder::isArray(const JSONValue& value)
{
    if (value.isArray())
        return true;
    typeMismatch("Array", value);
    return false;
}

// The type name serves only the text for a null member; checking the kind of what is returned is
// left to the caller. Null is also the answer after any earlier failure, which is how whole
// records can be read without a check between members.
const JSONValue* LSPDecoder::require(const JSONValue& object, const char* key, const char* type)
{
    if (m_failure || !isObject(object))
        return nullptr;
    const JSONValue* value = object.find(Key(key).view());
    if (!value) {
        // The key is added by hand because no Step is open for it: inside element 3, a missing
        // label is reported as "3.label".
        fail(UIText::l(QStringLiteral("応答に %@ がない"), {path() + u'.' + QString::fromLatin1(key)}));
        return nullptr;
    }
    if (value->isNull()) {
        // The Step puts the key into path() while the text is built, and takes it off again when
        // this block ends.
        Step step(*this, key);
        fail(UIText::l(QStringLiteral("応答の %@ が空（%@）"), {path(), QString::fromLatin1(type)}));
        return nullptr;
    }
    return value;
}

// A null answer may mean absent, JSON null, or a failure now or earlier; only failure() tells them
// apart.
const JSONValue* LSPDecoder::optional(const JSONValue& object, const char* key)
{
    if (m_failure || !isObject(object))
        return nullptr;
    const JSONValue* value = object.find(Key(key).view());
    return value && !value->isNull() ? value : nullptr;
}

QString LSPDecoder::string(const JSONValue& object, const char* key)
{
    const JSONValue* value = require(object, key, "String");
    if (!value)
        return {};
    if (!value->isString()) {
        Step step(*this, key);
        typeMismatch("String", *value);
        return {};
    }
    return value->string();
}

std::optional<QString> LSPDecoder::optionalString(const JSONValue& object, const char* key)
{
    const JSONValue* value = optional(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        Step step(*this, key);
        typeMismatch("String", *value);
        return std::nullopt;
    }
    return value->string();
}

namespace {

// NaN fails the first comparison because it is unequal to itself, and infinity fails the second.
// The bound lies just under 2^53 (about 9.007e15), below which a double holds each integer
// exactly, so the cast loses nothing: 3.0 gives 3, 3.5 gives nothing.
std::optional<qint64> wholeNumber(const JSONValue& value)
{
    if (!value.isNumber())
        return std::nullopt;
    const double number = value.number();
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

} // namespace

// A number that is not whole, or too large, is a number all the same: the answer is unreadable
// there rather than of the wrong kind.
void LSPDecoder::notAnInteger(const JSONValue& value)
{
    // Seventeen significant digits are enough to tell any two doubles apart, so the text shows the
    // very number that was parsed.
    if (value.isNumber())
        dataCorrupted(QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(value.number(), 0, 'g', 17));
    else
        typeMismatch("Int", value);
}

qint64 LSPDecoder::integer(const JSONValue& object, const char* key)
{
    const JSONValue* value = require(object, key, "Int");
    if (!value)
        return 0;
    const std::optional<qint64> number = wholeNumber(*value);
    if (!number) {
        Step step(*this, key);
        notAnInteger(*value);
        return 0;
    }
    return *number;
}

std::optional<qint64> LSPDecoder::optionalInteger(const JSONValue& object, const char* key)
{
    const JSONValue* value = optional(object, key);
    if (!value)
        return std::nullopt;
    const std::optional<qint64> number = wholeNumber(*value);
    if (!number) {
        Step step(*this, key);
        notAnInteger(*value);
    }
    // Empty here after a bad number too; the failure recorded above is what sets that apart from
    // an absent member.
    return number;
}

std::optional<bool> LSPDecoder::optionalBool(const JSONValue& object, const char* key)
{
    const JSONValue* value = optional(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        Step step(*this, key);
        typeMismatch("Bool", *value);
        return std::nullopt;
    }
    return value->boolean();
}

LSPPosition LSPDecoder::position(const JSONValue& value)
{
    // Braced initialisers are evaluated left to right, so when both members are bad the line is
    // the one reported.
    return {integer(value, "line"), integer(value, "character")};
}

LSPRange LSPDecoder::range(const JSONValue& value)
{
    LSPRange range;
    if (const JSONValue* start = require(value, "start", "Position")) {
        Step step(*this, "start");
        range.start = position(*start);
    }
    if (const JSONValue* end = require(value, "end", "Position")) {
        Step step(*this, "end");
        range.end = position(*end);
    }
    return range;
}

LSPRange LSPDecoder::range(const JSONValue& object, const char* key)
{
    const JSONValue* value = require(object, key, "Range");
    if (!value)
        return {};
    // Stays open until the range has been read, so a missing line is reported as
    // "range.start.line".
    Step step(*this, key);
    return range(*value);
}

// With neither "range" nor "insert" present, the first branch is taken and the failure names
// "range".
TextEdit LSPDecoder::textEdit(const JSONValue& value)
{
    TextEdit edit;
    // An insert-replace edit carries "insert" in place of "range".
    if (optional(value, "range") || !optional(value, "insert"))
        edit.range = range(value, "range");
    else
        edit.range = range(value, "insert");
    edit.newText = string(value, "newText");
    return edit;
}

QList<TextEdit> LSPDecoder::textEdits(const JSONValue& value)
{
    QList<TextEdit> edits;
    if (m_failure || !isArray(value))
        return edits;
    const JSONArray& items = value.array();
    edits.reserve(items.size());
    // Stops at the first bad edit, whose partly filled record is still appended; the list is
    // meaningful only when failure() is empty.
    for (qsizetype i = 0; i < items.size() && !m_failure; ++i) {
        Step step(*this, i);
        edits.append(textEdit(items[i]));
    }
    return edits;
}

LSPLocation LSPDecoder::location(const JSONValue& value)
{
    return {string(value, "uri"), range(value, "range")};
}

LSPDiagnostic LSPDecoder::diagnostic(const JSONValue& value)
{
    LSPDiagnostic diagnostic;
    diagnostic.range = range(value, "range");
    // Clamped before narrowing to int: 4294967297 would otherwise wrap to 1 and pass for an error,
    // while here it becomes 100.
    if (const std::optional<qint64> severity = optionalInteger(value, "severity"))
        diagnostic.severity = int(std::clamp<qint64>(*severity, -1, 100));
    if (const JSONValue* code = optional(value, "code"))
        diagnostic.code = *code;
    diagnostic.source = optionalString(value, "source");
    diagnostic.message = string(value, "message");
    // Written out from the parsed value, so this text has a buffer of its own; it is empty when
    // encoding gives nothing.
    diagnostic.raw = LSPItemText(value.encoded().value_or(QByteArray()));
    return diagnostic;
}

// Lists recurse, with a blank line between their parts, and an empty list gives an empty string.
// From an object only "value" is kept, so any other member, such as a language, is dropped.
QString LSPDecoder::markup(const JSONValue& value)
{
    if (value.isString())
        return value.string();
    if (value.isArray()) {
        QStringList parts;
        const JSONArray& items = value.array();
        for (qsizetype i = 0; i < items.size() && !m_failure; ++i) {
            Step step(*this, i);
            parts.append(markup(items[i]));
        }
        return parts.join(QStringLiteral("\n\n"));
    }
    return string(value, "value");
}

LSPCompletionItem LSPDecoder::completionItem(const JSONValue& value)
{
    LSPCompletionItem item;
    item.label = string(value, "label");
    if (const std::optional<qint64> kind = optionalInteger(value, "kind"))
        item.kind = int(std::clamp<qint64>(*kind, -1, 1000));
    item.detail = optionalString(value, "detail");
    if (const JSONValue* documentation = optional(value, "documentation")) {
        Step step(*this, "documentation");
        item.documentation = markup(*documentation);
        // Only the object form can carry a kind. It is looked up directly, so its absence records
        // no failure.
        if (documentation->isObject())
            if (const QString* kind = documentation->object().findString(u"kind"))
                item.documentationKind = *kind;
    }
    item.sortText = optionalString(value, "sortText");
    item.filterText = optionalString(value, "filterText");
    item.insertText = optionalString(value, "insertText");
    if (const std::optional<qint64> format = optionalInteger(value, "insertTextFormat"))
        item.insertTextFormat = int(std::clamp<qint64>(*format, -1, 100));
    if (const JSONValue* edit = optional(value, "textEdit")) {
        Step step(*this, "textEdit");
        item.textEdit = textEdit(*edit);
        // A malformed replace range is left out rather than failing the item.
        if (const JSONValue* replace = edit->isObject() ? edit->object().find(u"replace") : nullptr) {
            // A separate decoder is needed because a failure, once recorded, is never cleared and
            // would reject the whole item.
            LSPDecoder replaceDecoder;
            const LSPRange replaceRange = replaceDecoder.range(*replace);
            if (!replaceDecoder.failure())
                item.replaceRange = replaceRange;
        }
    }
    if (const JSONValue* additional = optional(value, "additionalTextEdits")) {
        Step step(*this, "additionalTextEdits");
        item.additionalTextEdits = textEdits(*additional);
    }
    // Read leniently, past the decoder: a member that is no array is ignored and elements that are
    // not strings are skipped, so [".", 5, "("] gives "." and "(".
    if (const JSONValue* characters = value.isObject() ? value.object().find(u"commitCharacters") : nullptr;
        characters && characters->isArray())
        for (const JSONValue& c : characters->array())
            if (c.isString())
                item.commitCharacters.append(c.string());
    // Absent and null mean false. A value of another kind also gives false here, but it records a
    // failure.
    item.preselect = optionalBool(value, "preselect").value_or(false);
    item.deprecated = optionalBool(value, "deprecated").value_or(false);
    item.raw = LSPItemText(value.encoded().value_or(QByteArray()));
    return item;
}

LSPCommand LSPDecoder::command(const JSONValue& value)
{
    LSPCommand command;
    command.title = string(value, "title");
    command.command = string(value, "command");
    if (const JSONValue* arguments = optional(value, "arguments")) {
        Step step(*this, "arguments");
        // An empty array is kept as a present, empty list, distinct from no arguments at all; any
        // other kind fails under the path "arguments".
        if (isArray(*arguments))
            command.arguments = arguments->array();
    }
    return command;
}

} // namespace wexly
