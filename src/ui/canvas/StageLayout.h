// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stage's decisions as plain values: which slots hold a layer for a given state, where
// the floating bars, the notice, the start panel and the catch-up card sit, the area the
// rasterised node layers cover and their level of detail. Kept apart from the widget so
// that each rule can be checked on its own.

#include "domain/core/EdgeInsets.h"
#include "domain/core/Geometry.h"
#include "ui/canvas/BoardCanvasView.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// What the stage reads from the models to decide its layer set and chrome.
struct StageState {
    bool presenting = false;
    bool exporting = false;
    bool tourIdle = true;
    bool voiceOverOn = false;
    QSet<QString> off;
    bool editingSlideText = false;
    bool modeChooserOpen = false;
    bool filePickerOpen = false;
    bool nodeLayerArea = false;     // the canvas has a positive size
    bool reviewPending = false;     // the review lists ids or removals
    bool receivedBannerShown = false;
    bool sinceLastVisitShown = false;
    bool hasUpdatesSinceLastVisit = false;
    bool originShown = false;       // the empty-board start panel covers the board
    bool notice = false;            // the board holds a notice text

    // The since-last-visit card is due (it also keeps the review bar away).
    bool sinceCardDue() const
    {
        return !receivedBannerShown && sinceLastVisitShown && !originShown && hasUpdatesSinceLastVisit;
    }
    bool chrome() const { return !presenting && !exporting && tourIdle; }
};

// Whether a slot holds a layer in this state.
bool slotPresent(BoardCanvasView::Slot slot, const StageState& state);

enum class CatchupCard { none, received, sinceLastVisit };

CatchupCard catchupCard(const StageState& state);

// Where the floating parts of the stage sit, in canvas coordinates (centres unless named).
struct ChromePlacement {
    QPointF toolsBar;
    QPointF reviewBar;
    double reviewBarMaxWidth = 0;
    QPointF notice;
    double noticeLift = 0;
    QPointF zoomChipCorner;  // the chip's bottom trailing corner
    QRectF startPanel;       // the scrolling area of the start panel
    CatchupCard card = CatchupCard::none;
    QPointF cardCenter;
};

struct ChromeGeometry {
    double width = 0;       // W
    double height = 0;      // H
    double bottom = 0;      // B
    EdgeInsets insets;      // L and R are leading and trailing
    Rect visible;           // the part of the canvas no panel covers
    double toolbarX = 0;    // the tool bar's centre for W
    double reviewWidth = 0; // the measured width of the review bar
};

ChromePlacement chromePlacement(const StageState& state, const ChromeGeometry& geometry);

// The review bar's centre: the preferred x kept inside the insets and margin; centred
// between the insets when the bar does not fit.
double reviewBarCenterX(double preferred, double width, double canvasWidth, double leading, double trailing,
                        double margin);

// The board area a rasterised node layer covers: the canvas at render scale r grown by a
// quarter on every side and snapped outwards to quarter-canvas tiles (nodeLayerTile); none
// without a positive, finite canvas or scale.
std::optional<Rect> nodeLayerArea(Size canvasSize, const Rect& canvasBoardRect, double renderScale,
                                  double pixelRatio = 1);
// The tile of those areas in board units: a quarter of the canvas, rounded up to whole
// device pixels at render scale r, so that a picture of the area shifts by whole pixels.
Size nodeLayerTile(Size canvasSize, double renderScale, double pixelRatio = 1);

// The render scale of the rasterised layers at zoom `scale`, the render scale having settled
// at `settled`: the settled one while the zoom is above it (the pictures are stretched until
// it settles again) or below it by less than the area's margin covers; the zoom otherwise.
double layerRenderScale(double scale, double settled);
// How far below the settled render scale the zoom may go with the pictures kept.
constexpr double keptZoomOut = 1.25;
// The render scale of a layer whose kept picture was drawn at `kept` (none without one): while
// the render scale has not settled at the zoom, the kept one as long as the zoom stays within
// keptZoomOut of it either way (what the picture's area covers), so that a zoom step stretches
// the picture and the picture is drawn anew only at rest; layerRenderScale otherwise.
double keptRenderScale(double scale, double settled, std::optional<double> kept);

// The level of detail handed to node drawing.
struct LevelOfDetail {
    bool simple = false;
    bool pictures = false;
    bool sharp = true;
    friend bool operator==(const LevelOfDetail&, const LevelOfDetail&) = default;
};

// The picture tier: never with "thumbs" off; below 0.2 always; below 0.75 unless exporting.
bool picturesActive(double scale, bool exporting, const QSet<QString>& off);

LevelOfDetail levelOfDetail(double scale, bool exporting, const QSet<QString>& off);

} // namespace wexly
