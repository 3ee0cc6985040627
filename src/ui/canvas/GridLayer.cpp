// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/GridLayer.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasViewport.h"
#include "models/project/ProjectSeams.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/GridTileCache.h"
#include "ui/design/Appearance.h"
#include "ui/design/PerfFlags.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

// Fills the canvas behind the board with black, a flat colour or a dot grid. Viewport, export and
// canvas size changes request a repaint; paint() then asks look() for the kind of background and
// hands it to the static overload, which reads nothing from the layer. For the grid, spacing()
// sets the distance of the dots and tileOrigin() the start of the tiling.
GridLayer::GridLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = m_context.board;
    connect(&board, &BoardModel::viewportChanged, this, &GridLayer::changed);
    connect(&board, &BoardModel::exportingChanged, this, &GridLayer::changed);
    connect(&board, &BoardModel::canvasSizeChanged, this, &GridLayer::changed);
}

GridLayer::~GridLayer() = default;

GridLayer::Look GridLayer::look() const
{
    // Tested first, so a presentation is black even during an export or with the grid switched
    // off.
    if (m_context.seams.presentationActive())
        return Look::black;
    if (m_context.board.exporting() || PerfFlags::off().contains(QStringLiteral("grid")))
        return Look::flat;
    return Look::grid;
}

void GridLayer::paint(QPainter& painter)
{
    const QSize size = m_context.view.size();
    paint(painter, look(), m_context.board.viewport(), Size{double(size.width()), double(size.height())},
          Appearance::isDark(&m_context.view));
}

double GridLayer::spacing(double scale)
{
    // Bounded loops: at most five doublings or halvings once the scale is in range.
    scale = CanvasViewport::clampedScale(std::isfinite(scale) ? scale : 1);
    // Scale 0.05 gives 1.6, doubled four times to 25.6; scale 4 gives 128, halved once to 64.
    // Doubling ends below 28, so it never sets off the halving.
    double b = scale * 32;
    while (b < 14)
        b *= 2;
    while (b > 96)
        b /= 2;
    return b;
}

QPointF GridLayer::tileOrigin(Size offset, double spacing)
{
    // fmod keeps the sign of the offset: -10 with 32 gives -42, 5 gives -27.
    const double x = std::isfinite(offset.width) ? std::fmod(offset.width, spacing) : 0;
    const double y = std::isfinite(offset.height) ? std::fmod(offset.height, spacing) : 0;
    return {x - spacing, y - spacing};
}

void GridLayer::paint(QPainter& painter, Look look, const CanvasViewport& viewport, Size size, bool dark)
{
    const QRectF whole(0, 0, size.width, size.height);
    painter.save();
    painter.setClipRect(whole, Qt::IntersectClip);
    switch (look) {
    case Look::black: painter.fillRect(whole, Qt::black); break;
    case Look::flat: painter.fillRect(whole, Theme::resolve(Theme::canvas(), dark)); break;
    case Look::grid: {
        painter.fillRect(whole, Theme::resolve(Theme::canvas(), dark));
        const double b = spacing(viewport.scale);
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The ratio is rounded up, so a device at 1.25 uses the tile drawn for 2 and scales it
        // down rather than up.
        const QPixmap tile = GridTileCache::tile(b, dark, std::ceil(ratio));
        const QPointF origin = tileOrigin(viewport.offset, b);
        // The origin lies up to two spacings before the edge, which the two extra spacings make up
        // for. With b at 32, offset -10 and width 800, the tiles run from -42 to 822.
        painter.drawTiledPixmap(QRectF(origin, QSizeF(size.width + 2 * b, size.height + 2 * b)), tile);
        break;
    }
    }
    painter.restore();
}

} // namespace wexly
