// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/AppearancePanel.h"
#include "ui/style/AppearanceShelf.h"
#include "ui/style/StyleColorWell.h"

#include "models/board/BoardModelTestSupport.h"
#include "ui/UiTestSupport.h"

#include "services/localization/UIText.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/design/Button.h"
#include "ui/design/PopUpMenu.h"
#include "ui/platform/ColorPanelBridge.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace appearance_panel_tests {

using namespace wexly;
using namespace wexly::model_test;
using Row = AppearancePanel::Row;
using Paint = NodeStyle::Paint;
using K = NodeKind;

namespace {

// The y and size are fixed and the x grows with n by 200 while the width is 120, so nodes with
// different numbers stand side by side: n = 1 spans 200 to 320, n = 2 spans 400 to 520. The number
// also gives the id, which is how the tests find a node again through id(n).
BoardNode styled(unsigned n, K kind, const char* styleJSON = nullptr, JSONObject props = {})
{
    // With a null styleJSON the node has no "style" property at all, which is not the same as an
    // empty object. The parse result is dereferenced unchecked, so a literal passed here has to be
    // valid JSON.
    if (styleJSON)
        props.insert("style", *JSONValue::parse(QString::fromUtf8(styleJSON)));
    return node(n, kind, std::nullopt, {n * 200.0, 0, 120, 96}, std::move(props));
}

// The form is passed on unchecked, which lets a case use a shape name such as "blob" that the
// panel does not know. A shape built through styled() directly has no "shape" property.
BoardNode shape(unsigned n, const char* form, const char* styleJSON = nullptr)
{
    return styled(n, K::shape, styleJSON, JSONObject{{"shape", QString::fromLatin1(form)}});
}

// Grid and colour scale are properties beside "style", not inside it. A table from here therefore
// starts without a style, and styleText() still gives "-" for it after a grid change.
BoardNode table(unsigned n, const char* grid, const char* scaleJSON = nullptr)
{
    JSONObject props;
    // A null grid leaves the property out, so a table that never chose a grid can be told from one
    // that says "none".
    if (grid)
        props.insert("grid", QString::fromLatin1(grid));
    if (scaleJSON)
        props.insert("colorScale", *JSONValue::parse(QString::fromUtf8(scaleJSON)));
    return styled(n, K::table, nullptr, std::move(props));
}

// Gives "-" when the property is missing, so a removed style cannot be mistaken for "{}". The
// encoded text has its keys in alphabetical order, whatever order the node was written in:
// {"size":20,"color":"#FF0000"} comes back with color first. Expected strings must be written that
// way. The node must still be on the board, as the lookup is dereferenced at once.
QString styleText(const BoardModel& model, const QUuid& nodeID)
{
    const JSONValue* style = model.board().node(nodeID)->props.find(u"style");
    return style ? style->encodedString() : QStringLiteral("-");
}

QString rowNames(const QList<Row>& rows)
{
    // Indexed by the numeric value of Row, so the order here must match the enumerators. A row
    // added to the enum needs its name at the same position, or the later names shift and the
    // expected lists no longer mean what they say.
    static const char* names[] = {"fill", "stroke", "radius", "grid", "scale", "shadow", "opacity", "fit", "reset"};
    QStringList out;
    for (const Row row : rows)
        out.append(QString::fromLatin1(names[int(row)]));
    return out.join(u' ');
}

// The texts of the selected choices of a row, "|" between; "" for none.
QString selectedChoices(const AppearancePanel& panel, Row row)
{
    // The result is a joined list and not a single text, so two choices selected at once would
    // show up as "a|b" and fail the comparison.
    QStringList out;
    for (const Button* choice : panel.choices(row))
        if (AppearancePanel::isSelected(choice))
            out.append(choice->text());
    return out.join(u'|');
}

// Compares the visible text, so it depends on the language chosen in SetUp. A missing text is
// recorded as a failure with its name; callers click the result directly, so the text has to be
// one the row offers.
Button* choice(const AppearancePanel& panel, Row row, const char* text)
{
    for (Button* button : panel.choices(row))
        if (button->text() == QString::fromUtf8(text))
            return button;
    ADD_FAILURE() << "no choice " << text;
    return nullptr;
}

// Reads the label through the slider's parent, which relies on slider and value label sharing one
// parent widget. Another QLabel placed in that parent could be found instead.
QString sliderText(const QSlider* slider)
{
    return slider->parentWidget()->findChild<QLabel*>()->text();
}

// Members are destroyed in reverse order, so the panel goes before the model it was built on. Both
// are held by pointer, so returning an Opened by value does not move the model the panel refers
// to.
struct Opened {
    std::unique_ptr<BoardModel> model;
    std::unique_ptr<AppearancePanel> panel;
};

// Selects every node given, including kinds the panel cannot style, because leaving those out is
// part of what the tests check.
Opened open(const QList<BoardNode>& nodes)
{
    Opened out;
    out.model = makeModel(board(nodes));
    QList<QUuid> all;
    for (const BoardNode& n : nodes)
        all.append(n.id);
    // The selection is made before the panel is built, so the panel starts with the right values
    // and a test can read it without running the event loop first.
    out.model->select(all);
    out.panel = std::make_unique<AppearancePanel>(*out.model);
    return out;
}

class AppearancePanelTest : public ::testing::Test {
protected:
    // The expectations are Japanese texts, and even the wells are looked up by their label, so
    // another language would make the lookups fail and not just the comparisons.
    void SetUp() override { UIText::setLanguage(QStringLiteral("ja")); }
};

} // namespace

// Which rows show and what they read, per selection, from the merged style.
TEST_F(AppearancePanelTest, RowsAndValuesPerSelection)
{
    // Each control is read in every case, even when its row is not shown. Two images have no fill
    // row, yet the fill well exists and reads 既定.
    const struct {
        const char* name;
        QList<BoardNode> nodes;
        // Names from rowNames(), in the order the panel lists them. "reset" appears once an item
        // has a style setting that can be read: a lone text size is enough, while a style made up
        // of wrong types is not.
        const char* rows;
        // What StyleColorWell::describe() gives: the code of a colour the items share, or 既定 when
        // none is set.
        const char* fill;
        // A width is pinned like a slider position, so 1e300 reads "64". The radius label below
        // does not pin its number.
        const char* widthFace;
        const char* dashFace;
        const char* radius; // label
        // Kept apart from the label because the two can differ. A radius of 1e9 is labelled
        // 1000000000 while the slider stops at its end, 64. Uneven corners are labelled "–" with
        // the slider at 0, whereas two items with different radii read 既定, also at 0.
        int radiusAt;
        const char* opacity; // label
        // Here the label follows the pinned position: 5 reads 100% and -1 reads 0%. The case of
        // 0.29 guards the rounding, since 0.29 * 100 is slightly under 29 in a double and cutting
        // it off would give 28. Items that disagree put the slider at 0 with the label "–".
        int opacityAt;
        // An unstyled shape or image reads なし, while an unstyled note selects nothing; a note
        // selects なし only when its style says "none". One shape with a shadow and one without read
        // as なし too.
        const char* shadow; // the selected choice
        // Empty when no table is selected and also when the tables differ, so the case's rows tell
        // the two apart.
        const char* grid;
        // Unstyled images read フィット, so an unset fit counts as that choice. One image with "cover"
        // and one unset select nothing.
        const char* fit;
    } cases[] = {
        {"images only", {styled(1, K::image), styled(2, K::image)}, "stroke radius shadow opacity fit", "既定", "既定", "実線",
         "既定", 0, "100%", 100, "なし", "", "フィット"},
        {"an ellipse and a diamond take no radius", {shape(1, "ellipse"), shape(2, "diamond")}, "fill stroke shadow opacity",
         "既定", "既定", "実線", "既定", 0, "100%", 100, "なし", "", ""},
        {"a note brings the radius back", {shape(1, "ellipse"), shape(2, "diamond"), styled(3, K::note)},
         "fill stroke radius shadow opacity", "既定", "既定", "実線", "既定", 0, "100%", 100, "", "", ""},
        {"an unknown shape takes a radius", {shape(1, "blob")}, "fill stroke radius shadow opacity", "既定", "既定", "実線",
         "既定", 0, "100%", 100, "なし", "", ""},
        {"different radii read unset", {styled(1, K::note, R"j({"radius":4})j"), styled(2, K::note, R"j({"radius":8})j")},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "既定", 0, "100%", 100, "", "", ""},
        {"uneven corners", {styled(1, K::note, R"j({"radius":[4,4,8,8]})j")}, "fill stroke radius shadow opacity reset", "既定",
         "既定", "実線", "–", 0, "100%", 100, "", "", ""},
        {"a shared radius", {shape(1, "rect", R"j({"radius":12})j"), shape(2, "rounded", R"j({"radius":12})j")},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "12", 12, "100%", 100, "なし", "", ""},
        {"half and no opacity", {styled(1, K::note, R"j({"opacity":0.5})j"), styled(2, K::note)},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "既定", 0, "–", 0, "", "", ""},
        {"a shared opacity of 0.29", {styled(1, K::shape, R"j({"opacity":0.29})j"), styled(2, K::shape, R"j({"opacity":0.29})j")},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "既定", 0, "29%", 29, "なし", "", ""},
        {"a shared stroke", {styled(1, K::shape, R"j({"fill":"#E5484D","stroke":{"color":"#000000","width":1.5,"style":"dotted"}})j")},
         "fill stroke radius shadow opacity reset", "#E5484D", "1.5", "点線", "既定", 0, "100%", 100, "なし", "", ""},
        {"two tables that differ in grid", {table(1, "rows"), table(2, "none")},
         "fill stroke radius grid scale shadow opacity", "既定", "既定", "実線", "既定", 0, "100%", 100, "なし", "", ""},
        {"two tables with one grid", {table(1, "rows"), table(2, "rows")},
         "fill stroke radius grid scale shadow opacity", "既定", "既定", "実線", "既定", 0, "100%", 100, "なし", "横だけ", ""},
        {"a shape with the soft shadow and one without", {styled(1, K::shape, R"j({"shadow":[{"x":0,"y":2,"blur":8,"color":"rgba(0, 0, 0, 0.12)"}]})j"), styled(2, K::shape)},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "既定", 0, "100%", 100, "なし", "", ""},
        {"both soft", {styled(1, K::note, R"j({"shadow":[{"x":0,"y":2,"blur":8,"color":"rgba(0, 0, 0, 0.12)"}]})j"), styled(2, K::note, R"j({"shadow":[{"x":0,"y":2,"blur":8,"color":"rgba(0, 0, 0, 0.12)"}]})j")},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "既定", 0, "100%", 100, "弱い", "", ""},
        {"shadows that match no preset", {styled(1, K::shape, R"j({"shadow":[{"x":0,"y":4,"blur":8,"color":"#000000"}]})j")},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "既定", 0, "100%", 100, "", "", ""},
        {"a note told to draw no shadow", {styled(1, K::note, R"j({"shadow":"none"})j")},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "既定", 0, "100%", 100, "なし", "", ""},
        {"images that differ in fit", {styled(1, K::image, R"j({"fit":"cover"})j"), styled(2, K::image)},
         "stroke radius shadow opacity fit reset", "既定", "既定", "実線", "既定", 0, "100%", 100, "なし", "", ""},
        {"only text settings still offer the reset", {styled(1, K::note, R"j({"size":20,"color":"#FF0000"})j")},
         "fill stroke radius shadow opacity reset", "既定", "既定", "実線", "既定", 0, "100%", 100, "", "", ""},
        {"a text and an edge-free frame: the text is no stylable item", {styled(1, K::text), frame(2)},
         "fill stroke radius shadow opacity", "既定", "既定", "実線", "既定", 0, "100%", 100, "なし", "", ""},
        // Agents' styles: wrong types read as unset, values beyond the ends pin the sliders.
        {"wrong types", {styled(1, K::shape, R"j({"opacity":"half","radius":"big","shadow":5,"stroke":"red","fill":7})j")},
         "fill stroke radius shadow opacity", "既定", "既定", "実線", "既定", 0, "100%", 100, "なし", "", ""},
        {"an opacity of 5", {styled(1, K::shape, R"j({"opacity":5})j")}, "fill stroke radius shadow opacity reset", "既定",
         "既定", "実線", "既定", 0, "100%", 100, "なし", "", ""},
        {"an opacity of -1", {styled(1, K::shape, R"j({"opacity":-1})j")}, "fill stroke radius shadow opacity reset", "既定",
         "既定", "実線", "既定", 0, "0%", 0, "なし", "", ""},
        {"a radius of 1e9", {styled(1, K::shape, R"j({"radius":1e9})j")}, "fill stroke radius shadow opacity reset", "既定",
         "既定", "実線", "1000000000", 64, "100%", 100, "なし", "", ""},
        {"a radius of 1e300 and a stroke width of 1e300", {styled(1, K::shape, R"j({"radius":1e300,"stroke":{"color":"#000000","width":1e300}})j")},
         "fill stroke radius shadow opacity reset", "既定", "64", "実線", "1e+300", 64, "100%", 100, "なし", "", ""},
    };
    // Every case gets its own model and panel, so nothing carries over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o = open(c.nodes);
        const AppearancePanel& p = *o.panel;
        EXPECT_EQ(rowNames(p.visibleRows()), QString::fromLatin1(c.rows));
        // The static values() works from the model alone and must agree with the rows the built
        // panel shows.
        EXPECT_EQ(rowNames(AppearancePanel::values(*o.model).rows), QString::fromLatin1(c.rows));
        EXPECT_EQ(StyleColorWell::describe(p.well(QStringLiteral("塗り"))->value()), QString::fromUtf8(c.fill));
        EXPECT_EQ(p.widthFace()->text(), QString::fromUtf8(c.widthFace));
        EXPECT_EQ(p.dashFace()->text(), QString::fromUtf8(c.dashFace));
        EXPECT_EQ(sliderText(p.radiusSlider()), QString::fromUtf8(c.radius));
        EXPECT_EQ(p.radiusSlider()->value(), c.radiusAt);
        EXPECT_EQ(sliderText(p.opacitySlider()), QString::fromUtf8(c.opacity));
        EXPECT_EQ(p.opacitySlider()->value(), c.opacityAt);
        EXPECT_EQ(selectedChoices(p, Row::shadow), QString::fromUtf8(c.shadow));
        EXPECT_EQ(selectedChoices(p, Row::grid), QString::fromUtf8(c.grid));
        EXPECT_EQ(selectedChoices(p, Row::imageFit), QString::fromUtf8(c.fit));
        // Showing the values writes nothing.
        QCoreApplication::processEvents();
        // Filling in the values moves the sliders, for example to 64 for a radius of 1e9. If such
        // a move were taken for the person's, the board's radius would be overwritten just by
        // opening the panel. Events run first so that a queued write would be caught as well.
        EXPECT_TRUE(o.model->activities().isEmpty());
    }
}

// Ten thousand shadows merge and read in bounded time, match no preset, and are written over
// only when the person presses one.
TEST_F(AppearancePanelTest, TenThousandShadowsMatchNoPreset)
{
    // Each entry has the offsets and blur of the 弱い shadow but another colour, so neither the list
    // nor a single entry of it equals that preset.
    QString shadows;
    for (int i = 0; i < 10000; ++i)
        shadows += QStringLiteral("%1{\"x\":0,\"y\":2,\"blur\":8,\"color\":\"#000000\"}").arg(i ? "," : "");
    // Kept in a variable because styled() takes a plain char pointer, and the bytes must live
    // until both nodes are built.
    const QByteArray style = QStringLiteral("{\"shadow\":[%1]}").arg(shadows).toUtf8();
    Opened o = open({styled(1, K::shape, style.constData()), styled(2, K::shape, style.constData())});
    // Empty and not なし: the shapes do have shadows, they just match none of the choices.
    EXPECT_EQ(selectedChoices(*o.panel, Row::shadow), QString());
    EXPECT_TRUE(o.model->activities().isEmpty());
    choice(*o.panel, Row::shadow, "強い")->click();
    // One entry for two shapes: a press is recorded once for the whole selection.
    ASSERT_EQ(summaries(o.model->activities()), QStringList{QStringLiteral("影を変える")});
    // The ten thousand entries are replaced by the preset's single one, not added to.
    EXPECT_EQ(styleText(*o.model, id(1)), QStringLiteral(R"j({"shadow":[{"blur":28,"color":"#00000033","spread":0,"x":0,"y":10}]})j"));
    // The model can be read right after a change, but the panel is read after events have run. The
    // other tests keep the same order.
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedChoices(*o.panel, Row::shadow), QStringLiteral("強い"));
}

// Every control calls its one change, with its summary, on the stylable selection.
TEST_F(AppearancePanelTest, EachControlMakesItsChange)
{
    // The stroke cases show how missing parts are filled in so that the line can be seen: a colour
    // alone brings width 1, width 3 alone brings the colour var(--ink3), and choosing dotted
    // raises a width of 0 to 1.
    const struct {
        const char* name;
        QList<BoardNode> nodes;
        // Takes the model as well because the width and dash menus are built from it by static
        // functions. Their actions run straight from the item list, without opening a menu, so the
        // indexes depend on the menu order: widthItems()[4] is width 3 and dashItems()[2] is
        // dotted.
        std::function<void(AppearancePanel&, BoardModel&)> act;
        const char* summary; // nullptr: nothing recorded
        // One text per node, in the order of nodes, with "-" for no style. A radius moved to 0 is
        // kept as 0. The reset drops a style left empty, so an image that had just a fit ends at
        // "-", while a note keeps its text size.
        QStringList styles;
    } cases[] = {
        {"the fill well", {styled(1, K::note), styled(2, K::image)},
         [](AppearancePanel& p, BoardModel&) { p.well(QStringLiteral("塗り"))->setOpen(true); p.well(QStringLiteral("塗り"))->grid()->chips().last()->click(); },
         "塗りを変える", {R"j({"fill":"#9E2B72"})j", R"j({"fill":"#9E2B72"})j"}},
        {"a stroke colour on an item without a stroke", {styled(1, K::shape)},
         [](AppearancePanel& p, BoardModel&) {
             p.well(QStringLiteral("線"))->setOpen(true);
             StyleColorGrid* grid = p.well(QStringLiteral("線"))->grid();
             grid->codeField()->setText(QStringLiteral("e5484d"));
             grid->submitCode();
         },
         "線を変える", {R"j({"stroke":{"color":"#E5484D","width":1}})j"}},
        {"width 3 on an item without a stroke", {styled(1, K::note)},
         [](AppearancePanel&, BoardModel& m) { std::get<PopUpItem::Action>(AppearancePanel::widthItems(m)[4].kind).run(); },
         "線の太さを変える", {R"j({"stroke":{"color":"var(--ink3)","width":3}})j"}},
        {"dotted on a zero-width stroke", {styled(1, K::note, R"j({"stroke":{"color":"#000000","width":0}})j")},
         [](AppearancePanel&, BoardModel& m) { std::get<PopUpItem::Action>(AppearancePanel::dashItems(m)[2].kind).run(); },
         "線の種類を変える", {R"j({"stroke":{"color":"#000000","style":"dotted","width":1}})j"}},
        {"the radius slider", {styled(1, K::note), shape(2, "rect")},
         [](AppearancePanel& p, BoardModel&) { p.radiusSlider()->setValue(12); }, "角の半径を変える",
         {R"j({"radius":12})j", R"j({"radius":12})j"}},
        {"the radius slider at 0 keeps a radius", {styled(1, K::note, R"j({"radius":4})j")},
         [](AppearancePanel& p, BoardModel&) { p.radiusSlider()->setValue(0); }, "角の半径を変える", {R"j({"radius":0})j"}},
        {"the opacity slider at 40", {styled(1, K::note)}, [](AppearancePanel& p, BoardModel&) { p.opacitySlider()->setValue(40); },
         "不透明度を変える", {R"j({"opacity":0.4})j"}},
        // The shape that has the soft shadow already is left as it is written.
        {"pressing 弱い on two shapes", {styled(1, K::shape, R"j({"shadow":[{"x":0,"y":2,"blur":8,"color":"rgba(0, 0, 0, 0.12)"}]})j"), styled(2, K::shape)},
         [](AppearancePanel& p, BoardModel&) { choice(p, Row::shadow, "弱い")->click(); }, "影を変える",
         {R"j({"shadow":[{"blur":8,"color":"rgba(0, 0, 0, 0.12)","x":0,"y":2}]})j",
          R"j({"shadow":[{"blur":8,"color":"rgba(0, 0, 0, 0.12)","spread":0,"x":0,"y":2}]})j"}},
        {"なし on a note", {styled(1, K::note)}, [](AppearancePanel& p, BoardModel&) { choice(p, Row::shadow, "なし")->click(); },
         "影を変える", {R"j({"shadow":"none"})j"}},
        {"フィル reaches the images only", {styled(1, K::image), styled(2, K::note)},
         [](AppearancePanel& p, BoardModel&) { choice(p, Row::imageFit, "フィル")->click(); }, "画像の収め方を変える",
         {R"j({"fit":"cover"})j", "-"}},
        {"すべて on two tables", {table(1, "rows"), table(2, "none")},
         [](AppearancePanel& p, BoardModel&) { choice(p, Row::grid, "すべて")->click(); }, "すべての罫線", {"-", "-"}},
        {"the reset keeps the text", {styled(1, K::note, R"j({"fill":"#FF0000","radius":3,"opacity":0.5,"shadow":"none","size":20,"stroke":{"color":"#000000","width":2}})j"), styled(2, K::image, R"j({"fit":"cover"})j")},
         [](AppearancePanel& p, BoardModel&) { p.resetLink()->click(); }, "既定の見た目に戻す", {R"j({"size":20})j", "-"}},
        {"a reset of text settings only records nothing", {styled(1, K::note, R"j({"size":20,"color":"#FF0000"})j")},
         [](AppearancePanel& p, BoardModel&) { p.resetLink()->click(); }, nullptr, {R"j({"color":"#FF0000","size":20})j"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o = open(c.nodes);
        c.act(*o.panel, *o.model);
        // The comparison with a one-entry list also proves that a change to two nodes is a single
        // step. The null case presses a reset that the panel does offer, for text settings alone,
        // and expects no record.
        if (c.summary)
            EXPECT_EQ(summaries(o.model->activities()), QStringList{QString::fromUtf8(c.summary)});
        else
            EXPECT_TRUE(o.model->activities().isEmpty());
        QStringList styles;
        // The ids come from the case's own nodes, which the change leaves as they were; the styles
        // are read from the model.
        for (const BoardNode& n : c.nodes)
            styles.append(styleText(*o.model, n.id));
        EXPECT_EQ(styles, c.styles);
    }
}

// One drag of the opacity slider, from 100 to 40 within 3 seconds, is one step; back at 100
// the field goes. A drag after a pause is a step of its own.
TEST_F(AppearancePanelTest, ADragIsOneStep)
{
    // Puts time in the test's hands, because whether changes fold together depends on the time
    // between them. Declared first, so it outlives the model and panel.
    test::ClockScope time;
    Opened o = open({styled(1, K::note), styled(2, K::note)});
    QSlider* slider = o.panel->opacitySlider();
    // Marks the slider as held, as a mouse drag would, until it is released below.
    slider->setSliderDown(true);
    // Twelve moves, 95 down to 40, each followed by 100 ms: 1.2 seconds in all, well inside the
    // folding time.
    for (int value = 95; value >= 40; value -= 5) {
        slider->setValue(value);
        time.clock.advance(100);
        // Lets the panel refresh between moves, so the test also covers a refresh arriving while
        // the slider is held.
        QCoreApplication::processEvents();
    }
    slider->setSliderDown(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(summaries(o.model->activities()), QStringList{QStringLiteral("不透明度を変える")});
    EXPECT_EQ(styleText(*o.model, id(2)), QStringLiteral(R"j({"opacity":0.4})j"));
    EXPECT_EQ(sliderText(slider), QStringLiteral("40%"));
    // No time has passed since the release, so this move still joins the same step and the count
    // stays at 1.
    slider->setValue(100);
    EXPECT_EQ(o.model->activities().size(), 1);
    EXPECT_EQ(styleText(*o.model, id(1)), QStringLiteral("-"));
    // The style was missing before the drag and is missing at 100 as well, so the text cannot show
    // the undo. The empty activity list does: a single undo took back the whole drag.
    o.model->undo();
    EXPECT_EQ(styleText(*o.model, id(1)), QStringLiteral("-"));
    EXPECT_TRUE(o.model->activities().isEmpty());

    // Moves well past the folding time, so the next change cannot join anything before it.
    time.clock.advance(5000);
    slider->setValue(60);
    // 3.5 seconds is just over the 3 second limit, so 60 and 50 are recorded as two steps.
    time.clock.advance(3500);
    slider->setValue(50);
    EXPECT_EQ(o.model->activities().size(), 2);
}

// Streamed picks from the system colour panel fold into one fill step; chips do not.
TEST_F(AppearancePanelTest, StreamedPicksAreOneStep)
{
    test::ClockScope time;
    Opened o = open({styled(1, K::note)});
    StyleColorWell* fill = o.panel->well(QStringLiteral("塗り"));
    // The well hands its owner's pick the streamed colours with the continuing flag.
    for (const char* code : {"#110000", "#220000", "#330000"}) {
        time.clock.advance(200);
        // Calls the change directly with the continuing flag set, so folding is tested without a
        // colour panel. The three picks are 200 ms apart.
        setStyleFill(*o.model, Paint{Paint::Color{*NodeStyle::StyleColor::fromText(QString::fromLatin1(code))}}, true);
    }
    // Three colours, one record. The last colour is the one that stays, as the well shows once
    // events have run.
    EXPECT_EQ(summaries(o.model->activities()), QStringList{QStringLiteral("塗りを変える")});
    QCoreApplication::processEvents();
    EXPECT_EQ(StyleColorWell::describe(fill->value()), QStringLiteral("#330000"));
}

// Through the fill well: "ほかの色…" and a drag in the system panel make one step; the panel
// keeps applying to the selection after the grid has gone.
TEST_F(AppearancePanelTest, ADragInTheSystemPanelIsOneStep)
{
    test::ClockScope time;
    Opened o = open({styled(1, K::note), styled(2, K::note)});
    StyleColorWell* fill = o.panel->well(QStringLiteral("塗り"));
    fill->setOpen(true);
    // Found by object name, so this lookup does not depend on the language.
    fill->grid()->findChild<QAbstractButton*>(QStringLiteral("style.otherColor"))->click();
    // Lets the click take full effect before the panel is fetched and used.
    QCoreApplication::processEvents();
    QColorDialog* panel = ColorPanelBridge::shared().panel();
    // The bridge's panel is dereferenced below, so the test must stop here if there is none.
    ASSERT_TRUE(panel);
    for (const QColor& colour : {QColor(0x11, 0, 0), QColor(0x22, 0, 0), QColor(0x33, 0, 0)}) {
        time.clock.advance(200);
        // Setting the colour from code stands in for the pointer moving in the dialog. The dialog
        // reports a colour when it changes, so the three values differ.
        panel->setCurrentColor(colour);
    }
    EXPECT_EQ(summaries(o.model->activities()), QStringList{QStringLiteral("塗りを変える")});
    // Read from the second note, to show that the stream reaches the whole selection and not just
    // the first item.
    EXPECT_EQ(styleText(*o.model, id(2)), QStringLiteral(R"j({"fill":"#330000"})j"));
    QCoreApplication::processEvents();
    EXPECT_EQ(StyleColorWell::describe(fill->value()), QStringLiteral("#330000"));
    // The bridge is shared and lives on after this test, while the model and panel end here. It is
    // given a callback that does nothing and the dialog is hidden, so that a later colour change
    // has nothing of this test to write to.
    ColorPanelBridge::shared().open(QColor(Qt::white), [](const QString&) {});
    panel->hide();
}

// The colour scale: the switch is on only when every table has a scale; turning it on gives
// all the first table's scale, or the standard one; its wells replace one end.
TEST_F(AppearancePanelTest, TheColourScaleSwitchAndWells)
{
    // Written with low first; the expected texts below have high first because encoding sorts the
    // keys.
    const char* scale = R"j({"low":"#FFFFFF","high":"#0090FF"})j";
    {
        SCOPED_TRACE("the first table has the scale");
        Opened o = open({table(1, nullptr, scale), table(2, nullptr)});
        // One table of two has a scale, which is not enough for the switch to be on. The click
        // below therefore adds scales and does not remove one.
        EXPECT_FALSE(o.panel->scaleSwitch()->isChecked());
        // Asks isHidden() because open() never shows the panel: isVisible() would be false for
        // every child, while isHidden() tells whether this well itself was hidden.
        EXPECT_TRUE(o.panel->well(QStringLiteral("低い数の色"))->isHidden());
        o.panel->scaleSwitch()->click();
        EXPECT_EQ(summaries(o.model->activities()), QStringList{QStringLiteral("カラースケールを付ける")});
        // The second table now has the first one's colours, not the standard ones.
        EXPECT_EQ(o.model->board().node(id(2))->props.find(u"colorScale")->encodedString(),
                  QStringLiteral(R"j({"high":"#0090FF","low":"#FFFFFF"})j"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(o.panel->scaleSwitch()->isChecked());
        StyleColorWell* high = o.panel->well(QStringLiteral("高い数の色"));
        EXPECT_FALSE(high->isHidden());
        EXPECT_EQ(StyleColorWell::describe(high->value()), QStringLiteral("#0090FF"));
        // Entering a code goes through the grid as a person would. Just the high end may change,
        // so both tables are checked for a low end that is still #FFFFFF.
        high->setOpen(true);
        high->grid()->codeField()->setText(QStringLiteral("#E5484D"));
        high->grid()->submitCode();
        EXPECT_EQ(o.model->board().node(id(1))->props.find(u"colorScale")->encodedString(),
                  QStringLiteral(R"j({"high":"#E5484D","low":"#FFFFFF"})j"));
        EXPECT_EQ(o.model->board().node(id(2))->props.find(u"colorScale")->encodedString(),
                  QStringLiteral(R"j({"high":"#E5484D","low":"#FFFFFF"})j"));
        // Closes the grid before the scale it edits is taken away.
        high->setOpen(false);
        o.panel->scaleSwitch()->click();
        // Looks at the last record, since adding the scale and changing its colour were recorded
        // before it.
        EXPECT_EQ(o.model->activities().last().summary, QStringLiteral("カラースケールを外す"));
        // The property is gone altogether, not left as an empty scale.
        EXPECT_EQ(o.model->board().node(id(1))->props.find(u"colorScale"), nullptr);
    }
    {
        SCOPED_TRACE("the second table has it");
        Opened o = open({table(1, nullptr), table(2, nullptr, scale)});
        // The first table decides. It has no scale, so the standard one is given out and replaces
        // even the scale the second table had.
        o.panel->scaleSwitch()->click();
        EXPECT_EQ(o.model->board().node(id(2))->props.find(u"colorScale")->encodedString(),
                  TableColorScale::standard().json().encodedString());
    }
}

// An agent's edit while the panel is open: the panel shows the new values; when the items go,
// the controls have nothing to act on and write nothing.
TEST_F(AppearancePanelTest, AnAgentsEditWhileOpen)
{
    Opened o = open({styled(1, K::note), styled(2, K::note)});
    // Both notes are changed in one call, so the panel never has to show them disagreeing.
    ASSERT_TRUE(o.model->apply({C::update(id(1), JSONObject{{"style", *JSONValue::parse(QStringLiteral("{\"opacity\":0.3}"))}}),
                                C::update(id(2), JSONObject{{"style", *JSONValue::parse(QStringLiteral("{\"opacity\":0.3}"))}})},
                               agent));
    QCoreApplication::processEvents();
    EXPECT_EQ(sliderText(o.panel->opacitySlider()), QStringLiteral("30%"));
    EXPECT_EQ(o.panel->opacitySlider()->value(), 30);
    // The notes started without a style, so the reset row was not there before; the agent's
    // opacity brings it up.
    EXPECT_TRUE(o.panel->visibleRows().contains(Row::reset));
    const qsizetype before = o.model->activities().size();
    ASSERT_TRUE(o.model->apply({C::delete_({id(1), id(2)})}, agent));
    QCoreApplication::processEvents();
    // With no items left, the rows that depend on the kind of item, such as fill and radius, go,
    // and these three remain. Their controls can still be operated, which the next lines do.
    EXPECT_EQ(rowNames(o.panel->visibleRows()), QStringLiteral("stroke shadow opacity"));
    o.panel->opacitySlider()->setValue(50);
    choice(*o.panel, Row::shadow, "強い")->click();
    o.panel->resetLink()->click();
    // The one added record is the deletion itself. The slider, the shadow choice and the reset
    // added none.
    EXPECT_EQ(o.model->activities().size(), before + 1);
}

// A board change while the fill well's grid is open: the well and the grid's marks follow it,
// an undo too; the code field keeps the text it opened with.
TEST_F(AppearancePanelTest, AnOpenGridFollowsTheBoard)
{
    // Both notes start with the same fill, because a mark on a chip stands for a value the items
    // agree on.
    Opened o = open({styled(1, K::note, "{\"fill\":\"#E5484D\"}"), styled(2, K::note, "{\"fill\":\"#E5484D\"}")});
    StyleColorWell* fill = o.panel->well(QStringLiteral("塗り"));
    ASSERT_TRUE(fill);
    fill->setOpen(true);
    StyleColorGrid* grid = fill->grid();
    ASSERT_TRUE(grid);
    // Joins the names of the marked chips, so two marks at once would be seen. An empty text means
    // the current colour has no chip.
    const auto marked = [&grid] {
        QStringList out;
        for (const QAbstractButton* chip : grid->chips())
            if (StyleColorGrid::isMarked(chip))
                out.append(chip->accessibleName());
        return out.join(u'|');
    };
    EXPECT_EQ(marked(), QStringLiteral("#E5484D"));

    // Replaces the whole style of both notes, which is why "{}" takes the fill away. An ASSERT
    // needs a function returning void and leaves just this lambda, not the test.
    const auto restyle = [&](const char* style) {
        const JSONValue value = *JSONValue::parse(QString::fromUtf8(style));
        ASSERT_TRUE(o.model->apply({C::update(id(1), JSONObject{{"style", value}}), C::update(id(2), JSONObject{{"style", value}})},
                                   agent));
        QCoreApplication::processEvents();
    };
    // The well and the chip name the same value differently: the well says 強調 where the chip's
    // accessible name is longer. #123456 has no chip, so nothing is marked while the well shows
    // the code.
    const struct {
        const char* style;
        const char* well;
        const char* marked;
    } cases[] = {
        {"{\"fill\":\"#30A46C\"}", "#30A46C", "#30A46C"},
        {"{\"fill\":\"var(--accent)\"}", "強調", "強調（表示に合わせて変わる）"},
        {"{\"fill\":\"none\"}", "なし", "なし"},
        {"{}", "既定", "既定（今までの色）"},
        {"{\"fill\":\"#123456\"}", "#123456", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        restyle(c.style);
        // The grid must be updated in place. A rebuilt one would lose what was typed, and the
        // pointer held here would no longer be the open grid.
        ASSERT_EQ(fill->grid(), grid);
        EXPECT_EQ(StyleColorWell::describe(fill->value()), QString::fromUtf8(c.well));
        EXPECT_EQ(grid->value(), fill->value());
        EXPECT_EQ(marked(), QString::fromUtf8(c.marked));
        // Still the colour from when the grid was opened, in every case: a change from outside
        // must not replace a code someone may be typing.
        EXPECT_EQ(grid->codeField()->text(), QStringLiteral("#E5484D"));
    }
    // The items disagreeing show as unset; an undo brings the agreed colour back.
    ASSERT_TRUE(o.model->apply({C::update(id(1), JSONObject{{"style", *JSONValue::parse(QStringLiteral("{\"fill\":\"#FFFFFF\"}"))}})},
                               agent));
    QCoreApplication::processEvents();
    // The first note is now #FFFFFF and the second still #123456, so the merged fill is unset and
    // the chip for the default is marked.
    EXPECT_EQ(marked(), QStringLiteral("既定（今までの色）"));
    o.model->undo();
    QCoreApplication::processEvents();
    // No mark is right here, since #123456 has no chip. The well is checked next to tell this from
    // a grid that lost its value.
    EXPECT_EQ(marked(), QString());
    EXPECT_EQ(StyleColorWell::describe(fill->value()), QStringLiteral("#123456"));

    // A chip picked now writes over what the agent set.
    const qsizetype before = o.model->activities().size();
    // Finds the chip by accessible name. If none matched, nothing would be clicked and the count
    // below would catch it.
    for (QAbstractButton* chip : grid->chips())
        if (chip->accessibleName() == u"#0090FF")
            chip->click();
    QCoreApplication::processEvents();
    // One step for both notes, and the mark moves to the picked chip.
    EXPECT_EQ(o.model->activities().size(), before + 1);
    EXPECT_EQ(marked(), QStringLiteral("#0090FF"));
    EXPECT_EQ(styleText(*o.model, id(1)), QStringLiteral("{\"fill\":\"#0090FF\"}"));
}

// The shelf: made by the chrome under its automation name, opening the panel on the edge its
// bar asks for, and closing it again.
TEST_F(AppearancePanelTest, TheShelfOpensThePanel)
{
    // Built without open(), because here the shelf makes the panel itself. The model is declared
    // before the host, so it outlives the shelf that works on it.
    auto model = makeModel(board({styled(1, K::note)}));
    model->select({id(1)});
    // This entry is a callable that has to be filled in before it can be called.
    ASSERT_TRUE(ChromeParts::shared().appearanceShelf);
    test::Host host(QColor(250, 250, 250), {300, 80});
    // The edge is handed over as an int property on the surrounding bar, here the host, and not as
    // an argument to the shelf. It is set before the shelf is put inside.
    host.setProperty("barPopoverEdge", int(Popover::Edge::top));
    QWidget* made = ChromeParts::shared().appearanceShelf(*model);
    // Gives the shelf to the host, which deletes it as its child.
    made->setParent(&host);
    // The chrome hands out a plain QWidget, so the cast also checks that the right type was made.
    auto* shelf = qobject_cast<AppearanceShelf*>(made);
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->objectName(), QStringLiteral("board.appearanceShelf"));
    EXPECT_EQ(shelf->popoverEdge(), Popover::Edge::top);
    host.show();
    shelf->click();
    ASSERT_TRUE(shelf->isOpen());
    ASSERT_TRUE(shelf->panel());
    EXPECT_EQ(shelf->panel()->width(), AppearancePanel::panelWidth);
    // The same click that opens the shelf closes it when it is open. Events run before the check,
    // so the closing has finished.
    shelf->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shelf->isOpen());
}

} // namespace appearance_panel_tests
