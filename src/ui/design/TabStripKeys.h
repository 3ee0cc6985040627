// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The keys of a strip of tabs that is one stop of Tab: Return, Enter and Space press the tab
// the keys are on, Left and Right go to its neighbour, Home and End to the ends.

#include <QtCore/QtGlobal>

#include <functional>

class QKeyEvent;

namespace wexly {

struct TabStripKey {
    enum class Action { none, press, move };
    Action action = Action::none;
    qsizetype to = -1; // for a move: the tab moved to, kept at either end
};

// What a key does on the tab of a strip of `count` tabs that `isThis` picks out by its index:
// nothing with a modifier held, for any other key, or when no tab is picked out.
TabStripKey tabStripKey(const QKeyEvent& event, qsizetype count, const std::function<bool(qsizetype)>& isThis);

} // namespace wexly
