// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The line sketch of the diagram a drawn rectangle will place: outlines only, laid out in the
// rectangle's own size, so that the person sees direction and counts before releasing.

#include "domain/board/BoardMode.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

namespace wexly {

// One outline of a sketch, in the sketch's own coordinates.
struct SketchMark {
    enum class Kind { line, box, ellipse, path };
    Kind kind = Kind::line;
    QRectF rect;           // box and ellipse
    QList<QPointF> points; // the ends of a line, the corners of a path
    bool dashed = false;

    friend bool operator==(const SketchMark&, const SketchMark&) = default;
};

class ModeSkeletonPreview final : public QWidget {
    Q_OBJECT
public:
    explicit ModeSkeletonPreview(const ModeSkeleton& skeleton, QWidget* parent = nullptr);

    const ModeSkeleton& skeleton() const { return m_skeleton; }
    void setSkeleton(const ModeSkeleton& skeleton);

    // The outlines of the skeleton drawn into a canvas of this size.
    static QList<SketchMark> marks(const ModeSkeleton& skeleton, QSizeF size);
    // Strokes the marks into the box in the selection colour.
    static void paint(QPainter& painter, const QRectF& box, const ModeSkeleton& skeleton, const QColor& selection);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ModeSkeleton m_skeleton;
};

} // namespace wexly
