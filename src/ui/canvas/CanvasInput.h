// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas's input: pointer, wheel, pinch, keys and drops to the interaction controller,
// the board model and its viewport; the geometry the canvas reports; the render scale settling.

namespace wexly {

class BoardCanvasView;

class CanvasInput {
public:
    explicit CanvasInput(BoardCanvasView& view);
    ~CanvasInput();

private:
    BoardCanvasView& m_view;
};

} // namespace wexly
