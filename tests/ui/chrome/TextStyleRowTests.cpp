// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ChromeParts.h"
#include "ui/chrome/SelectionBar.h"
#include "ui/chrome/TextStyleRow.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Popover.h"
#include "ui/design/Theme.h"

#include "domain/board/BoardTestSupport.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace text_style_row_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Builds small boards in memory, selects their nodes and compares what the text controls derive
// from that selection: hover names, menu entries, symbols, colours and toggle states. Most tests
// walk a table of cases, handing each case's nodes to the fixture's select() before asking
// TextStyle for its answer. Where an entry or a button is run, the result is read back from the
// board, since the node lists taken earlier are plain values. The spacing menu factory in
// ChromeParts is shared by the whole process, so the fixture saves it and puts it back around each
// test.
BoardNode with(BoardNode node, std::initializer_list<std::pair<const char*, JSONValue>> props)
{
    for (const auto& [key, value] : props)
        node.props.insert(QString::fromUtf8(key), value);
    return node;
}

class TextStyleRowTest : public CanvasFixture {
protected:
    // ChromeParts::shared() outlives the fixture, so a factory left by offerSpacingMenu() would
    // still put its stub into rows built by later tests. It is put back before the base class
    // tears down.
    void TearDown() override
    {
        ChromeParts::shared().textSpacingMenu = m_savedSpacing;
        CanvasFixture::TearDown();
    }
    void select(QList<BoardNode> nodes)
    {
        // The ids are collected first because setNodes() is given the list by move, and the
        // selection can only name nodes once they are on the board.
        QList<QUuid> ids;
        for (const BoardNode& node : nodes)
            ids << node.id;
        setNodes(std::move(nodes));
        shown().select(ids);
    }
    // A stand-in spacing menu, so its place in the row shows.
    void offerSpacingMenu()
    {
        ChromeParts::shared().textSpacingMenu = [](BoardModel&) {
            auto* menu = new QWidget;
            HoverName::install(menu, QStringLiteral("間隔"));
            return menu;
        };
    }
    // Reads the controls in layout order. A layout item without a widget, or a widget without a
    // HoverName, comes out as "?", so it still takes up its place and makes a comparison fail
    // instead of vanishing from the list.
    QStringList names(QWidget* row)
    {
        QStringList out;
        for (int i = 0; i < row->layout()->count(); ++i) {
            QWidget* control = row->layout()->itemAt(i)->widget();
            const HoverName* name = control ? HoverName::of(control) : nullptr;
            out << (name ? name->name() : QStringLiteral("?"));
        }
        return out;
    }
    // Looks the value up on the current board at each call, so it sees what an entry or a click
    // has just written. The node must exist; a property that may be absent has to be tested for
    // null before its value is read.
    const JSONValue* prop(unsigned n, const char* key) { return shown().board().node(uid(n))->props.find(QString::fromUtf8(key)); }

private:
    // GoogleTest builds a fresh fixture for each test, so this initializer runs before the test
    // body and catches the factory as it was before offerSpacingMenu() could replace it.
    std::function<QWidget*(BoardModel&)> m_savedSpacing = ChromeParts::shared().textSpacingMenu;
};

// Collects the checked titles in menu order. An empty result is how the tests recognise a
// selection whose nodes disagree.
QStringList marked(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items) {
        if (item.checked)
            out << item.title;
    }
    return out;
}

// Takes every entry, headings included, which is what lets a test ask whether the 縦 section is
// there at all.
QStringList titles(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items)
        out << item.title;
    return out;
}

// Runs the first entry with this title, which must hold an Action: std::get throws on a heading. A
// title that isn't found is recorded as a failure without ending the test, so the checks after it
// still run.
void run(const QList<PopUpItem>& items, const QString& title)
{
    for (const PopUpItem& item : items) {
        if (item.title == title) {
            std::get<PopUpItem::Action>(item.kind).run();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << title.toStdString();
}

// These are compared in full with the controls' hover names, so a change of wording in the row has
// to be repeated here.
const QString bold = QStringLiteral("太く");
const QString italic = QStringLiteral("斜体");
const QString listName = QStringLiteral("箇条書き（行頭に「- 」「1. 」でも）");

} // namespace

TEST_F(TextStyleRowTest, RowHoldsTheControlsTheSelectionAllows)
{
    // The factory has to be in place before a row is built, or there would be no stub to appear
    // under 間隔.
    offerSpacingMenu();
    const QStringList head{QStringLiteral("字体"), QStringLiteral("文字の大きさ"), bold, italic, QStringLiteral("下線"),
                           QStringLiteral("取り消し線"), QStringLiteral("薄く"), QStringLiteral("揃え")};
    // Every case begins with the same eight controls and differs in its tail. Only the free text
    // node has the resizing control, the table lacks spacing as well, and a text with a role keeps
    // spacing but loses resizing and the list menu.
    const struct {
        const char* what;
        QList<BoardNode> nodes;
        QStringList tail;
    } cases[] = {
        {"a text node", {makeNode(uid(1), NodeKind::text)},
         {QStringLiteral("サイズ変更"), QStringLiteral("間隔"), QStringLiteral("文字の色"), listName}},
        {"notes only", {makeNode(uid(1), NodeKind::note), makeNode(uid(2), NodeKind::note)},
         {QStringLiteral("間隔"), QStringLiteral("文字の色"), listName}},
        {"a table alone", {makeNode(uid(1), NodeKind::table)}, {QStringLiteral("文字の色"), listName}},
        {"a part text of a composite", {with(makeNode(uid(1), NodeKind::text), {{"role", QStringLiteral("title")}})},
         {QStringLiteral("間隔"), QStringLiteral("文字の色")}},
    };
    for (const auto& c : cases) {
        select(c.nodes);
        // The row is held by the unique_ptr, so each case's widgets are gone before the next
        // selection is made.
        std::unique_ptr<QWidget> row(TextStyle::row(shown(), Popover::Edge::bottom));
        EXPECT_EQ(names(row.get()), head + c.tail) << c.what;
    }
}

TEST_F(TextStyleRowTest, AlignmentMenuMarksOnlyAnAlignmentAllShare)
{
    const QString left = QStringLiteral("左に揃える");
    const QString center = QStringLiteral("中央に揃える");
    // Symbol and marks follow separate rules. A left and a centred text mark nothing, yet the
    // symbol is still the left one; justify has no mark either, while a value of the wrong type
    // counts as unset and marks left. The vertical section comes with shapes and with texts sized
    // as a box.
    const struct {
        const char* what;
        QList<BoardNode> nodes;
        const char* symbol;
        QStringList marked;
        bool vertical;
    } cases[] = {
        {"left and centred texts",
         {makeNode(uid(1), NodeKind::text), with(makeNode(uid(2), NodeKind::text), {{"align", QStringLiteral("center")}})},
         "text.alignleft", {}, false},
        {"justify", {with(makeNode(uid(1), NodeKind::text), {{"align", QStringLiteral("justify")}})}, "text.alignleft", {}, false},
        {"a number for an alignment", {with(makeNode(uid(1), NodeKind::text), {{"align", 3.0}})}, "text.alignleft", {left}, false},
        {"a bare shape", {makeNode(uid(1), NodeKind::shape)}, "text.aligncenter", {center, QStringLiteral("中央")}, true},
        {"a fixed-width text", {with(makeNode(uid(1), NodeKind::text), {{"sizing", QStringLiteral("fixed")}})},
         "text.alignleft", {left}, false},
        {"a box text at the bottom",
         {with(makeNode(uid(1), NodeKind::text),
               {{"sizing", QStringLiteral("box")}, {"valign", QStringLiteral("bottom")}, {"align", QStringLiteral("right")}})},
         "text.alignright", {QStringLiteral("右に揃える"), QStringLiteral("下に寄せる")}, true},
        {"a box text and a shape, both defaults",
         {with(makeNode(uid(1), NodeKind::text), {{"sizing", QStringLiteral("box")}}), makeNode(uid(2), NodeKind::shape)},
         "text.alignleft", {}, true},
    };
    for (const auto& c : cases) {
        select(c.nodes);
        // Fetched again after each select(), since the list describes the selection at the time of
        // the call.
        const QList<BoardNode> nodes = TextStyle::nodes(shown());
        EXPECT_EQ(TextStyle::alignmentSymbol(nodes), QString::fromLatin1(c.symbol)) << c.what;
        const QList<PopUpItem> items = TextStyle::alignmentItems(shown(), nodes);
        EXPECT_EQ(marked(items), c.marked) << c.what;
        // The heading 縦 stands for the whole vertical section, so its presence alone tells whether
        // vertical alignment is offered.
        EXPECT_EQ(titles(items).contains(QStringLiteral("縦")), c.vertical) << c.what;
        EXPECT_EQ(titles(items).first(), QStringLiteral("横")) << c.what;
    }

    // The entries act on the selection.
    select({makeNode(uid(1), NodeKind::shape)});
    // Both entries come from this one list, so the second runs after the first has already changed
    // the board. Checking align and valign together shows that neither write undoes the other.
    const QList<PopUpItem> items = TextStyle::alignmentItems(shown(), TextStyle::nodes(shown()));
    run(items, QStringLiteral("右に揃える"));
    run(items, QStringLiteral("下に寄せる"));
    EXPECT_EQ(prop(1, "align")->string(), QStringLiteral("right"));
    EXPECT_EQ(prop(1, "valign")->string(), QStringLiteral("bottom"));
}

TEST_F(TextStyleRowTest, TogglesReadOnlyBooleansAndStringsEveryNodeShares)
{
    // A toggle is on only if each selected node has the value in the expected type: the boolean
    // true for italic, the string "strong" for emphasis. The string "true" and the boolean true
    // under emphasis therefore both leave their toggles off.
    const struct {
        const char* what;
        QList<BoardNode> nodes;
        bool italicOn;
        bool boldOn;
    } cases[] = {
        {"one italic of two",
         {with(makeNode(uid(1), NodeKind::text), {{"italic", true}}), makeNode(uid(2), NodeKind::text)}, false, false},
        {"italic as a string", {with(makeNode(uid(1), NodeKind::text), {{"italic", QStringLiteral("true")}})}, false, false},
        {"both italic and strong",
         {with(makeNode(uid(1), NodeKind::text), {{"italic", true}, {"emphasis", QStringLiteral("strong")}}),
          with(makeNode(uid(2), NodeKind::text), {{"italic", true}, {"emphasis", QStringLiteral("strong")}})},
         true, true},
        {"strong as a boolean", {with(makeNode(uid(1), NodeKind::text), {{"emphasis", true}})}, false, false},
    };
    for (const auto& c : cases) {
        select(c.nodes);
        std::unique_ptr<QWidget> row(TextStyle::row(shown(), Popover::Edge::bottom));
        const QList<Button*> buttons = row->findChildren<Button*>();
        // Finds a button by its hover name and gives null if there is none, which is why both
        // lookups are asserted before their colours are read.
        const auto named = [&](const QString& name) -> Button* {
            for (Button* b : buttons) {
                if (HoverName::of(b) && HoverName::of(b)->name() == name)
                    return b;
            }
            return nullptr;
        };
        ASSERT_TRUE(named(italic) && named(bold)) << c.what;
        // The on state is read from the label colour: Theme::text() means on, and another colour
        // means off.
        EXPECT_EQ(named(italic)->labelColor() == Theme::text(), c.italicOn) << c.what;
        EXPECT_EQ(named(bold)->labelColor() == Theme::text(), c.boldOn) << c.what;
    }

    // Pressing the italic toggle over a mixed pair puts italic on both.
    select({with(makeNode(uid(1), NodeKind::text), {{"italic", true}}), makeNode(uid(2), NodeKind::text)});
    std::unique_ptr<QWidget> row(TextStyle::row(shown(), Popover::Edge::bottom));
    for (Button* b : row->findChildren<Button*>()) {
        if (HoverName::of(b) && HoverName::of(b)->name() == italic)
            b->click();
    }
    EXPECT_TRUE(prop(1, "italic")->boolean());
    // Node 2 started without the property, so its presence is asserted before the value is read
    // through the pointer.
    ASSERT_TRUE(prop(2, "italic"));
    EXPECT_TRUE(prop(2, "italic")->boolean());
}

TEST_F(TextStyleRowTest, SizingAndListMenusFollowTheirSets)
{
    // One text has no sizing and the other is a box, so no entry may be marked, though the button
    // still needs a symbol to show.
    select({makeNode(uid(1), NodeKind::text), with(makeNode(uid(2), NodeKind::text), {{"sizing", QStringLiteral("box")}})});
    const QList<BoardNode> plain = shown().selectedPlainTexts();
    EXPECT_EQ(TextStyle::sizingSymbol(plain), QStringLiteral("arrow.up.and.down"));
    EXPECT_TRUE(marked(TextStyle::sizingItems(shown(), plain)).isEmpty());
    select({with(makeNode(uid(1), NodeKind::text), {{"sizing", QStringLiteral("box")}})});
    EXPECT_EQ(TextStyle::sizingSymbol(shown().selectedPlainTexts()), QStringLiteral("square.dashed"));
    const QList<PopUpItem> sizing = TextStyle::sizingItems(shown(), shown().selectedPlainTexts());
    EXPECT_EQ(marked(sizing), QStringList{QStringLiteral("固定サイズ")});
    // Going back to automatic width writes the string "auto"; the property isn't simply removed.
    run(sizing, QStringLiteral("幅の自動調整"));
    EXPECT_EQ(prop(1, "sizing")->string(), QStringLiteral("auto"));

    // For a bullet beside a plain text the symbol is the bullet in the full text colour, while no
    // entry is marked. When all count as plain, the symbol turns to the secondary colour and ふつうの文
    // is marked, also for a style the menu doesn't know, such as "roman".
    const struct {
        const char* what;
        QList<BoardNode> nodes;
        const char* symbol;
        bool secondary;
        QStringList marked;
    } lists[] = {
        {"bullet and plain",
         {with(makeNode(uid(1), NodeKind::text), {{"list", QStringLiteral("bullet")}}), makeNode(uid(2), NodeKind::text)},
         "list.bullet", false, {}},
        {"plain", {makeNode(uid(1), NodeKind::note)}, "text.alignleft", true, {QStringLiteral("ふつうの文")}},
        {"an unknown style counts as plain", {with(makeNode(uid(1), NodeKind::text), {{"list", QStringLiteral("roman")}})},
         "text.alignleft", true, {QStringLiteral("ふつうの文")}},
        {"numbered", {with(makeNode(uid(1), NodeKind::text), {{"list", QStringLiteral("number")}})}, "list.number", false,
         {QStringLiteral("番号付き")}},
    };
    for (const auto& c : lists) {
        select(c.nodes);
        const QList<BoardNode> nodes = TextStyle::nodes(shown());
        EXPECT_EQ(TextStyle::listSymbol(nodes), QString::fromLatin1(c.symbol)) << c.what;
        EXPECT_EQ(TextStyle::listColor(nodes), c.secondary ? Theme::text2() : Theme::text()) << c.what;
        const QList<PopUpItem> items = TextStyle::listItems(shown(), nodes);
        EXPECT_EQ(titles(items), (QStringList{QStringLiteral("ふつうの文"), QStringLiteral("箇条書き"), QStringLiteral("番号付き")}));
        EXPECT_EQ(marked(items), c.marked) << c.what;
    }
    select({makeNode(uid(1), NodeKind::text)});
    run(TextStyle::listItems(shown(), TextStyle::nodes(shown())), QStringLiteral("番号付き"));
    EXPECT_EQ(prop(1, "list")->string(), QStringLiteral("number"));
}

TEST_F(TextStyleRowTest, ColourAndFamilyAreCurrentOnlyWhenShared)
{
    // An empty optional means that the nodes differ, which is not the same as "default", the
    // answer when no usable colour is set. In the mixed case red and serif meet an unset text that
    // counts as default and sans, so both answers are empty. The number 12.0 is read as no colour.
    const struct {
        const char* what;
        QList<BoardNode> nodes;
        std::optional<QString> color;
        std::optional<BoardFont> family;
    } cases[] = {
        {"a bare text", {makeNode(uid(1), NodeKind::text)}, QStringLiteral("default"), BoardFont::sans},
        {"a note reads textColor, not color",
         {with(makeNode(uid(1), NodeKind::note), {{"color", QStringLiteral("green")}, {"textColor", QStringLiteral("red")}})},
         QStringLiteral("red"), BoardFont::sans},
        {"a text reads color",
         {with(makeNode(uid(1), NodeKind::text), {{"color", QStringLiteral("#1A334D")}, {"font", QStringLiteral("mono")}})},
         QStringLiteral("#1A334D"), BoardFont::mono},
        {"mixed",
         {with(makeNode(uid(1), NodeKind::text), {{"color", QStringLiteral("red")}, {"font", QStringLiteral("serif")}}),
          makeNode(uid(2), NodeKind::text)},
         std::nullopt, std::nullopt},
        {"a colour of another type", {with(makeNode(uid(1), NodeKind::text), {{"color", 12.0}})}, QStringLiteral("default"),
         BoardFont::sans},
    };
    for (const auto& c : cases) {
        select(c.nodes);
        const QList<BoardNode> nodes = TextStyle::nodes(shown());
        EXPECT_EQ(TextStyle::currentColor(nodes), c.color) << c.what;
        EXPECT_EQ(TextStyle::currentFamily(nodes), c.family) << c.what;
    }
}

TEST_F(TextStyleRowTest, ANoteGetsTheShelfWhosePopoverStaysCurrent)
{
    makeView();
    select({makeNode(uid(1), NodeKind::note)});
    SelectionBar bar(shown(), model->seams());
    // For a note the bar holds only the shelf button; the row itself appears inside the popover
    // that the button opens.
    EXPECT_FALSE(bar.findChild<QWidget*>(QStringLiteral("textRow")));
    auto* shelf = bar.findChild<Button*>(QStringLiteral("textShelf"));
    ASSERT_TRUE(shelf);
    EXPECT_EQ(HoverName::of(shelf)->name(), QStringLiteral("文字（字体・大きさ・太さ・揃え・色）"));
    bar.show();

    shelf->click();
    auto* popover = shelf->findChild<Popover*>();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    auto* row = popover->findChild<QWidget*>(QStringLiteral("textRow"));
    ASSERT_TRUE(row);
    // Takes the row as an argument because the test searches twice, once in the row first opened
    // and once in the row found after the change.
    const auto boldOf = [](QWidget* r) -> Button* {
        for (Button* b : r->findChildren<Button*>()) {
            if (HoverName::of(b) && HoverName::of(b)->name() == bold)
                return b;
        }
        return nullptr;
    };
    ASSERT_TRUE(boldOf(row));
    boldOf(row)->click();
    EXPECT_EQ(prop(1, "emphasis")->string(), QStringLiteral("strong"));
    // The row shows the change once the turn is over, while the popover stays open.
    QCoreApplication::processEvents();
    // Looked up again by name, because the earlier pointer may belong to a row that has been
    // replaced during event processing.
    row = popover->findChild<QWidget*>(QStringLiteral("textRow"));
    ASSERT_TRUE(row && boldOf(row));
    EXPECT_EQ(boldOf(row)->labelColor(), Theme::text());
    EXPECT_TRUE(popover->isVisible());

    // The button closes it again.
    shelf->click();
    // A widget released with deleteLater() stays among its parent's children until its
    // DeferredDelete event is delivered. Sending those events here lets the search below tell a
    // closed popover from an open one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shelf->findChild<Popover*>());
}

} // namespace text_style_row_tests
