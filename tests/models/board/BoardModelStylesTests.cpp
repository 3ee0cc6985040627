// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/content/BoardText.h"
#include "models/board/BoardModelStyles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_styles_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Builds the whole props of a node that has nothing but a style. Rows with further props write the
// "style" member out inside props() instead.
JSONObject style(JSONObject members) { return JSONObject{{QStringLiteral("style"), JSONValue(std::move(members))}}; }

JSONObject props(std::initializer_list<JSONObject::Member> members) { return JSONObject(members); }

// The default width of 120 is also the width a captioned shape grows to when it gets an icon, so a
// test of that growth has to pass a narrower frame.
BoardNode kindNode(unsigned n, NodeKind kind, JSONObject p = {}, Rect frame = {0, 0, 120, 96})
{
    return node(n, kind, std::nullopt, frame, std::move(p));
}

// Doesn't check that the nodes exist; the cases use this to hand over ids that are not on the
// board, such as 7 or 9.
QList<QUuid> ids(std::initializer_list<unsigned> numbers)
{
    QList<QUuid> out;
    for (unsigned n : numbers)
        out.append(id(n));
    return out;
}

// One row of the case table, filled by position. The selection is kept apart from the nodes
// because some setters take their ids as an argument and must work with nothing selected.
struct NodeCase {
    const char* name;
    QList<BoardNode> nodes;
    QList<unsigned> selection;
    std::function<void(BoardModel&)> run;
    std::optional<QString> summary; // none: nothing recorded
    // Node number and its complete props after the run, not just the changed ones. A node left out
    // of the list isn't compared.
    QList<std::pair<unsigned, JSONObject>> after;
};

// Runs one case on a fresh model. When no summary is expected, the whole board must be unchanged
// and "after" is ignored; otherwise the last summary and the props of the listed nodes are
// compared. A failed ASSERT ends this case only.
void check(const NodeCase& c)
{
    auto model = makeModel(board(c.nodes));
    QList<QUuid> selection;
    for (unsigned n : c.selection)
        selection.append(id(n));
    model->select(selection);
    // A copy by value: a reference would follow the model and the comparison below would hold
    // whatever the run did.
    const Board before = model->board();
    c.run(*model);
    if (!c.summary) {
        EXPECT_TRUE(model->activities().isEmpty()) << c.name;
        // Catches a setter that changes the board without recording it.
        EXPECT_EQ(model->board(), before) << c.name;
        return;
    }
    ASSERT_FALSE(model->activities().isEmpty()) << c.name;
    // Looks at the last activity only, so a run may record several, as the one with shape outline
    // and fill does.
    EXPECT_EQ(model->activities().last().summary, *c.summary) << c.name;
    for (const auto& [n, expected] : c.after) {
        // Stops before the dereference in the next line if the node is gone.
        ASSERT_TRUE(model->board().node(id(n))) << c.name;
        // A copy, so that removing "cells" below leaves the model alone.
        JSONObject got = model->board().node(id(n))->props;
        got.remove(u"cells"); // the grid a table always gets
        // Equality of whole objects: a leftover prop or an empty "style" fails just as a missing
        // prop does.
        EXPECT_EQ(got, expected) << c.name << " node " << n;
    }
}

// Turning strong on uses the plain label as its summary. The call runs during static
// initialisation, before main, so label() must not depend on objects that another source file sets
// up at that stage.
const QString strongLabel = label(TextEmphasis::strong);

} // namespace

// The setters write a named prop, and the style member for the same look has to go, or it would go
// on deciding what is shown. Other style members survive: with {"fill":"#fff","radius":4}, setting
// a colour leaves {"radius":4}.
TEST(BoardModelStyles, NodeSettersWriteTheirPropsRemoveTheCompetingStyleAndNameTheChange)
{
    // For the toggle this counts as strong even without the "emphasis" prop.
    const JSONObject weight700 = style({{"weight", 700}});
    // A toggle turns off only if every selected text shows the look; one without it turns all on.
    // Several defaults are stored as an absent prop: text colour "default", the sans font, and
    // "middle" on shapes, though a box text stores "middle". What counts as default depends on the
    // kind: size "small" is removed on a table but stored on a note. Nodes a setter doesn't apply
    // to stay as they are, and if none is left to change, nothing is recorded.
    const QList<NodeCase> cases{
        {"strong over three texts, two already strong, turns all on",
         {kindNode(1, NodeKind::text, props({{"emphasis", "strong"}})),
          kindNode(2, NodeKind::text, props({{"emphasis", "strong"}, {"style", JSONObject{{"weight", 700}}}})),
          kindNode(3, NodeKind::text)},
         {1, 2, 3},
         [](BoardModel& m) { toggleTextEmphasis(m, TextEmphasis::strong); },
         strongLabel,
         {{1, props({{"emphasis", "strong"}})}, {2, props({{"emphasis", "strong"}})}, {3, props({{"emphasis", "strong"}})}}},
        {"strong when all show it turns it off and drops the style weight",
         {kindNode(1, NodeKind::text, props({{"emphasis", "strong"}})),
          kindNode(2, NodeKind::text, props({{"style", JSONObject{{"weight", 700}, {"radius", 4}}}}))},
         {1, 2},
         [](BoardModel& m) { toggleTextEmphasis(m, TextEmphasis::strong); },
         QStringLiteral("強弱を戻す"),
         {{1, {}}, {2, style({{"radius", 4}})}}},
        {"a style weight of 700 alone counts as strong",
         {kindNode(1, NodeKind::text, weight700)},
         {1},
         [](BoardModel& m) { toggleTextEmphasis(m, TextEmphasis::strong); },
         QStringLiteral("強弱を戻す"),
         {{1, {}}}},
        {"italic from the style flag turns off",
         {kindNode(1, NodeKind::text, style({{"italic", true}}))},
         {1},
         [](BoardModel& m) { toggleTextDecoration(m, QStringLiteral("italic")); },
         QStringLiteral("飾りを戻す"),
         {{1, {}}}},
        {"strike turns on",
         {kindNode(1, NodeKind::note)},
         {1},
         [](BoardModel& m) { toggleTextDecoration(m, QStringLiteral("strike")); },
         QStringLiteral("飾りを付ける"),
         {{1, props({{"strike", true}})}}},
        {"bold is no decoration",
         {kindNode(1, NodeKind::text)},
         {1},
         [](BoardModel& m) { toggleTextDecoration(m, QStringLiteral("bold")); },
         std::nullopt,
         {}},
        {"colour changes the note and leaves the shape",
         {kindNode(1, NodeKind::note, style({{"fill", "#fff"}})), kindNode(2, NodeKind::shape)},
         {1, 2},
         [](BoardModel& m) { setColor(m, QStringLiteral("blue")); },
         QStringLiteral("色を変える"),
         {{1, props({{"color", "blue"}})}, {2, {}}}},
        {"colour keeps other style members",
         {kindNode(1, NodeKind::note, style({{"fill", "#fff"}, {"radius", 4}}))},
         {1},
         [](BoardModel& m) { setColor(m, QStringLiteral("blue")); },
         QStringLiteral("色を変える"),
         {{1, props({{"color", "blue"}, {"style", JSONObject{{"radius", 4}}}})}}},
        {"colour with only shapes selected",
         {kindNode(1, NodeKind::shape)},
         {1},
         [](BoardModel& m) { setColor(m, QStringLiteral("blue")); },
         std::nullopt,
         {}},
        {"default text colour removes color on texts and textColor elsewhere",
         {kindNode(1, NodeKind::text, props({{"color", "red"}})),
          kindNode(2, NodeKind::note, props({{"color", "pink"}, {"textColor", "red"}})),
          kindNode(3, NodeKind::shape, props({{"textColor", "red"}, {"style", JSONObject{{"color", "#000"}}}}))},
         {1, 2, 3},
         [](BoardModel& m) { setTextColor(m, QStringLiteral("default")); },
         QStringLiteral("文字の色を変える"),
         {{1, {}}, {2, props({{"color", "pink"}})}, {3, {}}}},
        {"frame colour already set",
         {kindNode(1, NodeKind::frame, props({{"color", "blue"}}))},
         {},
         [](BoardModel& m) { setFrameColor(m, id(1), QStringLiteral("blue")); },
         std::nullopt,
         {}},
        {"frame colour none on a frame without one",
         {kindNode(1, NodeKind::frame)},
         {},
         [](BoardModel& m) { setFrameColor(m, id(1), std::nullopt); },
         std::nullopt,
         {}},
        {"frame colour none removes it",
         {kindNode(1, NodeKind::frame, props({{"color", "blue"}}))},
         {},
         [](BoardModel& m) { setFrameColor(m, id(1), std::nullopt); },
         QStringLiteral("フレームの色を外す"),
         {{1, {}}}},
        {"frame colour on a note does nothing",
         {kindNode(1, NodeKind::note)},
         {},
         [](BoardModel& m) { setFrameColor(m, id(1), QStringLiteral("red")); },
         std::nullopt,
         {}},
        {"font family sans removes font and the style font",
         {kindNode(1, NodeKind::text, props({{"font", "serif"}, {"style", JSONObject{{"font", "mono"}}}}))},
         {1},
         [](BoardModel& m) { setFontFamily(m, BoardFont::sans); },
         QStringLiteral("字体を") + label(BoardFont::sans) + QStringLiteral("にする"),
         {{1, {}}}},
        {"vertical middle: removed on shapes, kept on box texts, auto texts left alone",
         {kindNode(1, NodeKind::shape, props({{"valign", "top"}})),
          kindNode(2, NodeKind::text, props({{"sizing", "box"}})),
          kindNode(3, NodeKind::text, props({{"sizing", "auto"}}))},
         {1, 2, 3},
         [](BoardModel& m) { setTextVerticalAlign(m, QStringLiteral("middle")); },
         QStringLiteral("文字の縦の位置を変える"),
         {{1, {}}, {2, props({{"sizing", "box"}, {"valign", "middle"}})}, {3, props({{"sizing", "auto"}})}}},
        {"fixed sizing on a text without sizing",
         {kindNode(1, NodeKind::text)},
         {1},
         [](BoardModel& m) { setTextSizing(m, TextSizing::fixed); },
         std::nullopt,
         {}},
        {"box sizing",
         {kindNode(1, NodeKind::text), kindNode(2, NodeKind::text, props({{"role", "title"}}))},
         {1, 2},
         [](BoardModel& m) { setTextSizing(m, TextSizing::box); },
         label(TextSizing::box) + QStringLiteral("にする"),
         {{1, props({{"sizing", "box"}})}, {2, props({{"role", "title"}})}}},
        {"list on given ids skips role texts and notes",
         {kindNode(1, NodeKind::text), kindNode(2, NodeKind::text, props({{"role", "item"}})), kindNode(3, NodeKind::note)},
         {},
         [](BoardModel& m) { setTextList(m, TextListStyle::number, ids({1, 2, 3, 9})); },
         label(TextListStyle::number) + QStringLiteral("にする"),
         {{1, props({{"list", "number"}})}, {2, props({{"role", "item"}})}, {3, {}}}},
        {"list off",
         {kindNode(1, NodeKind::text, props({{"list", "bullet"}}))},
         {1},
         [](BoardModel& m) { setTextList(m, std::nullopt); },
         QStringLiteral("箇条書きをやめる"),
         {{1, {}}}},
        {"shape outline and fill",
         {kindNode(1, NodeKind::shape, style({{"fill", "#fff"}}))},
         {1},
         [](BoardModel& m) {
             // Records its own activity before the colour does. The expected summary is that of
             // the second call, while the expected props show both.
             setShapeStyle(m, ShapeStyle::ellipse);
             // Also removes the "fill" from the style, which leaves no style at all. setColor()
             // would not reach this node, since it skips shapes.
             setShapeColor(m, QStringLiteral("green"));
         },
         QStringLiteral("面の色を変える"),
         {{1, props({{"shape", "ellipse"}, {"color", "green"}})}}},
        {"named size on a table: small is its default",
         {kindNode(1, NodeKind::table, props({{"size", "title"}, {"fontSize", 30}})),
          kindNode(2, NodeKind::note, props({{"fontSize", 30}, {"style", JSONObject{{"size", 20}}}}))},
         {1, 2},
         [](BoardModel& m) { setTextSize(m, QStringLiteral("small")); },
         QStringLiteral("文字の大きさを変える"),
         {{1, {}}, {2, props({{"size", "small"}})}}},
        {"named size body on a table is stored",
         {kindNode(1, NodeKind::table)},
         {1},
         [](BoardModel& m) { setTextSize(m, QStringLiteral("body")); },
         QStringLiteral("文字の大きさを変える"),
         {{1, props({{"size", "body"}})}}},
        {"an infinite size does nothing",
         {kindNode(1, NodeKind::text)},
         {1},
         [](BoardModel& m) { setFontSize(m, std::numeric_limits<double>::infinity()); },
         std::nullopt,
         {}},
        {"a not-a-number size does nothing",
         {kindNode(1, NodeKind::text)},
         {1},
         [](BoardModel& m) { setFontSize(m, std::nan("")); },
         std::nullopt,
         {}},
        {"stale ids do nothing",
         {kindNode(1, NodeKind::text)},
         {},
         [](BoardModel& m) { setFontSize(m, 20, ids({7})); },
         std::nullopt,
         {}},
        {"a shape with an icon keeps its frame",
         {kindNode(1, NodeKind::shape, props({{"text", "x"}, {"icon", "star"}}))},
         {1},
         [](BoardModel& m) { setShapeIcon(m, std::nullopt); },
         QStringLiteral("アイコンを外す"),
         {{1, props({{"text", "x"}})}}},
    };
    for (const NodeCase& c : cases)
        check(c);
}

// Steps go to the next size of a fixed ladder, not by a fixed amount, and results stay between 6
// and 400. Typed sizes are rounded to the nearest half: 13.3 doubled is 26.6, rounds to 27 and
// gives 13.5; 13.2 doubled is 26.4, rounds to 26 and gives 13.
TEST(BoardModelStyles, FontSizesStepAlongTheLadderAndRoundToHalves)
{
    struct Case {
        const char* name;
        std::optional<double> from; // "fontSize"; none: the default body size
        std::function<void(BoardModel&)> run;
        // The value after rounding and limiting. The summaries of setFontSize() show this one too,
        // not the number passed in: 1000 reads as 400.
        double stored;
        QString summary;
    };
    // At either end of the range a step stores the same value again and is still recorded.
    // Starting between two steps works as well: 13.5 goes down to 13.
    const QList<Case> cases{
        {"up from 15", 15, [](BoardModel& m) { stepFontSize(m, true); }, 16, QStringLiteral("文字を大きく")},
        {"up from 15.005", 15.005, [](BoardModel& m) { stepFontSize(m, true); }, 16, QStringLiteral("文字を大きく")},
        {"up at 400 still records", 400, [](BoardModel& m) { stepFontSize(m, true); }, 400, QStringLiteral("文字を大きく")},
        {"down at 6", 6, [](BoardModel& m) { stepFontSize(m, false); }, 6, QStringLiteral("文字を小さく")},
        {"down from 13.5", 13.5, [](BoardModel& m) { stepFontSize(m, false); }, 13, QStringLiteral("文字を小さく")},
        {"13.3 rounds to 13.5", 15, [](BoardModel& m) { setFontSize(m, 13.3); }, 13.5,
         QStringLiteral("文字の大きさを 13.5 にする")},
        {"13.2 rounds to 13", 15, [](BoardModel& m) { setFontSize(m, 13.2); }, 13, QStringLiteral("文字の大きさを 13 にする")},
        {"3 gives 6", 15, [](BoardModel& m) { setFontSize(m, 3); }, 6, QStringLiteral("文字の大きさを 6 にする")},
        {"1000 gives 400", 15, [](BoardModel& m) { setFontSize(m, 1000); }, 400, QStringLiteral("文字の大きさを 400 にする")},
    };
    for (const Case& c : cases) {
        JSONObject p;
        // The prop is left out, not set to some number, when a case gives no starting size.
        if (c.from)
            p.insert(QStringLiteral("fontSize"), *c.from);
        auto model = makeModel(board({kindNode(1, NodeKind::text, p)}));
        model->select(ids({1}));
        c.run(*model);
        // Holds for the steps at 6 and 400 too, where the size doesn't change. An ASSERT here
        // leaves the whole test, including the two-node part below.
        ASSERT_EQ(model->activities().size(), 1) << c.name;
        EXPECT_EQ(model->activities().last().summary, c.summary) << c.name;
        EXPECT_EQ(model->board().node(id(1))->numberProp(u"fontSize"), c.stored) << c.name;
    }

    // Each node steps from its own size.
    auto model = makeModel(board({kindNode(1, NodeKind::note, props({{"fontSize", 15}})),
                                  kindNode(2, NodeKind::text, props({{"fontSize", 24}}))}));
    model->select(ids({1, 2}));
    // One call for both nodes, yet 15 becomes 16 and 24 becomes 28: neither a common size nor a
    // common difference is applied.
    stepFontSize(*model, true);
    EXPECT_EQ(model->board().node(id(1))->numberProp(u"fontSize"), 16);
    EXPECT_EQ(model->board().node(id(2))->numberProp(u"fontSize"), 28);
}

// A size is reported only if the selected nodes that have text agree on it. Frames are ignored
// rather than counted as a different size, and a selection of frames alone gives none.
TEST(BoardModelStyles, SelectedFontSizeIsTheOneSharedSize)
{
    struct Case {
        const char* name;
        QList<BoardNode> nodes;
        // None stands for both "nothing to report" and "sizes differ"; the caller can't tell them
        // apart.
        std::optional<double> expected;
    };
    // In the last case the node has "fontSize" 15 and a style size of 22. The style decides, so
    // the answer is 22.
    const QList<Case> cases{
        {"nothing selected", {}, std::nullopt},
        {"15 and 16",
         {kindNode(1, NodeKind::text, props({{"fontSize", 15}})), kindNode(2, NodeKind::text, props({{"fontSize", 16}}))},
         std::nullopt},
        {"only frames", {kindNode(1, NodeKind::frame)}, std::nullopt},
        {"two at 15, a frame beside",
         {kindNode(1, NodeKind::text, props({{"fontSize", 15}})), kindNode(2, NodeKind::note, props({{"fontSize", 15}})),
          kindNode(3, NodeKind::frame)},
         15},
        {"the style size wins", {kindNode(1, NodeKind::text, props({{"fontSize", 15}, {"style", JSONObject{{"size", 22}}}}))}, 22},
    };
    for (const Case& c : cases) {
        auto model = makeModel(board(c.nodes));
        QList<QUuid> all;
        for (const BoardNode& n : c.nodes)
            all.append(n.id);
        model->select(all);
        // Compares optionals, so an expected none is met only by none and not by a size of 0.
        EXPECT_EQ(selectedFontSize(*model), c.expected) << c.name;
    }
}

// Adding an icon to a captioned shape narrower than 120 widens it to 120 and splits the difference
// over both sides. From 100 wide at x 0, 20 are added, 10 on each side: x becomes -10 and the
// centre stays at 50.
TEST(BoardModelStyles, AnIconWidensANarrowCaptionedShapeAroundItsCentre)
{
    struct Case {
        const char* name;
        JSONObject p;
        double width;
        Rect expected;
    };
    // A subtitle alone counts as a caption. Without text there is nothing to make room for, so the
    // width of 100 stays, and at 120 the shape is wide enough already.
    const QList<Case> cases{
        {"captioned, 100 wide", props({{"text", "見出し"}}), 100, {-10, 0, 120, 96}},
        {"subtitle only", props({{"subtitle", "補足"}}), 100, {-10, 0, 120, 96}},
        {"no caption", {}, 100, {0, 0, 100, 96}},
        {"already 120 wide", props({{"text", "見出し"}}), 120, {0, 0, 120, 96}},
    };
    for (const Case& c : cases) {
        // The frame starts at 0, 0, so the expected origin is also the shift.
        auto model = makeModel(board({kindNode(1, NodeKind::shape, c.p, {0, 0, c.width, 96})}));
        model->select(ids({1}));
        setShapeIcon(*model, QStringLiteral("star"));
        // The height is the board's own fit for the caption.
        const Rect& got = model->board().node(id(1))->frame;
        // The origin must move together with the width; a change of width alone would shift the
        // centre to the right.
        EXPECT_EQ(got.origin, c.expected.origin) << c.name;
        EXPECT_EQ(got.size.width, c.expected.size.width) << c.name;
        // Expected in each case, also where the frame stays, because the icon itself is a change.
        EXPECT_EQ(model->activities().last().summary, QStringLiteral("アイコンを付ける")) << c.name;
    }
}

// The setters differ in when they record. Dash, kind and clearing a colour compare with what the
// edge has and stay silent if it is the same, while setting the same route is recorded again.
TEST(BoardModelStyles, EdgeSettersCompareRecordAndMergeColour)
{
    // A reference edge is dashed without having a dash set. Asking for dashed therefore changes
    // nothing, while solid is a real change.
    BoardEdge reference = edge(10, 1, 2, EdgeKind::reference);
    BoardEdge er = edge(10, 1, 2);
    // A cardinality at one end is enough to make this an ER edge, for which setEdgeArrow() does
    // nothing.
    er.toEnd = Cardinality::many;
    BoardEdge colored = edge(10, 1, 2);
    // Gives the reset something to remove; the edge without a colour is the counterpart that
    // records nothing.
    colored.color = QStringLiteral("#ff0000");
    BoardEdge routed = edge(10, 1, 2);
    // The same route that the case then sets, to show that it is recorded all the same.
    routed.route = EdgeRouteStyle::straight;
    struct Case {
        const char* name;
        BoardEdge edge;
        std::function<void(BoardModel&)> run;
        std::optional<QString> summary;
    };
    // An edge built without a kind is a relation, which is why setting relation on it counts as no
    // change. As with font sizes, an infinite width is ignored.
    const QList<Case> cases{
        {"dashed on a reference edge", reference, [](BoardModel& m) { setEdgeDash(m, EdgeDash::dashed); }, std::nullopt},
        {"solid on a reference edge", reference, [](BoardModel& m) { setEdgeDash(m, EdgeDash::solid); },
         QStringLiteral("線を") + label(EdgeDash::solid) + QStringLiteral("に")},
        {"arrow on an ER edge", er, [](BoardModel& m) { setEdgeArrow(m, EdgeArrow::both); }, std::nullopt},
        {"same route still records", routed, [](BoardModel& m) { setEdgeRoute(m, EdgeRouteStyle::straight); },
         QStringLiteral("線を") + label(EdgeRouteStyle::straight) + QStringLiteral("に")},
        {"no colour on an edge without one", edge(10, 1, 2), [](BoardModel& m) { setEdgeColor(m, std::nullopt, false); },
         std::nullopt},
        {"resetting a colour", colored, [](BoardModel& m) { setEdgeColor(m, std::nullopt, false); },
         QStringLiteral("線の色を既定に戻す")},
        {"the same kind", edge(10, 1, 2), [](BoardModel& m) { setEdgeKind(m, EdgeKind::relation); }, std::nullopt},
        {"another kind", edge(10, 1, 2), [](BoardModel& m) { setEdgeKind(m, EdgeKind::flow); },
         QStringLiteral("線を") + label(EdgeKind::flow) + QStringLiteral("に")},
        {"a width", edge(10, 1, 2), [](BoardModel& m) { setEdgeWidth(m, 3.0); }, QStringLiteral("線の太さを変える")},
        {"an infinite width", edge(10, 1, 2),
         [](BoardModel& m) { setEdgeWidth(m, std::numeric_limits<double>::infinity()); }, std::nullopt},
        {"no edge selected", edge(10, 1, 2),
         [](BoardModel& m) {
             // The loop below selects the edge before each run, so this case has to clear the
             // selection itself.
             m.selectEdge(std::nullopt);
             setEdgeWidth(m, 3.0);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Both ends of edge 10 are on the board, so the edge is a complete one. A new model for
        // each case keeps the activity counts independent.
        auto model = makeModel(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96})}, {c.edge}));
        // The edge setters take no id and work on the selected edge.
        model->selectEdge(id(10));
        c.run(*model);
        if (!c.summary) {
            EXPECT_TRUE(model->activities().isEmpty()) << c.name;
            // Goes on to the next case, as there is no last activity whose summary could be read.
            continue;
        }
        // This sits in the test body and not in a helper, so a failure ends the test along with
        // the remaining cases and the colour run below.
        ASSERT_EQ(model->activities().size(), 1) << c.name;
        EXPECT_EQ(model->activities().last().summary, *c.summary) << c.name;
    }

    // A run of colour changes while the control is adjusted is one step.
    FakeClock clock;
    // Makes the time between the changes exact, as folding depends on it.
    const SharedClockScope scope(clock);
    auto model = makeModel(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96})}, {edge(10, 1, 2)}));
    model->selectEdge(id(10));
    // Five changes 500 ms apart, so the last comes 2000 ms after the first.
    for (double red : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        // The last argument marks the change as part of a running adjustment, which lets it fold
        // into the one before.
        setEdgeColor(*model, NodeStyle::StyleColor::rgba(red, 0, 0), true);
        clock.advance(500);
    }
    ASSERT_EQ(model->activities().size(), 1);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("線の色を変える"));
    // The edge stores the colour as CSS text, and the merged step holds the last value, 0.9.
    EXPECT_EQ(model->board().edges.first().color, NodeStyle::StyleColor::rgba(0.9, 0, 0).css());
    model->undo();
    // Undo goes back to before the first change, to no colour, and not to the 0.7 just before the
    // end.
    EXPECT_EQ(model->board().edges.first().color, std::nullopt);
}

} // namespace board_model_styles_tests
