// SPDX-License-Identifier: GPL-3.0-or-later
// The in-place editing lifecycle: what counts as editing, Escape one level at a time, the
// focus check after an editor resigns, and the keys the structured edits take.
#include "BoardViewTestSupport.h"

#include "domain/content/EntityMetrics.h"
#include "domain/entity/EntityColumn.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "models/board/EditorFocus.h"
#include "services/platform/FakeClock.h"
#include "support/TestBoardHost.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QWindow>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_editing_tests {

using namespace wexly;
using namespace wexly::view_test;
using Key = KeyPress::Key;
using Holder = EditorFocus::Holder;

namespace {

BoardNode note(unsigned n, Rect frame = {0, 0, 100, 80}) { return makeNode(uid(n), NodeKind::note, std::nullopt, frame); }

BoardNode tableNode(unsigned n)
{
    // A 2 × 2 table, with cells a and b above c and d, so a step to the right from {0, 0} has a
    // cell to go to.
    BoardNode table = makeNode(uid(n), NodeKind::table, std::nullopt, {0, 0, 300, 120});
    table.props = JSONObject{{"cells", JSONValue(JSONArray{JSONValue(JSONArray{JSONValue("a"), JSONValue("b")}),
                                                           JSONValue(JSONArray{JSONValue("c"), JSONValue("d")})})}};
    return table;
}

// A focus the test sets.
class FakeFocus final : public EditorFocus {
public:
    Focus now;
    // Answers the same for any window, so a test that passes a foreign window proves that the code
    // under test compares windows itself.
    Focus focus(const QWindow*) const override { return now; }
};

// A board shown in a window, with the focus in the edited node's editor.
struct Shown {
    std::unique_ptr<BoardModel> model;
    QWindow window;
    test::TestBoardHost host;
    FakeFocus focus;
    // The model, the interaction and the host keep addresses of members of this object, so it has
    // to stay in place once built; tests that need to end it early hold it by pointer.
    explicit Shown(QList<BoardNode> nodes) : model(openModel(makeBoard(std::move(nodes))))
    {
        host.window = &window;
        model->setHost(&host);
        model->interaction()->setEditorFocus(&focus);
    }
    // Members are destroyed in reverse order, host before model, so the model is told to let go of
    // the host while both still exist.
    ~Shown() { model->setHost(nullptr); }
    CanvasInteraction& i() { return *model->interaction(); }
    // The fake focus does not follow beginEditing(), so a test calls this after starting an edit
    // to claim that the node's editor has the keyboard.
    void editorFocused(const QUuid& id) { focus.now = {Holder::boardEditor, id, std::nullopt, false}; }
};

// The flags go by position. In the row names further down, option is called Alt, command is called
// Ctrl and control is called Super, so a Ctrl+Return is written with the third flag.
KeyPress key(Key k, bool shift = false, bool option = false, bool command = false, bool control = false,
             bool composing = false)
{
    KeyPress press;
    press.key = k;
    press.shift = shift;
    press.option = option;
    press.command = command;
    press.control = control;
    press.composing = composing;
    return press;
}

} // namespace

TEST(CanvasEditingTests, IsEditingFollowsEachOfItsSources)
{
    Shown s({note(1)});
    CanvasInteraction& i = s.i();
    Count changes(&i, &CanvasInteraction::isEditingChanged);
    // Each function turns one source of editing on or off and leaves the others alone, so
    // isEditing() has to follow that single source both ways.
    const std::function<void(bool)> sources[] = {
        [&](bool on) { on ? i.beginEditing(uid(1)) : i.endEditing(); },
        [&](bool on) { s.model->setDatabaseFocused(on); },
        [&](bool on) { i.setEditingHeader(on ? std::optional(HeaderHit{uid(1), "lanes", "A", {}}) : std::nullopt); },
        [&](bool on) { i.setEditingSlideText(on ? std::optional(CanvasInteraction::SlideTextEdit{uid(1), {}}) : std::nullopt); },
        [&](bool on) { i.setEditingNotesID(on ? std::optional(uid(1)) : std::nullopt); },
        [&](bool on) { i.setEditingEdgeLabel(on ? std::optional(uid(1)) : std::nullopt); },
    };
    // Counts the edges: one signal when a source goes on and one when it goes off, so the six
    // sources end at 12. A second signal for the same state, or a missing one, shifts the count
    // and fails at once.
    int expected = 0;
    for (const auto& source : sources) {
        source(true);
        EXPECT_TRUE(i.isEditing()) << expected;
        EXPECT_EQ(changes.n, ++expected);
        source(false);
        EXPECT_FALSE(i.isEditing()) << expected;
        EXPECT_EQ(changes.n, ++expected);
    }
}

TEST(CanvasEditingTests, EscapeUndoesOneLevelPerPress)
{
    Shown s({note(1), tableNode(2), note(3, {200, 0, 100, 80})});
    CanvasInteraction& i = s.i();
    BoardModel& m = *s.model;
    CommentState& comments = m.comments();
    // set brings one level about, and undone tells whether a single Escape has given it up. The
    // number in the name is the level's place in the order in which Escape works.
    struct Row {
        const char* name;
        std::function<void()> set;
        std::function<bool()> undone;
    };
    const Row rows[] = {
        {"1 a comment draft", [&] { comments.setCommentDraft(CommentState::CommentDraft{}); },
         [&] { return !comments.commentDraft(); }},
        {"2 a header", [&] { i.setEditingHeader(HeaderHit{uid(1), "lanes", "A", {}}); }, [&] { return !i.editingHeader(); }},
        {"3 an edge label", [&] { i.setEditingEdgeLabel(uid(9)); }, [&] { return !i.editingEdgeLabel(); }},
        {"4 slide text", [&] { i.setEditingSlideText(CanvasInteraction::SlideTextEdit{uid(1), {}}); },
         [&] { return !i.editingSlideText(); }},
        {"5 a slide element", [&] { i.setSlideElement(CanvasInteraction::SlideElementSelection{uid(1), {0, 1}}); },
         [&] { return !i.slideElement(); }},
        {"6 notes", [&] { i.setEditingNotesID(uid(1)); }, [&] { return !i.editingNotesID(); }},
        {"7 the mode chooser", [&] { i.setModeChooserOpen(true); }, [&] { return !i.modeChooserOpen(); }},
        {"8 the file picker", [&] { i.openFilePicker(); }, [&] { return !i.filePickerOpen(); }},
        {"9 a table cell", [&] { i.beginEditing(uid(2), TableMetrics::Cell{1, 1}); },
         [&] {
             // Leaving a table cell takes more than one press. The first ends the typing but keeps
             // the table and the cell {1, 1} selected, and the keys pass from the table monitor to
             // the cell monitor.
             return !i.editingID() && m.selection() == QList<QUuid>{uid(2)} &&
                    m.state(uid(2))->editingCell() == TableMetrics::Cell{1, 1} &&
                    i.slotKeyMonitor() == KeyMonitor{KeyMonitor::Kind::cell, uid(2)};
         }},
        {"10 a note's text", [&] { i.beginEditing(uid(1)); }, [&] { return !i.editingID(); }},
        {"11 a gesture", [&] { i.setPhase({Phase::Brushing{}}); }, [&] { return i.isIdle(); }},
        {"12 a tool", [&] { i.setTool(CanvasTool::note, false); }, [&] { return i.tool() == CanvasTool::select; }},
        {"13 an edge", [&] { m.selectEdge(uid(9)); }, [&] { return !m.selectedEdgeID(); }},
        {"14 the selection", [&] { m.select(QList<QUuid>{uid(3)}); }, [&] { return m.selection().isEmpty(); }},
    };
    for (const Row& row : rows) {
        // Every row below is set as well, so that only this one may give way.
        row.set();
        // The return value tells that Escape found something to undo.
        EXPECT_TRUE(i.escape()) << row.name;
        EXPECT_TRUE(row.undone()) << row.name;
        // Take whatever this row left for the next.
        i.removeSlotKeys();
        m.state(uid(2))->setEditingCell(std::nullopt);
        m.select(QList<QUuid>{});
    }

    // Everything set at once unwinds in the table's order.
    m.select(QList<QUuid>{uid(3)});
    m.selectEdge(uid(9));
    i.setTool(CanvasTool::select, false);
    // Selected again after the edge and the tool were touched, because the selection must still be
    // there when the levels above it have gone.
    m.select(QList<QUuid>{uid(3)});
    i.setEditingNotesID(uid(1));
    i.setEditingEdgeLabel(uid(9));
    comments.setOpenCommentID(uid(7));
    // The open comment goes first and the edge label must survive this press. The next two presses
    // take the label and then the notes, and after three of them the selection is still untouched.
    i.escape();
    EXPECT_FALSE(comments.openCommentID());
    EXPECT_TRUE(i.editingEdgeLabel());
    i.escape();
    EXPECT_FALSE(i.editingEdgeLabel());
    EXPECT_TRUE(i.editingNotesID());
    i.escape();
    EXPECT_FALSE(i.editingNotesID());
    EXPECT_FALSE(m.selection().isEmpty());

    // A focused database makes Escape change nothing on the canvas.
    m.setDatabaseFocused(true);
    // The return value is left aside here; what counts is that the selection stays while the
    // database has the focus.
    i.escape();
    EXPECT_EQ(m.selection(), QList<QUuid>{uid(3)});
    m.setDatabaseFocused(false);
}

TEST(CanvasEditingTests, AResignedEditorEndsTheEditOnlyWhenTheFocusLeftTheCanvas)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    Shown s({note(1, {100, 100, 200, 100}), note(2, {400, 100, 100, 100})});
    CanvasInteraction& i = s.i();
    struct Case {
        // The note's frame starts at x = 100 and a field may lie up to 4 points outside it: 96
        // still belongs to the node, 95 does not. An edit goes on while the focus is nowhere, on
        // the window or in another in-place editor, and ends once it has settled elsewhere.
        const char* name;
        EditorFocus::Focus then;
        bool ends;
    } cases[] = {
        {"nothing focused", {Holder::none, {}, {}, false}, false},
        {"the window itself", {Holder::window, {}, {}, false}, false},
        {"another in-place editor", {Holder::boardEditor, uid(2), {}, false}, false},
        {"a field over the node", {Holder::fieldEditor, {}, Point{98, 150}, false}, false},
        {"a field 4 points off the node", {Holder::fieldEditor, {}, Point{96, 150}, false}, false},
        {"a field beyond the slack", {Holder::fieldEditor, {}, Point{95, 150}, false}, true},
        {"a panel outside the canvas", {Holder::other, {}, {}, false}, true},
    };
    for (const Case& c : cases) {
        i.beginEditing(uid(1));
        // The order matters: the node's editor has the focus when it resigns, and the new holder
        // is set only afterwards. The case passes only if the focus is read when the delay is
        // over, not at the moment of resigning.
        s.editorFocused(uid(1));
        i.editorResigned(&s.window);
        s.focus.now = c.then;
        clock.advance(149);
        // After 149 ms the edit must still stand in each case, even in those that end it. The next
        // millisecond completes the 150.
        EXPECT_TRUE(i.editingID()) << c.name << ": nothing before 0.15 s";
        clock.advance(1);
        EXPECT_EQ(!i.editingID(), c.ends) << c.name;
        // Cases that keep the edit leave it open, so it is closed here and the next round starts
        // fresh.
        i.endEditing();
    }
    // Another window, or an edit already changed, is left alone.
    QWindow other;
    i.beginEditing(uid(1));
    // This focus would end the edit if the right window had resigned, so the foreign window is the
    // one thing that keeps it open.
    s.focus.now = {Holder::other, {}, {}, false};
    i.editorResigned(&other);
    clock.advance(200);
    EXPECT_TRUE(i.editingID());
    i.editorResigned(&s.window);
    // The edit moves to another node inside the 150 ms. The check still waiting belongs to the
    // edit of node 1 and must not close the one of node 2, though the focus is outside the canvas.
    i.beginEditing(uid(2));
    clock.advance(200);
    EXPECT_TRUE(i.editingID()) << "the check of an earlier edit does nothing";
}

TEST(CanvasEditingTests, MonitorsTakeTheStructuredKeysAndPassTheRest)
{
    QList<EntityColumn> columns{*EntityColumn::fromLine(QStringLiteral("id int")),
                                *EntityColumn::fromLine(QStringLiteral("name text"))};
    BoardNode entity = withProp(makeNode(uid(3), NodeKind::entity, std::nullopt, {0, 200, 200, 120}),
                                QStringLiteral("columns"), EntityMetrics::encode(columns));
    // A slot edit needs this pair: a frame with the "list" preset and a text child whose role is
    // "item". Editing the child is what brings up the slot monitor below.
    BoardNode card = withProp(makeFrame(uid(4), {}, {400, 0, 300, 300}), QStringLiteral("preset"),
                              JSONValue(QStringLiteral("list")));
    BoardNode item = withProp(makeNode(uid(5), NodeKind::text, uid(4), {420, 20, 200, 30}), QStringLiteral("role"),
                              JSONValue(QStringLiteral("item")));
    Shown s({tableNode(2), entity, card, item});
    CanvasInteraction& i = s.i();
    using A = KeyAction;
    struct Row {
        const char* name;
        KeyPress press;
        bool consume;
        KeyAction action;
        bool deferred;
    };
    // decideKey() gives the decision without carrying it out, so the rows share one state and
    // their order does not matter.
    const auto check = [&](const char* monitor, const QList<Row>& rows) {
        for (const Row& r : rows) {
            const KeyDecision d = i.decideKey(&s.window, r.press);
            EXPECT_EQ(d.consume, r.consume) << monitor << ": " << r.name;
            EXPECT_EQ(d.action, r.action) << monitor << ": " << r.name;
            // Whether an action is deferred has a meaning only for a key that is taken, so it is
            // not compared for keys that pass.
            if (r.consume) {
                EXPECT_EQ(d.deferred, r.deferred) << monitor << ": " << r.name;
            }
        }
    };

    i.beginEditing(uid(2), TableMetrics::Cell{0, 0});
    s.editorFocused(uid(2));
    ASSERT_EQ(i.slotKeyMonitor(), (KeyMonitor{KeyMonitor::Kind::table, uid(2)}));
    // Return is taken plain. With Shift or Ctrl, or while an input method is composing, it passes,
    // as taking it during composition would cut off the text being entered.
    check("table", {{"Return", key(Key::returnKey), true, A::tableReturn, true},
                    {"keypad Enter", key(Key::enter), true, A::tableReturn, true},
                    {"Shift+Return reaches the cell", key(Key::returnKey, true), false, A::none, false},
                    {"Return while composing", key(Key::returnKey, false, false, false, false, true), false, A::none, false},
                    {"Tab", key(Key::tab), true, A::tableTab, true},
                    {"Ctrl+Return", key(Key::returnKey, false, false, true), false, A::none, false},
                    {"a letter", key(Key::other), false, A::none, false}});
    // The table monitor is still installed here, so the focus alone decides: a key typed elsewhere
    // must not be swallowed.
    s.focus.now = {Holder::other, {}, {}, false};
    check("table, focus elsewhere", {{"Return", key(Key::returnKey), false, A::none, false}});
    EXPECT_FALSE(i.decideKey(nullptr, key(Key::returnKey)).consume) << "another window's key passes";

    // The table edit is not ended first. Starting an edit on the entity has to replace the table's
    // monitor, as two of them could both claim a Return.
    i.beginEditing(uid(3));
    s.editorFocused(uid(3));
    ASSERT_EQ(i.slotKeyMonitor(), (KeyMonitor{KeyMonitor::Kind::entity, uid(3)})) << "one monitor at a time";
    // Modifiers are part of the match: Alt+Up moves a column, yet Alt with Ctrl passes.
    // Shift+Return is taken here, unlike in a table. Backspace is the one action in this list that
    // is not put off until after the key.
    check("entity", {{"Alt+Up moves the column", key(Key::up, false, true), true, A::entityMoveColumn, true},
                     {"Alt+Ctrl+Down passes", key(Key::down, false, true, true), false, A::none, false},
                     {"Super+Up passes", key(Key::up, false, false, false, true), false, A::none, false},
                     {"Shift+Return", key(Key::returnKey, true), true, A::entityReturn, true},
                     {"Shift+Up steps", key(Key::up, true), true, A::entityStep, true},
                     {"Tab", key(Key::tab, true), true, A::entityTab, true},
                     {"Backspace at once", key(Key::backspace), true, A::entityDeleteBackward, false},
                     {"Return while composing", key(Key::returnKey, false, false, false, false, true), false, A::none, false}});

    i.beginEditing(uid(5));
    s.editorFocused(uid(5));
    ASSERT_EQ(i.slotKeyMonitor(), (KeyMonitor{KeyMonitor::Kind::slot, uid(5)}));
    check("slot", {{"Backspace in an empty item", key(Key::backspace), true, A::slotDeleteEmpty, true},
                   {"Return", key(Key::returnKey), true, A::slotReturn, true},
                   {"Shift+Return", key(Key::returnKey, true), false, A::none, false},
                   {"Shift+Tab", key(Key::tab, true), true, A::slotTab, true},
                   {"Ctrl+Tab", key(Key::tab, false, false, true), false, A::none, false}});
    // Only the draft changes, the node in the board does not. Backspace must go by what the editor
    // holds now, or it would remove an item that has just been typed into.
    s.model->state(uid(5))->setDraft(QStringLiteral("x"));
    check("slot with text", {{"Backspace deletes a character", key(Key::backspace), false, A::none, false}});

    // Selected cells without typing.
    i.endEditing();
    // The cell monitor is for a selected cell with no editor open. It is set up by hand: the table
    // selected, a cell chosen, the canvas focused and the keyboard with the window itself.
    s.model->select(QList<QUuid>{uid(2)});
    s.model->state(uid(2))->setEditingCell(TableMetrics::Cell{0, 0});
    s.model->setCanvasHasFocus(true);
    s.focus.now = {Holder::window, {}, {}, false};
    i.installCellKeys(uid(2));
    KeyPress typed = key(Key::other);
    typed.characters = QStringLiteral("a");
    KeyPress f5 = key(Key::other);
    // A function key also arrives as Key::other with a character, here one from Unicode's private
    // use area. Having characters is therefore not enough to open a cell.
    f5.characters = QString(QChar(0xF708));
    KeyPress bold = key(Key::other, false, false, true);
    // The capital letter shows that the shortcut does not insist on a lower-case b.
    bold.charactersIgnoringModifiers = QStringLiteral("B");
    check("cell", {{"a letter opens the cell", typed, true, A::cellType, false},
                   {"F5 does not", f5, false, A::none, false},
                   {"an arrow steps", key(Key::right, true), true, A::cellStep, false},
                   {"Delete clears", key(Key::forwardDelete), true, A::cellClear, false},
                   {"Ctrl+B formats", bold, true, A::cellFormat, false},
                   {"Alt+a passes", key(Key::other, false, true), false, A::none, false},
                   {"Escape", key(Key::escape), true, A::cellEscape, false}});
    // The window still holds the keyboard according to the fake focus, so this flag alone has to
    // make the letter pass.
    s.model->setCanvasHasFocus(false);
    check("cell, another panel focused", {{"a letter", typed, false, A::none, false}});

    // Carried out: Escape clears the cell and takes the monitor away.
    s.model->setCanvasHasFocus(true);
    // monitorKey() decides and also acts. The cell's Escape is not deferred, so its effect can be
    // checked without processing events.
    EXPECT_TRUE(i.monitorKey(&s.window, key(Key::escape)));
    EXPECT_FALSE(s.model->state(uid(2))->editingCell());
    EXPECT_FALSE(i.slotKeyMonitor());
    EXPECT_FALSE(i.monitorKey(&s.window, key(Key::escape))) << "no monitor: the key passes";
}

TEST(CanvasEditingTests, DeferredKeyActionsRunAfterTheKeyAndNotAfterTheBoardCloses)
{
    // Held by pointer so that the board can be closed while a key action is still waiting in the
    // event queue.
    auto shown = std::make_unique<Shown>(QList<BoardNode>{tableNode(2)});
    CanvasInteraction& i = shown->i();
    i.beginEditing(uid(2), TableMetrics::Cell{0, 0});
    shown->editorFocused(uid(2));
    EXPECT_TRUE(i.monitorKey(&shown->window, key(Key::tab)));
    // The key was taken but the step is only queued, so the cell does not change while the key is
    // being handled. One round of events then moves it from {0, 0} to {0, 1}.
    EXPECT_EQ(shown->model->state(uid(2))->editingCell(), (TableMetrics::Cell{0, 0})) << "not yet";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->model->state(uid(2))->editingCell(), (TableMetrics::Cell{0, 1}));
    EXPECT_TRUE(i.monitorKey(&shown->window, key(Key::tab)));
    // The second Tab is still queued when everything is destroyed. From here on the reference i is
    // dangling and must not be used.
    shown.reset();
    QCoreApplication::processEvents(); // the queued step went with its controller
}

} // namespace canvas_editing_tests
