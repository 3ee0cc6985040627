// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/EdgesLayer.h"

#include "domain/board/BoardEdge.h"
#include "domain/content/NodeStyle.h"
#include "domain/geometry/EdgeAnchors.h"
#include "domain/geometry/EdgeRoute.h"
#include "domain/geometry/ScreenRectIndex.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/EdgeAreaIndex.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/EdgeRoutePath.h"
#include "ui/canvas/StageLayout.h"
#include "ui/canvas/TextsMeasuring.h"
#include "ui/canvas/TurnShare.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtCore/QHash>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <array>
#include <mutex>
#include <queue>
#include <utility>
#include <vector>
#include <cmath>

namespace wexly {

namespace {

// Labels are cut to this many characters before they are measured.
constexpr qsizetype labelCharacters = 1000;

QPointF qt(Point p) { return {p.x, p.y}; }
QRectF qt(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

Rect toCanvas(const CanvasViewport& viewport, const Rect& frame)
{
    const Point origin = viewport.toScreen(frame.origin);
    return Rect(origin, Size{frame.size.width * viewport.scale, frame.size.height * viewport.scale}).standardized();
}

// Closed overlap, so that a flat box (a straight horizontal edge) still meets the canvas.
bool edgeBoxMeetsCanvas(const Rect& a, const Rect& b)
{
    return a.minX() <= b.maxX() && a.maxX() >= b.minX() && a.minY() <= b.maxY() && a.maxY() >= b.minY();
}

bool drawable(const Rect& r) { return EdgeRouteCache::drawable(r); }

// Device pixels per unit of the painter's coordinates.
double deviceScale(const QPainter& painter)
{
    const double ratio = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

// Beyond this many pixels a side the layer draws its edges straight instead of keeping them.
constexpr int largestPicture = 16384;

// A wide stroke's path as far as it comes near `shown` (the painter's coordinates; a null
// rectangle keeps all of it), its straight parts in pieces of 64 device pixels: the
// rasteriser works through a wide pen's whole outline, also where it lies off the picture,
// and a long slanted segment costs it several times what its pieces do.
QPainterPath shownPart(const QPainter& painter, const QPainterPath& path, const QRectF& shown, double width)
{
    if (shown.isNull())
        return path;
    const double device = deviceScale(painter);
    // Past the caps and the antialiased rim by a good margin: nothing cut away shows.
    const double margin = 2 * std::max(width, 0.0) + 4 / device;
    return EdgeRoutePath::within(path, shown.adjusted(-margin, -margin, margin, margin), 64 / device);
}

// A plain edge of a device pixel or two: one unsmoothed device pixel wide (the rasteriser's
// fast path takes no wider pen), its ink thinned by the width it stands for below a pixel,
// the dashes kept in device pixels. The thinned ink is mixed with the canvas colour into an
// opaque one: over the canvas it is the same colour, and the rasteriser blends a translucent
// pen pixel by pixel at three times the cost of an opaque one.
void drawHairline(QPainter& painter, const EdgeRoute& route, const QList<qreal>& dash, EdgeArrow arrows,
                  QColor color, double width, double arrowScale, const std::optional<EdgesLayer::Ends>& ends,
                  const QColor& canvas, double device)
{
    if (!(width > 0))
        return;
    const float ink = color.alphaF() * float(std::clamp(width * device, 0.25, 1.0));
    const QColor paper = canvas.toRgb();
    color = color.toRgb();
    const auto mix = [ink](float a, float b) { return a * ink + b * (1 - ink); };
    color = QColor::fromRgbF(mix(color.redF(), paper.redF()), mix(color.greenF(), paper.greenF()),
                             mix(color.blueF(), paper.blueF()), 1.0f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen line(color, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (!dash.isEmpty()) {
        QList<qreal> pattern;
        for (qreal length : dash)
            pattern.append(std::max(length * device, 1.0));
        line.setDashPattern(pattern);
    }
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(EdgeRoutePath::path(route));
    if (ends) {
        if (ends->start)
            EdgesLayer::cardinality(painter, *ends->start, route, false, arrowScale, color, width, canvas);
        if (ends->end)
            EdgesLayer::cardinality(painter, *ends->end, route, true, arrowScale, color, width, canvas);
    } else {
        painter.setPen(QPen(color, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        if (atEnd(arrows))
            painter.drawPath(EdgesLayer::arrowhead(QPointF(route.end.x, route.end.y), route.endAngle(), arrowScale));
        if (atStart(arrows))
            painter.drawPath(
                EdgesLayer::arrowhead(QPointF(route.start.x, route.start.y), route.startAngle(), arrowScale));
    }
    painter.restore();
}

const ThemeColor& tokenColor(const QString& name)
{
    static const QHash<QString, const ThemeColor*> table{
        {QStringLiteral("paper"), &Theme::canvas()},       {QStringLiteral("ink"), &Theme::text()},
        {QStringLiteral("ink2"), &Theme::text2()},         {QStringLiteral("ink3"), &Theme::text3()},
        {QStringLiteral("accent"), &Theme::ai()},          {QStringLiteral("accent-soft"), &Theme::aiBackground()},
        {QStringLiteral("accent-mid"), &Theme::aiLine()},  {QStringLiteral("rule"), &Theme::line()},
        {QStringLiteral("card"), &Theme::surface()},       {QStringLiteral("card-line"), &Theme::cardLine()},
        {QStringLiteral("on-accent"), &Theme::onAI()},
    };
    return *table.value(name, &Theme::text());
}

// A style colour as drawn: tokens take the theme's colours, in the deck's appearance on a
// slide and in the canvas's otherwise.
QColor styleColor(const NodeStyle::StyleColor& color, const std::optional<DeckStyle>& deck, bool dark)
{
    if (const auto* rgba = color.asRGBA())
        return QColor::fromRgbF(float(rgba->red), float(rgba->green), float(rgba->blue), float(rgba->alpha));
    const bool inDark = deck ? deck->theme == DeckTheme::dark : dark;
    return Theme::resolve(tokenColor(color.asToken()->name), inDark);
}

// The edge's own colour: colour text, or a bare token name.
std::optional<NodeStyle::StyleColor> customColor(const BoardEdge& edge)
{
    if (!edge.color)
        return std::nullopt;
    if (auto parsed = NodeStyle::StyleColor::fromText(*edge.color))
        return parsed;
    return NodeStyle::StyleColor::token(edge.color->trimmed().toLower());
}

QPen roundPen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Placed label plates, bucketed by canvas cells so that thousands of labels stay cheap. Each
// plate keeps the position of its label: a label looks only at the plates placed before it.
class PlacedPlates {
public:
    bool collides(const Rect& plate, qsizetype before) const
    {
        for (qint64 key : ScreenRectIndex::keys(plate)) {
            for (const auto& [r, position] : m_cells.value(key)) {
                if (position < before && r.intersects(plate))
                    return true;
            }
        }
        return false;
    }
    void add(const Rect& grown, qsizetype position)
    {
        for (qint64 key : ScreenRectIndex::keys(grown))
            m_cells[key].append({grown, position});
    }

private:
    QHash<qint64, QList<std::pair<Rect, qsizetype>>> m_cells;
};

// Where along its route a label tries its plate, in turn.
constexpr std::array<double, 7> labelSpots{0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8};

} // namespace

// Placed in route order, a label's plate depends only on the plates before it that its own
// tries could touch. Those are found by the cells of every plate a label may try, so asking
// for a few labels places them and the earlier
// labels they depend on, however far that reaches, and each ends where a pass over all of
// them puts it.
class EdgesLayer::LabelPlaces {
public:
    // What placing reads of the board: the nodes with their frames on the canvas at the zoom
    // (finite ones), and each node's parent.
    struct Board {
        QList<ScreenRectIndex::Item> nodes;
        IdMap<QUuid> parents;
    };
    static Board boardOf(const BoardModel& board, double scale)
    {
        Board out;
        const CanvasViewport viewport(Size{0, 0}, scale);
        const QList<BoardNode>& nodes = board.board().nodes;
        out.nodes.reserve(nodes.size());
        for (const BoardNode& node : nodes) {
            const NodeState* state = board.state(node.id);
            const std::optional<QUuid>& parent = state ? state->node().parent : node.parent;
            if (parent)
                out.parents.insert(node.id, *parent);
            if (!state)
                continue;
            const Rect r = toCanvas(viewport, state->displayFrame());
            if (r.isFinite())
                out.nodes.append({node.id, r});
        }
        return out;
    }

    // The same from the nodes an area index keeps, anywhere, also on another thread.
    static Board boardOf(const QList<EdgeAreaIndex::Node>& nodes, double scale)
    {
        Board out;
        const CanvasViewport viewport(Size{0, 0}, scale);
        out.nodes.reserve(nodes.size());
        for (const EdgeAreaIndex::Node& node : nodes) {
            if (node.parent)
                out.parents.insert(node.id, *node.parent);
            if (!node.frame)
                continue;
            const Rect r = toCanvas(viewport, *node.frame);
            if (r.isFinite())
                out.nodes.append({node.id, r});
        }
        return out;
    }

    LabelPlaces(Board board, const EdgeRouteCache& routes, const QList<qsizetype>& among, double scale)
        : m_parents(std::move(board.parents)), m_routes(routes), m_scale(scale),
          m_metrics(Theme::font(std::clamp(11 * scale, 0.5, 64.0), QFont::Medium)),
          m_state(routes.entries().size(), none), m_mark(routes.entries().size(), 0),
          m_first(routes.entries().size(), 0), m_last(routes.entries().size(), 0)
    {
        const QList<EdgeRouteCache::Entry>& entries = routes.entries();
        for (qsizetype i : among) {
            const BoardEdge& edge = routes.edges()[i];
            if (!edge.label || edge.label->isEmpty() || !entries[i].route)
                continue;
            m_state[i] = waiting;
            ++m_waiting;
            m_first[i] = qsizetype(m_keys.size());
            for (qint64 key : cells(i, textSize(i))) {
                if (key <= -keyOffset || key >= keyOffset || i >= (qsizetype(1) << 31))
                    m_whole = true; // beyond what a packed cell holds: everything is placed at once
                m_keys.push_back(key);
            }
            m_last[i] = qsizetype(m_keys.size());
        }
        if (m_waiting == 0)
            return;
        m_any = true;
        if (m_whole) {
            m_keys = {};
        } else {
            // Cell and position in one word, ordered by cell and then position: a large board's
            // cells are most of what placing holds.
            m_cells.reserve(m_keys.size());
            for (qsizetype i : among) {
                if (m_state[i] == waiting) {
                    for (qsizetype k = m_first[i]; k < m_last[i]; ++k)
                        m_cells.push_back(pack(m_keys[size_t(k)], i));
                }
            }
            std::sort(m_cells.begin(), m_cells.end());
            // The labels' cells become places among the distinct cells, each with its run of m_cells.
            std::vector<qint64> distinct;
            for (size_t c = 0; c < m_cells.size(); ++c) {
                if (c == 0 || cellOf(m_cells[c]) != cellOf(m_cells[c - 1])) {
                    distinct.push_back(cellOf(m_cells[c]));
                    m_starts.push_back(quint32(c));
                }
            }
            m_starts.push_back(quint32(m_cells.size()));
            m_cellsOf.resize(m_keys.size());
            for (size_t k = 0; k < m_keys.size(); ++k)
                m_cellsOf[k] = quint32(std::lower_bound(distinct.cbegin(), distinct.cend(), m_keys[k]) - distinct.cbegin());
            m_keys = {};
            m_scanned.assign(distinct.size(), 0);
        }
        // Label obstacles: the nodes near any of the routes.
        Rect reach = entries[among.first()].box;
        for (qsizetype i : among)
            reach = reach.united(entries[i].box);
        reach = reach.insetBy(-160, -160);
        QList<ScreenRectIndex::Item> items;
        for (const ScreenRectIndex::Item& item : std::as_const(board.nodes)) {
            if (edgeBoxMeetsCanvas(item.second, reach))
                items.append(item);
        }
        m_obstacles = ScreenRectIndex(std::move(items));
    }

    // Some label of `among` is still to be placed.
    bool any() const { return m_any; }

    // Places the labels of `wanted` (entry positions) and every earlier label they depend
    // on into `labels`, one slot per entry.
    void place(const QList<qsizetype>& wanted, Labels& labels)
    {
        if (!m_any)
            return;
        ++m_round;
        // Latest first: a cell scanned for one label holds nothing new for an earlier one.
        std::priority_queue<qsizetype> pending;
        for (qsizetype i : wanted) {
            if (i >= 0 && i < m_state.size() && m_state[i] == waiting && m_mark[i] != m_round) {
                m_mark[i] = m_round;
                pending.push(i);
            }
        }
        if (m_whole) {
            for (qsizetype i = 0; i < m_state.size(); ++i) {
                if (m_state[i] == waiting && m_mark[i] != m_round) {
                    m_mark[i] = m_round;
                    pending.push(i);
                }
            }
        }
        QList<qsizetype> needed;
        while (!pending.empty()) {
            const qsizetype i = pending.top();
            pending.pop();
            needed.append(i);
            for (qsizetype k = m_first[i]; !m_whole && k < m_last[i]; ++k) {
                const size_t cell = m_cellsOf[size_t(k)];
                if (m_scanned[cell] == m_round)
                    continue;
                m_scanned[cell] = m_round;
                for (size_t c = m_starts[cell]; c < m_starts[cell + 1] && positionOf(m_cells[c]) < i; ++c) {
                    const qsizetype j = positionOf(m_cells[c]);
                    if (m_state[j] == waiting && m_mark[j] != m_round) {
                        m_mark[j] = m_round;
                        pending.push(j);
                    }
                }
            }
        }
        if (labels.size() < m_state.size())
            labels.resize(m_state.size());
        std::for_each(needed.crbegin(), needed.crend(), [&](qsizetype i) { placeOne(i, labels); });
        m_waiting -= needed.size();
        // Few left beside what one ask placed: the rest are placed too, so the indexes go now.
        if (m_waiting > 0 && needed.size() >= 8 * m_waiting) {
            for (qsizetype i = 0; i < m_state.size(); ++i) {
                if (m_state[i] == waiting)
                    placeOne(i, labels);
            }
            m_waiting = 0;
        }
        if (m_waiting == 0) {
            // Every label is placed: the indexes are not asked again.
            m_any = false;
            m_obstacles = ScreenRectIndex();
            m_cells = {};
            m_cellsOf = {};
            m_starts = {};
            m_scanned = {};
            m_placed = PlacedPlates();
            m_sizes.clear();
        }
    }

private:
    enum : quint8 { none, waiting, placed };
    // Cell keys lie within ±2³² (columns and rows of routes within the drawable reach).
    static constexpr qint64 keyOffset = qint64(1) << 32;
    static quint64 pack(qint64 key, qsizetype position) { return (quint64(key + keyOffset) << 31) | quint64(position); }
    static qint64 cellOf(quint64 cell) { return qint64(cell >> 31) - keyOffset; }
    static qsizetype positionOf(quint64 cell) { return qsizetype(cell & ((quint64(1) << 31) - 1)); }

    // The size of a label's text on its plate. Boards repeat their labels: each text is laid out once.
    QSizeF textSize(qsizetype i)
    {
        const QString text = m_routes.edges()[i].label->left(labelCharacters);
        auto measured = m_sizes.constFind(text);
        if (measured == m_sizes.constEnd()) {
            const QRectF box(0, 0, 240 * m_scale, 60 * m_scale);
            measured = m_sizes.insert(
                text, m_metrics.boundingRect(box, Qt::TextWordWrap | Qt::AlignCenter, text).size().boundedTo(box.size()));
        }
        return *measured;
    }

    Rect plateAt(const EdgeRoute& route, double t, QSizeF size) const
    {
        const QRectF r = labelPlate(qt(route.point(t)), size, m_scale);
        return Rect(r.x(), r.y(), r.width(), r.height());
    }

    // The cells every plate of `size` that the label may try meets, grown as placed plates are.
    QList<qint64> cells(qsizetype i, QSizeF size) const
    {
        const EdgeRoute& route = *m_routes.entries()[i].route;
        QList<qint64> out;
        for (double t : labelSpots)
            out.append(ScreenRectIndex::keys(plateAt(route, t, size).insetBy(-4, -3)));
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // A node under the plate, near the route and not one the label may lie on. The first
    // found answers: most tries of a crowded board meet a node in their first cell.
    bool onNode(const Rect& plate, const Rect& near, const IdSet& mayLieOn) const
    {
        if (!plate.isFinite())
            return false;
        const QList<ScreenRectIndex::Item>& items = m_obstacles.items();
        const auto hit = [&](qsizetype i) {
            const auto& [id, r] = items.at(i);
            return r.intersects(plate) && r.intersects(near) && !mayLieOn.contains(id);
        };
        const QHash<qint64, QList<qsizetype>>& buckets = m_obstacles.buckets();
        if (ScreenRectIndex::cellCount(plate) <= qint64(buckets.size()) + ScreenRectIndex::largeCells) {
            for (qint64 key : ScreenRectIndex::keys(plate)) {
                const auto found = buckets.constFind(key);
                if (found != buckets.cend() && std::any_of(found->cbegin(), found->cend(), hit))
                    return true;
            }
        } else {
            for (const QList<qsizetype>& bucket : buckets) {
                if (std::any_of(bucket.cbegin(), bucket.cend(), hit))
                    return true;
            }
        }
        const QList<qsizetype>& large = m_obstacles.large();
        return std::any_of(large.cbegin(), large.cend(), hit);
    }

    void placeOne(qsizetype i, Labels& labels)
    {
        m_state[i] = placed;
        const BoardEdge& edge = m_routes.edges()[i];
        const EdgeRoute& route = *m_routes.entries()[i].route;
        const QSizeF size = textSize(i);
        // The nodes near the route, asked plate by plate: a long route's whole box holds
        // thousands of nodes that no plate comes near.
        const Rect near = labelBox(route);
        const IdSet mayLieOn = allowedBy(edge, m_parents);
        std::optional<Rect> chosen;
        for (double t : labelSpots) {
            const Rect plate = plateAt(route, t, size);
            if (!onNode(plate, near, mayLieOn) && !m_placed.collides(plate, i)) {
                chosen = plate;
                break;
            }
        }
        const Rect plate = chosen ? *chosen : plateAt(route, 0.5, size);
        if (!drawable(plate))
            return;
        m_placed.add(plate.insetBy(-4, -3), i);
        labels[i] = Label{plate, size};
    }

    // The frames that contain either end node, by the parents read.
    static IdSet allowedBy(const BoardEdge& edge, const IdMap<QUuid>& parents)
    {
        IdSet out;
        for (const QUuid& end : {edge.from, edge.to}) {
            auto parent = parents.constFind(end);
            // A parent loop in a damaged file ends at the first id seen twice.
            while (parent != parents.cend() && !out.contains(*parent)) {
                out.insert(*parent);
                parent = parents.constFind(*parent);
            }
        }
        return out;
    }

    IdMap<QUuid> m_parents;
    const EdgeRouteCache& m_routes;
    double m_scale;
    QFontMetricsF m_metrics;
    QHash<QString, QSizeF> m_sizes;
    ScreenRectIndex m_obstacles;
    // The cells of the labels' tries, packed, by cell and then position.
    std::vector<quint64> m_cells;
    // While indexing, each waiting label's cells, m_first[i] up to m_last[i]; then the same
    // as places among the distinct cells.
    std::vector<qint64> m_keys;
    std::vector<quint32> m_cellsOf;
    // Where each distinct cell's run of m_cells starts, one more at the end; the round it was last scanned.
    std::vector<quint32> m_starts;
    std::vector<quint32> m_scanned;
    QList<quint8> m_state;
    QList<quint32> m_mark;
    QList<qsizetype> m_first, m_last;
    quint32 m_round = 0;
    PlacedPlates m_placed;
    qsizetype m_waiting = 0;
    bool m_any = false;
    bool m_whole = false;
};

// What drawing an edge reads from the board, its states and the theme, kept for the other
// tiles of one picture: a tile draws only what its part adds.
struct EdgesLayer::Look {
    QColor stroke;
    QColor labelInk;
    QList<qreal> dash;
    std::optional<Ends> ends;
    bool hair = false;
    QPainterPath line;
};

// The labels of one zoom and board, placed as the tiles drawn need them, by whichever thread
// draws a tile. Pictures that differ only in the routes of unlabelled edges share them.
struct EdgesLayer::Labelling {
    std::mutex lock;
    // The routes the labels are placed on, and what placing reads of the board: taken on the
    // main thread, made into the placing's board by the first place().
    EdgeRouteCache routes;
    double scale = 1;
    std::optional<LabelPlaces::Board> board;
    std::optional<QList<EdgeAreaIndex::Node>> nodes;
    std::unique_ptr<LabelPlaces> places;
    Labels labels;

    Labels place(const QList<qsizetype>& among)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (nodes) {
            board = LabelPlaces::boardOf(*nodes, scale);
            nodes.reset();
        }
        if (board) {
            const QList<qsizetype> all = routes.meeting(everywhere());
            if (!all.isEmpty())
                places = std::make_unique<LabelPlaces>(std::move(*board), routes, all, scale);
            board.reset();
            if (places && !places->any())
                places.reset();
        }
        if (places) {
            places->place(among, labels);
            if (!places->any())
                places.reset();
        }
        return labels;
    }
};

struct EdgesLayer::Scene {
    EdgeRouteCache routes;
    IdSet covered;
    std::optional<QUuid> selected;
    std::optional<QUuid> hovered;
    IdSet lit;
    IdSet review;
    // The deck style of the slide an end belongs to, by route entry (the start's first).
    QHash<qsizetype, DeckStyle> decks;
    bool dark = false;
    // Device pixels per point where the picture is shown, and the routes' zoom.
    double ratio = 1;
    double scale = 1;
    std::shared_ptr<Labelling> labelling;

    // Places the labels of `among` and what they depend on; the labels placed so far.
    Labels place(const QList<qsizetype>& among) { return labelling ? labelling->place(among) : Labels{}; }
};

std::shared_ptr<EdgesLayer::Scene> EdgesLayer::sceneOf(BoardModel& board, const EdgeRouteCache& routes, bool dark,
                                                       double ratio, double scale, const IdSet& covered,
                                                       bool withLabels, const EdgeAreaIndex* areas)
{
    auto scene = std::make_shared<Scene>();
    scene->routes = routes;
    scene->covered = covered;
    scene->dark = dark;
    scene->ratio = ratio;
    scene->scale = scale;
    scene->selected = board.selectedEdgeID();
    if (const CanvasInteraction* interaction = board.interaction()) {
        scene->hovered = interaction->hoveredEdgeID();
        scene->lit = interaction->litEdges();
    }
    if (!board.exporting())
        scene->review = board.review().edges;
    const QList<EdgeRouteCache::Entry>& entries = routes.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const NodeState* from = entries[i].from;
        const NodeState* to = entries[i].to;
        if (from && from->paper())
            scene->decks.insert(i, *from->paper());
        else if (to && to->paper())
            scene->decks.insert(i, *to->paper());
    }
    if (withLabels && scale >= labelScale) {
        scene->labelling = std::make_shared<Labelling>();
        scene->labelling->routes = routes;
        scene->labelling->scale = scale;
        if (areas)
            scene->labelling->nodes = areas->nodes();
        else
            scene->labelling->board = LabelPlaces::boardOf(board, scale);
    }
    return scene;
}

EdgesLayer::EdgesLayer(const CanvasContext& context)
    : CanvasLayer(context), m_content(context.board.board()), m_areas(context.board.interaction()->edgeAreas())
{
    BoardModel& board = m_context.board;
    // The viewport and the canvas size are part of the picture's key.
    for (auto signal : {&BoardModel::viewportChanged, &BoardModel::canvasSizeChanged})
        connect(&board, signal, this, &EdgesLayer::changed);
    connect(&m_context.view, &BoardCanvasView::renderScaleChanged, this, &EdgesLayer::changed);
    for (auto signal : {&BoardModel::reviewChanged, &BoardModel::exportingChanged, &BoardModel::statesChanged})
        connect(&board, signal, this, &EdgesLayer::invalidate);
    // The selected, hovered and lit edges change only their own looks: the picture keeps the
    // rest, and the frame draws again the tiles those edges cross.
    connect(&board, &BoardModel::selectedEdgeIDChanged, this, &EdgesLayer::changed);
    // The view a zoom settled at, stored with the board, leaves the routes and the picture as they are.
    connect(&board, &BoardModel::boardChanged, this, [this] {
        // What follows the change in this turn (states, layers, the edge index) takes its share.
        TurnShare::frameBegins();
        if (m_content.changed(m_context.board.board()))
            invalidate();
    });
    // The interaction lives exactly as long as the board model.
    for (auto signal : {&CanvasInteraction::hoveredEdgeIDChanged, &CanvasInteraction::litEdgesChanged})
        connect(board.interaction(), signal, this, &EdgesLayer::changed);
    // The connection being drawn is painted over the kept picture; no phase changes what the
    // picture shows (a pan's press and release draw no edge again).
    for (auto signal : {&CanvasInteraction::connectingChanged, &CanvasInteraction::phaseChanged})
        connect(board.interaction(), signal, this, &EdgesLayer::changed);
    // New state objects: every route read the old ones (the interaction places the edges anew).
    connect(&board, &BoardModel::statesChanged, this, [this] { m_routes.reset(); });
    // Display frames follow drags and resize previews: one connection for every state.
    connect(&stateSignals(board), &NodeStateSignals::shownChanged, this, &EdgesLayer::invalidate);
}

EdgesLayer::~EdgesLayer()
{
    if (m_cancel)
        m_cancel->store(true);
}

namespace {

// One thread draws edge pictures, one ask after another: the scene's labels are placed by
// one drawing at a time, and a newer ask waits for nothing but the tile under way.
QThreadPool& picturePool()
{
    static QThreadPool* made = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        pool->setObjectName(QStringLiteral("io.wexly.edges"));
        qAddPostRoutine([] { picturePool().waitForDone(); });
        return pool;
    }();
    return *made;
}

// The tiles of one picture are drawn side by side on these and the thread that asks.
QThreadPool& tilePool()
{
    static QThreadPool* made = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        pool->setObjectName(QStringLiteral("io.wexly.edgetiles"));
        qAddPostRoutine([] { tilePool().waitForDone(); });
        return pool;
    }();
    return *made;
}

// The routes' coordinates of a board area: board points times the zoom.
Rect atZoom(const Rect& b, double z) { return Rect(b.minX() * z, b.minY() * z, b.width() * z, b.height() * z); }

} // namespace

bool EdgesLayer::working() const
{
    return m_picture.hasPending() || m_next.has_value() || m_owedOnWorker || m_routingNear;
}

EdgesLayer::Labels EdgesLayer::labels() const
{
    if (!m_scene)
        return {};
    if (!m_scene->labelling)
        return {};
    const std::lock_guard<std::mutex> hold(m_scene->labelling->lock);
    return m_scene->labelling->labels;
}

void EdgesLayer::invalidate()
{
    m_stale = true;
    changed();
}

void EdgesLayer::restart()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    ++m_generation;
    m_next.reset();
    m_measuringLooks = 0;
    m_owedOnWorker = false;
    m_routingNear = false;
}

void EdgesLayer::paint(QPainter& painter)
{
    BoardModel& board = m_context.board;
    BoardCanvasView& view = m_context.view;
    if (!board.interaction())
        return;
    const bool dark = Appearance::isDark(&view);
    const CanvasViewport& viewport = board.viewport();
    const double s = viewport.scale;
    const double r = keptRenderScale(s, view.renderScale(),
                                     m_key ? std::optional<double>(m_key->renderScale) : std::nullopt);
    const double ratio = deviceScale(painter);
    const std::optional<Rect> area = nodeLayerArea(board.canvasSize(), board.canvasBoardRect(), r, ratio);
    const bool sharp = levelOfDetail(s, board.exporting(), view.off()).sharp;
    const TilePicture::Layout layout{area.value_or(Rect{}), nodeLayerTile(board.canvasSize(), r, ratio), r, ratio};
    const QSize pixels = area ? TilePicture::pixels(layout) : QSize();
    m_covered = view.picturedIDs(s);
    const bool kept = area && sharp && s > 0 && std::isfinite(s) && pixels.width() >= 1 && pixels.height() >= 1 &&
                      pixels.width() <= largestPicture && pixels.height() <= largestPicture;
    if (!kept) {
        restart();
        m_picture.clear();
        m_key.reset();
        m_scene.reset();
        m_nearOwed = false;
        m_routes.update(board);
        drawOnCanvas(painter, board, dark, m_routes, ratio, m_covered);
        drawConnection(painter, board, dark, pendingConnection(board));
        return;
    }

    Key key{*area, r, s, dark, ratio, m_covered};
    // While the zoom moves away from the render scale the picture is stretched as it was
    // drawn, tiles coming into view drawn at its zoom too; at the render scale it is exact.
    Key moved = key;
    if (m_key) {
        moved.area = m_key->area;
        if (r != s)
            moved.scale = m_key->scale;
    }
    // A picture on its way from the worker shows the looks of when it was asked.
    const bool relook = m_scene && !m_stale && looksChanged(*m_scene);
    if (relook && m_next)
        m_stale = true;
    bool fresh = m_stale || !m_key || !(*m_key == moved);
    // The picture of this zoom is on its way from the worker: the kept one is shown till then.
    const auto sameButArea = [](Key a, const Key& b) {
        a.area = b.area;
        return a == b;
    };
    // A pan meanwhile keeps it: the picture that comes is moved as the kept one is.
    const bool awaited = !m_stale && m_next && sameButArea(*m_next, key);
    // The view went elsewhere (back to the kept picture's zoom, or on zooming): that picture
    // is not wanted any more.
    if (m_next && !awaited)
        restart();
    if (!fresh)
        key.scale = m_key->scale;
    const double drawnScale = fresh ? s : key.scale;
    const Rect all = atZoom(*area, drawnScale).insetBy(-reachPast(drawnScale), -reachPast(drawnScale));
    if (fresh && !awaited) {
        m_stale = false;
        const bool many = board.board().edges.size() > workerEdges && !board.exporting();
        if (many && m_key && !m_picture.image().isNull()) {
            // Many edges: those near the picture routed in parts over the next turns, then
            // drawn on the worker.
            restart();
            m_next = key;
            m_routes.stopUpdate();
            routeInParts(layout, key);
        } else {
            restart();
            m_routes.stopUpdate();
            if (many) {
                // The first picture: only the edges near it are routed.
                m_areas.update(board);
                (void)m_routes.updateNear(board, m_areas, all, s >= labelScale, 0);
            } else {
                m_routes.update(board);
            }
            m_scene = sceneOf(board, m_routes, dark, ratio, s, m_covered, true, many ? &m_areas : nullptr);
            m_nearOwed = false;
            const QList<qsizetype> meeting = m_routes.meeting(all);
            if (meeting.isEmpty()) {
                m_picture.clear();
            } else {
                // The labels the picture's tiles show, before the picture is made: on a board
                // whose labels all depend on each other the indexes are let go before its
                // pixels are held.
                if (s >= labelScale)
                    m_scene->place(meeting);
                const std::optional<Rect> first = TilePicture::firstArea(board, layout);
                if (meeting.size() > workerEdges && first && m_picture.owe(layout, first)) {
                    // Many edges in view: its tiles drawn on the tile threads too, the rest
                    // of the picture owed to the worker.
                    QList<TilePicture::Tile> now;
                    for (const TilePicture::Tile& t : m_picture.pending()) {
                        if (first->intersects(TilePicture::tileRect(layout, t)))
                            now.append(t);
                    }
                    for (const auto& [t, pixels] : drawTiles(layout, now, m_scene, m_cancel))
                        m_picture.paste(layout, t, pixels);
                } else {
                    m_picture.update(layout, true, tileDraw(m_scene), first);
                }
            }
            m_heavy = meeting.size() > workerEdges;
            m_key = key;
            ++m_redraws;
        }
    }
    m_restyled = false;
    if (!fresh && relook)
        restyle(board);
    const bool panned = !fresh && !(*m_key == key);
    // A pan reads no route: the routes are kept at the zoom, whatever the offset; when only
    // the edges near the picture were routed, those near the area coming into view are. Routes
    // near a pan that a zoom broke off are taken up again once the view is back at this zoom.
    if ((panned ? !m_routes.complete() : m_nearOwed) && !fresh && !m_next && m_scene && key.scale == s &&
        m_scene->scale == s) {
        m_areas.update(board);
        const double z = key.scale;
        m_nearReach = atZoom(*area, z).insetBy(-reachPast(z), -reachPast(z));
        // A frame's part of the routes; the rest over the next turns, the tiles owed till then.
        if (!m_routingNear && !routeNear(panFrameNs)) {
            m_routingNear = true;
            routeNearLater();
        }
    }
    if (panned) {
        if (m_routes.meeting(all).isEmpty() && !m_routingNear && !m_nearOwed) {
            m_picture.clear();
        } else {
            // A picture of many edges leaves the tiles a pan brings into view to the worker:
            // drawn in the frame, they held a drag's frames for hundreds of milliseconds.
            // Tiles are owed too while the routes near them are still to come.
            const bool later =
                (m_heavy || m_routingNear || m_nearOwed) && !board.exporting() && !m_picture.image().isNull();
            m_picture.update(layout, m_picture.image().isNull(), tileDraw(m_scene),
                             TilePicture::firstArea(board, layout), later ? TilePicture::oweAll : 0);
        }
        m_key = key;
        ++m_redraws;
    }
    if (m_picture.hasPending() && m_scene && !m_routingNear && !m_nearOwed) {
        // Tiles that a move within the picture brought on screen are drawn now, the rest of
        // the margin once the frame is shown; all of them on the worker for a picture of many
        // edges, the frame showing them once they come.
        // (What a change of looks left owed waits for later turns.)
        if (const std::optional<Rect> part = TilePicture::firstArea(board, layout); part && !m_heavy && !m_restyled)
            m_picture.drawPending(tileDraw(m_scene), part);
        if (m_heavy)
            oweToWorker();
        else
            owePending();
    }
    const QImage& image = m_picture.image();
    if (!image.isNull() && m_key) {
        // The kept picture where it was drawn, also while a newer one is on its way.
        const Rect& at = m_key->area;
        const double drawn = m_key->renderScale;
        painter.save();
        painter.translate(viewport.offset.width + at.minX() * s, viewport.offset.height + at.minY() * s);
        painter.scale(s / drawn, s / drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QPointF(0, 0), image);
        painter.restore();
    }
    // The line being drawn follows the pointer: over the kept picture, never in it.
    drawConnection(painter, board, dark, pendingConnection(board));
}

bool EdgesLayer::routeNear(qint64 budgetNs)
{
    BoardModel& board = m_context.board;
    const double z = m_scene->scale;
    const bool done = m_routes.updateNear(board, m_areas, *m_nearReach, z >= labelScale, budgetNs);
    if (!done) {
        m_nearOwed = true;
        return false;
    }
    m_nearOwed = false;
    // Whatever the routes did since the scene was taken (made, made again, dropped), the scene
    // takes them, and the tiles the worker is drawing from the old one are drawn again.
    if (m_routes.nearChanges() != m_scene->routes.nearChanges()) {
        // The labels stay those placed so far: new routes are of unlabelled edges.
        const std::shared_ptr<Labelling> labelling = m_scene->labelling;
        m_scene = sceneOf(board, m_routes, m_scene->dark, m_scene->ratio, z, m_covered, false);
        m_scene->labelling = labelling;
        dropOwedOnWorker();
    }
    return done;
}

void EdgesLayer::dropOwedOnWorker()
{
    if (!m_owedOnWorker)
        return;
    m_cancel->store(true);
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_owedOnWorker = false;
}

void EdgesLayer::routeNearLater()
{
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (m_generation != generation || !m_routingNear)
            return;
        BoardModel& board = m_context.board;
        // A zoom or a new picture since asks for its own routes.
        if (m_next || !m_scene || !m_nearReach || board.viewport().scale != m_scene->scale) {
            // The tiles owed wait for the routes near them, taken up at this zoom again.
            m_routingNear = false;
            changed();
            return;
        }
        m_areas.update(board);
        if (!routeNear(TurnShare::leftNs())) {
            routeNearLater();
            return;
        }
        // The tiles owed meanwhile are drawn from the routes now.
        m_routingNear = false;
        changed();
    });
}

void EdgesLayer::routeInParts(const TilePicture::Layout& layout, const Key& key, int delayMs)
{
    const quint64 generation = m_generation;
    QTimer::singleShot(delayMs, this, [this, generation, layout, key] {
        if (m_generation != generation || !m_next)
            return;
        // What is left of the turn's share for the routes; the index, when the board changed,
        // in a turn of its own.
        BoardModel& board = m_context.board;
        if (TextsMeasuring::underWay(board) && m_measuringLooks < measuringLooks) {
            ++m_measuringLooks;
            routeInParts(layout, key, measuringLookMs);
            return;
        }
        // The turn of a large change spent its share following it: the index waits a turn,
        // once, so that input is answered between the two.
        if (!m_indexWaited && !m_areas.current(board) && TurnShare::leftNs() <= TurnShare::leastNs) {
            m_indexWaited = true;
            routeInParts(layout, key);
            return;
        }
        m_indexWaited = false;
        const quint64 indexed = m_areas.version();
        m_areas.update(board);
        if (m_areas.version() != indexed) {
            routeInParts(layout, key);
            return;
        }
        const double z = key.scale;
        // The zoom moved on before its frame, which asks anew (or comes back to this one).
        if (board.viewport().scale != z) {
            routeInParts(layout, key);
            return;
        }
        const Rect reach = atZoom(layout.area, z).insetBy(-reachPast(z), -reachPast(z));
        if (!m_routes.updateNear(board, m_areas, reach, z >= labelScale, TurnShare::leftNs())) {
            routeInParts(layout, key);
            return;
        }
        // The scene in a turn of its own.
        QTimer::singleShot(0, this, [this, generation, layout, key] {
            if (m_generation != generation || !m_next)
                return;
            drawOnWorker(layout, key,
                         sceneOf(m_context.board, m_routes, key.dark, key.pixelRatio, key.scale, key.covered, true,
                                 &m_areas),
                         TilePicture::firstArea(m_context.board, layout));
        });
    });
}

EdgesLayer::DrawnTiles EdgesLayer::drawTiles(const TilePicture::Layout& layout, const QList<TilePicture::Tile>& tiles,
                                             const std::shared_ptr<Scene>& scene,
                                             const std::shared_ptr<std::atomic<bool>>& cancel)
{
    // Each thread keeps the looks of the edges it drew for its own next tiles.
    std::vector<std::pair<TilePicture::Tile, QImage>> drawn(size_t(tiles.size()));
    const auto share = [&](qsizetype first, qsizetype step) {
        const TilePicture::Draw draw = tileDraw(scene, cancel);
        for (qsizetype t = first; t < tiles.size() && !cancel->load(); t += step)
            drawn[size_t(t)] = {tiles[t], TilePicture::drawnTile(layout, tiles[t].x, tiles[t].y, draw)};
    };
    const qsizetype helpers = std::min<qsizetype>(tilePool().maxThreadCount(), tiles.size() - 1);
    QSemaphore done;
    for (qsizetype k = 1; k <= helpers; ++k) {
        tilePool().start([&share, &done, k, helpers] {
            share(k, helpers + 1);
            done.release();
        });
    }
    share(0, helpers + 1);
    if (helpers > 0)
        done.acquire(int(helpers));
    DrawnTiles out;
    if (cancel->load())
        return out;
    out.reserve(tiles.size());
    for (auto& piece : drawn)
        out.append(std::move(piece));
    return out;
}

void EdgesLayer::drawOnWorker(const TilePicture::Layout& layout, const Key& key, const std::shared_ptr<Scene>& scene,
                              const std::optional<Rect>& first)
{
    const quint64 generation = m_generation;
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    const QPointer<EdgesLayer> self(this);
    picturePool().start([self, generation, cancel, scene, layout, key, first] {
        auto picture = std::make_shared<TilePicture>();
        const double z = scene->scale;
        const Rect all = atZoom(layout.area, z).insetBy(-reachPast(z), -reachPast(z));
        if (z >= labelScale)
            scene->place(scene->routes.meeting(all));
        if (cancel->load())
            return;
        if (first && picture->owe(layout, first)) {
            // What the canvas shows comes first; the rest of the picture is owed, drawn on
            // the worker once this is shown.
            QList<TilePicture::Tile> now;
            for (const TilePicture::Tile& t : picture->pending()) {
                if (first->intersects(TilePicture::tileRect(layout, t)))
                    now.append(t);
            }
            for (const auto& [t, pixels] : drawTiles(layout, now, scene, cancel))
                picture->paste(layout, t, pixels);

        } else {
            picture->update(layout, true, tileDraw(scene, cancel));
        }
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, picture, scene, key] {
                if (!self || self->m_generation != generation)
                    return;
                self->m_next.reset();
                self->m_picture = std::move(*picture);
                // The routes of the zoom before, a hundred thousand on the largest boards, are
                // let go on the worker: freeing them was a turn's share of its own.
                picturePool().start([old = std::exchange(self->m_scene, scene)]() mutable { old.reset(); });
                self->m_nearOwed = false;
                self->m_key = key;
                self->m_heavy = true;
                ++self->m_redraws;
                self->changed();
            },
            Qt::QueuedConnection);
    });
}

void EdgesLayer::oweToWorker()
{
    if (m_owedOnWorker || m_next || m_routingNear || m_nearOwed || !m_picture.hasPending() || !m_picture.layout() || !m_scene)
        return;
    m_owedOnWorker = true;
    const QList<TilePicture::Tile> tiles = m_picture.pending();
    const TilePicture::Layout layout = *m_picture.layout();
    const quint64 generation = m_generation;
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    const std::shared_ptr<Scene> scene = m_scene;
    const QPointer<EdgesLayer> self(this);
    picturePool().start([self, generation, cancel, scene, layout, tiles] {
        DrawnTiles drawn = drawTiles(layout, tiles, scene, cancel);
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, cancel, layout, drawn = std::move(drawn)] {
                if (!self || self->m_generation != generation || cancel->load())
                    return;
                self->m_owedOnWorker = false;
                bool any = false;
                for (const auto& [t, pixels] : drawn)
                    any = self->m_picture.paste(layout, t, pixels) || any;
                if (any)
                    self->changed();
                if (self->m_picture.hasPending())
                    self->oweToWorker();
            },
            Qt::QueuedConnection);
    });
}

bool EdgesLayer::looksChanged(const Scene& scene) const
{
    const BoardModel& board = m_context.board;
    const CanvasInteraction* interaction = board.interaction();
    return scene.selected != board.selectedEdgeID() || scene.hovered != interaction->hoveredEdgeID() ||
           scene.lit != interaction->litEdges();
}

void EdgesLayer::restyle(BoardModel& board)
{
    const CanvasInteraction* interaction = board.interaction();
    // The edges whose looks differ: those that were or now are selected, hovered or lit.
    IdSet changed;
    const auto either = [&changed](const std::optional<QUuid>& a, const std::optional<QUuid>& b) {
        if (a != b) {
            if (a)
                changed.insert(*a);
            if (b)
                changed.insert(*b);
        }
    };
    either(m_scene->selected, board.selectedEdgeID());
    either(m_scene->hovered, interaction->hoveredEdgeID());
    for (const QUuid& id : m_scene->lit) {
        if (!interaction->litEdges().contains(id))
            changed.insert(id);
    }
    for (const QUuid& id : interaction->litEdges()) {
        if (!m_scene->lit.contains(id))
            changed.insert(id);
    }
    auto scene = std::make_shared<Scene>(*m_scene);
    scene->selected = board.selectedEdgeID();
    scene->hovered = interaction->hoveredEdgeID();
    scene->lit = interaction->litEdges();
    // What the worker draws of the owed tiles shows the old looks.
    dropOwedOnWorker();
    m_scene = scene;
    if (!m_picture.layout())
        return;
    // Each changed edge's ink, plate and halo lie within its route's box grown by what edges
    // reach past a part (the routes' units, made board points here).
    const double z = scene->scale;
    const double margin = reachPast(z);
    QList<Rect> regions;
    const QList<EdgeRouteCache::Entry>& entries = scene->routes.entries();
    const QList<BoardEdge>& edges = scene->routes.edges();
    for (qsizetype i = 0; i < entries.size() && !changed.isEmpty(); ++i) {
        if (!changed.contains(edges[i].id))
            continue;
        changed.remove(edges[i].id);
        if (!entries[i].shown)
            continue;
        const Rect box = entries[i].box.insetBy(-margin, -margin);
        regions.append(Rect(box.minX() / z, box.minY() / z, box.width() / z, box.height() / z));
    }
    if (regions.isEmpty())
        return;
    // A frame's share of the tiles, a picture of many edges none (all on the worker); each
    // tile left keeps what it showed until it is drawn again.
    const bool later = m_heavy && !board.exporting();
    if (!m_picture.redraw(regions, tileDraw(scene), TilePicture::firstArea(board, *m_picture.layout()),
                          board.exporting() ? 0 : (later ? TilePicture::oweAll : panFrameNs)))
        invalidate();
    m_restyled = true;
    ++m_redraws;
}

double EdgesLayer::reachPast(double z)
{
    // Edges reach this far past a part of the picture: strokes, arrowheads, label plates.
    return 160 + 130 * z;
}

TilePicture::Draw EdgesLayer::tileDraw(const std::shared_ptr<Scene>& scene,
                                       const std::shared_ptr<std::atomic<bool>>& cancel)
{
    // The looks and lines of the edges drawn, kept for the other tiles this draw is asked for.
    auto looks = std::make_shared<Looks>();
    return [scene, cancel, looks](QPainter& picture, const Rect& part) {
        if (cancel && cancel->load())
            return;
        const double z = scene->scale;
        const double margin = reachPast(z);
        const QList<qsizetype> shown =
            uncovered(scene->routes, scene->routes.meeting(atZoom(part, z).insetBy(-margin, -margin)), scene->covered);
        if (shown.isEmpty())
            return;
        const Labels labels = scene->place(shown);
        picture.scale(1 / z, 1 / z);
        drawEdges(picture, *scene, shown, atZoom(part, z), labels, looks.get());
    };
}

void EdgesLayer::owePending()
{
    m_picture.drawPendingLater(
        *this,
        [this]() -> std::optional<TilePicture::Draw> {
            // A change since the frame redraws the picture anyway.
            if (m_stale || !m_key || !m_scene || m_routingNear)
                return std::nullopt;
            return tileDraw(m_scene);
        },
        [this](const QList<Rect>& placed) {
            // Tiles on screen that a change of looks left owed showed the old look until now.
            const std::optional<TilePicture::Layout>& layout = m_picture.layout();
            if (!layout)
                return;
            const std::optional<Rect> shown = TilePicture::firstArea(m_context.board, *layout);
            if (!shown || std::any_of(placed.cbegin(), placed.cend(), [&](const Rect& r) { return shown->intersects(r); }))
                changed();
        });
}

Rect EdgesLayer::everywhere()
{
    return Rect(-EdgeRouteCache::farthest, -EdgeRouteCache::farthest, 2 * EdgeRouteCache::farthest,
                2 * EdgeRouteCache::farthest);
}

QList<qsizetype> EdgesLayer::uncovered(const EdgeRouteCache& routes, const QList<qsizetype>& shown,
                                       const IdSet& covered)
{
    if (covered.isEmpty())
        return shown;
    QList<qsizetype> out;
    out.reserve(shown.size());
    for (qsizetype i : shown) {
        const BoardEdge& edge = routes.edges()[i];
        if (!covered.contains(edge.from) || !covered.contains(edge.to))
            out.append(i);
    }
    return out;
}

void EdgesLayer::drawOnCanvas(QPainter& painter, BoardModel& board, bool dark, const EdgeRouteCache& routes,
                              double screenRatio, const IdSet& covered)
{
    // The routes lie at the zoom with the board's origin at the canvas's; the offset moves them.
    const Size canvasSize = board.canvasSize();
    const Size offset = board.viewport().offset;
    const Rect drawn(-offset.width, -offset.height, canvasSize.width, canvasSize.height);
    const QList<qsizetype> shown = uncovered(routes, routes.meeting(drawn.insetBy(-160, -160)), covered);
    if (shown.isEmpty())
        return;
    const double scale = board.viewport().scale;
    const Labels labels = scale >= labelScale ? placeLabels(board, routes, shown, scale) : Labels{};
    const std::shared_ptr<Scene> scene = sceneOf(board, routes, dark, screenRatio, scale, covered, false);
    painter.save();
    painter.translate(offset.width, offset.height);
    drawEdges(painter, *scene, shown, drawn, labels);
    painter.restore();
}

std::optional<EdgesLayer::Connecting> EdgesLayer::pendingConnection(const BoardModel& board)
{
    const CanvasInteraction* interaction = board.interaction();
    const std::optional<CanvasInteraction::Connection> connection =
        interaction ? interaction->connecting() : std::nullopt;
    if (!connection)
        return std::nullopt;
    return Connecting{connection->from, connection->point, connection->target};
}

void EdgesLayer::drawConnection(QPainter& painter, const BoardModel& board, bool dark,
                                const std::optional<Connecting>& connecting)
{
    if (!connecting)
        return;
    const std::optional<EdgeRoute> preview = connectionRoute(board, *connecting);
    if (!preview || !drawable(bounds(*preview)))
        return;
    const double z = zoomFactor(board.viewport().scale);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, *preview, {}, EdgeArrow::end, Theme::resolve(Theme::ink(), dark), 0.9, 1.5 * z, z, std::nullopt,
         Theme::resolve(Theme::canvas(), dark));
    painter.restore();
}

// The node states come and go with the board; joining again is refused for connections
// already made. Every edit calls this, so states already joined are passed over by a
// look-up rather than asked to refuse a connection per signal.
Rect EdgesLayer::bounds(const EdgeRoute& route)
{
    const QList<Point> samples = route.sampled(8);
    if (samples.isEmpty())
        return {};
    double x0 = samples[0].x, x1 = x0, y0 = samples[0].y, y1 = y0;
    for (const Point& p : samples) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect EdgesLayer::labelBox(const EdgeRoute& route) { return bounds(route).insetBy(-80, -30); }

IdSet EdgesLayer::allowed(const BoardEdge& edge, const BoardModel& board)
{
    IdSet out;
    for (const QUuid& end : {edge.from, edge.to}) {
        const NodeState* state = board.state(end);
        std::optional<QUuid> parent = state ? state->node().parent : std::nullopt;
        if (!state) {
            if (const BoardNode* node = board.board().node(end))
                parent = node->parent;
        }
        // A parent loop in a damaged file ends at the first id seen twice.
        while (parent && !out.contains(*parent)) {
            out.insert(*parent);
            const NodeState* above = board.state(*parent);
            const BoardNode* node = above ? &above->node() : board.board().node(*parent);
            parent = node ? node->parent : std::nullopt;
        }
    }
    return out;
}

QPainterPath EdgesLayer::arrowhead(QPointF at, double angle, double scale)
{
    const QPointF d(std::cos(angle), std::sin(angle)), p(-std::sin(angle), std::cos(angle));
    QPainterPath path(at - 9 * scale * d + 4 * scale * p);
    path.lineTo(at);
    path.lineTo(at - 9 * scale * d - 4 * scale * p);
    return path;
}

double EdgesLayer::zoomFactor(double scale)
{
    if (std::isnan(scale))
        return 1;
    return std::min(std::max(scale / 0.7, 0.4), 1.0);
}

double EdgesLayer::baseWidth(const BoardEdge& edge, bool selected)
{
    // Widths from files are kept within what a stroke can sensibly be.
    if (edge.width && std::isfinite(*edge.width))
        return std::clamp(*edge.width, 0.0, 64.0) + (selected ? 0.5 : 0);
    return selected ? 2 : 1.5;
}

QList<qreal> EdgesLayer::dashPattern(EdgeDash dash, double width)
{
    switch (dash) {
    case EdgeDash::solid: return {};
    case EdgeDash::dashed: {
        const double on = 4 * std::max(width / 1.5, 1.0);
        return {on, on};
    }
    case EdgeDash::dotted: return {0.01, std::max(width * 2.6, 3.0)};
    }
    return {};
}

QRectF EdgesLayer::labelPlate(QPointF at, QSizeF text, double scale)
{
    return {at.x() - text.width() / 2 - 3 * scale, at.y() - text.height() / 2 - scale, text.width() + 6 * scale,
            text.height() + 2 * scale};
}

void EdgesLayer::cardinality(QPainter& painter, Cardinality value, const EdgeRoute& route, bool atEnd, double s,
                             const QColor& color, double width, const QColor& canvas)
{
    const std::optional<EdgeSide> side = atEnd ? route.endSide : std::optional(route.startSide);
    if (!side)
        return;
    const Point nn = normal(*side);
    const QPointF n(nn.x, nn.y), p(-nn.y, nn.x);
    const QPointF origin = qt(atEnd ? route.end : route.start);
    painter.setPen(roundPen(color, width));
    painter.setBrush(Qt::NoBrush);
    auto bar = [&](double at) {
        const QPointF c = origin + n * (at * s);
        painter.drawLine(c - p * (5 * s), c + p * (5 * s));
    };
    auto ring = [&](double at) {
        const QPointF c = origin + n * (at * s);
        painter.setBrush(canvas);
        painter.drawEllipse(c, 3.6 * s, 3.6 * s);
        painter.setBrush(Qt::NoBrush);
    };
    auto foot = [&] {
        const QPointF tip = origin + n * (12 * s);
        painter.drawLine(origin + p * (6 * s), tip);
        painter.drawLine(origin - p * (6 * s), tip);
    };
    if (isMany(value)) {
        foot();
        if (isOptional(value))
            ring(18);
        else
            bar(17);
    } else {
        bar(7);
        if (isOptional(value))
            ring(15);
        else
            bar(12);
    }
}

QPainterPath EdgesLayer::lineOf(const EdgeRoute& route, EdgeArrow arrows, double width, bool marks)
{
    if (marks)
        return EdgeRoutePath::path(route);
    return EdgeRoutePath::trimmed(route, atStart(arrows) ? width / 2 : 0, atEnd(arrows) ? width / 2 : 0);
}

void EdgesLayer::draw(QPainter& painter, const EdgeRoute& route, const QList<qreal>& dash, EdgeArrow arrows,
                      const QColor& color, double opacity, double width, double arrowScale,
                      const std::optional<Ends>& ends, const QColor& canvas, const QRectF& shown,
                      const QPainterPath* line)
{
    if (!(width > 0))
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    QPen pen = roundPen(color, width);
    if (!dash.isEmpty()) {
        // The pen counts dashes in widths.
        QList<qreal> pattern;
        for (qreal length : dash)
            pattern.append(std::max(length / width, 0.001));
        pen.setDashPattern(pattern);
    }
    painter.setBrush(Qt::NoBrush);
    if (!ends) {
        const bool start = atStart(arrows), end = atEnd(arrows);
        painter.setPen(pen);
        const QPainterPath path = line ? *line : lineOf(route, arrows, width, false);
        painter.drawPath(dash.isEmpty() ? shownPart(painter, path, shown, width) : path);
        painter.setPen(roundPen(color, width));
        if (end)
            painter.drawPath(arrowhead(qt(route.end), route.endAngle(), arrowScale));
        if (start)
            painter.drawPath(arrowhead(qt(route.start), route.startAngle(), arrowScale));
    } else {
        painter.setPen(pen);
        const QPainterPath path = line ? *line : lineOf(route, arrows, width, true);
        painter.drawPath(dash.isEmpty() ? shownPart(painter, path, shown, width) : path);
        if (ends->start)
            cardinality(painter, *ends->start, route, false, arrowScale, color, width, canvas);
        if (ends->end)
            cardinality(painter, *ends->end, route, true, arrowScale, color, width, canvas);
    }
    painter.restore();
}

std::optional<EdgeRoute> EdgesLayer::connectionRoute(const BoardModel& board, const Connecting& connecting)
{
    const NodeState* source = board.state(connecting.from);
    if (!source)
        return std::nullopt;
    const CanvasViewport& viewport = board.viewport();
    const Rect a = toCanvas(viewport, source->displayFrame());
    if (connecting.target) {
        if (const NodeState* target = board.state(*connecting.target))
            return EdgeRoute::between(a, toCanvas(viewport, target->displayFrame()), 0, 3);
    }
    return EdgeRoute::toPoint(a, viewport.toScreen(connecting.point), 0);
}

void EdgesLayer::paint(QPainter& painter, BoardModel& board, bool dark, const std::optional<Connecting>& connecting)
{
    if (!board.interaction())
        return;
    EdgeRouteCache routes;
    routes.update(board);
    drawOnCanvas(painter, board, dark, routes, deviceScale(painter));
    // The connection being drawn, over every edge.
    drawConnection(painter, board, dark, connecting);
}

EdgesLayer::Labels EdgesLayer::placeLabels(BoardModel& board, const EdgeRouteCache& routes,
                                           const QList<qsizetype>& among, double scale)
{
    LabelPlaces places(LabelPlaces::boardOf(board, scale), routes, among, scale);
    if (!places.any())
        return {};
    Labels out(routes.entries().size());
    places.place(among, out);
    return out;
}

void EdgesLayer::drawEdges(QPainter& painter, const Scene& scene, const QList<qsizetype>& shown, const Rect& drawn,
                           const Labels& labels, Looks* looks)
{
    if (shown.isEmpty())
        return;
    const EdgeRouteCache& routes = scene.routes;
    const QList<EdgeRouteCache::Entry>& entries = routes.entries();
    const double scale = scene.scale;
    const double screenRatio = scene.ratio;
    const bool dark = scene.dark;
    const double z = zoomFactor(scale);
    const std::optional<QUuid>& selectedID = scene.selected;
    const std::optional<QUuid>& hoveredID = scene.hovered;
    const IdSet& lit = scene.lit;
    const IdSet& review = scene.review;
    const QColor canvas = Theme::resolve(Theme::canvas(), dark);

    const QFont font = Theme::font(std::clamp(11 * scale, 0.5, 64.0), QFont::Medium);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double pixelScale = deviceScale(painter);
    const QRectF part = qt(drawn);
    const auto lookOf = [&](qsizetype i, const BoardEdge& edge, const EdgeRoute& route, bool strong, double w) {
        Look look;
        const auto found = scene.decks.constFind(i);
        const std::optional<DeckStyle> deck =
            found != scene.decks.cend() ? std::optional<DeckStyle>(*found) : std::nullopt;
        const QString baseToken = strong ? QStringLiteral("ink") : QStringLiteral("ink2");
        const QColor base = deck ? styleColor(*NodeStyle::StyleColor::token(baseToken), deck, dark)
                                 : Theme::resolve(strong ? Theme::text() : Theme::text2(), dark);
        const std::optional<NodeStyle::StyleColor> custom = customColor(edge);
        const QColor customResolved = custom ? styleColor(*custom, deck, dark) : QColor();
        look.stroke = review.contains(edge.id) ? Theme::resolve(Theme::ai(), dark) : (custom ? customResolved : base);
        if (i < labels.size() && labels[i] && edge.label)
            look.labelInk = custom ? customResolved
                                   : (deck ? styleColor(*NodeStyle::StyleColor::token(QStringLiteral("ink2")), deck, dark)
                                           : Theme::resolve(Theme::text2(), dark));
        if (edge.fromEnd || edge.toEnd)
            look.ends = Ends{edge.fromEnd, edge.toEnd};
        look.dash = dashPattern(edge.lineDash(), w);
        // At low zoom a smoothed line of a pixel or two shows no different from an unsmoothed one.
        const double device = w * screenRatio;
        look.hair = !strong && (device < 1 || (scale < lowZoom && device < hairline));
        // A hairline's path is cheap to make again and most of a large board's edges are hairlines: it is not kept.
        if (!look.hair)
            look.line = lineOf(route, edge.arrows(), w, look.ends.has_value());
        return look;
    };
    for (qsizetype i : shown) {
        const BoardEdge& edge = routes.edges()[i];
        const EdgeRoute& route = *entries[i].route;
        const bool selected = selectedID && *selectedID == edge.id;
        const bool emphasised = !selected && ((hoveredID && *hoveredID == edge.id) || lit.contains(edge.id));
        const bool strong = selected || emphasised;
        const double w = baseWidth(edge, selected) * z;
        // Ink reaches past the route by the pen (a halo's mitre at a fold too), arrowheads and
        // end marks of about 22 arrow scales, and the antialiased rim: an edge that comes no
        // nearer to the part drawn leaves no pixel there, however long it is.
        const double reach = 22 * z + 10 * std::max(w, selected ? 8.0 : 0.0) + 4 / pixelScale;
        const bool inked = EdgeRoutePath::reaches(route, part.adjusted(-reach, -reach, reach, reach));
        const bool labelled = i < labels.size() && labels[i] && edge.label;
        if (!inked && !labelled)
            continue;
        // A plate well away from the part drawn paints none of its pixels: its text is not laid out.
        const bool plated = labelled && [&] {
            const double plateMargin = std::max(8.0, labels[i]->plate.height());
            return edgeBoxMeetsCanvas(labels[i]->plate.insetBy(-plateMargin, -plateMargin), drawn);
        }();
        if (!inked && !plated)
            continue;

        std::optional<Look> own;
        const Look* look = nullptr;
        if (looks) {
            auto kept = looks->constFind(i);
            if (kept == looks->cend())
                kept = looks->insert(i, lookOf(i, edge, route, strong, w));
            look = &*kept;
        } else {
            own = lookOf(i, edge, route, strong, w);
            look = &*own;
        }
        const QColor& stroke = look->stroke;

        if (inked && selected) {
            QColor halo = stroke;
            halo.setAlphaF(halo.alphaF() * 0.16f);
            QPen pen(halo, 8, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shownPart(painter, EdgeRoutePath::path(route), part, 8));
        }
        if (inked && look->hair) {
            drawHairline(painter, route, look->dash, edge.arrows(), stroke, w, z, look->ends, canvas, pixelScale);
        } else if (inked) {
            draw(painter, route, look->dash, edge.arrows(), stroke, 1, w, z, look->ends, canvas, part, &look->line);
        }

        if (!plated)
            continue;
        const Label& label = *labels[i];
        const QRectF plateRect = qt(label.plate);
        painter.setPen(Qt::NoPen);
        painter.setBrush(canvas);
        painter.drawRoundedRect(plateRect, 3, 3);
        painter.setPen(look->labelInk);
        painter.setFont(font);
        const QPointF centre = plateRect.center();
        const QSizeF size = label.text;
        painter.drawText(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                                size.height()),
                         Qt::TextWordWrap | Qt::AlignCenter, edge.label->left(labelCharacters));
    }

    painter.restore();
}

} // namespace wexly
