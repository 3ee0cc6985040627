// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardNode.h"

#include "domain/board/GeometryCoding.h"
#include "domain/core/Uuid.h"
#include "domain/json/JSONCoding.h"

#include <cmath>

namespace wexly {

namespace {

// A number prop within [0, upper]; NaN counts as unreadable, like a missing value.
double clampedNumber(std::optional<double> value, double upper, double fallback)
{
    // The fallback stands in only for an unreadable value; a readable one out of range moves to
    // the nearer bound. For padding, with an upper bound of 120 and a fallback of 20, 500 gives
    // 120, -4 gives 0 and a missing prop gives 20.
    if (!value || std::isnan(*value))
        return fallback;
    if (*value <= 0)
        return 0;
    return std::min(*value, upper);
}

// Reads a prop as a case name. A missing prop, another type and an unknown name all give nothing,
// so each caller picks its own default with value_or().
template <typename E>
std::optional<E> enumProp(const BoardNode& node, QStringView key)
{
    const JSONValue* value = node.props.find(key);
    E out{};
    if (value && value->isString() && fromString(value->string(), out))
        return out;
    return std::nullopt;
}

// Spaces of every width and tabs; line breaks are kept.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Only the ends are trimmed; blanks inside a name or path stay. The full-width space used in
// Japanese text counts as a blank. Line breaks do not, so referencedPaths() splits lines before it
// trims them.
QString trimBlanks(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    // The range covers line feed, vertical tab, form feed and carriage return; the rest are the
    // Unicode next line, line separator and paragraph separator.
    return (u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

std::optional<QString> BoardNode::stringProp(QStringView key) const
{
    const JSONValue* value = props.find(key);
    if (value && value->isString())
        return value->string();
    return std::nullopt;
}

std::optional<double> BoardNode::numberProp(QStringView key) const
{
    const JSONValue* value = props.find(key);
    return value ? value->doubleValue() : std::nullopt;
}

std::optional<bool> BoardNode::boolProp(QStringView key) const
{
    const JSONValue* value = props.find(key);
    return value ? value->boolValue() : std::nullopt;
}

QString BoardNode::text() const { return stringProp(u"text").value_or(QString()); }
QString BoardNode::title() const { return stringProp(u"title").value_or(QString()); }
QString BoardNode::path() const { return stringProp(u"path").value_or(QString()); }
// The default replaces a missing or non-string color only; an empty string is returned as it is.
QString BoardNode::color() const { return stringProp(u"color").value_or(QStringLiteral("yellow")); }
// Compares an optional with a string, so a node without a role is simply not a group.
bool BoardNode::isGroup() const { return stringProp(u"role") == QStringLiteral("group"); }

FrameLayout BoardNode::layout() const
{
    std::optional<FrameLayout> found;
    // The mere presence of "preset" or "role", whatever its type, keeps "mode" from counting here.
    if (kind == NodeKind::frame && !props.contains(u"preset") && !props.contains(u"role")) {
        // A diagram mode decides the layout of a plain frame.
        const std::optional<QString> mode = stringProp(u"mode");
        if (mode == QStringLiteral("flowchart") || mode == QStringLiteral("er"))
            found = FrameLayout::graph;
        else if (mode == QStringLiteral("swimlane"))
            found = FrameLayout::lanes;
        else if (mode == QStringLiteral("tree"))
            found = FrameLayout::tree;
        else if (mode == QStringLiteral("timeline"))
            found = FrameLayout::timeline;
    }
    // Reached without a mode as well as with one whose name is not listed above. The "layout" prop
    // then decides, and it is read for nodes of other kinds too.
    if (!found)
        found = enumProp<FrameLayout>(*this, u"layout");
    // Band frames are placed by their own band layout, never by the frame layout engine.
    if (!found || *found == FrameLayout::lanes || *found == FrameLayout::timeline)
        return FrameLayout::free;
    // Callers never receive lanes or timeline from here: a swimlane frame reports free. Band
    // frames have to be recognised by isBand() or mode() instead.
    return *found;
}

double BoardNode::layoutPadding() const { return clampedNumber(numberProp(u"padding"), 120, 20); }
double BoardNode::layoutGap() const { return clampedNumber(numberProp(u"gap"), 200, 16); }
// "align" is read here with the layout names and in textAlign() with the text names; "sizing" is
// shared by textSizing() and frameSizing() in the same way. A name from the other vocabulary that
// this one lacks reads as the default.
LayoutAlign BoardNode::layoutAlign() const { return enumProp<LayoutAlign>(*this, u"align").value_or(LayoutAlign::start); }
ShapeStyle BoardNode::shapeStyle() const { return enumProp<ShapeStyle>(*this, u"shape").value_or(ShapeStyle::rect); }

std::optional<QString> BoardNode::iconName() const
{
    if (kind != NodeKind::shape)
        return std::nullopt;
    const std::optional<QString> icon = stringProp(u"icon");
    if (!icon)
        return std::nullopt;
    // Trimming and lower-casing come before the prefix test, so " Lucide:Star " becomes "star".
    // The 7 is the length of "lucide:". A bare prefix leaves an empty name, which differs from
    // having no icon prop.
    QString name = trimBlanks(*icon).toLower();
    if (name.startsWith(QLatin1StringView("lucide:")))
        name.remove(0, 7);
    return name;
}

QStringList BoardNode::names(QStringView key) const
{
    QStringList result;
    // The pieces below are views into this string, so it has to stay alive until the loop ends.
    const QString list = stringProp(key).value_or(QString());
    for (QStringView piece : QStringView(list).split(u'|', Qt::SkipEmptyParts)) {
        QString name = trimBlanks(piece);
        // Pieces holding only blanks survive the split and are dropped here: "A | |B" gives A and
        // B. Order and repeats are kept.
        if (!name.isEmpty())
            result.append(std::move(name));
    }
    return result;
}

std::optional<QString> BoardNode::role() const { return stringProp(u"role"); }
std::optional<QString> BoardNode::preset() const { return stringProp(u"preset"); }
bool BoardNode::hasPreset() const { return props.findString(u"preset") != nullptr; }

bool BoardNode::isPresetPart() const
{
    const std::optional<QString> r = role();
    // "group" is the one role that doesn't make a node a part; other role strings do, the empty
    // one included.
    return r && *r != QLatin1StringView("group");
}

bool BoardNode::showsLabel() const { return boolProp(u"label").value_or(true); }

TextSizing BoardNode::textSizing() const
{
    if (kind != NodeKind::text)
        return TextSizing::fixed;
    return enumProp<TextSizing>(*this, u"sizing").value_or(TextSizing::fixed);
}

bool BoardNode::isFixedWidthText() const
{
    // Only an exact "auto" frees the width. Missing and unknown sizings count as fixed, and so
    // does "box", so a box text satisfies isBoxText() and this test together.
    return kind == NodeKind::text && stringProp(u"sizing") != QStringLiteral("auto");
}

bool BoardNode::isBoxText() const
{
    return kind == NodeKind::text && stringProp(u"sizing") == QStringLiteral("box");
}

TextAlign BoardNode::textAlign() const { return enumProp<TextAlign>(*this, u"align").value_or(TextAlign::left); }
std::optional<TextEmphasis> BoardNode::emphasis() const { return enumProp<TextEmphasis>(*this, u"emphasis"); }
FrameSizing BoardNode::frameSizing() const { return enumProp<FrameSizing>(*this, u"sizing").value_or(FrameSizing::fit); }

QStringList BoardNode::referencedPaths() const
{
    QStringList paths;
    if (kind == NodeKind::fileCard) {
        // A file card's path is taken whole, without trimming or splitting.
        const QString p = path();
        if (!p.isEmpty())
            paths.append(p);
        return paths;
    }
    if (kind != NodeKind::text || role() != QStringLiteral("path"))
        return paths;
    const QString all = text();
    qsizetype start = 0;
    // Runs one step past the last character, so that the end of the text closes the last line as a
    // break would. For "a\r\nb" the break at 1 yields "a" and moves the start to 3, and the end at
    // 4 yields "b".
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size() && !isLineBreak(all[i]))
            continue;
        QString line = trimBlanks(QStringView(all).sliced(start, i - start));
        if (!line.isEmpty())
            paths.append(std::move(line));
        // A carriage return and line feed pair is one break.
        if (i + 1 < all.size() && all[i] == u'\r' && all[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return paths;
}

std::optional<QUuid> BoardNode::databaseID() const
{
    const std::optional<QString> text = stringProp(u"database_id");
    return text ? uuidFromString(*text) : std::nullopt;
}

size_t qHash(const BoardNode& node, size_t seed) noexcept
{
    seed = qHashMulti(seed, node.id, int(node.kind));
    seed = qHash(node.frame, seed);
    // Whether there is a parent is hashed beside its value, so that a missing parent and a null id
    // are told apart. The editor below gets a 1 or 0 for the same reason. Fields hashed here must
    // also take part in equality, or equal nodes could hash differently.
    seed = qHashMulti(seed, node.parent.has_value(), node.parent.value_or(QUuid()));
    seed = qHash(node.props, seed);
    seed = qHash(node.author, seed);
    seed = node.editedBy ? qHash(*node.editedBy, ::qHash(1, seed)) : ::qHash(0, seed);
    return qHashMulti(seed, node.pinned, node.createdAt, node.updatedAt);
}

bool decode(JSONDecoder& d, const JSONValue& json, BoardNode& out)
{
    JSONObjectReader reader(d, json);
    BoardNode node;
    bool pinned = false;
    // The chain stops at the first member that fails. Its result is dropped because the reader
    // remembers the failure, which ok() reports.
    reader.required(u"id", node.id) && reader.required(u"kind", node.kind) && reader.required(u"frame", node.frame) &&
        reader.optional(u"parent", node.parent) && reader.required(u"props", node.props) &&
        reader.required(u"author", node.author) && reader.optional(u"editedBy", node.editedBy) &&
        reader.optional(u"pinned", pinned) && reader.required(u"createdAt", node.createdAt) &&
        reader.required(u"updatedAt", node.updatedAt);
    if (!reader.ok())
        return false;
    node.pinned = pinned;
    // Assigned only after all members were read, so a failed decode leaves the caller's node as it
    // was.
    out = std::move(node);
    return true;
}

JSONValue encode(const JSONEncoder& e, const BoardNode& node)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), node.id);
    writer.set(QStringLiteral("kind"), node.kind);
    writer.set(QStringLiteral("frame"), node.frame);
    writer.setIfPresent(QStringLiteral("parent"), node.parent);
    writer.set(QStringLiteral("props"), node.props);
    writer.set(QStringLiteral("author"), node.author);
    writer.setIfPresent(QStringLiteral("editedBy"), node.editedBy);
    // Written only when true; decode() starts from false, so leaving it out loses nothing.
    if (node.pinned)
        writer.set(QStringLiteral("pinned"), true);
    writer.set(QStringLiteral("createdAt"), node.createdAt);
    writer.set(QStringLiteral("updatedAt"), node.updatedAt);
    return writer.finish();
}

} // namespace wexly
