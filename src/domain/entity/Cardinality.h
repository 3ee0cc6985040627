// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

namespace wexly {

// The multiplicity at one end of an entity relation.
enum class Cardinality { one, zeroOrOne, many, zeroOrMany };

// The stored names: "one", "zero_or_one", "many", "zero_or_many".
QString toString(Cardinality value);
// Exactly the four stored names, case-sensitively.
bool fromString(QStringView text, Cardinality& out);
std::optional<Cardinality> cardinalityFromName(QStringView text);

// The short form ("1", "0..1", "1..N", "0..N").
QString label(Cardinality value);
// What the multiplicity means, in words.
QString meaning(Cardinality value);
bool isMany(Cardinality value);
bool isOptional(Cardinality value);

inline constexpr Cardinality allCardinalities[] = {Cardinality::one, Cardinality::zeroOrOne, Cardinality::many,
                                                   Cardinality::zeroOrMany};

} // namespace wexly
