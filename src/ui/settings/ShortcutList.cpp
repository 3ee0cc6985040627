// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ShortcutList.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace wexly::ShortcutList {

namespace {

// A menu text without its mnemonic marks ("&&" is a plain "&") and without the shortcut
// text Qt shows after a tab.
QString plainTitle(const QString& shown)
{
    const QString text = shown.section(u'\t', 0, 0);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (i + 1 < text.size() && text.at(i + 1) == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

void walk(const QMenu* menu, QList<Item>& items)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (QMenu* sub = action->menu()) {
            walk(sub, items);
            continue;
        }
        const QString title = plainTitle(action->text());
        if (title.isEmpty() || action->shortcut().isEmpty())
            continue;
        items.append({title, describe(action->shortcut())});
    }
}

// Keys that have a character of their own on the platform the chords are written for.
char16_t functionCharacter(int key)
{
    switch (key) {
    case Qt::Key_Insert:
        return 0xF727;
    case Qt::Key_Home:
        return 0xF729;
    case Qt::Key_End:
        return 0xF72B;
    case Qt::Key_PageUp:
        return 0xF72C;
    case Qt::Key_PageDown:
        return 0xF72D;
    default:
        return 0;
    }
}

} // namespace

QList<Group> fromMenuBar(QMenuBar* bar)
{
    QList<Group> groups;
    if (!bar)
        return groups;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        emit menu->aboutToShow();
        QList<Item> items;
        walk(menu, items);
        if (!items.isEmpty())
            groups.append({plainTitle(menu->title()), items});
    }
    return groups;
}

KeyChord chord(const QKeySequence& sequence)
{
    KeyChord c;
    if (sequence.isEmpty())
        return c;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    c.command = modifiers.testFlag(Qt::ControlModifier);
    c.shift = modifiers.testFlag(Qt::ShiftModifier);
    c.option = modifiers.testFlag(Qt::AltModifier);
    c.control = modifiers.testFlag(Qt::MetaModifier);
    const int key = int(combination.key());
    char16_t character = 0;
    switch (key) {
    case Qt::Key_Return:
        character = KeyChord::returnKey;
        break;
    case Qt::Key_Enter:
        character = KeyChord::enter;
        break;
    case Qt::Key_Backspace:
        character = KeyChord::backspace;
        break;
    case Qt::Key_Tab:
        character = KeyChord::tab;
        break;
    case Qt::Key_Escape:
        character = KeyChord::escape;
        break;
    case Qt::Key_Up:
        character = KeyChord::upArrow;
        break;
    case Qt::Key_Down:
        character = KeyChord::downArrow;
        break;
    case Qt::Key_Left:
        character = KeyChord::leftArrow;
        break;
    case Qt::Key_Right:
        character = KeyChord::rightArrow;
        break;
    case Qt::Key_Delete:
        character = KeyChord::forwardDelete;
        break;
    default:
        if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
            character = char16_t(KeyChord::f1 + (key - Qt::Key_F1));
        else
            character = functionCharacter(key);
        break;
    }
    if (character) {
        c.key = QString(QChar(character));
    } else if (key > 0 && key < 0x110000) {
        // Qt names a letter by its capital; Shift is its own flag here.
        const char32_t code = char32_t(key);
        c.key = QString::fromUcs4(&code, 1).toLower();
    }
    return c;
}

QString describe(const QKeySequence& sequence) { return chord(sequence).shownText(); }

} // namespace wexly::ShortcutList
