// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The layer over the canvas while a tour is active: it dims the board and cuts a lit hole
// around the current stop's targets, outlines the node the AI reads while it writes, shows the
// AI pointer and the gesture marks, and places the stop card (or its compact form), the rail
// and the minimap. It keeps no tour state: every draw reads the board's tour player. What it
// paints lets every press through to the canvas; only the card, the compact card and the rail
// take input (the minimap lets presses through as well).

#include "ui/canvas/CanvasLayer.h"
#include "ui/tours/TourCard.h"

#include "domain/core/Geometry.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace wexly {

class BoardModel;
class TourGestureLayer;
class TourMinimap;
class TourPlayer;
class TourRail;

class TourOverlay final : public CanvasLayer {
public:
    // The dimming without a hole while playing, otherwise, and around a hole.
    static constexpr double playingDim = 0.38;
    static constexpr double quietDim = 0.18;
    static constexpr double holeDim = 0.5;
    static constexpr double holeRadius = 14;
    // The share of the visible hole that a card may cover before it folds.
    static constexpr double coverShare = 0.3;
    static constexpr double awayInset = 40;
    static constexpr double scanGrowth = 8;
    static constexpr double edge = 16;

    static double dimming(bool hole, bool playing) { return hole ? holeDim : (playing ? playingDim : quietDim); }
    // The dimming over `canvas` with an optional lit hole, filled by the even-odd rule.
    static void spotlight(QPainter& painter, const QRectF& canvas, const std::optional<QRectF>& hole, bool playing,
                          bool dark);
    // Whether a 440-point card centred at `cardCenter` hides more than 30 % of the hole's
    // visible part.
    static bool covers(const std::optional<Rect>& hole, Point cardCenter, const Rect& visible, double cardHeight);

    // Where everything goes now, in canvas coordinates.
    struct Placement {
        std::optional<TourStop> stop;
        std::optional<Rect> hole;
        std::optional<Rect> scan;
        Rect visible;
        bool playing = false;
        bool away = false;
        bool folded = false;
        Point spot;            // the full card's centre, the drag included
        Point compactCenter;   // the compact card's centre
        Point railCenter;
        Point minimapCenter;
        std::optional<Point> scanPointer;
        std::optional<Point> restingPointer;
    };
    static Placement place(const TourPlayer& player, const BoardModel& board);

    explicit TourOverlay(const CanvasContext& context);
    ~TourOverlay() override;

    void paint(QPainter& painter) override;
    void sync() override;

    // The card's actions; the stage fills them from the project model.
    void setActions(TourCardActions actions);

    TourCard* card() const;
    TourCompactCard* compactCard() const;
    TourRail* rail() const;
    TourMinimap* minimap() const;
    TourGestureLayer& gestures() const { return *m_gestures; }

private:
    void update();

    std::unique_ptr<TourGestureLayer> m_gestures;
    TourCardActions m_actions;
    QPointer<TourCard> m_card;
    QPointer<TourCompactCard> m_compact;
    QPointer<TourRail> m_rail;
    QPointer<TourMinimap> m_minimap;
    // What had the window's keys as the tour began, whether that was a control (not the board),
    // and whether they were nowhere then (the control that started it went first: a banner's).
    QPointer<QWidget> m_starter;
    bool m_starterWasControl = false;
    bool m_startTookKeys = false;
};

} // namespace wexly
