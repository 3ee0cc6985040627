// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas layer that holds the start panel: it lays the panel's scroll area over the
// visible part of the canvas while the stage shows it, and lets it fade out when it goes. When
// another board that shows the panel too takes its board's place, the panel stays on screen for
// that board's layer.

#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QPointer>

namespace wexly {

class OriginView;

class OriginLayer final : public CanvasLayer {
public:
    explicit OriginLayer(const CanvasContext& context);
    ~OriginLayer() override;

    void paint(QPainter&) override {}
    void sync() override;
    OriginView* view() const;

private:
    QPointer<OriginView> m_view;
};

} // namespace wexly
