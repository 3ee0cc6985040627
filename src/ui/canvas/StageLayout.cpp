// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/StageLayout.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Turns a StageState and plain measurements into layer presence, chrome positions, the rasterised
// area and its render scale, keeping nothing between calls. slotPresent and chromePlacement both
// ask catchupCard, so the card's slot and its placement agree. nodeLayerArea builds on
// nodeLayerTile, and keptRenderScale falls back on layerRenderScale.
const QString nodesWord = QStringLiteral("nodes");
const QString edgesWord = QStringLiteral("edges");
const QString overlayWord = QStringLiteral("overlay");
const QString modesWord = QStringLiteral("modes");

} // namespace

bool slotPresent(BoardCanvasView::Slot slot, const StageState& s)
{
    using Slot = BoardCanvasView::Slot;
    const bool nodes = !s.off.contains(nodesWord);
    const bool edges = !s.off.contains(edgesWord);
    // The overlay group; a slide show's mask replaces all of it.
    const bool overlays = !s.presenting;
    // The marks, the slide layers and the start panel are left out while exporting.
    const bool editing = overlays && !s.exporting;
    switch (slot) {
    case Slot::background: return true;
    case Slot::backdropNodes:
    case Slot::frontNodes: return nodes && s.nodeLayerArea;
    case Slot::liveNodes: return nodes;
    case Slot::edges: return edges;
    case Slot::accessibility: return s.voiceOverOn && !s.exporting;
    case Slot::presentationMask: return s.presenting;
    case Slot::frameGuides: return editing && edges;
    case Slot::frameLabels:
    case Slot::frameFiles: return overlays;
    case Slot::slideNotes:
    case Slot::slideAffordances:
    case Slot::slideElements: return editing;
    case Slot::slideLiveEditor: return editing && s.editingSlideText;
    case Slot::islands:
    case Slot::gitMarks:
    case Slot::review:
    case Slot::ripples:
    case Slot::nodeAffordances:
    case Slot::askPins:
    case Slot::comments:
    case Slot::echo:
    case Slot::agentCursors:
    case Slot::previews:
    case Slot::placementGhost: return editing;
    case Slot::selection: return editing && !s.off.contains(overlayWord);
    case Slot::modeAffordances: return editing && !s.off.contains(modesWord);
    case Slot::startPanel: return editing && s.originShown;
    // catchupCard gives none during an export or a running tour, so only presenting has to be
    // excluded here.
    case Slot::catchupCard: return overlays && catchupCard(s) != CatchupCard::none;
    case Slot::tourOverlay: return overlays && !s.tourIdle;
    case Slot::contextBar:
    case Slot::toolsBar:
    case Slot::zoomChip: return s.chrome();
    case Slot::reviewBar:
        return s.chrome() && s.reviewPending && !s.sinceCardDue() && !s.modeChooserOpen && !s.filePickerOpen;
    case Slot::notice: return s.chrome() && s.notice;
    }
    return false;
}

CatchupCard catchupCard(const StageState& s)
{
    if (!s.tourIdle || s.exporting)
        return CatchupCard::none;
    // The received banner wins over the since-last-visit card, and unlike that card it is not held
    // back by the start panel.
    if (s.receivedBannerShown)
        return CatchupCard::received;
    if (s.sinceLastVisitShown && !s.originShown && s.hasUpdatesSinceLastVisit)
        return CatchupCard::sinceLastVisit;
    return CatchupCard::none;
}

double reviewBarCenterX(double preferred, double width, double canvasWidth, double leading, double trailing,
                        double margin)
{
    const double smallest = width / 2 + leading + margin;
    const double largest = canvasWidth - trailing - margin - width / 2;
    // std::clamp needs its lower bound no greater than its upper, so crossed bounds are handled
    // first. Width 300, leading 200, trailing 0 and margin 12 allow 362 to 838 on a canvas of
    // 1000; on one of 400 they cross (362 and 238), and the centre becomes 300.
    if (largest < smallest)
        return (canvasWidth + leading - trailing) / 2;
    return std::clamp(preferred, smallest, largest);
}

ChromePlacement chromePlacement(const StageState& s, const ChromeGeometry& g)
{
    const double W = g.width, H = g.height, B = g.bottom;
    const double L = g.insets.leading, R = g.insets.trailing;
    ChromePlacement out;
    out.toolsBar = {g.toolbarX, H - B - 16 - 22};
    out.reviewBarMaxWidth = std::max(W - L - R - 24, 240.0);
    out.reviewBar = {reviewBarCenterX(g.toolbarX, g.reviewWidth, W, L, R, 12), H - B - 16 - 44 - 10 - 16};
    // The notice keeps the review bar's room even while the mode chooser or file picker hides it.
    out.noticeLift = s.reviewPending && !s.sinceCardDue() ? 44 : 0;
    // With H 800 and B 0 the review bar is centred at 714 and the notice at 715; the lift of 44
    // raises the notice to 671, clear of the bar.
    out.notice = {g.toolbarX, H - B - 16 - 44 - 10 - 15 - out.noticeLift};
    out.zoomChipCorner = {W - R - 16, H - B - 20};
    const double areaHeight = std::max(g.visible.height() - 44 - 28, 120.0);
    out.startPanel = QRectF(g.visible.midX() - g.visible.width() / 2, g.visible.minY(), g.visible.width(), areaHeight);
    out.card = catchupCard(s);
    out.cardCenter = {g.visible.midX(), g.visible.minY() + 70};
    return out;
}

Size nodeLayerTile(Size canvasSize, double r, double pixelRatio)
{
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
    // The small subtraction keeps a rounding error just above a whole number from adding a pixel.
    // Length 1001 at ratio 2 and r 0.5 gives 500.5, so 501 pixels, or 501 board units. r must be
    // positive; nodeLayerArea checks that before calling.
    const auto side = [&](double length) { return std::ceil(length * ratio / 4 - 1e-9) / (ratio * r); };
    return {side(canvasSize.width), side(canvasSize.height)};
}

std::optional<Rect> nodeLayerArea(Size canvasSize, const Rect& canvasBoardRect, double r, double pixelRatio)
{
    const double W = canvasSize.width, H = canvasSize.height;
    // The negated comparisons also reject NaN, which would pass a plain "<= 0" test.
    if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H) || !(r > 0) || !std::isfinite(r))
        return std::nullopt;
    const Point c = canvasBoardRect.center();
    const double w = W / r, h = H / r;
    const Size tile = nodeLayerTile(canvasSize, r, pixelRatio);
    const double tw = tile.width, th = tile.height;
    if (!(tw > 0) || !(th > 0) || !std::isfinite(tw) || !std::isfinite(th))
        return std::nullopt;
    const double minX = c.x - w / 2 - tw, maxX = c.x + w / 2 + tw;
    const double minY = c.y - h / 2 - th, maxY = c.y + h / 2 + th;
    // Edges fall on multiples of the tile counted from the board's origin, so areas at different
    // pans share the same tile grid. A canvas of 800 at scale 1 centred on x 450 has tiles of 200
    // and grows to -150 to 1050, snapped to -200 to 1200.
    const double x0 = tw * std::floor(minX / tw), x1 = tw * std::ceil(maxX / tw);
    const double y0 = th * std::floor(minY / th), y1 = th * std::ceil(maxY / th);
    const Rect area{x0, y0, x1 - x0, y1 - y0};
    if (!area.isFinite() || area.isEmpty())
        return std::nullopt;
    return area;
}

double layerRenderScale(double scale, double settled)
{
    // Settled at 1, a zoom of 0.8 or more keeps 1, while 0.79 is returned as it is.
    if (!(settled > 0) || !std::isfinite(settled) || !(scale >= settled / keptZoomOut))
        return scale;
    return settled;
}

double keptRenderScale(double scale, double settled, std::optional<double> kept)
{
    const double r = layerRenderScale(scale, settled);
    // Once the settled scale equals the zoom, the kept picture no longer counts and the layer is
    // drawn at its proper scale.
    if (!kept || !(*kept > 0) || !std::isfinite(*kept) || settled == scale || r == *kept)
        return r;
    // With settled 0.7 and kept 1, zoom 1.2 stays at 1, but 1.3 is past the limit of 1.25 and
    // gives 0.7.
    return scale >= *kept / keptZoomOut && scale <= *kept * keptZoomOut ? *kept : r;
}

bool picturesActive(double scale, bool exporting, const QSet<QString>& off)
{
    if (off.contains(QStringLiteral("thumbs")))
        return false;
    if (scale < 0.2)
        return true;
    if (scale < 0.75)
        return !exporting;
    return false;
}

LevelOfDetail levelOfDetail(double scale, bool exporting, const QSet<QString>& off)
{
    // Simple drawing depends on the zoom alone, so with "thumbs" off a zoom below 0.2 is simple
    // without pictures.
    return {scale < 0.2, picturesActive(scale, exporting, off), !off.contains(QStringLiteral("sharp"))};
}

} // namespace wexly
