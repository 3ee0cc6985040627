// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the watch steps: menus, windows and the board's viewport.
#include "app/harness/DebugSnapshot.h"

#include "app/harness/HarnessHost.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"

#include <algorithm>

namespace wexly::DebugSnapshot {

namespace {

QString printedList(const QStringList& entries)
{
    QStringList quoted;
    for (QString entry : entries) {
        entry.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
        quoted.append(u'"' + entry + u'"');
    }
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// The key of a chord as a menu's key equivalent writes it: letters in lower case, function
// keys as F and their number, the keys that type a control character as that character.
QString keyText(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(u'a' + (key - Qt::Key_A));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Enter: return QStringLiteral("\x03");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backtab: return QStringLiteral("\x19");
    case Qt::Key_Backspace: return QStringLiteral("\x08");
    case Qt::Key_Delete: return QStringLiteral("\x7f");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Up: return QStringLiteral("↑");
    case Qt::Key_Down: return QStringLiteral("↓");
    case Qt::Key_Left: return QStringLiteral("←");
    case Qt::Key_Right: return QStringLiteral("→");
    default: break;
    }
    // Printable keys carry their code point; anything else is named as Qt names it.
    const char32_t point = char32_t(key);
    if (key >= Qt::Key_Space && point < 0x110000 && QChar::isPrint(point))
        return QString::fromUcs4(&point, 1).toLower();
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

} // namespace

QString menuItemText(const HarnessMenuItem& item)
{
    if (item.separator)
        return QStringLiteral("—");
    QString chord;
    if (!item.shortcut.isEmpty()) {
        const QKeyCombination combination = item.shortcut[0];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        // Control, command, shift, option: the command key is Ctrl here and control is Meta.
        if (modifiers & Qt::MetaModifier)
            chord += u"⌃";
        if (modifiers & Qt::ControlModifier)
            chord += u"⌘";
        if (modifiers & Qt::ShiftModifier)
            chord += u"⇧";
        if (modifiers & Qt::AltModifier)
            chord += u"⌥";
        chord += keyText(combination.key());
    }
    return item.title + u'(' + chord + u')';
}

QStringList menuLines(const QList<HarnessMenu>& menus)
{
    QStringList lines;
    for (const HarnessMenu& menu : menus) {
        QStringList items;
        for (const HarnessMenuItem& item : menu.items)
            items.append(menuItemText(item));
        lines.append(QStringLiteral("[menu] ") + menu.title + QStringLiteral(": ") + items.join(u' ') + u'\n');
    }
    return lines;
}

QString printedEntries(const QStringList& entries) { return printedList(entries); }

QString windowsLine(HarnessHost& host)
{
    QStringList entries;
    for (const HarnessWindow& window : host.windows())
        entries.append(window.title + u':' + (window.visible ? QStringLiteral("true") : QStringLiteral("false")));
    return QStringLiteral("[windows] ") + printedList(entries) + u'\n';
}

QString viewportLine(const ProjectBoards& boards, const WindowLayout& layout)
{
    CanvasViewport viewport;
    if (const BoardModel* board = boards.boardModel())
        viewport = board->viewport();
    QStringList names = layout.scrollExclusions.keys();
    std::sort(names.begin(), names.end());
    return QString::asprintf("[viewport] offset=(%.0f, %.0f) scale=%.2f exclusions=", viewport.offset.width,
                             viewport.offset.height, viewport.scale)
        + names.join(u',') + u'\n';
}

} // namespace wexly::DebugSnapshot
