// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tour's pointer marks over the canvas: the outlines of the sentence under the mouse in
// the card, the previous gesture fading out and the current one at its time. It takes no
// input, and repaints every frame only while a gesture moves. It lives while the player is
// not idle, and meanwhile holds the tour's keys (TourKeys) for the canvas's window and tells
// the player when the visible area changes.

#include "ui/canvas/CanvasLayer.h"

#include "domain/core/Geometry.h"

#include <memory>
#include <optional>

namespace wexly {

class Timer;
class TourKeys;
struct TourGesture;

class TourGestureLayer final : public CanvasLayer {
public:
    static constexpr int frameMs = 16;

    explicit TourGestureLayer(const CanvasContext& context);
    ~TourGestureLayer() override;

    void paint(QPainter& painter) override;

    // The pointer of the current gesture now, in canvas points (the settling sway included);
    // none without a gesture. The tour's pointer view stands here.
    std::optional<Point> pointerPosition() const;
    // Whether frames are being drawn.
    bool animating() const { return m_frames != nullptr; }

private:
    void follow();
    double elapsed() const;
    void drawGesture(QPainter& painter, const TourGesture& gesture, double t, double alpha) const;

    std::unique_ptr<Timer> m_frames;
    std::unique_ptr<TourKeys> m_keys;
};

} // namespace wexly
