// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/NodeStyle.h"

#include "domain/board/BoardNode.h"

#include "domain/content/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_style_tests {

using namespace wexly;
using StyleColor = NodeStyle::StyleColor;

namespace {

// The returned style outlives json, so the tests rely on the constructor taking what it needs from
// the pointer before it returns.
NodeStyle styleOf(const char* text)
{
    const JSONValue json = test::parseJSON(text);
    return NodeStyle(&json);
}

// Tests compare this text exactly, so expected strings need their keys in alphabetical order and
// no spaces.
QString written(const NodeStyle& style) { return style.json().encodedString(); }

} // namespace

TEST(StyleColor, ReadingAndCanonicalText)
{
    struct Case {
        const char* text;
        const char* css; // nullptr: not a colour
    };
    // Short hex doubles each digit, and eight digits carry alpha last, which is left out when it
    // is FF. Text with rgba( keeps that form on writing, while rgb( becomes hex: alpha 0.2 is 0.2
    // × 255 = 51, or 33. Unreadable or non-finite parts are skipped before counting, so "rgb(1, x,
    // 2, 3)" still has its three channels but "rgb(inf, 1, 2)" is left with two and is rejected.
    // Token names are lowercased and must be known ones.
    const Case cases[] = {
        {"#abc", "#AABBCC"},
        {"  #FF8000\t", "#FF8000"},
        {"#ff000033", "#FF000033"},
        {"#12345678", "#12345678"},
        {"#aabbccff", "#AABBCC"},
        {"#abcd", nullptr},
        {"#ggg", nullptr},
        {"var(--Ink)", "var(--ink)"},
        {"var(--accent-soft)", "var(--accent-soft)"},
        {"var(--blue)", nullptr},
        {"var(--)", nullptr},
        {"rgba(255, 0, 0, 0.5)", "rgba(255, 0, 0, 0.5)"},
        {"rgb(255, 128, 0)", "#FF8000"},
        {"rgb(0 0 0 / 2)", "#000000"},
        {"rgb(0 0 0 / 0.2)", "#00000033"},
        {"rgba(10, 20, 30, 0.3)", "rgba(10, 20, 30, 0.3)"},
        {"rgb(1, 2)", nullptr},
        {"rgb)(", nullptr},
        {"rgb(1, x, 2, 3)", "#010203"},
        {"rgb(nan, 1, 2, 3)", "#010203"},
        {"rgb(inf, 1, 2)", nullptr},
        {"rgb(1e300, -5, 2)", "#FF0002"},
        {"white", "#FFFFFF"},
        {"BLACK", "#000000"},
        {"transparent", "#00000000"},
        {"red", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = StyleColor::fromText(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, so below this line a colour implies a non-null css to
        // compare with.
        ASSERT_EQ(color.has_value(), c.css != nullptr);
        if (color) {
            EXPECT_EQ(color->css(), QString::fromUtf8(c.css));
        }
    }
}

TEST(StyleColor, ValuesOfTheShortForms)
{
    // The comparison is exact: doubling the digit a gives 170, and 170 / 255 is the same fraction
    // as 10 / 15.
    EXPECT_EQ(StyleColor::fromText(u"#abc"), StyleColor::rgba(10 / 15.0, 11 / 15.0, 12 / 15.0, 1));
    EXPECT_EQ(StyleColor::fromText(u"var(--Ink)"), StyleColor::token(QStringLiteral("ink")));
    // Adding or removing a token has to change this count too.
    EXPECT_EQ(StyleColor::tokens().size(), 11);
    // Channels outside the range are kept on read and pinned on write.
    const auto bright = StyleColor::fromText(u"rgb(510, 0, 0)");
    // 510 / 255 gives 2.0, which must survive reading unpinned. The ASSERT guards the dereference
    // below.
    ASSERT_TRUE(bright);
    EXPECT_DOUBLE_EQ(bright->asRGBA()->red, 2.0);
    // Values made in code that no text can spell still write.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN channel writes as 0 and a NaN alpha as opaque, while 1e300 is pinned to FF and -1 to
    // 00.
    EXPECT_EQ(StyleColor::rgba(nan, 1e300, -1, nan).css(), QStringLiteral("#00FF00"));
}

TEST(NodeStyle, AnythingButAnObjectIsEmpty)
{
    // Valid JSON of the wrong kind must not fail, it just sets no field. The empty object is
    // included because it has to give the same result.
    for (const char* text : {R"("bold")", "3", "[1, 2]", "null", "{}"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(styleOf(text).isEmpty());
    }
    EXPECT_TRUE(NodeStyle(std::optional<JSONValue>()).isEmpty());
    EXPECT_EQ(written(NodeStyle()), QStringLiteral("{}"));
}

// A finite number out of range is pinned to the nearest limit, for instance size 2 to 4, stroke
// width 100 to 64 and weight 5000 to 900. A value that is not finite or cannot be read drops its
// field instead, so "1e400" sets no weight.
TEST(NodeStyle, ReadsLenientlyAndWritesCanonically)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Numbers may come as strings, so weight "700" reads as 700, but italic "true" is no boolean
    // and is dropped. A radius list skips unreadable entries and then needs exactly four: [1, "x",
    // 2, 3, 4] passes, [-1, 2, "nan", 4] has three left and fails. Four equal corners collapse to
    // one number. Fill "none" is kept as a value, whereas stroke "none" leaves no trace. A shadow
    // may be a single object but is written as a list.
    const Case cases[] = {
        {R"({"fill": "  NONE "})", R"({"fill":"none"})"},
        {R"({"fill": "#abc", "stroke": "none"})", R"({"fill":"#AABBCC"})"},
        {R"({"fill": "mauve"})", "{}"},
        {R"({"fill": {"color": "#fff"}})", "{}"},
        {R"({"radius": [1, "x", 2, 3, 4]})", R"({"radius":[1,2,3,4]})"},
        {R"({"radius": [1, 2, 3]})", "{}"},
        {R"({"radius": -5})", R"({"radius":0})"},
        {R"({"radius": [2, "2", 2, 2]})", R"({"radius":2})"},
        {R"({"radius": [-1, 2, "nan", 4]})", "{}"},
        {R"({"radius": [-1, 2, "3", 4]})", R"({"radius":[0,2,3,4]})"},
        {R"({"shadow": []})", R"({"shadow":"none"})"},
        {R"({"shadow": "None"})", "{}"},
        {R"({"shadow": {"color": "#000", "y": 2, "blur": -3}})",
         R"({"shadow":[{"blur":0,"color":"#000000","spread":0,"x":0,"y":2}]})"},
        {R"({"shadow": [{"color": "nope"}, 3, {"color": "black", "spread": -2}]})",
         R"({"shadow":[{"blur":0,"color":"#000000","spread":-2,"x":0,"y":0}]})"},
        {R"({"stroke": {"color": "#000", "width": 100, "style": "wavy"}})",
         R"({"stroke":{"color":"#000000","width":64}})"},
        {R"({"stroke": {"color": "#000", "style": "dashed"}})",
         R"({"stroke":{"color":"#000000","style":"dashed","width":1}})"},
        {R"({"stroke": {"width": 2}})", "{}"},
        {R"({"weight": 650.7, "size": 2})", R"({"size":4,"weight":650})"},
        {R"({"weight": "700"})", R"({"weight":700})"},
        {R"({"weight": 5000, "opacity": -1})", R"({"opacity":0,"weight":900})"},
        {R"({"weight": "nan", "size": "inf", "opacity": "-inf"})", "{}"},
        {R"({"weight": "1e400"})", "{}"},
        {R"({"lineHeight": 9, "letterSpacing": -50})", R"({"letterSpacing":-20,"lineHeight":4})"},
        {R"({"italic": "true", "underline": true, "font": "serif"})", R"({"font":"serif","underline":true})"},
        {R"j({"font": 3, "color": "var(--ink)"})j", R"j({"color":"var(--ink)"})j"},
        {R"({"fit": "Cover"})", "{}"},
        {R"({"fit": "contain", "other": 1})", R"({"fit":"contain"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const NodeStyle style = styleOf(c.in);
        // The text shows what was kept; the comparison after it shows that writing loses nothing,
        // since defaults and pinned values are already in the output.
        EXPECT_EQ(written(style), QString::fromUtf8(c.out));
        // What is written reads back as the same value.
        EXPECT_EQ(styleOf(c.out), style);
    }
}

TEST(NodeStyle, GradientStops)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A stop without a position gets its index over the count less one, taken from the list as
    // given. In the third case ["#00f"] is second of three, so 1 / 2 = 0.5, although the
    // unreadable third stop is then dropped. Stops are not sorted, so 0.8 stays ahead of 0.5.
    // Fewer than two stops make no gradient, and a missing or unreadable angle becomes 180.
    const Case cases[] = {
        {R"({"fill": {"linear": {"stops": ["#f00", "#0f0", "#00f"]}}})",
         R"({"fill":{"linear":{"angle":180,"stops":[["#FF0000",0],["#00FF00",0.5],["#0000FF",1]]}}})"},
        {R"({"fill": {"linear": {"angle": 90, "stops": ["#f00", 5, "#00f"]}}})",
         R"({"fill":{"linear":{"angle":90,"stops":[["#FF0000",0],["#0000FF",1]]}}})"},
        {R"({"fill": {"linear": {"angle": "x", "stops": [["#f00", 0.8], ["#00f"], ["nope", 1]]}}})",
         R"({"fill":{"linear":{"angle":180,"stops":[["#FF0000",0.8],["#0000FF",0.5]]}}})"},
        {R"({"fill": {"linear": {"stops": ["#f00"]}}})", "{}"},
        {R"({"fill": {"linear": "#f00"}})", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(written(styleOf(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(NodeStyle, EvenlySpacedStopsLandOnTheirFractions)
{
    // Positions are index over count less one, so the last of many stops is at exactly 1.
    for (int n : {2, 3, 7, 50, 99}) {
        // Counts start at 2, as the fraction divides by n - 1.
        SCOPED_TRACE(n);
        JSONArray stops;
        for (int i = 0; i < n; ++i)
            stops.append(JSONValue(i % 2 ? QStringLiteral("#fff") : QStringLiteral("#000")));
        // Built as values, not parsed from text, because the number of stops varies.
        const JSONValue json(JSONObject{{QStringLiteral("fill"),
            JSONValue(JSONObject{{QStringLiteral("linear"), JSONValue(JSONObject{{QStringLiteral("stops"), JSONValue(stops)}})}})}});
        const NodeStyle style(&json);
        // These checks must be ASSERTs: the pointer and the indexes below are valid only if they
        // hold.
        ASSERT_TRUE(style.fill);
        const auto* linear = std::get_if<NodeStyle::Paint::Linear>(&style.fill->value);
        ASSERT_TRUE(linear);
        ASSERT_EQ(linear->stops.size(), n);
        // Compared exactly on purpose. Adding up a step of 1 / (n - 1) could drift by a rounding
        // error and would fail here.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(linear->stops[i].at, double(i) / double(n - 1)) << i;
        EXPECT_EQ(linear->stops.last().at, 1.0);
    }
}

TEST(NodeStyle, OfANode)
{
    struct Case {
        const char* props;
        const char* style;
    };
    // The style comes from the "style" key of the props, so "text" beside it has no effect, and a
    // style that is no object counts as empty.
    const Case cases[] = {
        {"{}", "{}"},
        {R"({"style": "bold"})", "{}"},
        {R"({"style": {"fill": "none", "size": 2}, "text": "x"})", R"({"fill":"none","size":4})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props);
        BoardNode node;
        node.props = test::propsOf(c.props);
        EXPECT_EQ(written(nodeStyle(node)), QString::fromUtf8(c.style));
    }
}

TEST(NodeStyle, FieldsAndFlags)
{
    // An explicit "none" sets a flag and leaves the list empty. The flag keeps the style from
    // being empty, which tells "no shadow" apart from "shadow not set".
    const NodeStyle style = styleOf(R"({"shadow": "none", "underline": true, "color": "#000"})");
    EXPECT_TRUE(style.shadowNone);
    EXPECT_TRUE(style.shadows.isEmpty());
    EXPECT_FALSE(style.hasTextFont());
    EXPECT_FALSE(style.isEmpty());
    // Italic set to false still counts as a font field because it overrides the base font;
    // underline and colour above do not.
    EXPECT_TRUE(styleOf(R"({"italic": false})").hasTextFont());

    NodeStyle::Stroke::Dash dash;
    // Names match in exact lower case. The failed call's result is not read; dash is compared
    // after the second call has filled it.
    EXPECT_FALSE(fromString(u"Dashed", dash));
    EXPECT_TRUE(fromString(u"dotted", dash));
    EXPECT_EQ(dash, NodeStyle::Stroke::Dash::dotted);

    // Both spellings read as the same value, and equal values must have equal hashes to work as
    // keys in Qt's hash containers.
    EXPECT_EQ(qHash(styleOf(R"({"radius": 2})")), qHash(styleOf(R"({"radius": [2, 2, 2, 2]})")));
}

} // namespace node_style_tests
