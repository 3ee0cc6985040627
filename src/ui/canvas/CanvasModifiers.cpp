// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/CanvasModifiers.h"

namespace wexly {

// Keeps the last modifiers seen, masked to four keys so the keypad flag causes no change, and
// stores them before calling the listener.
void CanvasModifiers::note(Qt::KeyboardModifiers modifiers)
{
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (modifiers == m_current)
        return;
    m_current = modifiers;
    if (onChange)
        onChange();
}

} // namespace wexly
