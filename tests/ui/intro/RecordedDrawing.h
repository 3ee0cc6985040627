// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A paint device that draws nothing and keeps what was drawn on it: each shape's kind, its
// bounds on the device (after every transform), its fill and stroke colours and the opacity
// in force, and the texts. Scene tests read the figures of a frame from it.

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextItem>

#include <cmath>
#include <functional>
#include <memory>

namespace wexly::test {

// Turns a drawing function into a list of figures that a test can search and measure. record()
// opens a painter on a RecordingDevice; its engine learns of pen, brush, transform and opacity
// through updateState() and of each figure through a draw call, and add() joins the two into one
// DrawnShape. Shapes stay in drawing order, so the first is the one painted lowest. near() and
// sameColor() then compare them with expected values within a tolerance.
struct DrawnShape {
    enum class Kind { path, rect, ellipse, polygon, text, image };
    Kind kind;
    // Leaves out the pen's width. For text it holds only the mapped start of the baseline, with no
    // usable size.
    QRectF bounds;
    QColor fill;   // invalid without a solid brush
    QColor stroke; // invalid without a pen
    // The width as set on the pen, not scaled by the transform as the bounds are.
    double penWidth = 0;
    double opacity = 1;
    QString text;
    bool gradient = false;
    QVector<qreal> dashes;
};

class RecordingEngine final : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating what an engine lacks, so figures arrive
    // untransformed and the engine maps them itself.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        // Only the parts flagged here have changed; the rest keep their last value in the members.
        // Clipping isn't followed, so bounds can reach beyond a clip.
        const auto dirty = state.state();
        if (dirty & DirtyBrush)
            m_brush = state.brush();
        if (dirty & DirtyPen)
            m_pen = state.pen();
        if (dirty & DirtyTransform)
            m_transform = state.transform();
        if (dirty & DirtyOpacity)
            m_opacity = state.opacity();
    }
    // Mapped first and measured after, which keeps the bounds tight even under a rotation.
    void drawPath(const QPainterPath& path) override { add(DrawnShape::Kind::path, m_transform.map(path).boundingRect()); }
    void drawRects(const QRectF* rects, int count) override
    {
        // One shape for each rectangle: a call with three leaves three entries.
        for (int i = 0; i < count; ++i)
            add(DrawnShape::Kind::rect, m_transform.mapRect(rects[i]));
    }
    void drawEllipse(const QRectF& rect) override { add(DrawnShape::Kind::ellipse, m_transform.mapRect(rect)); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        add(DrawnShape::Kind::polygon, m_transform.map(QPolygonF(QList<QPointF>(points, points + count))).boundingRect());
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { add(DrawnShape::Kind::image, m_transform.mapRect(r)); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        add(DrawnShape::Kind::image, m_transform.mapRect(r));
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        add(DrawnShape::Kind::text, QRectF(m_transform.map(p), QSizeF()));
        shapes.last().text = item.text();
        // Text is painted with the pen, so its colour replaces the brush colour that add() put
        // into fill.
        shapes.last().fill = m_pen.color();
    }

    QList<DrawnShape> shapes;

private:
    void add(DrawnShape::Kind kind, const QRectF& bounds)
    {
        DrawnShape shape{kind, bounds, {}, {}, 0, m_opacity, {}, false, {}};
        // With a gradient or no brush the fill stays invalid, and sameColor() then matches it with
        // nothing.
        if (m_brush.style() == Qt::SolidPattern)
            shape.fill = m_brush.color();
        shape.gradient = m_brush.gradient() != nullptr;
        if (m_pen.style() != Qt::NoPen) {
            shape.stroke = m_pen.color();
            shape.penWidth = m_pen.widthF();
            // Only patterns set by hand are kept; for the built-in dash styles the list stays
            // empty.
            if (m_pen.style() == Qt::CustomDashLine)
                shape.dashes = m_pen.dashPattern();
        }
        shapes.append(shape);
    }

    QBrush m_brush;
    QPen m_pen;
    QTransform m_transform;
    double m_opacity = 1;
};

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size = {600, 450}) : m_size(size) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<DrawnShape>& shapes() const { return m_engine.shapes; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // A fixed resolution keeps fonts sized in points independent of the screen the tests
            // run on.
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio multiplied by its fixed-point scale, so returning the bare
            // scale means a ratio of 1, in step with the case above.
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const but has to hand out a pointer the painter can write
    // through.
    mutable RecordingEngine m_engine;
};

// The shapes one drawing leaves.
inline QList<DrawnShape> record(const std::function<void(QPainter&)>& draw, QSize size = {600, 450})
{
    RecordingDevice device(size);
    {
        // The inner scope ends the painter before the shapes are read and before the device goes
        // away.
        QPainter painter(&device);
        draw(painter);
    }
    // Returned by value, since the list belongs to an engine that dies with the device.
    return device.shapes();
}

inline bool near(const QRectF& a, const QRectF& b, double tolerance = 0.05)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

inline bool sameColor(const QColor& a, const QColor& b)
{
    // Two invalid colours don't count as equal, so a shape without a fill is not found by mistake.
    // The tolerance lets a channel differ by two steps of 255 (0.0078) but not by three (0.0118).
    return a.isValid() && b.isValid() && std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01
        && std::abs(a.blueF() - b.blueF()) < 0.01 && std::abs(a.alphaF() - b.alphaF()) < 0.01;
}

} // namespace wexly::test
