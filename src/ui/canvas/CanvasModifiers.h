// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place the canvas reads modifier keys from: the modifiers of the last input event
// it saw. Events carry their own modifiers, which synthetic input (tests, automation) sets
// too, while the platform's live query only knows real keys. Control stands for Command and
// Alt for Option.

#include <QtCore/Qt>

#include <functional>

namespace wexly {

class CanvasModifiers {
public:
    Qt::KeyboardModifiers current() const { return m_current; }
    // Takes the modifiers of an input event (or of a test); tells the listener of a change.
    void note(Qt::KeyboardModifiers modifiers);

    bool shift() const { return m_current.testFlag(Qt::ShiftModifier); }
    bool option() const { return m_current.testFlag(Qt::AltModifier); }
    bool command() const { return m_current.testFlag(Qt::ControlModifier); }

    std::function<void()> onChange;

private:
    Qt::KeyboardModifiers m_current;
};

} // namespace wexly
