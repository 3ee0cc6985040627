// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/NodesLayer.h"

#include "domain/chart/ChartProps.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"
#include "models/board/SlidePictures.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/FileReferences.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/CanvasInput.h"
#include "ui/canvas/DebugCounters.h"
#include "ui/canvas/TurnShare.h"
#include "services/localization/UIText.h"
#include "services/project/ProjectPaths.h"
#include "ui/design/Appearance.h"
#include "ui/nodes/BoardImageContent.h"
#include "ui/nodes/InPlaceEditorHost.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/nodes/NodeView.h"
#include "ui/structured/DatabaseCardControls.h"
#include "ui/asks/AskViewHost.h"
#include "ui/structured/DatabaseCards.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QMetaMethod>
#include <QtCore/QSize>
#include <QtCore/QTimer>
#include <QtGui/QTransform>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wexly {

namespace {

// Beyond this many pixels a side the layer paints its nodes straight instead of caching.
constexpr int largestPicture = 16384;
// From this many nodes in the area, the picture at a new render scale is drawn over later
// turns while the kept one is shown stretched: drawn at once it held the frame at rest for
// as long as all the shown nodes took.
constexpr qsizetype laterNodes = 200;
// About a frame's worth of tiles a turn.
constexpr qint64 nextTurnNs = 12'000'000;
// How long a frame draws the tiles it shows before owing the rest to later turns.
constexpr qint64 paintTilesNs = 16'000'000;

// Device pixels per canvas point where the stage paints: the screen's density, also when
// the canvas is rendered into another device.
double pixelRatio(const QPainter& painter)
{
    const double ratio = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

// What file cards show: the project's previews and the navigator's file.
void addFiles(RenderContext& detail, BoardCanvasView& view)
{
    detail.files = &view.model().references();
    const QString selected = view.model().fileTree().selectedPath().value_or(QString());
    const QString root = view.model().project().rootURL + u'/';
    detail.selectedFile = selected.startsWith(root) ? selected.mid(root.size()) : QString();
}

// What a file card's button or a path chip under a board point says of itself.
std::optional<QString> fileHelpAt(BoardModel& board, ProjectModel& model, Point at)
{
    const QPointF point(at.x, at.y);
    const QList<QUuid>& ordered = board.orderedIDs();
    for (auto id = ordered.crbegin(); id != ordered.crend(); ++id) {
        const NodeState* state = board.state(*id);
        if (!state)
            continue;
        const Rect frame = state->displayFrame();
        const QRectF box(frame.minX(), frame.minY(), frame.width(), frame.height());
        if (!box.contains(point))
            continue;
        const BoardNode& node = state->node();
        if (node.kind == NodeKind::fileCard && NodeBodies::fileCardOpenButton(box).contains(point))
            return UIText::l(QStringLiteral("エディタで開く"));
        if (node.kind == NodeKind::text && node.role() == QLatin1String("path") && !state->isEditing()) {
            if (const std::optional<QString> path = NodeBodies::pathChipAt(node, box, point))
                return NodeBodies::pathChipHelp(*path, model.references().preview(*path).exists);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

NodesLayer::NodesLayer(const CanvasContext& context, Kind kind) : CanvasLayer(context), m_kind(kind)
{
    BoardModel& board = m_context.board;
    const auto repaint = [this] { changed(); };
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::orderedIDsChanged, &BoardModel::viewportChanged,
                        &BoardModel::canvasSizeChanged, &BoardModel::exportingChanged})
        connect(&board, signal, this, repaint);
    // A moved view is a frame owed in the coming turn.
    connect(&board, &BoardModel::viewportChanged, this, [this] { m_frameOwed = true; });
    // A new picture changes what the cached drawing of its slide shows.
    connect(&board.slidePictures(), &SlidePictures::slideThumbVersionChanged, this, [this] {
        m_picturesStale = true;
        m_sheetStale = true;
        changed();
    });
    // File cards draw their files' previews and mark the navigator's file.
    connect(&m_context.view.model().references(), &FileReferences::previewsChanged, this, &NodesLayer::stateChanged);
    connect(&m_context.view.model().fileTree(), &FileTreeModel::selectedPathChanged, this, &NodesLayer::stateChanged);
    // New state objects: whatever was drawn from the old ones is void.
    connect(&board, &BoardModel::statesChanged, this, [this] {
        m_changedAll = true;
        m_stale = true;
        m_sheetStale = true;
        watch({}, {});
        changed();
    });
    connect(&m_context.view, &BoardCanvasView::renderScaleChanged, this, repaint);
    connect(&BoardImageContent::shared(), &BoardImageContent::loaded, this, &NodesLayer::stateChanged);
    connect(&stateSignals(board), &NodeStateSignals::stateChanged, this,
            [this](NodeState* state, int signal) { relayed(state, signal); });
    if (kind == Kind::live) {
        m_editors = std::make_unique<InPlaceEditorHost>(board, m_context.view);
        m_editors->sync();
        // A card's own state (filter, scroll, banner) is no board change.
        connect(&DatabaseCards::of(board), &DatabaseCards::cardChanged, this, repaint);
        // An ask view's own state (ticks, draft, notice) is no board change either.
        connect(&AskViewHost::of(board), &AskViewHost::viewChanged, this, &NodesLayer::stateChanged);
        m_databaseControls = std::make_unique<DatabaseCardControls>(board, m_context.view);
        // A file card's open button opens its file in the editor.
        m_context.view.input().addPressTaker(this, [board = &board, model = &m_context.view.model()](Point at) {
            for (const BoardNode& node : board->board().nodes) {
                if (node.kind != NodeKind::fileCard || node.path().isEmpty())
                    continue;
                const NodeState* state = board->state(node.id);
                const Rect frame = state ? state->displayFrame() : node.frame;
                if (NodeBodies::fileCardOpenButton(QRectF(frame.minX(), frame.minY(), frame.width(), frame.height()))
                        .contains(QPointF(at.x, at.y))) {
                    // A board's path opens only inside the project.
                    if (ProjectPaths::contained(node.path(), model->project().rootURL))
                        model->tabs().openFile(node.path());
                    return true;
                }
            }
            return false;
        });
        m_context.view.input().addHelpTaker(this, [board = &board, model = &m_context.view.model()](Point at) {
            if (std::optional<QString> text = DatabaseCards::of(*board).helpAt(at))
                return text;
            return fileHelpAt(*board, *model, at);
        });
    }
    if (CanvasInteraction* interaction = board.interaction()) {
        connect(interaction, &CanvasInteraction::editingIDChanged, this, repaint);
        connect(interaction, &CanvasInteraction::phaseChanged, this, repaint);
    }
}

NodesLayer::~NodesLayer()
{
    watch({}, {});
}

void NodesLayer::stateChanged()
{
    m_changedAll = true;
    m_stale = true;
    m_sheetStale = true;
    changed();
}

namespace {

using StateSignal = void (NodeState::*)();

// The signals a drawing may follow, by bit.
const QList<StateSignal>& followable()
{
    static const QList<StateSignal> list{
        &NodeState::nodeChanged,        &NodeState::isEditingChanged,  &NodeState::dragOffsetChanged,
        &NodeState::previewFrameChanged, &NodeState::paperChanged,     &NodeState::isLiftedChanged,
        &NodeState::editingCellChanged, &NodeState::editingRowChanged, &NodeState::litColumnsChanged,
        &NodeState::draftChanged,       &NodeState::isSelectedChanged, &NodeState::isDropTargetChanged,
        &NodeState::isHoveredChanged,   &NodeState::isLiveChanged};
    return list;
}

quint32 bitOf(StateSignal signal)
{
    return quint32(1) << followable().indexOf(signal);
}

// The bit of a signal by its method index; none for a signal no drawing follows.
quint32 bitOfIndex(int index)
{
    static const QHash<int, quint32> bits = [] {
        QHash<int, quint32> out;
        for (const StateSignal signal : followable())
            out.insert(QMetaMethod::fromSignal(signal).methodIndex(), bitOf(signal));
        return out;
    }();
    return bits.value(index);
}

} // namespace

void NodesLayer::watch(const QList<QUuid>& ids, const std::function<std::shared_ptr<const Sheet>()>& sheet)
{
    if (ids == m_watched && (m_watchedSheet || ids.isEmpty()))
        return;
    m_watched = ids;
    m_watchedSheet = ids.isEmpty() || !sheet ? nullptr : sheet();
    m_followed.clear();
    m_followedBuilt = false;
}

namespace {

// The signals of a drawn state its drawing shows: hover and selection are drawn by the overlays.
quint32 drawnBits(const NodeState& state)
{
    static const quint32 shown = bitOf(&NodeState::nodeChanged) | bitOf(&NodeState::isEditingChanged) |
                                 bitOf(&NodeState::dragOffsetChanged) | bitOf(&NodeState::previewFrameChanged) |
                                 bitOf(&NodeState::paperChanged) | bitOf(&NodeState::isLiftedChanged) |
                                 bitOf(&NodeState::editingCellChanged) | bitOf(&NodeState::editingRowChanged) |
                                 bitOf(&NodeState::litColumnsChanged);
    quint32 bits = shown;
    const NodeKind kind = state.node().kind;
    // A table draws none of its draft: the edited cell is the editor's.
    if (kind != NodeKind::table)
        bits |= bitOf(&NodeState::draftChanged);
    // Frames and shapes change their outline with the selection and under a drop.
    if (NodeView::followsSelection(state))
        bits |= bitOf(&NodeState::isSelectedChanged) | bitOf(&NodeState::isDropTargetChanged);
    // An ask's view shows its close button while hovered and its answer field while open.
    if (kind == NodeKind::question || kind == NodeKind::action)
        bits |= bitOf(&NodeState::isHoveredChanged) | bitOf(&NodeState::isLiveChanged);
    return bits;
}

} // namespace

void NodesLayer::buildFollowed()
{
    // Built at the first relay that may concern a drawn state, not with each picture: a zoom
    // over a fitted board draws tens of thousands of states in new pictures at every rest,
    // and following each one by one was much of those frames.
    m_followedBuilt = true;
    m_followed.clear();
    if (!m_watchedSheet)
        return;
    BoardModel& board = m_context.board;
    const QList<Drawn>& nodes = m_watchedSheet->nodes;
    m_followed.reserve(nodes.size());
    for (const Drawn& drawn : nodes) {
        Followed& followed = m_followed[drawn.state];
        followed.frame = drawn.frame;
        followed.drawn = true;
    }
    // A chart draws its table: an edit of the table redraws it, other edits do not.
    for (const Drawn& drawn : nodes) {
        if (drawn.state->node().kind != NodeKind::chart)
            continue;
        if (const std::optional<QUuid> table = chartTable(drawn.state->node(), board.board()))
            if (const NodeState* source = board.state(*table))
                m_followed[source].forChart = true;
    }
}

void NodesLayer::relayed(NodeState* state, int signal)
{
    if (!m_watchedSheet)
        return;
    const quint32 bit = bitOfIndex(signal);
    // Most relays are of signals the drawing of that kind of node does not show (the hover).
    if (!(drawnBits(*state) & bit))
        return;
    if (!m_followedBuilt)
        buildFollowed();
    const auto it = m_followed.find(state);
    // A chart's table is followed for its edits only.
    if (it == m_followed.end() || (!it->drawn && bit != bitOf(&NodeState::nodeChanged)))
        return;
    // A few notes changed: their tiles are drawn again, where they were and where they are.
    constexpr qsizetype mostPlaces = 64;
    const Rect now = state->displayFrame();
    const double reach = layerReach + 1;
    if (!it->drawn || it->forChart || m_changed.size() >= mostPlaces || !now.isFinite() || !it->frame.isFinite()) {
        m_changedAll = true;
    } else {
        m_changed.append(it->frame.insetBy(-reach, -reach));
        if (!(now == it->frame))
            m_changed.append(now.insetBy(-reach, -reach));
        it->frame = now;
    }
    m_stale = true;
    m_sheetStale = true;
    changed();
}

void NodesLayer::paint(QPainter& painter)
{
    m_frameOwed = false;
    if (m_kind == Kind::live)
        paintLive(painter);
    else
        paintLayer(painter);
}

void NodesLayer::paintLive(QPainter& painter)
{
    BoardModel& board = m_context.board;
    const QList<QUuid> ids = m_context.view.liveIDs();
    RenderContext detail;
    detail.dark = Appearance::isDark(&m_context.view);
    watch(ids, [&] { return sheetFor(ids, detail); });
    if (ids.isEmpty())
        return;
    const CanvasViewport& viewport = board.viewport();
    const double s = viewport.scale;
    detail.visible = board.canvasBoardRect();
    addFiles(detail, m_context.view);
    // A repaint of part of the canvas (the editor's rectangle after a keystroke) draws only
    // what meets that part.
    QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty()) {
        const QRectF system = painter.deviceTransform().inverted().mapRect(QRectF(engine->systemClip().boundingRect()));
        clip = clip.isEmpty() ? system : clip.intersected(system);
    }
    if (!clip.isEmpty()) {
        const Point from = viewport.toBoard(Point{clip.left(), clip.top()});
        const Point to = viewport.toBoard(Point{clip.right(), clip.bottom()});
        const Rect part(from.x, from.y, to.x - from.x, to.y - from.y);
        if (const std::optional<Rect> met = part.isFinite() ? detail.visible.intersection(part) : std::nullopt)
            detail.visible = *met;
    }
    detail.exporting = board.exporting();
    detail.board = &board;
    painter.translate(viewport.offset.width, viewport.offset.height);
    painter.scale(s, s);
    for (const QUuid& id : ids) {
        if (const NodeState* state = board.state(id))
            NodeView::paint(painter, *state, detail);
    }
}

void NodesLayer::paintLayer(QPainter& painter)
{
    BoardModel& board = m_context.board;
    BoardCanvasView& view = m_context.view;
    // The frame draws tiles for a share of its time, counted from its start and shared by
    // every layer it paints; the rest come in later turns, the canvas painted again as they
    // do. Exporting draws everything at once.
    QElapsedTimer clock;
    clock.start();
    const std::optional<qint64> before = view.frameElapsedNs();
    const auto budget = [&clock, &board, before, this]() -> qint64 {
        if (board.exporting() || !m_bounded)
            return 0;
        return std::max<qint64>(1, paintTilesNs - before.value_or(0) - clock.nsecsElapsed());
    };
    const CanvasViewport& viewport = board.viewport();
    const double s = viewport.scale;
    const double ratio = pixelRatio(painter);
    const LevelOfDetail detailNow = levelOfDetail(s, board.exporting(), view.off());
    const double r = renderScaleAt(detailNow);
    const std::optional<Rect> area = nodeLayerArea(board.canvasSize(), board.canvasBoardRect(), r, ratio);
    if (!area)
        return;
    // A zoom step that leaves the kept picture's scale shows the kept one stretched and starts
    // the new one in later turns: its ids, sheet and follows over a fitted board of many
    // nodes were most of the frame, paid again at every step.
    const auto startLater = [&] {
        if (!m_startOwed) {
            m_startOwed = true;
            QTimer::singleShot(0, this, [this] { startNext(); });
        }
        paintKept(painter);
    };
    if (view.renderScale() != s && startsLater(r, *area, detailNow, ratio)) {
        startLater();
        return;
    }
    const bool backdrop = m_kind == Kind::backdrop;
    Key key{view.layerIDs(*area, backdrop, s, r), *area, r, detailNow};
    const TilePicture::Layout layout{*area, nodeLayerTile(board.canvasSize(), r, ratio), r, ratio};
    const QSize pixels = TilePicture::pixels(layout);
    const bool cached = key.detail.sharp && pixels.width() >= 1 && pixels.height() >= 1 &&
                        pixels.width() <= largestPicture && pixels.height() <= largestPicture;
    // So does its rest over many nodes, as startNext begins it: the new sheet is fetched
    // within the turns' share.
    if (cached && key.ids.size() >= laterNodes && TilePicture::tilePixels(layout) &&
        startsLater(r, *area, detailNow, ratio)) {
        startLater();
        return;
    }
    const RenderContext detail = renderContext(key.detail, r, ratio, *area);
    watch(key.ids, [&] { return sheetFor(key.ids, detail, *area); });
    // A few nodes are drawn whole in the frame, as quick as owing them; so is the first
    // picture, which has nothing to show meanwhile.
    m_bounded = key.ids.size() >= laterNodes && m_key && !m_picture.image().isNull();

    const bool dark = detail.dark;
    if (!cached) {
        m_picture.clear();
        m_key.reset();
        painter.translate(viewport.offset.width, viewport.offset.height);
        painter.scale(s, s);
        for (const QUuid& id : std::as_const(key.ids)) {
            if (const NodeState* state = board.state(id))
                NodeView::paint(painter, *state, detail);
        }
        return;
    }

    const bool same = m_key && m_key->renderScale == key.renderScale && m_key->detail == key.detail &&
                      dark == m_dark && ratio == m_pixelRatio;
    // Only the render scale or the level of detail moved (the zoom settled, or crossed into
    // other bodies) on a board of many nodes: the kept picture is shown stretched until the
    // new one is drawn over the next turns.
    const bool keepable = m_key && dark == m_dark && ratio == m_pixelRatio && !m_stale && !m_picturesStale &&
                          !m_picture.image().isNull() && !board.exporting() && key.ids.size() >= laterNodes;
    // A zoom that crossed into other bodies before the render scale followed it waits for
    // the scale: the bodies of the new level drawn at the old scale were a picture of the
    // whole board in full detail at a few pixels a node, seconds in one turn, soon replaced.
    if (keepable && m_key->renderScale == key.renderScale && !(m_key->detail == key.detail) &&
        view.renderScale() != s) {
        dropNext();
        paintKept(painter);
        return;
    }
    const bool rescaled = keepable && (m_key->renderScale != key.renderScale || !(m_key->detail == key.detail));
    if (!rescaled) {
        dropNext();
    } else if (!m_nextKey || !(*m_nextKey == key)) {
        dropNext();
        (void)beginNext(layout, std::move(key), detail);
    }
    if (m_nextKey) {
        // The kept picture's owed tiles where the canvas shows them, as below.
        if (m_picture.hasPending() && m_picture.layout())
            if (const std::optional<Rect> part = TilePicture::firstArea(board, *m_picture.layout())) {
                m_picture.drawPending(tileDraw(sheetFor(m_key->ids, m_detail), m_key->area, m_detail), part, budget());
                paintAgainWhileOwing(*part);
            }
        nextTurnLater();
        paintKept(painter);
        return;
    }
    bool redrawn = false;
    if (same && m_stale && !m_changedAll && !m_changed.isEmpty() && !m_picturesStale && m_key->area == key.area &&
        !m_picture.image().isNull() && !key.ids.isEmpty()) {
        // A few notes changed: the tiles where they were and are drawn again, the others kept.
        redrawn = (m_key->ids == key.ids || differsWithin(m_key->ids, key.ids, m_changed)) &&
                  m_picture.redraw(m_changed, tileDraw(sheetFor(key.ids, detail, *area), *area, detail),
                                   TilePicture::firstArea(m_context.board, layout), budget());
        if (redrawn) {
            m_key = std::move(key);
            m_stale = false;
            m_detail = detail;
            m_changed.clear();
            ++m_redraws;
        }
    }
    if (!redrawn && same && !m_stale && m_picturesStale && key.detail.pictures && m_key->area == key.area &&
        !m_picture.image().isNull() && !key.ids.isEmpty()) {
        // Pictures of a few slides came or went: only their tiles change.
        const QList<Rect> moved = picturesMoved(*area, detail.boardPixelScale);
        redrawn = differsWithin(m_key->ids, key.ids, moved) &&
                  m_picture.redraw(moved, tileDraw(sheetFor(key.ids, detail, *area), *area, detail),
                                   TilePicture::firstArea(m_context.board, layout));
        if (redrawn) {
            m_key = std::move(key);
            m_picturesStale = false;
            m_detail = detail;
        }
    }
    if (!redrawn && (!same || m_stale || m_picturesStale || !(*m_key == key) ||
                     (m_picture.image().isNull() && !key.ids.isEmpty()))) {
        if (key.ids.isEmpty()) {
            // A layer without nodes keeps no picture: clearing and stretching one would be all
            // its cost.
            m_picture.clear();
        } else {
            const bool fresh = !same || m_stale || m_picturesStale || m_picture.image().isNull() || !movedOnly(*m_key, key);
            m_picture.update(layout, fresh, tileDraw(sheetFor(key.ids, detail, *area), *area, detail),
                             TilePicture::firstArea(m_context.board, layout), budget());
        }
        m_key = std::move(key);
        m_dark = dark;
        m_pixelRatio = ratio;
        m_stale = false;
        m_changed.clear();
        m_changedAll = false;
        m_picturesStale = false;
        if (detail.boardPictures)
            keepPictures(*area, detail.boardPixelScale);
        else
            m_shownPictures.clear();
        m_detail = detail;
        ++m_redraws;
    }
    if (m_picture.hasPending()) {
        // Tiles that a move within the picture brought on screen are drawn now, the rest of
        // the margin once the frame is shown.
        if (const std::optional<Rect> part = TilePicture::firstArea(m_context.board, layout)) {
            m_picture.drawPending(tileDraw(sheetFor(m_key->ids, m_detail), m_key->area, m_detail), part, budget());
            paintAgainWhileOwing(*part);
        }
        owePending();
    }
    paintKept(painter);
}

double NodesLayer::renderScaleAt(const LevelOfDetail& detailNow) const
{
    // A zoom step within one level of detail stretches the kept picture.
    const double s = m_context.board.viewport().scale, settled = m_context.view.renderScale();
    const double r = keptRenderScale(s, settled,
                                     m_key && m_key->detail == detailNow ? std::optional<double>(m_key->renderScale)
                                                                         : std::nullopt);
    // Past what the kept picture covers, the one on its way is kept while it covers the zoom:
    // a zoom out that started a picture at every step finished none of them.
    if (m_nextKey && m_key && settled != s && r != m_key->renderScale && m_nextKey->detail == detailNow &&
        keptRenderScale(s, settled, m_nextKey->renderScale) == m_nextKey->renderScale)
        return m_nextKey->renderScale;
    return r;
}

bool NodesLayer::startsLater(double r, const Rect& area, const LevelOfDetail& detailNow, double ratio) const
{
    const BoardModel& board = m_context.board;
    if (!m_key || m_key->renderScale == r || !detailNow.sharp || m_stale || m_picturesStale || m_picture.image().isNull() ||
        board.exporting() || m_key->ids.size() < laterNodes || ratio != m_pixelRatio ||
        Appearance::isDark(&m_context.view) != m_dark)
        return false;
    // The picture on its way is this one: the frame goes on with it as usual.
    return !(m_nextKey && m_nextKey->renderScale == r && m_nextKey->area == area && m_nextKey->detail == detailNow);
}

void NodesLayer::startNext()
{
    m_startOwed = false;
    if (waitsForFrame()) {
        m_startOwed = true;
        QTimer::singleShot(0, this, [this] { startNext(); });
        return;
    }
    BoardModel& board = m_context.board;
    BoardCanvasView& view = m_context.view;
    const double s = board.viewport().scale;
    const LevelOfDetail detailNow = levelOfDetail(s, board.exporting(), view.off());
    const double r = renderScaleAt(detailNow);
    const double ratio = m_pixelRatio;
    const std::optional<Rect> area = nodeLayerArea(board.canvasSize(), board.canvasBoardRect(), r, ratio);
    // Anything else than a picture of many nodes at a new scale is the next frame's to draw.
    if (!area || !startsLater(r, *area, detailNow, ratio)) {
        changed();
        return;
    }
    const TilePicture::Layout layout{*area, nodeLayerTile(board.canvasSize(), r, ratio), r, ratio};
    const QSize pixels = TilePicture::pixels(layout);
    Key key{view.layerIDs(*area, m_kind == Kind::backdrop, s, r), *area, r, detailNow};
    if (key.ids.size() < laterNodes || pixels.width() < 1 || pixels.height() < 1 || pixels.width() > largestPicture ||
        pixels.height() > largestPicture) {
        changed();
        return;
    }
    const RenderContext detail = renderContext(detailNow, r, ratio, *area);
    // The sheet within the turn's share, the rest in the next turns.
    if (!sheetWithin(key.ids, detail, TurnShare::leftNs(), *area)) {
        m_startOwed = true;
        QTimer::singleShot(0, this, [this] { startNext(); });
        return;
    }
    watch(key.ids, [&] { return sheetFor(key.ids, detail, *area); });
    dropNext();
    if (!beginNext(layout, std::move(key), detail)) {
        changed();
        return;
    }
    nextTurnLater();
}

bool NodesLayer::beginNext(const TilePicture::Layout& layout, Key key, const RenderContext& detail)
{
    if (!m_next.owe(layout, TilePicture::firstArea(m_context.board, layout)))
        return false;
    m_nextDetail = detail;
    m_nextDraw = tileDraw(sheetFor(key.ids, m_nextDetail), key.area, m_nextDetail);
    m_nextKey = std::move(key);
    return true;
}

void NodesLayer::nextTurnLater()
{
    if (m_nextOwing)
        return;
    m_nextOwing = true;
    QTimer::singleShot(0, this, [this] { nextTurn(); });
}

RenderContext NodesLayer::renderContext(const LevelOfDetail& detailNow, double r, double ratio, const Rect& area)
{
    BoardModel& board = m_context.board;
    RenderContext detail;
    detail.boardSimple = detailNow.simple;
    detail.boardPictures = detailNow.pictures;
    detail.boardPixelScale = r * ratio;
    detail.boardOffscreen = board.exporting();
    detail.dark = Appearance::isDark(&m_context.view);
    detail.exporting = board.exporting();
    detail.visible = area;
    detail.board = &board;
    addFiles(detail, m_context.view);
    return detail;
}

void NodesLayer::paintAgainWhileOwing(const Rect& shown)
{
    if (m_paintAgain || !m_picture.owes(shown))
        return;
    m_paintAgain = true;
    QTimer::singleShot(0, this, [this] {
        m_paintAgain = false;
        changed();
    });
}

void NodesLayer::paintKept(QPainter& painter) const
{
    const QImage& image = m_picture.image();
    if (image.isNull() || !m_key)
        return;
    // Stretched from the render scale to the zoom, its origin at the area's screen point.
    const CanvasViewport& viewport = m_context.board.viewport();
    const double s = viewport.scale, r = m_key->renderScale;
    const Rect& area = m_key->area;
    painter.translate(viewport.offset.width + area.minX() * s, viewport.offset.height + area.minY() * s);
    painter.scale(s / r, s / r);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), image);
}

bool NodesLayer::waitsForFrame()
{
    if (!m_frameOwed || m_waitedForFrame) {
        m_waitedForFrame = false;
        return false;
    }
    m_waitedForFrame = true;
    return true;
}

void NodesLayer::nextTurn()
{
    m_nextOwing = false;
    if (!m_nextKey || !m_nextDraw)
        return;
    if (waitsForFrame()) {
        nextTurnLater();
        return;
    }
    if (m_stale) {
        // A change since: the next frame draws anew.
        dropNext();
        changed();
        return;
    }
    m_next.drawPendingFor(TurnShare::leftNs(nextTurnNs), *m_nextDraw);
    const std::optional<TilePicture::Layout>& layout = m_next.layout();
    const std::optional<Rect> first = layout ? TilePicture::firstArea(m_context.board, *layout) : std::nullopt;
    if (first && m_next.owes(*first)) {
        nextTurnLater();
        return;
    }
    // What the canvas shows is drawn: the new picture takes the kept one's place, its margin
    // drawn in later turns as after any redraw.
    m_picture.replaceWith(std::move(m_next));
    m_key = std::move(m_nextKey);
    m_detail = m_nextDetail;
    dropNext();
    m_picturesStale = false;
    if (m_detail.boardPictures)
        keepPictures(m_key->area, m_detail.boardPixelScale);
    else
        m_shownPictures.clear();
    ++m_redraws;
    if (m_picture.hasPending())
        owePending();
    changed();
}

void NodesLayer::dropNext()
{
    m_next.clear();
    m_nextKey.reset();
    m_nextDraw.reset();
}

std::shared_ptr<const NodesLayer::Sheet> NodesLayer::sheetFor(const QList<QUuid>& ids, const RenderContext& detail,
                                                              const std::optional<Rect>& area)
{
    return sheetWithin(ids, detail, 0, area);
}

std::shared_ptr<const NodesLayer::Sheet> NodesLayer::sheetWithin(const QList<QUuid>& ids, const RenderContext& detail,
                                                                 qint64 nanoseconds, const std::optional<Rect>& area)
{
    if (m_sheetStale) {
        for (std::shared_ptr<const Sheet>& kept : m_sheets)
            kept.reset();
        m_filling.reset();
        m_fillingBase.reset();
        m_sheetStale = false;
    }
    // A frame asks for the next picture's ids and the kept one's: both stay, the one asked
    // for last first.
    const auto fits = [&](const Sheet& sheet) {
        return sheet.dark == detail.dark && sheet.simple == detail.boardSimple && sheet.ids == ids;
    };
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        const std::shared_ptr<const Sheet>& kept = m_sheets[i];
        if (kept && fits(*kept)) {
            if (i > 0)
                std::swap(m_sheets[0], m_sheets[i]);
            return m_sheets[0];
        }
    }
    // A sheet over tens of thousands of nodes is fetched over turns, going on where it stopped.
    if (!m_filling || !fits(*m_filling)) {
        m_filling = std::make_shared<Sheet>();
        m_filling->ids = ids;
        m_filling->dark = detail.dark;
        m_filling->simple = detail.boardSimple;
        m_filling->nodes.reserve(ids.size());
        m_fillingAt = 0;
        // After a pan or a zoom the sheet asked for last holds most of these nodes, in the
        // same drawing order: what it fetched of them is taken as the walk meets them.
        m_fillingBase.reset();
        m_baseAt = 0;
        for (const std::shared_ptr<const Sheet>& kept : m_sheets) {
            if (kept && kept->dark == detail.dark && kept->simple == detail.boardSimple) {
                m_fillingBase = kept;
                break;
            }
        }
    }
    QElapsedTimer clock;
    clock.start();
    Sheet& sheet = *m_filling;
    for (qsizetype& i = m_fillingAt; i < ids.size(); ++i) {
        if (nanoseconds > 0 && (i & 1023) == 1023 && clock.nsecsElapsed() >= nanoseconds)
            return nullptr;
        const QUuid& id = ids[i];
        if (m_fillingBase) {
            const QList<Drawn>& was = m_fillingBase->nodes;
            qsizetype& k = m_baseAt;
            // Its nodes outside the area left it.
            while (area && k < was.size() && was[k].id != id && !(was[k].finite && was[k].grown.intersects(*area)))
                ++k;
            // A few others may have left for other reasons (a node went live).
            constexpr qsizetype lookAhead = 16;
            for (qsizetype d = 1; k < was.size() && was[k].id != id && d <= lookAhead && k + d < was.size(); ++d) {
                if (was[k + d].id == id) {
                    k += d;
                    break;
                }
            }
            if (k < was.size() && was[k].id == id) {
                sheet.nodes.append(was[k++]);
                continue;
            }
        }
        const NodeState* state = m_context.board.state(id);
        if (!state)
            continue;
        Drawn drawn;
        drawn.id = id;
        drawn.state = state;
        drawn.frame = state->displayFrame();
        drawn.grown = drawn.frame.insetBy(-layerReach, -layerReach);
        drawn.finite = drawn.grown.isFinite();
        drawn.flat = NodeView::flatNoteFill(*state, detail);
        sheet.nodes.append(drawn);
    }
    std::rotate(m_sheets.begin(), m_sheets.end() - 1, m_sheets.end());
    m_sheets[0] = std::move(m_filling);
    m_filling.reset();
    m_fillingBase.reset();
    return m_sheets[0];
}

TilePicture::Draw NodesLayer::tileDraw(std::shared_ptr<const Sheet> sheet, const Rect& area,
                                       const RenderContext& detail) const
{
    // Each tile's nodes are found through a grid of cells of the tile's size, in their
    // drawing order, built once for all the tiles drawn from the sheet over the area: the
    // turns that draw a picture's tiles a few at a time would each build it again.
    std::shared_ptr<Reaches> reaches = sheet->reaches;
    if (!reaches || !(reaches->area == area)) {
        reaches = std::make_shared<Reaches>();
        reaches->area = area;
        sheet->reaches = reaches;
    }
    // The items of a part are its nodes in their drawing order: a turn that stops after one
    // goes on from the next, over the same pixels.
    return TilePicture::Draw::inSteps([sheet = std::move(sheet), area, &detail,
                                       reaches](QPainter& picture, const Rect& part, TilePicture::Turn& turn) {
        const QList<Drawn>& nodes = sheet->nodes;
        if (part == area) {
            for (qsizetype i = std::max<qsizetype>(turn.from, 0); i < nodes.size(); ++i) {
                NodeView::paint(picture, *nodes[i].state, detail);
                if (i + 1 < nodes.size() && turn.spent()) {
                    turn.stopped = i + 1;
                    return;
                }
            }
            return;
        }
        Reaches& r = *reaches;
        const double w = part.width(), h = part.height();
        if (!r.built) {
            r.built = true;
            r.placed.reserve(nodes.size());
            for (const Drawn& drawn : nodes)
                r.placed.append(drawn.flat ? NodeView::drawnRect(drawn.frame, area) : std::nullopt);
            // Cells only over the area, so that a vast node costs no more than the tiles; an
            // area far out (no cell number fits) draws every tile from the list.
            const double fx0 = std::floor(area.minX() / w) - 1, fx1 = std::floor(area.maxX() / w) + 1;
            const double fy0 = std::floor(area.minY() / h) - 1, fy1 = std::floor(area.maxY() / h) + 1;
            const auto fits = [](double v) { return std::isfinite(v) && std::abs(v) < 1e9; };
            if (w > 0 && h > 0 && fits(fx0) && fits(fx1) && fits(fy0) && fits(fy1) &&
                (fx1 - fx0 + 1) * (fy1 - fy0 + 1) <= double(1 << 20)) {
                r.cell = Size{w, h};
                r.x0 = qint64(fx0), r.x1 = qint64(fx1), r.y0 = qint64(fy0), r.y1 = qint64(fy1);
                const qint64 columns = r.x1 - r.x0 + 1;
                const size_t count = size_t(columns * (r.y1 - r.y0 + 1));
                // Clamped while still a double: a node's edge may lie past any cell number.
                const auto cellOf = [](double v, double lo, double hi) { return qint64(std::clamp(std::floor(v), lo, hi)); };
                struct Span {
                    qint64 x0, x1, y0, y1;
                };
                std::vector<Span> spans(size_t(nodes.size()), Span{0, -1, 0, -1});
                r.starts.assign(count + 1, 0);
                for (qsizetype i = 0; i < nodes.size(); ++i) {
                    if (!nodes[i].finite)
                        continue;
                    const Rect& g = nodes[i].grown;
                    Span& s = spans[size_t(i)];
                    s.x0 = cellOf(g.minX() / w - 1e-9, fx0, fx1) - r.x0, s.x1 = cellOf(g.maxX() / w + 1e-9, fx0, fx1) - r.x0;
                    s.y0 = cellOf(g.minY() / h - 1e-9, fy0, fy1) - r.y0, s.y1 = cellOf(g.maxY() / h + 1e-9, fy0, fy1) - r.y0;
                    for (qint64 y = s.y0; y <= s.y1; ++y)
                        for (qint64 x = s.x0; x <= s.x1; ++x)
                            ++r.starts[size_t(y * columns + x) + 1];
                }
                for (size_t c = 0; c < count; ++c)
                    r.starts[c + 1] += r.starts[c];
                r.members.resize(r.starts[count]);
                std::vector<qsizetype> next(r.starts.begin(), r.starts.end() - 1);
                for (qsizetype i = 0; i < nodes.size(); ++i) {
                    const Span& s = spans[size_t(i)];
                    for (qint64 y = s.y0; y <= s.y1; ++y)
                        for (qint64 x = s.x0; x <= s.x1; ++x)
                            r.members[size_t(next[size_t(y * columns + x)]++)] = i;
                }
            }
        }
        // Flat notes are filled straight from the sheet, the others drawn by their views;
        // those see the painter as the tile began.
        const bool flatHere = NodeView::roundingVanishes(NodeView::devicePixels(picture));
        const bool smooth = picture.testRenderHint(QPainter::Antialiasing);
        bool antialiased = smooth;
        // Whether node i drew anything.
        const auto draw = [&](qsizetype i) {
            const Drawn& drawn = nodes[i];
            if (!drawn.finite || !drawn.grown.intersects(part))
                return false;
            if (flatHere && drawn.flat) {
                const std::optional<QRectF>& rect = r.placed[i];
                if (!rect)
                    return false;
                DebugCounters::countNodeBody();
                if (!antialiased)
                    picture.setRenderHint(QPainter::Antialiasing, antialiased = true);
                picture.fillRect(*rect, *drawn.flat);
                return true;
            }
            if (antialiased != smooth)
                picture.setRenderHint(QPainter::Antialiasing, antialiased = smooth);
            NodeView::paint(picture, *drawn.state, detail);
            return true;
        };
        // Items [from, end) of the part, node `at(k)` the k-th; a turn spent stops after one.
        const auto drawItems = [&](qsizetype end, const auto& at) {
            for (qsizetype k = std::max<qsizetype>(turn.from, 0); k < end; ++k) {
                if (draw(at(k)) && k + 1 < end && turn.spent()) {
                    turn.stopped = k + 1;
                    return;
                }
            }
        };
        // A part that is one cell of the grid draws from its cell; any other from the list.
        bool drawn = false;
        if (r.cell.width == w && r.cell.height == h) {
            const double fx = part.minX() / w, fy = part.minY() / h;
            const double kx = std::round(fx), ky = std::round(fy);
            if (std::abs(fx - kx) < 1e-6 && std::abs(fy - ky) < 1e-6 && kx >= double(r.x0) && kx <= double(r.x1) &&
                ky >= double(r.y0) && ky <= double(r.y1)) {
                const size_t c = size_t((qint64(ky) - r.y0) * (r.x1 - r.x0 + 1) + (qint64(kx) - r.x0));
                const qsizetype first = r.starts[c];
                drawItems(r.starts[c + 1] - first, [&](qsizetype k) { return r.members[size_t(first + k)]; });
                drawn = true;
            }
        }
        if (!drawn)
            drawItems(nodes.size(), [](qsizetype k) { return k; });
        if (antialiased != smooth)
            picture.setRenderHint(QPainter::Antialiasing, smooth);
    });
}

void NodesLayer::owePending()
{
    m_picture.drawPendingLater(*this, [this]() -> std::optional<TilePicture::Draw> {
        // A change since the frame redraws the picture anyway, as the picture on its way does.
        if (m_stale || !m_key || m_nextKey)
            return std::nullopt;
        return tileDraw(sheetFor(m_key->ids, m_detail), m_key->area, m_detail);
    });
}

void NodesLayer::keepPictures(const Rect& area, double pixelScale)
{
    m_shownPictures.clear();
    (void)picturesMoved(area, pixelScale);
}

QList<Rect> NodesLayer::picturesMoved(const Rect& area, double pixelScale)
{
    BoardModel& board = m_context.board;
    SlidePictures& pictures = board.slidePictures();
    QList<Rect> moved;
    for (const QUuid& id : slideIDs(board)) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        const Rect frame = state->displayFrame();
        if (!frame.intersects(area))
            continue;
        // An HTML slide shows the web renderer's picture, the others their nodes' thumbnail:
        // a web picture that came must redraw its slide's tiles as well.
        const std::optional<QString> html = slideHTML(state->node());
        const QImage picture =
            html ? board.slideWebPicture(slideRenderKey(*html, state->node().frame.size, state->paper().value_or(DeckStyle{}),
                                                        pixelScale))
                 : pictures.slideThumbnailObserved(id);
        const qint64 shown = picture.isNull() ? 0 : picture.cacheKey();
        const auto kept = m_shownPictures.find(id);
        if (kept != m_shownPictures.end() && *kept == shown)
            continue;
        if (kept == m_shownPictures.end() && shown == 0) {
            m_shownPictures.insert(id, 0);
            continue;
        }
        m_shownPictures.insert(id, shown);
        // What a slide's picture covers lies within a point of its frame.
        moved.append(frame.insetBy(-(layerReach + 1), -(layerReach + 1)));
    }
    return moved;
}

bool NodesLayer::differsWithin(const QList<QUuid>& was, const QList<QUuid>& now, const QList<Rect>& regions) const
{
    const BoardModel& board = m_context.board;
    const auto inside = [&](const QUuid& id) {
        const NodeState* state = board.state(id);
        if (!state)
            return true;
        const Rect grown = state->displayFrame().insetBy(-layerReach, -layerReach);
        return std::any_of(regions.cbegin(), regions.cend(), [&](const Rect& r) { return r.contains(grown); });
    };
    // The nodes both lists hold must keep their order; the others must lie inside the regions.
    const IdSet before(was.cbegin(), was.cend()), after(now.cbegin(), now.cend());
    qsizetype j = 0;
    for (const QUuid& id : was) {
        if (!after.contains(id)) {
            if (!inside(id))
                return false;
            continue;
        }
        for (; j < now.size() && !before.contains(now[j]); ++j)
            if (!inside(now[j]))
                return false;
        if (j == now.size() || now[j] != id)
            return false;
        ++j;
    }
    for (; j < now.size(); ++j)
        if (before.contains(now[j]) || !inside(now[j]))
            return false;
    return true;
}

bool NodesLayer::meetsPart(const NodeState& state, const Rect& part)
{
    // As far out as the layers' ids are taken: shadows and outlines reach past the frame.
    const Rect grown = state.displayFrame().insetBy(-layerReach, -layerReach);
    return grown.isFinite() && grown.intersects(part);
}

bool NodesLayer::movedOnly(const Key& was, const Key& now) const
{
    // The ids of the old area's part that is still shown must be what they were, in their
    // order; the others must lie wholly in what came into view. Both lists are in drawing
    // order, so they are walked side by side: an id only one of them holds must have left the
    // old area or come in from outside it, which its frame tells without a table of every id.
    const std::optional<Rect> overlap = was.area.intersection(now.area);
    if (!overlap)
        return false;
    // Walks `a` and `b`, the id of item k of each `id(k)` and whether it reaches into a part
    // `meets(k, part)`.
    const auto walk = [&](qsizetype na, const auto& idA, const auto& meetsA, qsizetype nb, const auto& idB,
                          const auto& meetsB) {
        qsizetype i = 0, j = 0;
        while (i < na || j < nb) {
            if (i < na && j < nb && idA(i) == idB(j)) {
                ++i;
                ++j;
            } else if (i < na && !meetsA(i, *overlap)) {
                ++i; // left with the part no longer shown
            } else if (j < nb && !meetsB(j, was.area)) {
                ++j; // came into view
            } else {
                return false;
            }
        }
        return true;
    };
    // The sheets of both lists hold the frames: no state is reached. Ids without a state are
    // in neither, and met nothing.
    const auto kept = [this](const QList<QUuid>& ids) -> const Sheet* {
        for (const std::shared_ptr<const Sheet>& sheet : m_sheets)
            if (!m_sheetStale && sheet && sheet->ids == ids)
                return sheet.get();
        return nullptr;
    };
    const Sheet* before = kept(was.ids);
    const Sheet* after = kept(now.ids);
    if (before && after) {
        const auto id = [](const QList<Drawn>& nodes) { return [&nodes](qsizetype k) -> const QUuid& { return nodes[k].id; }; };
        const auto meets = [](const QList<Drawn>& nodes) {
            return [&nodes](qsizetype k, const Rect& part) { return nodes[k].finite && nodes[k].grown.intersects(part); };
        };
        return walk(before->nodes.size(), id(before->nodes), meets(before->nodes), after->nodes.size(),
                    id(after->nodes), meets(after->nodes));
    }
    const BoardModel& board = m_context.board;
    const auto id = [](const QList<QUuid>& ids) { return [&ids](qsizetype k) -> const QUuid& { return ids[k]; }; };
    const auto meets = [&board](const QList<QUuid>& ids) {
        return [&board, &ids](qsizetype k, const Rect& part) {
            const NodeState* state = board.state(ids[k]);
            return state && meetsPart(*state, part);
        };
    };
    return walk(was.ids.size(), id(was.ids), meets(was.ids), now.ids.size(), id(now.ids), meets(now.ids));
}

} // namespace wexly
