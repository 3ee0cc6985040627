// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/entity/Cardinality.h"

namespace wexly {

// Translates the four multiplicities into stored names, short labels and Japanese wordings, and
// stored names back into values. The reading direction compares against toString() for each entry
// of allCardinalities, so the stored spelling is written in one place and a new value must be
// added to that array to be readable.
QString toString(Cardinality value)
{
    switch (value) {
    case Cardinality::one:
        return QStringLiteral("one");
    case Cardinality::zeroOrOne:
        return QStringLiteral("zero_or_one");
    case Cardinality::many:
        return QStringLiteral("many");
    case Cardinality::zeroOrMany:
        return QStringLiteral("zero_or_many");
    }
    // Reached only by a value outside the four enumerators, for example one cast from an integer;
    // the result is then a null string.
    return {};
}

// out is written only on a match, so a caller keeps its earlier value when the text is unknown.
bool fromString(QStringView text, Cardinality& out)
{
    for (Cardinality value : allCardinalities) {
        if (text == toString(value)) {
            out = value;
            return true;
        }
    }
    return false;
}

std::optional<Cardinality> cardinalityFromName(QStringView text)
{
    Cardinality value{};
    if (!fromString(text, value))
        return std::nullopt;
    return value;
}

QString label(Cardinality value)
{
    switch (value) {
    case Cardinality::one:
        return QStringLiteral("1");
    case Cardinality::zeroOrOne:
        return QStringLiteral("0..1");
    case Cardinality::many:
        return QStringLiteral("1..N");
    case Cardinality::zeroOrMany:
        return QStringLiteral("0..N");
    }
    return {};
}

QString meaning(Cardinality value)
{
    switch (value) {
    case Cardinality::one:
        return QStringLiteral("ちょうど一つ");
    case Cardinality::zeroOrOne:
        return QStringLiteral("無いか一つ");
    case Cardinality::many:
        return QStringLiteral("一つ以上");
    case Cardinality::zeroOrMany:
        return QStringLiteral("無いか多く");
    }
    return {};
}

// Looks at the upper bound, while isOptional() looks at the lower one; the two are independent, so
// zeroOrMany satisfies both and one satisfies neither.
bool isMany(Cardinality value)
{
    return value == Cardinality::many || value == Cardinality::zeroOrMany;
}

bool isOptional(Cardinality value)
{
    return value == Cardinality::zeroOrOne || value == Cardinality::zeroOrMany;
}

} // namespace wexly
