// SPDX-License-Identifier: GPL-3.0-or-later
// The four intro scenes and the kit's timing at any time (not a number, negative, huge) and
// canvas width (zero, huge): no crash, and no coordinate that is not a number reaches the
// painter.
#include "ui/intro/PlanWelcomeArt.h"
#include "ui/intro/PlanWelcomeArtView.h"
#include "ui/intro/Stage.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace intro_scene_fuzz {

using namespace wexly;

namespace {

void requireFinite(const QRectF& r)
{
    // Infinity stops the run as well as NaN, since std::isfinite rejects both.
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        std::abort();
}

// Draws nothing; stops the run at the first shape whose place is not a number.
class FiniteEngine final : public QPaintEngine {
public:
    // With every feature claimed, QPainter has no reason to emulate any of them and passes shapes
    // on in logical coordinates, so the draw methods below apply the transform themselves.
    FiniteEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // False here would make QPainter::begin fail, and no shape would reach the checks.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        // The state carries flags for what changed; the transform is kept because the later draw
        // calls do not bring it along.
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if ((state.state() & DirtyOpacity) && !std::isfinite(state.opacity()))
            std::abort();
    }
    void drawPath(const QPainterPath& path) override { requireFinite(m_transform.map(path).boundingRect()); }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            requireFinite(m_transform.mapRect(rects[i]));
    }
    void drawEllipse(const QRectF& rect) override { requireFinite(m_transform.mapRect(rect)); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        requireFinite(m_transform.map(QPolygonF(QList<QPointF>(points, points + count))).boundingRect());
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { requireFinite(m_transform.mapRect(r)); }
    // A default QSizeF is -1 by -1, which is finite, so only the mapped position can fail the
    // check.
    void drawTextItem(const QPointF& p, const QTextItem&) override { requireFinite(QRectF(m_transform.map(p), QSizeF())); }

private:
    QTransform m_transform;
};

class FiniteDevice final : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 600;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this by the same scale, which gives a ratio of 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 0;
        }
    }

private:
    // Mutable because paintEngine() is const yet must hand out a non-const engine.
    mutable FiniteEngine m_engine;
};

} // namespace

int initialize(int* argc, char*** argv)
{
    // Must come before the application is constructed, as Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

// Byte 0 holds the choices, bytes 1 to 8 the time, 9 to 16 the width, and optionally 17 to 24 a
// start and 25 to 32 a duration.
int testOneInput(const uint8_t* data, size_t size)
{
    if (size < 17)
        return 0;
    double t = 0;
    double width = 0;
    // The doubles sit at unaligned offsets, so they are copied out; any bit pattern may come up,
    // NaN and infinity included.
    std::memcpy(&t, data + 1, sizeof t);
    std::memcpy(&width, data + 9, sizeof width);
    // Wider canvases only make each shadow bigger, not other code.
    if (std::isfinite(width) && std::abs(width) > 1200)
        width = std::fmod(width, 1200);
    // A finite width is now within 1200 either way with its sign kept (-3000 becomes -600), while
    // NaN and infinity pass unchanged. For a first byte of 13, the low two bits pick index 1,
    // cursors, with its flag set by bit 4 and dark by bit 8.
    const PlanWelcomeArt arts[] = {PlanWelcomeArt::workspace(), PlanWelcomeArt::cursors(data[0] & 4),
                                   PlanWelcomeArt::commentAndCatchUp(), PlanWelcomeArt::ensemble()};
    const PlanWelcomeArt& art = arts[data[0] & 3];
    const bool dark = data[0] & 8;
    {
        FiniteDevice device;
        // Declared after the device so that it is destroyed first.
        QPainter painter(&device);
        PlanWelcomeArtView::paintScene(painter, art, t, width, dark);
    }
    {
        // The same scene again, now through Qt's real raster painting.
        QImage image(48, 36, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, which blending would read.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PlanWelcomeArtView::paintScene(painter, art, t, width, dark);
    }
    // The timing functions stay in their ranges whatever the times.
    QImage one(1, 1, QImage::Format_ARGB32);
    QPainter painter(&one);
    const Stage stage(painter, t, dark);
    // Inputs of 17 to 32 bytes keep these defaults.
    double start = 0;
    double duration = 1;
    if (size >= 33) {
        std::memcpy(&start, data + 17, sizeof start);
        std::memcpy(&duration, data + 25, sizeof duration);
    }
    const double p = stage.p(start, duration);
    const double pop = stage.pop(start, duration);
    // Written as negated ranges so that NaN, which fails every comparison, aborts too. pop may
    // overshoot 1 slightly.
    if (!(p >= 0 && p <= 1) || !(pop >= 0 && pop <= 1.0801))
        std::abort();
    // The absolute value keeps the second key from preceding the first: start 5 and duration -2
    // give times 5 and 7.
    const QPointF at = stage.track({{start, {1, 2}}, {start + std::abs(duration), {3, -4}}});
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        std::abort();
    return 0;
}

} // namespace intro_scene_fuzz
