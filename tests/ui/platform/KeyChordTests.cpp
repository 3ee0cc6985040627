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

} // namespace

} // namespace key_chord_tests
