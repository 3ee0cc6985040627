// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modes/EntityTypeChips.h"
#include "ui/modes/ModeAffordances.h"

#include "domain/board/BoardMode.h"
#include "services/localization/UIText.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace entity_type_chips_tests {

using namespace wexly;

namespace {

const QStringList all{"uuid", "text", "varchar(255)", "int", "bigint", "boolean", "numeric", "date", "timestamptz", "jsonb"};

} // namespace

// Which chips show for the typed type part, which is current, and what a press puts in.
TEST(EntityTypeChips, ChipsFilterByWhatWasTyped)
{
    const struct {
        const char* typed;
        QStringList types;
        const char* current;
        const char* pressed; // the type a press on the first chip writes
    } cases[] = {
        {"", all, "", "uuid"},
        {"var", {"varchar(255)"}, "", "varchar(255)"},
        {"TEXT", all, "text", "uuid"},
        {"int?", all, "int", "uuid?"},
        {"b", {"bigint", "boolean"}, "", "bigint"},
        {"zzz", {}, "", nullptr},
        {"???", all, "", "uuid?"},
        {"uuid pk", {}, "", nullptr},
        {"ｕｕｉｄ", {}, "", nullptr}, // full-width letters are not the type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto choice = EntityTypeChips::choose(QString::fromUtf8(c.typed));
        EXPECT_EQ(choice.types, c.types);
        EXPECT_EQ(choice.current, QString::fromUtf8(c.current));
        if (c.pressed) {
            EXPECT_EQ(EntityTypeChips::typeFor(choice.types.first(), QString::fromUtf8(c.typed)), QString::fromUtf8(c.pressed));
        }
    }
    // A long run of "?" stays bounded and shows every type.
    EXPECT_EQ(EntityTypeChips::choose(QString(100000, u'?')).types, all);
}

// The ten hints, two per mode, read as this platform names its keys.
TEST(EntityTypeChips, TheTenHintTexts)
{
    UIText::setLanguage(QStringLiteral("ja"));
    const struct {
        BoardMode mode;
        const char* selected;
        const char* editing;
    } cases[] = {
        {BoardMode::flowchart, "Tab 次の処理", "Tab・↩ 次の処理 · Shift+↩ 改行"},
        {BoardMode::swimlane, "Tab 次の工程", "Tab 次の工程 · ↩ 同じ升に · Shift+↩ 改行"},
        {BoardMode::tree, "Tab 子", "Tab 子 · ↩ 兄弟 · Shift+↩ 改行"},
        {BoardMode::timeline, "Tab 次の時点", "Tab 次の時点 · ↩ 同じ時点に · Shift+↩ 改行"},
        {BoardMode::er, "二度押しで書く · 鍵の欄で主キー・外部キー",
         "↩ 次の列 · ↑↓ 行を移る · Alt+↑↓ 列を動かす · 空の行で Backspace 消す"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModeAffordances::hintText(c.mode, false), QString::fromUtf8(c.selected));
        EXPECT_EQ(ModeAffordances::hintText(c.mode, true), QString::fromUtf8(c.editing));
    }
    // In English too the row names the key as the keyboard does.
    ASSERT_TRUE(UIText::install(QStringLiteral("en")));
    EXPECT_EQ(ModeAffordances::hintText(BoardMode::er, true),
              QStringLiteral("↩ next column · ↑↓ move between rows · Alt+↑↓ move the column · Backspace on an empty row deletes it"));
    for (const BoardMode mode : allCases<BoardMode>())
        for (const bool editing : {false, true})
            EXPECT_FALSE(ModeAffordances::hintText(mode, editing).contains(u'⌫'));
    UIText::install(QStringLiteral("ja"));
}

} // namespace entity_type_chips_tests
