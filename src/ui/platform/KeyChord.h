// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A keyboard shortcut kept as data: the key (a character, or one of the platform's
// function-key characters) and the modifiers Command, Shift, Option and Control. Command is
// Ctrl here, Option is Alt and Control is Super (Qt's Meta). The glyph form (⇧⌘F) is what
// tables and texts are keyed by; people are shown the chord by shownText().

#include <QtCore/QString>
#include <QtGui/QKeySequence>

#include <optional>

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

    // The glyph form: ⌃⌥⇧⌘ in that order, then the key's glyph name. An upper-case letter
    // implies Shift.
    QString glyphs() const;
    // The glyph name of a key alone: ↩ ⌫ ⇥ ⎋ arrows, F1 to F35, ⌦, "スペース", else the key
    // upper-cased.
    static QString keyName(const QString& key);

    // The chord as shown to a person, as Qt's menus name it: Super, Ctrl, Alt and Shift in
    // that order, then the key, joined by "+" ("Ctrl+Shift+Z", "Super+Ctrl+S", "F2",
    // "Ctrl+Return"). The names follow the translators in force.
    QString shownText() const;
    // The shown name of a key alone: "Enter", "Backspace", "Tab", "Esc", "Del", "Up", "Down",
    // "Left", "Right", "Space", F1 to F35, else the key upper-cased.
    static QString keyText(const QString& key);
    // The chord a glyph form names ("⇧⌘F", "⌃G", "⌘,", "⌥⌘↑"): modifier glyphs, then one key
    // (its glyph, a name such as "F5" or "スペース", or one character); none otherwise.
    static std::optional<KeyChord> fromGlyphs(const QString& glyphs);

    // The same chord for Qt: Command → Ctrl, Option → Alt, Control → Meta.
    QKeySequence keySequence() const;

    // Ctrl+Shift+Tab, the way out of a view that keeps Tab for itself (the terminal, the
    // editor's text): whether a key press is it, and the chord.
    static bool leavesFocus(int key, Qt::KeyboardModifiers modifiers);
    static KeyChord leaveFocus();

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

} // namespace wexly
