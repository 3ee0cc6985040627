// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalScreen.h"
#include "ui/terminal/TerminalSurface.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <map>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminal_keys_tests {

using namespace wexly;

namespace {

// A window with a field, a terminal after it and the app's chords as window actions.
class TerminalKeysTest : public ::testing::Test {
protected:
    // Sets up two records that the tests compare after each key: ran holds the names of the window
    // actions that fired, and sent holds the bytes meant for the program. No shell runs here, so
    // the screen's output callback is the only place where those bytes arrive.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        surface = new TerminalSurface(window.get());
        // The field comes before the surface, which makes it the stop that focus goes back to when
        // leaving the terminal.
        column->addWidget(field);
        column->addWidget(surface);
        const std::pair<const char*, QKeySequence> chords[] = {
            {"palette", QKeySequence(Qt::CTRL | Qt::Key_K)},
            {"boardSurface", QKeySequence(Qt::CTRL | Qt::Key_1)},
            {"redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
            {"copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
            {"zoomOut", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
            {"menu", QKeySequence(Qt::Key_F10)},
        };
        for (const auto& chord : chords) {
            const QString name = QString::fromLatin1(chord.first);
            auto* action = new QAction(name, window.get());
            action->setShortcut(chord.second);
            // A window shortcut fires wherever the focus is in the window, so the terminal has to
            // claim a key first if the program is to get it.
            action->setShortcutContext(Qt::WindowShortcut);
            // The name is captured by value because it ends with this round of the loop.
            QObject::connect(action, &QAction::triggered, [this, name] { ran << name; });
            // Being the action's parent is not enough: the shortcut works only once the action is
            // added to a widget.
            window->addAction(action);
        }
        // The bytes are copied, since the pointer is only given for the length of the call.
        surface->screen().onOutput = [this](const char* bytes, size_t size) { sent += QByteArray(bytes, qsizetype(size)); };
        window->resize(400, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Focus and shortcuts need a window that is shown and active, so a window that never
        // appears ends the set-up here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        surface->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), surface);
    }
    // Deletes the window with the field, the surface and the actions while ran and sent, which
    // their callbacks write to, still exist.
    void TearDown() override { window.reset(); }

    std::unique_ptr<QWidget> window;
    // The field and the surface belong to the window; these pointers must not be deleted or used
    // after it is reset.
    QLineEdit* field = nullptr;
    TerminalSurface* surface = nullptr;
    QStringList ran;
    QByteArray sent;
};

TEST_F(TerminalKeysTest, TheShellKeepsItsKeysCtrlShiftReachesTheAppAndCtrlShiftTabLeaves)
{
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The app and shell columns are separate because a key may do neither: Ctrl+Shift+C runs no
    // action and sends no bytes, as the terminal handles it itself. Plain Ctrl+K sends bytes and
    // runs nothing, while Ctrl+Shift+K runs "palette" and sends nothing.
    const struct {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* app;   // the action it runs, nullptr: none
        bool shell;        // bytes go to the program
    } cases[] = {
        {"Ctrl+K erases to the end of the line", Qt::Key_K, Qt::ControlModifier, nullptr, true},
        {"Ctrl+C interrupts", Qt::Key_C, Qt::ControlModifier, nullptr, true},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, nullptr, true},
        {"Ctrl+_ undoes in the line editor", Qt::Key_Underscore, ctrlShift, nullptr, true},
        {"Ctrl+@ sets the mark", Qt::Key_At, ctrlShift, nullptr, true},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, nullptr, true},
        {"F10", Qt::Key_F10, Qt::NoModifier, nullptr, true},
        {"Tab completes", Qt::Key_Tab, Qt::NoModifier, nullptr, true},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, nullptr, true},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, nullptr, true},
        {"Ctrl+Shift+K is the app's Ctrl+K", Qt::Key_K, ctrlShift, "palette", false},
        {"Ctrl+Shift+1 types Ctrl+! for the program, not the app's Ctrl+1", Qt::Key_Exclam, ctrlShift, nullptr, true},
        {"Ctrl+Shift+Z is the app's own chord", Qt::Key_Z, ctrlShift, "redo", false},
        {"Ctrl+Shift+C copies in the terminal", Qt::Key_C, ctrlShift, nullptr, false},
        {"Ctrl+Shift+Q stands for a chord the app lacks: the shell's", Qt::Key_Q, ctrlShift, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both records are emptied so that a row sees only its own key.
        ran.clear();
        sent.clear();
        QTest::keyClick(surface, c.key, c.modifiers);
        EXPECT_EQ(ran, c.app ? QStringList{QString::fromLatin1(c.app)} : QStringList());
        EXPECT_EQ(!sent.isEmpty(), c.shell) << sent.toHex().constData();
        // This matters most for the Tab rows, where a key that Qt uses to move the focus must stay
        // in the terminal.
        EXPECT_EQ(QApplication::focusWidget(), surface);
    }

    // The way out: back to the stop before the terminal, with nothing sent.
    sent.clear();
    ran.clear();
    QTest::keyClick(surface, Qt::Key_Backtab, ctrlShift);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(TerminalKeysTest, AReaderReadsTheShownLinesWithTheCursorInThem)
{
    // Feeds the screen as a program's output would, with a carriage return before each line feed.
    surface->feedScreen("$ ls\r\nREADME  日本語.txt\r\n$ ");
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(surface);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::Terminal);
    QAccessibleTextInterface* text = reader->textInterface();
    ASSERT_TRUE(text);
    // What is read has a single "\n" between lines, and the space after the last prompt counts as
    // part of the text.
    const QString shown = QStringLiteral("$ ls\nREADME  日本語.txt\n$ ");
    EXPECT_EQ(text->text(0, text->characterCount()), shown);
    EXPECT_EQ(text->characterCount(), shown.size());
    // The cursor stands after "$ " on the third line, at the end of what is read.
    EXPECT_EQ(text->cursorPosition(), int(shown.size()));
    // Each character's cell, and back: the wide characters take two cells each.
    const QSize cell = surface->cellSize();
    // 語 is character 15: five for "$ ls" and its line end, eight for "README" and two spaces, then
    // 日 and 本. On the screen it starts in column 12 of the second row, because the two characters
    // before it take two cells each.
    const int japanese = int(shown.indexOf(u"語"));
    const QRect box = text->characterRect(japanese);
    EXPECT_EQ(box.topLeft(), surface->mapToGlobal(QPoint((8 + 2 + 2) * cell.width(), cell.height())));
    EXPECT_EQ(text->offsetAtPoint(box.center()), japanese);
    int start = 0, end = 0;
    // Offset 6 lies inside README, and its line begins at 5, right after the first line's end.
    // trimmed() leaves open whether the line end is part of the answer.
    EXPECT_EQ(text->textAtOffset(6, QAccessible::LineBoundary, &start, &end).trimmed(), QStringLiteral("README  日本語.txt"));
    EXPECT_EQ(start, 5);
    // Output moves what is read.
    surface->feedScreen("echo hi\r\nhi\r\n");
    // The new output continues the last prompt's line. The cursor's empty line after "hi" adds
    // nothing to what is read.
    EXPECT_TRUE(text->text(0, text->characterCount()).endsWith(QStringLiteral("$ echo hi\nhi")));
}

} // namespace

} // namespace terminal_keys_tests
