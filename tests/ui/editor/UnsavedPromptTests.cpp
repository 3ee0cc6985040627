// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/UnsavedPrompt.h"

#include "services/localization/UIText.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

namespace wexly::UnsavedPromptTests {

using UnsavedPrompt::Kind;

// Checks the questions asked about unsaved changes: their wording, their buttons in Japanese and
// English, and the keys that answer them. UnsavedPrompt::texts turns a Kind, made of a case and
// the file names, into texts that can be compared without a window, while UnsavedPrompt::ask shows
// a modal box and returns the choice. The interface language is shared by the whole process, so
// the test that changes it puts Japanese back.
QStringList names(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(QStringLiteral("f%1.c").arg(i));
    return out;
}

TEST(UnsavedPrompt, TheQuestionsNameTheFilesAndTheirButtons)
{
    const QString sentence = QStringLiteral("保存しないで終了すると、変更は失われます。");
    // These buttons belong to the quit question for any count other than one, zero included; a
    // single file gets a save button without "all".
    const QStringList quitAll{QStringLiteral("すべて保存して終了"), QStringLiteral("保存しないで終了"), QStringLiteral("キャンセル")};
    struct Row {
        Kind kind;
        UnsavedPrompt::Texts texts;
    };
    // A single file is named in the message, so its details list nothing. From two files on the
    // names are listed, eight at most, and the rest are counted: nine files give f1.c to f8.c and
    // then a line for 9 - 8 = 1 more.
    const Row rows[] = {
        {{Kind::Case::close, {QStringLiteral("a.c")}},
         {QStringLiteral("「a.c」への変更を保存しますか？"), QStringLiteral("保存しないと、変更は失われます。"),
          {QStringLiteral("保存"), QStringLiteral("保存しない"), QStringLiteral("キャンセル")}}},
        {{Kind::Case::changedOnDisk, {QStringLiteral("a.c")}},
         {QStringLiteral("「a.c」はほかの場所で変更されています"),
          QStringLiteral("開いてから、ディスク上のファイルが書き換えられました。このまま保存すると、その変更を上書きします。"),
          {QStringLiteral("上書きして保存"), QStringLiteral("変更を破棄して読み直す"), QStringLiteral("キャンセル")}}},
        {{Kind::Case::quit, {QStringLiteral("a.c")}},
         {QStringLiteral("「a.c」に未保存の変更があります"), sentence,
          {QStringLiteral("保存して終了"), QStringLiteral("保存しないで終了"), QStringLiteral("キャンセル")}}},
        {{Kind::Case::quit, {}}, {QStringLiteral("0 個のファイルに未保存の変更があります"), sentence, quitAll}},
        // Two files of one name in different folders are both listed.
        {{Kind::Case::quit, {QStringLiteral("a.c"), QStringLiteral("a.c")}},
         {QStringLiteral("2 個のファイルに未保存の変更があります"), QStringLiteral("a.c\na.c\n\n") + sentence, quitAll}},
        {{Kind::Case::quit, names(8)},
         {QStringLiteral("8 個のファイルに未保存の変更があります"), names(8).join(u'\n') + QStringLiteral("\n\n") + sentence, quitAll}},
        {{Kind::Case::quit, names(9)},
         {QStringLiteral("9 個のファイルに未保存の変更があります"),
          names(8).join(u'\n') + QStringLiteral("\nほか 1 個\n\n") + sentence, quitAll}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.texts.message.toStdString());
        EXPECT_EQ(UnsavedPrompt::texts(row.kind), row.texts);
    }
}

// In an English interface every button of the three questions reads in English.
TEST(UnsavedPrompt, TheButtonsFollowTheInterfaceLanguage)
{
    UIText::install(QStringLiteral("en"));
    const struct {
        Kind kind;
        QStringList buttons;
    } rows[] = {
        {{Kind::Case::close, {QStringLiteral("a.c")}}, {"Save", "Don't Save", "Cancel"}},
        {{Kind::Case::changedOnDisk, {QStringLiteral("a.c")}}, {"Save Anyway", "Discard Changes and Reload", "Cancel"}},
        {{Kind::Case::quit, {QStringLiteral("a.c")}}, {"Save and Quit", "Quit Without Saving", "Cancel"}},
        {{Kind::Case::quit, names(2)}, {"Save All and Quit", "Quit Without Saving", "Cancel"}},
    };
    // The English texts are collected first and compared after the language is back to Japanese,
    // so nothing that runs after this loop depends on how the comparisons turn out.
    QStringList shown;
    for (const auto& row : rows)
        shown.append(UnsavedPrompt::texts(row.kind).buttons.join(u'|'));
    UIText::install(QStringLiteral("ja"));
    for (qsizetype i = 0; i < std::ssize(rows); ++i)
        EXPECT_EQ(shown[i], rows[i].buttons.join(u'|'));
}

TEST(UnsavedPrompt, ReturnSavesCtrlDDiscardsAndEscapeCancels)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        UnsavedPrompt::Choice choice;
    };
    const Row rows[] = {
        {Qt::Key_Return, Qt::NoModifier, UnsavedPrompt::Choice::save},
        {Qt::Key_D, Qt::ControlModifier, UnsavedPrompt::Choice::discard},
        {Qt::Key_Escape, Qt::NoModifier, UnsavedPrompt::Choice::cancel},
    };
    // Each row opens a real box of its own and answers it with one key press.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // The call to ask blocks in the box's own event loop, so the key has to be scheduled
        // beforehand; the timer then fires inside that loop, when the box is up. The row is
        // captured by copy.
        QTimer::singleShot(50, [row] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            // A real key press goes to the focused widget, usually a button; the box itself is the
            // fallback when nothing in it has the focus.
            QWidget* target = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(target, Qt::Key(row.key), row.modifiers);
        });
        // A key that does nothing fails the row instead of leaving the box up.
        QTimer guard;
        // The guard is local to the row, so it is destroyed once the box is answered and cannot
        // close the next row's box. Its 3000 ms leave ample time after the key press at 50 ms.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(-1);
        });
        guard.start(3000);
        // No window: application-modal.
        EXPECT_EQ(UnsavedPrompt::ask(Kind{Kind::Case::close, {QStringLiteral("a.c")}}, nullptr), row.choice);
    }
}

} // namespace wexly::UnsavedPromptTests
