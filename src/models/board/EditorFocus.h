// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"

#include <QtCore/QUuid>

#include <optional>

class QWindow;

namespace wexly {

// Who holds the keyboard in the window that shows a board, as the canvas sees it. The models
// layer sees no widgets, so the interaction reads the focus through this interface, which the
// canvas implements over its in-place editors; tests put a fake in its place.
class EditorFocus {
public:
    // What kind of object has the keyboard focus of the board's window.
    enum class Holder {
        none,        // nothing has the focus
        window,      // the window itself
        boardEditor, // one of the canvas's in-place text editors
        fieldEditor, // a text field inside the canvas, such as a cell editor over a node
        other,       // anything else: the canvas, a panel, a list, a text field outside the canvas
    };

    struct Focus {
        Holder holder = Holder::none;
        // The node whose in-place editor has the focus (boardEditor only).
        std::optional<QUuid> node;
        // The centre of the field's control in window coordinates, y growing downward
        // (fieldEditor only).
        std::optional<Point> fieldCentre;
        // Whether an input method is composing text in the focused editor.
        bool composing = false;
        friend bool operator==(const Focus&, const Focus&) = default;
    };

    EditorFocus() = default;
    virtual ~EditorFocus();
    EditorFocus(const EditorFocus&) = delete;
    EditorFocus& operator=(const EditorFocus&) = delete;

    // The focus of `window` at this moment; none for a window the canvas does not know.
    virtual Focus focus(const QWindow* window) const = 0;
};

} // namespace wexly
