// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace growing_text_editor_tests {

using namespace wexly;

namespace {

// A composer in a window, with counters for its actions.
struct Composer {
    Composer(int minLines = 2, int maxLines = 8, bool withCommandSubmit = true, bool withCancel = true)
        : host(Theme::resolve(Theme::panel(), true), {260, 300})
    {
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new GrowingTextEditor(QStringLiteral("メッセージを入力"), minLines, maxLines);
        layout->addWidget(editor);
        other = new QLineEdit;
        layout->addWidget(other);
        layout->addStretch();
        editor->setOnSubmit([this] { ++submits; });
        if (withCommandSubmit)
            editor->setOnCommandSubmit([this] { ++commandSubmits; });
        if (withCancel)
            editor->setOnCancel([this] { ++cancels; });
        QObject::connect(editor, &GrowingTextEditor::textChanged, [this](const QString& text) { changes << text; });
        host.show();
        settle();
    }

    static void settle() { QCoreApplication::processEvents(); }

    QPlainTextEdit* view() const { return editor->editor(); }

    // Typed text as a keyboard without an input method sends it.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(view(), &press);
        }
    }

    void preedit(const QString& text)
    {
        QInputMethodEvent event(text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(text.size()), 1)});
        QApplication::sendEvent(view(), &event);
    }

    void commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(view(), &event);
    }

    test::Host host;
    GrowingTextEditor* editor;
    QLineEdit* other;
    int submits = 0;
    int commandSubmits = 0;
    int cancels = 0;
    QStringList changes;
};

enum class Outcome { submit, commandSubmit, lineBreak, cancel, nothing };

TEST(GrowingTextEditor, ReturnSubmitsModifiersBreakLinesEscapeCancels)
{
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool withCommandSubmit;
        bool withCancel;
        Outcome outcome;
    } cases[] = {
        {Qt::Key_Return, {}, true, true, Outcome::submit},
        {Qt::Key_Enter, keypad, true, true, Outcome::submit},
        {Qt::Key_Return, Qt::ShiftModifier, true, true, Outcome::lineBreak},
        {Qt::Key_Enter, keypad | Qt::ShiftModifier, true, true, Outcome::lineBreak},
        {Qt::Key_Return, Qt::AltModifier, true, true, Outcome::lineBreak},
        {Qt::Key_Return, Qt::ControlModifier, true, true, Outcome::commandSubmit},
        {Qt::Key_Enter, keypad | Qt::ControlModifier, true, true, Outcome::commandSubmit},
        {Qt::Key_Return, Qt::ControlModifier, false, true, Outcome::submit},
        {Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, true, true, Outcome::lineBreak},
        {Qt::Key_Return, Qt::AltModifier | Qt::ControlModifier, true, true, Outcome::lineBreak},
        {Qt::Key_Return, Qt::MetaModifier, true, true, Outcome::submit},
        {Qt::Key_Escape, {}, true, true, Outcome::cancel},
        {Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier, true, true, Outcome::cancel},
        {Qt::Key_Escape, {}, true, false, Outcome::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString()
                                        << (c.withCommandSubmit ? "" : " no command submit")
                                        << (c.withCancel ? "" : " no cancel"));
        Composer composer(2, 8, c.withCommandSubmit, c.withCancel);
        QTest::keyClicks(composer.view(), QStringLiteral("abc"));
        QTest::keyClick(composer.view(), c.key, c.modifiers);
        EXPECT_EQ(composer.submits, c.outcome == Outcome::submit);
        EXPECT_EQ(composer.commandSubmits, c.outcome == Outcome::commandSubmit);
        EXPECT_EQ(composer.cancels, c.outcome == Outcome::cancel);
        EXPECT_EQ(composer.editor->text(), c.outcome == Outcome::lineBreak ? QStringLiteral("abc\n") : QStringLiteral("abc"));
    }
}

TEST(GrowingTextEditor, NoSubmitWhileAnInputMethodIsComposing)
{
    Composer composer;
    composer.type(QStringLiteral("メモ:"));
    composer.preedit(QStringLiteral("にほん"));
    // The bound text carries the uncommitted composition.
    EXPECT_EQ(composer.editor->text(), QStringLiteral("メモ:にほん"));
    EXPECT_EQ(composer.changes.last(), QStringLiteral("メモ:にほん"));

    QTest::keyClick(composer.view(), Qt::Key_Return);
    QTest::keyClick(composer.view(), Qt::Key_Escape);
    EXPECT_EQ(composer.submits, 0);
    EXPECT_EQ(composer.cancels, 0);
    EXPECT_EQ(composer.editor->text(), QStringLiteral("メモ:にほん"));

    // A change from the owner does not disturb the composition.
    composer.editor->setText(QStringLiteral("ほか"));
    EXPECT_EQ(composer.editor->editor()->shownText(), QStringLiteral("メモ:にほん"));

    // The input method confirms the candidate; the next Return submits.
    composer.commit(QStringLiteral("日本"));
    EXPECT_EQ(composer.editor->text(), QStringLiteral("メモ:日本"));
    QTest::keyClick(composer.view(), Qt::Key_Return);
    EXPECT_EQ(composer.submits, 1);
    EXPECT_EQ(composer.editor->text(), QStringLiteral("メモ:日本"));
}

TEST(GrowingTextEditor, ReplacingTheTextFromTheOwnerClearsItsUndoHistory)
{
    Composer composer;
    QTest::keyClicks(composer.view(), QStringLiteral("hello"));
    EXPECT_EQ(composer.changes.last(), QStringLiteral("hello"));
    EXPECT_TRUE(composer.view()->document()->isUndoAvailable());

    const int reported = int(composer.changes.size());
    composer.editor->setText(QString());
    EXPECT_EQ(composer.view()->toPlainText(), QString());
    EXPECT_FALSE(composer.view()->document()->isUndoAvailable());
    EXPECT_EQ(composer.view()->textCursor().position(), 0);
    // Undo finds nothing to bring back.
    QTest::keyClick(composer.view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(composer.view()->toPlainText(), QString());
    EXPECT_EQ(composer.changes.size(), reported);

    composer.editor->setText(QStringLiteral("下書き"));
    EXPECT_EQ(composer.view()->textCursor().position(), 3);
    EXPECT_EQ(composer.editor->text(), QStringLiteral("下書き"));
}

TEST(GrowingTextEditor, GrowsLineByLineBetweenItsMinimumAndMaximum)
{
    Composer composer(2, 8);
    const double line = composer.editor->lineHeight();
    ASSERT_GT(line, 10);
    EXPECT_EQ(composer.editor->height(), line * 2 + 4);
    int previous = 0;
    for (int lines = 1; lines <= 11; ++lines) {
        SCOPED_TRACE(lines);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("行 %1").arg(i + 1);
        composer.editor->setText(text.join(u'\n'));
        Composer::settle();
        const int height = composer.editor->height();
        if (lines <= 2)
            EXPECT_EQ(height, line * 2 + 4);
        else if (lines <= 8)
            EXPECT_GT(height, previous);
        else
            EXPECT_EQ(height, line * 8 + 4);
        previous = height;
    }
    // Past eight lines it scrolls inside the field, showing no scroll bar.
    EXPECT_FALSE(composer.view()->verticalScrollBar()->isVisible());
    EXPECT_GT(composer.view()->verticalScrollBar()->value(), 0);

    // A long line wraps and grows the field as well.
    composer.editor->setText(QString(60, u'あ'));
    Composer::settle();
    EXPECT_GT(composer.editor->height(), line * 2 + 4);
}

TEST(GrowingTextEditor, FocusFollowsTheOwnerOnTheNextTurnAndReportsBack)
{
    Composer composer;
    composer.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&composer.host));
    composer.other->setFocus();
    Composer::settle();
    QList<bool> reported;
    QObject::connect(composer.editor, &GrowingTextEditor::focusedChanged, [&reported](bool f) { reported << f; });

    composer.editor->setFocused(true);
    EXPECT_FALSE(composer.view()->hasFocus());
    Composer::settle();
    EXPECT_TRUE(composer.view()->hasFocus());
    EXPECT_TRUE(composer.editor->isFocused());

    // Focus moving elsewhere is written back; false from the owner takes nothing away.
    composer.other->setFocus();
    Composer::settle();
    EXPECT_FALSE(composer.editor->isFocused());
    EXPECT_EQ(reported, QList<bool>{false});
    composer.view()->setFocus();
    Composer::settle();
    composer.editor->setFocused(false);
    Composer::settle();
    EXPECT_TRUE(composer.view()->hasFocus());
}

int countNear(const QImage& image, const QColor& colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test::distance(test::pixel(image, x, y), colour) <= tolerance;
    return count;
}

TEST(GrowingTextEditor, PlaceholderShowsOnlyWhileEmpty)
{
    Composer composer;
    QColor placeholder = Theme::resolve(Theme::text3(), true);
    placeholder.setAlphaF(0.75f);
    const QColor shown = test::over(placeholder, Theme::resolve(Theme::panel(), true));
    EXPECT_GT(countNear(test::grabImage(&composer.host), shown, 6), 5);
    composer.preedit(QStringLiteral("か"));
    EXPECT_EQ(countNear(test::grabImage(&composer.host), shown, 6), 0);
    composer.commit(QStringLiteral("か"));
    EXPECT_EQ(countNear(test::grabImage(&composer.host), shown, 6), 0);
    composer.editor->setText(QString());
    EXPECT_GT(countNear(test::grabImage(&composer.host), shown, 6), 5);
}

} // namespace

} // namespace growing_text_editor_tests
