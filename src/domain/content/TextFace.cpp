// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/TextFace.h"

#include "domain/content/PropReading.h"

#include <algorithm>

namespace wexly {

namespace {

// Reads partial text faces from JSON, layers them, writes them back and builds runs on them.
// Reading checks each field by itself, so one bad value leaves just that field unset. Unset stays
// distinct from false through layering, comparing and writing, and gets a concrete value only when
// the font is built. A run keeps its text and face keys in one object, so that whole object goes
// to the face reader.
std::optional<bool> boolOf(const JSONObject& object, QStringView key)
{
    const JSONValue* value = object.find(key);
    if (!value || !value->isBool())
        return std::nullopt;
    return value->boolean();
}

std::optional<QString> colorOf(const JSONObject& object, QStringView key)
{
    const QString* text = stringProp(object, key);
    return text ? TextFace::validColor(*text) : std::nullopt;
}

// Tests whether the top value is set, not whether it is true: bold set to false on top switches
// off bold below.
template <typename T>
void pick(std::optional<T>& field, const std::optional<T>& top)
{
    if (top)
        field = top;
}

} // namespace

TextFace::TextFace(const JSONValue* json)
{
    if (!json || !json->isObject())
        return;
    const JSONObject& object = json->object();
    // Out-of-range sizes are pulled in, not dropped: 2 becomes 6 and 1000 becomes 400.
    if (const auto value = finiteNumber(object, u"size"))
        size = clampedTo(*value, 6, 400);
    bold = boolOf(object, u"bold");
    italic = boolOf(object, u"italic");
    underline = boolOf(object, u"underline");
    strike = boolOf(object, u"strike");
    color = colorOf(object, u"color");
    highlight = colorOf(object, u"highlight");
    if (const QString* value = stringProp(object, u"font"))
        font = boardFontFromString(*value);
}

TextFace TextFace::overlaid(const TextFace& top) const
{
    TextFace result = *this;
    pick(result.size, top.size);
    pick(result.bold, top.bold);
    pick(result.italic, top.italic);
    pick(result.underline, top.underline);
    pick(result.strike, top.strike);
    pick(result.color, top.color);
    pick(result.highlight, top.highlight);
    pick(result.font, top.font);
    return result;
}

// Unsetting differs from setting false: the field lets the face below show through again. Unknown
// keys change nothing.
TextFace TextFace::unsetting(const QSet<QString>& keys) const
{
    TextFace result = *this;
    if (keys.contains(QStringLiteral("size")))
        result.size.reset();
    if (keys.contains(QStringLiteral("bold")))
        result.bold.reset();
    if (keys.contains(QStringLiteral("italic")))
        result.italic.reset();
    if (keys.contains(QStringLiteral("underline")))
        result.underline.reset();
    if (keys.contains(QStringLiteral("strike")))
        result.strike.reset();
    if (keys.contains(QStringLiteral("color")))
        result.color.reset();
    if (keys.contains(QStringLiteral("highlight")))
        result.highlight.reset();
    if (keys.contains(QStringLiteral("font")))
        result.font.reset();
    return result;
}

// Fields are appended in a fixed order, whatever order they were read in. The hash is taken from
// this object, so a new field has to be written here to count in it.
JSONObject TextFace::json() const
{
    QList<JSONObject::Member> members;
    if (size)
        members.append({QStringLiteral("size"), JSONValue(*size)});
    if (bold)
        members.append({QStringLiteral("bold"), JSONValue(*bold)});
    if (italic)
        members.append({QStringLiteral("italic"), JSONValue(*italic)});
    if (underline)
        members.append({QStringLiteral("underline"), JSONValue(*underline)});
    if (strike)
        members.append({QStringLiteral("strike"), JSONValue(*strike)});
    if (color)
        members.append({QStringLiteral("color"), JSONValue(*color)});
    if (highlight)
        members.append({QStringLiteral("highlight"), JSONValue(*highlight)});
    if (font)
        members.append({QStringLiteral("font"), JSONValue(toString(*font))});
    return JSONObject::fromMembers(std::move(members));
}

const QStringList& TextFace::colorNames()
{
    static const QStringList names{QStringLiteral("default"), QStringLiteral("gray"),   QStringLiteral("yellow"),
                                   QStringLiteral("green"),   QStringLiteral("blue"),   QStringLiteral("pink"),
                                   QStringLiteral("red"),     QStringLiteral("orange"), QStringLiteral("purple")};
    return names;
}

std::optional<QString> TextFace::validColor(const QString& text)
{
    if (colorNames().contains(text))
        return text;
    // Needs "#" and exactly six hex digits, so "#abc" is refused. Names matched above are
    // case-sensitive.
    if (text.size() != 7 || !text.startsWith(u'#'))
        return std::nullopt;
    for (qsizetype i = 1; i < 7; ++i) {
        const char16_t c = text[i].unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    // One letter case makes "#a1b2c3" and "#A1B2C3" compare equal, so runs differing only in that
    // spelling can be joined.
    return text.toUpper();
}

QFont TextFace::nsFont(double baseSize, QFont::Weight baseWeight) const
{
    QFont::Weight weight = baseWeight;
    // Bold raises the weight to at least DemiBold but keeps a heavier base. Bold set to false
    // gives Normal whatever the base, while unset bold keeps the base weight.
    if (bold)
        weight = *bold ? std::max(baseWeight, QFont::DemiBold) : QFont::Normal;
    return wexly::nsFont(font.value_or(BoardFont::sans), size.value_or(baseSize), weight, italic.value_or(false));
}

size_t qHash(const TextFace& face, size_t seed) noexcept
{
    // Equal faces write equal objects.
    return qHash(face.json(), seed);
}

std::optional<TextRun> TextRun::fromJSON(const JSONValue& json)
{
    const JSONValue* text = json.find(u"text");
    if (!text || !text->isString())
        return std::nullopt;
    return TextRun{text->string(), TextFace(&json)};
}

JSONObject TextRun::json() const
{
    JSONObject object = face.json();
    object.insert(QStringLiteral("text"), JSONValue(text));
    return object;
}

QList<TextRun> TextRun::normalized(const QList<TextRun>& runs)
{
    QList<TextRun> result;
    for (const TextRun& run : runs) {
        if (run.text.isEmpty())
            continue;
        // The comparison is with the last run kept, so an empty run between "ab" and "cd" of equal
        // faces does not stop them from becoming "abcd".
        if (!result.isEmpty() && result.last().face == run.face)
            result.last().text += run.text;
        else
            result.append(run);
    }
    return result;
}

size_t qHash(const TextRun& run, size_t seed) noexcept { return qHashMulti(seed, run.text, run.face); }

} // namespace wexly
