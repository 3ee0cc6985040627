// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's short notice: a check mark (a warning for a failure) and the text on a small
// glass capsule above the tool bar, between the open panels, painted; it takes no input.

#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

namespace wexly {

class NoticeLayer final : public CanvasLayer {
public:
    explicit NoticeLayer(const CanvasContext& context);
    ~NoticeLayer() override;

    void paint(QPainter& painter) override;

    // The capsule for the current notice, in canvas coordinates; empty without one.
    QRectF capsule() const;

    struct Shape {
        QRectF box;
        QRectF textBox;
        double firstLineMiddle = 0;
        QString text;
        bool wrapped = false;
    };
    // A notice's capsule on a canvas `canvasWidth` wide whose panels cover `leading` and
    // `trailing` points, centred at `centre` where it has the room: the whole text, wrapped
    // when one line would reach under a panel.
    static Shape shape(const QString& text, QPointF centre, double canvasWidth, double leading, double trailing);

private:
    std::optional<Shape> shown() const;
};

} // namespace wexly
