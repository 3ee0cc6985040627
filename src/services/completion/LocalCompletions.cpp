// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/LocalCompletions.h"

#include "domain/completion/CompletionPlace.h"
#include "domain/completion/Graphemes.h"
#include "domain/json/JSONValue.h"
#include "services/localization/UIText.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

namespace wexly::LocalCompletions {

namespace {

using CompletionText::isLetter;
using CompletionText::isLetterOrNumber;
using CompletionText::isWhitespace;

// Works out from the text before the cursor which HTML or CSS candidates fit, and returns them
// with the range each one replaces and where the cursor goes afterwards. The data comes from two
// JSON resources, decoded strictly on first use and then shared by every call. The HTML side tries
// a closing tag, a tag name, an attribute value and an attribute name in that order; the CSS side
// first tells a selector from a declaration by the last braces. Nearly all lists pass through one
// ranking step, which filters by the typed text and otherwise keeps the order given.
bool isTagCharacter(QStringView c)
{
    return isLetterOrNumber(c) || c == u"-";
}

// Reading the data: a required member of the wrong type rejects the whole file.
struct Reader {
    // Sticky: once set it stays set. The readers hand back empty values and carry on, so a decoder
    // has to test it once at the end before it returns its data.
    bool failed = false;
    // The result points into the object and is null when the key is absent. A value that is not an
    // object counts as lacking the key, which is a failure only for a required one.
    const JSONValue* member(const JSONValue& object, QStringView key, bool required)
    {
        const JSONValue* found = object.isObject() ? object.object().find(key) : nullptr;
        if (!found && required)
            failed = true;
        return found;
    }
    QString string(const JSONValue& object, QStringView key)
    {
        const JSONValue* found = member(object, key, true);
        if (!found || !found->isString()) {
            failed = true;
            return {};
        }
        return found->string();
    }
    // An absent key is fine and gives nothing; a key that is there with something other than a
    // string fails the whole file.
    std::optional<QString> optionalString(const JSONValue& object, QStringView key)
    {
        const JSONValue* found = member(object, key, false);
        if (!found)
            return std::nullopt;
        if (!found->isString()) {
            failed = true;
            return std::nullopt;
        }
        return found->string();
    }
    const JSONArray* array(const JSONValue& object, QStringView key)
    {
        const JSONValue* found = member(object, key, true);
        if (!found || !found->isArray()) {
            failed = true;
            return nullptr;
        }
        // Borrowed from the parsed root, so it may be used only while that root is alive.
        return &found->array();
    }
    QStringList strings(const JSONValue& object, QStringView key)
    {
        QStringList out;
        if (const JSONArray* list = array(object, key)) {
            for (const JSONValue& value : *list) {
                if (!value.isString()) {
                    failed = true;
                    return {};
                }
                out.append(value.string());
            }
        }
        return out;
    }
    // Each element needs a string "n"; "v" and "d" may be left out. An element that is not an
    // object fails through the missing "n".
    QList<HTMLData::Attribute> attributes(const JSONValue& object, QStringView key)
    {
        QList<HTMLData::Attribute> out;
        if (const JSONArray* list = array(object, key))
            for (const JSONValue& value : *list)
                out.append({string(value, u"n"), optionalString(value, u"v"), optionalString(value, u"d")});
        return out;
    }
};

std::optional<QByteArray> resource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

Item item(const QString& label, std::optional<QString> detail, std::optional<QString> documentation, QString insert,
          TextRange range, qsizetype cursor, Item::Kind kind)
{
    return {label, std::move(detail), std::move(documentation), std::move(insert), range, cursor, kind};
}

// For plain names: the label is also the inserted text, and the cursor ends up behind it.
QList<Item> listItems(const QStringList& names, TextRange range, Item::Kind kind, const std::optional<QString>& detail = {})
{
    QList<Item> out;
    out.reserve(names.size());
    for (const QString& name : names)
        out.append(item(name, detail, std::nullopt, name, range, name.size(), kind));
    return out;
}

} // namespace

std::optional<HTMLData> HTMLData::decode(const QByteArray& json)
{
    const std::optional<JSONValue> root = JSONValue::parse(QByteArrayView(json));
    if (!root || !root->isObject())
        return std::nullopt;
    Reader reader;
    HTMLData data;
    if (const JSONArray* tags = reader.array(*root, u"tags")) {
        for (const JSONValue& tag : *tags) {
            Tag t;
            t.n = reader.string(tag, u"n");
            t.d = reader.optionalString(tag, u"d");
            t.a = reader.attributes(tag, u"a");
            const JSONValue* isVoid = reader.member(tag, u"void", true);
            if (!isVoid || !isVoid->isBool())
                reader.failed = true;
            else
                t.isVoid = isVoid->boolean();
            // Appended even when a member was bad; the check of the flag at the end throws the
            // whole result away.
            data.tags.append(std::move(t));
        }
    }
    data.globalAttributes = reader.attributes(*root, u"globalAttributes");
    const JSONValue* sets = reader.member(*root, u"valueSets", true);
    if (!sets || !sets->isObject()) {
        reader.failed = true;
    } else {
        for (const auto& [name, value] : sets->object().members()) {
            // The set's value is wrapped as {"v": value} so that the reader for string lists,
            // which looks up a key, can check it like any other member.
            JSONValue holder = JSONValue(JSONObject::fromMembers({{QStringLiteral("v"), value}}));
            data.valueSets.insert(name, reader.strings(holder, u"v"));
        }
    }
    if (reader.failed)
        return std::nullopt;
    return data;
}

std::optional<CSSData> CSSData::decode(const QByteArray& json)
{
    const std::optional<JSONValue> root = JSONValue::parse(QByteArrayView(json));
    if (!root || !root->isObject())
        return std::nullopt;
    Reader reader;
    CSSData data;
    if (const JSONArray* properties = reader.array(*root, u"properties")) {
        for (const JSONValue& property : *properties) {
            Property p;
            p.n = reader.string(property, u"n");
            p.d = reader.optionalString(property, u"d");
            const JSONValue* r = reader.member(property, u"r", true);
            // The number is clamped before the cast, because converting a double outside the range
            // of qint64 is undefined behaviour.
            if (!r || !r->isNumber())
                reader.failed = true;
            else
                p.r = qint64(std::clamp(r->number(), -1e15, 1e15));
            p.v = reader.strings(property, u"v");
            data.properties.append(std::move(p));
        }
    }
    data.pseudoClasses = reader.strings(*root, u"pseudoClasses");
    data.pseudoElements = reader.strings(*root, u"pseudoElements");
    data.atDirectives = reader.strings(*root, u"atDirectives");
    if (reader.failed)
        return std::nullopt;
    return data;
}

const std::optional<HTMLData>& html()
{
    // Initialised once, on the first call. A missing or rejected file is remembered as nothing too
    // and is not tried again.
    static const std::optional<HTMLData> data = [] {
        const std::optional<QByteArray> bytes = resource(QStringLiteral(":/completion/html.json"));
        return bytes ? HTMLData::decode(*bytes) : std::nullopt;
    }();
    return data;
}

const std::optional<CSSData>& css()
{
    static const std::optional<CSSData> data = [] {
        const std::optional<QByteArray> bytes = resource(QStringLiteral(":/completion/css.json"));
        return bytes ? CSSData::decode(*bytes) : std::nullopt;
    }();
    return data;
}

// Case-insensitive. Labels that start with the prefix come before those that merely contain it,
// and the rest are dropped; each group keeps the incoming order. For "or", the labels "color",
// "order" and "width" give "order", "color".
QList<Item> rank(const QList<Item>& items, const QString& prefix)
{
    const QString p = prefix.toLower();
    if (p.isEmpty())
        return items;
    QList<Item> starting;
    QList<Item> containing;
    for (const Item& item : items) {
        const QString label = item.label.toLower();
        if (label.startsWith(p))
            starting.append(item);
        else if (label.contains(p))
            containing.append(item);
    }
    starting.append(containing);
    return starting;
}

std::optional<QString> unclosedTag(QStringView before)
{
    return unclosedTag(before, html());
}

// Keeps a stack of open tag names and returns the innermost one, lower-cased. For
// "<div><p><br></p>" the stack grows to div, p; br is skipped as void, "</p>" cuts it back to div,
// and div is returned.
std::optional<QString> unclosedTag(QStringView before, const std::optional<HTMLData>& data)
{
    // Group 1 is the slash of a closing tag, group 2 the name, group 3 the slash of a self-closing
    // one. The lazy middle part leaves that last slash to group 3. A tag without its ">" does not
    // match.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][-A-Za-z0-9]*)[^>]*?(/?)>"));
    if (!tag.isValid())
        return std::nullopt;
    // Without data this stays empty, and then a void tag counts as open like any other.
    QSet<QString> voids;
    if (data)
        for (const HTMLData::Tag& t : data->tags)
            if (t.isVoid)
                voids.insert(t.n);
    QStringList stack;
    for (auto it = tag.globalMatch(before); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool closing = match.capturedView(1) == u"/";
        const QString name = match.capturedView(2).toString().toLower();
        if (match.capturedView(3) == u"/" || voids.contains(name))
            continue;
        if (closing) {
            // Closing a tag also drops whatever was opened after it, so "<div><p></div>" leaves
            // nothing open. A closing tag that has no partner is ignored.
            const qsizetype at = stack.lastIndexOf(name);
            if (at >= 0)
                stack.resize(at);
        } else {
            stack.append(name);
        }
    }
    if (stack.isEmpty())
        return std::nullopt;
    return stack.last();
}

std::optional<QList<Item>> htmlItems(QStringView text, qsizetype location)
{
    return htmlItems(text, location, html());
}

// Nothing means the cursor is not in a tag or the data is absent; an empty list means it is in a
// tag but there is nothing to offer. Callers can tell the two apart, so the returns below must not
// be mixed up.
std::optional<QList<Item>> htmlItems(QStringView text, qsizetype location, const std::optional<HTMLData>& data)
{
    if (!data || location < 0 || location > text.size())
        return std::nullopt;
    const QStringView before = text.left(location);
    const qsizetype lt = before.lastIndexOf(u'<');
    // The cursor is in a tag when the last "<" comes after the last ">". With no ">" at all the
    // index is -1, which passes.
    if (lt < 0 || before.lastIndexOf(u'>') > lt)
        return std::nullopt;
    const QStringView inside = before.mid(lt + 1);
    const qsizetype start = location - inside.size();
    if (inside.startsWith(u'/')) {
        const QStringView name = inside.mid(1);
        if (!CompletionText::all(name, isTagCharacter))
            return std::nullopt;
        // Only the text before this "<" is searched, so the tag being typed plays no part.
        const std::optional<QString> open = unclosedTag(before.left(lt), data);
        if (!open)
            return QList<Item>();
        // For "<div></di" with the cursor at 9, "<" is at 5 and start is 6; the range is 7 with
        // length 2, "div>" is inserted and the cursor goes to 4. The item is not ranked, so it is
        // offered whatever letters follow the slash.
        return QList<Item>{item(*open, UIText::l(QStringLiteral("閉じタグ")), std::nullopt, *open + u'>',
                                {start + 1, name.size()}, open->size() + 1, Item::Kind::tag)};
    }
    if (CompletionText::all(inside, [](QStringView c) { return isTagCharacter(c) || c == u"!"; })) {
        QList<Item> tags;
        tags.reserve(data->tags.size());
        for (const HTMLData::Tag& t : data->tags)
            tags.append(item(t.n, std::nullopt, t.d, t.n, {start, inside.size()}, t.n.size(), Item::Kind::tag));
        return rank(tags, inside.toString());
    }
    // An unknown tag name leaves element null; from then on only the global attributes are
    // considered.
    const QString tagName = inside.left(CompletionText::leadingRun(inside, isTagCharacter)).toString().toLower();
    const HTMLData::Tag* element = nullptr;
    for (const HTMLData::Tag& t : data->tags) {
        if (t.n == tagName) {
            element = &t;
            break;
        }
    }
    if (const auto value = CompletionSyntax::attributeValue(inside, false)) {
        const HTMLData::Attribute* attribute = nullptr;
        if (element)
            for (const HTMLData::Attribute& a : element->a)
                if (!attribute && a.n == value->attribute)
                    attribute = &a;
        // Runs after the element's own attributes and fills in only when none matched, so an
        // element's own definition wins over a global one of the same name.
        for (const HTMLData::Attribute& a : data->globalAttributes)
            if (!attribute && a.n == value->attribute)
                attribute = &a;
        // The attribute's v is the key of a value set. With no v, or a key that has no set, there
        // are no values to list.
        if (!attribute || !attribute->v || !data->valueSets.contains(*attribute->v))
            return QList<Item>();
        const qsizetype typed = value->value.size();
        return rank(listItems(data->valueSets.value(*attribute->v), {location - typed, typed}, Item::Kind::value, value->attribute),
                    value->value);
    }
    // The second entry from the end is used as the start of the last character, so a character of
    // several UTF-16 units is tested whole.
    const QList<qsizetype> starts = CompletionText::characterStarts(inside);
    const QStringView last = inside.mid(starts[starts.size() - 2]);
    // After any other character, such as "=" or a quote, no attribute name can be starting here.
    if (!(isWhitespace(last) || isLetter(last) || last == u"-"))
        return QList<Item>();
    // Length of the attribute name typed so far, zero after a space; it becomes the range to
    // replace. The colon keeps a name such as "xlink:href" in one piece.
    const qsizetype partial =
        CompletionText::trailingRun(inside, [](QStringView c) { return isLetterOrNumber(c) || c == u"-" || c == u":"; });
    const QStringView rest = inside.chopped(partial);
    // Must come before the next step, which indexes the last character of rest.
    if (rest.isEmpty()) 
        return QList<Item>();
    const QList<qsizetype> restStarts = CompletionText::characterStarts(rest);
    // A name has to be set off by whitespace: in "a hr" the rest is "a " and passes, while a name
    // directly behind a quote is turned down.
    if (!isWhitespace(rest.mid(restStarts[restStarts.size() - 2])))
        return QList<Item>();
    QList<Item> out;
    // Own attributes are added first, so a global one of the same name is left out.
    QSet<QString> seen;
    const auto add = [&](const HTMLData::Attribute& a, bool own) {
        if (seen.contains(a.n))
            return;
        seen.insert(a.n);
        // An attribute whose v is "v" is inserted as its bare name. Others get ="" and a cursor
        // between the quotes: "href" becomes href="" with the cursor at 4 + 2 = 6.
        const bool bare = a.v == QStringLiteral("v");
        std::optional<QString> detail;
        if (element)
            detail = own ? element->n : UIText::l(QStringLiteral("全体"));
        out.append(item(a.n, detail, a.d, bare ? a.n : a.n + QStringLiteral("=\"\""), {location - partial, partial},
                        bare ? a.n.size() : a.n.size() + 2, Item::Kind::attribute));
    };
    if (element)
        for (const HTMLData::Attribute& a : element->a)
            add(a, true);
    for (const HTMLData::Attribute& a : data->globalAttributes)
        add(a, false);
    return rank(out, inside.right(partial).toString());
}

QList<Item> cssItems(QStringView text, qsizetype location)
{
    return cssItems(text, location, css());
}

QList<Item> cssItems(QStringView text, qsizetype location, const std::optional<CSSData>& data)
{
    if (!data || location < 0 || location > text.size())
        return {};
    const QStringView before = text.left(location);
    const qsizetype open = before.lastIndexOf(u'{');
    const qsizetype close = before.lastIndexOf(u'}');
    // Outside a block when there is no "{" or the last "}" comes after it, as in "a { color: red }
    // b:h". Only the last brace of each kind is compared; nesting depth is not counted.
    if (open < 0 || close >= open) {
        const QStringView token = CompletionSyntax::selectorToken(before);
        const qsizetype at = token.lastIndexOf(u'@');
        // The "@" belongs to both the replaced range and the prefix, so "@me" replaces three
        // characters and keeps only labels that contain "@me".
        if (at >= 0 && CompletionText::all(token.mid(at + 1), [](QStringView c) { return isLetter(c) || c == u"-"; })) {
            const qsizetype length = token.size() - at;
            return rank(listItems(data->atDirectives, {location - length, length}, Item::Kind::directive),
                        token.mid(at).toString());
        }
        qsizetype colon = token.lastIndexOf(u':');
        if (colon < 0)
            return {};
        // Steps back to the first of two colons. In "p::be" the last colon is at 2 and the one
        // before it at 1, so typed becomes "::be".
        if (colon > 0 && token[colon - 1] == u':')
            --colon;
        const QStringView typed = token.mid(colon);
        // One colon offers both lists, since ":be" may be the start of either form; a label
        // "::before" contains ":be" and is ranked after labels that start with it. Two colons
        // narrow the list to pseudo-elements.
        const QStringList names = typed.startsWith(u"::") ? data->pseudoElements : data->pseudoClasses + data->pseudoElements;
        return rank(listItems(names, {location - typed.size(), typed.size()}, Item::Kind::pseudo), typed.toString());
    }
    const QStringView decl = CompletionSyntax::declaration(before);
    const qsizetype colon = decl.indexOf(u':');
    if (colon < 0) {
        const QStringView name = decl.trimmed();
        if (!CompletionText::all(name, [](QStringView c) { return isLetter(c) || c == u"-"; }))
            return {};
        QList<CSSData::Property> sorted = data->properties;
        // Highest r first, with ties in file order. Ranking keeps this order within its groups, so
        // the sort has to come before it.
        std::stable_sort(sorted.begin(), sorted.end(), [](const CSSData::Property& a, const CSSData::Property& b) { return a.r > b.r; });
        QList<Item> out;
        out.reserve(sorted.size());
        // Inserts the whole declaration and puts the cursor just before the semicolon: "color: ;"
        // with the cursor at 5 + 2 = 7.
        for (const CSSData::Property& p : sorted)
            out.append(item(p.n, std::nullopt, p.d, p.n + QStringLiteral(": ;"), {location - name.size(), name.size()},
                            p.n.size() + 2, Item::Kind::property));
        return rank(out, name.toString());
    }
    const QString property = decl.left(colon).trimmed().toString().toLower();
    // Only the last word of the value is replaced: in "margin: 0 au" the run is "au", length 2,
    // and the "0" stays. It is zero after a space, and then every value of the property is listed.
    const qsizetype word =
        CompletionText::trailingRun(decl.mid(colon + 1), [](QStringView c) { return isLetterOrNumber(c) || c == u"-"; });
    for (const CSSData::Property& p : data->properties)
        if (p.n == property)
            return rank(listItems(p.v, {location - word, word}, Item::Kind::value, property), decl.right(word).toString());
    return {};
}

} // namespace wexly::LocalCompletions
