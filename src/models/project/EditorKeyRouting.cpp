// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/EditorKeyRouting.h"
#include "models/project/EditorHandle.h"

namespace wexly {

// Decides who gets a key press by testing cases in a fixed order, where the first match wins: a
// running composition, the completion popup, the Space shortcuts, ">", Shift+Tab and at last the
// plain keys. The handlers do the work, and a false result passes the key on to the view. The
// destructor of EditorHandle is defined here too.
EditorHandle::~EditorHandle() = default;

namespace {

template <typename F, typename... Args>
bool ask(const F& f, Args&&... args)
{
    return f && f(std::forward<Args>(args)...);
}

template <typename F>
void run(const F& f)
{
    if (f)
        f();
}

} // namespace

bool EditorKeyRouting::route(const EditorKeyPress& press, const EditorKeyHandlers& h)
{
    using Key = EditorKeyPress::Key;
    // Keys belong to the input method while it composes, whatever they are.
    if (press.composing) {
        run(h.closeCompletion);
        return false;
    }
    if (ask(h.completionVisible)) {
        // The open popup comes first, so it can take Tab, Return or Escape before the cases below
        // see them.
        if (ask(h.completionKey, press.key))
            return true;
        // Even when the character commits a completion the answer is false, so that the view still
        // types it.
        if (!press.text.isEmpty() && ask(h.commitCharacter, press.text))
            return false;
    }
    // Each combination is matched exactly: Control+Alt+Space is none of these and goes to the
    // view.
    const bool none = !press.shift && !press.control && !press.alt && !press.super;
    const bool shiftOnly = press.shift && !press.control && !press.alt && !press.super;
    const bool controlShift = press.shift && press.control && !press.alt && !press.super;
    const bool controlOnly = press.control && !press.shift && !press.alt && !press.super;
    if (controlShift && press.key == Key::space) {
        run(h.requestSignature);
        return true;
    }
    if (controlOnly && press.key == Key::space) {
        run(h.requestCompletion);
        return true;
    }
    // Tested by the typed text, as the key and modifiers for ">" differ between keyboard layouts.
    if (press.text == u">") {
        if (none || shiftOnly)
            run(h.autoCloseTagLater);
        return false;
    }
    if (shiftOnly && press.key == Key::tab)
        return ask(h.jumpToField, true);
    if (!none)
        return false;
    switch (press.key) {
    case Key::returnKey: return ask(h.splitTagPair);
    case Key::escape:
        // The first Escape only hides the signature; the next one can end the field session.
        if (ask(h.signatureShown)) {
            run(h.hideSignature);
            return true;
        }
        return ask(h.endFieldSession);
    // Emmet is asked only when there was no field to jump to.
    case Key::tab: return ask(h.jumpToField, false) || ask(h.expandEmmet);
    default: return false;
    }
}

} // namespace wexly
