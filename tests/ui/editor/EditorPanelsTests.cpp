// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "ui/editor/CodeActionMenu.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/KeyablePanel.h"
#include "ui/editor/PanelPlacement.h"
#include "ui/editor/RenameField.h"
#include "ui/editor/SourceEditorView.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace EditorPanelsTests {

using namespace wexly;
using FixAction = LanguageServers::FixAction;

// Stands in for the display in the placement tests. The cases below name this rectangle, not the
// member of the same name in their struct.
const QRect screen(0, 0, 1920, 1080);

TEST(PanelPlacement, TheFixMenuGoesBelowTheLineOrAboveItNearTheBottom)
{
    // The text rectangle, the number of actions and the screen go in; frame is the panel's
    // expected place. Without a screen there are no edges to keep to.
    struct Case {
        QRect text;
        int actions;
        std::optional<QRect> screen;
        QRect frame;
    };
    // The panel starts 6 left of the text and 2 below it: 100 - 6 = 94 and 200 + 16 + 2 = 218. Its
    // height fits 26 per row plus 12, for at most eight rows: 38 for one, 90 for three, 220 for
    // twelve or 5000. At y 1000 the bottom would be 1018 + 220 = 1238, past 1080, so it goes to
    // 1000 - 2 - 220 = 778. Sideways, -4 becomes 0 and 1894 becomes 1920 - 360 = 1560.
    const std::vector<Case> cases = {
        {{100, 200, 8, 16}, 12, screen, {94, 218, 360, 220}},
        {{100, 200, 8, 16}, 1, screen, {94, 218, 360, 38}},
        {{100, 200, 8, 16}, 5000, screen, {94, 218, 360, 220}},
        // Its bottom would pass the screen's: above, 2 points over the text.
        {{100, 1000, 8, 16}, 12, screen, {94, 778, 360, 220}},
        {{100, 1000, 8, 16}, 12, std::nullopt, {94, 1018, 360, 220}},
        // Kept on the screen sideways.
        {{2, 200, 8, 16}, 3, screen, {0, 218, 360, 90}},
        {{1900, 200, 8, 16}, 3, screen, {1560, 218, 360, 90}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelPlacement::fixMenu(c.text, c.actions, c.screen), c.frame) << c.text.y() << " " << c.actions;
}

TEST(PanelPlacement, TheRenameFieldGoesBelowTheIdentifierAndStaysOnTheScreen)
{
    EXPECT_EQ(PanelPlacement::renameField({100, 200, 8, 16}, screen), QRect(94, 218, 260, 58));
    // Unlike the menu, the field does not jump above the text. 1068 + 58 = 1126 passes the
    // screen's end, so it is pushed up to 1080 - 58 = 1022, even though it then covers the
    // identifier.
    EXPECT_EQ(PanelPlacement::renameField({100, 1050, 8, 16}, screen), QRect(94, 1022, 260, 58));
    EXPECT_EQ(PanelPlacement::renameField({100, 1050, 8, 16}, std::nullopt), QRect(94, 1068, 260, 58));
}

TEST(CodeActionMenuView, KindsPickTheirSymbols)
{
    // A kind with a dotted ending takes the symbol of its family. Case counts, so "Quickfix" falls
    // back to the light bulb, as do an unknown kind and none at all.
    const std::vector<std::pair<std::optional<QString>, const char*>> cases = {
        {QStringLiteral("quickfix"), "wand.and.stars"},
        {QStringLiteral("quickfix.addImport"), "wand.and.stars"},
        {QStringLiteral("refactor.extract"), "arrow.triangle.branch"},
        {QStringLiteral("refactor.rewrite"), "arrow.triangle.branch"},
        {QStringLiteral("source.organizeImports"), "text.badge.checkmark"},
        {QStringLiteral("Quickfix"), "lightbulb"},
        {QStringLiteral("other"), "lightbulb"},
        {std::nullopt, "lightbulb"},
    };
    for (const auto& [kind, symbol] : cases) {
        FixAction action;
        action.kind = kind;
        EXPECT_EQ(CodeActionMenuView::symbol(action), QString::fromUtf8(symbol)) << kind.value_or("none").toStdString();
    }
}

// A shown and focused editor with its language support. Members are built in order: the settings
// need the preferences, and the support needs the settings.
struct Editor {
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    EditorLanguageSupport support{QStringLiteral("/p/a.ts"), DocumentLanguage::detect(QStringLiteral("/p/a.ts")),
                                  QStringLiteral("const value = other;\n"), settings};
    SourceEditorView view;
    Editor()
    {
        support.attach(&view);
        view.resize(600, 400);
        view.show();
        // Keyboard focus goes only to a widget in the active window, and the rename test checks
        // that Escape gives focus back to this view.
        QApplication::setActiveWindow(&view);
        view.setFocus();
    }
    // The body runs before any member is destroyed, so the support lets go of the view while both
    // still exist.
    ~Editor() { support.detach(); }
    void caret(int offset)
    {
        // Scintilla counts positions in bytes, so the UTF-16 offset is converted first.
        view.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(EditorOffsets::toBytes(view, offset)));
    }
};

QList<FixAction> actions(int count)
{
    QList<FixAction> list;
    for (int i = 0; i < count; ++i) {
        FixAction action;
        // Titles count from 1 and rows from 0: the row at index 11 reads "直す 12".
        action.title = QStringLiteral("直す %1").arg(i + 1);
        list.append(action);
    }
    return list;
}

TEST(CodeActionMenu, TwelveActionsShowEightRowsAndTheKeysReachEveryOne)
{
    Editor editor;
    CodeActionMenuController& menu = editor.support.codeActionMenu();
    std::optional<QString> picked;
    // Starts as true, so the later check for false also proves that the callback ran, and ran
    // after the menu had closed.
    bool openWhenPicked = true;
    ASSERT_TRUE(editor.support.showFixMenu(actions(12), 6, [&](const FixAction& a) {
        picked = a.title;
        openWhenPicked = menu.isOpen();
    }));
    ASSERT_TRUE(menu.list());
    EXPECT_EQ(menu.panel()->height(), 220);
    EXPECT_EQ(menu.panel()->width(), 360);
    EXPECT_EQ(menu.list()->rowsShown(), 8);
    // Twenty presses where eleven reach the last row: the highlight must stop at index 11. If it
    // wrapped around, it would end at 20 - 12 = 8.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(menu.list(), Qt::Key_Down);
    EXPECT_EQ(menu.list()->selection(), 11);
    // With eight rows shown and the last at index 11, the first is 11 - 8 + 1 = 4.
    EXPECT_EQ(menu.list()->firstShown(), 4);
    EXPECT_EQ(menu.panel()->height(), 220);
    QTest::keyClick(menu.list(), Qt::Key_Return);
    EXPECT_EQ(picked, QStringLiteral("直す 12"));
    EXPECT_FALSE(openWhenPicked);
    EXPECT_FALSE(menu.isOpen());
}

TEST(CodeActionMenu, PointerKeysAndReopeningPickWhatTheyShould)
{
    Editor editor;
    CodeActionMenuController& menu = editor.support.codeActionMenu();
    QStringList picks;
    const auto record = [&](const FixAction& a) { picks.append(a.title); };

    // One action: the highlight stays on it.
    editor.support.showFixMenu(actions(1), 0, record);
    EXPECT_EQ(menu.panel()->height(), 38);
    QTest::keyClick(menu.list(), Qt::Key_Up);
    QTest::keyClick(menu.list(), Qt::Key_Down);
    EXPECT_EQ(menu.list()->selection(), 0);

    // A second opening closes the first without a pick and starts on the first row.
    editor.support.showFixMenu(actions(6), 0, record);
    QTest::keyClick(menu.list(), Qt::Key_Down);
    // Opened again without closing, after the highlight had moved to the second row. The check for
    // row 0 shows that the new menu keeps nothing of the old one.
    editor.support.showFixMenu(actions(6), 0, record);
    EXPECT_EQ(menu.list()->selection(), 0);
    EXPECT_TRUE(picks.isEmpty());

    // A click on the third row without hovering first.
    QTest::mouseClick(menu.list(), Qt::LeftButton, {}, menu.list()->rowRect(2).center());
    // Compares the whole list, so an answer from any of the menus replaced earlier would fail here
    // too.
    EXPECT_EQ(picks, QStringList{QStringLiteral("直す 3")});

    // Hovering the fifth row, leaving the panel, then Return.
    editor.support.showFixMenu(actions(6), 0, record);
    QTest::mouseMove(menu.list(), menu.list()->rowRect(4).center());
    // This move must leave the fifth row highlighted, since Return picks the highlighted row
    // wherever the pointer is.
    QTest::mouseMove(menu.list(), QPoint(1, 1));
    QTest::keyClick(menu.list(), Qt::Key_Return);
    EXPECT_EQ(picks.last(), QStringLiteral("直す 5"));

    // Escape, the panel going away (a click outside) and detaching close without a pick.
    editor.support.showFixMenu(actions(3), 0, record);
    QTest::keyClick(menu.list(), Qt::Key_Escape);
    EXPECT_FALSE(menu.isOpen());
    editor.support.showFixMenu(actions(3), 0, record);
    menu.panel()->hide();
    EXPECT_FALSE(menu.isOpen());
    editor.support.showFixMenu(actions(3), 0, record);
    // The editor's destructor detaches once more, so a second detach must do no harm.
    editor.support.detach();
    EXPECT_FALSE(menu.isOpen());
    // Only the click and the Return above count; none of the three ways of closing added a pick.
    EXPECT_EQ(picks.size(), 2);
}

TEST(CodeActionMenu, NothingOpensForAHiddenEditor)
{
    MemoryPreferences preferences;
    AppSettings settings(preferences);
    EditorLanguageSupport support(QStringLiteral("/p/a.ts"), DocumentLanguage::detect(QStringLiteral("/p/a.ts")),
                                  QStringLiteral("x"), settings);
    // Never shown, which is the one thing that makes the support refuse the menu here.
    SourceEditorView view;
    support.attach(&view);
    EXPECT_FALSE(support.showFixMenu(actions(2), 0, [](const FixAction&) {}));
    EXPECT_FALSE(support.codeActionMenu().isOpen());
    support.detach();
}

TEST(RenameField, ReturnHandsOnTheTrimmedNameAfterClosingAndEscapeOnlyCloses)
{
    Editor editor;
    RenameFieldController& field = editor.support.renameField();
    QStringList submitted;
    bool openWhenSubmitted = true;
    const auto submit = [&](const QString& name) {
        submitted.append(name);
        openWhenSubmitted = field.isOpen();
    };
    // In "const value" the name covers offsets 6 to 10, so 9 puts the caret inside it.
    editor.caret(9);
    ASSERT_TRUE(editor.support.showRenameField(QStringLiteral("value"), submit));
    EXPECT_EQ(field.content()->field()->text(), QStringLiteral("value"));
    EXPECT_EQ(field.panel()->size(), QSize(260, 58));
    // The field hands on whatever is left after trimming, even an unchanged or an empty name.
    // Deciding whether such a name is worth a rename is left to the callback's owner.
    const struct {
        const char* typed;
        std::optional<QString> name;
    } cases[] = {
        {"value", QStringLiteral("value")},
        {"  value\t", QStringLiteral("value")},
        {"", QString()},
        {" total ", QStringLiteral("total")},
    };
    for (const auto& c : cases) {
        // The first pass replaces the field opened above; later passes open a new one, as Return
        // has closed the last.
        editor.support.showRenameField(QStringLiteral("value"), submit);
        field.content()->field()->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(field.content()->field(), Qt::Key_Return);
        EXPECT_FALSE(field.isOpen());
        // Must stop the test here, since last() may not be called on an empty list.
        ASSERT_FALSE(submitted.isEmpty());
        EXPECT_EQ(submitted.last(), c.name);
        EXPECT_FALSE(openWhenSubmitted);
    }
    // Only the ends are trimmed; the line break between the two letters stays.
    EXPECT_EQ(RenameFieldView::trimmed(QStringLiteral(" a\nb \t")), QStringLiteral("a\nb"));

    submitted.clear();
    editor.support.showRenameField(QStringLiteral("value"), submit);
    QTest::keyClick(field.content()->field(), Qt::Key_Escape);
    EXPECT_FALSE(field.isOpen());
    EXPECT_EQ(QApplication::focusWidget(), &editor.view);
    // A click elsewhere hides the popup: closed without a name.
    editor.support.showRenameField(QStringLiteral("value"), submit);
    field.panel()->hide();
    EXPECT_FALSE(field.isOpen());
    // A second opening: the first never answers, the second starts with its own text.
    editor.support.showRenameField(QStringLiteral("value"), submit);
    // Kept only to compare addresses. It must not be used after the next opening, which may have
    // destroyed it.
    RenameFieldView* first = field.content();
    editor.support.showRenameField(QStringLiteral("other"), submit);
    EXPECT_NE(field.content(), first);
    EXPECT_EQ(field.content()->field()->text(), QStringLiteral("other"));
    // Covers everything since the list was cleared: Escape, hiding the panel and being replaced
    // all pass on no name.
    EXPECT_TRUE(submitted.isEmpty());
    // Not between two blanks.
    field.close();
    // Puts a second blank at offset 5, so blanks stand at 5 and 6. With the caret between them, no
    // name touches it on either side and there is nothing to rename.
    editor.support.applyCompletion(QStringLiteral(" "), {5, 0}, {}, 1, {});
    ASSERT_EQ(editor.support.text(), QStringLiteral("const  value = other;\n"));
    EXPECT_FALSE(editor.support.showRenameField(QStringLiteral("x"), submit));
}

} // namespace EditorPanelsTests
