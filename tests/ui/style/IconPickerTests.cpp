// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/IconPicker.h"

#include "domain/icons/IconLibrary.h"
#include "services/localization/UIText.h"

#include "ui/UiTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace icon_picker_tests {

using namespace wexly;

namespace {

struct Picks {
    QList<std::optional<QString>> calls;
    IconPick pick()
    {
        return [this](const std::optional<QString>& name) { calls.append(name); };
    }
};

} // namespace

// The grid's content per query, the empty line, and the icon in force marked only where shown.
TEST(IconPicker, ResultsEmptyLineAndMark)
{
    UIText::setLanguage(QStringLiteral("ja"));
    ASSERT_TRUE(IconLibrary::file());
    const QStringList first = IconLibrary::names().mid(0, IconPickerPanel::limit);
    ASSERT_EQ(first.size(), IconPickerPanel::limit);

    Picks picks;
    IconPickerButton button(QStringLiteral("star"), picks.pick());
    button.setOpen(true);
    IconPickerPanel* panel = button.panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->shown(), first);
    EXPECT_TRUE(panel->emptyLine()->isHidden());
    ASSERT_TRUE(panel->removeButton());
    EXPECT_EQ(panel->removeButton()->text(), QStringLiteral("アイコンを外す"));
    EXPECT_EQ(panel->field()->placeholderText(), QStringLiteral("アイコンを探す"));

    const int gridHeight = panel->grid()->height();
    panel->field()->setText(QStringLiteral("   "));
    EXPECT_EQ(panel->shown(), first);

    panel->field()->setText(QStringLiteral("star"));
    EXPECT_TRUE(panel->shown().contains(QStringLiteral("star")));
    EXPECT_LE(panel->shown().size(), IconPickerPanel::limit);
    EXPECT_TRUE(panel->isMarked(QStringLiteral("star")));

    // The icon in force is never added to results that lack it.
    panel->field()->setText(QStringLiteral("arrow"));
    EXPECT_FALSE(panel->shown().contains(QStringLiteral("star")));
    EXPECT_FALSE(panel->isMarked(QStringLiteral("star")));

    panel->field()->setText(QStringLiteral("zzqqxxnothing"));
    EXPECT_TRUE(panel->shown().isEmpty());
    EXPECT_FALSE(panel->emptyLine()->isHidden());
    EXPECT_EQ(panel->emptyLine()->text(), QStringLiteral("見つかりません"));
    EXPECT_EQ(panel->grid()->height(), gridHeight);

    // A pasted page is cut to the field's length and still searched.
    panel->field()->setText(QString(100000, u'a'));
    EXPECT_LE(panel->field()->text().size(), IconPickerPanel::longestQuery);
    EXPECT_TRUE(picks.calls.isEmpty());
}

// Choosing, removing and closing: `pick` at most once per opening, always followed by the close;
// the query stays for the next opening.
TEST(IconPicker, PickClosesAndTheQueryStays)
{
    Picks picks;
    IconPickerButton button(QStringLiteral("star"), picks.pick());
    button.setOpen(true);
    button.panel()->field()->setText(QStringLiteral("heart"));
    button.panel()->choose(QStringLiteral("heart"));
    EXPECT_FALSE(button.isOpen());
    ASSERT_EQ(picks.calls.size(), 1);
    EXPECT_EQ(picks.calls.at(0), QStringLiteral("heart"));

    // The next opening shows the same query; choosing the icon in force still reports it.
    button.setOpen(true);
    EXPECT_EQ(button.panel()->field()->text(), QStringLiteral("heart"));
    button.panel()->choose(QStringLiteral("star"));
    ASSERT_EQ(picks.calls.size(), 2);
    EXPECT_EQ(picks.calls.at(1), QStringLiteral("star"));

    button.setOpen(true);
    button.panel()->removeButton()->click();
    ASSERT_EQ(picks.calls.size(), 3);
    EXPECT_EQ(picks.calls.at(2), std::nullopt);
    EXPECT_FALSE(button.isOpen());

    // The button toggles: a click while open closes without a pick.
    button.click();
    EXPECT_TRUE(button.isOpen());
    button.click();
    EXPECT_FALSE(button.isOpen());
    EXPECT_EQ(picks.calls.size(), 3);
}

// Clicked open, the picker takes the keys in its search field: typing searches at once.
TEST(IconPicker, OpensWithTheKeysInItsSearchField)
{
    QWidget window;
    window.resize(400, 300);
    Picks picks;
    auto* button = new IconPickerButton(std::nullopt, picks.pick(), Popover::Edge::bottom, {}, &window);
    button->move(20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isOpen());
    IconPickerPanel* panel = button->panel();
    ASSERT_TRUE(panel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->field()->hasFocus());
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("heart"));
    EXPECT_EQ(panel->field()->text(), QStringLiteral("heart"));
    EXPECT_TRUE(panel->shown().contains(QStringLiteral("heart")));
    button->setOpen(false);
}

// Without an icon in force: the add symbol, no remove button; an unreadable catalogue finds nothing.
TEST(IconPicker, NoIconAndNoCatalogue)
{
    Picks picks;
    IconPickerButton button(std::nullopt, picks.pick(), Popover::Edge::top, [](const QString&) { return QStringList(); });
    EXPECT_EQ(button.symbol(), QStringLiteral("photo.badge.plus"));
    EXPECT_EQ(button.size(), QSize(26, 28));
    button.setOpen(true);
    EXPECT_FALSE(button.panel()->removeButton());
    EXPECT_TRUE(button.panel()->shown().isEmpty());
    EXPECT_FALSE(button.panel()->emptyLine()->isHidden());

    button.setCurrent(QStringLiteral("star"));
    EXPECT_TRUE(button.symbol().isEmpty());
    // A name outside the catalogue draws the add symbol again.
    button.setCurrent(QStringLiteral("no-such-icon"));
    EXPECT_EQ(button.symbol(), QStringLiteral("photo.badge.plus"));
}

} // namespace icon_picker_tests
