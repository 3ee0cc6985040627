// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/NodeStyle.h"

#include "domain/board/BoardNode.h"
#include "domain/content/PropReading.h"
#include "domain/core/NumberText.h"
#include "domain/core/TextTrimming.h"

#include <cmath>

namespace wexly {

using StyleColor = NodeStyle::StyleColor;

namespace {

// Parses a node's "style" object into optional, range-limited fields and writes those fields back
// as JSON. Colours pass through one text parser, which accepts theme tokens, hexadecimal,
// functional notation and three plain names; paints, strokes and shadows build on it. An
// unreadable field is left unset or at its default and does not fail the rest of the style.
// Writing emits the fields that are set, in a fixed order, and the style's hash is taken from that
// output, so a field left out of the writer is also missing from the hash.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<StyleColor> hexColor(QStringView digits)
{
    const qsizetype n = digits.size();
    // Checked before the loop: eight digits of four bits fill the 32-bit value exactly, so a
    // longer text would push its first digits out. Four digits are not accepted.
    if (n != 3 && n != 6 && n != 8)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = (value << 4) | quint32(d);
    }
    // A single digit is divided by 15, which equals doubling it: "8" gives 8 / 15, the same as
    // 0x88 / 255.
    if (n == 3)
        return StyleColor::rgba(((value >> 8) & 15) / 15.0, ((value >> 4) & 15) / 15.0, (value & 15) / 15.0);
    if (n == 6)
        return StyleColor::rgba(((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0);
    // With eight digits the last pair is the alpha, so "#FF000080" is red at 128 / 255.
    return StyleColor::rgba(((value >> 24) & 255) / 255.0, ((value >> 16) & 255) / 255.0,
                            ((value >> 8) & 255) / 255.0, (value & 255) / 255.0);
}

// Takes the numbers between the first "(" and the last ")", split at commas, spaces and slashes.
// "rgba(255, 0, 0 / 0.5)" gives 255, 0, 0 and 0.5, so red 1 at alpha 0.5.
std::optional<StyleColor> functionalColor(QStringView text)
{
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.lastIndexOf(u')');
    if (open < 0 || close < 0 || close < open)
        return std::nullopt;
    QList<double> numbers;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i <= close; ++i) {
        // The closing parenthesis counts as a comma, so the last number is ended by the same
        // branch as the others.
        const QChar c = i < close ? text[i] : QChar(u',');
        if (c != u',' && c != u' ' && c != u'/')
            continue;
        // Two separators in a row, as in ", ", leave an empty piece between them, which is
        // skipped.
        if (i > start) {
            // Infinite and not-a-number pieces cannot become colour text, so they do not count.
            const std::optional<double> number = doubleFromText(text.mid(start, i - start));
            if (number && std::isfinite(*number))
                numbers.append(*number);
        }
        start = i + 1;
    }
    if (numbers.size() < 3)
        return std::nullopt;
    // Only the alpha is clamped here; the channels are divided as they are, and css() pins them
    // when the colour is written.
    const double alpha = numbers.size() > 3 ? clampedTo(numbers[3], 0, 1) : 1;
    return StyleColor::rgba(numbers[0] / 255, numbers[1] / 255, numbers[2] / 255, alpha);
}

// A channel as a whole step of 0 to 255; out-of-range and non-finite values are pinned.
int channelByte(double channel)
{
    // NaN has no integer value, so it is handled before the cast; infinities are left to the
    // clamp.
    if (std::isnan(channel))
        return 0;
    const double scaled = std::round(channel * 255);
    return int(clampedTo(scaled, 0, 255));
}

// Padded to two digits, so 10 becomes "0A" and the colour text keeps its length.
QString hexPair(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QChar(u'0')).toUpper();
}

std::optional<double> number(const JSONValue* value) { return finiteNumber(value); }

std::optional<StyleColor> colorOf(const JSONValue* value)
{
    if (!value || !value->isString())
        return std::nullopt;
    return StyleColor::fromText(value->string());
}

// A plain colour text is short for a solid stroke of width 1. In the object form the colour is
// required: without a readable one there is no stroke, even if a width is given.
std::optional<NodeStyle::Stroke> strokeOf(const JSONValue& value)
{
    if (value.isString()) {
        const auto color = StyleColor::fromText(value.string());
        if (!color)
            return std::nullopt;
        return NodeStyle::Stroke{*color, 1, NodeStyle::Stroke::Dash::solid};
    }
    if (!value.isObject())
        return std::nullopt;
    const JSONObject& object = value.object();
    const auto color = colorOf(object.find(u"color"));
    if (!color)
        return std::nullopt;
    NodeStyle::Stroke stroke{*color, 1, NodeStyle::Stroke::Dash::solid};
    if (const auto width = number(object.find(u"width")))
        stroke.width = clampedTo(*width, 0, 64);
    // An unknown dash name leaves the value untouched, so the stroke stays solid.
    if (const QString* style = stringProp(object, u"style"))
        fromString(*style, stroke.dash);
    return stroke;
}

// One number rounds all corners alike, and an array must yield exactly four numbers. Negative
// values become 0, so [4, -2, 0, 8] is read as 4, 0, 0, 8.
std::optional<NodeStyle::Radius> radiusOf(const JSONValue& value)
{
    if (const auto all = number(&value); all && !value.isArray())
        return NodeStyle::Radius(std::max(*all, 0.0));
    if (!value.isArray())
        return std::nullopt;
    QList<double> corners;
    for (const JSONValue& element : value.array()) {
        if (const auto corner = number(&element))
            corners.append(std::max(*corner, 0.0));
    }
    if (corners.size() != 4)
        return std::nullopt;
    return NodeStyle::Radius(corners[0], corners[1], corners[2], corners[3]);
}

void readShadows(const JSONValue* value, NodeStyle& style)
{
    if (!value)
        return;
    // Records that "no shadow" was stated, as opposed to the prop being absent, so json() can
    // write "none" again. A list whose entries are all unreadable does not set it.
    style.shadowNone = (value->isString() && value->string() == u"none") || (value->isArray() && value->array().isEmpty());
    // A single shadow object is treated as a list of one. The text "none" is wrapped too, then
    // skipped below because it is no object.
    const JSONArray elements = value->isArray() ? value->array() : JSONArray{*value};
    for (const JSONValue& element : elements) {
        if (!element.isObject())
            continue;
        const JSONObject& object = element.object();
        const auto color = colorOf(object.find(u"color"));
        // A shadow needs a readable colour; its numbers are optional and default to 0.
        if (!color)
            continue;
        NodeStyle::Shadow shadow;
        shadow.color = *color;
        shadow.x = number(object.find(u"x")).value_or(0);
        shadow.y = number(object.find(u"y")).value_or(0);
        // Blur cannot be negative, while the offsets and the spread may be.
        shadow.blur = std::max(number(object.find(u"blur")).value_or(0), 0.0);
        shadow.spread = number(object.find(u"spread")).value_or(0);
        style.shadows.append(shadow);
    }
}

// Non-finite numbers would make the whole document unwritable, so they are left out.
void setNumber(QList<JSONObject::Member>& members, const char* key, const std::optional<double>& value)
{
    if (value && std::isfinite(*value))
        members.append({QString::fromLatin1(key), JSONValue(*value)});
}

// For numbers that have a fixed place in an array or object, where leaving one out would shift or
// remove a required value.
JSONValue finiteOrZero(double value) { return JSONValue(std::isfinite(value) ? value : 0.0); }

} // namespace

// ---- StyleColor

const QStringList& StyleColor::tokens()
{
    static const QStringList names{
        QStringLiteral("paper"),  QStringLiteral("ink"),         QStringLiteral("ink2"),
        QStringLiteral("ink3"),   QStringLiteral("accent"),      QStringLiteral("accent-soft"),
        QStringLiteral("accent-mid"), QStringLiteral("rule"),    QStringLiteral("card"),
        QStringLiteral("card-line"),  QStringLiteral("on-accent"),
    };
    return names;
}

// Names outside the list give nothing, so a token colour made here always holds a listed name.
std::optional<StyleColor> StyleColor::token(const QString& name)
{
    if (!tokens().contains(name))
        return std::nullopt;
    return StyleColor{Token{name}};
}

std::optional<StyleColor> StyleColor::fromText(QStringView raw)
{
    // Lowercased first, so colour texts match in any case; the listed tokens must therefore be
    // lower case themselves.
    const QString text = trimmedSpacesAndTabs(raw).toLower();
    // The prefix takes six characters and the ")" one: "var(--ink)" has 10, so 3 are taken from
    // position 6, giving "ink".
    if (text.startsWith(u"var(--") && text.endsWith(u')') && text.size() >= 7)
        return token(text.mid(6, text.size() - 7));
    if (text.startsWith(u'#'))
        return hexColor(QStringView(text).mid(1));
    if (text.startsWith(u"rgb") && text.contains(u'(') && text.contains(u')'))
        return functionalColor(text);
    if (text == u"white")
        return rgba(1, 1, 1, 1);
    if (text == u"black")
        return rgba(0, 0, 0, 1);
    if (text == u"transparent")
        return rgba(0, 0, 0, 0);
    return std::nullopt;
}

// Writes a token as "var(--name)", an opaque colour as "#RRGGBB", and a translucent one as eight
// digits or as "rgba(...)". fromText() reads each of these forms.
QString StyleColor::css() const
{
    if (const Token* t = asToken())
        return QStringLiteral("var(--") + t->name + u')';
    const RGBA& c = *asRGBA();
    const int r = channelByte(c.red), g = channelByte(c.green), b = channelByte(c.blue);
    // A NaN alpha counts as opaque.
    const double alpha = std::isnan(c.alpha) ? 1 : clampedTo(c.alpha, 0, 1);
    const QString rgb = u'#' + hexPair(r) + hexPair(g) + hexPair(b);
    if (alpha >= 1)
        return rgb;
    const double scaled = alpha * 255;
    // Eight digits are used only when the alpha is a whole step of 255, allowing for
    // floating-point error. 0.2 * 255 = 51 is written as "33"; 0.5 * 255 = 127.5 would lose
    // precision, so it goes out as "rgba(...)".
    if (std::abs(scaled - std::round(scaled)) <= 1e-9)
        return rgb + hexPair(int(std::round(scaled)));
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(r)
        .arg(g)
        .arg(b)
        .arg(QString::fromLatin1(textFromDouble(alpha).value_or("0")));
}

size_t qHash(const StyleColor& color, size_t seed) noexcept
{
    if (const auto* token = color.asToken())
        return ::qHash(token->name, seed);
    const auto& c = *color.asRGBA();
    return qHashMulti(seed, c.red, c.green, c.blue, c.alpha);
}

// ---- Paint

std::optional<NodeStyle::Paint> NodeStyle::Paint::fromJSON(const JSONValue& json)
{
    if (json.isString()) {
        const QString text = trimmedSpacesAndTabs(json.string()).toLower();
        // "none" is a paint of its own, an explicit lack of fill, while unreadable text gives no
        // paint at all.
        if (text == u"none")
            return Paint{None{}};
        if (const auto color = StyleColor::fromText(text))
            return Paint{Color{*color}};
        return std::nullopt;
    }
    const JSONValue* linear = json.find(u"linear");
    if (!linear || !linear->isObject())
        return std::nullopt;
    const JSONObject& gradient = linear->object();
    const JSONValue* stopsValue = gradient.find(u"stops");
    const JSONArray stops = stopsValue && stopsValue->isArray() ? stopsValue->array() : JSONArray{};
    const qsizetype n = stops.size();
    // Divided, not multiplied by a reciprocal: the last of many stops must land on exactly 1.
    const double last = double(std::max<qsizetype>(n - 1, 1));
    Linear result;
    result.angle = number(gradient.find(u"angle")).value_or(180);
    // Default positions come from the index in the source array, counting unreadable entries. Four
    // colours land on 0, 1/3, 2/3 and 1; if the second is unreadable, the others keep their
    // places.
    for (qsizetype i = 0; i < n; ++i) {
        const JSONValue& element = stops[i];
        if (element.isString()) {
            if (const auto color = StyleColor::fromText(element.string()))
                result.stops.append({*color, double(i) / last});
        } else if (element.isArray() && !element.array().isEmpty()) {
            const JSONArray& pair = element.array();
            if (const auto color = colorOf(&pair[0])) {
                // A pair without a numeric position falls back to the even spacing. Given
                // positions are neither clamped nor sorted.
                const std::optional<double> at = pair.size() > 1 ? number(&pair[1]) : std::nullopt;
                result.stops.append({*color, at.value_or(double(i) / last)});
            }
        }
    }
    // Counted after unreadable stops are dropped, since a gradient needs two colours.
    if (result.stops.size() < 2)
        return std::nullopt;
    return Paint{std::move(result)};
}

JSONValue NodeStyle::Paint::json() const
{
    if (const auto* color = std::get_if<Color>(&value))
        return JSONValue(color->color.css());
    if (std::holds_alternative<None>(value))
        return JSONValue(QStringLiteral("none"));
    const Linear& linear = std::get<Linear>(value);
    JSONArray stops;
    // Stops are written as pairs even when they were read as plain colours, so positions survive
    // as numbers and no longer depend on the index.
    for (const Stop& stop : linear.stops)
        stops.append(JSONValue(JSONArray{JSONValue(stop.color.css()), finiteOrZero(stop.at)}));
    const JSONObject gradient{{QStringLiteral("angle"), finiteOrZero(linear.angle)},
                              {QStringLiteral("stops"), JSONValue(std::move(stops))}};
    return JSONValue(JSONObject{{QStringLiteral("linear"), JSONValue(gradient)}});
}

// ---- NodeStyle

namespace {

// Shared by the constructor and textFields(), so both apply the same limits. Numbers out of range
// are pulled to the nearest limit, not refused: a size of 1000 becomes 400.
void readTextFields(const JSONObject& object, NodeStyle& style)
{
    if (const QString* value = stringProp(object, u"font"))
        style.font = *value;
    if (const auto value = number(object.find(u"size")))
        style.size = clampedTo(*value, 4, 400);
    // Clamped before the cast, which keeps a huge number within the integer's range; a fraction is
    // cut, so 350.9 becomes 350.
    if (const auto value = number(object.find(u"weight")))
        style.weight = qint64(std::trunc(clampedTo(*value, 100, 900)));
    if (const auto value = number(object.find(u"lineHeight")))
        style.lineHeight = clampedTo(*value, 0.6, 4);
    if (const auto value = number(object.find(u"letterSpacing")))
        style.letterSpacing = clampedTo(*value, -20, 100);
    if (const JSONValue* value = object.find(u"italic"); value && value->isBool())
        style.italic = value->boolean();
}

} // namespace

// The cheaper way in for callers that need only the font and spacing: fill, stroke, radius and
// shadows are not parsed and stay at their defaults.
NodeStyle NodeStyle::textFields(const JSONValue* json)
{
    NodeStyle style;
    if (json && json->isObject())
        readTextFields(json->object(), style);
    return style;
}

// A missing or non-object value leaves the style at its defaults.
NodeStyle::NodeStyle(const JSONValue* json)
{
    if (!json || !json->isObject())
        return;
    const JSONObject& object = json->object();
    if (const JSONValue* value = object.find(u"fill"))
        fill = Paint::fromJSON(*value);
    if (const JSONValue* value = object.find(u"stroke"))
        stroke = strokeOf(*value);
    if (const JSONValue* value = object.find(u"radius"))
        radius = radiusOf(*value);
    readShadows(object.find(u"shadow"), *this);
    if (const auto value = number(object.find(u"opacity")))
        opacity = clampedTo(*value, 0, 1);
    readTextFields(object, *this);
    // Read here and not in readTextFields(), so a style from textFields() carries no colour, and
    // the same holds for the underline below.
    color = colorOf(object.find(u"color"));
    if (const JSONValue* value = object.find(u"underline"); value && value->isBool())
        underline = value->boolean();
    if (const QString* value = stringProp(object, u"fit")) {
        ImageFit parsed;
        if (fromString(*value, parsed))
            fit = parsed;
    }
}

// Unset fields are left out, so an untouched style writes an empty object.
JSONValue NodeStyle::json() const
{
    QList<JSONObject::Member> members;
    if (fill)
        members.append({QStringLiteral("fill"), fill->json()});
    if (stroke) {
        JSONObject object{{QStringLiteral("color"), JSONValue(stroke->color.css())},
                          {QStringLiteral("width"), finiteOrZero(stroke->width)}};
        // Solid is what strokeOf() assumes, so it is not written.
        if (stroke->dash != Stroke::Dash::solid)
            object.insert(QStringLiteral("style"), JSONValue(toString(stroke->dash)));
        members.append({QStringLiteral("stroke"), JSONValue(std::move(object))});
    }
    if (radius) {
        // Equal corners collapse to one number, the short form radiusOf() also reads; otherwise
        // the four go clockwise from the top left.
        if (radius->isUniform()) {
            members.append({QStringLiteral("radius"), finiteOrZero(radius->topLeft)});
        } else {
            members.append({QStringLiteral("radius"),
                            JSONValue(JSONArray{finiteOrZero(radius->topLeft), finiteOrZero(radius->topRight),
                                                finiteOrZero(radius->bottomRight),
                                                finiteOrZero(radius->bottomLeft)})});
        }
    }
    // Actual shadows take precedence over the "none" mark.
    if (!shadows.isEmpty()) {
        JSONArray list;
        for (const Shadow& shadow : shadows) {
            list.append(JSONValue(JSONObject{{QStringLiteral("x"), finiteOrZero(shadow.x)},
                                             {QStringLiteral("y"), finiteOrZero(shadow.y)},
                                             {QStringLiteral("blur"), finiteOrZero(shadow.blur)},
                                             {QStringLiteral("spread"), finiteOrZero(shadow.spread)},
                                             {QStringLiteral("color"), JSONValue(shadow.color.css())}}));
        }
        members.append({QStringLiteral("shadow"), JSONValue(std::move(list))});
    } else if (shadowNone) {
        members.append({QStringLiteral("shadow"), JSONValue(QStringLiteral("none"))});
    }
    setNumber(members, "opacity", opacity);
    if (font)
        members.append({QStringLiteral("font"), JSONValue(*font)});
    setNumber(members, "size", size);
    if (weight)
        members.append({QStringLiteral("weight"), JSONValue(*weight)});
    if (color)
        members.append({QStringLiteral("color"), JSONValue(color->css())});
    setNumber(members, "lineHeight", lineHeight);
    setNumber(members, "letterSpacing", letterSpacing);
    if (italic)
        members.append({QStringLiteral("italic"), JSONValue(*italic)});
    if (underline)
        members.append({QStringLiteral("underline"), JSONValue(*underline)});
    if (fit)
        members.append({QStringLiteral("fit"), JSONValue(toString(*fit))});
    return JSONValue(JSONObject::fromMembers(std::move(members)));
}

// Parses the prop again on each call, so a caller that needs several fields should keep the
// result.
NodeStyle nodeStyle(const BoardNode& node) { return NodeStyle(node.props.find(u"style")); }

// Builds the style's whole JSON value on each call, so hashing costs about as much as writing the
// style.
size_t qHash(const NodeStyle& style, size_t seed) noexcept
{
    // Equal styles write equal objects.
    return qHash(style.json(), seed);
}

QString toString(NodeStyle::Stroke::Dash dash)
{
    switch (dash) {
    case NodeStyle::Stroke::Dash::solid:
        return QStringLiteral("solid");
    case NodeStyle::Stroke::Dash::dashed:
        return QStringLiteral("dashed");
    case NodeStyle::Stroke::Dash::dotted:
        return QStringLiteral("dotted");
    }
    return {};
}

// Compares against toString(), so the names are spelled in one place. The match is exact,
// including case, and the output is left unchanged on failure, which strokeOf() relies on for its
// default.
bool fromString(QStringView text, NodeStyle::Stroke::Dash& out)
{
    for (auto dash : {NodeStyle::Stroke::Dash::solid, NodeStyle::Stroke::Dash::dashed, NodeStyle::Stroke::Dash::dotted}) {
        if (text == toString(dash)) {
            out = dash;
            return true;
        }
    }
    return false;
}

QString toString(NodeStyle::ImageFit fit)
{
    return fit == NodeStyle::ImageFit::cover ? QStringLiteral("cover") : QStringLiteral("contain");
}

// The output is written only on success, so the result must be checked before an uninitialised
// variable is read.
bool fromString(QStringView text, NodeStyle::ImageFit& out)
{
    if (text == u"cover")
        out = NodeStyle::ImageFit::cover;
    else if (text == u"contain")
        out = NodeStyle::ImageFit::contain;
    else
        return false;
    return true;
}

} // namespace wexly
