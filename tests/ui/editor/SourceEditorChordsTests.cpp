// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace wexly::SourceEditorChordsTests {

// Checks which key chords the source editor claims for itself and which it leaves to the window's
// menus and shortcuts. The first test asks handlesChord about ShortcutOverride events, the ones Qt
// sends to the focused widget before it tries a shortcut. The second places the editor between two
// line edits in a real window and follows the focus as Tab chords are pressed.
TEST(SourceEditorChords, TheTextKeepsItsKeysAndLeavesUnboundFunctionKeysToTheWindow)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool handled;
    };
    const Row rows[] = {
        {Qt::Key_A, Qt::NoModifier, "a", true},
        {Qt::Key_A, Qt::ShiftModifier, "A", true},
        {Qt::Key_Left, Qt::NoModifier, {}, true},
        {Qt::Key_Return, Qt::NoModifier, "\r", true},
        {Qt::Key_F, Qt::ControlModifier, {}, true},
        {Qt::Key_Z, Qt::ControlModifier, {}, true},
        // Rename, go to definition and find references are the menus'.
        {Qt::Key_F2, Qt::NoModifier, {}, false},
        {Qt::Key_F12, Qt::NoModifier, {}, false},
        {Qt::Key_F12, Qt::ShiftModifier, {}, false},
        {Qt::Key_Minus, Qt::MetaModifier, {}, false},
        // The panel toggles, back and forward are the window's.
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, {}, false},
        {Qt::Key_R, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, {}, false},
        {Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, {}, false},
        {Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, {}, false},
    };
    SourceEditorView view;
    for (const Row& row : rows) {
        // The event is handed straight to handlesChord and not dispatched, so no text is edited
        // and the rows do not affect one another.
        const QKeyEvent event(QEvent::ShortcutOverride, row.key, row.modifiers, row.text);
        EXPECT_EQ(view.handlesChord(event), row.handled) << QKeySequence(row.key | int(row.modifiers)).toString().toStdString();
    }
}

// Tab and Shift+Tab stay the text's (indent, outdent); Ctrl+Shift+Tab leaves for the window's
// stop before the editor, from which Tab comes back, as it leaves a terminal.
TEST(SourceEditorChords, CtrlShiftTabLeavesTheTextAndTabComesBack)
{
    QWidget window;
    // The layout gives the three widgets to the window as their parent, which deletes them with
    // it. The order of adding also sets the focus order: before, view, after.
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* view = new SourceEditorView;
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus changes take effect just in the active window, so the focus checks below depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view);
    // Qt reports Shift+Tab as Key_Backtab, so Ctrl+Shift+Tab is that key with both modifiers. The
    // editor must claim the chord here for the key press to reach it.
    const QKeyEvent overrideEvent(QEvent::ShortcutOverride, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(view->handlesChord(overrideEvent));
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    // Focus must go backwards; a move forwards would end in the line edit after the view.
    EXPECT_EQ(QApplication::focusWidget(), before);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(SourceEditorView::leaveChordText(), QStringLiteral("Ctrl+Shift+Tab"));
}

} // namespace wexly::SourceEditorChordsTests
