// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every edge of the board that is on screen, in one pass over the canvas: the lines with
// their dashes, arrowheads and cardinality marks, the labels on plates kept off nodes and
// off each other, and the looks of the selected, hovered, lit and agent-changed edges.
// The layer takes no input: edges are hit geometrically from the same routes.
//
// The layer keeps its routes between passes (EdgeRouteCache, at the zoom whatever the pan)
// and draws the edges over the node layers' area into a kept picture of tiles at their
// render scale (TilePicture): a pan within the area draws no edge, a pan across a tile
// border draws only the tiles coming into view, and a zoom step draws them all once. Each
// tile is drawn on its own, so a tile kept from before is the tile a whole redraw makes;
// for that, label plates are placed as a pass over every edge places them, each as its tile needs it. Thin edges, and at low zoom edges of
// two device pixels, are drawn unsmoothed, with the ink thinned by the width they stand for.

#include "models/board/EdgeAreaIndex.h"
#include "ui/canvas/BoardContentSeen.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/EdgeRouteCache.h"
#include "ui/canvas/TilePicture.h"

#include "domain/board/EdgeStyle.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/entity/Cardinality.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <atomic>
#include <memory>
#include <optional>

namespace wexly {

struct BoardEdge;
struct EdgeRoute;

class EdgesLayer final : public CanvasLayer {
public:
    // The cardinality marks of an edge's two ends.
    struct Ends {
        std::optional<Cardinality> start;
        std::optional<Cardinality> end;
    };

    // A connection being drawn: from a node to a board point, over a target node or not.
    struct Connecting {
        QUuid from;
        Point point; // board coordinates
        std::optional<QUuid> target;
    };

    // What the kept picture was drawn from; an equal key and no change since keep it.
    struct Key {
        Rect area; // board coordinates
        double renderScale = 1;
        double scale = 1; // the zoom the routes were made at; a pan keeps the picture
        bool dark = false;
        double pixelRatio = 1;
        IdSet covered; // inside slides drawn from their pictures
        friend bool operator==(const Key&, const Key&) = default;
    };

    explicit EdgesLayer(const CanvasContext& context);
    ~EdgesLayer() override;

    void paint(QPainter& painter) override;

    // How often the kept picture was drawn anew.
    int redraws() const { return m_redraws; }
    const EdgeRouteCache& routes() const { return m_routes; }
    // The kept picture and what its last update drew.
    const TilePicture& picture() const { return m_picture; }
    // Something of the picture is still to be drawn: owed tiles, or a picture on the worker.
    bool working() const;
    // The routes near a pan are being made over later turns.
    bool routingNear() const { return m_routingNear; }
    // Above this many edges meeting the picture, a picture made anew and the tiles owed are
    // drawn on a worker, the picture kept so far shown (stretched) until they come.
    static constexpr qsizetype workerEdges = 4000;

    // The whole pass for a board model on a canvas of the model's canvas size. Also rewrites
    // the interaction's spread offsets of edge ends.
    static void paint(QPainter& painter, BoardModel& board, bool dark,
                      const std::optional<Connecting>& connecting = std::nullopt);
    // The rubber band of a connection being drawn, in canvas coordinates: a curve ending
    // 3 points before the target's facing side, or a curve to the pointer; none while the
    // source has no view state.
    static std::optional<EdgeRoute> connectionRoute(const BoardModel& board, const Connecting& connecting);

    // The box of 8 samples of a route (the zero rectangle without samples).
    static Rect bounds(const EdgeRoute& route);
    // Where a label's obstacles are looked for: the route's box grown by 80 across and 30 down.
    static Rect labelBox(const EdgeRoute& route);
    // The frames that contain either end node, however deep: a label may lie on them.
    static IdSet allowed(const BoardEdge& edge, const BoardModel& board);
    // An open chevron with its tip at `at`, pointing along `angle`.
    static QPainterPath arrowhead(QPointF at, double angle, double scale);
    // Strokes one route with its arrowheads or cardinality marks; a solid line only as far as
    // it comes near `shown` (the painter's coordinates; a null rectangle for all of it).
    // `line` is the route's line as lineOf makes it, when the caller keeps it.
    static void draw(QPainter& painter, const EdgeRoute& route, const QList<qreal>& dash, EdgeArrow arrows,
                     const QColor& color, double opacity, double width, double arrowScale,
                     const std::optional<Ends>& ends, const QColor& canvas, const QRectF& shown = QRectF(),
                     const QPainterPath* line = nullptr);
    // The line draw strokes: short of the arrowheads by half the width, whole with cardinality marks.
    static QPainterPath lineOf(const EdgeRoute& route, EdgeArrow arrows, double width, bool marks);
    // One cardinality mark at the start or the end of a route.
    static void cardinality(QPainter& painter, Cardinality value, const EdgeRoute& route, bool atEnd, double scale,
                            const QColor& color, double width, const QColor& canvas);

    // Strokes shrink with the zoom below 0.7, to 0.4 of their size at most.
    static double zoomFactor(double scale);
    // The width of an edge before the zoom factor.
    static double baseWidth(const BoardEdge& edge, bool selected);
    // Dash lengths in points for a stroke width; empty for a solid line.
    static QList<qreal> dashPattern(EdgeDash dash, double width);
    // The plate behind a label of `text` size centred on a point.
    static QRectF labelPlate(QPointF at, QSizeF text, double scale);
    // Labels are drawn from this scale on.
    static constexpr double labelScale = 0.45;

    // Plain edges thinner than a device pixel are drawn unsmoothed; below `lowZoom`, those
    // thinner than `hairline` device pixels too.
    static constexpr double hairline = 2;
    static constexpr double lowZoom = 0.2;

    // A placed label: its plate and the size of its text, in the routes' coordinates.
    struct Label {
        Rect plate;
        QSizeF text;
    };
    // Per route entry; none for edges without a shown label.
    using Labels = QList<std::optional<Label>>;
    // The label plates placed so far for the kept picture.
    Labels labels() const;
    // Places the labels of `among` (ascending entry positions) in that order at the routes'
    // zoom, each plate off the nodes near its route and off the plates placed before it.
    static Labels placeLabels(BoardModel& board, const EdgeRouteCache& routes, const QList<qsizetype>& among,
                              double scale);

    // What drawing the edges reads of the board, taken on the main thread, so that tiles can
    // be drawn from it on a worker while the board goes on changing.
    struct Scene;

private:
    void invalidate();
    // Drops what the worker is drawing for the kept picture.
    void restart();
    // The scene of the board now, with the kept routes at zoom `scale`.
    // Labels are placed from `areas`'s nodes when given, from the board's otherwise.
    static std::shared_ptr<Scene> sceneOf(BoardModel& board, const EdgeRouteCache& routes, bool dark, double ratio,
                                          double scale, const IdSet& covered, bool withLabels = true,
                                          const EdgeAreaIndex* areas = nullptr);
    // Routes the edges near m_nearReach not routed yet, until `budgetNs` has passed; true once
    // all are, the scene then taking the new routes.
    bool routeNear(qint64 budgetNs);
    // The same a part a turn, the tiles owed meanwhile drawn once the routes are there.
    void routeNearLater();
    // What a pan's frame spends on routes before it leaves the rest to later turns.
    static constexpr qint64 panFrameNs = 8'000'000;
    // Routes the edges for the picture of `layout` a part a turn, then draws it on the worker;
    // the first part `delayMs` from now.
    void routeInParts(const TilePicture::Layout& layout, const Key& key, int delayMs = 0);
    // How often a picture's routing looks whether the texts measured on workers have landed,
    // and how many looks it waits at most.
    static constexpr int measuringLookMs = 16;
    static constexpr int measuringLooks = 125;
    // Draws the picture of `layout` anew on the worker; the kept one is shown until it comes.
    // What the canvas shows (`first`) is drawn before the picture comes, the rest owed.
    void drawOnWorker(const TilePicture::Layout& layout, const Key& key, const std::shared_ptr<Scene>& scene,
                      const std::optional<Rect>& first);
    // Draws tiles of a picture from a scene side by side on the tile threads; none once cancelled.
    using DrawnTiles = QList<std::pair<TilePicture::Tile, QImage>>;
    static DrawnTiles drawTiles(const TilePicture::Layout& layout, const QList<TilePicture::Tile>& tiles,
                                const std::shared_ptr<Scene>& scene, const std::shared_ptr<std::atomic<bool>>& cancel);
    // Whether the selected, hovered or lit edges differ from those `scene` draws.
    bool looksChanged(const Scene& scene) const;
    // Takes the board's selected, hovered and lit edges into the scene and draws again the
    // tiles of the edges whose looks changed.
    void restyle(BoardModel& board);
    // Draws the owed tiles on the worker, pasted in when they come.
    void oweToWorker();
    // Stops what the worker draws of the owed tiles from a scene that is no longer shown.
    void dropOwedOnWorker();
    // How far edges reach past a part of the picture drawn at zoom `z`, in the routes' units.
    static double reachPast(double z);
    // Draws the picture's tiles from the kept routes and labels at zoom `z`.
    // Draws the picture's tiles from a scene; a set `cancel` stops what is left of it.
    static TilePicture::Draw tileDraw(const std::shared_ptr<Scene>& scene,
                                      const std::shared_ptr<std::atomic<bool>>& cancel = nullptr);
    // Draws the margin the last frame left owed once the event loop is idle.
    void owePending();
    // Every route's box meets this.
    static Rect everywhere();
    // The edges on the canvas, straight: routes and labels for what it shows.
    static void drawOnCanvas(QPainter& painter, BoardModel& board, bool dark, const EdgeRouteCache& routes,
                             double screenRatio, const IdSet& covered = {});
    // The positions among `shown` of edges not drawn by a slide's picture: those with an end
    // outside the covered nodes.
    static QList<qsizetype> uncovered(const EdgeRouteCache& routes, const QList<qsizetype>& shown,
                                      const IdSet& covered);
    // The interaction's connection being drawn, if any.
    static std::optional<Connecting> pendingConnection(const BoardModel& board);
    // The rubber band of a connection, over whatever is drawn.
    static void drawConnection(QPainter& painter, const BoardModel& board, bool dark,
                               const std::optional<Connecting>& connecting);
    // Draws the edges at `shown` positions of the routes, in the painter's routes' coordinates
    // at the routes' zoom `scale`, with their placed labels; `screenRatio` is the device pixels per canvas point where the
    // result is finally shown, `drawn` the rectangle the painter covers (lines are stroked only
    // as far as they come near it).
    // `looks` keeps the colours, dashes and lines of the entries drawn, for the other tiles of one picture.
    struct Look;
    using Looks = QHash<qsizetype, Look>;
    static void drawEdges(QPainter& painter, const Scene& scene, const QList<qsizetype>& shown, const Rect& drawn,
                          const Labels& labels, Looks* looks = nullptr);

    class LabelPlaces;
    struct Labelling;

    BoardContentSeen m_content;
    EdgeRouteCache m_routes;
    // The edges by area, for boards of so many edges that only those near the picture are routed;
    // the interaction's, whose hover finds edges with it too.
    EdgeAreaIndex& m_areas;
    IdSet m_covered;
    std::optional<Key> m_key;
    TilePicture m_picture;
    // What the kept picture is drawn from: routes, looks and the labels placed so far.
    std::shared_ptr<Scene> m_scene;
    // The picture being drawn on the worker (its key), and the owed tiles being drawn there.
    std::optional<Key> m_next;
    bool m_owedOnWorker = false;
    // After a pan: the area of the routes still to come a part a turn, whether they are being
    // made, and whether some are still to come (the tiles owed meanwhile drawn once they are).
    std::optional<Rect> m_nearReach;
    bool m_routingNear = false;
    bool m_nearOwed = false;
    // This frame drew again the tiles of edges whose looks changed, leaving some owed.
    bool m_restyled = false;
    // The kept picture has so many edges that what it owes is drawn on the worker.
    bool m_heavy = false;
    // Counts the pictures asked of the worker: one that comes after a newer ask is dropped.
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_stale = true;
    int m_redraws = 0;
    int m_measuringLooks = 0;
    // The edge index's update was put off a turn: the next part makes it whatever the turn spent.
    bool m_indexWaited = false;
};

} // namespace wexly
