// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/entity/Cardinality.h"
#include "domain/json/JSONCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace cardinality_tests {

using namespace wexly;

TEST(Cardinality, Table)
{
    // The two flags follow from the range in the label: many means the upper bound is above one,
    // optional means the lower bound is zero. A new value needs a row here, as the loop checks
    // each mapping in both directions.
    const struct {
        Cardinality value;
        const char* name;
        const char* label;
        const char* meaning;
        bool many;
        bool optional;
    } rows[] = {
        {Cardinality::one, "one", "1", "ちょうど一つ", false, false},
        {Cardinality::zeroOrOne, "zero_or_one", "0..1", "無いか一つ", false, true},
        {Cardinality::many, "many", "1..N", "一つ以上", true, false},
        {Cardinality::zeroOrMany, "zero_or_many", "0..N", "無いか多く", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toString(row.value), QString::fromUtf8(row.name));
        EXPECT_EQ(cardinalityFromName(QString::fromUtf8(row.name)), row.value);
        EXPECT_EQ(label(row.value), QString::fromUtf8(row.label));
        EXPECT_EQ(meaning(row.value), QString::fromUtf8(row.meaning));
        EXPECT_EQ(isMany(row.value), row.many);
        EXPECT_EQ(isOptional(row.value), row.optional);
        // In JSON a value is its plain name, the same string that toString gives, not the label.
        EXPECT_EQ(encodeJSON(row.value), JSONValue(QString::fromUtf8(row.name)));
        EXPECT_EQ(*decodeJSON<Cardinality>(JSONValue(QString::fromUtf8(row.name))), row.value);
    }
    // Names match exactly: upper case, camel case, a hyphen, an empty string and a trailing space
    // are all turned down.
    for (const char* bad : {"ONE", "zeroOrOne", "zero-or-one", "", "many "})
        EXPECT_EQ(cardinalityFromName(QString::fromUtf8(bad)), std::nullopt) << bad;
    EXPECT_FALSE(decodeJSON<Cardinality>(JSONValue("Many")).hasValue());
    // The number 1 is no name, although the label of one reads 1.
    EXPECT_FALSE(decodeJSON<Cardinality>(JSONValue(1)).hasValue());
}

} // namespace cardinality_tests
