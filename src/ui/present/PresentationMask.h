// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas during a show: black everywhere but the current slide's rectangle, through which
// the slide drawn underneath shows. A click anywhere goes to the next slide, and every pointer
// move is counted for the show's controls. It fades in as the show starts and out as it ends.

#include "domain/core/Geometry.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/design/Transition.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>

#include <optional>

class QWidget;

namespace wexly {

class Presentation;

class PresentationMask final : public CanvasLayer {
public:
    PresentationMask(const CanvasContext& context, Presentation& presentation);
    ~PresentationMask() override;

    void paint(QPainter& painter) override;
    // The even-odd fill over an area of this size with the hole, if any.
    static void paintMask(QPainter& painter, QSizeF size, const std::optional<Rect>& hole);

    QWidget* catcher() const { return m_catcher; }
    // How far the black has come in: it fades in as the show starts, and the show's end
    // leaves it fading out over the canvas.
    double presence() const { return m_presence.value(); }

private:
    Presentation& m_presentation;
    QPointer<QWidget> m_catcher;
    Transition m_presence;
};

} // namespace wexly
