// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardEdge.h"

#include "domain/json/JSONCoding.h"

namespace wexly {

// Works out the style an edge is drawn with, hashes edges and reads and writes them as JSON. The
// three style methods return a stored choice where one applies and otherwise derive a value from
// the kind; two of them also ask isRelationship(). Hashing and coding use the stored optionals and
// not the derived style, so an edge with no dash chosen stays different from one that names its
// default dash.
EdgeDash BoardEdge::lineDash() const
{
    if (dash)
        return *dash;
    return kind == EdgeKind::reference ? EdgeDash::dashed : EdgeDash::solid;
}

EdgeArrow BoardEdge::arrows() const
{
    // Comes before the stored arrow, which is ignored while either end has a cardinality: a flow
    // edge with arrow set to end and fromEnd present gives none.
    if (isRelationship())
        return EdgeArrow::none;
    if (arrow)
        return *arrow;
    return kind == EdgeKind::flow || kind == EdgeKind::dependency ? EdgeArrow::end : EdgeArrow::none;
}

EdgeRouteStyle BoardEdge::routeStyle() const
{
    if (route)
        return *route;
    // A chosen route wins even for a relationship, unlike a chosen arrow. A cardinality at one end
    // is enough here: a relation edge with only toEnd set runs orthogonal.
    if (kind == EdgeKind::hierarchy || isRelationship())
        return EdgeRouteStyle::orthogonal;
    return EdgeRouteStyle::curve;
}

namespace {

// Mixes in whether there is a value (1 or 0) before the value itself, so a missing label and an
// empty one take different seeds.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    using ::qHash;
    return value ? qHash(*value, ::qHash(1, seed)) : ::qHash(0, seed);
}

template <typename E>
size_t hashOptionalEnum(const std::optional<E>& value, size_t seed)
{
    // The 1 added keeps the first enumerator apart from a missing value: enumerator 0 hashes as 1,
    // absence as 0.
    return value ? ::qHash(int(*value) + 1, seed) : ::qHash(0, seed);
}

} // namespace

size_t qHash(const BoardEdge& edge, size_t seed) noexcept
{
    // Each result seeds the next step, so the same value in fromSide or in toSide counts
    // differently. The fields hashed are those the defaulted operator== compares; equal edges must
    // give equal hashes.
    seed = qHashMulti(seed, edge.id, edge.from, edge.to, int(edge.kind));
    seed = hashOptional(edge.label, seed);
    seed = qHash(edge.author, seed);
    seed = hashOptionalEnum(edge.route, seed);
    seed = hashOptionalEnum(edge.fromSide, seed);
    seed = hashOptionalEnum(edge.toSide, seed);
    seed = hashOptional(edge.fromColumn, seed);
    seed = hashOptional(edge.toColumn, seed);
    seed = hashOptionalEnum(edge.fromEnd, seed);
    seed = hashOptionalEnum(edge.toEnd, seed);
    seed = hashOptional(edge.color, seed);
    // +0 and -0 are equal widths.
    seed = edge.width ? ::qHash(*edge.width == 0 ? 0.0 : *edge.width, ::qHash(1, seed)) : ::qHash(0, seed);
    seed = hashOptionalEnum(edge.dash, seed);
    return hashOptionalEnum(edge.arrow, seed);
}

bool decode(JSONDecoder& d, const JSONValue& json, BoardEdge& out)
{
    JSONObjectReader reader(d, json);
    BoardEdge edge;
    // The chain stops at the first key that fails and leaves the later ones unread. Its own result
    // is dropped, since reader.ok() tells the outcome.
    reader.required(u"id", edge.id) && reader.required(u"from", edge.from) && reader.required(u"to", edge.to) &&
        reader.required(u"kind", edge.kind) && reader.optional(u"label", edge.label) &&
        reader.required(u"author", edge.author) && reader.optional(u"route", edge.route) &&
        reader.optional(u"fromSide", edge.fromSide) && reader.optional(u"toSide", edge.toSide) &&
        reader.optional(u"fromColumn", edge.fromColumn) && reader.optional(u"toColumn", edge.toColumn) &&
        reader.optional(u"fromEnd", edge.fromEnd) && reader.optional(u"toEnd", edge.toEnd) &&
        reader.optional(u"color", edge.color) && reader.optional(u"width", edge.width) &&
        reader.optional(u"dash", edge.dash) && reader.optional(u"arrow", edge.arrow);
    if (!reader.ok())
        return false;
    // Assigned only after every key was read, so a failed decode leaves the caller's edge as it
    // was.
    out = std::move(edge);
    return true;
}

JSONValue encode(const JSONEncoder& e, const BoardEdge& edge)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), edge.id);
    writer.set(QStringLiteral("from"), edge.from);
    writer.set(QStringLiteral("to"), edge.to);
    writer.set(QStringLiteral("kind"), edge.kind);
    writer.setIfPresent(QStringLiteral("label"), edge.label);
    writer.set(QStringLiteral("author"), edge.author);
    writer.setIfPresent(QStringLiteral("route"), edge.route);
    writer.setIfPresent(QStringLiteral("fromSide"), edge.fromSide);
    writer.setIfPresent(QStringLiteral("toSide"), edge.toSide);
    writer.setIfPresent(QStringLiteral("fromColumn"), edge.fromColumn);
    writer.setIfPresent(QStringLiteral("toColumn"), edge.toColumn);
    writer.setIfPresent(QStringLiteral("fromEnd"), edge.fromEnd);
    writer.setIfPresent(QStringLiteral("toEnd"), edge.toEnd);
    writer.setIfPresent(QStringLiteral("color"), edge.color);
    writer.setIfPresent(QStringLiteral("width"), edge.width);
    writer.setIfPresent(QStringLiteral("dash"), edge.dash);
    writer.setIfPresent(QStringLiteral("arrow"), edge.arrow);
    return writer.finish();
}

} // namespace wexly
