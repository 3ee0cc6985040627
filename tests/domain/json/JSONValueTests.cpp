// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/json/JSONValue.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <cmath>
#include <cstring>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace json_value_tests {

using namespace wexly;

namespace {

// A failed parse records a test failure that prints the text, then hands back a null value so the
// calling test can go on. A test that dereferences lookups on the result has to check its shape
// first.
JSONValue parsed(const char* text)
{
    auto value = JSONValue::parse(QByteArrayView(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(JSONValue());
}

} // namespace

TEST(JSONValue, ReadingKeepsEachFormItsOwnCase)
{
    const JSONValue value = parsed(R"({"b": true, "n": 1, "s": "1", "z": null, "a": [1, "x", false]})");
    // The fatal form stops the test here if the value is no object, because the lookups below are
    // dereferenced without a check.
    ASSERT_TRUE(value.isObject());
    EXPECT_EQ(value.find(u"b")->kind(), JSONValue::Kind::boolean);
    EXPECT_EQ(value.find(u"n")->kind(), JSONValue::Kind::number);
    EXPECT_EQ(value.find(u"s")->kind(), JSONValue::Kind::string);
    EXPECT_EQ(value.find(u"z")->kind(), JSONValue::Kind::null);
    // Taken as a copy, so the array does not depend on the lifetime of what the lookup returned.
    const JSONArray array = *value[u"a"]->arrayValue();
    ASSERT_EQ(array.size(), 3);
    EXPECT_EQ(array[0].kind(), JSONValue::Kind::number);
    EXPECT_EQ(array[1].kind(), JSONValue::Kind::string);
    EXPECT_EQ(array[2].kind(), JSONValue::Kind::boolean);
    // Equality does not convert between cases: neither true nor the string "1" equals the number
    // 1.
    EXPECT_NE(*value[u"b"], JSONValue(1));
    EXPECT_NE(*value[u"s"], JSONValue(1));
}

TEST(JSONValue, Accessors)
{
    // An absent strings list means the value has no list form at all, which differs from an empty
    // list. The array [1, 2] gives an empty list because it holds no string, while true and 7 give
    // none.
    struct Case {
        JSONValue value;
        std::optional<double> number;
        std::optional<QStringList> strings;
    };
    // A string counts as a number if the whole of it reads as one, so a leading space or trailing
    // letters refuse it, and so does 1e400, which is too large for a double. Hexadecimal floats
    // are read: -0x1.8p1 is -(1.5 * 2) = -3. A lone string becomes a list of one, and an array
    // keeps its strings and drops the rest.
    const Case cases[] = {
        {JSONValue("2.5"), 2.5, QStringList{"2.5"}},
        {JSONValue(" 2.5"), std::nullopt, QStringList{" 2.5"}},
        {JSONValue("2.5abc"), std::nullopt, QStringList{"2.5abc"}},
        {JSONValue(""), std::nullopt, QStringList{""}},
        {JSONValue("1e400"), std::nullopt, QStringList{"1e400"}},
        {JSONValue("-0x1.8p1"), -3.0, QStringList{"-0x1.8p1"}},
        {JSONValue("12"), 12.0, QStringList{"12"}},
        {JSONValue(true), std::nullopt, std::nullopt},
        {JSONValue(7), 7.0, std::nullopt},
        {JSONValue(), std::nullopt, std::nullopt},
        {JSONValue(JSONArray{"a", 1, "b", JSONValue()}), std::nullopt, QStringList{"a", "b"}},
        {JSONValue(JSONArray{1, 2}), std::nullopt, QStringList{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.encodedString().toStdString());
        EXPECT_EQ(c.value.doubleValue(), c.number);
        EXPECT_EQ(c.value.stringList(), c.strings);
    }
    // Unlike doubleValue, which reads numeric strings, boolValue and stringValue convert nothing.
    EXPECT_EQ(JSONValue(1).boolValue(), std::nullopt);
    EXPECT_EQ(JSONValue("true").boolValue(), std::nullopt);
    EXPECT_EQ(JSONValue(1).stringValue(), std::nullopt);
    // NaN cannot be a row of the table, since it would not compare equal to its own expected
    // value. The spelled-out infinity is accepted even though the overflowing 1e400 is not.
    EXPECT_TRUE(std::isnan(*JSONValue("nan").doubleValue()));
    EXPECT_TRUE(std::isinf(*JSONValue("-infinity").doubleValue()));
}

TEST(JSONValue, MemberLookupOnlyOnObjects)
{
    const JSONValue object(JSONObject{{"k", 1}});
    EXPECT_EQ(object[u"k"], JSONValue(1));
    EXPECT_EQ(object[u"missing"], std::nullopt);
    // An array, a string and null answer a lookup with nothing instead of failing, even where the
    // string's text is the key itself.
    for (const JSONValue& other : {JSONValue(JSONArray{1}), JSONValue("k"), JSONValue()})
        EXPECT_EQ(other[u"k"], std::nullopt);
}

TEST(JSONValue, ParsingTable)
{
    struct Case {
        QByteArray text;
        std::optional<JSONValue> expected;
    };
    const Case cases[] = {
        {"42", JSONValue(42)},
        {"\"word\"", JSONValue("word")},
        {"[1, 2", std::nullopt},
        {"", std::nullopt},
        {"{\"a\": 1} x", std::nullopt},
        {"{\"a\": 1,}", std::nullopt},
        {"NaN", std::nullopt},
        {"\"\xff\"", std::nullopt},           // invalid UTF-8
        {"\"caf\xc3\xa9\"", JSONValue(QString::fromUtf8("caf\xc3\xa9"))},
        {"{\"a\": 1, \"a\": 2}", JSONValue(JSONObject{{"a", 2}})},
        {"  [true , null]  ", JSONValue(JSONArray{true, JSONValue()})},
        {"1E2", JSONValue(100)},
        {"\"\\ud83d\\ude00\"", JSONValue(QString::fromUtf8("\xf0\x9f\x98\x80"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both sides are optionals, so a refused text stays distinct from a text that parses to
        // null.
        EXPECT_EQ(JSONValue::parse(QByteArrayView(c.text)), c.expected);
    }
    // A view with no buffer at all, as an empty tool input arrives.
    EXPECT_EQ(JSONValue::parse(QByteArrayView()), std::nullopt);
}

TEST(JSONValue, DeepNestingIsRefusedNotCrashed)
{
    // The brackets balance, so depth is the one reason left to refuse this text. The 200 levels
    // below must still parse, which puts the limit somewhere between the two.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(JSONValue::parse(QByteArrayView(deep)), std::nullopt);
    const QByteArray fine = QByteArray(200, '[') + QByteArray(200, ']');
    EXPECT_TRUE(JSONValue::parse(QByteArrayView(fine)).has_value());
}

TEST(JSONValue, EncodingSortsKeysAtEveryDepth)
{
    // Keys are given out of order at the top, in a nested object and in an object inside an array,
    // so sorting just the outer level would not pass.
    const JSONValue value = parsed(R"({"b": {"y": 1, "x": [{"d": 1, "c": 2}]}, "a": "s"})");
    EXPECT_EQ(value.encodedString(), QStringLiteral(R"({"a":"s","b":{"x":[{"c":2,"d":1}],"y":1}})"));
    // The indented form uses two spaces a level and one space after the colon, with the same key
    // order as the compact form.
    EXPECT_EQ(value.encodedString(true), QStringLiteral("{\n  \"a\": \"s\",\n  \"b\": {\n    \"x\": [\n      {\n"
                                                        "        \"c\": 2,\n        \"d\": 1\n      }\n    ],\n"
                                                        "    \"y\": 1\n  }\n}"));
    // Empty containers stay on one line even in the indented form.
    EXPECT_EQ(JSONValue(JSONObject{}).encodedString(true), QStringLiteral("{}"));
    EXPECT_EQ(JSONValue(JSONArray{}).encodedString(true), QStringLiteral("[]"));
}

TEST(JSONValue, NonFiniteNumbersCannotBeWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One non-finite number anywhere makes the whole document unwritable. The string form then
    // becomes null as a whole, not {"a":[1,null]}, while encoded() returns nothing, so its caller
    // can tell failure from a real null.
    EXPECT_EQ(JSONValue(nan).encodedString(), QStringLiteral("null"));
    EXPECT_EQ(JSONValue(JSONObject{{"a", JSONArray{1, inf}}}).encodedString(true), QStringLiteral("null"));
    EXPECT_EQ(JSONValue(JSONArray{-inf}).encoded(), std::nullopt);
}

TEST(JSONValue, NumbersRoundTripAsDoubles)
{
    // 0.1 and 1/3 need enough digits to come back exactly, and 5e-324 is the smallest positive
    // double. The literal 9007199254740993.0 is already rounded to 9007199254740992 by the
    // compiler.
    const double values[] = {0.1, 1.0 / 3.0, -0.0, 1e300, 5e-324, 123456789.125, 9007199254740993.0, -42};
    for (double v : values) {
        const JSONValue back = parsed(JSONValue(v).encodedString().toUtf8().constData());
        const double read = back.number();
        // The bytes are compared, so a difference in the last bit fails. Zero is exempt because
        // -0.0 may lose its sign on the way.
        EXPECT_TRUE(std::memcmp(&v, &read, sizeof v) == 0 || v == 0) << v;
    }
    EXPECT_EQ(JSONValue(3.0).encodedString(), QStringLiteral("3"));
    EXPECT_EQ(JSONValue(2.5).encodedString(), QStringLiteral("2.5"));
    // Beyond 2^53 an integer comes back as the nearest double, not as its digits.
    EXPECT_EQ(parsed("9007199254740993").encodedString(), QStringLiteral("9007199254740992"));
    // This is 2^64, one past the largest 64-bit unsigned integer, so the reader must not wrap or
    // refuse it. A double holds it exactly.
    EXPECT_EQ(parsed("18446744073709551616").number(), 18446744073709551616.0);
}

// Each code point takes as many UTF-8 bytes as its range needs; a lone half of a surrogate
// pair has no UTF-8 form and is written as U+FFFD.
TEST(JSONValue, TheWriterGivesEachCodePointItsUTF8Bytes)
{
    // The rows sit on both sides of each change in length: 0x7f and 0x80, 0x7ff and 0x800, 0xffff
    // and 0x10000. In the last row the letter after the lone half must survive. Its literal is
    // split because "a" is a hex digit and would otherwise join the \xbd escape.
    const struct {
        QString text;
        QByteArray utf8;
    } cases[] = {
        {QString(QChar(0x7f)), "\x7f"},
        {QString(QChar(0x80)), "\xc2\x80"},
        {QString(QChar(0x7ff)), "\xdf\xbf"},
        {QString(QChar(0x800)), "\xe0\xa0\x80"},
        {QString(QChar(0xfffd)), "\xef\xbf\xbd"},
        {QString(QChar(0xffff)), "\xef\xbf\xbf"},
        {QString::fromUcs4(U"\U00010000", 1), "\xf0\x90\x80\x80"},
        {QString::fromUcs4(U"\U0010FFFF", 1), "\xf4\x8f\xbf\xbf"},
        {QString(QChar(0xd800)), "\xef\xbf\xbd"},
        {QString(QChar(0xdc00)) + u'a', "\xef\xbf\xbd" "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8.toHex().toStdString());
        EXPECT_EQ(JSONValue(c.text).encoded(), '"' + c.utf8 + '"');
    }
}

TEST(JSONValue, StringEscapes)
{
    // The text has a backslash followed by the letter n and, right after, a real newline. They
    // must be written as \\n and \n, or reading back would confuse them. The slash and é need no
    // escape.
    const QString text = QStringLiteral("q\"b\\n\n\t\x01/é");
    const QString encoded = JSONValue(text).encodedString();
    EXPECT_EQ(encoded, QStringLiteral("\"q\\\"b\\\\n\\n\\t\\u0001/é\""));
    EXPECT_EQ(parsed(encoded.toUtf8().constData()), JSONValue(text));
}

TEST(JSONValue, EqualityAndHashing)
{
    const JSONValue one(1), oneDouble(1.0);
    EXPECT_EQ(one, oneDouble);
    // Equal values must hash alike under the same seed, or a QSet would keep both.
    EXPECT_EQ(qHash(one, 0), qHash(oneDouble, 0));

    const JSONValue ab = parsed(R"({"a": 1, "b": [true, null]})");
    const JSONValue ba = parsed(R"({"b": [true, null], "a": 1})");
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(qHash(ab, 7), qHash(ba, 7));

    // NaN equals nothing, inside containers too, even where both sides share one payload;
    // a shared payload without NaN still equals itself.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const JSONValue nanArray(JSONArray{1, nan});
    const JSONValue nanObject(JSONObject{{"a", JSONArray{"x", JSONObject{{"b", nan}}}}});
    const JSONValue plainArray(JSONArray{1, JSONObject{{"b", 2}}});
    const JSONValue plainObject(JSONObject{{"a", JSONArray{"x", 2.5}}});
    const struct {
        const char* name;
        JSONValue a, b;
        bool equal;
    } sharing[] = {
        {"NaN", JSONValue(nan), JSONValue(nan), false},
        {"an array holding NaN and its copy", nanArray, nanArray, false},
        {"an object holding NaN deep down and its copy", nanObject, nanObject, false},
        {"an array holding NaN and an equal one built apart", nanArray, JSONValue(JSONArray{1, nan}), false},
        {"a copy of an array without NaN", plainArray, plainArray, true},
        {"a copy of an object without NaN", plainObject, plainObject, true},
    };
    for (const auto& c : sharing) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Comparing a value with itself must not be short-cut by address or shared storage, or an
        // array holding NaN would count as equal.
        EXPECT_EQ(c.a == c.a, c.equal);
    }
    const JSONObject nanMembers{{"n", nan}};
    // The same rule holds for a bare JSONObject and its copy, without a JSONValue around them.
    EXPECT_FALSE(nanMembers == JSONObject(nanMembers));

    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    // The two zeros differ in their bits, so hashing the raw bytes would break the equality above.
    EXPECT_EQ(qHash(JSONValue(0.0), 3), qHash(JSONValue(-0.0), 3));

    const JSONValue composed(QString::fromUtf8("\xc3\xa9"));   // é
    const JSONValue decomposed(QString::fromUtf8("e\xcc\x81")); // e + combining acute
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed, 1), qHash(decomposed, 1));
    // U+0300, the first combining mark, is the first code point whose text may not be in
    // composed form already.
    const JSONValue graveComposed(QString::fromUtf8("\xc3\xa0"));   // à
    const JSONValue graveDecomposed(QString::fromUtf8("a\xcc\x80")); // a + combining grave
    EXPECT_EQ(graveComposed, graveDecomposed);
    EXPECT_EQ(qHash(graveComposed, 1), qHash(graveDecomposed, 1));
    // A different accent on the same letter still makes a different string.
    EXPECT_NE(graveComposed, JSONValue(QString::fromUtf8("a\xcc\x81")));

    // Different cases are never equal.
    const JSONValue distinct[] = {JSONValue(JSONObject{}), JSONValue(JSONArray{}), JSONValue(""), JSONValue(0),
                                  JSONValue(false), JSONValue()};
    // Each pair is compared in both directions, and each value with itself. All six are empty,
    // zero, false or null, which a looser comparison could merge.
    for (size_t i = 0; i < std::size(distinct); ++i)
        for (size_t j = 0; j < std::size(distinct); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;

    QSet<JSONValue> set{ab, ba, one, oneDouble, composed, decomposed};
    // Six values go in and three stay: ab with ba, one with oneDouble, composed with decomposed.
    // This needs equality and hash to agree.
    EXPECT_EQ(set.size(), 3);
}

TEST(JSONValue, ObjectEditsKeepKeysSortedAndUnique)
{
    // The keys start out of order. Inserting "a" again replaces its value in place of adding a
    // second member, and remove tells whether the key was there.
    JSONObject object{{"m", 1}, {"a", 2}};
    object.insert("z", 3);
    object.insert("a", 4);
    EXPECT_EQ(object.keys(), (QStringList{"a", "m", "z"}));
    EXPECT_EQ(object.value(u"a"), JSONValue(4));
    EXPECT_TRUE(object.remove(u"m"));
    EXPECT_FALSE(object.remove(u"m"));
    EXPECT_EQ(JSONValue(object).encodedString(), QStringLiteral(R"({"a":4,"z":3})"));
}

// Keys sort by UTF-16 code unit, so a key beyond the basic plane (surrogates, D800–DFFF)
// sorts before one from the top of the basic plane; a repeated key keeps its last value.
TEST(JSONValue, KeysSortByCodeUnitAndTheLastOfARepeatWins)
{
    const JSONValue value = parsed(R"({"Ａ": 1, "😀": 2, "é": 3, "b": 4, "ab": 5, "a": 6, "b": 7})");
    // The emoji starts with unit D83D and the full-width letter is FF21, so the emoji comes first
    // although its code point is the larger one.
    EXPECT_EQ(value.object().keys(), (QStringList{"a", "ab", "b", "é", "😀", "Ａ"}));
    EXPECT_EQ(value.encodedString(), QStringLiteral(R"({"a":6,"ab":5,"b":7,"é":3,"😀":2,"Ａ":1})"));
    // Lookup has to follow the same order as storage, or a search that relies on sorted keys would
    // miss some of these.
    for (const char* key : {"a", "ab", "b", "é", "😀", "Ａ"})
        EXPECT_TRUE(value.find(QString::fromUtf8(key))) << key;
    // "aa" would fall between "a" and "ab", and the empty key before the first, so this covers a
    // miss in the middle and one at the front.
    EXPECT_FALSE(value.find(u"aa"));
    EXPECT_FALSE(value.find(u""));
}

TEST(JSONValue, CopiesAreIndependent)
{
    JSONObject base{{"a", 1}};
    // The value takes the object as it is now, so the later insert into base must not show up in
    // it.
    const JSONValue before(base);
    base.insert("b", 2);
    EXPECT_EQ(before.object().size(), 1);
    EXPECT_EQ(JSONValue(base).object().size(), 2);
}

} // namespace json_value_tests
