// SPDX-License-Identifier: GPL-3.0-or-later
// The in-place editors: the text view's focus and caret, the bound editor's reloads, undo
// and typed list starts, list levels, input methods, the edit's draft and its save while
// typing, and the editor placed over the edited node on the canvas.
#include "ui/canvas/CanvasTestSupport.h"

#include "domain/content/BoardText.h"
#include "domain/content/EntityMetrics.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/WindowLayout.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Theme.h"
#include "ui/nodes/BoardTextEditor.h"
#include "ui/nodes/EditSession.h"
#include "ui/nodes/EntityRowEditor.h"
#include "ui/nodes/InPlaceEditorHost.h"
#include "ui/nodes/NodesLayer.h"
#include "ui/nodes/RichCellEditor.h"
#include "ui/nodes/TextFitter.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace in_place_editor_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using Slot = BoardCanvasView::Slot;

// Runs posted events, so work put off to a later turn of the event loop, such as an editor taking
// the focus, is done before the checks. It does not move the test clock: a wait measured on that
// clock needs time.clock.advance() as well.
void settle()
{
    // Handling one event can post another, so a single pass could stop halfway through a chain.
    // Four passes give such follow-up events their turn.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Sends a composition that is not yet committed. The event carries no commit string, so a text
// widget shows the text at the caret while its document keeps the old text. Delivery is
// synchronous: the effects in the widget can be checked straight after the call.
void preedit(QWidget* widget, const QString& text)
{
    QInputMethodEvent event(text, {});
    QCoreApplication::sendEvent(widget, &event);
}

// Ends a composition the way an input method does: the event's preedit string is empty, which
// clears what was being composed, and its commit string is inserted as real text. It also works
// with no composition before it.
void commit(QWidget* widget, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
}

// A look with a fixed font and colour and no list style of its own. The list test takes this look
// and sets the list field on top, so the other tests run on whatever Look holds by default there.
BoardTextEditor::Look plainLook()
{
    BoardTextEditor::Look look;
    look.font = QFont(QStringLiteral("Noto Sans CJK JP"), 14);
    look.color = Qt::black;
    return look;
}

// The click is given in the window's coordinates, while the editor's left edge is at x 50. A click
// a little to the left still counts as aimed at the first letter; one farther out puts the caret
// behind the whole text.
TEST(BoardEditorTextViewFocus, TakesTheFocusOnTheNextTurnWithTheCaretNearTheClick)
{
    struct Case {
        const char* name;
        double dx; // points left of the view's left edge, on the first line
        bool atStart;
    };
    // The two cases lie on either side of the limit. 5 points outside is x 45 and gives caret 0; 9
    // points outside is x 41 and gives caret 6, the length of "abcdef".
    const QList<Case> cases{{"5 points outside", 5, true}, {"9 points outside", 9, false}};
    for (const Case& c : cases) {
        QWidget window;
        window.resize(300, 200);
        QWidget other(&window);
        other.setFocusPolicy(Qt::StrongFocus);
        BoardTextEditor editor(&window);
        editor.setGeometry(50, 50, 200, 100);
        editor.update(QStringLiteral("abcdef"), plainLook());
        window.show();
        window.activateWindow();
        // Qt gives a widget the keyboard focus only while its window is active, so without this
        // wait the focus checks below would depend on the window system's timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Another widget holds the focus first, so the editor's later focus can come only from
        // focusWhenShown and not from the window's activation.
        other.setFocus();
        bool called = false;
        // The y of 58 is 8 points below the editor's top, on the first line. The callback and the
        // focus both come later; wantsFocus() turns false once the request has been met.
        editor.focusWhenShown(QPointF(50 - c.dx, 58), [&] { called = true; });
        EXPECT_FALSE(editor.hasFocus()) << c.name; // never at once
        settle();
        EXPECT_TRUE(editor.hasFocus()) << c.name;
        EXPECT_TRUE(called) << c.name;
        EXPECT_FALSE(editor.wantsFocus());
        EXPECT_EQ(editor.textCursor().position(), c.atStart ? 0 : 6) << c.name;
    }
}

// The resigned signal is what tells the owner that the user has left the editor. A context menu
// takes the focus with the popup reason, and treating that as leaving would end the edit under its
// own menu.
TEST(BoardEditorTextViewFocus, ResignsOnFocusLossButNotToItsPopups)
{
    QWidget window;
    window.resize(300, 200);
    BoardEditorTextView editor(&window);
    QWidget other(&window);
    other.setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int resigned = 0;
    QObject::connect(&editor, &BoardEditorTextView::resigned, [&] { ++resigned; });
    editor.setFocus();
    // The event is sent by hand, so the application's focus widget stays the editor. That way the
    // later other.setFocus() is still a real loss of focus and brings the count from 0 to exactly
    // 1.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(&editor, &popup);
    EXPECT_EQ(resigned, 0);
    other.setFocus();
    EXPECT_EQ(resigned, 1);
}

// The owner passes the text back through update() after each edit, so the editor must tell its own
// text from someone else's. Reloading on its own text would lose the undo history; keeping the
// history over foreign text would let undo bring back a text the board no longer has.
TEST(BoardTextEditorBinding, ReloadsOnlyForOutsideChangesAndEmptiesItsUndo)
{
    BoardTextEditor editor;
    QStringList reported;
    QObject::connect(&editor, &BoardTextEditor::textEdited, [&](const QString& t) { reported.append(t); });
    editor.update(QStringLiteral("hello world"), plainLook());
    EXPECT_TRUE(reported.isEmpty()); // a load reports nothing
    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, QStringLiteral("!"));
    EXPECT_EQ(reported, QStringList{QStringLiteral("hello world!")});
    // This is also the precondition for the next two steps: without a history here, the checks
    // that it survives one update and is emptied by the other would prove nothing.
    EXPECT_TRUE(editor.document()->isUndoAvailable());
    // Its own text comes back: no reload, the undo history stays.
    editor.update(QStringLiteral("hello world!"), plainLook());
    EXPECT_TRUE(editor.document()->isUndoAvailable());
    // Another author's text: reloaded, undo emptied, the caret at the shorter end.
    editor.update(QStringLiteral("hi"), plainLook());
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("hi"));
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    // The caret stood at 12, behind "hello world!". The new text has only 2 characters, so the
    // position is clamped to 2 and not left beyond the end.
    EXPECT_EQ(editor.textCursor().position(), 2);
    // With no width there is nothing to wrap the text into, so the answer is no height at all, not
    // zero. At a width of 100 one line must be at least as tall as the 14 point font.
    EXPECT_EQ(editor.heightFor(0), std::nullopt);
    EXPECT_GE(*editor.heightFor(100), 14);
}

// The editor only asks for a list through listShortcut, and the receiver makes the switch. When it
// asks, it also takes the typed marker out of the text; when it does not ask, the characters stay
// exactly as typed.
TEST(BoardTextEditorBinding, TypedListStartsOnlyWhereTheNodeCanSwitch)
{
    struct Case {
        const char* typed;
        bool enabled;
        std::optional<TextListStyle> asked;
        const char* text;
    };
    // A marker counts only at the start of the line and when the space after it is typed: "- "
    // asks for bullets and "12. " for numbers, both leaving an empty text. "a. " is no number, "x
    // - " has text before the dash, and the disabled case keeps its "- ".
    const QList<Case> cases{
        {"- ", true, TextListStyle::bullet, ""},
        {"12. ", true, TextListStyle::number, ""},
        {"a. ", true, std::nullopt, "a. "},
        {"- ", false, std::nullopt, "- "},
        {"x - ", true, std::nullopt, "x - "},
    };
    for (const Case& c : cases) {
        BoardTextEditor editor;
        editor.setListShortcutEnabled(c.enabled);
        editor.update(QString(), plainLook());
        // Starts empty for each case, so a request that was never made differs from either list
        // style.
        std::optional<TextListStyle> asked;
        QObject::connect(&editor, &BoardTextEditor::listShortcut, [&](TextListStyle s) { asked = s; });
        QTest::keyClicks(&editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(asked, c.asked) << c.typed;
        EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(c.text)) << c.typed;
    }
    // A dash before a word: the space after the dash switches, the word stays.
    BoardTextEditor editor;
    editor.setListShortcutEnabled(true);
    editor.update(QStringLiteral("-word"), plainLook());
    QTextCursor cursor = editor.textCursor();
    // The caret goes between the dash and the word. The space typed there makes "- " in front of
    // the caret; the marker is removed, and "word" behind the caret must not go with it.
    cursor.setPosition(1);
    editor.setTextCursor(cursor);
    std::optional<TextListStyle> asked;
    QObject::connect(&editor, &BoardTextEditor::listShortcut, [&](TextListStyle s) { asked = s; });
    QTest::keyClick(&editor, Qt::Key_Space);
    EXPECT_EQ(asked, TextListStyle::bullet);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("word"));
}

// In the list text, an item's level is the number of tabs in front of its line. levels() gives the
// levels as numbers and listText() writes them back as tabs, the same form that textEdited
// reports.
TEST(ListTextViewLevels, TabsBackspaceAndTheReportedListText)
{
    BoardTextEditor editor;
    BoardTextEditor::Look look = plainLook();
    look.list = TextListStyle::number;
    QString reported;
    QObject::connect(&editor, &BoardTextEditor::textEdited, [&](const QString& t) { reported = t; });
    const QString text = QStringLiteral("a\n\tb\n\t\tc");
    editor.update(text, look);
    EXPECT_EQ(editor.levels(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(editor.listText(), text); // a round trip keeps the text

    // Backspace at the start of a level-2 item lifts it to 1 and deletes nothing.
    QTextCursor cursor = editor.textCursor();
    // Block 2 is the third item, "c", since blocks count from 0. Its position is the start of the
    // item, where Backspace changes the level before it deletes anything.
    cursor.setPosition(editor.document()->findBlockByNumber(2).position());
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    // Only one tab is gone from the last line: the levels went from 0, 1, 2 to 0, 1, 1. The Tab
    // that follows takes the same item back to 2.
    EXPECT_EQ(reported, QStringLiteral("a\n\tb\n\tc"));
    // Tab deepens, Shift+Tab lifts; clamped at 0 and 6.
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.levels(), (QList<int>{0, 1, 2}));
    editor.selectAll();
    // Eight presses are more than the range holds, so every item reaches the limit: the first goes
    // from 0 to 6 and stays there for the last two presses. The items do not keep their distance
    // from each other, and so end up equal.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.levels(), (QList<int>{6, 6, 6}));
    // From 6, six presses reach 0 and the other two must do nothing, neither giving a negative
    // level nor joining lines.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&editor, Qt::Key_Backtab);
    EXPECT_EQ(editor.levels(), (QList<int>{0, 0, 0}));
    // Backspace at a level-0 item's start joins it to the line before, as usual.
    cursor.setPosition(editor.document()->findBlockByNumber(1).position());
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    EXPECT_EQ(reported, QStringLiteral("ab\nc"));

    // Levels above 6 in the text clamp when loaded.
    editor.update(QStringLiteral("\t\t\t\t\t\t\t\tdeep"), look);
    // Eight tabs are read as level 6. The text can come from outside the editor, so the limit has
    // to hold on loading as well as for the Tab key.
    EXPECT_EQ(editor.levels(), QList<int>{6});
}

// Replacing the document in the middle of a composition would break the input method's state. The
// editor therefore holds an outside text back until the commit, reports the author's own text
// first, and only then loads the other one.
TEST(BoardTextEditorInput, PreeditsReportOnlyCommittedTextAndDeferOutsideChanges)
{
    BoardTextEditor editor;
    QStringList reported;
    QObject::connect(&editor, &BoardTextEditor::textEdited, [&](const QString& t) { reported.append(t); });
    editor.update(QStringLiteral("a"), plainLook());
    editor.moveCursor(QTextCursor::End);
    preedit(&editor, QStringLiteral("にほんご"));
    // The composed characters are not part of the document yet, so toPlainText() is still "a" and
    // nothing is reported. A save made now cannot pick up half-finished input.
    EXPECT_TRUE(editor.composing());
    EXPECT_TRUE(reported.isEmpty());
    // Another author's change waits for the composition.
    editor.update(QStringLiteral("changed"), plainLook());
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a"));
    commit(&editor, QStringLiteral("日本語"));
    EXPECT_FALSE(editor.composing());
    ASSERT_FALSE(reported.isEmpty());
    // The first report is the old text with the committed characters. Had the waiting "changed"
    // been loaded first, the commit would have gone into the wrong text or been lost.
    EXPECT_EQ(reported.first(), QStringLiteral("a日本語"));
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("changed"));
}

namespace {

// A shown canvas with one note and one 2 × 2 table, for tests that run the whole path: an edit
// begins on the interaction, the layer's host places an editor over the node, and typing goes
// through the node's draft to the stored board.
class EditTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. Without this check
        // the code below would go on with a fixture that is only partly built.
        if (HasFatalFailure())
            return;
        BoardNode note;
        note.id = QUuid::createUuid();
        note.kind = NodeKind::note;
        note.frame = Rect(100, 100, 160, 120);
        note.props.insert(QStringLiteral("text"), QStringLiteral("start"));
        BoardNode table;
        table.id = QUuid::createUuid();
        table.kind = NodeKind::table;
        table.frame = Rect(400, 100, 200, 100);
        // The cells are rows of columns, so Cell{1, 0} is the second row's first column, "c", and
        // Cell{0, 1} is "b". The tests below rely on these letters.
        table.props = JSONValue::parse(QByteArrayView(R"({"cells":[["a","b"],["c","d"]]})"))->objectValue().value();
        noteID = note.id;
        tableID = table.id;
        setNodes({note, table});
        makeView(QSize(800, 600));
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        model->layout().window = view->windowHandle(); // the board's window, for the resign check
        // With no offset and a scale of 1, board points and view pixels are the same numbers, so
        // the expected geometry can be read straight from the frames above. Tests that need a zoom
        // set their own viewport.
        shown().setViewport(CanvasViewport(Size{0, 0}, 1));
    }
    // The host belongs to the live nodes layer and is looked up anew on each call. The result is
    // null when that layer is not a NodesLayer, which is why most tests assert host() before they
    // use it.
    InPlaceEditorHost* host() const
    {
        auto* live = dynamic_cast<NodesLayer*>(view->layer(Slot::liveNodes));
        return live ? live->editors() : nullptr;
    }
    // Both helpers dereference without a check, so the id must be of a node on the board. For a
    // node that may be gone, look it up on the board and compare with null, as the test of the
    // empty placed text does.
    NodeState& state(const QUuid& id) const { return *shown().state(id); }
    const BoardNode& stored(const QUuid& id) const { return *shown().board().node(id); }

    // The delays before a save and before a resign ends the edit are run by advancing this clock,
    // so tests can stop just short of a limit and then step over it.
    test::ClockScope time;
    QUuid noteID, tableID;
};

} // namespace

// The session is built directly here, with no editor or canvas event involved. That leaves the
// draft's source and the timing of the save as the only things under test.
TEST_F(EditTest, DraftSeedingAndTheSaveWhileTyping)
{
    // A table cell seeds from the cell; a draft the board model holds wins; a cell outside
    // the shrunk table starts empty.
    NodeState& table = state(tableID);
    table.setIsEditing(true);
    table.setEditingCell(TableMetrics::Cell{1, 0});
    {
        // The inner scope ends this session before the table's editing state is cleared below and
        // before a second session is made for the note.
        EditSession session(shown(), table);
        EXPECT_EQ(session.draft(), QStringLiteral("c"));
        table.setDraft(QStringLiteral("held"));
        table.setEditingCell(TableMetrics::Cell{0, 1});
        EXPECT_EQ(session.draft(), QStringLiteral("held"));
        table.setDraft(std::nullopt);
        // The table has 2 rows and 2 columns, so row 9, column 9 is what an editing cell looks
        // like after someone else has removed rows. The held draft was cleared first, as it would
        // win over the cell.
        table.setEditingCell(TableMetrics::Cell{9, 9});
        EXPECT_EQ(session.draft(), QString());
    }
    table.setIsEditing(false);
    table.setEditingCell(std::nullopt);
    table.setDraft(std::nullopt);

    NodeState& note = state(noteID);
    note.setIsEditing(true);
    EditSession session(shown(), note);
    EXPECT_EQ(note.draft(), QStringLiteral("start")); // mirrored at once
    // Copying the stored text into the draft does not count as typing. Only setDraft() marks the
    // session as typed.
    EXPECT_FALSE(session.typed());
    session.setDraft(QStringLiteral("start 1"));
    EXPECT_TRUE(session.typed());
    // Each change starts the wait again. The first comes at 0 ms and the second at 1000, so at
    // 2000 only 1000 ms have passed since the last one and nothing is stored. At 2250 it is 1250
    // ms, past the 1200, and "start 12" is saved with the edit still open.
    time.clock.advance(1000);
    session.setDraft(QStringLiteral("start 12")); // within 1.2 s: the save waits
    time.clock.advance(1000);
    EXPECT_EQ(stored(noteID).text(), QStringLiteral("start"));
    time.clock.advance(250);
    EXPECT_EQ(stored(noteID).text(), QStringLiteral("start 12"));
    EXPECT_TRUE(note.isEditing());
    // An emptied text is not saved by the pause.
    session.setDraft(QString());
    time.clock.advance(2000);
    EXPECT_EQ(stored(noteID).text(), QStringLiteral("start 12"));
}

TEST_F(EditTest, TheEditorSitsOverTheNodeFollowsTheZoomAndEndsTheEditOnResign)
{
    CanvasInteraction& interaction = *shown().interaction();
    // The click is in board points. The text starts at x 114, so x 110 is 4 points to its left,
    // near enough for the caret to go to the start and not to the end.
    interaction.beginEditing(noteID, std::nullopt, Point{110, 120});
    settle();
    ASSERT_TRUE(host() && host()->editor());
    BoardTextEditor& editor = *host()->editor();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.hasFocus());
    EXPECT_EQ(host()->focus(view->windowHandle()).node, noteID);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("start"));
    // The note is at 100, 100 and measures 160 × 120. An inset of 14 gives 100 + 14 = 114 for both
    // corners, a width of 160 - 28 = 132 and a height of 120 - 28 = 92.
    EXPECT_EQ(editor.geometry(), QRect(114, 114, 132, 92)); // the note less 14 on each side
    EXPECT_EQ(editor.textCursor().position(), 0);           // the click lay 4 points left of the text
    const double size = editor.font().pointSizeF();

    shown().setViewport(CanvasViewport(Size{-100, -50}, 2));
    settle();
    // Each board value is doubled and then moved by the offset: x is 114 × 2 - 100 = 128, y is 114
    // × 2 - 50 = 178, and the size is 132 × 2 = 264 by 92 × 2 = 184. The font has to double too,
    // or the text would wrap differently from the node's.
    EXPECT_EQ(editor.geometry(), QRect(128, 178, 264, 184)); // insets scaled, moved with the view
    EXPECT_NEAR(editor.font().pointSizeF(), size * 2, 0.01);

    // Typing reaches the draft; 1.5 s later the node holds it and the edit goes on.
    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, QStringLiteral(" hello"));
    EXPECT_EQ(state(noteID).draft(), QStringLiteral("start hello"));
    time.clock.advance(1500);
    EXPECT_EQ(stored(noteID).text(), QStringLiteral("start hello"));
    EXPECT_EQ(interaction.editingID(), noteID);

    // Ctrl+A and Delete act in the editor.
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    // These keys could also mean the canvas's own select all and delete. Here the editor must take
    // them: its text is emptied and the note stays on the board.
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(editor.toPlainText(), QString());

    // Escape during a preedit keeps the edit; without one it ends it.
    preedit(&editor, QStringLiteral("ab"));
    // During a composition Escape belongs to the input method. If it ended the edit here, the text
    // being composed would be lost.
    QTest::keyClick(&editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(interaction.editingID(), noteID);
    commit(&editor, QStringLiteral("x"));
    EXPECT_EQ(state(noteID).draft(), QStringLiteral("x"));

    // Losing the focus ends the edit once the focus has stayed away a little, with one final commit.
    view->setFocus();
    settle();
    // The focus has already gone, but the edit is still open: the end is decided by a later check
    // on the test clock, not by the loss of focus itself.
    EXPECT_EQ(interaction.editingID(), noteID);
    time.clock.advance(150);
    settle();
    EXPECT_EQ(interaction.editingID(), std::nullopt);
    // The committed "x" was still only a draft, since the clock had not moved far enough for the
    // save while typing. It is the end of the edit that stores it.
    EXPECT_EQ(stored(noteID).text(), QStringLiteral("x"));
    EXPECT_EQ(host()->editor(), nullptr);
}

// The check after a resign looks at where the focus is by then. Only a focus that has settled on
// something else ends the edit; one that is back in the editor, or nowhere, does not.
TEST_F(EditTest, AResignKeepsTheEditWhenTheFocusComesBackOrGoesNowhere)
{
    CanvasInteraction& interaction = *shown().interaction();
    interaction.beginEditing(noteID, std::nullopt, Point{110, 120});
    settle();
    ASSERT_TRUE(host() && host()->editor());
    BoardTextEditor& editor = *host()->editor();
    ASSERT_TRUE(editor.hasFocus());

    // Away to the canvas and back before the check: the edit goes on.
    view->setFocus();
    settle();
    // 100 ms is short of the wait; the test above ends its edit after 150. The focus comes back,
    // and another 100 ms carry the clock past the moment of the check, which then finds the editor
    // focused.
    time.clock.advance(100);
    editor.setFocus();
    settle();
    time.clock.advance(100);
    EXPECT_EQ(interaction.editingID(), noteID);

    // No focus at all (another application took the keyboard): the edit goes on.
    editor.clearFocus();
    settle();
    time.clock.advance(200);
    EXPECT_EQ(interaction.editingID(), noteID);
    EXPECT_NE(host()->editor(), nullptr);
}

TEST_F(EditTest, AnEmptyPlacedTextShowsItsPlaceholderAndGoesWhenLeftEmpty)
{
    // The last argument opens the new node for editing at once: no beginEditing() call follows,
    // yet an editor is there after settle(). The test with the shape passes false and begins the
    // edit itself.
    const std::optional<QUuid> placed =
        addNode(shown(), NodeKind::text, JSONObject{{QStringLiteral("text"), QString()}}, Rect(100, 300, 120, 24), true);
    ASSERT_TRUE(placed);
    settle();
    ASSERT_TRUE(host() && host()->editor());
    EXPECT_EQ(host()->editor()->placeholderText(), QStringLiteral("テキスト"));
    EXPECT_TRUE(host()->editor()->hasFocus());
    QTest::keyClick(host()->editor(), Qt::Key_Escape);
    settle();
    // Nothing was typed, so Escape leaves an empty text node, which would be invisible on the
    // board. It is removed, and looking up its id gives null.
    EXPECT_EQ(shown().board().node(*placed), nullptr);
}

// An auto-sized node is as wide as its text, and an empty text has almost no width. The editor and
// the drawn box must take the placeholder's width instead, or only a sliver of it would show.
TEST_F(EditTest, AnAutoSizedTextsEditorShowsItsPlaceholderWholeAtTheBodysSize)
{
    shown().setViewport(CanvasViewport(Size{0, 0}, 2));
    const std::optional<QUuid> placed = addNode(
        shown(), NodeKind::text, JSONObject{{QStringLiteral("text"), QString()}, {QStringLiteral("sizing"), QStringLiteral("auto")}},
        Rect(100, 200, 8, 22), true);
    ASSERT_TRUE(placed);
    settle();
    BoardTextEditor* editor = host() ? host()->editor() : nullptr;
    ASSERT_TRUE(editor);
    // The text's board points at the zoom, as the body draws and the measure counts them.
    const double line = BoardText::lineHeight(15, QFont::Normal, BoardFont::sans);
    // The line height is in board points and the font metrics in view pixels, so the first is
    // multiplied by the zoom of 2. The tolerance allows for fonts rounding their metrics to whole
    // pixels.
    EXPECT_NEAR(QFontMetricsF(editor->font(), editor).lineSpacing(), line * 2, 2.5);
    // The whole placeholder fits on the editor's first line.
    const double placeholder = QFontMetricsF(editor->font(), editor).horizontalAdvance(editor->placeholderText());
    EXPECT_GE(editor->width(), placeholder);
    // The edit box drawn round the text holds the placeholder, not one glyph of it.
    EXPECT_GE(state(*placed).displayFrame().width() * 2, placeholder - 1);
    QTest::keyClicks(editor, QStringLiteral("Label A"));
    settle();
    EXPECT_GE(editor->width(), QFontMetricsF(editor->font(), editor).horizontalAdvance(QStringLiteral("Label A")));
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
}

// If the editor's font differed from the one the body is drawn with, the text would jump or wrap
// anew when an edit begins or ends. The zoom of 2 catches a size that is right only at scale 1.
TEST_F(EditTest, NoteAndShapeEditorsShowTheirTextAtTheBodysSizeAtEveryZoom)
{
    const std::optional<QUuid> shape = addNode(
        shown(), NodeKind::shape, JSONObject{{QStringLiteral("text"), QStringLiteral("label")}, {QStringLiteral("shape"), QStringLiteral("rect")}},
        Rect(100, 300, 160, 80), false);
    ASSERT_TRUE(shape);
    struct Case {
        const char* name;
        QUuid id;
        BoardText::Material material;
    };
    const QList<Case> cases{{"note", noteID, BoardText::Material::note}, {"shape", *shape, BoardText::Material::shape}};
    for (const Case& c : cases) {
        for (const double scale : {1.0, 2.0}) {
            shown().setViewport(CanvasViewport(Size{0, 0}, scale));
            shown().interaction()->beginEditing(c.id);
            settle();
            BoardTextEditor* editor = host() ? host()->editor() : nullptr;
            ASSERT_TRUE(editor) << c.name;
            // The node's board points at the zoom, as the body draws and the measure counts them.
            const BoardText::Metrics m = BoardText::metrics(stored(c.id).props, c.material);
            const double line = BoardText::lineHeight(m.pointSize, m.weight, BoardFont::sans);
            // The allowed difference grows with the scale, since an error in the unscaled font
            // size is magnified by the zoom: 1.5 pixels at 1 and 3 at 2.
            EXPECT_NEAR(QFontMetricsF(editor->font(), editor).lineSpacing(), line * scale, 1.5 * scale)
                << c.name << " at " << scale;
            QTest::keyClick(editor, Qt::Key_Escape);
            settle();
        }
    }
}

// Cells have an editor of their own, so editor() is null while cellEditor() is set. Tab and Return
// store the cell and open the next one within the same edit, without going back to the canvas.
TEST_F(EditTest, ATableCellIsEditedInPlaceAndTabAndReturnMoveTheCell)
{
    CanvasInteraction& interaction = *shown().interaction();
    interaction.beginEditing(tableID, TableMetrics::Cell{0, 0});
    settle();
    ASSERT_TRUE(host() && host()->cellEditor());
    EXPECT_EQ(host()->editor(), nullptr);
    RichCellEditor* editor = host()->cellEditor();
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(host()->focus(view->windowHandle()).node, tableID);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a"));
    const Rect cell = TableMetrics::rect(0, 0, stored(tableID).props, 200);
    // The cell's rectangle is relative to the table, so the table's origin of 400, 100 is added,
    // and then the cell's text insets of 12 across and 8 down. The sum is cut to whole pixels.
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(int(400 + cell.minX() + 12), int(100 + cell.minY() + 8)));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Tab);
    settle();
    EXPECT_EQ(state(tableID).editingCell(), (TableMetrics::Cell{0, 1}));
    EXPECT_EQ(TableMetrics::cells(stored(tableID).props).at(0).at(0), QStringLiteral("x"));
    // The host is asked for its cell editor again after each move. The pointer taken for the first
    // cell is not used any more, as the move may have replaced that editor.
    ASSERT_TRUE(host()->cellEditor());
    EXPECT_EQ(host()->cellEditor()->toPlainText(), QStringLiteral("b"));
    EXPECT_TRUE(host()->cellEditor()->hasFocus());
    QTest::keyClick(host()->cellEditor(), Qt::Key_Return);
    settle();
    // Return goes down a row in the same column, from row 0, column 1 to row 1, column 1, while
    // Tab went one column to the right.
    EXPECT_EQ(state(tableID).editingCell(), (TableMetrics::Cell{1, 1}));
    EXPECT_EQ(interaction.editingID(), tableID);
    QTest::keyClick(host()->cellEditor(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(interaction.editingID(), std::nullopt);
}

// While a cell is typed in, the larger size lives only in the node's preview frame. The stored
// frame stays as it is, so other readers of the board do not see a size that belongs to an unsaved
// draft.
TEST_F(EditTest, TheTableGrowsWithTheTypedCellAndTheGrowthEndsWithTheEdit)
{
    // The table at its measured size, as tables are.
    QList<BoardNode> nodes = shown().board().nodes;
    // The fixture's table is 200 × 100 whatever its cells need. Setting the measured size first
    // means that a preview frame can come only from the typed text, not from a frame that was
    // wrong from the start.
    for (BoardNode& node : nodes) {
        if (node.id == tableID)
            node.frame.size = TableMetrics::size(node.props);
    }
    setNodes(nodes);
    const Rect measured = stored(tableID).frame;
    CanvasInteraction& interaction = *shown().interaction();
    interaction.beginEditing(tableID, TableMetrics::Cell{1, 0});
    settle();
    ASSERT_TRUE(host() && host()->cellEditor());
    RichCellEditor* editor = host()->cellEditor();
    EXPECT_EQ(state(tableID).previewFrame(), std::nullopt); // the stored text fits as it is

    // A long text, not yet saved: the table is drawn taller (and no narrower) while it is typed.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("a long line of words that wraps in its column more than once or twice"));
    settle();
    const std::optional<Rect> grown = state(tableID).previewFrame();
    ASSERT_TRUE(grown);
    // The table grows to the right and downwards: its origin stays at 400, 100, so the cell being
    // typed in does not move away under the caret.
    EXPECT_EQ(grown->origin, (Point{400, 100}));
    EXPECT_GT(grown->size.width, measured.size.width);
    EXPECT_GT(grown->size.height, measured.size.height);
    EXPECT_EQ(stored(tableID).frame, measured);

    // Typed back to a short text, the preview follows down again.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("c"));
    settle();
    // The display frame, not the preview, is compared here, so it makes no difference whether the
    // short text clears the preview or leaves one of the measured size.
    EXPECT_EQ(state(tableID).displayFrame(), measured);

    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(interaction.editingID(), std::nullopt);
    EXPECT_EQ(state(tableID).previewFrame(), std::nullopt);
}

TEST_F(EditTest, AKeyTypedOnASelectedCellReplacesItsTextAndFacesReachTheFile)
{
    CanvasInteraction& interaction = *shown().interaction();
    NodeState& table = state(tableID);
    // The key code is 0 and only the text "z" is set, as the text is what the cell should receive.
    // The pending key is put on the node before the edit begins, because the editor takes it when
    // it opens.
    const QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("z"));
    table.setPendingKey(&typed);
    interaction.beginEditing(tableID, TableMetrics::Cell{1, 0});
    settle();
    ASSERT_TRUE(host()->cellEditor());
    RichCellEditor& editor = *host()->cellEditor();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("z"));
    // The key is used up on opening. If it stayed, the next cell to be opened would have its text
    // replaced by "z" as well.
    EXPECT_EQ(table.pendingKey(), nullptr);
    EXPECT_EQ(table.draft(), QStringLiteral("z"));

    // Ctrl+B on a selection makes a bold run; without one it formats the whole cell.
    QTest::keyClicks(&editor, QStringLiteral("ip"));
    QTextCursor cursor = editor.textCursor();
    // The text is "zip" by now. The anchor goes to 1 and the caret to 3, so exactly "ip" is
    // selected and the bold run must begin after the "z".
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(table.richDraft());
    TextFace bold;
    bold.bold = true;
    EXPECT_EQ(*table.richDraft(), (QList<TextRun>{{QStringLiteral("z"), {}}, {QStringLiteral("ip"), bold}}));
    EXPECT_EQ(table.selectionFace()->bold, true);
    interaction.endEditing();
    settle();
    // The runs are read from the stored cell after the edit has ended, to show that the faces
    // survive the way from the draft into the node's properties and back.
    EXPECT_EQ(TableMetrics::cellRuns(1, 0, stored(tableID).props),
              (QList<TextRun>{{QStringLiteral("z"), {}}, {QStringLiteral("ip"), bold}}));
    EXPECT_EQ(host()->cellEditor(), nullptr);
    EXPECT_EQ(table.selectionFace(), std::nullopt);

    // The face of a whole cell when nothing is selected; the editor reloads with it.
    interaction.beginEditing(tableID, TableMetrics::Cell{0, 1});
    settle();
    ASSERT_TRUE(host()->cellEditor());
    QTest::keyClick(host()->cellEditor(), Qt::Key_I, Qt::ControlModifier);
    settle();
    // Cell 0, 1 has no selection, so italic goes into the cell's style and not into a run. It is
    // stored at once, with the edit still open, and the reloaded editor then has it in its base
    // face.
    EXPECT_EQ(TableMetrics::cellStyle(0, 1, stored(tableID).props).face.italic, true);
    ASSERT_TRUE(host()->cellEditor());
    EXPECT_TRUE(host()->cellEditor()->content().base.italic.value_or(false));
    interaction.endEditing();
    settle();
}

// A column is one draft line, "name type", shown in two fields. Writing a field has to rebuild the
// whole line without losing the other field's part, and the flag in the result tells whether the
// name contained white space, which sends the user on to the type.
TEST(EntityRowEditorLine, TheNameAndTypeFieldsWriteOneDraftLine)
{
    using NameWrite = EntityRowEditor::NameWrite;
    struct Case {
        QString line, name;
        NameWrite expected;
    };
    // In the first case the name "user id" splits at its space, and "id" joins "bigint": the line
    // is "user idbigint". "user " has nothing after the space, so the type is unchanged but the
    // flag is still true. "users" has no space, so only the first word changes and the flag is
    // false.
    const QList<Case> names = {
        // A space inside "userid": what follows joins the front of the type, as typed.
        {QStringLiteral("userid bigint"), QStringLiteral("user id"), {QStringLiteral("user idbigint"), true}},
        {QStringLiteral("user bigint"), QStringLiteral("user "), {QStringLiteral("user bigint"), true}},
        {QStringLiteral("user"), QStringLiteral("user\t x "), {QStringLiteral("user x"), true}},
        {QStringLiteral("user bigint"), QStringLiteral("users"), {QStringLiteral("users bigint"), false}},
        {QStringLiteral("us"), QStringLiteral("use"), {QStringLiteral("use"), false}},
    };
    for (const Case& c : names)
        EXPECT_EQ(EntityRowEditor::writeName(c.line, c.name), c.expected) << c.name.toStdString();
    // An empty type also drops the space before it, so no line ends in a blank. In the next check
    // the white space round the typed type is trimmed in the same way.
    EXPECT_EQ(EntityRowEditor::writeType(QStringLiteral("user bigint"), QString()), QStringLiteral("user"));
    EXPECT_EQ(EntityRowEditor::writeType(QStringLiteral("user"), QStringLiteral(" text\t")), QStringLiteral("user text"));
}

TEST_F(EditTest, AnEntityColumnIsEditedInTwoFieldsAndEscapeCommitsTheLine)
{
    BoardNode entity;
    entity.id = QUuid::createUuid();
    entity.kind = NodeKind::entity;
    entity.frame = Rect(100, 300, 240, 100);
    entity.props = JSONValue::parse(QByteArrayView(
                                        R"({"title":"accounts","columns":[{"name":"id","type":"bigint","key":"pk"},{"name":"userid","type":"bigint"}]})"))
                       ->objectValue()
                       .value();
    QList<BoardNode> nodes = shown().board().nodes;
    nodes.append(entity);
    setNodes(nodes);
    settle();

    // The title in one field.
    beginEntityEditing(shown(), entity.id, std::nullopt, false);
    settle();
    ASSERT_TRUE(host()->entityEditor());
    EXPECT_EQ(host()->entityEditor()->mode(), EntityRowEditor::Mode::title);
    EXPECT_EQ(host()->entityEditor()->nameField()->text(), QStringLiteral("accounts"));
    EXPECT_EQ(host()->entityEditor()->nameField()->placeholderText(), QStringLiteral("テーブル名"));
    EXPECT_TRUE(host()->entityEditor()->nameField()->hasFocus());
    EXPECT_EQ(host()->focus(view->windowHandle()).holder, EditorFocus::Holder::fieldEditor);

    // A column: the name and the type over one line, beside the key cell.
    beginEntityEditing(shown(), entity.id, 1, false);
    settle();
    ASSERT_TRUE(host()->entityEditor());
    EntityRowEditor& row = *host()->entityEditor();
    EXPECT_EQ(row.mode(), EntityRowEditor::Mode::column);
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("userid"));
    EXPECT_EQ(row.typeField()->text(), QStringLiteral("bigint"));
    EXPECT_EQ(row.typeField()->placeholderText(), QStringLiteral("型"));
    // The row starts 26 to the right of the card's edge, past the key cell: 100 + 26 = 126. Down,
    // 36 for the title and 26 for the first column give 362. The width is 240 - 38 = 202, which
    // leaves 12 free at the right, and the row is 26 high.
    EXPECT_EQ(row.geometry(), QRect(126, 300 + 36 + 26, 240 - 38, 26));
    EXPECT_TRUE(row.nameField()->hasFocus());
    // The caret goes between "user" and "id". The space typed there makes the name "user id",
    // which splits the line: "user" stays in the name field and "id" goes to the front of the
    // type, with the focus following it.
    row.nameField()->setCursorPosition(4);
    QTest::keyClick(row.nameField(), Qt::Key_Space);
    settle();
    EXPECT_EQ(state(entity.id).draft(), QStringLiteral("user idbigint"));
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("user"));
    EXPECT_EQ(row.typeField()->text(), QStringLiteral("idbigint"));
    EXPECT_TRUE(state(entity.id).editingType());
    EXPECT_TRUE(row.typeField()->hasFocus());

    // Escape in the type field commits the line once: the column changes, the title stays.
    QTest::keyClick(row.typeField(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(shown().interaction()->editingID(), std::nullopt);
    const QList<EntityColumn> columns = EntityMetrics::columns(stored(entity.id).props);
    // An assertion that stops the test, since columns[1] below would be out of range if the commit
    // had lost a column.
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[1].name, QStringLiteral("user"));
    EXPECT_EQ(columns[1].type, QStringLiteral("idbigint"));
    EXPECT_EQ(stored(entity.id).stringProp(u"title"), QStringLiteral("accounts"));
    EXPECT_EQ(host()->entityEditor(), nullptr);
}

TEST_F(EditTest, AColumnOpenedFirstEditsItsOwnLineInTheCardsLook)
{
    BoardNode entity;
    entity.id = QUuid::createUuid();
    entity.kind = NodeKind::entity;
    entity.frame = Rect(100, 300, 240, 100);
    entity.props = JSONValue::parse(QByteArrayView(
                                        R"({"title":"cache_messages","columns":[{"name":"id","type":"bigint","key":"pk"},{"name":"uid","type":"integer"}]})"))
                       ->objectValue()
                       .value();
    QList<BoardNode> nodes = shown().board().nodes;
    nodes.append(entity);
    setNodes(nodes);
    // The dark appearance is set on the view before the editor opens, so the row has to take up
    // the colours and the zoom when it is created.
    Appearance::set(view.get(), true);
    shown().setViewport(CanvasViewport(Size{0, 0}, 2));
    settle();

    // Straight onto a column, as a double click on its row does: its own line, not the title.
    beginEntityEditing(shown(), entity.id, 1, false);
    settle();
    ASSERT_TRUE(host()->entityEditor());
    EntityRowEditor& row = *host()->entityEditor();
    EXPECT_EQ(row.mode(), EntityRowEditor::Mode::column);
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("uid"));
    EXPECT_EQ(row.typeField()->text(), QStringLiteral("integer"));
    // The dark card's text colours, at the zoom.
    EXPECT_EQ(row.nameField()->palette().color(QPalette::Text), Theme::resolve(Theme::text(), true));
    EXPECT_EQ(row.typeField()->palette().color(QPalette::Text), Theme::resolve(Theme::text2(), true));
    EXPECT_DOUBLE_EQ(row.nameField()->font().pointSizeF(), Theme::font(13).pointSizeF() * 2);

    // End puts the caret behind "uid" wherever it was on opening and clears a selection, so the
    // typed letters are added to the name and do not replace it.
    QTest::keyClick(row.nameField(), Qt::Key_End);
    QTest::keyClicks(row.nameField(), QStringLiteral("_y"));
    QTest::keyClick(row.nameField(), Qt::Key_Return);
    settle();
    const QList<EntityColumn> columns = EntityMetrics::columns(stored(entity.id).props);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[1].name, QStringLiteral("uid_y"));
    EXPECT_EQ(columns[1].type, QStringLiteral("integer"));
    EXPECT_EQ(stored(entity.id).stringProp(u"title"), QStringLiteral("cache_messages"));
}

// The narrowest entity leaves its name field room for three letters beside the type's well: while
// a column is edited the entity grows with the name as typed, a composition included, so the whole
// name shows; the edit ended, it is its own width again.
TEST_F(EditTest, AnEditedColumnsRowGrowsToShowItsWholeName)
{
    BoardNode entity;
    entity.id = QUuid::createUuid();
    entity.kind = NodeKind::entity;
    entity.frame = Rect(100, 300, 200, 94);
    // The second column has no type at all, so only its name can make the card grow.
    entity.props = JSONValue::parse(QByteArrayView(R"({"title":"t","columns":[{"name":"id","type":"bigint","key":"pk"},{"name":"x"}]})"))
                       ->objectValue()
                       .value();
    QList<BoardNode> nodes = shown().board().nodes;
    nodes.append(entity);
    setNodes(nodes);
    settle();
    beginEntityEditing(shown(), entity.id, 1, false);
    settle();
    ASSERT_TRUE(host()->entityEditor());
    EntityRowEditor& row = *host()->entityEditor();
    QTest::keyClick(row.nameField(), Qt::Key_End);
    QTest::keyClick(row.nameField(), Qt::Key_Backspace);
    QTest::keyClicks(row.nameField(), QStringLiteral("name"));
    // The attribute puts the input method's caret at 2, behind both composed characters, and the
    // length of 1 keeps it visible. This is the caret position at which a field too narrow for the
    // text would scroll the start of the name out of sight.
    QInputMethodEvent composing(QStringLiteral("名前"), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)});
    QCoreApplication::sendEvent(row.nameField(), &composing);
    settle();
    const QFontMetricsF metrics(row.nameField()->font());
    // The composed characters are not in the field's text yet, so a width measured from text()
    // alone would cover just "name" and fail here.
    EXPECT_GE(row.nameField()->width(), metrics.horizontalAdvance(QStringLiteral("name名前")))
        << "the name field shows the whole name as typed";
    EXPECT_GT(state(entity.id).displayFrame().width(), 200);
    // The local name hides the commit() helper in this function, so the event is built and sent by
    // hand. It has to come before Escape, which during a composition would not reach the edit.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("名前"));
    QCoreApplication::sendEvent(row.nameField(), &commit);
    QTest::keyClick(row.nameField(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(EntityMetrics::columns(stored(entity.id).props).value(1).name, QStringLiteral("name名前"));
    EXPECT_FALSE(state(entity.id).previewFrame()) << "the card is its own width again";
    EXPECT_EQ(state(entity.id).displayFrame().width(), stored(entity.id).frame.width());
}

TEST(CellEditorArea, ALineToSpareBelowTheCellsTextArea)
{
    // A cell 120 × 40 with lines of 17: 96 × 41 inside its insets.
    EXPECT_EQ(InPlaceEditorHost::cellEditorArea(Rect(0, 0, 120, 40), 17), Rect(12, 8, 96, 41));
    // A cell shorter than a line still shows two; a narrow one has no width, never less.
    EXPECT_EQ(InPlaceEditorHost::cellEditorArea(Rect(10, 20, 20, 20), 17), Rect(22, 28, 0, 34));
}

TEST_F(EditTest, TextNodesFollowTheirTextWhileEditedAndFitAfterOutsideChanges)
{
    // An auto-sized text of one narrow character: at least 8 wide, its editor 30 wider.
    const std::optional<QUuid> placed =
        addNode(shown(), NodeKind::text, JSONObject{{QStringLiteral("text"), QString()}, {QStringLiteral("sizing"), QStringLiteral("auto")}},
                Rect(100, 300, 120, 24), true);
    ASSERT_TRUE(placed);
    settle();
    ASSERT_TRUE(host() && host()->editor());
    QTest::keyClicks(host()->editor(), QStringLiteral("i"));
    settle();
    const std::optional<Rect> preview = state(*placed).previewFrame();
    ASSERT_TRUE(preview);
    EXPECT_GE(preview->width(), 8);
    EXPECT_LT(preview->width(), 20);
    // The extra 30 gives the caret and the next letter room before the node has grown. At scale 1
    // the preview's width needs no conversion, and the sum is rounded up to a whole pixel.
    EXPECT_EQ(host()->editor()->width(), int(std::ceil(preview->width() + 30)));
    QTest::keyClicks(host()->editor(), QStringLiteral(" wider text"));
    // No settle() comes before this check: the preview has to follow while the keys are handled,
    // not on a later turn, or the text would wrap for a moment.
    EXPECT_GT(state(*placed).previewFrame()->width(), preview->width());
    shown().interaction()->endEditing();
    settle();

    // A fixed-width text that an agent makes three lines long grows to them; exports measure nothing.
    BoardNode fixed;
    fixed.id = QUuid::createUuid();
    fixed.kind = NodeKind::text;
    fixed.frame = Rect(100, 400, 200, 20);
    fixed.props.insert(QStringLiteral("text"), QStringLiteral("one"));
    QList<BoardNode> nodes = shown().board().nodes;
    nodes.append(fixed);
    setNodes(nodes);
    settle();
    // The fit is brought up to date first, so oneLine is the height that one line really takes and
    // not the 20 the frame was given.
    flushFits(shown());
    const double oneLine = stored(fixed.id).frame.size.height;
    setText(shown(), fixed.id, QStringLiteral("one\ntwo\nthree"));
    settle();
    flushFits(shown());
    const Rect grown = stored(fixed.id).frame;
    // Only the height follows the text of a fixed-width node; its width of 200 is the user's
    // choice and stays.
    EXPECT_EQ(grown.width(), 200);
    EXPECT_NEAR(grown.height(), TextFitter::fitted(stored(fixed.id), QStringLiteral("one\ntwo\nthree")).height(), 0.5);
    // Three lines must be more than twice as tall as one. This catches a fit that stopped after
    // the second line, without depending on the font's exact line height.
    EXPECT_GT(grown.height(), oneLine * 2);
}

TEST_F(EditTest, AHugeNoteOpensAndTakesKeys)
{
    QString huge;
    // The text grows to at least 1,048,576 UTF-16 units. Each line contains the size reached so
    // far, so no two lines are the same and the layout has mixed scripts to deal with.
    while (huge.size() < (1 << 20))
        huge += QStringLiteral("議事録の行 %1: the notes of one more meeting\n").arg(huge.size());
    setText(shown(), noteID, huge);
    CanvasInteraction& interaction = *shown().interaction();
    interaction.beginEditing(noteID);
    settle();
    ASSERT_TRUE(host() && host()->editor());
    BoardTextEditor* editor = host()->editor();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("yz"));
    ASSERT_TRUE(state(noteID).draft());
    // Only the sizes are compared: the two typed letters add 2 units. A failed comparison of the
    // texts themselves would print more than a million characters.
    EXPECT_EQ(state(noteID).draft()->size(), huge.size() + 2);
    time.clock.advance(1500);
    EXPECT_EQ(stored(noteID).text().size(), huge.size() + 2);
    interaction.endEditing();
    settle();
    EXPECT_EQ(host()->editor(), nullptr);
}

} // namespace in_place_editor_tests
