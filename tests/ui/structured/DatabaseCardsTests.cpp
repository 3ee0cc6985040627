// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseCardPainter.h"
#include "ui/structured/DatabaseCards.h"
#include "ui/structured/DatabaseTextCell.h"

#include "models/board/NodeState.h"
#include "ui/nodes/NodeView.h"
#include "ui/nodes/RenderContext.h"

#include "models/board/BoardModelTestSupport.h"
#include "ui/UiTestSupport.h"

#include "domain/core/Uuid.h"
#include "services/localization/UIText.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>

#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace database_cards_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// A board holding one database card, node 1, placed at the origin at 760 by 420, so card
// coordinates and board coordinates are the same numbers. `db` is a copy taken at construction:
// its ids stay good for lookups, but titles and values changed later must be read through `model`.
struct Scene {
    BoardDatabase db;
    QString state, todo, doing;
    std::unique_ptr<BoardModel> model;

    explicit Scene(int records = 3, JSONObject props = {})
    {
        DatabaseField status = DatabaseField::create(QStringLiteral("状態"), DatabaseField::Kind::select,
                                                     {DatabaseOption::create(QStringLiteral("未着手")),
                                                      DatabaseOption::create(QStringLiteral("完了"))});
        state = status.id;
        todo = status.options[0].id;
        doing = status.options[1].id;
        QList<DatabaseRecord> list;
        // Even records get the first option and odd ones the second. The default three are 項目0 in
        // 未着手, 項目1 in 完了 and 項目2 in 未着手.
        for (int i = 0; i < records; ++i)
            list.append(DatabaseRecord::create(QStringLiteral("項目%1").arg(i), {{state, i % 2 ? doing : todo}}));
        db = BoardDatabase::create(QStringLiteral("タスク"), person, {status}, list);
        // A `database_id` given by the caller wins, which lets a test point the card at a database
        // the board does not hold.
        if (!props.contains(u"database_id"))
            props.insert("database_id", uuidString(db.id));
        Board b = board({node(1, NodeKind::database, std::nullopt, {0, 0, 760, 420}, props)});
        b.databases.append(db);
        model = makeModel(b);
    }
};

// Lays the card out and paints it straight onto a white image, without the canvas or the node
// view. Layout and painter get the same `state`, since an error or an open editor in it changes
// what is drawn.
QImage picture(const Scene& s, const DatabaseCardState& state, bool locked = false)
{
    const BoardNode& n = *s.model->board().node(id(1));
    const DatabaseCardLayout l = DatabaseCardLayout::make(s.model->board(), n, state, {760, 420}, locked);
    QImage image(760, 420, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DatabaseCardPainter::paint(painter, l, s.model->board().database(s.db.id), state, false);
    return image;
}

// One pixel within a distance of 40 is enough, as thin glyphs are mostly blended edges.
// `QRect::bottom()` and `right()` are the last row and column inside the rectangle, so the
// inclusive loops cover exactly `area`.
bool hasColor(const QImage& image, const QRect& area, const QColor& color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test::distance(test::pixel(image, x, y), color) < 40)
                return true;
    return false;
}

} // namespace

TEST(DatabaseCards, PicturesOfBothViewsTheLockAndTheBanner)
{
    const QColor card = Theme::resolve(Theme::card(), false);
    const QColor waiting = Theme::resolve(Theme::waiting(), false);
    const QColor text = Theme::resolve(Theme::text(), false);
    {
        Scene s;
        const QImage table = picture(s, {});
        EXPECT_LT(test::distance(test::pixel(table, 380, 200), card), 12);
        // Row titles draw in the text colour inside the title column.
        EXPECT_TRUE(hasColor(table, QRect(14, 28 + 48 + 1 + 40 + 32, 200, 40), text));
        // No banner without an error.
        EXPECT_FALSE(hasColor(table, QRect(10, 28 + 48 + 1 + 40, 740, 36), waiting));

        DatabaseCardState failed;
        failed.error = QStringLiteral("DBの名前を入力してください");
        const QImage banner = picture(s, failed);
        // The same strip, y 117 to 152, that was checked to be free of this colour without an
        // error, so the colour can only come from the banner.
        EXPECT_TRUE(hasColor(banner, QRect(10, 28 + 48 + 1 + 40, 740, 36), waiting));

        const QImage locked = picture(s, {}, true);
        // Just the bottom 28 pixel rows, 392 to 419, are compared, so a difference elsewhere on
        // the card cannot satisfy the check.
        EXPECT_NE(locked.copy(0, 392, 760, 28), table.copy(0, 392, 760, 28)); // the footer shows the lock
    }
    {
        Scene s(3, JSONObject{{"view", "lanes"}, {"row_field", QString()}});
        const QImage lanes = picture(s, {});
        Scene t;
        // Both scenes hold the same titles and options and differ only in their view properties,
        // so the pictures differ because of the view.
        EXPECT_NE(lanes, picture(t, {}));
    }
    {
        // The scene's own database has another id, so this card refers to nothing on the board and
        // must paint its notice in the middle instead of rows.
        Scene s(3, JSONObject{{"database_id", uuidString(id(80))}});
        const QImage missing = picture(s, {});
        EXPECT_TRUE(hasColor(missing, QRect(200, 200, 360, 80), Theme::resolve(Theme::text2(), false)));
    }
}

TEST(DatabaseCards, APartRepaintedUnderAnEditorMatchesTheWholeCard)
{
    // The canvas repaints only the editor's rectangle after a keystroke: what it draws there
    // is the card's own part, not the card laid out anew on that part.
    Scene s;
    const NodeState& state = *s.model->state(id(1));
    // Paints through `NodeView` as the canvas does, with `visible` given twice: as the painter's
    // clip and as the context's hint of what needs drawing. The hint may save work but must not
    // move anything. The image is 40 larger than the card each way.
    const auto draw = [&](const Rect& visible) {
        QImage image(800, 460, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setClipRect(QRectF(visible.minX(), visible.minY(), visible.width(), visible.height()));
        RenderContext context;
        context.visible = visible;
        context.board = s.model.get();
        NodeView::paint(painter, state, context);
        return image;
    };
    const QImage whole = draw(Rect(0, 0, 800, 460));
    // A value cell of the second row, and a strip across the rows near the bottom.
    for (const Rect& part : {Rect(474, 240, 180, 40), Rect(20, 300, 700, 24)}) {
        const QImage drawn = draw(part);
        int differing = 0;
        // Only pixels inside `part` are compared, because the partial image stays white everywhere
        // else.
        for (int y = int(part.minY()); y < int(part.maxY()); ++y)
            for (int x = int(part.minX()); x < int(part.maxX()); ++x)
                differing += test::distance(test::pixel(drawn, x, y), test::pixel(whole, x, y)) > 24 ? 1 : 0;
        // A few pixels may differ through antialiasing at the clip's edge: 4 of the 7200 in the
        // first part. A layout shifted to fit the part would change far more.
        EXPECT_LE(differing, 4) << part.minX() << "," << part.minY();
    }
}

// Under an English interface the card's built-in group names, its refusals and its control
// labels read in English, and the labels show whole.
TEST(DatabaseCards, AnEnglishInterfaceShowsGroupsRefusalsAndWholeLabels)
{
    // The installed language outlives the test, and other tests expect Japanese text. A destructor
    // puts it back even when a failed ASSERT returns early.
    struct JapaneseAfter {
        ~JapaneseAfter() { UIText::install(QStringLiteral("ja")); }
    } restore;
    // Must run before the switch to English, since button widths follow the labels of the language
    // installed at layout time. The scene is gone when the lambda returns, so only plain sizes are
    // read from this layout later.
    const DatabaseCardLayout japanese = [] {
        Scene s;
        return DatabaseCardLayout::make(s.model->board(), *s.model->board().node(id(1)), {}, {760, 420}, false);
    }();
    ASSERT_TRUE(UIText::install(QStringLiteral("en")));
    {
        Scene s(3, JSONObject{{"view", "lanes"}, {"row_field", QString()}});
        const DatabaseCardLayout l =
            DatabaseCardLayout::make(s.model->board(), *s.model->board().node(id(1)), {}, {760, 420}, false);
        ASSERT_FALSE(l.columnGroups.isEmpty());
        EXPECT_EQ(l.columnGroups.first().name, QStringLiteral("All"));
        // The built-in group comes ahead of the groups made from the field's options, so `first()`
        // is the one whose name is translated.
        EXPECT_EQ(s.db.groups(s.state).first().name, QStringLiteral("Uncategorized"));
    }
    Scene s;
    const DatabaseCardLayout l = DatabaseCardLayout::make(s.model->board(), *s.model->board().node(id(1)), {}, {760, 420}, false);
    // The glyph, then "Properties" whole; the button keeps clear of "Add" and of the card's edge.
    const double label = QFontMetricsF(Theme::font(12)).horizontalAdvance(QStringLiteral("Properties"));
    // 18 is the room the glyph takes before the label. The label is measured with the card's own
    // font, so the check holds whatever font the platform supplies.
    EXPECT_GE(l.fieldsButton.size.width, 18 + label);
    // At least 12 must stay free between the two buttons; the 0.01 absorbs floating point
    // rounding.
    EXPECT_LE(l.fieldsButton.origin.x + l.fieldsButton.size.width + 12, l.addButton.origin.x + 0.01);
    EXPECT_LE(l.addButton.origin.x + l.addButton.size.width, 760);
    EXPECT_GE(l.addButton.size.width, 18 + QFontMetricsF(Theme::font(12)).horizontalAdvance(QStringLiteral("Add")));
    // Japanese keeps its sizes.
    EXPECT_EQ(japanese.fieldsButton.size.width, 56);
    EXPECT_EQ(japanese.addButton.size.width, 56);
    BoardDatabase broken = s.db;
    // Appending a copy of the first field repeats its id, which is what `validate()` must refuse.
    broken.fields.append(broken.fields[0]);
    const auto refused = broken.validate();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), QStringLiteral("Two items or properties share an ID"));
    // Starts again from the intact copy, so the empty name is the only thing wrong and the message
    // cannot come from the repeated id.
    broken = s.db;
    broken.name.clear();
    EXPECT_EQ(broken.validate().error().message(), QStringLiteral("Enter a name for the database"));
}

TEST(DatabaseCards, WheelScrollsWithinTheContentAndStatesGoWithTheirNodes)
{
    // 200 rows of 40 make 8000 of content, far taller than the card, so there is room to scroll.
    Scene s(200);
    DatabaseCards& cards = DatabaseCards::of(*s.model);
    EXPECT_EQ(&DatabaseCards::of(*s.model), &cards);
    // A negative delta moves down the content: 0 - (-120) = 120. The +1000 that follows would give
    // -880 and is held at 0, and -1e9 is held at `maxScroll()`.
    EXPECT_TRUE(cards.wheel(Point{300, 200}, Point{0, -120}, false));
    EXPECT_EQ(cards.state(id(1)).scroll, (Point{0, 120}));
    EXPECT_TRUE(cards.wheel(Point{300, 200}, Point{0, 1000}, false));
    EXPECT_EQ(cards.state(id(1)).scroll, (Point{0, 0}));
    EXPECT_TRUE(cards.wheel(Point{300, 200}, Point{0, -1e9}, false));
    const std::optional<DatabaseCardLayout> l = cards.layout(id(1));
    ASSERT_TRUE(l);
    EXPECT_EQ(cards.state(id(1)).scroll.y, l->maxScroll().y);
    // Sideways: the table is no wider than the card, so nothing moves.
    EXPECT_TRUE(cards.wheel(Point{300, 200}, Point{0, -50}, true));
    EXPECT_EQ(cards.state(id(1)).scroll.x, 0);
    // The result tells whether a card took the wheel, not whether anything moved: the sideways
    // turn above returned true with no movement, while x 900 lies beyond the card's right edge at
    // 760.
    EXPECT_FALSE(cards.wheel(Point{900, 200}, Point{0, -50}, false));

    ASSERT_FALSE(s.model->act({BoardCommand::delete_({id(1)})}, QStringLiteral("消す")));
    EXPECT_FALSE(cards.hasState(id(1)));
}

// The view menu of a card whose database is locked (a view of it pinned) still lists
// "この表示をボードから外す", dimmed, and choosing it removes nothing.
TEST(DatabaseCards, ALockedViewMenuShowsItsRemoveEntryDisabled)
{
    // Each pass builds its own scene, because the unpinned pass really deletes the node.
    for (const bool pinned : {false, true}) {
        SCOPED_TRACE(pinned);
        Scene s;
        if (pinned) {
            ASSERT_FALSE(s.model->act({BoardCommand::pin({id(1)}, true)}, QStringLiteral("固定")));
        }
        DatabaseCards& cards = DatabaseCards::of(*s.model);
        // Only the kind is filled in; the menu is asked for directly, so no pointer position has
        // to be found.
        DatabaseCardLayout::Hit hit;
        hit.kind = DatabaseCardLayout::Hit::Kind::viewMenu;
        const QList<PopUpItem> items = cards.menuItems(id(1), hit);
        const auto remove = std::find_if(items.cbegin(), items.cend(), [](const PopUpItem& item) {
            return item.title == UIText::l(QStringLiteral("この表示をボードから外す"));
        });
        ASSERT_NE(remove, items.cend());
        EXPECT_EQ(remove->disabled, pinned);
        QMenu* menu = PopUpMenu::build(items);
        const QList<QAction*> actions = menu->actions();
        // The menu is built but not shown. Its action is found by the title of the item it came
        // from, which ties the dimming in the list to the dimming in the real menu.
        const auto shown = std::find_if(actions.cbegin(), actions.cend(), [&](const QAction* a) { return a->text() == remove->title; });
        ASSERT_NE(shown, actions.cend());
        EXPECT_EQ((*shown)->isEnabled(), !pinned);
        (*shown)->trigger();
        // Qt ignores `trigger()` on a disabled action, so the node survives exactly when it is
        // pinned.
        EXPECT_EQ(s.model->board().node(id(1)) != nullptr, pinned) << "a disabled entry removes nothing";
    }
}

// The painted view menu and a lane card's handle name themselves where the pointer rests.
TEST(DatabaseCards, TheViewMenuAndALaneHandleNameThemselves)
{
    Scene s(3, JSONObject{{"view", "lanes"}, {"row_field", QString()}});
    DatabaseCards& cards = DatabaseCards::of(*s.model);
    const std::optional<DatabaseCardLayout> l = cards.layout(id(1));
    ASSERT_TRUE(l);
    const Point menu = l->viewMenu.center();
    EXPECT_EQ(cards.helpAt(menu), std::optional<QString>(QStringLiteral("データベースの操作")));
    std::optional<Point> handle;
    // The handle's place depends on the lanes layout, so a grid of 2 unit steps is searched until
    // `hit` reports one. Testing `!handle` in both loops stops at the first match.
    for (double y = 0; y < 420 && !handle; y += 2)
        for (double x = 0; x < 760 && !handle; x += 2)
            if (l->hit({x, y}, s.model->board().database(s.db.id)).kind == DatabaseCardLayout::Hit::Kind::laneHandle)
                handle = Point{x, y};
    ASSERT_TRUE(handle) << "the lanes show a card with its handle";
    EXPECT_EQ(cards.helpAt(*handle), std::optional<QString>(QStringLiteral("別のマスへドラッグして分類を変更")));
    // Two units in from the scrolling area's lower right corner there is nothing to name, and the
    // answer is no text at all, not an empty one.
    EXPECT_EQ(cards.helpAt({l->scrollArea.maxX() - 2, l->scrollArea.maxY() - 2}), std::nullopt);
}

TEST(DatabaseCards, APressOpensOneEditorWhoseReturnCommitsOnce)
{
    Scene s;
    QWidget canvas;
    canvas.resize(800, 500);
    canvas.show();
    // Qt gives keyboard focus only within the active window, and the focus checks below depend on
    // it.
    QApplication::setActiveWindow(&canvas);
    DatabaseCards& cards = DatabaseCards::of(*s.model);
    const DatabaseCardLayout l = *cards.layout(id(1));
    // The first row's title cell.
    const Point title{20, l.scrollArea.origin.y + 32 + 10};
    cards.press(&canvas, title);
    DatabaseTextCell* cell = cards.editor();
    ASSERT_TRUE(cell);
    QApplication::processEvents();
    EXPECT_EQ(cell->draft(), QStringLiteral("項目0"));
    EXPECT_TRUE(s.model->databaseFocused());
    // The key is added after the existing text, giving 項目0!, so the editor opens with its cursor
    // at the end and nothing selected.
    QTest::keyClicks(cell, QStringLiteral("!"));
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_EQ(s.model->board().database(s.db.id)->records[0].title, QStringLiteral("項目0!"));
    // Return must leave a single step, although the cell also closes and loses focus, which could
    // otherwise commit the same text again.
    EXPECT_EQ(s.model->activities().size(), 1);

    // Another press closes it without a second edit and opens the next.
    cards.press(&canvas, Point{20, l.scrollArea.origin.y + 32 + 40 + 10});
    QApplication::processEvents();
    ASSERT_TRUE(cards.editor());
    EXPECT_EQ(cards.editor()->draft(), QStringLiteral("項目1"));
    EXPECT_EQ(s.model->activities().size(), 1);

    // An agent renames the record being edited: Return refuses with the stale text.
    QTest::keyClicks(cards.editor(), QStringLiteral("?"));
    // The cell was opened on 項目1 and the board now says 外. Return must therefore drop the typed
    // 項目1? and report it, instead of writing over the agent's title.
    ASSERT_TRUE(s.model->apply({BoardCommand::editDatabase(s.db.id, {DatabaseEdit::updateRecord(s.db.records[1].id, QStringLiteral("外"), {})})},
                               otherAgent)
                    .hasValue());
    QTest::keyClick(cards.editor(), Qt::Key_Return);
    EXPECT_EQ(s.model->board().database(s.db.id)->records[1].title, QStringLiteral("外"));
    EXPECT_EQ(cards.state(id(1)).error, QStringLiteral("この項目は更新されています。確認してから再編集してください"));
}

TEST(DatabaseCards, AnEditEndsWithItsEditorAndABoardReadAgainMeetsTheStaleCheck)
{
    Scene s;
    QWidget canvas;
    canvas.resize(800, 500);
    canvas.show();
    QApplication::setActiveWindow(&canvas);
    DatabaseCards& cards = DatabaseCards::of(*s.model);
    const DatabaseCardLayout l = *cards.layout(id(1));
    const Point title{20, l.scrollArea.origin.y + 32 + 10};

    // While the editor is open the card leaves the cell's text to it; Return and Escape take
    // the editor away and the card paints the cell again.
    const QColor text = Theme::resolve(Theme::text(), false);
    const QRect titleCell(14, 28 + 48 + 1 + 40 + 32, 200, 40);
    EXPECT_TRUE(hasColor(picture(s, cards.state(id(1))), titleCell, text));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        cards.press(&canvas, title);
        // A `QPointer` turns null when its widget is destroyed, so the test can tell an editor
        // that is merely let go from one that is really deleted.
        QPointer<DatabaseTextCell> cell = cards.editor();
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cards.state(id(1)).edits(s.db.records[0].id));
        EXPECT_FALSE(hasColor(picture(s, cards.state(id(1))), titleCell, text));
        QTest::keyClick(cell, key);
        QApplication::processEvents();
        EXPECT_FALSE(cards.editor());
        EXPECT_FALSE(cards.state(id(1)).editing);
        EXPECT_TRUE(hasColor(picture(s, cards.state(id(1))), titleCell, text));
        // `processEvents()` does not carry out `deleteLater()` here, outside a running event loop,
        // so the deferred deletions are sent explicitly before the pointer is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(cell);
    }
    // Return on unchanged text and Escape both end the edit without recording a step.
    EXPECT_TRUE(s.model->activities().isEmpty());

    // The file rewritten by another program: the board comes back as a new model whose title
    // moved on, while the person types in the old one's cell.
    cards.editState(id(1)).filter = QStringLiteral("項目");
    cards.press(&canvas, title);
    ASSERT_TRUE(cards.editor());
    QTest::keyClicks(cards.editor(), QStringLiteral("!"));
    // A copy of the board still holds 項目0, since the typed "!" lives only in the open cell.
    // Changing the copy leaves the old model as it was.
    Board outside = s.model->board();
    outside.databases[0].records[0].title = QStringLiteral("外");
    auto reread = makeModel(outside);
    // `carry` needs both models alive, so it runs before the old one is reset. Destroying the old
    // model and flushing deletions then proves that the filter, the draft and the focus no longer
    // lean on it.
    DatabaseCards::carry(*s.model, *reread);
    s.model.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DatabaseCards& next = DatabaseCards::of(*reread);
    EXPECT_EQ(next.state(id(1)).filter, QStringLiteral("項目"));
    ASSERT_TRUE(next.editor());
    EXPECT_EQ(next.editor()->draft(), QStringLiteral("項目0!"));
    EXPECT_TRUE(reread->databaseFocused());
    // The carried cell still remembers being opened on 項目0 while the new board says 外, so the
    // commit is refused just as it is for an agent's edit.
    QTest::keyClick(next.editor(), Qt::Key_Return);
    EXPECT_EQ(reread->board().database(s.db.id)->records[0].title, QStringLiteral("外"));
    EXPECT_TRUE(reread->activities().isEmpty());
    EXPECT_EQ(next.state(id(1)).error, QStringLiteral("この項目は更新されています。確認してから再編集してください"));
    QApplication::processEvents();
    EXPECT_FALSE(next.editor());
    EXPECT_FALSE(reread->databaseFocused());

    // Another board shown instead takes nothing over: the cell saves into its own board while
    // that is whole, and goes. (The filter would hide the renamed record.)
    next.editState(id(1)).filter.clear();
    // The layout is asked for again, because `l` was made for the earlier model and state.
    next.press(&canvas, Point{20, next.layout(id(1))->scrollArea.origin.y + 32 + 10});
    ASSERT_TRUE(next.editor());
    QTest::keyClicks(next.editor(), QStringLiteral("?"));
    EXPECT_EQ(next.editor()->draft(), QStringLiteral("外?"));
    EXPECT_EQ(next.editor()->original(), QStringLiteral("外"));
    Board other = reread->board();
    // Only the board's id changes. That alone makes `carry` finish the edit in its own board
    // instead of handing the cell over.
    other.id = id(70);
    auto elsewhere = makeModel(other);
    DatabaseCards::carry(*reread, *elsewhere);
    EXPECT_FALSE(next.editor());
    EXPECT_EQ(next.state(id(1)).error, std::nullopt);
    EXPECT_EQ(reread->board().database(s.db.id)->records[0].title, QStringLiteral("外?"));
    // `of` returns a reference and so cannot answer "none"; `find` shows that `carry` set up
    // nothing for the other board.
    EXPECT_FALSE(DatabaseCards::find(elsewhere.get()));

    // A host whose model is going commits nothing from a cell still open.
    next.press(&canvas, Point{20, next.layout(id(1))->scrollArea.origin.y + 32 + 10});
    ASSERT_TRUE(next.editor());
    QTest::keyClicks(next.editor(), QStringLiteral("!"));
    const qsizetype steps = reread->activities().size();
    // The host is deleted on its own while the model lives on, so the board can still be read
    // afterwards. `next` is dangling from here; only `reread` may be used.
    delete &next;
    EXPECT_EQ(reread->activities().size(), steps);
    EXPECT_EQ(reread->board().database(s.db.id)->records[0].title, QStringLiteral("外?"));
}

TEST(DatabaseCards, AHandleCarriedToAnotherViewMovesTheRecordButNotIntoAnotherDatabase)
{
    Scene s(1, JSONObject{{"view", "lanes"}});
    // A second view of the same data below the first, and a card of another database beside it.
    const BoardDatabase other = BoardDatabase::create(QStringLiteral("別"), person, s.db.fields, {});
    Board b = s.model->board();
    b.databases.append(other);
    b.nodes.append(node(2, NodeKind::database, std::nullopt, {0, 600, 760, 420},
                        JSONObject{{"database_id", uuidString(s.db.id)}, {"view", "lanes"}, {"row_field", s.state}}));
    b.nodes.append(node(3, NodeKind::database, std::nullopt, {900, 600, 760, 420},
                        JSONObject{{"database_id", uuidString(other.id)}, {"view", "lanes"}, {"row_field", s.state}}));
    auto model = makeModel(b);
    DatabaseCards& cards = DatabaseCards::of(*model);
    const DatabaseCardLayout first = *cards.layout(id(1));
    ASSERT_EQ(first.cells.size(), 1);
    ASSERT_EQ(first.cells[0].cards.size(), 1);
    const Rect card = first.cells[0].cards[0].rect;
    // Card rectangles are relative to the scrolling area, so its origin is added. This view sits
    // at the board's origin, so the sum is already a board point.
    const Point handle{card.origin.x + 20 + first.scrollArea.origin.x, card.origin.y + 22 + first.scrollArea.origin.y};
    // The rows of the lower cards: "未分類", "未着手", then "完了" below the fold; a point inside a
    // cell of a row.
    const auto cellOf = [&](const QUuid& nodeID, qsizetype row, Point origin) {
        const DatabaseCardLayout l = *cards.layout(nodeID);
        const Rect r = l.cells[row].rect;
        return Point{origin.x + l.scrollArea.origin.x + r.origin.x + 100, origin.y + l.scrollArea.origin.y + r.origin.y + 60};
    };
    const QString record = s.db.records[0].id;
    // Reads the stored record anew on each call. `value()` gives an empty string for a missing
    // key, so `isEmpty()` holds whether the value was removed or blanked.
    const auto status = [&] { return model->board().database(s.db.id)->record(record)->values.value(s.state); };
    ASSERT_EQ(status(), s.todo);

    // A drag opens no editor, so no canvas widget is needed to hold one.
    cards.press(nullptr, handle);
    EXPECT_EQ(cards.draggedRecord(), record);
    cards.release(cellOf(id(3), 0, {900, 600}));
    EXPECT_EQ(status(), s.todo);
    EXPECT_TRUE(model->activities().isEmpty());

    cards.press(nullptr, handle);
    // Row 0 is 未分類 in a view of the same database, so the drop clears the option the record
    // started with and records one step.
    cards.release(cellOf(id(2), 0, {0, 600}));
    EXPECT_TRUE(status().isEmpty());
    EXPECT_EQ(model->activities().size(), 1);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("DBの分類を変更"));
    EXPECT_FALSE(cards.draggedRecord());

    // Let go outside any card: nothing changes.
    cards.press(nullptr, Point{card.origin.x + 20 + first.scrollArea.origin.x, card.origin.y + 22 + first.scrollArea.origin.y});
    // The cards reach no further than x 1660 and y 1020, so this point is over none of them and
    // the step count stays at 1.
    cards.release(Point{2000, 2000});
    EXPECT_EQ(model->activities().size(), 1);
}

} // namespace database_cards_tests
