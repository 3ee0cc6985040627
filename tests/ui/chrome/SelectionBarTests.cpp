// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelStyleChanges.h"
#include "models/project/WindowLayout.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/EdgeBar.h"
#include "ui/chrome/SelectionBar.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtWidgets/QHBoxLayout>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace selection_bar_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeEdge;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;
using Group = SelectionBar::Group;

namespace {

// Takes the node by value and returns the changed copy, so calls can wrap makeNode directly inside
// a node list.
BoardNode colored(BoardNode node, const char* color)
{
    node.props.insert(QStringLiteral("color"), QString::fromUtf8(color));
    return node;
}

class SelectionBarTest : public CanvasFixture {
protected:
    // Replaces the whole content of the board: a list left out clears that kind of item, it does
    // not keep the old ones. Edges and comments name their nodes by uid, so pass those nodes in
    // the same call.
    void setBoard(QList<BoardNode> nodes, QList<BoardEdge> edges = {}, QList<BoardComment> comments = {})
    {
        Board b = shown().board();
        b.nodes = std::move(nodes);
        b.edges = std::move(edges);
        b.comments = std::move(comments);
        b.version += 1;
        shown().setBoard(b);
        shown().rebuildStates();
    }
};

// Flattens a menu to its titles, with a leading "✓" on checked items, so one list comparison
// covers wording, order and the mark. Submenus are not entered; callers unpack those themselves.
QStringList titles(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items)
        out << (item.checked ? u'✓' + item.title : item.title);
    return out;
}

} // namespace

TEST_F(SelectionBarTest, GroupsFollowTheSelection)
{
    setBoard({makeNode(uid(1), NodeKind::note), makeNode(uid(2), NodeKind::text), makeFrame(uid(3)), makeFrame(uid(4)),
              makeNode(uid(5), NodeKind::table), makeNode(uid(6), NodeKind::entity), makeNode(uid(7), NodeKind::image),
              makeNode(uid(8), NodeKind::shape)});
    // Every case ends with these three groups, so the table below lists only what comes before
    // them.
    const QList<Group> tail{Group::more, Group::divider, Group::ask};
    const struct {
        const char* what;
        QList<QUuid> selection;
        QList<Group> fixed; // before the tail, in order, without appearance and text
    } cases[] = {
        {"a note", {uid(1)}, {Group::noteColors, Group::wrap, Group::comments}},
        {"a text node", {uid(2)}, {Group::wrap, Group::comments}},
        {"two frames", {uid(3), uid(4)}, {Group::arrangement, Group::connect}},
        {"a frame and a note", {uid(3), uid(1)}, {Group::noteColors, Group::arrangement, Group::connect, Group::wrap}},
        {"a plain frame", {uid(3)}, {Group::frame, Group::comments}},
        {"a table", {uid(5)}, {Group::table, Group::wrap, Group::comments}},
        {"an entity", {uid(6)}, {Group::entityHint, Group::wrap, Group::comments}},
        {"an image", {uid(7)}, {Group::wrap, Group::comments}},
        {"a shape", {uid(8)}, {Group::shapeStyle, Group::wrap, Group::comments}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown().select(c.selection);
        // Computed from the board's current selection without building a bar, so each case needs
        // only a select().
        QList<Group> groups = SelectionBar::groups(shown());
        // The model's own counts decide appearance and text; the rest is the bar's.
        const bool stylable = !selectedStylable(shown()).isEmpty();
        const bool text = !shown().selectedTextBearing().isEmpty();
        EXPECT_EQ(groups.contains(Group::appearance), stylable);
        EXPECT_EQ(groups.contains(Group::text), text);
        // Both are taken out only after their presence was checked. What remains must match in
        // order too: for a note that is noteColors, wrap, comments, more, divider, ask.
        groups.removeAll(Group::appearance);
        groups.removeAll(Group::text);
        // The comparison is exact, so it also proves absences: comments is missing from both
        // two-node cases, and wrap from a selection made up of frames alone.
        EXPECT_EQ(groups, c.fixed + tail);
    }
}

TEST_F(SelectionBarTest, NoteSwatchesRingTheSharedColourAndPickThroughTheBoard)
{
    setBoard({makeNode(uid(1), NodeKind::note), colored(makeNode(uid(2), NodeKind::note), "yellow"),
              colored(makeNode(uid(3), NodeKind::note), "green"), colored(makeNode(uid(4), NodeKind::note), "purple"),
              makeNode(uid(5), NodeKind::text)});
    // The first note is given no colour here and is expected to count as yellow, so it agrees with
    // the second one. Yellow with green has no shared colour and gives nullopt. The text node has
    // no say, so green plus text stays green.
    const struct {
        QList<QUuid> selection;
        std::optional<QString> color;
    } cases[] = {
        {{uid(1)}, QStringLiteral("yellow")},
        {{uid(1), uid(2)}, QStringLiteral("yellow")},
        {{uid(2), uid(3)}, std::nullopt},
        {{uid(3), uid(5)}, QStringLiteral("green")},
        {{uid(4)}, QStringLiteral("purple")},
    };
    for (const auto& c : cases) {
        shown().select(c.selection);
        EXPECT_EQ(SelectionBar::noteColor(shown()), c.color);
    }
    // Five swatches, "purple" rings none; with the empty choice six, the crossed circle first.
    SwatchRow purple(QStringLiteral("purple"), false, {});
    EXPECT_EQ(purple.choices().size(), 5);
    // ringed() is an optional index. This checks that it is empty, which is not the same as index
    // 0: the next row does ring its first choice.
    EXPECT_FALSE(purple.ringed());
    SwatchRow none(std::nullopt, true, {});
    EXPECT_EQ(none.choices().size(), 6);
    EXPECT_EQ(none.ringed(), 0);
    // Green sits at index 1 when there is no empty choice. The pickAt(1) below relies on that
    // position.
    EXPECT_EQ(SwatchRow(QStringLiteral("green"), false, {}).ringed(), 1);

    // The bar's swatches set the colour; one undo brings the old one back.
    shown().select({uid(1)});
    // Built after the selection is set, so that the bar has the note's swatches to find.
    SelectionBar bar(shown(), model->seams());
    auto* swatches = bar.findChild<SwatchRow*>();
    ASSERT_TRUE(swatches);
    swatches->pickAt(1);
    // Looks the node up afresh on each call, so the same check reads the board as it stands after
    // the pick and again after the undo.
    const auto color = [&] { return shown().board().node(uid(1))->props.find(u"color"); };
    ASSERT_TRUE(color());
    EXPECT_EQ(color()->string(), QStringLiteral("green"));
    shown().undo();
    // Passes whether the undo removes the prop or restores another value; only a leftover green
    // fails.
    EXPECT_FALSE(color() && color()->isString() && color()->string() == u"green");
}

TEST_F(SelectionBarTest, TheCommentButtonCountsOpenThreads)
{
    // The last argument ties a comment to a node. All three belong to the first note, so the
    // second note must count 0.
    BoardComment open1 = BoardComment::create({0, 0}, {}, uid(1));
    BoardComment open2 = BoardComment::create({0, 0}, {}, uid(1));
    BoardComment resolved = BoardComment::create({0, 0}, {}, uid(1));
    // Setting a resolution takes this thread out of the count: three comments on the note, two of
    // them open.
    resolved.resolved = BoardComment::Resolution{Author::human(QStringLiteral("佐藤")), test::day()};
    setBoard({makeNode(uid(1), NodeKind::note), makeNode(uid(2), NodeKind::note)}, {}, {open1, open2, resolved});
    EXPECT_EQ(SelectionBar::openThreads(shown(), uid(1)), 2);
    EXPECT_EQ(SelectionBar::openThreads(shown(), uid(2)), 0);
    // One case per state of the button. With open threads it shows the count and the filled
    // symbol; with none it drops the number and its hover name offers to add a comment.
    for (const auto& [id, text, symbol, name] :
         {std::tuple{uid(1), "コメント 2", "bubble.left.fill", "この要素のコメントを開く"},
          std::tuple{uid(2), "コメント", "bubble.left", "この要素にコメントを付ける（✦ で AI に聞ける）"}}) {
        shown().select({id});
        SelectionBar bar(shown(), model->seams());
        // The button is looked up by its symbol, and the checks on it sit inside the loop. Without
        // this flag the test would pass when no button carries the symbol.
        bool found = false;
        for (Button* button : bar.findChildren<Button*>()) {
            if (button->symbol() == QString::fromUtf8(symbol)) {
                found = true;
                EXPECT_EQ(button->text(), QString::fromUtf8(text));
                EXPECT_EQ(HoverName::of(button)->name(), QString::fromUtf8(name));
            }
        }
        EXPECT_TRUE(found) << text;
    }
}

TEST_F(SelectionBarTest, EdgeBarReadsTheSelectedLine)
{
    // No width or dash is set on this edge, so the menus must mark the default width and, for a
    // reference, the dashed line.
    BoardEdge reference = makeEdge(uid(9), uid(1), uid(2), EdgeKind::reference);
    BoardEdge hierarchy = makeEdge(uid(8), uid(1), uid(2), EdgeKind::hierarchy);
    // A width between the listed 1 and 2, neither the default nor a menu entry, so the width menu
    // must check nothing.
    hierarchy.width = 1.5;
    hierarchy.label = QString();
    BoardEdge relation = makeEdge(uid(7), uid(1), uid(2));
    // The cardinality on one end is what sets this edge apart from the other two; the bar is
    // expected to treat it as an entity relation.
    relation.fromEnd = Cardinality::one;
    relation.label = QStringLiteral("持つ");
    setBoard({makeNode(uid(1), NodeKind::note), makeNode(uid(2), NodeKind::note, {}, {300, 0, 100, 80})},
             {reference, hierarchy, relation});

    shown().selectEdge(uid(9));
    EXPECT_EQ(titles(EdgeBar::widthItems(shown())), (QStringList{"✓既定", "1", "2", "3", "4", "6"}));
    const QList<PopUpItem> style = EdgeBar::styleItems(shown());
    ASSERT_EQ(style.size(), 2);
    // The first style entry is the dash submenu. std::get throws if the entry holds another kind,
    // which fails the test.
    EXPECT_EQ(titles(std::get<PopUpItem::Submenu>(style[0].kind).items), (QStringList{"実線", "✓破線", "点線"}));
    EXPECT_EQ(EdgeBar::labelTitle(EdgeBar::selectedEdge(shown())), QStringLiteral("ラベルを付ける"));

    shown().selectEdge(uid(8));
    EXPECT_EQ(titles(EdgeBar::widthItems(shown())), (QStringList{"既定", "1", "2", "3", "4", "6"})) << "1.5 is no listed width";
    // No route was set on the edge, so the highlight shows the route a hierarchy edge gets by
    // default.
    EXPECT_EQ(EdgeBar::highlightedRoute(EdgeBar::selectedEdge(shown())), EdgeRouteStyle::orthogonal);
    EXPECT_EQ(EdgeBar::labelTitle(EdgeBar::selectedEdge(shown())), QStringLiteral("ラベルを付ける"));
    {
        // The block ends this bar's life before another edge is selected, so the bar for the
        // relation below is built afresh.
        EdgeBar bar(shown());
        auto* kind = bar.findChild<Button*>(QStringLiteral("edgeKind"));
        ASSERT_TRUE(kind);
        EXPECT_EQ(kind->text(), QStringLiteral("親子"));
        // The kind menu leaves out the kind the edge already has. Joining the titles finds the
        // word even inside a longer one.
        EXPECT_FALSE(titles(EdgeBar::kindItems(shown())).join(QString()).contains(QStringLiteral("親子")));
    }

    // An entity relation: the swap button instead of routes and kinds, no arrowheads.
    shown().selectEdge(uid(7));
    EdgeBar bar(shown());
    EXPECT_TRUE(bar.findChild<Button*>(QStringLiteral("swapEnds")));
    EXPECT_FALSE(bar.findChild<Button*>(QStringLiteral("edgeKind")));
    // The reference edge above had two style entries, the dash submenu first. Here one remains.
    EXPECT_EQ(EdgeBar::styleItems(shown()).size(), 1);
    // This edge has a label, so the title names it; the two edges above were offered adding one.
    EXPECT_EQ(EdgeBar::labelTitle(EdgeBar::selectedEdge(shown())), QStringLiteral("ラベル"));

    // Choosing "破線" writes the dash.
    shown().selectEdge(uid(8));
    // Entry 0 is the dash submenu and its item 1 is "破線", as the list checked for the reference
    // edge shows. Reordering either menu would make this run another action.
    std::get<PopUpItem::Action>(std::get<PopUpItem::Submenu>(EdgeBar::styleItems(shown())[0].kind).items[1].kind).run();
    EXPECT_EQ(EdgeBar::selectedEdge(shown())->lineDash(), EdgeDash::dashed);

    // One picture per dash and arrowheads, kept.
    const QImage* first = &EdgeStylePreview::image(EdgeDash::dotted, EdgeArrow::both);
    EXPECT_EQ(first, &EdgeStylePreview::image(EdgeDash::dotted, EdgeArrow::both));
    // An upper bound instead of an exact count, because the number of pictures held depends on
    // what has been drawn before this point.
    EXPECT_LE(EdgeStylePreview::cacheSize(), 12);
}

TEST_F(SelectionBarTest, TheAskButtonReachesTheProjectsInlineRequest)
{
    setBoard({makeNode(uid(1), NodeKind::note)});
    shown().select({uid(1)});
    // Switched on before the click so that the check at the end can see it change; if it were
    // false from the start, a button that does nothing would pass.
    model->layout().setAskingInline(true);
    // The click can reach the project only through the seams handed over here. The test watches
    // the layout's flag, not the bar, to see that it arrived.
    SelectionBar bar(shown(), model->seams());
    auto* ask = bar.findChild<Button*>(QStringLiteral("askInline"));
    ASSERT_TRUE(ask);
    ask->click();
    // The project model takes over: the typed request field gives way to the request itself.
    EXPECT_FALSE(model->layout().askingInline());
}

} // namespace selection_bar_tests
