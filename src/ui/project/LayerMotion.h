// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frame and opacity of one layer of the project window, travelling to the targets each
// placement gives them. The first target is taken at once; later ones along the curve given.
// While the opacity is below 1 the widget draws through an opacity effect, removed again at 1
// so that a resting layer costs nothing.

#include "ui/design/Transition.h"

#include <QtCore/QRectF>

#include <functional>

class QWidget;

namespace wexly {

class LayerMotion {
public:
    explicit LayerMotion(std::function<void()> frame);

    QRectF frame() const;
    QRectF targetFrame() const { return m_to; }
    double opacity() const { return m_opacity.value(); }
    bool isRunning() const { return m_progress.isRunning() || m_opacity.isRunning(); }

    void setFrame(const QRectF& target, const Curve& curve);
    void setOpacity(double target, const Curve& curve);
    // Starts from `frame` and `opacity` (an entering layer's first look), then travels to the
    // targets that follow.
    void startFrom(const QRectF& frame, double opacity);

    // Puts the widget where the motion stands now.
    void apply(QWidget* widget) const;

private:
    QRectF m_from;
    QRectF m_to;
    bool m_placed = false;
    Transition m_progress;
    Transition m_opacity;
};

} // namespace wexly
