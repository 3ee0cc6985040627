// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Shadow.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <functional>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace shadow_tests {

using namespace wexly;

namespace {

// The blur the shadows are made of, pixel by pixel: each pass the rounded mean of the box
// around every pixel, outside the mask clear.
QImage plainBlur(QImage mask, int half)
{
    const int w = mask.width(), h = mask.height(), window = 2 * half + 1;
    const auto pass = [&](bool across) {
        const QImage source = mask.copy();
        // The rows' addresses once: a scan line asked for each of the window's pixels took most
        // of the suite's time in this loop.
        const uchar* bits = source.constBits();
        const qsizetype line = source.bytesPerLine();
        for (int y = 0; y < h; ++y) {
            uchar* out = mask.scanLine(y);
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int d = -half; d <= half; ++d) {
                    const int sx = across ? x + d : x, sy = across ? y : y + d;
                    if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                        sum += bits[sy * line + sx];
                }
                out[x] = uchar((sum + window / 2) / window);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    return mask;
}

QImage maskOf(QSize size, const std::function<void(QPainter&)>& draw)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    draw(painter);
    return mask;
}

// A blurred mask in a colour, as a shadow lands.
QImage tintedMask(const QImage& mask, const QColor& color)
{
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    return tinted;
}

// Draws the shadow three times on white (made afresh, made again soon after, then found kept)
// and compares each with the reference shadow `tinted` placed at `at`.
void expectDrawnAsReference(const QImage& tinted, QPointF at, QSize canvas, qreal ratio,
                            const std::function<void(QPainter&)>& draw)
{
    QImage expected(canvas, QImage::Format_ARGB32_Premultiplied), drawn(canvas, QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(ratio);
    drawn.setDevicePixelRatio(ratio);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        p.drawImage(at, tinted);
    }
    for (int time = 0; time < 3; ++time) {
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            draw(p);
        }
        EXPECT_TRUE(drawn == expected) << "drawing " << time;
    }
}

// Masks with long runs of equal rows and columns (inside, at the edges, several of them) and
// without: the quick blur must give every pixel the plain one gives.
TEST(ShadowBlur, EqualsTheBlurOfEveryPixel)
{
    struct Case {
        const char* name;
        QSize size;
        std::function<void(QPainter&)> draw;
    };
    const std::vector<Case> cases{
        {"note", {262, 151}, [](QPainter& p) { p.drawRoundedRect(QRectF(11, 11, 240.5, 129.25), 4, 4); }},
        {"tall card", {90, 700}, [](QPainter& p) { p.drawRoundedRect(QRectF(20, 20, 50.3, 660.7), 12, 12); }},
        {"touches every edge", {300, 200}, [](QPainter& p) { p.drawRect(QRectF(0, 0, 300, 200)); }},
        {"runs at the borders", {240, 180}, [](QPainter& p) { p.drawRect(QRectF(-5, 60.5, 250, 200)); }},
        {"two runs", {320, 320},
         [](QPainter& p) {
             QPainterPath path;
             path.addRect(QRectF(10, 10, 60, 300));
             path.addRect(QRectF(10, 250, 300, 60));
             p.drawPath(path.simplified());
         }},
        {"round", {160, 120}, [](QPainter& p) { p.drawEllipse(QRectF(8, 8, 144, 104)); }},
        {"tiny", {9, 7}, [](QPainter& p) { p.drawRect(QRectF(2, 2, 5, 3)); }},
        {"empty", {120, 140}, [](QPainter&) {}},
    };
    for (const Case& c : cases) {
        const QImage mask = maskOf(c.size, c.draw);
        for (const int half : {1, 2, 3, 6, 13}) {
            SCOPED_TRACE(testing::Message() << c.name << ", half " << half);
            const QImage quick = Shadow::blurredMask(mask, half);
            ASSERT_EQ(quick.size(), mask.size());
            ASSERT_EQ(quick.format(), QImage::Format_Alpha8);
            EXPECT_TRUE(quick == plainBlur(mask, half));
        }
    }
}

// A rounded rectangle's shadow as it lands: the blurred mask of the moved shape, tinted with
// the colour, also where its long sides were blurred short and widened again.
TEST(ShadowBlur, ARoundedShadowIsTheTintedBlurOfItsWholeMask)
{
    struct Case {
        QSizeF size;
        double corner, radius;
        QColor color;
    };
    const std::vector<Case> cases{
        {{240.5, 129.25}, 4, 6, QColor(0, 0, 0, 40)},
        {{60, 700}, 12, 18, QColor(30, 60, 200, 120)},
        {{20, 12}, 4, 6, QColor(0, 0, 0, 90)},
        // Sizes whose long sides cut down to the same mask, one after another, then the same
        // mask in another colour and at a fraction that changes the edge's pixels.
        {{301.5, 129.25}, 4, 6, QColor(0, 0, 0, 40)},
        {{240.5, 410.25}, 4, 6, QColor(0, 0, 0, 40)},
        {{512.5, 96.25}, 4, 6, QColor(0, 0, 0, 40)},
        {{301.5, 129.25}, 4, 6, QColor(200, 0, 0, 90)},
        {{301.25, 129.25}, 4, 6, QColor(0, 0, 0, 40)},
        {{301.5, 129.25}, 6, 6, QColor(0, 0, 0, 40)},
    };
    for (const int ratio : {1, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " blur " << c.radius
                                            << " at " << ratio << " pixels a point");
            const int pad = int(std::ceil(1.5 * c.radius)) + 2;
            const QSize pixels(int(std::ceil((c.size.width() + 2 * pad) * ratio)),
                               int(std::ceil((c.size.height() + 2 * pad) * ratio)));
            const double sigma = c.radius * ratio / 2;
            const int half = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
            const QImage mask = plainBlur(maskOf(pixels, [&](QPainter& p) {
                p.scale(ratio, ratio);
                p.drawRoundedRect(QRectF(QPointF(pad, pad), c.size), c.corner, c.corner);
            }), half);
            QImage tinted = tintedMask(mask, c.color);
            tinted.setDevicePixelRatio(ratio);
            expectDrawnAsReference(tinted, QPointF(20 + 3 - pad, 20 + 5 - pad), pixels + QSize(40, 40) * ratio, ratio,
                                   [&](QPainter& p) {
                                       Shadow::paintRoundedRect(p, QRectF(QPointF(20, 20), c.size), c.corner, c.color,
                                                                c.radius, QPointF(3, 5));
                                   });
        }
}

// Under the opaque rectangle drawn over it, the rim of a shadow is all of it that shows: the
// picture is that of the whole shadow under it, made afresh, again and found kept.
TEST(ShadowBlur, TheRimUnderAnOpaqueRectangleIsTheWholeShadowThere)
{
    const QList<QSizeF> sizes{{240.5, 129.25}, {61, 700}, {20, 12}, {333.5, 129.25}};
    for (const QSizeF& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QRectF rect(QPointF(24, 24), size);
        const auto picture = [&](bool rim) {
            QImage image((size + QSizeF(60, 60)).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            if (rim)
                Shadow::paintRoundedRectRim(p, rect, 4, QColor(0, 0, 0, 60), 6, QPointF(0, 3));
            else
                Shadow::paintRoundedRect(p, rect, 4, QColor(0, 0, 0, 60), 6, QPointF(0, 3));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 240, 180));
            p.drawRoundedRect(rect, 4, 4);
            return image;
        };
        const QImage whole = picture(false);
        for (int time = 0; time < 3; ++time)
            EXPECT_TRUE(picture(true) == whole) << "drawing " << time;
    }
}

// Any outline's shadow, for outlines that cut down to the same mask one after another, and
// for one that does not: each the tinted blur of its own whole mask.
TEST(ShadowBlur, AnOutlinesShadowIsTheTintedBlurOfItsWholeMask)
{
    struct Case {
        QSizeF size;
        double corner;
        QColor color;
    };
    const std::vector<Case> cases{
        {{220, 140.5}, 8, QColor(0, 0, 0, 50)},
        {{380, 140.5}, 8, QColor(0, 0, 0, 50)},
        {{220, 333.5}, 8, QColor(0, 0, 0, 50)},
        {{380, 140.5}, 8, QColor(0, 90, 0, 50)},
        {{380, 140.5}, 3, QColor(0, 0, 0, 50)},
    };
    const double radius = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " corner " << c.corner);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(30, 40), c.size), c.corner, c.corner * 1.5);
        const int pad = int(std::ceil(1.5 * radius)) + 2;
        const QSize pixels(int(std::ceil(c.size.width() + 2 * pad)), int(std::ceil(c.size.height() + 2 * pad)));
        const int half = std::max(1, int(std::lround((std::sqrt(4 * (radius / 2) * (radius / 2) + 1) - 1) / 2)));
        const QImage mask = plainBlur(maskOf(pixels, [&](QPainter& p) { p.drawPath(path.translated(pad - 30, pad - 40)); }), half);
        const QImage tinted = tintedMask(mask, c.color);
        expectDrawnAsReference(tinted, QPointF(30 + 2 - pad, 40 + 4 - pad), pixels + QSize(80, 80), 1.0,
                               [&](QPainter& p) { Shadow::paintPath(p, path, c.color, radius, QPointF(2, 4)); });
    }
}

} // namespace

} // namespace shadow_tests
