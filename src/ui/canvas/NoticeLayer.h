// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's short notice: a check mark and the text on a small glass capsule above the
// tool bar, painted; it takes no input.

#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QRectF>

namespace wexly {

class NoticeLayer final : public CanvasLayer {
public:
    explicit NoticeLayer(const CanvasContext& context);
    ~NoticeLayer() override;

    void paint(QPainter& painter) override;

    // The capsule for the current notice, in canvas coordinates; empty without one.
    QRectF capsule() const;
};

} // namespace wexly
