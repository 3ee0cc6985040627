// SPDX-License-Identifier: GPL-3.0-or-later
// What a person reads of the windows names keys as this platform does: no menu item, hover
// card, accessible name or tooltip shows a Mac key glyph, in either language.
#include "app/AppCommands.h"
#include "app/AppMenuBar.h"
#include "app/TessaryApp.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/platform/KeyChord.h"
#include "ui/palette/CommandPalette.h"
#include "ui/palette/PaletteHost.h"
#include "ui/palette/PaletteList.h"
#include "ui/project/ProjectWindow.h"

#include "domain/json/JSONValue.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <string_view>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace shown_keys_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Mac modifier glyphs, and Qt's own name for the Super key.
const QRegularExpression& macKeys()
{
    static const QRegularExpression pattern(QStringLiteral("[⌘⌥⇧⌃]|\\bMeta\\b"));
    return pattern;
}

// The shown texts of a window: its menu items with their chords, and every widget's hover
// card, accessible name and tooltip, each with where it was found.
QList<std::pair<QString, QString>> shownTexts(QWidget* window)
{
    QList<std::pair<QString, QString>> texts;
    if (AppMenuBar* bar = AppMenuBar::of(window)) {
        for (QAction* top : bar->actions()) {
            if (!top->menu())
                continue;
            for (QAction* action : top->menu()->actions()) {
                // The text after a tab is what the menu shows as the chord, else Qt's name of it.
                const QString chord = action->text().contains(u'\t')
                                          ? QString()
                                          : action->shortcut().toString(QKeySequence::NativeText);
                texts.append({QStringLiteral("menu ") + top->text(), action->text() + u' ' + chord});
            }
        }
    }
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        if (const HoverName* hover = HoverName::of(widget)) {
            const HoverName::Split card = HoverName::shown(hover->name());
            texts.append({QStringLiteral("hover card of ") + name, card.label + u' ' + card.keys.value_or(QString())});
        }
        texts.append({QStringLiteral("accessible name of ") + name, widget->accessibleName()});
        texts.append({QStringLiteral("tooltip of ") + name, widget->toolTip()});
    }
    return texts;
}

class ShownKeysTest : public ProjectFixture {
protected:
    void TearDown() override
    {
        UIText::install(QStringLiteral("ja"));
        ProjectFixture::TearDown();
    }
};

} // namespace

TEST_F(ShownKeysTest, MenusAndHoverTextsNameKeysTheLinuxWay)
{
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        UIText::install(QString::fromLatin1(language));
        TessaryApp app(QStringList{"wexly"}, {false, false});
        ProjectWindow* window = app.openWindow(project);
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitFor([&] { return window->model().boards().loadState() == ProjectBoards::LoadState::loaded; }));
        // Both panels open and closed, so that their toggles' names both show.
        QList<std::pair<QString, QString>> texts = shownTexts(window);
        window->model().layout().setLayout({true, true, 248, 380});
        QApplication::processEvents();
        texts += shownTexts(window);
        QWidget* home = app.openWindow(QStringLiteral("home"));
        ASSERT_TRUE(home);
        texts += shownTexts(home);

        int chords = 0;
        for (const auto& [where, text] : texts) {
            EXPECT_FALSE(text.contains(macKeys())) << where.toStdString() << ": " << text.toStdString();
            chords += text.contains(QStringLiteral("Ctrl+")) ? 1 : 0;
        }
        EXPECT_GT(chords, 40) << "the walk reaches the menus and the hover cards";

        // Chords in the shown names: in the menu after a tab, on the card as its key cap.
        AppMenuBar* bar = AppMenuBar::of(window);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->action(QStringLiteral("左パネル"))->text().section(u'\t', 1), QStringLiteral("Ctrl+Alt+Shift+S"));
        EXPECT_EQ(bar->action(QStringLiteral("やり直す"))->text().section(u'\t', 1), QStringLiteral("Ctrl+Shift+Z"));
        EXPECT_EQ(bar->action(QStringLiteral("新しいボード"))->text().section(u'\t', 1), QStringLiteral("Ctrl+Alt+N"));
        EXPECT_EQ(bar->action(QStringLiteral("名前を変更…"))->text().section(u'\t', 1), QStringLiteral("F2"));
        if (language == std::string_view("ja")) {
            EXPECT_EQ(HoverName::shown(QStringLiteral("設定（⌘,）")), (HoverName::Split{QStringLiteral("設定"), QStringLiteral("Ctrl+,")}));
            EXPECT_EQ(HoverName::accessibleName(QStringLiteral("左パネル（⌥⇧⌘S）")), QStringLiteral("左パネル（Ctrl+Alt+Shift+S）"));
        } else {
            EXPECT_EQ(HoverName::shown(QStringLiteral("設定（⌘,）")), (HoverName::Split{QStringLiteral("Settings (Ctrl+,)"), std::nullopt}));
            // Every menu, and every item of it, reads in English.
            static const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
            int items = 0;
            for (const auto& [where, text] : texts)
                if (where.startsWith(QStringLiteral("menu "))) {
                    ++items;
                    EXPECT_FALSE(where.contains(japanese) || text.contains(japanese)) << where.toStdString() << ": " << text.toStdString();
                }
            EXPECT_GT(items, 60);
        }
    }
}

// A table text whose key names a chord in glyphs names it as the chord's shown text does.
TEST(ShownKeys, TablesNameTheirKeysChordsAsTheMenusDo)
{
    static const QRegularExpression chord(QStringLiteral("[⌃⌥⇧⌘]+(?:スペース|F\\d{1,2}|[↩⌫⇥⎋⌦↑↓←→]|[!-~])?"));
    int checked = 0;
    for (const char* language : {"en", "ja"}) {
        QFile file(QStringLiteral(":/ui-text/%1.json").arg(QLatin1StringView(language)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto table = JSONValue::parse(QByteArrayView(file.readAll()));
        ASSERT_TRUE(table && table->isObject());
        for (const auto& [key, value] : table->object()) {
            SCOPED_TRACE(key.toStdString());
            EXPECT_FALSE(value.string().contains(macKeys())) << value.string().toStdString();
            for (auto match = chord.globalMatch(key); match.hasNext(); ++checked) {
                const QString shown = UIText::shownKeys(match.next().captured(0));
                EXPECT_TRUE(value.string().contains(shown)) << value.string().toStdString() << " lacks " << shown.toStdString();
            }
        }
    }
    EXPECT_GT(checked, 12);
}

// The palette's commands show the chords of the menu items that do the same, so a chord read
// in the palette is the one that works.
TEST(ShownKeys, PaletteCommandsShowTheChordsTheMenusBind)
{
    UIText::install(QStringLiteral("ja"));
    struct SelectionHost : PaletteHost {
        qsizetype selectionCount() const override { return 1; }
    } host;
    const CommandPalette palette(host);
    QHash<QString, QString> shown;
    for (const CommandPalette::Item& item : palette.allItems())
        if (item.shortcut)
            shown.insert(item.id, PaletteList::shownShortcut(*item.shortcut));
    const auto bound = [](const char* label) {
        for (const CommandMenu& menu : AppCommands::menus())
            for (const CommandItem& item : menu.items)
                if (item.label == QString::fromUtf8(label) && item.chord)
                    return item.chord->shownText();
        return QStringLiteral("no chord");
    };
    const struct {
        const char* row;
        const char* menu;
    } pairs[] = {
        {"cmd:新しいボード", "新しいボード"},     {"cmd:ボード面へ", "ボード面"},
        {"cmd:エディタ面へ", "エディタ面"},       {"cmd:左パネルを開閉", "左パネル"},
        {"cmd:右パネルを開閉", "右パネル"},       {"cmd:パネルをすべて畳む", "パネルをすべて畳む"},
        {"cmd:全体を表示", "全体を表示"},         {"cmd:行へ移動…", "行へ移動…"},
        {"cmd:記号へ移動…", "記号へ移動…"},       {"cmd:問題の一覧", "問題の一覧"},
        {"ai:ask", "AI に頼む…"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.row);
        ASSERT_TRUE(shown.contains(QString::fromUtf8(pair.row)));
        EXPECT_EQ(shown.value(QString::fromUtf8(pair.row)), bound(pair.menu));
        EXPECT_FALSE(shown.value(QString::fromUtf8(pair.row)).contains(macKeys()));
    }
}

} // namespace shown_keys_tests
