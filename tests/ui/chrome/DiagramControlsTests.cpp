// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/DiagramControls.h"
#include "ui/chrome/SelectionBar.h"
#include "ui/chrome/SwatchPicker.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtWidgets/QLayout>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace diagram_controls_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Puts nodes with chosen props on a board, selects some of them, and checks what DiagramControls
// reads from that selection or builds for it: shared values, menu items, buttons and labels. Where
// an action is tested, a built button is clicked or a menu item's run() is called, and the node is
// then read back from the board. The last test goes through SelectionBar instead and finds its
// parts by object name. Built widgets are held in unique_ptr, so they go away with the test that
// made them.
BoardNode with(BoardNode node, std::initializer_list<std::pair<const char*, JSONValue>> props)
{
    for (const auto& [key, value] : props)
        node.props.insert(QString::fromUtf8(key), value);
    return node;
}

class DiagramControlsTest : public CanvasFixture {
protected:
    // Replaces the board's nodes before selecting, so the ids are selected against the new nodes
    // and not those of the case before.
    void select(QList<BoardNode> nodes, QList<QUuid> ids)
    {
        setNodes(std::move(nodes));
        shown().select(ids);
    }
    // The lookup is dereferenced at once, so uid(n) must be on the board. Call it again after a
    // click or a run(), so that the value read is the changed one.
    const BoardNode& node(unsigned n) { return *shown().board().node(uid(n)); }
};

// Folds order, dividers and check marks into one list, so a single comparison covers all three: a
// checked "A", a divider and an unchecked "B" give "✓A", "—", "B".
QStringList titles(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items)
        out << (std::holds_alternative<PopUpItem::Divider>(item.kind) ? QStringLiteral("—")
                                                                     : (item.checked ? u'✓' + item.title : item.title));
    return out;
}

} // namespace

TEST_F(DiagramControlsTest, ShapeValuesAreSharedOrNone)
{
    const auto shape = [](unsigned n, std::initializer_list<std::pair<const char*, JSONValue>> props) {
        return with(makeNode(uid(n), NodeKind::shape), props);
    };
    // An expected std::nullopt means that the selection has no single value. A missing prop counts
    // as its default, so two plain shapes share "rect" and "default". Icons have no such default:
    // one "star" beside a shape without an icon gives none.
    const struct {
        const char* what;
        QList<BoardNode> nodes;
        std::optional<ShapeStyle> style;
        std::optional<QString> color;
        std::optional<QString> icon;
    } cases[] = {
        {"rect and diamond", {shape(1, {{"shape", "rect"}}), shape(2, {{"shape", "diamond"}})}, std::nullopt, QStringLiteral("default"),
         std::nullopt},
        {"an unknown style reads as rect", {shape(1, {{"shape", "hexagon"}, {"color", "green"}})}, ShapeStyle::rect,
         QStringLiteral("green"), std::nullopt},
        {"a style of another type", {shape(1, {{"shape", 3.0}})}, ShapeStyle::rect, QStringLiteral("default"), std::nullopt},
        {"icons alike once trimmed and folded",
         {shape(1, {{"icon", " Lucide:Star "}, {"shape", "ellipse"}}), shape(2, {{"icon", "star"}, {"shape", "ellipse"}})},
         ShapeStyle::ellipse, QStringLiteral("default"), QStringLiteral("star")},
        {"one icon, one none", {shape(1, {{"icon", "star"}}), shape(2, {})}, ShapeStyle::rect, QStringLiteral("default"),
         std::nullopt},
        {"colours differ", {shape(1, {{"color", "green"}}), shape(2, {{"color", "blue"}})}, ShapeStyle::rect, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        QList<QUuid> ids{uid(99)}; // gone from the board: ignored
        for (const BoardNode& n : c.nodes)
            ids << n.id;
        // The ids hold uid(99) and then the case's own nodes, so an id without a node must not
        // turn a shared value into none.
        select(c.nodes, ids);
        EXPECT_EQ(DiagramControls::sharedShapeStyle(shown()), c.style) << c.what;
        EXPECT_EQ(DiagramControls::sharedShapeColor(shown()), c.color) << c.what;
        EXPECT_EQ(DiagramControls::sharedShapeIcon(shown()), c.icon) << c.what;
    }

    // Choosing "丸" over a mixed pair turns both into ellipses.
    select({shape(1, {{"shape", "rect"}}), shape(2, {{"shape", "diamond"}})}, {uid(1), uid(2)});
    std::unique_ptr<QWidget> row(DiagramControls::shapeControls(shown(), Popover::Edge::bottom));
    Button* ellipse = nullptr;
    int on = 0;
    // The buttons carry no object name here, so the ellipse is found by its hover name. The same
    // pass counts the checked buttons; rect and diamond share no style, so the count must stay 0.
    for (Button* b : row->findChildren<Button*>()) {
        if (HoverName::of(b) && HoverName::of(b)->name() == QStringLiteral("丸"))
            ellipse = b;
        on += b->isChecked();
    }
    EXPECT_EQ(on, 0);
    // Stops the test here if no button has that name, as the next line dereferences the pointer.
    ASSERT_TRUE(ellipse);
    ellipse->click();
    // One click writes the style to both selected nodes, whatever each had before.
    EXPECT_EQ(node(1).props.find(u"shape")->string(), QStringLiteral("ellipse"));
    EXPECT_EQ(node(2).props.find(u"shape")->string(), QStringLiteral("ellipse"));
    // The fill picker takes no colour for a mixed selection: it shows the first fill.
    auto* fill = row->findChild<SwatchPicker*>(QStringLiteral("shapeFillPicker"));
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->current(), QStringLiteral("default"));
}

TEST_F(DiagramControlsTest, ModeMenuOffersTheFrameModesAndThePlainFrame)
{
    const QString plain = QStringLiteral("通常のフレームに戻す");
    select({with(makeFrame(uid(1)), {{"mode", "flowchart"}}), with(makeFrame(uid(2)), {{"mode", "timeline"}})}, {uid(1)});
    // Node 1 is a flowchart, a mode the menu does not list, so no entry is checked. Node 2 is a
    // timeline, which is listed and gets the mark.
    EXPECT_EQ(titles(DiagramControls::modeItems(shown(), node(1))),
              (QStringList{QStringLiteral("スイムレーン"), QStringLiteral("タイムライン"), QStringLiteral("—"), plain}));
    EXPECT_EQ(titles(DiagramControls::modeItems(shown(), node(2))),
              (QStringList{QStringLiteral("スイムレーン"), QStringLiteral("✓タイムライン"), QStringLiteral("—"), plain}));
    std::unique_ptr<Button> face(DiagramControls::modePicker(shown(), node(1)));
    // The face still names the flowchart although the menu has no entry for it. Only the start of
    // the tooltip is compared, so the explanation after the colon may change freely.
    EXPECT_TRUE(face->toolTip().startsWith(QStringLiteral("フローチャート：")));

    const QList<PopUpItem> items = DiagramControls::modeItems(shown(), node(2));
    // The plain frame is the last entry, after the divider. std::get throws if that entry is not
    // an action, which fails the test.
    std::get<PopUpItem::Action>(items.last().kind).run();
    // Running the entry leaves the frame without a mode, not with another one.
    EXPECT_FALSE(mode(node(2)));
}

TEST_F(DiagramControlsTest, DirectionButtonsNameTheirMode)
{
    // Swimlane, timeline and tree say what runs along each axis. The er mode and a frame without a
    // mode share the plain wording.
    const struct {
        std::optional<BoardMode> mode;
        const char* right;
        const char* down;
    } cases[] = {
        {BoardMode::swimlane, "横（工程が左から右、レーンが行）", "縦（工程が上から下、レーンが列）"},
        {BoardMode::timeline, "横（時点が左から右）", "縦（時点が上から下）"},
        {BoardMode::tree, "横（根が左、子が右）", "縦（根が上、子が下）"},
        {BoardMode::er, "横（左から右）", "縦（上から下）"},
        {std::nullopt, "横（左から右）", "縦（上から下）"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiagramControls::directionName(c.mode, ModeDirection::right), QString::fromUtf8(c.right));
        EXPECT_EQ(DiagramControls::directionName(c.mode, ModeDirection::down), QString::fromUtf8(c.down));
    }

    select({with(makeFrame(uid(1)), {{"mode", "timeline"}, {"direction", "down"}})}, {uid(1)});
    // The current direction is passed in, not read from the node by the test's call, so it has to
    // agree with the "down" set just above.
    std::unique_ptr<QWidget> picker(DiagramControls::directionPicker(shown(), node(1), ModeDirection::down));
    const QList<Button*> buttons = picker->findChildren<Button*>();
    ASSERT_EQ(buttons.size(), 2);
    // The right button comes first and the down button second; the indexes below rely on that
    // order.
    EXPECT_EQ(buttons[1]->symbol(), QStringLiteral("arrow.down"));
    // The current direction shows in the full text colour and the other in the fainter text3.
    EXPECT_EQ(buttons[1]->labelColor(), Theme::text());
    EXPECT_EQ(buttons[0]->labelColor(), Theme::text3());
    EXPECT_EQ(HoverName::of(buttons[1])->name(), QStringLiteral("縦（時点が上から下）"));
    // Clicking the direction that is not current stores it on the frame: down becomes right.
    buttons[0]->click();
    EXPECT_EQ(modeDirection(node(1)), ModeDirection::right);
}

TEST_F(DiagramControlsTest, FieldMenuListsItsOptionsWithTheEmptyOneUnsorted)
{
    // The label is a pair, the field's name with two trailing spaces and then its value. An empty
    // value is shown as "未分類".
    EXPECT_EQ(DiagramControls::fieldLabel(QStringLiteral("レーン"), QString()),
              std::pair(QStringLiteral("レーン  "), QStringLiteral("未分類")));
    EXPECT_EQ(DiagramControls::fieldLabel(QStringLiteral("工程"), QStringLiteral("設計")),
              std::pair(QStringLiteral("工程  "), QStringLiteral("設計")));
    // Starts as "-" so that a callback given the empty string can be told from one that never ran.
    QString picked = QStringLiteral("-");
    // The current value is empty and so matches the second option, which is why "未分類" carries the
    // mark.
    const QList<PopUpItem> items = DiagramControls::fieldItems(QString(), {QStringLiteral("営業"), QString()},
                                                               [&](const QString& o) { picked = o; });
    EXPECT_EQ(titles(items), (QStringList{QStringLiteral("営業"), QStringLiteral("✓未分類")}));
    std::get<PopUpItem::Action>(items[1].kind).run();
    // The callback receives the option itself, the empty string, and not the title shown for it.
    EXPECT_EQ(picked, QString());
    // Without options there are no items, even when a current value is given.
    EXPECT_TRUE(DiagramControls::fieldItems(QStringLiteral("x"), {}, {}).isEmpty());
    std::unique_ptr<Button> face(DiagramControls::fieldMenu(QStringLiteral("レーン"), QStringLiteral("営業"), {}, {}));
    EXPECT_EQ(HoverName::of(face.get())->name(), QStringLiteral("レーンを変える（カードはその升へ移る）"));
    EXPECT_EQ(face->sizeHint().height(), 28);
}

TEST_F(DiagramControlsTest, FrameAndQuestionGroupsInTheBar)
{
    // Frame 1 has a mode but no direction prop, frame 2 has both, and node 3 is a question shown
    // as a comment.
    setNodes({with(makeFrame(uid(1)), {{"mode", "swimlane"}}), with(makeFrame(uid(2)), {{"mode", "swimlane"}, {"direction", "down"}}),
              with(makeNode(uid(3), NodeKind::question), {{"display", "comment"}})});
    const struct {
        unsigned id;
        bool modePicker;
        bool direction;
        bool swatches;
    } cases[] = {{1, true, true, false}, {2, true, true, false}}; // a mode brings its default direction
    for (const auto& c : cases) {
        shown().select({uid(c.id)});
        // The bar is built after the selection is made and lives for one pass, so each case looks
        // at a fresh set of children.
        SelectionBar bar(shown(), model->seams());
        // bool() turns the found pointer into present or absent, to compare with the flag of the
        // case.
        EXPECT_EQ(bool(bar.findChild<QWidget*>(QStringLiteral("modePicker"))), c.modePicker) << c.id;
        EXPECT_EQ(bool(bar.findChild<QWidget*>(QStringLiteral("directionPicker"))), c.direction) << c.id;
        EXPECT_EQ(bool(bar.findChild<QWidget*>(QStringLiteral("swatches"))), c.swatches) << c.id;
    }
    shown().select({uid(3)});
    SelectionBar bar(shown(), model->seams());
    auto* display = bar.findChild<Button*>(QStringLiteral("questionDisplay"));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->text(), QStringLiteral("コメント"));
    EXPECT_TRUE(display->isEnabled());
}

} // namespace diagram_controls_tests
