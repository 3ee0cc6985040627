// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CanvasInteraction.h"
#include "ui/chrome/FontSizeControl.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace font_size_control_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Checks how FontSizeControl reads typed sizes, what it shows for a selection, and which nodes a
// chosen size reaches. A click fixes the target nodes and opens the popover; commit() or choose()
// then writes to those targets, even if the selection has moved on. The interaction's
// fontSizeMenuOpen() flag has to agree with the popover at each step.
BoardNode sized(BoardNode node, const char* key, JSONValue value)
{
    node.props.insert(QString::fromLatin1(key), std::move(value));
    return node;
}

class FontSizeControlTest : public CanvasFixture {
protected:
    // Works on a copy of the board, raises its version by one and hands it back. The states are
    // rebuilt last, so that they come from the new nodes.
    void setBoard(QList<BoardNode> nodes)
    {
        Board b = shown().board();
        b.nodes = std::move(nodes);
        b.version += 1;
        shown().setBoard(b);
        shown().rebuildStates();
    }
    // Returns copies in the order of selectedTextBearing(), so the list keeps its values when the
    // board changes later. Each id is looked up and dereferenced, so it must be on the board.
    QList<BoardNode> selectedNodes()
    {
        QList<BoardNode> out;
        for (const QUuid& id : shown().selectedTextBearing())
            out.append(*shown().board().node(id));
        return out;
    }
    // Null when the node has no explicit "fontSize". Ask again after each change instead of
    // keeping the pointer.
    const JSONValue* fontSize(unsigned n) { return shown().board().node(uid(n))->props.find(u"fontSize"); }
};

} // namespace

TEST(FontSizeControlParse, TypedSizes)
{
    // Full-width digits and outer white space are accepted, while units, inner spaces, zero,
    // negative and non-finite values are not; "1e999" is too large for a double. Parsing sets no
    // limits of its own: 0.5 and 100 come back as typed.
    const struct {
        const char* draft;
        std::optional<double> size;
    } cases[] = {
        {"18", 18},          {"１８", 18},       {" 12\t", 12},       {"12.3", 12.3},     {"０．５", 0.5},
        {"1e2", 100},        {"abc", std::nullopt}, {"0", std::nullopt}, {"-3", std::nullopt}, {"", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}, {"12pt", std::nullopt},
        {"1 2", std::nullopt}, {"十二", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontSizeControl::parse(QString::fromUtf8(c.draft)), c.size) << c.draft;
}

TEST_F(FontSizeControlTest, LabelAndCurrentKeyFollowTheNodes)
{
    setBoard({sized(makeNode(uid(1), NodeKind::text), "size", QStringLiteral("heading")),
              sized(makeNode(uid(2), NodeKind::text), "size", QStringLiteral("heading")),
              makeNode(uid(3), NodeKind::text), sized(makeNode(uid(4), NodeKind::text), "fontSize", 18.0),
              sized(makeNode(uid(5), NodeKind::text), "fontSize", 18.5), makeNode(uid(6), NodeKind::table),
              sized(makeNode(uid(7), NodeKind::text), "size", QStringLiteral("custom"))});
    // An explicit size has no key and is labelled by its number. Nodes that differ give no key and
    // a dash. A table without a size counts as "small". The unlisted name "custom" stays the key
    // but is labelled "中".
    const struct {
        QList<QUuid> selection;
        std::optional<QString> key;
        const char* label;
    } cases[] = {
        {{uid(1), uid(2)}, QStringLiteral("heading"), "大"},
        {{uid(1), uid(3)}, std::nullopt, "–"},
        {{uid(4)}, std::nullopt, "18"},
        {{uid(5)}, std::nullopt, "18.5"},
        {{uid(6)}, QStringLiteral("small"), "小"},
        {{uid(7)}, QStringLiteral("custom"), "中"},
    };
    for (const auto& c : cases) {
        shown().select(c.selection);
        const QList<BoardNode> nodes = selectedNodes();
        EXPECT_EQ(FontSizeControl::currentKey(nodes), c.key) << c.label;
        EXPECT_EQ(FontSizeControl::label(shown(), nodes), QString::fromUtf8(c.label));
    }
}

TEST_F(FontSizeControlTest, TheMenuActsOnTheNodesOfThePress)
{
    setBoard({makeNode(uid(1), NodeKind::text), makeNode(uid(2), NodeKind::text, {}, {300, 0, 100, 40})});
    makeView({900, 600});
    CanvasInteraction& i = *shown().interaction();
    // Built with no nodes at all, so the targets checked below can only come from the selection at
    // the time of the click.
    FontSizeControl control(shown(), {}, Popover::Edge::top);
    // Refused drafts store nothing and keep the menu open. Accepted ones are kept within bounds,
    // 500 becoming 400 and 3 becoming 6, and 12.3 lands on the half step 12.5.
    const struct {
        const char* typed;
        std::optional<double> stored;
        bool closes;
    } cases[] = {
        {"abc", std::nullopt, false}, {"0", std::nullopt, false}, {"inf", std::nullopt, false},
        {"1e999", std::nullopt, false}, {"１８", 18, true},         {"500", 400, true},
        {"3", 6, true},                 {"12.3", 12.5, true},
    };
    for (const auto& c : cases) {
        // Pressed with the first node selected; the selection then moves on.
        shown().select({uid(1)});
        control.click();
        ASSERT_TRUE(control.popover() && control.popover()->isVisible()) << c.typed;
        EXPECT_TRUE(i.fontSizeMenuOpen());
        EXPECT_EQ(control.targets(), QList<QUuid>{uid(1)});
        shown().select({uid(2)});
        ASSERT_TRUE(control.field());
        control.field()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(control.commit(), c.closes) << c.typed;
        EXPECT_EQ(i.fontSizeMenuOpen(), !c.closes) << c.typed;
        EXPECT_EQ(control.popover()->isVisible(), !c.closes) << c.typed;
        // The refused drafts come first in the table, before any size has been stored.
        if (c.stored) {
            ASSERT_TRUE(fontSize(1)) << c.typed;
            EXPECT_DOUBLE_EQ(fontSize(1)->number(), *c.stored) << c.typed;
        }
        EXPECT_FALSE(fontSize(2)) << "the later selection is left alone";
        // After a refused draft the menu is still open. It has to be closed here, or the next
        // pass's click would close it instead of opening it.
        if (!c.closes)
            control.click(); // closes it
        EXPECT_FALSE(i.fontSizeMenuOpen()) << c.typed;
    }
    // A named size through the menu, and the control going closes the menu.
    shown().select({uid(1)});
    control.click();
    control.choose(QStringLiteral("huge"));
    // A named size goes into "size", whereas a typed one goes into "fontSize".
    EXPECT_EQ(shown().board().node(uid(1))->props.find(u"size")->string(), QStringLiteral("huge"));
    // Allocated on the heap so that it can be deleted while its menu is open; the deletion alone
    // must clear the flag.
    auto* other = new FontSizeControl(shown(), selectedNodes(), Popover::Edge::bottom);
    other->click();
    EXPECT_TRUE(i.fontSizeMenuOpen());
    delete other;
    EXPECT_FALSE(i.fontSizeMenuOpen());
}

} // namespace font_size_control_tests
