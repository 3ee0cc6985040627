// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The marks of elements inside the selected slide: the outline under the pointer, the
// selected element with its resize handle, the width a resize would give, and while moving
// its present place, where it would land and a picture of it following the pointer. It only
// draws; the canvas interaction holds the state and takes the input.

#include "ui/canvas/CanvasLayer.h"

namespace wexly {

class SlideElementLayer final : public CanvasLayer {
public:
    explicit SlideElementLayer(const CanvasContext& context);
    ~SlideElementLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
