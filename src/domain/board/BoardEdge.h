// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/EdgeStyle.h"
#include "domain/core/Author.h"
#include "domain/core/EdgeSide.h"
#include "domain/entity/Cardinality.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class JSONDecoder;
class JSONEncoder;
class JSONValue;

// A connection between two nodes. Optional style fields hold only what was chosen; the
// effective style falls back to the kind's defaults.
struct BoardEdge {
    QUuid id;
    QUuid from;
    QUuid to;
    EdgeKind kind = EdgeKind::relation;
    std::optional<QString> label;
    Author author;
    std::optional<EdgeRouteStyle> route;
    std::optional<EdgeSide> fromSide;
    std::optional<EdgeSide> toSide;
    std::optional<QString> fromColumn; // entity column the start attaches to
    std::optional<QString> toColumn;
    std::optional<Cardinality> fromEnd;
    std::optional<Cardinality> toEnd;
    std::optional<QString> color;
    std::optional<double> width;
    std::optional<EdgeDash> dash;
    std::optional<EdgeArrow> arrow;

    // An entity relationship: a cardinality at either end.
    bool isRelationship() const { return fromEnd.has_value() || toEnd.has_value(); }

    EdgeDash lineDash() const;
    EdgeArrow arrows() const;
    EdgeRouteStyle routeStyle() const;

    friend bool operator==(const BoardEdge&, const BoardEdge&) = default;
};

size_t qHash(const BoardEdge& edge, size_t seed = 0) noexcept;

bool decode(JSONDecoder& d, const JSONValue& json, BoardEdge& out);
JSONValue encode(const JSONEncoder& e, const BoardEdge& edge);

} // namespace wexly
