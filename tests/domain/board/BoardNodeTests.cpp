// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardKind.h"
#include "domain/board/BoardNode.h"
#include "domain/board/EdgeStyle.h"
#include "domain/json/JSONCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_node_tests {

using namespace wexly;

namespace {

// Checks how typed values are read from a node's loose JSON props, and that the board's enums keep
// their stored words and labels. Nearly all nodes come from this helper, which parses props
// written as JSON text, so values pass through the same types as parsed data: strings, numbers,
// booleans and arrays. The text must be a valid JSON object, because the parse result is used
// without a check. The tests then call one accessor at a time and cover the default, the wrong
// type and the unknown word.
BoardNode nodeWith(NodeKind kind, const char* propsJSON)
{
    BoardNode node;
    node.kind = kind;
    node.props = JSONValue::parse(QByteArrayView(propsJSON))->object();
    return node;
}

} // namespace

TEST(Vocabulary, RawValuesRoundTripAndLabels)
{
    // Each kind must survive the trip to its word and back; ASSERT stops at the first word that
    // can't be read.
    for (NodeKind kind : allCases<NodeKind>()) {
        NodeKind back{};
        ASSERT_TRUE(fromString(toString(kind), back));
        EXPECT_EQ(back, kind);
    }
    // A new kind has to be counted here, which draws attention to the words and labels it needs.
    EXPECT_EQ(allCases<NodeKind>().size(), 13);
    EXPECT_EQ(toString(NodeKind::fileCard), QStringLiteral("fileCard"));
    // The underscore exists because auto is a C++ keyword; it must not reach the stored word.
    EXPECT_EQ(toString(TextSizing::auto_), QStringLiteral("auto"));
    TextSizing sizing{};
    EXPECT_TRUE(fromString(u"auto", sizing));
    EXPECT_EQ(sizing, TextSizing::auto_);
    NodeKind unknown{};
    // Stored words are case-sensitive, so "Note" is not a kind.
    EXPECT_FALSE(fromString(u"Note", unknown));
    EXPECT_EQ(allCases<FrameLayout>().size(), 10);
    EXPECT_EQ(label(FrameLayout::flow), QStringLiteral("折り返し"));
    EXPECT_EQ(label(FrameLayout::columns), QStringLiteral("段組み"));
    EXPECT_EQ(label(ShapeStyle::diamond), QStringLiteral("ひし形"));
    EXPECT_EQ(label(TextSizing::box), QStringLiteral("固定サイズ"));
    EXPECT_EQ(label(TextEmphasis::muted), QStringLiteral("薄く"));
    EXPECT_EQ(label(EdgeKind::flow), QStringLiteral("次へ"));
    EXPECT_EQ(label(EdgeArrow::both), QStringLiteral("両端に矢印"));
    EXPECT_EQ(label(BoardKind::structure), QStringLiteral("コード構造"));
    // An arrow at both ends answers yes to both questions, whereas one at the end leaves the start
    // bare.
    EXPECT_TRUE(atStart(EdgeArrow::both) && atEnd(EdgeArrow::both));
    EXPECT_FALSE(atStart(EdgeArrow::end));
}

TEST(BoardNode, FrameLayoutFromModeAndLayout)
{
    struct Case {
        NodeKind kind;
        const char* props;
        FrameLayout expected;
    };
    // On a frame a known mode beats "layout", unless a string "preset" or "role" is present; then
    // "grid" applies again. Swimlane, lanes and timeline all read as free, while flowchart and er
    // share graph. An unknown mode such as "mindmap" doesn't hide the layout: with "columns" the
    // result is columns, and without it free. This differs from mode(), where an unknown word
    // hides the layout. A text node's "layout" is read, but its "mode" is not.
    const Case cases[] = {
        {NodeKind::frame, R"({"mode": "tree", "layout": "grid"})", FrameLayout::tree},
        {NodeKind::frame, R"({"mode": "tree", "layout": "grid", "preset": "card"})", FrameLayout::grid},
        {NodeKind::frame, R"({"mode": "tree", "layout": "grid", "role": "x"})", FrameLayout::grid},
        {NodeKind::frame, R"({"mode": "swimlane"})", FrameLayout::free},
        {NodeKind::frame, R"({"layout": "lanes"})", FrameLayout::free},
        {NodeKind::frame, R"({"layout": "timeline"})", FrameLayout::free},
        {NodeKind::frame, R"({"mode": "flowchart"})", FrameLayout::graph},
        {NodeKind::frame, R"({"mode": "er", "layout": "row"})", FrameLayout::graph},
        {NodeKind::frame, R"({"mode": "mindmap"})", FrameLayout::free},
        {NodeKind::frame, R"({"mode": "mindmap", "layout": "columns"})", FrameLayout::columns},
        {NodeKind::text, R"({"layout": "row"})", FrameLayout::row},
        {NodeKind::text, R"({"mode": "tree"})", FrameLayout::free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props);
        EXPECT_EQ(nodeWith(c.kind, c.props).layout(), c.expected);
    }
}

TEST(BoardNode, NumberPropsAreClampedWithDefaults)
{
    struct Case {
        const char* props;
        double padding;
        double gap;
    };
    // Padding is held to 0..120 with 20 as the default, the gap to 0..200 with 16. A string that
    // holds a number counts, so "30" gives 30, but true and "x" give the default. "nan" also falls
    // back to the default, because clamping can't order it, while "inf" is a number beyond the
    // range and ends at 200.
    const Case cases[] = {
        {R"({"padding": "30", "gap": 250})", 30, 200},
        {R"({"padding": -5, "gap": -1})", 0, 0},
        {R"({"padding": 500})", 120, 16},
        {R"({"padding": true, "gap": "x"})", 20, 16},
        {R"({"padding": "nan", "gap": "inf"})", 20, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props);
        const BoardNode node = nodeWith(NodeKind::frame, c.props);
        // Exact comparison works here because the expected values are whole numbers, which a
        // double holds exactly.
        EXPECT_EQ(node.layoutPadding(), c.padding);
        EXPECT_EQ(node.layoutGap(), c.gap);
    }
}

TEST(BoardNode, StringAccessorsAndDefaults)
{
    // With no props at all each accessor must return its default instead of failing.
    const BoardNode empty = nodeWith(NodeKind::note, "{}");
    EXPECT_EQ(empty.color(), QStringLiteral("yellow"));
    EXPECT_EQ(empty.text(), QString());
    EXPECT_EQ(empty.layoutAlign(), LayoutAlign::start);
    EXPECT_EQ(empty.shapeStyle(), ShapeStyle::rect);
    EXPECT_FALSE(nodeWith(NodeKind::frame, R"({"role": "Group"})").isGroup());
    EXPECT_TRUE(nodeWith(NodeKind::frame, R"({"role": "group"})").isGroup());
    // A text of the wrong type reads as empty; the title doesn't fill in for it.
    EXPECT_EQ(nodeWith(NodeKind::note, R"({"text": 3, "title": "T"})").text(), QString());
    EXPECT_EQ(nodeWith(NodeKind::shape, R"({"shape": "ellipse"})").shapeStyle(), ShapeStyle::ellipse);
    EXPECT_EQ(nodeWith(NodeKind::frame, R"({"align": "stretch"})").layoutAlign(), LayoutAlign::stretch);

    EXPECT_EQ(nodeWith(NodeKind::frame, R"({"lanes": "A| \u3000 |B|"})").names(u"lanes"),
              (QStringList{"A", "B"}));
    // Names are read from a bar-separated string; an array gives none.
    EXPECT_EQ(nodeWith(NodeKind::frame, R"({"lanes": ["A", "B"]})").names(u"lanes"), QStringList());

    // Outer spaces go, letters are lowered and the "lucide:" prefix is cut off, so the prefix
    // matches in any letter case.
    EXPECT_EQ(nodeWith(NodeKind::shape, R"({"icon": "  Lucide:Star "})").iconName(), QStringLiteral("star"));
    // A prefix with nothing after it gives an empty name, which is not the same as no name at all.
    EXPECT_EQ(nodeWith(NodeKind::shape, R"({"icon": "lucide:"})").iconName(), QString(""));
    // The same key on a note is ignored, since icons belong to shapes here.
    EXPECT_EQ(nodeWith(NodeKind::note, R"({"icon": "star"})").iconName(), std::nullopt);
    EXPECT_EQ(nodeWith(NodeKind::shape, "{}").iconName(), std::nullopt);
}

TEST(BoardNode, PresetAndTextSizingProps)
{
    // Box text also counts as fixed in width, so a caller that must tell the two apart has to ask
    // isBoxText first.
    const BoardNode box = nodeWith(NodeKind::text, R"({"sizing": "box"})");
    EXPECT_TRUE(box.isBoxText());
    EXPECT_TRUE(box.isFixedWidthText());
    EXPECT_EQ(box.textSizing(), TextSizing::box);
    const BoardNode autoText = nodeWith(NodeKind::text, R"({"sizing": "auto"})");
    EXPECT_FALSE(autoText.isBoxText() || autoText.isFixedWidthText());
    EXPECT_EQ(autoText.textSizing(), TextSizing::auto_);
    // Fixed is the default for text without a "sizing" prop.
    const BoardNode plain = nodeWith(NodeKind::text, "{}");
    EXPECT_TRUE(plain.isFixedWidthText());
    EXPECT_EQ(plain.textSizing(), TextSizing::fixed);
    // A note's "sizing" is not read, so textSizing stays at its default. isFixedWidthText is false
    // all the same, because it also asks for a text node.
    const BoardNode note = nodeWith(NodeKind::note, R"({"sizing": "auto"})");
    EXPECT_EQ(note.textSizing(), TextSizing::fixed);
    EXPECT_FALSE(note.isFixedWidthText());

    EXPECT_FALSE(nodeWith(NodeKind::frame, R"({"role": "group"})").isPresetPart());
    // The presence of a role string makes a preset part, even when it is empty; "group" on a frame
    // is the exception above.
    EXPECT_TRUE(nodeWith(NodeKind::text, R"({"role": ""})").isPresetPart());
    EXPECT_FALSE(nodeWith(NodeKind::frame, R"({"label": false})").showsLabel());
    // Just the JSON value false hides the label; 0 is not taken as false.
    EXPECT_TRUE(nodeWith(NodeKind::frame, R"({"label": 0})").showsLabel());
    EXPECT_EQ(nodeWith(NodeKind::frame, R"({"sizing": "hug"})").frameSizing(), FrameSizing::hug);
    // "auto" is a word for text sizing, not for frames, so the frame falls back to fit.
    EXPECT_EQ(nodeWith(NodeKind::frame, R"({"sizing": "auto"})").frameSizing(), FrameSizing::fit);
    EXPECT_EQ(nodeWith(NodeKind::text, R"({"align": "right", "emphasis": "strong"})").textAlign(), TextAlign::right);
    EXPECT_EQ(nodeWith(NodeKind::text, R"({"emphasis": "strong"})").emphasis(), TextEmphasis::strong);
    // Emphasis has no default, so an unknown word gives an empty optional.
    EXPECT_EQ(nodeWith(NodeKind::text, R"({"emphasis": "loud"})").emphasis(), std::nullopt);

    // One path per line: CR LF and LF both separate, outer spaces are trimmed and blank lines
    // dropped.
    EXPECT_EQ(nodeWith(NodeKind::text, R"({"role": "path", "text": "src/a.cpp\r\n  src/b.h \n\n"})").referencedPaths(),
              (QStringList{"src/a.cpp", "src/b.h"}));
    // The same kind of text with another role names no paths, however much it looks like one.
    EXPECT_EQ(nodeWith(NodeKind::text, R"({"role": "body", "text": "src/a.cpp"})").referencedPaths(), QStringList());
    EXPECT_EQ(nodeWith(NodeKind::fileCard, R"({"path": "docs/x.md"})").referencedPaths(), QStringList{"docs/x.md"});
    // An empty path gives an empty list, not a list with one empty string.
    EXPECT_EQ(nodeWith(NodeKind::fileCard, R"({"path": ""})").referencedPaths(), QStringList());
}

TEST(BoardNode, DatabaseIDNeedsAUuidString)
{
    // The ids are compared as values, so lower-case hex in the props equals the upper-case form.
    EXPECT_EQ(nodeWith(NodeKind::database, R"({"database_id": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"})").databaseID(),
              QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")));
    // A missing key, a number and a shortened id must all give no id rather than a null UUID.
    for (const char* props : {"{}", R"({"database_id": 3})", R"({"database_id": "0A1B2C3D"})"})
        EXPECT_EQ(nodeWith(NodeKind::database, props).databaseID(), std::nullopt) << props;
}

} // namespace board_node_tests
