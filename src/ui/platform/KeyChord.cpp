// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/KeyChord.h"

#include <QtCore/QList>

namespace wexly {

namespace {

// A single character whose lower case differs: an upper-case letter.
bool impliesShift(const QString& key) { return key.size() == 1 && key.toLower() != key; }

} // namespace

QString KeyChord::keyName(const QString& key)
{
    if (key.isEmpty())
        return key;
    const char32_t first = key.toUcs4().value(0);
    switch (first) {
    case enter:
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
        if (first >= f1 && first <= f1 + 34)
            code = Qt::Key_F1 + int(first - f1);
        else
            // Qt names printable keys by their upper-case character.
            code = int(QString::fromUcs4(&first, 1).toUpper().toUcs4().value(0));
        break;
    }
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(code)));
}

} // namespace wexly
