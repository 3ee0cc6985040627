// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a tour stop puts the camera and its card. Board coordinates for targets and the
// pointer, screen (canvas view) coordinates for the visible rectangle, the camera area, the
// hole around the target and the card.

#include "domain/board/Board.h"
#include "domain/core/Geometry.h"
#include "domain/tours/Tour.h"

#include <functional>
#include <optional>

namespace wexly::TourPlacement {

// The full card.
inline constexpr double cardWidth = 440;
inline constexpr double cardHalfWidth = 220;
// Between the card and the visible rectangle's edge, and between the card and the target.
inline constexpr double edgeMargin = 16;
inline constexpr double targetGap = 20;
// Kept free below the card.
inline constexpr double belowCard = 120;
// Around the target in the camera area (half on each side).
inline constexpr double targetMargin = 96;
// A visible rectangle narrower than this folds the card of a place stop.
inline constexpr double crampedWidth = 832;
// The hole around the target on screen grows by this much on every side.
inline constexpr double holeGrowth = 10;
inline constexpr double initialCardHeight = 380;
// A card height change larger than this re-places the card.
inline constexpr double heightSlack = 4;
// The camera: at most 1.4 to fit, at most × 1.6 a stop, not below 0.3 unless already.
inline constexpr double fitCap = 1.4;
inline constexpr double zoomStep = 1.6;
inline constexpr double keepFraction = 0.55;
inline constexpr double scaleFloor = 0.3;
// The visibility check keeps the target inside the visible rectangle inset by this much.
inline constexpr double viewInset = 40;

enum class CardSide { leading, trailing };

struct CardDock {
    CardSide side = CardSide::trailing;
    double top = 0; // from the visible rectangle's top to the card's top
    friend bool operator==(const CardDock&, const CardDock&) = default;
};

// How a node is shown now (its live frame while dragged); its stored frame without a view.
using ShownFrame = std::function<Rect(const BoardNode&)>;

// The rectangle framing a place stop's targets and its beats' targets: nodes by their shown
// frames, edges by their end nodes; none for other stops or when nothing resolves. Frames
// that are not finite count as nothing.
std::optional<Rect> targetRect(const TourStop& stop, const Board& board, const ShownFrame& shown);
// Where the pointer of a place stop rests before its first gesture.
std::optional<Point> pointer(const TourStop& stop, const Board& board, const ShownFrame& shown);

bool cramped(const Rect& visible, bool placeStop);
// The part of the visible rectangle the camera fits the target into.
Rect cameraArea(const Rect& visible, bool placeStop, bool folded, CardSide side);

struct Camera {
    double scale = 1;
    Size offset;
    friend bool operator==(const Camera&, const Camera&) = default;
};
// The camera that frames target T in area A from the current scale; `focus` is the point to
// keep in view when T does not fit (the stop's pointer, else T's top-left corner).
Camera flight(const Rect& target, const Rect& area, double currentScale, std::optional<Point> focus);

// The card's centre for a target hole (screen), a visible rectangle, a dock and a card height.
Point cardSpot(const std::optional<Rect>& hole, const Rect& visible, const std::optional<CardDock>& dock,
               double height);
// The dock of a card dropped with its centre at `center`.
CardDock dock(Point center, const Rect& visible, double cardHeight);
Rect cardRect(Point spot, double cardHeight);

} // namespace wexly::TourPlacement
