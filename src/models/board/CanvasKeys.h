// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The keys a structured in-place edit takes from its text editor: one key press as the
// monitors see it, the monitor that is active and what it makes of a key. The decisions are
// plain tables so that the window's key filter only carries them out.

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace wexly {

struct KeyPress {
    enum class Key { other, returnKey, enter, tab, backspace, forwardDelete, escape, left, right, down, up };
    Key key = Key::other;
    bool shift = false;
    bool control = false; // Super
    bool option = false;  // Alt
    bool command = false; // Ctrl
    // An input method is composing in the focused editor.
    bool composing = false;
    // The typed text, and the key's text without modifiers.
    QString characters;
    QString charactersIgnoringModifiers;
};

// The one monitor of a structured edit, for the node it was installed for.
struct KeyMonitor {
    enum class Kind { slot, table, entity, mode, cell };
    Kind kind = Kind::slot;
    QUuid id;
    friend bool operator==(const KeyMonitor&, const KeyMonitor&) = default;
};

// What a monitor does with a key.
enum class KeyAction {
    none,
    slotDeleteEmpty,
    slotReturn,
    slotTab,
    tableReturn,
    tableTab,
    entityMoveColumn,
    entityReturn,
    entityTab,
    entityDeleteBackward, // at once; consumed only when it acted
    entityStep,
    modeReturn,
    modeTab,
    cellFormat,
    cellEdit,
    cellStep,
    cellClear,
    cellEscape,
    cellType,
};

struct KeyDecision {
    bool consume = false;
    KeyAction action = KeyAction::none;
    // Run after the key event is done (queued), or at once.
    bool deferred = false;
    bool backward = false; // Tab with Shift
    int by = 0;            // a step: -1 up, +1 down
    int rows = 0, columns = 0;
    bool extend = false;
    // For a format key: "b", "i" or "u".
    QString format;
    friend bool operator==(const KeyDecision&, const KeyDecision&) = default;
};

} // namespace wexly
