// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/KeyChord.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace key_chord_tests {

using namespace wexly;

namespace {

KeyChord chord(const QString& key, bool command, bool shift = false, bool option = false, bool control = false)
{
    return KeyChord{key, command, shift, option, control};
}

TEST(KeyChord, GlyphsInControlOptionShiftCommandOrderThenTheKey)
{
    const struct {
        KeyChord chord;
        QString glyphs;
    } cases[] = {
        {chord("S", true), QStringLiteral("⇧⌘S")},
        {chord("s", true, true), QStringLiteral("⇧⌘S")},
        {chord("s", true), QStringLiteral("⌘S")},
        {chord(",", true), QStringLiteral("⌘,")},
        {chord(",", true, false, true), QStringLiteral("⌥⌘,")},
        {chord("k", true, true, true, true), QStringLiteral("⌃⌥⇧⌘K")},
        {chord(QString(QChar(KeyChord::returnKey)), true), QStringLiteral("⌘↩")},
        {chord(QString(QChar(KeyChord::enter)), false), QStringLiteral("↩")},
        {chord(QString(QChar(KeyChord::upArrow)), true, false, true), QStringLiteral("⌥⌘↑")},
        {chord(QString(QChar(KeyChord::f1 + 4)), false), QStringLiteral("F5")},
        {chord(QString(QChar(KeyChord::f1 + 34)), false), QStringLiteral("F35")},
        {chord(QString(QChar(0xF727)), false), QString(QChar(0xF727))}, // Insert: not special
        {chord(QString(QChar(KeyChord::forwardDelete)), false), QStringLiteral("⌦")},
        {chord(QString(QChar(KeyChord::deleteKey)), true), QStringLiteral("⌘⌫")},
        {chord(QString(QChar(KeyChord::tab)), false, false, false, true), QStringLiteral("⌃⇥")},
        {chord(QString(QChar(KeyChord::escape)), false), QStringLiteral("⎋")},
        {chord(" ", true), QStringLiteral("⌘スペース")},
        {chord("1", true), QStringLiteral("⌘1")},
        {chord("", true), QStringLiteral("⌘")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.chord.glyphs(), c.glyphs) << c.glyphs.toStdString();
}

TEST(KeyChord, KeySequenceMapsCommandToCtrlOptionToAltControlToMeta)
{
    const struct {
        KeyChord chord;
        QKeyCombination keys;
    } cases[] = {
        {chord("s", true), Qt::CTRL | Qt::Key_S},
        {chord("S", true), Qt::CTRL | Qt::SHIFT | Qt::Key_S},
        {chord("f", true, true), Qt::CTRL | Qt::SHIFT | Qt::Key_F},
        {chord(",", true, false, true), Qt::CTRL | Qt::ALT | Qt::Key_Comma},
        {chord("k", false, false, false, true), Qt::META | Qt::Key_K},
        {chord(QString(QChar(KeyChord::returnKey)), true), Qt::CTRL | Qt::Key_Return},
        {chord(QString(QChar(KeyChord::enter)), false), QKeyCombination(Qt::Key_Enter)},
        {chord(QString(QChar(KeyChord::deleteKey)), true), Qt::CTRL | Qt::Key_Backspace},
        {chord(QString(QChar(KeyChord::forwardDelete)), false), QKeyCombination(Qt::Key_Delete)},
        {chord(QString(QChar(KeyChord::leftArrow)), true, false, true), Qt::CTRL | Qt::ALT | Qt::Key_Left},
        {chord(QString(QChar(KeyChord::f1 + 11)), false), QKeyCombination(Qt::Key_F12)},
        {chord(QString(QChar(KeyChord::escape)), false), QKeyCombination(Qt::Key_Escape)},
        {chord("[", true), Qt::CTRL | Qt::Key_BracketLeft},
        {chord("=", true), Qt::CTRL | Qt::Key_Equal},
        {chord("0", true), Qt::CTRL | Qt::Key_0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chord.glyphs().toStdString());
        const QKeySequence sequence = c.chord.keySequence();
        ASSERT_EQ(sequence.count(), 1);
        EXPECT_EQ(sequence[0], c.keys);
    }
    EXPECT_TRUE(chord("", true).keySequence().isEmpty());
}

TEST(KeyChord, ShownTextUsesLinuxNamesInCtrlAltShiftSuperOrder)
{
    const struct {
        KeyChord chord;
        QString text;
    } cases[] = {
        {chord("s", true), QStringLiteral("Ctrl+S")},
        {chord("S", true), QStringLiteral("Ctrl+Shift+S")},
        {chord("k", true, true, true, true), QStringLiteral("Ctrl+Alt+Shift+Super+K")},
        {chord("s", true, false, false, true), QStringLiteral("Ctrl+Super+S")},
        {chord(",", true), QStringLiteral("Ctrl+,")},
        {chord(QString(QChar(KeyChord::returnKey)), true), QStringLiteral("Ctrl+Enter")},
        {chord(QString(QChar(KeyChord::enter)), false), QStringLiteral("Enter")},
        {chord(QString(QChar(KeyChord::deleteKey)), true), QStringLiteral("Ctrl+Backspace")},
        {chord(QString(QChar(KeyChord::forwardDelete)), false), QStringLiteral("Del")},
        {chord(QString(QChar(KeyChord::tab)), false, false, false, true), QStringLiteral("Super+Tab")},
        {chord(QString(QChar(KeyChord::escape)), false), QStringLiteral("Esc")},
        {chord(QString(QChar(KeyChord::upArrow)), true, false, true), QStringLiteral("Ctrl+Alt+Up")},
        {chord(QString(QChar(KeyChord::f1 + 11)), false, true), QStringLiteral("Shift+F12")},
        {chord(" ", true), QStringLiteral("Ctrl+Space")},
        {chord("", true), QStringLiteral("Ctrl")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.chord.text(), c.text) << c.text.toStdString();
        // The glyph form reads back as the same chord.
        const std::optional<KeyChord> back = KeyChord::fromGlyphs(c.chord.glyphs());
        ASSERT_TRUE(back) << c.chord.glyphs().toStdString();
        EXPECT_EQ(back->text(), c.text);
        // ↩ names both Return and the keypad's Enter.
        if (c.chord.key != QChar(KeyChord::enter)) {
            EXPECT_EQ(back->keySequence(), c.chord.keySequence()) << c.text.toStdString();
        }
    }
    for (const char* notAChord : {"", "⌘KK", "⌘ト", "⌘F36", "検索"})
        EXPECT_FALSE(KeyChord::fromGlyphs(QString::fromUtf8(notAChord))) << notAChord;
    EXPECT_EQ(KeyChord::fromGlyphs(QStringLiteral("N")).value_or(KeyChord{}).text(), QStringLiteral("N"));
}

TEST(KeyChord, ChordsInsideTextsAreShownByName)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"設定（⌘,）", "設定（Ctrl+,）"},
        {"検索（⇧⌘F）", "検索（Ctrl+Shift+F）"},
        {"発表する資料を選ぶ（⌥⌘P で選んでいる資料を発表）", "発表する資料を選ぶ（Ctrl+Alt+P で選んでいる資料を発表）"},
        {"左パネル（⌃⌘S）", "左パネル（Ctrl+Super+S）"},
        {"⌘ を押しながら離すと", "Ctrl を押しながら離すと"},
        {"⌘K ⌘S", "Ctrl+K Ctrl+S"},
        {"⇧⌘\\", "Ctrl+Shift+\\"},
        {"⌘スペース", "Ctrl+Space"},
        {"⇧F12 で参照", "Shift+F12 で参照"},
        {"行を二度押しで書き、↩ で列を足す", "行を二度押しで書き、Enter で列を足す"},
        {"⌫ と ⎋", "Backspace と Esc"},
        {"⌘）", "Ctrl）"},
        {"A → B ↑", "A → B ↑"}, // arrows alone are arrows
        {"⌥⌘↑", "Ctrl+Alt+Up"},
        {"Settings (Ctrl+,)", "Settings (Ctrl+,)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyChord::shownText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

} // namespace

} // namespace key_chord_tests
