// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which of the editor's language features gets a key press before the editor view types it:
// a table from the key, its modifiers, an input method's composition and the open popups to
// a handler, or to the view. Handlers that are not there answer false.
#include <QtCore/QString>

#include <functional>

namespace wexly {

struct EditorKeyPress {
    enum class Key { other, returnKey, tab, space, escape };
    Key key = Key::other;
    // Only these count; Caps Lock, keypad and the rest are dropped by the caller.
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;
    // What the key types.
    QString text;
    // An input method's composition is in progress.
    bool composing = false;
};

struct EditorKeyHandlers {
    // State of the popups.
    std::function<bool()> completionVisible;
    std::function<bool()> signatureShown;
    // Actions: true when the key was used.
    std::function<bool(EditorKeyPress::Key)> completionKey;
    std::function<bool(const QString&)> commitCharacter;
    std::function<void()> closeCompletion;
    std::function<void()> requestSignature;
    std::function<void()> requestCompletion;
    std::function<void()> hideSignature;
    // Run after the view has typed the ">".
    std::function<void()> autoCloseTagLater;
    std::function<bool(bool backwards)> jumpToField;
    std::function<bool()> splitTagPair;
    std::function<bool()> endFieldSession;
    std::function<bool()> expandEmmet;
};

struct EditorKeyRouting {
    // True when the key is swallowed; false lets the view handle it as usual.
    static bool route(const EditorKeyPress& press, const EditorKeyHandlers& handlers);
};

} // namespace wexly
