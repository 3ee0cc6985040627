// SPDX-License-Identifier: GPL-3.0-or-later
// Keys of the board canvas: which reach the controller, which move or delete the selection,
// and what a text field elsewhere keeps.
#include "InputTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/WindowLayout.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace input_keys_tests {

using namespace wexly;
using namespace wexly::input_test;

namespace {

// Sends key events straight to the canvas and reports whether they were accepted. An unaccepted
// key is one that passes on to whatever else may want it, so both answers matter in the tests. By
// default the real controller answers; tests that need to see the calls themselves put the
// recorder in its place.
class InputKeysTest : public CanvasFixture {
protected:
    // Whether the canvas took the key.
    bool press(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}, bool repeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, repeat);
        QApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    }
    bool release(int key, bool repeat = false)
    {
        // A release carries no modifiers or text here; the key and the repeat flag are what the
        // canvas is tested on.
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    }
    // Two notes on one row, 400 apart, so that the second is the neighbour to the right of the
    // first and nothing lies beyond it.
    void addNotes()
    {
        ASSERT_TRUE(board().apply({C::create(node(1, NodeKind::note, {}, {0, 0, 120, 96})),
                                   C::create(node(2, NodeKind::note, {}, {400, 0, 120, 96}))},
                                  person));
    }
    // The node must still be on the board, as its state is dereferenced without a check.
    Rect frameOf(unsigned n) const { return board().state(id(n))->node().frame; }
};

// Separates two reasons for an unaccepted letter: the canvas may hold it back, or the controller
// may see it and decline. The recorded calls tell them apart.
TEST_F(InputKeysTest, ToolLettersReachTheControllerOnlyBare)
{
    input().setTarget(&recorder);
    EXPECT_TRUE(press(Qt::Key_V, {}, "v"));
    EXPECT_FALSE(press(Qt::Key_V, Qt::ControlModifier, "v"));
    EXPECT_FALSE(press(Qt::Key_V, Qt::ShiftModifier, "V"));
    // Shift-C is let through, unlike Shift-V, and keeps its capital in the call.
    EXPECT_TRUE(press(Qt::Key_C, Qt::ShiftModifier, "C"));
    EXPECT_FALSE(press(Qt::Key_Q, {}, "q"));
    // The recorder still notes this letter before declining it, so "key n" does appear in the list
    // below.
    recorder.answer = false;
    EXPECT_FALSE(press(Qt::Key_N, {}, "n")) << "a letter the controller declines passes on";
    recorder.answer = true;
    // While a node is edited, or the inline ask is open, the letter belongs to the text being
    // typed and never gets as far as the controller.
    recorder.editing = true;
    EXPECT_FALSE(press(Qt::Key_N, {}, "n"));
    recorder.editing = false;
    model->layout().setAskingInline(true);
    EXPECT_FALSE(press(Qt::Key_N, {}, "n"));
    // Of the eight presses, three arrive: the bare v, Shift-C and the declined n.
    EXPECT_EQ(recorder.calls, (QStringList{"key v", "key C", "key n"}));
}

// The same letters without the recorder, checked by what they do to the tool, the pointer, the
// chooser and the selection.
TEST_F(InputKeysTest, ToolLettersSwitchTheRealController)
{
    const std::pair<Qt::Key, CanvasTool> cases[] = {
        {Qt::Key_H, CanvasTool::hand},  {Qt::Key_N, CanvasTool::note},    {Qt::Key_S, CanvasTool::shape},
        {Qt::Key_T, CanvasTool::text},  {Qt::Key_F, CanvasTool::frame},   {Qt::Key_X, CanvasTool::connect},
        {Qt::Key_E, CanvasTool::table}, {Qt::Key_V, CanvasTool::select},
    };
    // V comes last, after the table tool, so it has to bring the select tool back and can't pass
    // merely because select was there to begin with.
    for (const auto& [key, tool] : cases) {
        QTest::keyClick(view.get(), key);
        EXPECT_EQ(interaction().tool(), tool) << key;
        // A tool chosen by letter is not locked.
        EXPECT_FALSE(interaction().toolLocked());
    }
    QTest::keyClick(view.get(), Qt::Key_H);
    EXPECT_EQ(interaction().pointer().kind, CanvasInteraction::Pointer::Kind::openHand);

    // "c" and Shift-C toggle the comment tool; its pointer is the comment pointer.
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(interaction().tool(), CanvasTool::comment);
    EXPECT_EQ(interaction().pointer().kind, CanvasInteraction::Pointer::Kind::comment);
    // The second press comes without Shift: either form of the letter leaves the comment tool
    // again, and select takes its place.
    QTest::keyClick(view.get(), Qt::Key_C);
    EXPECT_EQ(interaction().tool(), CanvasTool::select);
    EXPECT_EQ(interaction().pointer().kind, CanvasInteraction::Pointer::Kind::arrow);

    QTest::keyClick(view.get(), Qt::Key_M);
    EXPECT_TRUE(interaction().modeChooserOpen());
    QTest::keyClick(view.get(), Qt::Key_M);
    EXPECT_FALSE(interaction().modeChooserOpen());

    // A tool switch ends the selection unless it is the select tool.
    addNotes();
    // The tool is select at this point, so V changes nothing and the selection stays, while N
    // leaves select and clears it.
    board().select(QList<QUuid>{id(1)});
    QTest::keyClick(view.get(), Qt::Key_V);
    EXPECT_EQ(board().selection(), QList<QUuid>{id(1)});
    QTest::keyClick(view.get(), Qt::Key_N);
    EXPECT_TRUE(board().selection().isEmpty());

    // Last: the picker's search field takes the keys that follow when a window is active, as
    // after an earlier test that showed one.
    QTest::keyClick(view.get(), Qt::Key_D);
    EXPECT_EQ(interaction().tool(), CanvasTool::file);
    EXPECT_TRUE(interaction().filePickerOpen());
}

// The hand lasts from the first press to the real release. Key repeats in between must change
// nothing, or a long hold would flicker between the hand and the tool.
TEST_F(InputKeysTest, SpaceHoldsTheHandUntilReleased)
{
    EXPECT_TRUE(press(Qt::Key_Space, {}, " "));
    EXPECT_TRUE(interaction().spaceDown());
    EXPECT_EQ(interaction().pointer().kind, CanvasInteraction::Pointer::Kind::openHand);
    EXPECT_FALSE(press(Qt::Key_Space, {}, " ", true)) << "repeats are not the canvas's";
    // Some platforms send a release with the repeat flag for a key that is still down; taking it
    // for the real one would drop the hand early.
    EXPECT_FALSE(release(Qt::Key_Space, true));
    EXPECT_TRUE(interaction().spaceDown());
    EXPECT_TRUE(release(Qt::Key_Space));
    EXPECT_FALSE(interaction().spaceDown());
    EXPECT_EQ(interaction().pointer().kind, CanvasInteraction::Pointer::Kind::arrow);
}

// A plain arrow moves the selection by 1 and Shift makes it 10. The first note goes from (0, 0) to
// (1, 0), then (1, 10), then back to (0, 10).
TEST_F(InputKeysTest, ArrowsNudgeOrJumpAndPassOnWithNothingSelected)
{
    addNotes();
    EXPECT_FALSE(press(Qt::Key_Right));
    board().select(QList<QUuid>{id(1)});
    EXPECT_TRUE(press(Qt::Key_Right));
    EXPECT_EQ(frameOf(1).origin, (Point{1, 0}));
    EXPECT_TRUE(press(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(frameOf(1).origin, (Point{1, 10}));
    // Arrow keys may come with the keypad modifier, which must not count as a modifier that blocks
    // the nudge.
    EXPECT_TRUE(press(Qt::Key_Left, Qt::KeypadModifier, {}, true)) << "repeats nudge too";
    EXPECT_EQ(frameOf(1).origin, (Point{0, 10}));

    // Option jumps to the neighbour; none that way passes the key on.
    EXPECT_TRUE(press(Qt::Key_Right, Qt::AltModifier));
    EXPECT_EQ(board().selection(), QList<QUuid>{id(2)});
    // The second note is now selected and has nothing to its right, so the jump isn't taken and
    // the selection has nowhere to go.
    EXPECT_FALSE(press(Qt::Key_Right, Qt::AltModifier));

    // During editing the arrows belong to the text cursor; the frame check shows that the declined
    // keys moved nothing either.
    interaction().beginEditing(id(2));
    EXPECT_FALSE(press(Qt::Key_Right));
    EXPECT_FALSE(press(Qt::Key_Left, Qt::AltModifier));
    EXPECT_EQ(frameOf(2).origin, (Point{400, 0}));
}

// Backspace and Delete both remove what is selected, an edge or nodes, unless a node is being
// edited.
TEST_F(InputKeysTest, DeleteRemovesTheSelectionOrTheSelectedEdge)
{
    addNotes();
    ASSERT_TRUE(board().apply({C::connect(edge(9, 1, 2))}, person));
    board().selectEdge(id(9));
    EXPECT_TRUE(press(Qt::Key_Backspace));
    EXPECT_TRUE(board().board().edges.isEmpty());
    // Removing the edge leaves the two nodes it joined.
    EXPECT_EQ(board().board().nodes.size(), 2);

    board().select(QList<QUuid>{id(1)});
    interaction().beginEditing(id(1));
    EXPECT_FALSE(press(Qt::Key_Delete)) << "the editor keeps its keys";
    interaction().endEditing();
    // Selects the note again, so the outcome doesn't depend on what the end of editing does to the
    // selection.
    board().select(QList<QUuid>{id(1)});
    EXPECT_TRUE(press(Qt::Key_Delete));
    EXPECT_EQ(board().board().nodes.size(), 1);
}

// One Escape undoes one thing. The order seen here is the inline ask, the editing, the mode
// chooser, the tool and last the selection.
TEST_F(InputKeysTest, EscapeClosesTheAskFirstThenStepsBackOneLevel)
{
    addNotes();
    board().select(QList<QUuid>{id(1)});
    model->layout().setAskingInline(true);
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(model->layout().askingInline());
    EXPECT_EQ(board().selection(), QList<QUuid>{id(1)}) << "the ask alone closes";

    interaction().beginEditing(id(1));
    ASSERT_TRUE(interaction().editingID());
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(interaction().editingID());
    // The edited node stays selected, so a further Escape would still have something to clear.
    EXPECT_EQ(board().selection(), QList<QUuid>{id(1)});

    interaction().setTool(CanvasTool::note, false);
    // The selection is made after the tool switch because switching to the note tool clears it.
    board().select(QList<QUuid>{id(2)});
    interaction().setModeChooserOpen(true);
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(interaction().modeChooserOpen());
    EXPECT_EQ(interaction().tool(), CanvasTool::note);
    EXPECT_TRUE(press(Qt::Key_Escape));
    // Going back to select keeps the selection, unlike a switch to another tool; the next Escape
    // is the one that clears it.
    EXPECT_EQ(interaction().tool(), CanvasTool::select);
    EXPECT_EQ(board().selection(), QList<QUuid>{id(2)});
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_TRUE(board().selection().isEmpty());
}

// Return needs exactly one selected node: with none or with two it is passed on, since there is no
// single node to open.
TEST_F(InputKeysTest, ReturnOpensTheOnlySelectedNode)
{
    addNotes();
    EXPECT_FALSE(press(Qt::Key_Return));
    board().select(QList<QUuid>{id(1), id(2)});
    EXPECT_FALSE(press(Qt::Key_Return));
    board().select(QList<QUuid>{id(2)});
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(interaction().editingID(), std::optional<QUuid>(id(2)));
    EXPECT_FALSE(press(Qt::Key_Return)) << "already editing";
}

// QWidget normally uses Tab to move the focus, so the canvas has to offer it to the controller
// before that happens. Enter on the keypad arrives with a modifier and is still taken.
TEST_F(InputKeysTest, TabAndReturnGoToTheControllerBeforeTheFocusChain)
{
    input().setTarget(&recorder);
    EXPECT_TRUE(press(Qt::Key_Tab));
    EXPECT_TRUE(press(Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_EQ(recorder.calls, (QStringList{"tab", "enter"}));
}

// The canvas and a line edit share a window and the field has the focus. Keys are still sent to
// the canvas, as if they had passed on to it, and it must decline them.
TEST_F(InputKeysTest, ATextFieldWithTheFocusKeepsItsKeys)
{
    input().setTarget(&recorder);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    view->setParent(&window);
    layout->addWidget(view.get());
    window.show();
    window.activateWindow();
    // A widget reports focus only in an active window, so the rest of the test means nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    EXPECT_FALSE(press(Qt::Key_Escape));
    EXPECT_FALSE(press(Qt::Key_Space, {}, " "));
    EXPECT_FALSE(press(Qt::Key_Return));
    EXPECT_FALSE(press(Qt::Key_Backspace));
    EXPECT_TRUE(recorder.calls.isEmpty());
    // While the canvas edits, Escape is the canvas's all the same.
    recorder.editing = true;
    // Escape is taken here although the field still has the focus, so editing on the canvas
    // outranks the focus check for this key.
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(recorder.calls, QStringList{"escape"});

    // The real controller declines letters while a text field has the focus.
    input().setTarget(nullptr);
    // Called directly, past the canvas's own filter, to show that the controller checks the focus
    // too.
    EXPECT_FALSE(interaction().keyDown(QStringLiteral("n")));
    EXPECT_EQ(interaction().tool(), CanvasTool::select);
    // The window would delete the canvas as its child on leaving this scope, while the fixture
    // owns it as well, so it is taken out first.
    view->setParent(nullptr);
}

} // namespace

} // namespace input_keys_tests
