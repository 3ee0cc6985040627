// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlidePrint.h"

#include "domain/board/BoardLookup.h"
#include "domain/content/NoteMetrics.h"
#include "domain/geometry/EdgeRoute.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/images/BoardImageCache.h"
#include "services/project/ProjectPaths.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/nodes/NodeView.h"
#include "ui/slides/SlideSurfaces.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Collects a slide's nodes and edges into a SlidePrintView and paints backdrops, edges and
// remaining nodes in that order. drawPage() takes its routes from the live interaction, so it sets
// the board's viewport first and restores it afterwards; thumbnail() computes routes from the
// stored frames and leaves the model alone. Nodes stay in board coordinates and are shifted while
// painting, whereas routes are slide-local from the start. Both prewarm the pictures before they
// paint. SlideThumb::pageImage() stands apart and fetches a slide's page picture.
struct PrintedEdge {
    BoardEdge edge;
    EdgeRoute route; // slide-local
};

// What one drawing of a slide shows.
struct SlidePrintView {
    BoardModel& board;
    QList<QUuid> back;  // beneath the edges, in z-order
    QList<QUuid> front; // above them
    QList<PrintedEdge> edges;
    // The slide's top-left on the board: subtracted when nodes are painted, added back when
    // surfaces under a label are looked up.
    Point origin;
    Size size;
    // Empty when the slide has no view state; the slide is then drawn light.
    std::optional<DeckStyle> paper;
    // Edges stroked in freshColor. drawPage() leaves this empty, so on a page each edge keeps its
    // own colour.
    IdSet fresh;
    QColor freshColor;
};

// The lookup is dereferenced unchecked, so pass only names that StyleColor knows as tokens.
QColor tokenColor(const char* token, const std::optional<DeckStyle>& paper, bool dark)
{
    return NodeStyleRendering::color(*NodeStyle::StyleColor::token(QString::fromLatin1(token)), paper, dark);
}

// The edge's own colour as drawn, else the secondary ink.
QColor edgeColor(const BoardEdge& edge, const std::optional<DeckStyle>& paper, bool dark)
{
    std::optional<NodeStyle::StyleColor> own;
    // The text is tried first as written, then as a token name, trimmed and in lower case: " Ink2
    // " is looked up as "ink2".
    if (edge.color) {
        own = NodeStyle::StyleColor::fromText(*edge.color);
        if (!own)
            own = NodeStyle::StyleColor::token(edge.color->trimmed().toLower());
    }
    return own ? NodeStyleRendering::color(*own, paper, dark) : tokenColor("ink2", paper, dark);
}

void paintNodes(QPainter& painter, const SlidePrintView& view, const QList<QUuid>& ids, const RenderContext& context)
{
    painter.save();
    // Moves board coordinates to slide-local ones: with the slide at (1000, 500), a node at (1100,
    // 520) lands at (100, 20).
    painter.translate(-view.origin.x, -view.origin.y);
    for (const QUuid& id : ids) {
        if (const NodeState* state = view.board.state(id))
            NodeView::paint(painter, *state, context);
    }
    painter.restore();
}

void paintEdges(QPainter& painter, const SlidePrintView& view, bool dark)
{
    if (view.edges.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = tokenColor("paper", view.paper, dark);
    // Covers frames of the whole board and is gathered once, outside the loop, since each label
    // asks the same list.
    const QList<LabelSurface> under = labelSurfaces(view.board, dark);
    const QFont font = Theme::font(11, QFont::Medium);
    const QFontMetricsF metrics(font);
    for (const PrintedEdge& printed : view.edges) {
        const BoardEdge& edge = printed.edge;
        const QColor own = edgeColor(edge, view.paper, dark);
        // Only the line takes the fresh colour; the label below is still written in the edge's
        // own.
        const QColor stroke = view.fresh.contains(edge.id) ? view.freshColor : own;
        const double width = edge.width.value_or(1.5);
        std::optional<EdgesLayer::Ends> ends;
        if (edge.fromEnd || edge.toEnd)
            ends = EdgesLayer::Ends{edge.fromEnd, edge.toEnd};
        EdgesLayer::draw(painter, printed.route, EdgesLayer::dashPattern(edge.lineDash(), width), edge.arrows(),
                         stroke, 1, width, 1, ends, base);
        if (!edge.label || edge.label->isEmpty())
            continue;
        const int flags = Qt::TextWordWrap | Qt::AlignCenter;
        // Measured with the same flags that draw it, wrapping at a width of 240. A text of 80 × 14
        // centred on (200, 100) gets a plate from (157, 92) of 86 × 16: 3 spare at each side, 1
        // above and below.
        const QSizeF text = metrics.boundingRect(QRectF(0, 0, 240, 60), flags, *edge.label).size();
        const Point at = printed.route.midpoint();
        const QRectF plate(at.x - text.width() / 2 - 3, at.y - text.height() / 2 - 1, text.width() + 6,
                           text.height() + 2);
        painter.setPen(Qt::NoPen);
        // The midpoint is slide-local but the surfaces are in board coordinates, hence the added
        // origin. The colours are laid over each other from the bottom up, so a translucent one
        // blends with those beneath as it does on the board.
        for (const QColor& color : surfaces(under, Point{at.x + view.origin.x, at.y + view.origin.y}, base)) {
            painter.setBrush(color);
            painter.drawRoundedRect(plate, 3, 3);
        }
        painter.setPen(own);
        painter.setFont(font);
        painter.drawText(QRectF(at.x - text.width() / 2, at.y - text.height() / 2, text.width(), text.height()),
                         flags, *edge.label);
    }
    painter.restore();
}

void paintView(QPainter& painter, const SlidePrintView& view)
{
    const bool dark = view.paper && view.paper->theme == DeckTheme::dark;
    RenderContext context;
    context.boardSimple = false;
    context.boardPictures = false;
    context.boardPixelScale = 2;
    context.boardOffscreen = true;
    context.dark = dark;
    context.exporting = view.board.exporting();
    // In board coordinates, like the nodes, although the clip below is slide-local.
    context.visible = Rect(view.origin.x, view.origin.y, view.size.width, view.size.height);
    context.board = &view.board;
    painter.save();
    // Intersecting keeps a clip that the caller has already set on the painter.
    painter.setClipRect(QRectF(0, 0, view.size.width, view.size.height), Qt::IntersectClip);
    paintNodes(painter, view, view.back, context);
    paintEdges(painter, view, dark);
    paintNodes(painter, view, view.front, context);
    painter.restore();
}

// The ids among these in the board's z-order, split at the backdrops; the nodes they name.
void layers(BoardModel& board, const IdSet& ids, SlidePrintView& view, QList<BoardNode>& nodes)
{
    // Walks the board's order instead of the set, because the set says only what belongs to the
    // slide, not what lies on top. The copied nodes serve to prewarm the pictures.
    for (const QUuid& id : board.orderedIDs()) {
        if (!ids.contains(id))
            continue;
        if (const BoardNode* node = board.board().node(id))
            nodes.append(*node);
        (board.isBackdrop(id) ? view.back : view.front).append(id);
    }
}

std::optional<DeckStyle> paperOf(const BoardModel& board, const QUuid& slide)
{
    const NodeState* state = board.state(slide);
    return state ? state->paper() : std::nullopt;
}

} // namespace

void SlidePrint::drawPage(BoardModel& board, const BoardNode& slide, QPainter& painter)
{
    // Starts with the slide itself, so its own background is painted; thumbnail() leaves it out.
    IdSet ids{slide.id};
    for (const BoardNode& d : board.board().descendants(slide.id))
        ids.insert(d.id);
    // These three are put back at the very end. An early return added in between would leave the
    // user's board with a cleared selection and a shifted view.
    const CanvasViewport viewport = board.viewport();
    const QList<QUuid> selection = board.selection();
    const bool exporting = board.exporting();
    board.select(QList<QUuid>{});
    if (CanvasInteraction* interaction = board.interaction())
        interaction->hoverEnded();
    // Must come before paintView(), which copies the flag into the render context.
    board.setExporting(true);

    SlidePrintView view{board, {}, {}, {}, slide.frame.origin, slide.frame.size, paperOf(board, slide.id), {}, {}};
    QList<BoardNode> nodes;
    layers(board, ids, view, nodes);
    BoardImageCache::prewarm(nodes, board.projectRoot(), 2);
    // Puts the slide's corner at the origin at scale 1, so that the routes asked for below come
    // out slide-local. For a slide at (1000, 500) the offset is (-1000, -500).
    board.setViewport(CanvasViewport(Size{-slide.frame.minX(), -slide.frame.minY()}, 1));
    if (const CanvasInteraction* interaction = board.interaction()) {
        for (const BoardEdge& edge : board.board().edges) {
            // An edge with just one end on the slide is left out.
            if (!ids.contains(edge.from) || !ids.contains(edge.to))
                continue;
            if (const std::optional<EdgeRoute> route = interaction->route(edge))
                view.edges.append({edge, *route});
        }
    }
    view.freshColor = Theme::resolve(Theme::ai(), view.paper && view.paper->theme == DeckTheme::dark);
    paintView(painter, view);

    board.setExporting(exporting);
    board.setViewport(viewport);
    board.select(selection);
}

QImage SlidePrint::thumbnail(BoardModel& board, const BoardNode& slide, double scale)
{
    IdSet ids;
    for (const BoardNode& d : board.board().descendants(slide.id))
        ids.insert(d.id);
    // Written as a negation so that NaN is turned away too; infinity passes that test and is
    // stopped by isfinite().
    if (ids.isEmpty() || !(scale > 0) || !std::isfinite(scale))
        return {};
    // Rounded up so that a partial last pixel is kept: 333 wide at scale 0.5 gives 167.
    const int width = int(std::ceil(slide.frame.width() * scale));
    const int height = int(std::ceil(slide.frame.height() * scale));
    if (width <= 0 || height <= 0)
        return {};

    SlidePrintView view{board, {}, {}, {}, slide.frame.origin, slide.frame.size, paperOf(board, slide.id), {}, {}};
    QList<BoardNode> nodes;
    layers(board, ids, view, nodes);
    BoardImageCache::prewarm(nodes, board.projectRoot(), scale);
    const Board& doc = board.board();
    for (const BoardEdge& edge : doc.edges) {
        if (!ids.contains(edge.from) || !ids.contains(edge.to))
            continue;
        const BoardNode* from = doc.node(edge.from);
        const BoardNode* to = doc.node(edge.to);
        if (!from || !to)
            continue;
        // Routed here from the stored frames, since the interaction's routes follow the live
        // viewport, which a thumbnail must not touch.
        const auto [fromSide, toSide] = EdgeRoute::sides(edge, from->frame, to->frame);
        // Leaves 3 units free at an end that carries an arrow, none at a plain end.
        const double startGap = atStart(edge.arrows()) ? 3 : 0;
        const double endGap = atEnd(edge.arrows()) ? 3 : 0;
        const Rect a = ShapeMetrics::connectionRect(*from, from->frame.offsetBy(-slide.frame.minX(), -slide.frame.minY()),
                                                    fromSide);
        const Rect b =
            ShapeMetrics::connectionRect(*to, to->frame.offsetBy(-slide.frame.minX(), -slide.frame.minY()), toSide);
        view.edges.append(
            {edge, EdgeRoute::route(a, b, edge.routeStyle(), fromSide, toSide, startGap, endGap, 0, 0, std::nullopt)});
    }
    view.fresh = board.review().edges;
    // Follows the application's appearance, while drawPage() goes by the deck's theme.
    view.freshColor = Theme::resolve(Theme::ai(), Appearance::applicationIsDark());

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A size too large to allocate also gives a null image.
    if (image.isNull())
        return {};
    // A new QImage holds undefined pixels. The slide's own background is not drawn here, so
    // uncovered parts stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintView(painter, view);
    painter.end();
    return image;
}

// Takes the same steps as cachedPageImage() but asks the cache through image(). Null when the node
// names no page picture or its path does not resolve inside the project.
QImage SlideThumb::pageImage(const BoardNode& node, const BoardModel& board)
{
    const std::optional<SlideImage> picture = slideImage(node);
    if (!picture)
        return {};
    const std::optional<QString> path = ProjectPaths::contained(picture->path, board.projectRoot());
    if (!path)
        return {};
    return BoardImageCache::image(*path, picture->page, std::nullopt);
}

} // namespace wexly
