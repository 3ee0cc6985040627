// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace pop_up_menu_tests {

using namespace wexly;

namespace {

// Builds menus from item descriptions and checks their actions, their look and how long they live.
// Title colour can't be read from a QAction, so this helper draws the menu and counts the pixels
// close to the theme's red. The first test works on a menu that is built but never popped up. The
// second goes through the blocking show call, so whatever closes the menu or chooses from it is
// queued on a timer beforehand.
int redPixels(QMenu* menu)
{
    // The menu has not been shown, so it is styled and sized by hand before the picture is taken.
    menu->ensurePolished();
    menu->adjustSize();
    const QImage image = test::grabImage(menu);
    const QColor red = Theme::resolve(Theme::systemRed(), menu);
    // The comparison below adds 1 for each match. A distance of up to 40 lets in the softened
    // pixels at the edges of the letters, as thin text may have few of the pure colour.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test::distance(test::pixel(image, x, y), red) <= 40;
    return count;
}

TEST(PopUpMenu, BuildsChecksRedTitlesSubmenusAndDividers)
{
    QStringList ran;
    PopUpItem looksMarked = PopUpItem::submenu(QStringLiteral("その他"), {
        PopUpItem::action(QStringLiteral("名前を変更"), [&ran] { ran << "rename"; }),
    });
    // A submenu entry is given both marks on purpose: the checks below expect the built action to
    // carry neither.
    looksMarked.checked = true;
    looksMarked.destructive = true;
    QMenu* menu = PopUpMenu::build({
        PopUpItem::action(QStringLiteral("ゴミ箱に入れる"), true, true, [&ran] { ran << "trash"; }),
        PopUpItem::divider(),
        looksMarked,
    });
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("ゴミ箱に入れる"));
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(PopUpMenu::isDestructive(actions[0]));
    EXPECT_TRUE(actions[1]->isSeparator());
    ASSERT_NE(actions[2]->menu(), nullptr);
    EXPECT_FALSE(actions[2]->isChecked());
    EXPECT_FALSE(PopUpMenu::isDestructive(actions[2]));

    // The destructive title is drawn red; a submenu's title never is.
    EXPECT_GT(redPixels(menu), 5);
    // The submenu holds one ordinary item, so zero also shows that plain text and the menu's frame
    // don't count as red at this tolerance.
    EXPECT_EQ(redPixels(actions[2]->menu()), 0);

    // An action of a submenu runs its callback.
    actions[2]->menu()->actions()[0]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(ran, (QStringList{"rename", "trash"}));
}

TEST(PopUpMenu, ShowReturnsWhenClosedAndKeepsTheActionsUntilTheNextMenu)
{
    int ran = 0;
    // A QPointer turns null when its object is deleted, which is how the test tells a menu that is
    // merely closed from one that is gone.
    QPointer<QMenu> shown;
    // Must be queued before show is called, since show returns only once the menu has closed. The
    // timer fires in the event loop that runs meanwhile.
    QTimer::singleShot(0, [&shown] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (shown)
            shown->close(); // closed without a choice
    });
    PopUpMenu::show({PopUpItem::action(QStringLiteral("開く"), [&ran] { ++ran; })}, QPoint(100, 100));
    ASSERT_TRUE(shown);
    EXPECT_EQ(ran, 0);
    QPointer<QAction> kept = shown->actions().value(0);
    // Carries out any deletion already put off with deleteLater. The closed menu's action has to
    // survive this, and triggering it must still reach its callback.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(kept);
    kept->trigger();
    EXPECT_EQ(ran, 1);

    // Choosing with the keyboard runs the item; the earlier menu goes.
    QTimer::singleShot(0, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    // Adding 10 instead of 1 keeps the two callbacks apart: 1 from the kept action plus 10 from
    // this one gives 11, while a second run of the first would give 12.
    PopUpMenu::show({PopUpItem::action(QStringLiteral("閉じる"), [&ran] { ran += 10; })}, QPoint(100, 100));
    EXPECT_EQ(ran, 11);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kept);
}

} // namespace

} // namespace pop_up_menu_tests
