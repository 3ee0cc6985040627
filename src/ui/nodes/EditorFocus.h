// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the editing lifecycle asks of the in-place editors: which node's editor holds the
// keyboard focus, whether an input method is composing in it, and where its field's centre
// lies. The canvas's editor host answers it.

#include "domain/core/Geometry.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class EditorFocus {
public:
    virtual ~EditorFocus() = default;
    // The node whose in-place editor is the window's focus widget; none otherwise.
    virtual std::optional<QUuid> focusedNode() const = 0;
    // Whether a preedit shows in the focused editor.
    virtual bool composing() const = 0;
    // The centre of the focused field, in canvas points.
    virtual std::optional<Point> fieldCentre() const = 0;
};

} // namespace wexly
