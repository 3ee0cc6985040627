// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/presets/Preset.h"

#include "domain/board/BoardNode.h"
#include "domain/content/BoardText.h"
#include "domain/core/EnumNames.h"

namespace wexly {

// Builds a leaf holding one text. `role` is what path() and siblingParts() search for, while `key`
// names the prop that carries the content, and the two may differ: the card's `body` role is
// filled from `subtitle`. Fields not assigned here keep Part's defaults.
Preset::Part Preset::Part::text(QString role, QString placeholder, QString key, JSONObject style, bool optional,
                                bool required)
{
    Part part;
    part.kind = Kind::text;
    part.role = std::move(role);
    part.placeholder = std::move(placeholder);
    part.key = std::move(key);
    part.style = std::move(style);
    part.optional = optional;
    part.required = required;
    return part;
}

// Has no optional or required argument: collectSlots() reports a list as optional and
// collectProps() as not required, whatever the part holds.
Preset::Part Preset::Part::list(QString role, QString placeholder, QString key, JSONObject style)
{
    Part part;
    part.kind = Kind::list;
    part.role = std::move(role);
    part.placeholder = std::move(placeholder);
    part.key = std::move(key);
    part.style = std::move(style);
    return part;
}

// A group arranges its children and has no key, so it yields neither a slot nor a prop of its own.
Preset::Part Preset::Part::group(QString role, FrameLayout layout, double gap, LayoutAlign align, QList<Part> parts)
{
    Part part;
    part.kind = Kind::group;
    part.role = std::move(role);
    part.layout = layout;
    part.gap = gap;
    part.align = align;
    part.parts = std::move(parts);
    return part;
}

namespace {

using Part = Preset::Part;

// Names for the last two arguments of Part::text, which are adjacent bools. Both constants are
// true, so only position tells them apart: a required part is written `false, required`, and
// `required` in the fifth place would mark it optional instead.
const bool optional = true;
const bool required = true;

JSONObject styled(std::initializer_list<JSONObject::Member> members) { return JSONObject(members); }

// The `path` part has an empty placeholder on purpose: collectProps() recognises it by role and
// supplies a longer description. Only `title` is required.
Preset makeCard()
{
    return {QStringLiteral("card"),
            QStringLiteral("カード"),
            QStringLiteral("名前と補足をひとまとまりとして扱う場合のカード。title・subtitle、必要ならitemsとファイルへのpath。大きさは中身に合わせる。"
                           "名前のあるものを必ずカードにする必要はない。対応の比較なら表、手順なら図形や文章など、伝えたい関係に合う材料を選ぶ。"),
            {
                Part::text(QStringLiteral("title"), QStringLiteral("名前"), QStringLiteral("title"), {}, false, required),
                Part::text(QStringLiteral("body"), QStringLiteral("説明"), QStringLiteral("subtitle"), {}, optional),
                Part::list(QStringLiteral("items"), QStringLiteral("項目"), QStringLiteral("items")),
                Part::text(QStringLiteral("path"), QString(), QStringLiteral("path"), {}, optional),
            },
            {FrameLayout::column, 6, 14, 160, 320, LayoutAlign::stretch, true}};
}

Preset makeHeading()
{
    return {QStringLiteral("heading"),
            QStringLiteral("見出しと説明文"),
            QStringLiteral("まとまり・段・章の題（title）と、それが何かの一文（body）。フレームの中の先頭や、図の上に置く。面は無い。"),
            {
                Part::text(QStringLiteral("title"), QStringLiteral("見出し"), QStringLiteral("title"),
                           styled({{"size", "heading"}}), false, required),
                Part::text(QStringLiteral("body"), QStringLiteral("説明"), QStringLiteral("body"),
                           styled({{"size", "small"}, {"color", "gray"}}), optional),
            },
            {FrameLayout::column, 4, 0, 160, 480, LayoutAlign::stretch, false}};
}

// Both halves are required, since a label without a value, or the reverse, is not a pair.
Preset makeField()
{
    return {QStringLiteral("field"),
            QStringLiteral("項目と値"),
            QStringLiteral("項目の名前（label）とその値（value）の一組。属性・設定・数値・状態を並べるとき。何組も縦に積む。"),
            {
                Part::text(QStringLiteral("label"), QStringLiteral("項目"), QStringLiteral("label"),
                           styled({{"size", "small"}, {"color", "gray"}}), false, required),
                Part::text(QStringLiteral("value"), QStringLiteral("値"), QStringLiteral("value"), styled({{"size", "small"}}),
                           false, required),
            },
            {FrameLayout::row, 10, 0, 0, 480, LayoutAlign::start, false}};
}

// The one preset with a nested group: the number stands beside a column holding title and body.
// Its slots still come out flat, as number, title, body.
Preset makeStep()
{
    return {QStringLiteral("step"),
            QStringLiteral("手順"),
            QStringLiteral("手順・工程の一段。番号（number）、何をするか（title）、補足（body）。横列のフレームに並べると流れになる。"),
            {
                Part::text(QStringLiteral("number"), QStringLiteral("1"), QStringLiteral("number"),
                           styled({{"size", "small"}, {"color", "gray"}}), false, required),
                Part::group(QStringLiteral("content"), FrameLayout::column, 3, LayoutAlign::start,
                            {
                                Part::text(QStringLiteral("title"), QStringLiteral("何をするか"), QStringLiteral("title"), {},
                                           false, required),
                                Part::text(QStringLiteral("body"), QStringLiteral("補足"), QStringLiteral("body"), {}, optional),
                            }),
            },
            {FrameLayout::row, 10, 12, 160, 320, LayoutAlign::start, true}};
}

// No part is required here; even the items are described as optional.
Preset makeList()
{
    return {QStringLiteral("list"),
            QStringLiteral("一覧"),
            QStringLiteral("箇条書き。題（title、無くてもよい）と項目（items）。要点・確認事項・候補を並べるとき。"),
            {
                Part::text(QStringLiteral("title"), QStringLiteral("題"), QStringLiteral("title"), {}, optional),
                Part::list(QStringLiteral("items"), QStringLiteral("項目"), QStringLiteral("items")),
            },
            {FrameLayout::column, 6, 0, 140, 360, LayoutAlign::stretch, false}};
}

// Empty text is returned as it is, without a lookup. The temporary from toUtf8() lives until the
// end of the full expression, so the pointer stays valid for the whole call.
QString localized(const QString& text) { return text.isEmpty() ? text : localizedText(text.toUtf8().constData()); }

// Text and list parts in order, with groups opened in place.
void collectSlots(const QList<Part>& parts, QList<Preset::Slot>& into)
{
    for (const Part& part : parts) {
        switch (part.kind) {
        case Part::Kind::text:
            // The two bools say whether the slot is a list and whether it is optional.
            into.append({part.role, part.placeholder, part.key, false, part.optional, part.style});
            break;
        case Part::Kind::list:
            into.append({part.role, part.placeholder, part.key, true, true, part.style});
            break;
        case Part::Kind::group:
            // Descending at this point, rather than after the loop, keeps the slots in reading
            // order.
            collectSlots(part.parts, into);
            break;
        }
    }
}

void collectProps(const QList<Part>& parts, QList<PropDefinition>& into)
{
    using PropType = PropDefinition::PropType;
    // Same walk as collectSlots(), so props appear in the order of the slots.
    for (const Part& part : parts) {
        switch (part.kind) {
        case Part::Kind::text: {
            QString description;
            // Three sources, tried in order: the translated placeholder, the fixed text for
            // `path`, then the bare role. A required title of the card becomes "名前。" and its
            // optional body "説明（任意）。". The suffix depends on `required`, not on `optional`.
            if (!part.placeholder.isEmpty())
                description = localized(part.placeholder) + (part.required ? QStringLiteral("。") : QStringLiteral("（任意）。"));
            else if (part.role == u"path")
                description = QStringLiteral("関係するファイルのプロジェクトからの相対パス（任意）。複数なら改行区切りか配列。カードの下にファイルの札として出て、押すとエディタで開く。");
            else
                description = part.role;
            into.append({part.key, PropType::of(PropType::Kind::string), description, part.required});
            break;
        }
        case Part::Kind::list:
            // A list is declared as a plain string whose items are separated by line breaks or
            // "|", not as a string array.
            into.append({part.key, PropType::of(PropType::Kind::string),
                         localized(part.placeholder) + QStringLiteral("の一覧（任意）。改行か「|」で区切る。"), false});
            break;
        case Part::Kind::group:
            collectProps(part.parts, into);
            break;
        }
    }
}

bool containsRole(const QList<Part>& parts, const QString& role)
{
    // Looks at the given level only and does not open groups. A group's own role counts as a
    // match.
    return std::any_of(parts.cbegin(), parts.cend(), [&](const Part& p) { return p.role == role; });
}

} // namespace

const QList<Preset>& Preset::all()
{
    // The order matters: card() to list() below fetch their preset by index. A preset inserted
    // anywhere but at the end shifts those accessors.
    static const QList<Preset> presets = {makeCard(), makeHeading(), makeField(), makeStep(), makeList()};
    return presets;
}

// These five return references into the static list, which stay valid for the life of the program.
const Preset& Preset::card() { return all()[0]; }
const Preset& Preset::heading() { return all()[1]; }
const Preset& Preset::field() { return all()[2]; }
const Preset& Preset::step() { return all()[3]; }
const Preset& Preset::list() { return all()[4]; }

// Exact, case-sensitive match on the stored name, not on the translated label. The result is a
// copy, or nullopt for an unknown name.
std::optional<Preset> Preset::named(QStringView name)
{
    for (const Preset& preset : all()) {
        if (preset.name == name)
            return preset;
    }
    return std::nullopt;
}

// Translated on each call, while the shared presets keep the source text.
QString Preset::displayLabel() const { return localized(label); }

// The trailing underscore avoids Qt's `slots` macro, which would otherwise erase the name.
QList<Preset::Slot> Preset::slots_(const QList<Part>& parts)
{
    QList<Slot> out;
    collectSlots(parts, out);
    return out;
}

QList<PropDefinition> Preset::props(const QList<Part>& parts)
{
    QList<PropDefinition> out;
    collectProps(parts, out);
    return out;
}

// Returns the chain from the outermost group down to the part. In the step preset, `title` gives
// the `content` group followed by `title`, and `number` gives just itself.
std::optional<QList<Preset::Part>> Preset::path(const QString& role, const QList<Part>& parts)
{
    for (const Part& part : parts) {
        // Groups are searched but never matched by their own role, so asking for `content` yields
        // nullopt.
        if (part.isGroup()) {
            if (std::optional<QList<Part>> inner = path(role, part.parts)) {
                // Each level puts its group in front while the recursion unwinds, which leaves the
                // outermost one first.
                inner->prepend(part);
                return inner;
            }
        } else if (part.role == role) {
            return QList<Part>{part};
        }
    }
    return std::nullopt;
}

QList<Preset::Part> Preset::siblingParts(const QString& role, const QList<Part>& parts)
{
    // The current level is checked before any group is opened. In the step preset, `number`
    // returns the number and the group, while `title` returns title and body.
    for (const Part& part : parts) {
        if (!part.isGroup() && part.role == role)
            return parts;
    }
    for (const Part& part : parts) {
        if (!part.isGroup())
            continue;
        const QList<Part> inner = siblingParts(role, part.parts);
        // The recursive call hands back its own input when it finds nothing, so a returned list
        // alone proves nothing. This check tells a hit from that fallback.
        if (containsRole(inner, role))
            return inner;
    }
    // An unknown role gets the list that was passed in, not an empty one.
    return parts;
}

namespace PresetProps {

bool isHug(const BoardNode& node) { return node.stringProp(u"sizing") == QStringLiteral("hug"); }

bool drawsSurface(const BoardNode& node)
{
    // Tests whether the prop is present, not whether it is true, so an explicit false hides the
    // surface even on a node made from a preset. Without the prop, having a preset decides.
    if (const std::optional<bool> surface = node.boolProp(u"surface"))
        return *surface;
    return node.preset().has_value();
}

// An absent value stays nullopt in these three, so callers can tell "not set" from 0; marginTop()
// treats both alike.
std::optional<double> order(const BoardNode& node) { return node.numberProp(u"order"); }
std::optional<double> minWidth(const BoardNode& node) { return node.numberProp(u"minWidth"); }
std::optional<double> maxWidth(const BoardNode& node) { return node.numberProp(u"maxWidth"); }
double marginTop(const BoardNode& node) { return node.numberProp(u"marginTop").value_or(0); }

// Estimates the width of the text on one line without asking a font. With a size of 15, "AB項"
// comes to 9 + 9 + 15 = 33, and empty text gives 0.
double estimatedWidth(const QString& text, const QString& role, const JSONObject& style)
{
    const double size = BoardText::pointSize(role, style);
    double width = 0;
    // Going through UCS-4 counts a character outside the basic plane once; as UTF-16 it would be
    // two units and twice the width.
    for (const char32_t scalar : text.toUcs4()) {
        // Full width covers everything from U+2E80 up, where the CJK blocks begin, and the leading
        // Hangul consonants at U+1100 to U+115F. The rest counts as 0.6 of the size.
        const bool wide = scalar > 0x2E7F || (scalar >= 0x1100 && scalar <= 0x115F);
        width += wide ? size : 0.6 * size;
    }
    return width;
}

} // namespace PresetProps

} // namespace wexly
