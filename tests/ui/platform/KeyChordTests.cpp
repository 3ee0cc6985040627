// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/KeyChord.h"

#include "services/localization/UIText.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace key_chord_tests {

using namespace wexly;

namespace {

// Checks the ways a KeyChord is written out: as glyphs, as a QKeySequence and as the text menus
// show, and that the glyph form parses back into an equal chord. Each test walks a table whose
// rows are built by this helper, with the key first and the modifier flags after it. The
// shown-text test runs its table once per interface language, which it installs itself, and goes
// back to ja at the end.
KeyChord chord(const QString& key, bool command, bool shift = false, bool option = false, bool control = false)
{
    // Filled by position, so the order must follow the members of KeyChord; four of the five
    // values are bool, and two swapped ones would still compile.
    return KeyChord{key, command, shift, option, control};
}

TEST(KeyChord, GlyphsInControlOptionShiftCommandOrderThenTheKey)
{
    // An upper-case letter brings Shift with it: "S" with command alone and "s" with command and
    // shift both give ⇧⌘S, while "s" with command alone gives ⌘S. Function keys are counted from
    // f1, so f1 + 4 is F5 and f1 + 34 is F35. A chord without a key keeps its modifier glyphs.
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
    // Return and the keypad's Enter share the glyph ↩ but stay apart here, as Key_Return and
    // Key_Enter. Likewise deleteKey is the backward one, Key_Backspace, and forwardDelete is
    // Key_Delete.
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
        // A key sequence can hold several combinations, and a chord must fill just one. The
        // assertion also stops the test before sequence[0] is read from an empty sequence.
        ASSERT_EQ(sequence.count(), 1);
        EXPECT_EQ(sequence[0], c.keys);
    }
    // Modifiers alone make no shortcut, though they still have glyphs and a shown text.
    EXPECT_TRUE(chord("", true).keySequence().isEmpty());
}

// Chords read as Qt's menus write them, with the key names of this platform's keyboards.
TEST(KeyChord, ShownTextIsTheMenusTextInEitherLanguage)
{
    // The modifiers stand in another order than in the glyphs: the row with all four reads
    // Super+Ctrl+Alt+Shift+K here and ⌃⌥⇧⌘K there. Without a key the text ends at the last
    // modifier, with no trailing plus.
    const struct {
        KeyChord chord;
        QString text;
    } cases[] = {
        {chord("s", true), QStringLiteral("Ctrl+S")},
        {chord("S", true), QStringLiteral("Ctrl+Shift+S")},
        {chord("g", true, true), QStringLiteral("Ctrl+Shift+G")},
        {chord("g", false, false, false, true), QStringLiteral("Super+G")},
        {chord("k", true, true, true, true), QStringLiteral("Super+Ctrl+Alt+Shift+K")},
        {chord("s", true, false, false, true), QStringLiteral("Super+Ctrl+S")},
        {chord(",", true), QStringLiteral("Ctrl+,")},
        {chord("=", true), QStringLiteral("Ctrl+=")},
        {chord(QString(QChar(KeyChord::returnKey)), true), QStringLiteral("Ctrl+Return")},
        {chord(QString(QChar(KeyChord::deleteKey)), true), QStringLiteral("Ctrl+Backspace")},
        {chord(QString(QChar(KeyChord::backspace)), false), QStringLiteral("Backspace")},
        {chord(QString(QChar(KeyChord::forwardDelete)), false), QStringLiteral("Del")},
        {chord(QString(QChar(KeyChord::tab)), false, false, false, true), QStringLiteral("Super+Tab")},
        {chord(QString(QChar(KeyChord::escape)), false), QStringLiteral("Esc")},
        {chord(QString(QChar(KeyChord::f1 + 11)), false, true), QStringLiteral("Shift+F12")},
        {chord(" ", true), QStringLiteral("Ctrl+Space")},
        {chord("", true), QStringLiteral("Ctrl")},
        {chord("", true, true, false, true), QStringLiteral("Super+Ctrl+Shift")},
    };
    // The expected texts are the same for both languages, so a key name that follows the interface
    // language fails in one of the two rounds.
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        UIText::install(QString::fromLatin1(language));
        for (const auto& c : cases) {
            EXPECT_EQ(c.chord.shownText(), c.text) << c.text.toStdString();
            // The glyph form reads back as the same chord.
            const std::optional<KeyChord> back = KeyChord::fromGlyphs(c.chord.glyphs());
            ASSERT_TRUE(back) << c.chord.glyphs().toStdString();
            EXPECT_EQ(back->shownText(), c.text);
            // Compared by what the chords yield and not by their members, since a shifted letter
            // can be held in two ways, as "S" or as "s" with the shift flag.
            EXPECT_EQ(back->keySequence(), c.chord.keySequence()) << c.text.toStdString();
        }
    }
    UIText::install(QStringLiteral("ja"));
    // Rejected in turn: no text, two keys after the modifier, a kana as the key, a function key
    // past F35, and a plain word.
    for (const char* notAChord : {"", "⌘KK", "⌘ト", "⌘F36", "検索"})
        EXPECT_FALSE(KeyChord::fromGlyphs(QString::fromUtf8(notAChord))) << notAChord;
    // A bare capital parses as the key without Shift, so it shows as N and not as Shift+N. If
    // parsing failed, the empty chord would make this a mismatch instead of reading an empty
    // optional.
    EXPECT_EQ(KeyChord::fromGlyphs(QStringLiteral("N")).value_or(KeyChord{}).shownText(), QStringLiteral("N"));
    // Arrows read as Qt's table of the language names them, in the menus too.
    for (const char* language : {"ja", "en"}) {
        UIText::install(QString::fromLatin1(language));
        const KeyChord up = chord(QString(QChar(KeyChord::upArrow)), true, false, true);
        // The arrow's name depends on Qt's translation, so the expected text is asked of Qt, and
        // just the modifier prefix is spelled out below.
        EXPECT_EQ(up.shownText(), up.keySequence().toString(QKeySequence::NativeText));
        EXPECT_TRUE(up.shownText().startsWith(QStringLiteral("Ctrl+Alt+"))) << language;
    }
    // The loop ends in en; going back to ja keeps that language from reaching the check below and
    // later tests.
    UIText::install(QStringLiteral("ja"));
    // ↩ names both Return and the keypad's Enter; the keypad's reads as Qt names it.
    EXPECT_EQ(chord(QString(QChar(KeyChord::enter)), false).shownText(), QStringLiteral("Enter"));
}

} // namespace

} // namespace key_chord_tests
