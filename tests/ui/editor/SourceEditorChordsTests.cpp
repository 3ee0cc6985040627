// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QKeyEvent>

#include <gtest/gtest.h>

namespace wexly::SourceEditorChordsTests {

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
        const QKeyEvent event(QEvent::ShortcutOverride, row.key, row.modifiers, row.text);
        EXPECT_EQ(view.handlesChord(event), row.handled) << QKeySequence(row.key | int(row.modifiers)).toString().toStdString();
    }
}

} // namespace wexly::SourceEditorChordsTests
