// SPDX-License-Identifier: GPL-3.0-or-later
// The title tabs over frames: which frames get one at which zoom and scale, renaming in
// place, the deck and mode controls, and the painted tab.
#include "ui/canvas/FrameLayerSupport.h"

#include "support/EventWait.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "models/board/BoardModelPlacement.h"
#include "models/project/EditorTabs.h"
#include "ui/canvas/FileChip.h"
#include "ui/canvas/FrameLabelsLayer.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/project/ProjectWindowParts.h"
#include "ui/project/ProjectWindowView.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace frame_labels_tests {

using namespace wexly;
using namespace wexly::frames_test;

namespace {

BoardNode titled(unsigned n, const QString& title, std::optional<unsigned> parent = {}, Rect rect = {0, 0, 400, 300},
                 JSONObject more = {})
{
    BoardNode out = frame(n, parent, rect);
    out.props = std::move(more);
    if (!title.isNull())
        out.props.insert(QStringLiteral("title"), title);
    return out;
}

// Types text the way an input method delivers it (QTest's key clicks know ASCII only).
void typeText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// The layer painted alone on a white 800 × 600 image, clipped to `clip` when one is given.
QImage painted(FrameLabelsLayer& labels, std::optional<QRect> clip = {})
{
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (clip)
        painter.setClipRect(*clip);
    labels.paint(painter);
    return image;
}

class FrameLabelsTest : public FrameLayerFixture {
protected:
    FrameLabelsLayer& makeLayer()
    {
        auto* layer = new FrameLabelsLayer(*context);
        layerHolder.reset(layer);
        return *layer;
    }
    FrameLabelsLayer& layer() const { return *static_cast<FrameLabelsLayer*>(layerHolder.get()); }
    QString title(unsigned n) const { return boardModel->board().node(id(n))->title(); }
    void typeAndReturn(const QString& text)
    {
        FrameLabelView* tab = layer().tab(id(1));
        ASSERT_TRUE(tab && tab->field());
        tab->field()->selectAll();
        typeText(tab->field(), text);
        QTest::keyClick(tab->field(), Qt::Key_Return);
        settleEvents();
    }
};

TEST_F(FrameLabelsTest, WhichFramesGetATabAndAtWhatScaleAndOpacity)
{
    const JSONObject deckProps{{QStringLiteral("deck"), true}};
    const JSONObject slideProps{{QStringLiteral("slide"), QStringLiteral("16:9")}};
    show({titled(1, QString()), titled(2, QStringLiteral("計画"), {}, {1000, 0, 400, 300}),
          titled(3, QStringLiteral("内側"), 2, {1020, 40, 300, 200}),
          titled(4, QStringLiteral("資料"), {}, {0, 1000, 1200, 400}, deckProps),
          titled(5, QStringLiteral("表紙"), 4, {20, 1040, 320, 180}, slideProps),
          titled(6, QStringLiteral("隠す"), {}, {2000, 0, 300, 200}, {{QStringLiteral("label"), false}}),
          titled(7, QStringLiteral("組"), {}, {2000, 400, 300, 200}, {{QStringLiteral("role"), QStringLiteral("group")}}),
          titled(8, QStringLiteral("部品"), {}, {2000, 800, 300, 200}, {{QStringLiteral("preset"), QStringLiteral("card")}})},
         1);
    makeLayer();
    // Wide enough a canvas to hold every frame at every scale of the table.
    boardModel->setCanvasSize({100000, 100000});
    const struct {
        double scale;
        unsigned frame;
        bool shown;
        double tabScale;
        double opacity;
    } cases[] = {
        {0.1, 1, true, 1, 1},        // untitled top-level frames never fade
        {0.36, 2, true, 1, 1},       // titled ones fade towards the group titles
        {0.31, 2, true, 1, 0.5},
        {0.26, 2, false, 0, 0},      // fully faded: left out
        {0.44, 3, false, 0, 0},      // nested plain frames hide below half size
        {0.45, 3, true, 0.504, 1},
        {1, 3, true, 1, 1},
        {0.1, 5, true, 0.8, 1},      // slides keep a tab at 0.8
        {1, 6, false, 0, 0},         // label switched off, group and preset frames never
        {1, 7, false, 0, 0},
        {1, 8, false, 0, 0},
    };
    for (const auto& c : cases) {
        setScale(c.scale);
        FrameLabelView* tab = layer().tab(id(c.frame));
        ASSERT_EQ(tab != nullptr, c.shown) << c.scale << " frame " << c.frame;
        if (!tab)
            continue;
        EXPECT_NEAR(tab->tabScale(), c.tabScale, 1e-9) << c.scale << " frame " << c.frame;
        EXPECT_NEAR(tab->opacity(), c.opacity, 1e-9) << c.scale << " frame " << c.frame;
    }

    // The untitled frame shows "フレーム" in a box of at least 200 points, just above the frame.
    setScale(1);
    FrameLabelView* untitled = layer().tab(id(1));
    EXPECT_EQ(untitled->shownTitle(), QStringLiteral("フレーム"));
    EXPECT_GE(untitled->tabRect().width(), 200);
    EXPECT_DOUBLE_EQ(untitled->tabRect().bottom(), -1);
    EXPECT_DOUBLE_EQ(untitled->tabRect().height(), 22);
    // A nested frame's tab spans the frame's width once scaled.
    setScale(0.5);
    FrameLabelView* nested = layer().tab(id(3));
    EXPECT_NEAR(nested->tabRect().width(), 300 * 0.5, 1e-6);
    EXPECT_NEAR(nested->tabRect().height(), 22 * 0.56, 1e-9);
}

TEST_F(FrameLabelsTest, AFrameBeingRenamedKeepsAFullSizeTabAtAnyZoom)
{
    show({titled(1, QStringLiteral("外")), titled(2, QStringLiteral("内側"), 1, {20, 40, 300, 200})}, 0.2);
    makeLayer();
    EXPECT_FALSE(layer().tab(id(2)));
    boardModel->interaction()->beginEditing(id(2));
    settleEvents();
    FrameLabelView* tab = layer().tab(id(2));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->tabScale(), 1);
    EXPECT_GE(tab->tabRect().width(), 180);
    ASSERT_TRUE(tab->field());
    EXPECT_EQ(tab->field()->text(), QStringLiteral("内側"));
    EXPECT_EQ(tab->field()->placeholderText(), QStringLiteral("名前"));
    EXPECT_TRUE(tab->focused());
}

TEST_F(FrameLabelsTest, RenamingStoresTheTrimmedTitleOnceAndOnlyForARealChange)
{
    show({titled(1, QStringLiteral("計画"))});
    makeLayer();
    view->show();
    const auto activities = [&] { return boardModel->activities().size(); };

    boardModel->interaction()->beginEditing(id(1));
    settleEvents();
    typeAndReturn(QStringLiteral("  新しい計画\t "));
    EXPECT_EQ(title(1), QStringLiteral("新しい計画"));
    EXPECT_EQ(activities(), 1);
    EXPECT_EQ(boardModel->activities().last().summary, QStringLiteral("内容を変える"));
    EXPECT_FALSE(state(1).isEditing()) << "Return ends the editing";
    EXPECT_FALSE(layer().tab(id(1))->field());

    // Only spaces, or the same title: nothing changes and nothing is recorded.
    for (const QString& typed : {QStringLiteral("   "), QStringLiteral("新しい計画"), QStringLiteral(" 新しい計画 ")}) {
        boardModel->interaction()->beginEditing(id(1));
        settleEvents();
        typeAndReturn(typed);
        EXPECT_EQ(title(1), QStringLiteral("新しい計画")) << typed.toStdString();
        EXPECT_EQ(activities(), 1) << typed.toStdString();
    }

    // Ending the editing any other way (Escape's cascade, a click elsewhere) stores the draft too.
    boardModel->interaction()->beginEditing(id(1));
    settleEvents();
    typeText(layer().tab(id(1))->field(), QStringLiteral("案"));
    boardModel->interaction()->endEditing();
    settleEvents();
    EXPECT_EQ(title(1), QStringLiteral("新しい計画案"));
    EXPECT_EQ(activities(), 2);

    // Beginning and ending without typing leaves a title longer than the field can hold.
    const QString longTitle(100000, QLatin1Char('x'));
    (void)boardModel->apply({BoardCommand::update(id(1), JSONObject{{QStringLiteral("title"), longTitle}})},
                            person); // the title checks below see it
    const auto before = activities();
    boardModel->interaction()->beginEditing(id(1));
    settleEvents();
    boardModel->interaction()->endEditing();
    settleEvents();
    EXPECT_EQ(title(1), longTitle);
    EXPECT_EQ(activities(), before);
}

TEST_F(FrameLabelsTest, ADraftTypedBeforeTheTabLeavesTheScreenIsStoredWhenEditingEnds)
{
    show({titled(1, QStringLiteral("計画"))});
    makeLayer();
    view->show();
    boardModel->interaction()->beginEditing(id(1));
    settleEvents();
    typeText(layer().tab(id(1))->field(), QStringLiteral("書き"));

    // Scrolled far away while typing: the tab goes, the draft stays.
    setScale(1, {-5000, 0});
    EXPECT_FALSE(layer().tab(id(1)));
    EXPECT_EQ(layer().keptDrafts().value(id(1)), QStringLiteral("計画書き"));

    // Back on screen while still editing: the field shows the draft again.
    setScale(1);
    ASSERT_TRUE(layer().tab(id(1)));
    EXPECT_EQ(layer().tab(id(1))->field()->text(), QStringLiteral("計画書き"));
    EXPECT_TRUE(layer().keptDrafts().isEmpty());
    typeText(layer().tab(id(1))->field(), QStringLiteral("直し"));

    // Away again, and the editing ends off screen: the draft is stored.
    setScale(1, {-5000, 0});
    boardModel->interaction()->endEditing();
    settleEvents();
    EXPECT_EQ(title(1), QStringLiteral("計画書き直し"));
    EXPECT_TRUE(layer().keptDrafts().isEmpty());

    // A frame deleted while its draft waits is not brought back.
    boardModel->interaction()->beginEditing(id(1));
    settleEvents();
    setScale(1);
    typeText(layer().tab(id(1))->field(), QStringLiteral("!"));
    setScale(1, {-5000, 0});
    (void)boardModel->apply({BoardCommand::delete_({id(1)})}, person); // checked below
    settleEvents();
    boardModel->interaction()->endEditing();
    settleEvents();
    EXPECT_FALSE(boardModel->board().node(id(1)));
    EXPECT_TRUE(layer().keptDrafts().isEmpty());
}

TEST_F(FrameLabelsTest, DeckAndModeControls)
{
    const JSONObject slideProps{{QStringLiteral("slide"), QStringLiteral("16:9")}};
    show({titled(1, QStringLiteral("資料"), {}, {0, 0, 1400, 400}, {{QStringLiteral("deck"), true}}),
          titled(2, QStringLiteral("一"), 1, {20, 40, 320, 180}, slideProps),
          titled(3, QStringLiteral("二"), 1, {360, 40, 320, 180}, slideProps),
          titled(4, QStringLiteral("三"), 1, {700, 40, 320, 180}, slideProps),
          titled(5, QStringLiteral("流れ"), {}, {0, 600, 600, 400}, {{QStringLiteral("mode"), QStringLiteral("flowchart")}}),
          titled(6, QStringLiteral("担当"), {}, {0, 1100, 600, 400}, {{QStringLiteral("mode"), QStringLiteral("swimlane")}}),
          titled(7, QStringLiteral("隠した資料"), {}, {1600, 0, 600, 300},
                 {{QStringLiteral("deck"), true}, {QStringLiteral("hidesNotes"), true}})},
         0.5);
    makeLayer();
    FrameLabelView* deck = layer().tab(id(1));
    ASSERT_TRUE(deck && deck->playButton() && deck->notesButton());
    EXPECT_FALSE(deck->modeMenu());
    EXPECT_EQ(deck->playButton()->label(), QStringLiteral("発表"));
    EXPECT_EQ(deck->playButton()->chipLook().symbol, QStringLiteral("play.fill"));
    EXPECT_EQ(deck->notesButton()->chipLook().symbol, QStringLiteral("text.below.photo"));
    EXPECT_EQ(deck->notesButton()->accessibleName(), QStringLiteral("カンペを隠す"));
    EXPECT_EQ(HoverName::of(deck->notesButton())->name(), QStringLiteral("この資料のカンペを隠す"));
    EXPECT_EQ(deck->playButton()->accessibleName(), QStringLiteral("この資料を発表する"));
    EXPECT_EQ(HoverName::of(deck->playButton())->name(), QStringLiteral("この資料を最初から発表する（⌥⌘P）"));
    EXPECT_EQ(deck->slides().count, 3);
    EXPECT_EQ(layer().tab(id(3))->slides().number, 2);
    EXPECT_EQ(layer().tab(id(3))->shownTitle(), QStringLiteral("二"));
    // A press on the title text finds no control: it goes to the canvas.
    view->show();
    EXPECT_EQ(view->childAt(deck->titleRect().center().toPoint()), nullptr);
    // The controls sit inside the tab, after the title, on the canvas.
    EXPECT_EQ(deck->playButton()->parentWidget(), view.get());
    EXPECT_TRUE(deck->tabRect().contains(QRectF(deck->playButton()->geometry()).center()));
    EXPECT_GT(deck->playButton()->geometry().left(), deck->titleRect().right());
    // The present button without a window to present in does nothing.
    deck->playButton()->click();

    FrameLabelView* hidden = layer().tab(id(7));
    ASSERT_TRUE(hidden && hidden->notesButton());
    const FileChip::Look look = hidden->notesButton()->chipLook();
    EXPECT_EQ(look.symbol, QStringLiteral("photo"));
    EXPECT_EQ(look.color, Theme::text3());
    EXPECT_DOUBLE_EQ(look.outlineOpacity, 0.15);
    EXPECT_DOUBLE_EQ(look.fillOpacity, 0.03);
    EXPECT_EQ(hidden->notesButton()->accessibleName(), QStringLiteral("カンペを出す"));

    // While the deck's title is edited the tab shows only the field.
    boardModel->interaction()->beginEditing(id(1));
    settleEvents();
    EXPECT_FALSE(layer().tab(id(1))->playButton());
    EXPECT_FALSE(layer().tab(id(1))->notesButton());
    boardModel->interaction()->endEditing();
    settleEvents();

    const auto describe = [](const QList<PopUpItem>& items) {
        QStringList out;
        for (const PopUpItem& item : items)
            out.append(std::holds_alternative<PopUpItem::Divider>(item.kind) ? QStringLiteral("—")
                                                                              : item.title + (item.checked ? QStringLiteral("✓") : QString()));
        return out;
    };
    FrameLabelView* flow = layer().tab(id(5));
    ASSERT_TRUE(flow && flow->modeMenu());
    EXPECT_EQ(flow->modeMenu()->chipLook().symbol, symbol(BoardMode::flowchart));
    EXPECT_EQ(flow->modeMenu()->toolTip(), label(BoardMode::flowchart) + QStringLiteral("：") + summary(BoardMode::flowchart));
    EXPECT_EQ(describe(flow->modeMenuItems()),
              (QStringList{label(BoardMode::swimlane), label(BoardMode::timeline), QStringLiteral("—"),
                           QStringLiteral("通常のフレームに戻す")}));
    EXPECT_EQ(describe(layer().tab(id(6))->modeMenuItems()),
              (QStringList{label(BoardMode::swimlane) + QStringLiteral("✓"), label(BoardMode::timeline),
                           QStringLiteral("—"), QStringLiteral("通常のフレームに戻す")}));

    // Back to a plain frame: the menu goes with the mode.
    std::get<PopUpItem::Action>(flow->modeMenuItems().last().kind).run();
    settleEvents();
    EXPECT_FALSE(mode(*boardModel->board().node(id(5))));
    EXPECT_FALSE(layer().tab(id(5))->modeMenu());
}

class PresentingParts : public ProjectWindowParts {
public:
    QList<std::pair<std::optional<QUuid>, ShowStyle>> shows;
    void startPresentation(std::optional<QUuid> from, ShowStyle style) override { shows.append({from, style}); }
};

TEST_F(FrameLabelsTest, ThePresentButtonStartsTheDecksShowInFullScreen)
{
    show({titled(1, QStringLiteral("資料"), {}, {0, 0, 1400, 400}, {{QStringLiteral("deck"), true}})});
    auto parts = std::make_shared<PresentingParts>();
    ProjectWindowView window(view->model(), parts);
    view->setParent(&window);
    // The fixture owns the canvas: take it back from the window whatever happens.
    const std::unique_ptr<QWidget, void (*)(QWidget*)> giveBack(view.get(), [](QWidget* w) { w->setParent(nullptr); });
    makeLayer();
    ASSERT_TRUE(layer().tab(id(1))->playButton());
    layer().tab(id(1))->playButton()->click();
    ASSERT_EQ(parts->shows.size(), 1);
    EXPECT_EQ(parts->shows[0].first, id(1));
    EXPECT_EQ(parts->shows[0].second, ProjectWindowParts::ShowStyle::fullScreen);
}

TEST_F(FrameLabelsTest, TheTabIsPaintedJustAboveTheFramesTopLeftCorner)
{
    show({titled(1, QStringLiteral("計画計画計画"), {}, {100, 200, 400, 300})});
    makeLayer();
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        layer().paint(painter);
    }
    const QRectF title = layer().tab(id(1))->titleRect();
    EXPECT_NEAR(title.left(), 100, 1e-9);
    EXPECT_NEAR(title.bottom(), 199, 1e-9);
    // Ink inside the title's rectangle, none well above it or inside the frame.
    const auto inked = [&](QRect area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += test::distance(test::pixel(image, x, y), Qt::white) > 60;
        return count;
    };
    EXPECT_GT(inked(title.toAlignedRect()), 10);
    EXPECT_EQ(inked(QRect(100, 120, 200, 50)), 0);
    EXPECT_EQ(inked(QRect(100, 201, 200, 50)), 0);
    EXPECT_EQ(inked(QRect(20, 170, 70, 30)), 0);
}

TEST_F(FrameLabelsTest, TheTitleLightsUpWithTheHoverInAShortEaseOut)
{
    test::ClockScope time;
    show({titled(1, QStringLiteral("計画"))});
    makeLayer();
    const QColor quiet = Theme::resolve(Theme::text2(), view.get());
    const QColor lit = Theme::resolve(Theme::text(), view.get());
    FrameLabelView* tab = layer().tab(id(1));
    EXPECT_EQ(tab->titleColor(), quiet);
    state(1).setIsHovered(true);
    settleEvents();
    time.clock.advance(30);
    const QColor between = tab->titleColor();
    EXPECT_GT(test::distance(between, quiet), 0);
    EXPECT_GT(test::distance(between, lit), 0);
    time.clock.advance(200);
    settleEvents();
    EXPECT_EQ(tab->titleColor().rgb(), lit.rgb());
    // Selection lights it too.
    state(1).setIsHovered(false);
    state(1).setIsSelected(true);
    settleEvents();
    time.clock.advance(200);
    EXPECT_EQ(tab->titleColor().rgb(), lit.rgb());
}

// The layer reads no title and resolves no colour on a steady frame; what it paints must still
// be what a layer made afresh paints, after every change that reaches the tabs.
TEST_F(FrameLabelsTest, TabsPaintedFromWhatTheyKeptEqualAFreshLayersPaint)
{
    test::ClockScope time;
    const JSONObject slideProps{{QStringLiteral("slide"), QStringLiteral("16:9")}};
    show({titled(1, QStringLiteral("資料"), {}, {0, 40, 1400, 400}, {{QStringLiteral("deck"), true}}),
          titled(2, QStringLiteral("一"), 1, {20, 80, 320, 180}, slideProps),
          titled(3, QStringLiteral("二"), 1, {360, 80, 320, 180}, slideProps),
          titled(4, QStringLiteral("計画計画計画"), {}, {0, 600, 600, 400}),
          titled(5, QString(), {}, {700, 600, 500, 300}),
          titled(6, QStringLiteral("入れ子"), 4, {20, 660, 300, 200})},
         0.5);
    FrameLabelsLayer& kept = makeLayer();
    const auto fresh = [&] { return painted(*std::make_unique<FrameLabelsLayer>(*context)); };
    const QImage first = painted(kept);
    ASSERT_EQ(first, painted(kept)) << "a second steady frame";
    ASSERT_EQ(first, fresh());

    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a renamed frame", [&] { updateProps(*boardModel, id(4), JSONObject{{QStringLiteral("title"), QStringLiteral("別")}}); }},
        {"a renamed slide", [&] { updateProps(*boardModel, id(3), JSONObject{{QStringLiteral("title"), QStringLiteral("二番目の長い題名")}}); }},
        {"a title cleared", [&] { updateProps(*boardModel, id(4), JSONObject{{QStringLiteral("title"), QString()}}); }},
        {"a selected slide", [&] { state(2).setIsSelected(true); }},
        {"a zoom", [&] { boardModel->setViewport(CanvasViewport({30, 20}, 0.7)); }},
        // Edits to what decides a tab's fade, scale or presence, each seen at the next zoom.
        {"a title given, zoomed out to where titles fade", [&] {
             updateProps(*boardModel, id(5), JSONObject{{QStringLiteral("title"), QStringLiteral("題")}});
             boardModel->setViewport(CanvasViewport({30, 20}, 0.31));
         }},
        {"a label switched off", [&] {
             updateProps(*boardModel, id(4), JSONObject{{QStringLiteral("label"), false}});
             boardModel->setViewport(CanvasViewport({20, 10}, 0.5));
         }},
        {"a nested frame made a slide, zoomed out", [&] {
             updateProps(*boardModel, id(6), slideProps);
             boardModel->setViewport(CanvasViewport({20, 10}, 0.2));
         }},
    };
    for (const auto& step : steps) {
        painted(kept);
        step.change();
        settleEvents();
        // Past the colour's ease, which a fresh tab starts at its end.
        time.clock.advance(500);
        EXPECT_EQ(painted(kept), fresh()) << step.what;
    }
    // Tabs passed over outside the clip leave the clipped area as a whole paint has it.
    const QRect clip(0, 0, 260, 140);
    const QImage whole = painted(kept);
    EXPECT_EQ(painted(kept, clip).copy(clip), whole.copy(clip));
}

// Between two rests of a zoom the tabs are stretched from one picture; what a tab shows changing,
// a zoom or a pan that outgrows the picture, and the rest each draw them anew.
TEST_F(FrameLabelsTest, AZoomBetweenRestsStretchesTheKeptTabsUntilTheyChange)
{
    test::ClockScope time;
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 12; ++i)
        nodes.append(titled(1 + i, QStringLiteral("枠"), {}, {double(i % 4) * 200, double(i / 4) * 190 + 40, 180, 150}));
    show(nodes, 1);
    view->setRenderScale(1);
    const auto paint = [](FrameLabelsLayer& labels) { return painted(labels, QRect(0, 0, 800, 600)); };
    const auto inked = [](const QImage& image) {
        qsizetype count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) != qRgb(255, 255, 255);
        return count;
    };
    FrameLabelsLayer& kept = makeLayer();
    const auto fresh = [&] { return paint(*std::make_unique<FrameLabelsLayer>(*context)); };
    const QImage rest = paint(kept);
    EXPECT_EQ(kept.pictureDraws(), 0) << "at rest every tab is drawn as it is";
    EXPECT_EQ(rest, fresh());

    const struct {
        const char* what;
        double scale;
        Size offset;
        std::function<void()> change;
        int draws;
    } steps[] = {
        {"the first step of a zoom", 1.02, {-8, -6}, {}, 1},
        {"the next steps", 1.04, {-16, -12}, {}, 1},
        {"back where the zoom began, before it settles", 1.0, {0, 0}, {}, 1},
        {"a step out", 0.99, {4, 3}, {}, 1},
        {"a tab lit on the way", 1.02, {-8, -6}, [&] { state(2).setIsSelected(true); }, 2},
        {"a renamed frame", 1.02, {-8, -6}, [&] { updateProps(*boardModel, id(3), JSONObject{{QStringLiteral("title"), QStringLiteral("別の枠")}}); }, 3},
        {"past the stretch a picture is kept for", 1.16, {-64, -48}, {}, 4},
        {"a small pan", 1.16, {-70, -48}, {}, 4},
        {"a pan that bares the canvas's edge", 1.16, {40, -48}, {}, 5},
    };
    int drawn = 0;
    for (const auto& step : steps) {
        if (step.change)
            step.change();
        setScale(step.scale, step.offset);
        settleEvents();
        // Past the colour's ease, which a fresh tab starts at its end.
        time.clock.advance(500);
        ASSERT_EQ(view->renderScale(), 1) << step.what;
        const QImage shown = paint(kept);
        EXPECT_EQ(kept.pictureDraws(), step.draws) << step.what;
        EXPECT_GT(inked(shown), 300) << step.what;
        // A picture drawn anew shows what a fresh layer shows.
        if (kept.pictureDraws() != drawn) {
            EXPECT_EQ(shown, fresh()) << step.what;
        }
        drawn = kept.pictureDraws();
    }
    // At rest the tabs are drawn as they are again, and show what a fresh layer shows.
    view->setRenderScale(1.16);
    EXPECT_EQ(paint(kept), fresh());
    EXPECT_EQ(kept.pictureDraws(), 5);
    // A zoom that settles where it began is at rest once the view says so, and pans then
    // draw every tab where it is.
    setScale(1.18, {30, -58});
    paint(kept);
    setScale(1.16, {40, -48});
    paint(kept);
    EXPECT_EQ(kept.pictureDraws(), 6);
    view->setRenderScale(1.16);
    EXPECT_EQ(paint(kept), fresh());
    setScale(1.16, {20, -48});
    EXPECT_EQ(paint(kept), fresh());
    EXPECT_EQ(kept.pictureDraws(), 6);
}

// Many tabs at rest come from a kept picture of the canvas: a pan by whole points shifts it and
// draws the tabs coming into view, any other move or a change draws it whole; every frame shows
// what a fresh layer shows.
TEST_F(FrameLabelsTest, ManyTabsAtRestAreKeptThroughPansAndDrawnAgainOnAChange)
{
    test::ClockScope time;
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 1200; ++i)
        nodes.append(titled(1 + i, QStringLiteral("枠%1").arg(i), {}, {double(i % 40) * 45, double(i / 40) * 45, 40, 40}));
    // A note in the middle of the tabs, over frame 41's.
    nodes.append(node(5000, NodeKind::note, {}, {45, 45, 120, 96}));
    show(nodes, 1, {3.25, 20.5});
    view->setRenderScale(1);
    FrameLabelsLayer& kept = makeLayer();
    ASSERT_GE(kept.tabs().size(), FrameLabelsLayer::restPictureTabs);
    const auto paint = [](FrameLabelsLayer& labels) { return painted(labels, QRect(0, 0, 800, 600)); };
    const auto fresh = [&] { return paint(*std::make_unique<FrameLabelsLayer>(*context)); };
    EXPECT_EQ(paint(kept), fresh());
    EXPECT_EQ(kept.restDraws(), 1);
    const struct {
        const char* what;
        Size offset;
        std::function<void()> change;
        int draws;
    } steps[] = {
        {"nothing changed", {3.25, 20.5}, {}, 1},
        {"a pan left and up by whole points", {-40.75, -3.5}, {}, 1},
        {"a pan right", {-10.75, -3.5}, {}, 1},
        {"a pan down", {-10.75, 60.5}, {}, 1},
        {"a pan by part of a point", {-10.5, 60.5}, {}, 2},
        {"a pan past the whole canvas", {-1000.5, 60.5}, {}, 3},
        {"back by whole points", {-10.5, 60.5}, {}, 4},
        {"a tab lit", {-10.5, 60.5}, [&] { state(40).setIsSelected(true); }, 5},
        {"a renamed frame, then a pan", {-30.5, 50.5}, [&] { updateProps(*boardModel, id(41), JSONObject{{QStringLiteral("title"), QStringLiteral("別の枠")}}); }, 6},
        // Edits that touch no frame (a large board's text fits) show the same tabs.
        {"a note resized", {-30.5, 50.5}, [&] { setFrame(*boardModel, id(5000), Rect{45, 45, 300, 200}); }, 6},
        {"a note's size fitted", {-30.5, 50.5}, [&] {
             fitSize(*boardModel, id(5000), Size{80, 40});
             flushFits(*boardModel);
         }, 6},
        {"then a frame renamed", {-30.5, 50.5}, [&] { updateProps(*boardModel, id(42), JSONObject{{QStringLiteral("title"), QStringLiteral("三つ目")}}); }, 7},
        {"a frame resized", {-30.5, 50.5}, [&] { setFrame(*boardModel, id(43), Rect{90, 0, 300, 40}); }, 8},
    };
    for (const auto& step : steps) {
        if (step.change)
            step.change();
        setScale(1, step.offset);
        settleEvents();
        // Past the colour's ease, which a fresh tab starts at its end.
        time.clock.advance(500);
        const QImage shown = paint(kept);
        EXPECT_EQ(kept.restDraws(), step.draws) << step.what;
        EXPECT_EQ(shown, fresh()) << step.what;
    }
    // A clipped paint shows the clipped part of the whole.
    const QRect clip(100, 80, 260, 140);
    EXPECT_EQ(painted(kept, clip).copy(clip), paint(kept).copy(clip));
}

// Zoomed out as far as a fitted board, an untitled frame's tab ("フレーム", its box 200 points
// wide) is wider than its frame: it reaches into the canvas while its frame is still outside the
// area whose frames get a tab, and stays there after the frame has left it. Panned in steps away
// and back, across and up and down, the tabs kept at rest are those a fresh layer draws, whole.
TEST_F(FrameLabelsTest, TabsWiderThanTheirFramesAtRestAfterPansInStepsAreAFreshLayersTabs)
{
    test::ClockScope time;
    QList<BoardNode> nodes;
    // Off a grid by uneven amounts, so that tabs cross the canvas's edges at every fraction of a point.
    for (unsigned i = 0; i < 2400; ++i)
        nodes.append(titled(1 + i, QString(), {},
                            {double(i % 60) * 700 + (i * 37) % 101, double(i / 60) * 500 + (i * 53) % 97, 600, 400}));
    const double scale = 0.056;
    const Size start{-800.25, -300.5};
    show(nodes, scale, start);
    view->setRenderScale(scale);
    const auto differing = [](const QImage& a, const QImage& b) {
        qsizetype out = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                out += a.pixel(x, y) != b.pixel(x, y);
        return out;
    };
    const struct {
        const char* what;
        Size step;
    } pans[] = {
        {"panned left", {-20, 0}},
        {"panned back right", {20, 0}},
        {"panned right", {20, 0}},
        {"panned back left", {-20, 0}},
        {"panned down", {0, 20}},
        {"panned back up", {0, -20}},
        {"panned up", {0, -20}},
        {"panned back down", {0, 20}},
    };
    // On a screen of whole points and on one of two pixels a point.
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        setScale(scale, start);
        FrameLabelsLayer& kept = makeLayer();
        ASSERT_GE(kept.tabs().size(), FrameLabelsLayer::restPictureTabs);
        const FrameLabelView& first = *kept.tabs().first();
        ASSERT_GT(first.titleRect().right(), first.tabRect().left() + 600 * scale + 10) << "the title reaches past the frame";
        const auto paint = [ratio](FrameLabelsLayer& labels) {
            QImage image(800 * ratio, 600 * ratio, QImage::Format_ARGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setClipRect(QRect(0, 0, 800, 600));
            labels.paint(painter);
            return image;
        };
        (void)paint(kept);
        for (const auto& pan : pans) {
            qsizetype wrong = 0;
            for (int i = 0; i < 20; ++i) {
                const Size offset = boardModel->viewport().offset;
                setScale(scale, {offset.width + pan.step.width, offset.height + pan.step.height});
                const QImage shown = paint(kept);
                if (i == 19 || (ratio == 1 && i % 5 == 2))
                    wrong += differing(shown, paint(*std::make_unique<FrameLabelsLayer>(*context)));
            }
            EXPECT_EQ(wrong, 0) << pan.what;
        }
        EXPECT_EQ(kept.restDraws(), 1) << "every step shifted the kept picture";
    }
}

// A zoom over many tabs begins from the picture kept at rest; a step that stretches the kept
// picture too far shows it stretched in its frame and draws it anew after it, as a fresh
// layer draws it; at rest the tabs show what a fresh layer shows.
TEST_F(FrameLabelsTest, AZoomOverManyTabsStretchesInItsFramesAndDrawsAnewAfterThem)
{
    test::ClockScope time;
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 1200; ++i)
        nodes.append(titled(1 + i, QStringLiteral("枠%1").arg(i), {}, {double(i % 40) * 45, double(i / 40) * 45, 40, 40}));
    show(nodes, 1, {3, 20});
    view->setRenderScale(1);
    FrameLabelsLayer& kept = makeLayer();
    ASSERT_GE(kept.tabs().size(), FrameLabelsLayer::restPictureTabs);
    const auto paint = [](FrameLabelsLayer& labels) { return painted(labels, QRect(0, 0, 800, 600)); };
    // In the middle of a zoom a fresh layer has nothing kept to stretch: it shows its tabs once
    // their picture is whole.
    const auto fresh = [&] {
        const auto layer = std::make_unique<FrameLabelsLayer>(*context);
        (void)paint(*layer);
        QElapsedTimer waited;
        waited.start();
        while (layer->pictureDraws() == 0 && layer->restDraws() == 0 && waited.elapsed() < 30'000)
            test::awaitEvents(20);
        return paint(*layer);
    };
    const QImage rest = paint(kept);
    ASSERT_EQ(kept.restDraws(), 1);
    setScale(1.04, {-10, 10});
    settleEvents();
    const QImage first = paint(kept);
    EXPECT_EQ(kept.pictureDraws(), 0) << "the first step stretches the picture kept at rest";
    EXPECT_NE(first, rest);
    // A notch of the wheel past the stretch a picture is kept for, and out past its edges.
    for (const auto& [scale, offset] : {std::pair{1.2, Size{-40, -20}}, std::pair{0.7, Size{60, 80}}}) {
        SCOPED_TRACE(scale);
        const int draws = kept.pictureDraws();
        setScale(scale, offset);
        (void)paint(kept);
        EXPECT_EQ(kept.pictureDraws(), draws) << "stretched in the step's frame";
        settleEvents();
        EXPECT_EQ(kept.pictureDraws(), draws + 1) << "drawn anew after it";
        EXPECT_EQ(paint(kept), fresh());
    }
    // Settled where the zoom's picture was drawn: the rest begins from it.
    const int rests = kept.restDraws();
    view->setRenderScale(0.7);
    EXPECT_EQ(paint(kept), fresh());
    EXPECT_EQ(kept.restDraws(), rests);
    // Settled elsewhere it is drawn anew.
    setScale(0.7, {60.5, 80});
    (void)paint(kept);
    view->setRenderScale(0.7);
    EXPECT_EQ(paint(kept), fresh());
    EXPECT_EQ(kept.restDraws(), rests + 1);
}

// Zoom to fit from close up brings many tabs into view with nothing kept to stretch: its frame
// shows none of them, the turns after it draw their picture, and that picture is the one a
// fresh layer shows at rest there, which starts from it. A gesture's next step before the
// picture is whole draws them in its frame.
TEST_F(FrameLabelsTest, ManyTabsComingIntoViewWithNothingKeptShowOnceTheirPictureIsWhole)
{
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 1200; ++i)
        nodes.append(titled(1 + i, QStringLiteral("枠%1").arg(i), {}, {double(i % 40) * 45, double(i / 40) * 45, 40, 40}));
    const auto paint = [](FrameLabelsLayer& labels) { return painted(labels, QRect(0, 0, 800, 600)); };
    QImage blank(800, 600, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    for (const bool movesOn : {false, true}) {
        SCOPED_TRACE(movesOn ? "the view moves on" : "the view stays");
        layerHolder.reset();
        show(nodes, 3, {-30, -30});
        view->setRenderScale(3);
        FrameLabelsLayer& kept = makeLayer();
        ASSERT_LT(kept.tabs().size(), FrameLabelsLayer::restPictureTabs);
        ASSERT_NE(paint(kept), blank);

        setScale(0.4, {20, 20});
        ASSERT_EQ(kept.tabs().size(), 1200);
        EXPECT_EQ(paint(kept), blank) << "the frame of the zoom draws none of the tabs";
        EXPECT_EQ(kept.pictureDraws(), 0);
        const double scale = movesOn ? 0.42 : 0.4;
        if (movesOn) {
            setScale(scale, {10, 10});
            EXPECT_NE(paint(kept), blank) << "the next step's frame draws them";
            EXPECT_EQ(kept.pictureDraws(), 1);
        }
        QElapsedTimer waited;
        waited.start();
        while (kept.pictureDraws() == 0 && waited.elapsed() < 30'000)
            test::awaitEvents(20);
        settleEvents();
        ASSERT_EQ(kept.pictureDraws(), 1) << "the tabs' picture was drawn once";
        const QImage whole = paint(kept);
        EXPECT_NE(whole, blank);

        const int rests = kept.restDraws();
        view->setRenderScale(scale);
        EXPECT_EQ(paint(kept), whole);
        EXPECT_EQ(kept.restDraws(), rests) << "the rest starts from the zoom's picture";
        EXPECT_EQ(paint(kept), paint(*std::make_unique<FrameLabelsLayer>(*context)));
    }
}

// A layer kept through pans, zooms and edits, whose tabs leave the screen and come back, places
// the tabs a fresh layer places.
TEST_F(FrameLabelsTest, TabsKeptThroughPansZoomsAndEditsAreTheOnesAFreshLayerPlaces)
{
    const JSONObject deckProps{{QStringLiteral("deck"), true}};
    const JSONObject slideProps{{QStringLiteral("slide"), QStringLiteral("16:9")}};
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 24; ++i) {
        const Rect rect{double(i % 6) * 400, double(i / 6) * 300, 300, 200};
        nodes.append(titled(10 + i, i % 5 == 0 ? QString() : QStringLiteral("枠%1").arg(i), {}, rect));
    }
    nodes.append(titled(1, QStringLiteral("資料"), {}, {0, 1300, 1400, 400}, deckProps));
    nodes.append(titled(2, QStringLiteral("一"), 1, {20, 1340, 320, 180}, slideProps));
    nodes.append(titled(3, QStringLiteral("二"), 1, {360, 1340, 320, 180}, slideProps));
    nodes.append(titled(4, QStringLiteral("内側"), 11, {420, 40, 200, 120}));
    show(nodes, 1);
    FrameLabelsLayer& kept = makeLayer();
    const auto describe = [](const FrameLabelsLayer& labels) {
        QStringList out;
        for (const FrameLabelView* tab : labels.tabs()) {
            const QRectF r = tab->tabRect();
            out.append(QStringLiteral("%1 %2,%3 %4x%5 s%6 o%7 %8 #%9/%10")
                           .arg(tab->id().toString())
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(tab->tabScale())
                           .arg(tab->opacity())
                           .arg(tab->shownTitle())
                           .arg(tab->slides().number.value_or(0))
                           .arg(tab->slides().count));
        }
        return out;
    };
    const struct {
        const char* what;
        double scale;
        Size offset;
        std::function<void()> change;
    } steps[] = {
        {"at rest", 1, {}, {}},
        {"a pan that takes some tabs away and brings others", 1, {-900, -250}, {}},
        {"a pan away from every frame", 1, {-100000, 0}, {}},
        {"renamed while away", 1, {-100000, 0}, [&] { updateProps(*boardModel, id(12), JSONObject{{QStringLiteral("title"), QStringLiteral("戻り")}}); }},
        {"back", 1, {}, {}},
        {"selected while away", 1, {-100000, 0}, [&] { state(11).setIsSelected(true); }},
        {"back, lit", 1, {}, {}},
        {"zoomed out to where titles fade away", 0.26, {}, {}},
        {"selected while faded", 0.26, {}, [&] { state(13).setIsSelected(true); }},
        {"zoomed in again, over the deck", 0.5, {10, -300}, {}},
        {"a slide added to the deck", 0.5, {10, -300}, [&] {
             Board b = boardModel->board();
             b.nodes.append(titled(5, QStringLiteral("三"), 1, {700, 1340, 320, 180}, slideProps));
             b.version += 1;
             boardModel->setBoard(b);
             boardModel->syncStates(IdSet{id(5)});
         }},
        {"a frame moved onto the screen's edge", 0.5, {10, -300}, [&] {
             setFrame(*boardModel, id(33), Rect{1500, 1100, 300, 200});
         }},
        {"a step in", 0.51, {0, -310}, {}},
    };
    for (const auto& step : steps) {
        if (step.change)
            step.change();
        setScale(step.scale, step.offset);
        settleEvents();
        const auto fresh = std::make_unique<FrameLabelsLayer>(*context);
        EXPECT_EQ(describe(kept), describe(*fresh)) << step.what;
        // Tabs that come back are drawn as new ones are, their lit colour taken as it is.
        EXPECT_EQ(painted(kept), painted(*fresh)) << step.what;
        EXPECT_EQ(describe(kept).isEmpty(), step.offset.width < -10000) << step.what;
    }
    // The last steps reached what they meant to.
    ASSERT_TRUE(kept.tab(id(1)) && kept.tab(id(5)) && kept.tab(id(33)));
    EXPECT_EQ(kept.tab(id(1))->slides().count, 3);
    EXPECT_EQ(kept.tab(id(5))->slides().number, 3);
}

// A renaming begun in the middle of a zoom shows at once, not the picture kept before it.
TEST_F(FrameLabelsTest, ARenamingBegunDuringAZoomIsDrawnAsItIs)
{
    show({titled(1, QStringLiteral("枠")), titled(2, QStringLiteral("隣"), {}, {450, 0, 300, 200})}, 1, {0, 40});
    view->setRenderScale(1);
    const auto paint = [](FrameLabelsLayer& labels) { return painted(labels, QRect(0, 0, 800, 600)); };
    FrameLabelsLayer& kept = makeLayer();
    setScale(1.02, {-8, 34});
    settleEvents();
    const QImage stretched = paint(kept);
    ASSERT_EQ(kept.pictureDraws(), 1);
    // Painted before the layer's batched update.
    boardModel->interaction()->beginEditing(id(1));
    ASSERT_TRUE(kept.tab(id(1)) && kept.tab(id(1))->field());
    EXPECT_NE(paint(kept), stretched);
    EXPECT_EQ(kept.pictureDraws(), 1);
    settleEvents();
    EXPECT_EQ(paint(kept), paint(*std::make_unique<FrameLabelsLayer>(*context)));
    EXPECT_EQ(kept.pictureDraws(), 1);
}

// Tabs under the same title share its width and shaped line: each tab still shows what it
// would shaping its own, whatever width and scale its neighbours shaped the title at first.
TEST_F(FrameLabelsTest, TabsSharingATitleEachShowItAsIfShapedAlone)
{
    const QString longTitle = QStringLiteral("四半期の計画と振り返りの会議の記録");
    const QString shortTitle = QStringLiteral("計画");
    QList<BoardNode> nodes;
    // Top-level frames under one title, narrow and wide, and nested ones of many widths.
    for (unsigned i = 0; i < 4; ++i) {
        const double top = 60 + i * 260;
        nodes.append(titled(1 + i, longTitle, {}, {20, top, i % 2 ? 700.0 : 60.0, 220}));
        const double widths[] = {30, 70, 140, 260};
        double left = 40;
        for (unsigned j = 0; j < 4; ++j) {
            nodes.append(titled(20 + i * 4 + j, j % 2 ? shortTitle : longTitle, 1 + i,
                                {left, top + 60, widths[(i + j) % 4], 120}));
            left += widths[(i + j) % 4] + 30;
        }
    }
    show(nodes, 1);
    FrameLabelsLayer& kept = makeLayer();
    // Each tab of a fresh layer painted with nothing shared before it.
    const auto alone = [&] {
        FrameLabelsLayer fresh(*context);
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const FrameLabelView* tab : fresh.tabs()) {
            FrameLabelView::forgetSharedTitles();
            tab->paint(painter);
        }
        return image;
    };
    const struct {
        const char* what;
        double scale;
        Size offset;
        std::function<void()> change;
    } steps[] = {
        {"as opened", 1, {}, {}},
        {"zoomed out, nested tabs scaled down", 0.6, {}, {}},
        {"zoomed in, nested frames wider than their titles", 1.7, {-10, -40}, {}},
        {"a nested frame renamed to the other title", 1, {}, [&] {
             updateProps(*boardModel, id(21), JSONObject{{QStringLiteral("title"), longTitle}});
         }},
        {"zoomed out past the nested tabs", 0.4, {}, {}},
        {"back", 1, {}, {}},
    };
    for (const auto& step : steps) {
        if (step.change)
            step.change();
        setScale(step.scale, step.offset);
        // At rest: the tabs are painted, not stretched from a picture.
        view->setRenderScale(step.scale);
        settleEvents();
        ASSERT_GE(kept.tabs().size(), 4) << step.what;
        ASSERT_LT(kept.tabs().size(), FrameLabelsLayer::restPictureTabs) << step.what;
        const QImage shared = painted(kept);
        EXPECT_EQ(shared, alone()) << step.what;
    }
}

TEST_F(FrameLabelsTest, HugeBoardsAndBrokenFramesStayBounded)
{
    QList<BoardNode> nodes;
    for (unsigned i = 0; i < 10000; ++i)
        nodes.append(titled(100 + i, QStringLiteral("枠"), {}, {double(i % 100) * 500, double(i / 100) * 400, 400, 300}));
    const double huge = 1e300;
    nodes.append(titled(1, QString(1 << 20, QChar(u'長')), {}, {0, -400, 400, 300}));
    nodes.append(titled(2, QStringLiteral("遠い"), {}, {huge, huge, huge, huge}));
    nodes.append(titled(3, QStringLiteral("無"), {}, {10, -800, 0, 0}));
    show(nodes, 1, {0, 500});
    makeLayer();
    // Only what the canvas (plus its margin) shows has a tab.
    EXPECT_LE(layer().tabs().size(), 16);
    ASSERT_TRUE(layer().tab(id(1)));
    EXPECT_LE(layer().tab(id(1))->tabRect().width(), 400);
    EXPECT_FALSE(layer().tab(id(2)));
    EXPECT_FALSE(layer().tab(id(3)));
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    layer().paint(painter);

    // A viewport that is not a number shows nothing rather than something wrong.
    boardModel->setViewport(CanvasViewport({std::numeric_limits<double>::quiet_NaN(), 0}, 1));
    EXPECT_TRUE(layer().tabs().isEmpty());
}

} // namespace

} // namespace frame_labels_tests
