// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The round plus button 26 points right of the one selected slide, at its vertical middle at
// every zoom: a click adds the next slide after it. Hidden while anything but that slide's own
// frame is edited in place.

#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QPointer>

namespace wexly {

class Button;

class SlideAffordances final : public CanvasLayer {
public:
    explicit SlideAffordances(const CanvasContext& context);
    ~SlideAffordances() override;

    void paint(QPainter&) override {}
    void sync() override;

    // The button while it shows.
    Button* button() const;

    static constexpr double side = 28;
    static constexpr double gap = 26;

private:
    QPointer<Button> m_button;
};

} // namespace wexly
