// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A keyboard shortcut kept as data: the key (a character, or one of the platform's
// function-key characters) and the modifiers Command, Shift, Option and Control, as menus
// and the shortcut list name them. Command is Ctrl here, Option is Alt and Control is Meta.

#include <QtCore/QString>
#include <QtGui/QKeySequence>

namespace wexly {

struct KeyChord {
    // The platform's characters of keys without one of their own.
    static constexpr char16_t enter = 0x0003;
    static constexpr char16_t backspace = 0x0008;
    static constexpr char16_t tab = 0x0009;
    static constexpr char16_t returnKey = 0x000D;
    static constexpr char16_t escape = 0x001B;
    static constexpr char16_t deleteKey = 0x007F;
    static constexpr char16_t upArrow = 0xF700;
    static constexpr char16_t downArrow = 0xF701;
    static constexpr char16_t leftArrow = 0xF702;
    static constexpr char16_t rightArrow = 0xF703;
    static constexpr char16_t f1 = 0xF704;  // to F35 at 0xF726
    static constexpr char16_t forwardDelete = 0xF728;

    QString key;
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;

    // The shortcut as shown: ⌃⌥⇧⌘ in that order, then the key's name. An upper-case
    // letter implies Shift.
    QString glyphs() const;
    // The shown name of a key alone: ↩ ⌫ ⇥ ⎋ arrows, F1 to F35, ⌦, "スペース", else the key
    // upper-cased.
    static QString keyName(const QString& key);

    // The same chord for Qt: Command → Ctrl, Option → Alt, Control → Meta.
    QKeySequence keySequence() const;

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

} // namespace wexly
