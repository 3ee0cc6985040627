// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/KeyChord.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace wexly {

namespace {

// A single character whose lower case differs: an upper-case letter.
bool impliesShift(const QString& key) { return key.size() == 1 && key.toLower() != key; }

// fromGlyphs() treats whichever of these is not ⌃, ⌥ or ⇧ as ⌘, so a glyph added here needs its
// own case there.
bool isModifierGlyph(QChar c) { return c == u'⌃' || c == u'⌥' || c == u'⇧' || c == u'⌘'; }

// The platform character of a key's glyph; 0 for none.
char16_t keyOfGlyph(QChar c)
{
    // Return and delete each have two key characters but one glyph; reading the glyph picks
    // returnKey and deleteKey.
    switch (c.unicode()) {
    case u'↩':
        return KeyChord::returnKey;
    case u'⌫':
        return KeyChord::deleteKey;
    case u'⇥':
        return KeyChord::tab;
    case u'⎋':
        return KeyChord::escape;
    case u'⌦':
        return KeyChord::forwardDelete;
    case u'↑':
        return KeyChord::upArrow;
    case u'↓':
        return KeyChord::downArrow;
    case u'←':
        return KeyChord::leftArrow;
    case u'→':
        return KeyChord::rightArrow;
    default:
        return 0;
    }
}

// The length of a function key's name "F1" to "F35" at `at`, not followed by a letter or
// digit; 0 for none.
qsizetype functionKeyLength(QStringView text, qsizetype at)
{
    if (at >= text.size() || text[at] != u'F')
        return 0;
    qsizetype end = at + 1;
    // Reads two digits at most. In "F123" it stops after "F12", and the digit that follows makes
    // the next test refuse the name.
    while (end < text.size() && end - at <= 2 && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    if (end == at + 1 || (end < text.size() && text[end].isLetterOrNumber()))
        return 0;
    const int number = text.sliced(at + 1, end - at - 1).toInt();
    // The length includes the F: "F5" gives 2, "F35" gives 3, and "F36" gives 0.
    return number >= 1 && number <= 35 ? end - at : 0;
}

// Must stay the same text as keyName() gives for the space key, or chords written by glyphs() with
// that key no longer read back.
const QString spaceName = QStringLiteral("スペース");

} // namespace

QString KeyChord::keyText(const QString& key)
{
    if (key.isEmpty())
        return key;
    // Only the first code point decides; toUcs4() joins a surrogate pair into one.
    const char32_t first = key.toUcs4().value(0);
    switch (first) {
    case enter:
    case returnKey:
        return QStringLiteral("Enter");
    case backspace:
    case deleteKey:
        return QStringLiteral("Backspace");
    case tab:
        return QStringLiteral("Tab");
    case escape:
        return QStringLiteral("Esc");
    case u' ':
        return QStringLiteral("Space");
    case upArrow:
        return QStringLiteral("Up");
    case downArrow:
        return QStringLiteral("Down");
    case leftArrow:
        return QStringLiteral("Left");
    case rightArrow:
        return QStringLiteral("Right");
    case forwardDelete:
        return QStringLiteral("Del");
    default:
        break;
    }
    // The function keys are 35 consecutive characters from f1, so f1 + 11 is "F12".
    if (first >= f1 && first <= f1 + 34)
        return QStringLiteral("F%1").arg(int(first - f1 + 1));
    return key.toUpper();
}

QString KeyChord::shownText() const
{
    // keySequence() is empty without a key, so this case has to be put together by hand.
    if (key.isEmpty()) {
        // Modifiers alone, which Qt cannot name without a key.
        QStringList names;
        // Qt's own names of the modifiers, through the same translators.
        if (control)
            names.append(QCoreApplication::translate("QShortcut", "Meta"));
        // The command flag is named "Ctrl" and the control flag "Meta", matching the modifiers
        // that keySequence() sets. Command with shift gives "Ctrl+Shift" before translation.
        if (command)
            names.append(QCoreApplication::translate("QShortcut", "Ctrl"));
        if (option)
            names.append(QCoreApplication::translate("QShortcut", "Alt"));
        if (shift)
            names.append(QCoreApplication::translate("QShortcut", "Shift"));
        return names.join(u'+');
    }
    return keySequence().toString(QKeySequence::NativeText);
}

std::optional<KeyChord> KeyChord::fromGlyphs(const QString& glyphs)
{
    KeyChord chord;
    // Modifiers are read first and the remainder must be exactly one key: "⇧⌘P" sets shift and
    // command and leaves "P", which is stored as "p".
    qsizetype at = 0;
    // The modifiers may come in any order, and a repeated one changes nothing.
    for (; at < glyphs.size() && isModifierGlyph(glyphs[at]); ++at) {
        switch (glyphs[at].unicode()) {
        case u'⌃':
            chord.control = true;
            break;
        case u'⌥':
            chord.option = true;
            break;
        case u'⇧':
            chord.shift = true;
            break;
        default:
            chord.command = true;
            break;
        }
    }
    const QStringView rest = QStringView(glyphs).sliced(at);
    // Modifiers alone make a chord with an empty key, while an empty string makes none.
    if (rest.isEmpty())
        return at > 0 ? std::optional(chord) : std::nullopt;
    if (rest == spaceName) {
        chord.key = QStringLiteral(" ");
    } else if (const qsizetype length = functionKeyLength(rest, 0); length == rest.size()) {
        // "F5" becomes the character f1 + 4. A lone "F" has function key length 0, so it does not
        // get here and is read as the letter below.
        chord.key = QString(QChar(char16_t(f1 + rest.sliced(1).toInt() - 1)));
    } else if (rest.size() == 1 && keyOfGlyph(rest[0])) {
        chord.key = QString(QChar(keyOfGlyph(rest[0])));
    } else if (rest.size() == 1 && rest[0].unicode() > 0x20 && rest[0].unicode() < 0x7F) {
        // The glyph form writes letters upper-case; only ⇧ means Shift.
        chord.key = rest.toString().toLower();
    } else {
        // One unknown remainder refuses the whole text, even after valid modifiers: "⌘PP" gives no
        // chord.
        return std::nullopt;
    }
    return chord;
}

QString KeyChord::keyName(const QString& key)
{
    if (key.isEmpty())
        return key;
    const char32_t first = key.toUcs4().value(0);
    switch (first) {
    case enter:
    // Both characters share a glyph, so a chord with `enter` reads back from its glyphs with
    // `returnKey`.
    case returnKey:
        return QStringLiteral("↩");
    case backspace:
    case deleteKey:
        return QStringLiteral("⌫");
    case tab:
        return QStringLiteral("⇥");
    case escape:
        return QStringLiteral("⎋");
    case u' ':
        return QStringLiteral("スペース");
    case upArrow:
        return QStringLiteral("↑");
    case downArrow:
        return QStringLiteral("↓");
    case leftArrow:
        return QStringLiteral("←");
    case rightArrow:
        return QStringLiteral("→");
    case forwardDelete:
        return QStringLiteral("⌦");
    default:
        break;
    }
    if (first >= f1 && first <= f1 + 34)
        return QStringLiteral("F%1").arg(int(first - f1 + 1));
    return key.toUpper();
}

QString KeyChord::glyphs() const
{
    QString text;
    if (control)
        text += u'⌃';
    if (option)
        text += u'⌥';
    // An upper-case key implies Shift, so the key "P" without the flag is written "⇧P". Reading
    // that back gives "p" with the flag set, which stands for the same shortcut.
    if (shift || impliesShift(key))
        text += u'⇧';
    if (command)
        text += u'⌘';
    return text + keyName(key);
}

QKeySequence KeyChord::keySequence() const
{
    if (key.isEmpty())
        return {};
    Qt::KeyboardModifiers modifiers;
    // Command becomes Qt's Control modifier and control becomes Meta, which keeps the two apart in
    // one sequence.
    if (command)
        modifiers |= Qt::ControlModifier;
    if (shift || impliesShift(key))
        modifiers |= Qt::ShiftModifier;
    if (option)
        modifiers |= Qt::AltModifier;
    if (control)
        modifiers |= Qt::MetaModifier;

    const char32_t first = key.toUcs4().value(0);
    int code = 0;
    switch (first) {
    // Unlike in the texts and glyphs, Enter and Return stay separate here, because Qt has a key
    // code for each.
    case enter:
        code = Qt::Key_Enter;
        break;
    case returnKey:
        code = Qt::Key_Return;
        break;
    case backspace:
    case deleteKey:
        code = Qt::Key_Backspace;
        break;
    case tab:
        code = Qt::Key_Tab;
        break;
    case escape:
        code = Qt::Key_Escape;
        break;
    case upArrow:
        code = Qt::Key_Up;
        break;
    case downArrow:
        code = Qt::Key_Down;
        break;
    case leftArrow:
        code = Qt::Key_Left;
        break;
    case rightArrow:
        code = Qt::Key_Right;
        break;
    case forwardDelete:
        code = Qt::Key_Delete;
        break;
    default:
        // Qt's codes from Key_F1 to Key_F35 are consecutive too, so the offset carries over: f1 +
        // 4 becomes Key_F5.
        if (first >= f1 && first <= f1 + 34)
            code = Qt::Key_F1 + int(first - f1);
        else
            // Qt names printable keys by their upper-case character.
            code = int(QString::fromUcs4(&first, 1).toUpper().toUcs4().value(0));
        break;
    }
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(code)));
}

bool KeyChord::leavesFocus(int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits, such as the keypad's, are dropped so that they cannot spoil the exact
    // comparison below.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Qt usually reports Tab with Shift as Key_Backtab, so both codes count. The modifiers must
    // match exactly: with Alt held as well the answer is false.
    return (key == Qt::Key_Tab || key == Qt::Key_Backtab) && held == (Qt::ControlModifier | Qt::ShiftModifier);
}

KeyChord KeyChord::leaveFocus()
{
    // The same chord that leavesFocus() recognises, in a form that can be shown; change the two
    // together.
    KeyChord chord;
    chord.key = QString(QChar(tab));
    chord.command = true;
    chord.shift = true;
    return chord;
}

} // namespace wexly
