// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "models/board/BoardModelStyleChanges.h"

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_style_changes_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

using Paint = NodeStyle::Paint;
using StyleColor = NodeStyle::StyleColor;

// Wraps node() for style tests: the JSON text becomes the "style" prop, next to whatever other
// props the test passes. Without text the node gets no "style" key at all, which styleText() later
// reports as "-". The nodes share one frame, since the tests here compare props and selections and
// not positions.
BoardNode styled(unsigned n, NodeKind kind, const char* styleJSON = nullptr, JSONObject props = {})
{
    // The parse result is dereferenced directly, so a literal passed here has to be valid JSON.
    if (styleJSON)
        props.insert("style", *JSONValue::parse(QString::fromUtf8(styleJSON)));
    return node(n, kind, std::nullopt, {0, 0, 120, 96}, std::move(props));
}

// The stored "style" as compact JSON text; "-" without one.
QString styleText(const BoardModel& model, const QUuid& nodeID)
{
    // The node is looked up afresh on each call, so the text reflects the board after the change.
    // The id must belong to a node on the board, because the result is dereferenced.
    const JSONValue* style = model.board().node(nodeID)->props.find(u"style");
    return style ? style->encodedString() : QStringLiteral("-");
}

// Channels run from 0 to 1, not to 255: color(1, 0, 0) is what the cases expect to read back as
// "#FF0000".
Paint color(double r, double g, double b) { return Paint{Paint::Color{StyleColor::rgba(r, g, b)}}; }
Paint noPaint() { return Paint{Paint::None{}}; }
Paint gradient()
{
    // Two stops, red at 0 and blue at 1. It is a valid paint that a stroke can't take, so it
    // serves the case where setStyleStroke() must leave the stroke as it was.
    return Paint{Paint::Linear{90, {{StyleColor::rgba(1, 0, 0), 0}, {StyleColor::rgba(0, 0, 1), 1}}}};
}

// One row of a case table. Rows are filled by position, so the order of the members must match the
// rows in the tests below.
struct StyleCase {
    const char* name;
    QList<BoardNode> nodes;
    // Runs with every node of the case already selected; a case may change the selection itself,
    // as the shadow one does.
    std::function<void(BoardModel&)> run;
    std::optional<QString> summary; // none: nothing recorded
    QStringList styles;             // of every node, in order, afterwards
};

// Runs one case on a fresh model, so cases can't affect each other. A failed ASSERT leaves only
// this function: the style comparison of that case is skipped, but the loop in the test goes on
// with the next case.
void check(const StyleCase& c)
{
    QList<QUuid> all;
    for (const BoardNode& n : c.nodes)
        all.append(n.id);
    auto model = makeModel(board(c.nodes));
    // The setters take no ids and act on the selection, so it has to be set before run.
    model->select(all);
    c.run(*model);
    if (c.summary) {
        // Exactly one activity is expected however many nodes changed. A run that records several
        // must clear the earlier ones itself.
        ASSERT_EQ(model->activities().size(), 1) << c.name;
        EXPECT_EQ(model->activities().first().summary, *c.summary) << c.name;
    } else {
        EXPECT_TRUE(model->activities().isEmpty()) << c.name;
    }
    // The styles are read back even when nothing was recorded, so a change that slipped in without
    // an activity would still fail the case.
    QStringList styles;
    for (const BoardNode& n : c.nodes)
        styles.append(styleText(*model, n.id));
    // This compares text, so key order counts. Expected strings list their keys alphabetically: a
    // stroke given as color, width, style comes back as color, style, width.
    EXPECT_EQ(styles, c.styles) << c.name;
}

} // namespace

// The cases pin down what ends up stored. Values equal to the default are left out, and a style
// that loses its last field disappears with its key. Opacity comes in as a percentage and is
// stored as a fraction: 40 gives 0.4, while 150 counts as 100 and so removes the field, turning
// {"opacity":0.5,"radius":2} into {"radius":2}. A radius of 0 is different: it is stored.
TEST(StyleChanges, PanelChangesRewriteTheStyleOfTheirTargets)
{
    using K = NodeKind;
    // The stroke cases share a few rules. A node without a stroke starts from var(--ink3). No
    // paint sets the width to 0 but keeps the colour, so the stroke can come back later. Picking a
    // colour or a dash on a stroke of width 0 raises the width to 1, as the choice would otherwise
    // not show; with width 2 or more in place, setStrokeWidth() touches nothing but the width.
    const QList<StyleCase> cases{
        {"the fill a node has already records nothing", {styled(1, K::note, R"j({"fill":"#FF0000"})j")},
         [](BoardModel& m) { setStyleFill(m, color(1, 0, 0), false); }, std::nullopt, {R"j({"fill":"#FF0000"})j"}},
        {"of two nodes only the differing one changes",
         {styled(1, K::note, R"j({"fill":"#FF0000"})j"), styled(2, K::shape, R"j({"fill":"#00FF00"})j")},
         [](BoardModel& m) { setStyleFill(m, color(1, 0, 0), false); }, "塗りを変える",
         {R"j({"fill":"#FF0000"})j", R"j({"fill":"#FF0000"})j"}},
        {"a fill reaches the note, not the text", {styled(1, K::text), styled(2, K::note)},
         [](BoardModel& m) { setStyleFill(m, noPaint(), false); }, "塗りを変える", {"-", R"j({"fill":"none"})j"}},
        {"an absent fill removes it, unknown keys go with the rewrite",
         {styled(1, K::shape, R"j({"fill":"#FF0000","glow":3})j")}, [](BoardModel& m) { setStyleFill(m, std::nullopt, false); },
         "塗りを変える", {"-"}},
        {"opacity 100 removes the only field", {styled(1, K::image, R"j({"opacity":0.5})j")},
         [](BoardModel& m) { setStyleOpacity(m, 100); }, "不透明度を変える", {"-"}},
        {"opacity 40 stores 0.4", {styled(1, K::table)}, [](BoardModel& m) { setStyleOpacity(m, 40); }, "不透明度を変える",
         {R"j({"opacity":0.4})j"}},
        {"opacity 150 is fully opaque", {styled(1, K::note, R"j({"opacity":0.5,"radius":2})j")},
         [](BoardModel& m) { setStyleOpacity(m, 150); }, "不透明度を変える", {R"j({"radius":2})j"}},
        {"a corner radius of 0 is kept", {styled(1, K::shape)}, [](BoardModel& m) { setCornerRadius(m, 0); },
         "角の半径を変える", {R"j({"radius":0})j"}},
        {"stroke width on a node without a stroke", {styled(1, K::shape)}, [](BoardModel& m) { setStrokeWidth(m, 3); },
         "線の太さを変える", {R"j({"stroke":{"color":"var(--ink3)","width":3}})j"}},
        {"stroke width changes only the width", {styled(1, K::shape, R"j({"stroke":{"color":"#000000","width":2,"style":"dashed"}})j")},
         [](BoardModel& m) { setStrokeWidth(m, 5); }, "線の太さを変える",
         {R"j({"stroke":{"color":"#000000","style":"dashed","width":5}})j"}},
        {"dotted on a node without a stroke has width 1", {styled(1, K::note)},
         [](BoardModel& m) { setStrokeDash(m, NodeStyle::Stroke::Dash::dotted); }, "線の種類を変える",
         {R"j({"stroke":{"color":"var(--ink3)","style":"dotted","width":1}})j"}},
        {"a dash on a zero-width stroke gives width 1", {styled(1, K::note, R"j({"stroke":{"color":"#000000","width":0}})j")},
         [](BoardModel& m) { setStrokeDash(m, NodeStyle::Stroke::Dash::dashed); }, "線の種類を変える",
         {R"j({"stroke":{"color":"#000000","style":"dashed","width":1}})j"}},
        {"no paint keeps the stroke colour at width 0",
         {styled(1, K::shape, R"j({"stroke":{"color":"#112233","width":2}})j"), styled(2, K::shape)},
         [](BoardModel& m) { setStyleStroke(m, noPaint(), false); }, "線を変える",
         {R"j({"stroke":{"color":"#112233","width":0}})j", R"j({"stroke":{"color":"var(--ink3)","width":0}})j"}},
        {"a colour after no paint gives width 1", {styled(1, K::shape, R"j({"stroke":{"color":"#112233","width":0,"style":"dotted"}})j")},
         [](BoardModel& m) { setStyleStroke(m, color(1, 0, 0), false); }, "線を変える",
         {R"j({"stroke":{"color":"#FF0000","style":"dotted","width":1}})j"}},
        {"a gradient stroke changes nothing", {styled(1, K::shape, R"j({"stroke":{"color":"#112233","width":2}})j")},
         [](BoardModel& m) { setStyleStroke(m, gradient(), false); }, std::nullopt,
         {R"j({"stroke":{"color":"#112233","width":2}})j"}},
        {"an absent stroke colour removes the stroke", {styled(1, K::shape, R"j({"stroke":{"color":"#112233","width":2}})j")},
         [](BoardModel& m) { setStyleStroke(m, std::nullopt, false); }, "線を変える", {"-"}},
        {"shadow presets", {styled(1, K::note), styled(2, K::note, R"j({"shadow":[{"x":1,"y":1,"blur":1,"color":"#000000"}]})j")},
         [](BoardModel& m) {
             // Both notes are selected here, so the custom shadow of node 2 is replaced by the
             // preset as well.
             setShadowPreset(m, ShadowPreset::soft);
             // Narrowing to node 2 leaves node 1 with the soft shadow, so one case can show both
             // results.
             m.select(QList<QUuid>{id(2)});
             // Drops the activity of the first preset, because check() accepts exactly one.
             m.setActivities({});
             // No shadow is stored as the word "none" rather than by removing the key.
             setShadowPreset(m, ShadowPreset::none);
         },
         "影を変える",
         {R"j({"shadow":[{"blur":8,"color":"rgba(0, 0, 0, 0.12)","spread":0,"x":0,"y":2}]})j", R"j({"shadow":"none"})j"}},
        {"contain removes the fit of images only", {styled(1, K::image, R"j({"fit":"cover"})j"), styled(2, K::note, R"j({"fit":"cover"})j")},
         [](BoardModel& m) { setImageFit(m, NodeStyle::ImageFit::contain); }, "画像の収め方を変える",
         {"-", R"j({"fit":"cover"})j"}},
        {"fit without an image records nothing", {styled(1, K::note)},
         [](BoardModel& m) { setImageFit(m, NodeStyle::ImageFit::cover); }, std::nullopt, {"-"}},
        {"reset keeps the text looks", {styled(1, K::note, R"j({"fill":"#FF0000","shadow":"none","size":20,"color":"#00FF00","fit":"cover"})j")},
         [](BoardModel& m) { resetAppearance(m); }, "既定の見た目に戻す", {R"j({"color":"#00FF00","size":20})j"}},
        {"line height reaches texts and notes, not frames", {styled(1, K::text), styled(2, K::note), styled(3, K::frame)},
         [](BoardModel& m) { setLineHeight(m, 1.5); }, "行間を変える",
         {R"j({"lineHeight":1.5})j", R"j({"lineHeight":1.5})j", "-"}},
        {"no line height removes it", {styled(1, K::text, R"j({"lineHeight":1.5})j")},
         [](BoardModel& m) { setLineHeight(m, std::nullopt); }, "行間を変える", {"-"}},
        {"letter spacing -0 removes it", {styled(1, K::shape, R"j({"letterSpacing":2,"size":12})j")},
         [](BoardModel& m) { setLetterSpacing(m, -0.0); }, "文字間隔を変える", {R"j({"size":12})j"}},
        {"letter spacing 1.5 is stored", {styled(1, K::text)}, [](BoardModel& m) { setLetterSpacing(m, 1.5); },
         "文字間隔を変える", {R"j({"letterSpacing":1.5})j"}},
        {"values that are no numbers change nothing", {styled(1, K::shape)},
         [](BoardModel& m) {
             // Four setters in one case: an activity from a single one of them would fail it. NaN
             // compares false with everything, so a plain range check doesn't catch it.
             setStrokeWidth(m, qQNaN());
             setCornerRadius(m, qInf());
             setStyleOpacity(m, qQNaN());
             setLineHeight(m, qInf());
         },
         std::nullopt, {"-"}},
    };
    for (const StyleCase& c : cases)
        check(c);
}

// Two helpers filter the same selection by different rules. The node numbers match the ids, so the
// expected lists can be read straight against the table of nodes.
TEST(StyleChanges, StylableAndTextSelectionsFollowKindsRolesAndFrames)
{
    using K = NodeKind;
    // A frame made a slide by its "slide" prop. It stands beside the frames with "preset", "mode"
    // and "deck", none of which may count as stylable.
    BoardNode slide = styled(9, K::frame, nullptr, JSONObject{{"slide", "16:9"}});
    const QList<BoardNode> nodes{
        styled(1, K::text),
        styled(2, K::shape),
        styled(3, K::note, nullptr, JSONObject{{"role", "title"}}),
        styled(4, K::note, nullptr, JSONObject{{"role", "group"}}),
        styled(5, K::frame),
        styled(6, K::frame, nullptr, JSONObject{{"preset", "card"}}),
        styled(7, K::frame, nullptr, JSONObject{{"mode", "flowchart"}}),
        styled(8, K::frame, nullptr, JSONObject{{"deck", true}}),
        slide,
        styled(10, K::entity),
        styled(11, K::chart),
        styled(12, K::image),
    };
    auto model = makeModel(board(nodes));
    QList<QUuid> all;
    for (const BoardNode& n : nodes)
        all.append(n.id);
    // Placed first so that a lookup which stopped at an unknown id would lose all the real ones
    // after it.
    all.prepend(id(99)); // gone
    model->select(all);
    // Left are the shape, the note with role "group", the plain frame and the image. The note with
    // role "title" drops out although the other role passes, so it is the value of the role that
    // decides, not its presence.
    EXPECT_EQ(selectedStylable(*model), (QList<QUuid>{id(2), id(4), id(5), id(12)}));
    // Here the role makes no difference: text, shape and both notes are in, while frames, entity,
    // chart and image are out.
    EXPECT_EQ(selectedStyledText(*model), (QList<QUuid>{id(1), id(2), id(3), id(4)}));
}

// Follows the number of activities through folding, splitting and undo. The counts build on each
// other, so a step added in the middle shifts the later ones.
TEST(StyleChanges, ContinuousChangesFoldUnderTheirKeyWithinThreeSeconds)
{
    FakeClock clock;
    // Time moves here only through advance(), so the result doesn't depend on how fast the test
    // runs.
    const SharedClockScope scope(clock);
    auto model = makeModel(board({styled(1, NodeKind::note)}));
    model->select(QList<QUuid>{id(1)});
    setStyleOpacity(*model, 50);
    // One second lies within the window: 50 and 60 become one activity.
    clock.advance(1000);
    setStyleOpacity(*model, 60);
    EXPECT_EQ(model->activities().size(), 1);
    // Four seconds after the last change is past the window, so 70 starts a second activity under
    // the same key.
    clock.advance(4000);
    setStyleOpacity(*model, 70);
    EXPECT_EQ(model->activities().size(), 2);

    // A grid pick between two live picks splits them.
    setStyleFill(*model, color(1, 0, 0), true);
    // The clock stands still across these three picks, so it is the false flag, and not time, that
    // keeps them apart.
    setStyleFill(*model, color(0, 1, 0), false);
    setStyleFill(*model, color(0, 0, 1), true);
    // Two opacity steps plus three separate fills.
    EXPECT_EQ(model->activities().size(), 5);
    model->undo();
    model->undo();
    // The two undos took back blue and green. Red and the opacity of 0.7 remain, with three
    // activities left.
    EXPECT_EQ(styleText(*model, id(1)), R"j({"fill":"#FF0000","opacity":0.7})j");

    // Live picks in a row are one step.
    setStyleFill(*model, color(0, 1, 0), true);
    // Green opens a fourth activity although the red pick before the undo was live too; blue then
    // folds into green's.
    setStyleFill(*model, color(0, 0, 1), true);
    EXPECT_EQ(model->activities().size(), 4);
    // One undo takes back both live picks and lands on red, not on green.
    model->undo();
    EXPECT_EQ(styleText(*model, id(1)), R"j({"fill":"#FF0000","opacity":0.7})j");
}

// Weight lives in the style, "strong" and "muted" in the separate "emphasis" prop. Unlike a fill,
// a weight equal to the present one is still recorded.
TEST(TextAndTableSettings, WeightGridAndColourScale)
{
    using K = NodeKind;
    const JSONObject strong{{"emphasis", "strong"}};
    const JSONObject muted{{"emphasis", "muted"}};
    const QList<StyleCase> cases{
        {"the same weight is still sent", {styled(1, K::note, R"j({"weight":700})j")},
         [](BoardModel& m) { setTextWeight(m, 700); }, "文字の太さを変える", {R"j({"weight":700})j"}},
        {"strong gives way to any weight, muted stays",
         {styled(1, K::note, nullptr, strong), styled(2, K::text, nullptr, muted)},
         [](BoardModel& m) { setTextWeight(m, std::nullopt); }, "文字の太さを変える", {"-", "-"}},
        {"clearing the only field removes the style", {styled(1, K::shape, R"j({"weight":300})j")},
         [](BoardModel& m) { setTextWeight(m, std::nullopt); }, "文字の太さを変える", {"-"}},
        {"frames and images take no weight", {styled(1, K::frame), styled(2, K::image)},
         [](BoardModel& m) { setTextWeight(m, 700); }, std::nullopt, {"-", "-"}},
    };
    for (const StyleCase& c : cases)
        check(c);

    // check() reads only the style, so what happens to "emphasis" needs a model of its own.
    auto model = makeModel(board({styled(1, K::note, nullptr, strong), styled(2, K::text, nullptr, muted)}));
    model->select({id(1), id(2)});
    setTextWeight(*model, 600);
    // A weight of 600 and "strong" would both set the thickness, so "strong" is removed. "muted"
    // doesn't compete with a weight and is kept.
    EXPECT_EQ(model->board().node(id(1))->props.find(u"emphasis"), nullptr);
    EXPECT_EQ(model->board().node(id(2))->stringProp(u"emphasis"), QStringLiteral("muted"));
}

TEST(TextAndTableSettings, GridAndColourScaleSkipTablesThatAlreadyShowThem)
{
    using K = NodeKind;
    // Returns the encoded JSON, so a stored string keeps its quotes: "\"rows\"" is a value, "-"
    // means the prop is absent.
    auto grid = [](const BoardModel& m, unsigned n) {
        const JSONValue* g = m.board().node(id(n))->props.find(u"grid");
        return g ? g->encodedString() : QStringLiteral("-");
    };
    JSONObject rows{{"grid", "rows"}};
    BoardNode part = styled(3, K::table, nullptr, JSONObject{{"role", "body"}});
    auto model = makeModel(board({styled(1, K::table), styled(2, K::table, nullptr, rows), part, styled(4, K::note)}));
    model->select({id(1), id(2), id(3), id(4)});
    // Of the four selected nodes, table 2 has rows already and node 4 is no table, which leaves 1
    // and 3 to change.
    setTableGrid(*model, TableMetrics::Grid::rows);
    EXPECT_EQ(summaries(model->activities()), QStringList{"横の罫線だけ"});
    EXPECT_EQ(model->activities().last().nodesAfter.size(), 2); // the preset part is reached too
    EXPECT_EQ(QStringList({grid(*model, 1), grid(*model, 2), grid(*model, 3)}),
              (QStringList{"\"rows\"", "\"rows\"", "\"rows\""}));
    // Every table shows rows by now, so this call records nothing and the list below has three
    // entries for four calls.
    setTableGrid(*model, TableMetrics::Grid::rows);
    setTableGrid(*model, TableMetrics::Grid::all);
    setTableGrid(*model, TableMetrics::Grid::none);
    EXPECT_EQ(summaries(model->activities()), (QStringList{"横の罫線だけ", "すべての罫線", "罫線なし"}));
    // No lines is a stored value; it is the full grid that is stored as no prop.
    EXPECT_EQ(grid(*model, 1), "\"none\"");
    model->undo();
    // The undo returns to the full grid, which shows as an absent prop and not as "all".
    EXPECT_EQ(grid(*model, 1), "-");

    // Colour scales.
    auto scales = makeModel(board({styled(1, K::table), styled(2, K::table, nullptr, JSONObject{{"colorScale", "odd"}})}));
    scales->select({id(1), id(2)});
    setTableColorScale(*scales, std::nullopt); // none shows one; the unreadable prop stays
    EXPECT_TRUE(scales->activities().isEmpty());
    // Reaches both tables and overwrites the unreadable value of table 2.
    setTableColorScale(*scales, TableColorScale::standard());
    TableColorScale high = TableColorScale::standard();
    high.high = StyleColor::rgba(1, 0, 0);
    // From here on only table 1 changes, so table 2 must still hold the standard scale at the end.
    scales->select({id(1)});
    setTableColorScale(*scales, high);
    // The same scale again: nothing is recorded.
    setTableColorScale(*scales, high);
    setTableColorScale(*scales, std::nullopt);
    // Three entries for four calls. Putting a scale on and replacing it by another share one
    // summary.
    EXPECT_EQ(summaries(scales->activities()),
              (QStringList{"カラースケールを付ける", "カラースケールを付ける", "カラースケールを外す"}));
    EXPECT_EQ(scales->activities()[0].nodesAfter.size(), 2);
    EXPECT_EQ(scales->board().node(id(1))->props.find(u"colorScale"), nullptr);
    EXPECT_EQ(TableColorScale::fromJSON(scales->board().node(id(2))->props.find(u"colorScale")),
              TableColorScale::standard());
    scales->undo();
    // The undo brings back the changed scale, not the standard one, so the two were kept as
    // separate steps.
    EXPECT_EQ(TableColorScale::fromJSON(scales->board().node(id(1))->props.find(u"colorScale")), high);
}

} // namespace board_model_style_changes_tests
