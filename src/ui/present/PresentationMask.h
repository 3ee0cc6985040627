// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas during a show: black everywhere but the current slide's rectangle, through which
// the slide drawn underneath shows. A click anywhere goes to the next slide, and every pointer
// move is counted for the show's controls.

#include "domain/core/Geometry.h"
#include "ui/canvas/CanvasLayer.h"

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

private:
    Presentation& m_presentation;
    QPointer<QWidget> m_catcher;
};

} // namespace wexly
