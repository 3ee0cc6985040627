// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/TextFace.h"

#include "domain/content/ContentTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace text_face_tests {

using namespace wexly;

namespace {

// Checks how text faces and text runs are read from JSON, combined and written back. Most checks
// go through two helpers: this one parses a literal into a face, and the other turns a face back
// into JSON text, so a whole face is compared as one string. Properties that were refused while
// reading are simply absent from that string. The JSON value here is a local, so the returned face
// must not depend on the pointer after construction.
TextFace faceOf(const char* text)
{
    const JSONValue json = test::parseJSON(text);
    return TextFace(&json);
}

// The keys come out in alphabetical order, whatever order they were read or overlaid in, so
// expected strings must be written that way.
QString written(const TextFace& face) { return JSONValue(face.json()).encodedString(); }

} // namespace

TEST(TextFace, ReadingTable)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Bad values are dropped one by one and never fail the read. Sizes are held to 6 to 400 and
    // may be numeric strings, but switches must be real booleans. Hex colours need "#" and exactly
    // six digits and are written in upper case; names match by exact case. Keys that are not part
    // of a face vanish, and JSON that is not an object gives an empty face.
    const Case cases[] = {
        {R"({"size": "12"})", R"({"size":12})"},
        {R"({"size": 3})", R"({"size":6})"},
        {R"({"size": 1000})", R"({"size":400})"},
        {R"({"size": true})", "{}"},
        {R"({"size": "nan"})", "{}"},
        {R"({"bold": "true"})", "{}"},
        {R"({"bold": false, "strike": true})", R"({"bold":false,"strike":true})"},
        {R"({"color": "#a1b2c3", "highlight": "yellow"})", R"({"color":"#A1B2C3","highlight":"yellow"})"},
        {R"({"color": "Red"})", "{}"},
        {R"({"color": "a1b2c3"})", "{}"},
        {R"({"color": "#a1b2c"})", "{}"},
        {R"({"color": "#a1b2c3d4"})", "{}"},
        {R"({"color": "#a1b2cg"})", "{}"},
        {R"({"font": "Serif"})", "{}"},
        {R"({"font": "serif", "text": "x", "align": "left"})", R"({"font":"serif"})"},
        {"null", "{}"},
        {"[1]", "{}"},
        {R"("bold")", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(written(faceOf(c.in)), QString::fromUtf8(c.out));
    }
    EXPECT_TRUE(TextFace(std::optional<JSONValue>()).isEmpty());
}

TEST(TextFace, OverlayAndUnsetting)
{
    const TextFace base = faceOf(R"({"size": 12, "bold": true, "color": "red"})");
    const TextFace top = faceOf(R"({"bold": false, "font": "mono"})");
    // The argument wins wherever it sets a property, and an explicit false counts as set: it turns
    // the base's bold off. Properties set on one side only are kept, and an empty face changes
    // nothing on either side.
    EXPECT_EQ(written(base.overlaid(top)), QStringLiteral(R"({"bold":false,"color":"red","font":"mono","size":12})"));
    EXPECT_EQ(written(top.overlaid(base)), QStringLiteral(R"({"bold":true,"color":"red","font":"mono","size":12})"));
    EXPECT_EQ(base.overlaid(TextFace()), base);
    EXPECT_EQ(TextFace().overlaid(base), base);
    // A name that is no property, like "nope", is ignored.
    EXPECT_EQ(written(base.unsetting({QStringLiteral("bold"), QStringLiteral("size"), QStringLiteral("nope")})),
              QStringLiteral(R"({"color":"red"})"));
    // Unset and off are different faces.
    EXPECT_NE(faceOf(R"({"bold": false})"), TextFace());
}

TEST(TextRun, ReadingAndNormalising)
{
    // Unlike a face, a run can fail to read: it needs an object with a string under "text".
    EXPECT_FALSE(TextRun::fromJSON(test::parseJSON(R"({"bold": true})")));
    EXPECT_FALSE(TextRun::fromJSON(test::parseJSON(R"({"text": 3})")));
    EXPECT_FALSE(TextRun::fromJSON(test::parseJSON(R"("text")")));
    const auto run = TextRun::fromJSON(test::parseJSON(R"({"text": "赤", "bold": true, "color": "red"})"));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->text, QStringLiteral("赤"));
    EXPECT_EQ(JSONValue(run->json()).encodedString(), QStringLiteral(R"({"bold":true,"color":"red","text":"赤"})"));
    // An empty text is still a valid run; it is normalising that removes it.
    const auto empty = TextRun::fromJSON(test::parseJSON(R"({"text": ""})"));
    ASSERT_TRUE(empty);

    const TextFace bold = faceOf(R"({"bold": true})");
    const TextFace off = faceOf(R"({"bold": false})");
    EXPECT_TRUE(TextRun::normalized({}).isEmpty());
    EXPECT_TRUE(TextRun::normalized({*empty, *empty}).isEmpty());
    // The empty run goes first, although its face differs, so "a" and "b" become neighbours and
    // join as "ab". "c" and "d" stay apart because bold unset and bold off are different faces.
    const QList<TextRun> runs{{"a", bold}, {"", TextFace()}, {"b", bold}, {"c", TextFace()}, {"d", off}};
    const QList<TextRun> expected{{"ab", bold}, {"c", TextFace()}, {"d", off}};
    EXPECT_EQ(TextRun::normalized(runs), expected);
}

TEST(TextFace, ValidColors)
{
    EXPECT_EQ(TextFace::colorNames().size(), 9);
    EXPECT_EQ(TextFace::validColor(QStringLiteral("purple")), QStringLiteral("purple"));
    EXPECT_EQ(TextFace::validColor(QStringLiteral("#abcdef")), QStringLiteral("#ABCDEF"));
    EXPECT_FALSE(TextFace::validColor(QStringLiteral("Gray")));
    EXPECT_FALSE(TextFace::validColor(QStringLiteral("#abcdefa")));
}

} // namespace text_face_tests
