// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/BoardCanvasView.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/KindIndex.h"
#include "models/board/NodeState.h"
#include "models/board/SlidePictures.h"
#include "models/board/TourPlayer.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "ui/canvas/AgentCursorsLayer.h"
#include "ui/canvas/BoardAccessibilityLayer.h"
#include "ui/canvas/CanvasInput.h"
#include "ui/canvas/DebugCounters.h"
#include "ui/canvas/EchoLayer.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/canvas/FrameFilesLayer.h"
#include "ui/canvas/FrameGuidesLayer.h"
#include "ui/canvas/FrameLabelsLayer.h"
#include "ui/canvas/GitMarksLayer.h"
#include "ui/canvas/GridLayer.h"
#include "ui/canvas/IslandsLayer.h"
#include "ui/canvas/NoticeLayer.h"
#include "ui/canvas/PlacementGhost.h"
#include "ui/canvas/PreviewsLayer.h"
#include "ui/canvas/SelectionOverlay.h"
#include "ui/canvas/RipplesLayer.h"
#include "ui/canvas/StageLayout.h"
#include "ui/canvas/TurnShare.h"
#include "ui/design/PerfFlags.h"
#include "ui/platform/ReduceMotion.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Gives null for a slot the canvas has no class for, which is not an error: refreshSlots then asks
// the contributions. Slot::edges yields an EdgesLayer here, while Slot::review falls to the
// default and comes back null.
std::unique_ptr<CanvasLayer> makeLayer(BoardCanvasView::Slot slot, const CanvasContext& context)
{
    using Slot = BoardCanvasView::Slot;
    switch (slot) {
    case Slot::background: return std::make_unique<GridLayer>(context);
    case Slot::edges: return std::make_unique<EdgesLayer>(context);
    case Slot::accessibility: return std::make_unique<BoardAccessibilityLayer>(context);
    case Slot::frameGuides: return std::make_unique<FrameGuidesLayer>(context);
    case Slot::frameLabels: return std::make_unique<FrameLabelsLayer>(context);
    case Slot::frameFiles: return std::make_unique<FrameFilesLayer>(context);
    case Slot::islands: return std::make_unique<IslandsLayer>(context);
    case Slot::gitMarks: return std::make_unique<GitMarksLayer>(context);
    case Slot::ripples: return std::make_unique<RipplesLayer>(context);
    case Slot::echo: return std::make_unique<EchoLayer>(context);
    case Slot::agentCursors: return std::make_unique<AgentCursorsLayer>(context);
    case Slot::previews: return std::make_unique<PreviewsLayer>(context);
    case Slot::placementGhost: return std::make_unique<PlacementGhost>(context);
    case Slot::selection: return std::make_unique<SelectionOverlay>(context);
    case Slot::notice: return std::make_unique<NoticeLayer>(context);
    default: return nullptr;
    }
}

} // namespace

// Screen readers coming and going change whether the accessibility layer exists.
class BoardCanvasView::Watch final : public QAccessible::ActivationObserver {
public:
    // Registered for exactly the object's lifetime, so Qt never calls an observer that is gone. It
    // holds the view by reference and therefore must not outlive it.
    explicit Watch(BoardCanvasView& view) : m_view(view) { QAccessible::installActivationObserver(this); }
    ~Watch() override { QAccessible::removeActivationObserver(this); }
    // The flag is ignored because stageState asks QAccessible::isActive() itself on each refresh.
    void accessibilityActiveChanged(bool) override { m_view.refreshSlots(); }

private:
    BoardCanvasView& m_view;
};

BoardCanvasView::BoardCanvasView(ProjectModel& model, Contributions contributions, QWidget* parent)
    : QWidget(parent), m_model(model), m_contributions(std::move(contributions))
{
    // Made in the body: setting the input up sends events, which must find no input yet.
    m_input = std::make_unique<CanvasInput>(*this);
    setObjectName(QStringLiteral("canvas"));
    // Layers are built around a reference to the board they show, and refreshSlots keeps a layer
    // whose slot is still present. Dropping them all first is what makes the new board get layers
    // of its own instead of leaving the old ones bound to the previous board.
    connect(&m_model.boards(), &ProjectBoards::boardModelChanged, this, [this] {
        m_layers = {};
        watchBoard();
        refreshSlots();
    });
    connect(&m_model.layout(), &WindowLayout::paletteModeChanged, this, &BoardCanvasView::refreshSlots);
    connect(&m_model.presentation(), &Presentation::isActiveChanged, this, [this] {
        refreshSlots();
        update();
    });
    m_watch = std::make_unique<Watch>(*this);
    watchBoard();
    refreshSlots();
}

BoardCanvasView::~BoardCanvasView()
{
    // The observer and the board's connections go before the layers, because either could call
    // refreshSlots, which would build layers again in the middle of the teardown.
    m_watch.reset();
    m_boardWatch.reset();
    // Layers may hold child widgets and connections to the view; drop them first.
    m_layers = {};
    // Events sent while the input goes find none.
    m_input.reset();
}

void BoardCanvasView::watchBoard()
{
    // Replacing the context object destroys the previous one, and Qt cuts the connections made
    // with it. Calling this again therefore never doubles a connection, and without a board it
    // simply leaves nothing connected.
    m_boardWatch = std::make_unique<QObject>();
    BoardModel* shown = board();
    if (!shown)
        return;
    QObject* context = m_boardWatch.get();
    const auto refresh = [this] { refreshSlots(); };
    // The braced list compiles only while its signals share one type, so a BoardModel signal with
    // different parameters needs a connect of its own. A board property that stageState reads
    // should have its change signal followed here, or the slots stay as they were until something
    // else refreshes them.
    for (auto signal : {&BoardModel::exportingChanged, &BoardModel::reviewChanged, &BoardModel::noticeChanged,
                        &BoardModel::contentInsetsChanged, &BoardModel::canvasSizeChanged,
                        &BoardModel::sinceLastVisitShownChanged, &BoardModel::boardChanged,
                        &BoardModel::originDismissedChanged, &BoardModel::originForcedChanged,
                        &BoardModel::activitiesChanged, &BoardModel::lastVisitChanged, &BoardModel::openedAtChanged})
        connect(shown, signal, context, refresh);
    // Models do not read the desktop: the canvas tells the player.
    shown->tour().setReduceMotion(ReduceMotion::enabled());
    connect(&shown->tour(), &TourPlayer::phaseChanged, context, refresh);
    connect(&shown->tour(), &TourPlayer::receivedBannerShownChanged, context, refresh);
    // The controller is looked up once per call, so its signals are followed only if the board has
    // one at this moment.
    if (CanvasInteraction* controller = shown->interaction()) {
        for (auto signal : {&CanvasInteraction::editingSlideTextChanged, &CanvasInteraction::modeChooserOpenChanged,
                            &CanvasInteraction::filePickerOpenChanged, &CanvasInteraction::isEditingChanged})
            connect(controller, signal, context, refresh);
    }
}

const QSet<QString>& BoardCanvasView::off() const
{
    // A set that is present but empty still replaces the process's switches and means nothing is
    // off; only nullopt falls back to PerfFlags. The reference may point into m_off, so it must
    // not be held across setOff.
    return m_off ? *m_off : PerfFlags::off();
}

void BoardCanvasView::setOff(const std::optional<QSet<QString>>& value)
{
    if (m_off == value)
        return;
    m_off = value;
    // Layers read the switches as they paint; the layer set follows them here.
    m_layers = {};
    refreshSlots();
}

StageState BoardCanvasView::stageState() const
{
    // A fresh snapshot on each call; nothing is cached. The later steps read fields filled in
    // earlier ones, so their order matters.
    StageState state;
    state.off = off();
    state.voiceOverOn = QAccessible::isActive();
    state.presenting = m_model.seams().presentationActive();
    BoardModel* shown = board();
    // Without a board the switches, the assistive state and the presenting state are still
    // reported; the other fields keep their defaults.
    if (!shown)
        return state;
    state.exporting = shown->exporting();
    const TourPlayer& tour = shown->tour();
    state.tourIdle = tour.phase() == TourPlayer::Phase::idle;
    state.receivedBannerShown = tour.receivedBannerShown();
    const CanvasInteraction* controller = shown->interaction();
    if (controller) {
        state.editingSlideText = controller->editingSlideText().has_value();
        state.modeChooserOpen = controller->modeChooserOpen();
        state.filePickerOpen = controller->filePickerOpen();
    }
    const Size size = shown->canvasSize();
    // Both tests are needed: NaN and zero fail the comparison with 0, but infinity passes it and
    // is stopped only by isfinite. A canvas of 800 × 0 has no node layer area.
    state.nodeLayerArea = size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
    state.reviewPending = !shown->review().isEmpty();
    state.sinceLastVisitShown = shown->sinceLastVisitShown();
    // Testing the function first matters, since calling an empty std::function throws. Without an
    // answer the result is false.
    state.originShown = m_contributions.originShown && m_contributions.originShown(m_model);
    // Only worth listing when the card could be due.
    if (state.sinceLastVisitShown && !state.originShown && !state.receivedBannerShown)
        state.hasUpdatesSinceLastVisit = !shown->updatesSinceLastVisit().isEmpty();
    state.notice = shown->notice().has_value();
    return state;
}

ChromePlacement BoardCanvasView::chrome() const
{
    // Built from the current size, board and stage state at each call, so a caller needing several
    // positions should keep one result rather than ask repeatedly. Without a board the insets and
    // visible rectangle keep their defaults.
    ChromeGeometry geometry;
    geometry.width = width();
    geometry.height = height();
    geometry.bottom = 0;
    if (BoardModel* shown = board()) {
        geometry.insets = shown->contentInsets();
        geometry.visible = shown->visibleScreenRect();
    }
    geometry.toolbarX = toolbarX(width());
    geometry.reviewWidth = m_reviewWidth;
    return chromePlacement(stageState(), geometry);
}

IdSet BoardCanvasView::picturedIDs(double scale) const
{
    BoardModel* shown = board();
    if (!shown)
        return {};
    SlidePictures& pictures = shown->slidePictures();
    // Copied in before the object is asked anything, so a change made through setOff already
    // applies to this answer. layerIDs does the same, as either may be called first.
    pictures.thumbsOff = off().contains(QStringLiteral("thumbs"));
    return pictures.pictureSlides(m_contributions.slidePicture && pictures.picturesActive(scale)).ids;
}

QList<QUuid> BoardCanvasView::layerIDs(const Rect& area, bool backdrop, double scale, double renderScale) const
{
    BoardModel* shown = board();
    if (!shown)
        return {};
    SlidePictures& pictures = shown->slidePictures();
    pictures.thumbsOff = off().contains(QStringLiteral("thumbs"));
    const bool active = m_contributions.slidePicture && pictures.picturesActive(scale);
    if (active && backdrop) {
        QList<QUuid> wanted;
        for (const QUuid& id : slideIDs(*shown)) {
            // An id without a state is skipped, and slides outside the area are not requested.
            if (const NodeState* state = shown->state(id); state && state->displayFrame().intersects(area))
                wanted.append(id);
        }
        const double tier = SlidePictures::pictureTier(scale, renderScale, devicePixelRatioF());
        // The callback captures the board pointer and its own copy of the drawing function, not
        // the view. It can run without this widget, but only while the board is alive.
        pictures.requestSlideThumbnails(
            wanted, tier, [board = shown, draw = m_contributions.slidePicture](const BoardNode& slide, double at) {
                return draw(*board, slide, at);
            });
    }
    const IdSet covered = pictures.pictureSlides(active).ids;
    const QList<QUuid> inArea = shown->layerIDs(area);
    const IdSet& backdrops = shown->kindIndex().backdrops;
    // One entry per node layer, so that alternating backdrop and front calls do not push out each
    // other's answer.
    std::optional<LayerIDs>& kept = m_layerIDs[backdrop ? 0 : 1];
    // The same buffer of the same size is the same list; the sets compare their data first.
    if (kept && kept->inArea.constData() == inArea.constData() && kept->inArea.size() == inArea.size() &&
        kept->backdrops == backdrops && kept->covered == covered)
        return kept->ids;
    QList<QUuid> ids;
    ids.reserve(inArea.size());
    for (const QUuid& id : inArea) {
        // Splits the area's ids between the two layers without overlap and keeps their order. With
        // a, b and c in the area, b a backdrop and c covered, the backdrop call gives b, the front
        // call gives a, and c is in neither.
        if (backdrops.contains(id) == backdrop && !covered.contains(id))
            ids.append(id);
    }
    // The inputs are stored beside the result because they are what the next call is compared
    // with.
    kept = LayerIDs{inArea, backdrops, covered, ids};
    return ids;
}

QList<QUuid> BoardCanvasView::liveIDs() const
{
    BoardModel* shown = board();
    if (!shown)
        return {};
    const IdSet live = shown->liveIDs();
    QList<QUuid> ids;
    if (live.isEmpty())
        return ids;
    // The live set carries no drawing order, so the board's ordered list is walked and filtered. A
    // live id missing from that list is left out.
    for (const QUuid& id : shown->orderedIDs()) {
        if (live.contains(id))
            ids.append(id);
    }
    return ids;
}

BoardModel* BoardCanvasView::board() const
{
    return m_model.boards().boardModel();
}

CanvasInteraction* BoardCanvasView::interaction() const
{
    BoardModel* shown = board();
    return shown ? shown->interaction() : nullptr;
}

void BoardCanvasView::setRenderScale(double value)
{
    // Sent before the new value is stored: a directly connected slot still reads the old scale
    // from renderScale(), whereas renderScaleChanged comes after the change.
    emit settled();
    if (m_renderScale == value)
        return;
    m_renderScale = value;
    emit renderScaleChanged();
    update();
}

void BoardCanvasView::setToolbarWidth(double value)
{
    // Reporting the same width again schedules no repaint, so it can be measured repeatedly
    // without keeping the canvas painting.
    if (m_toolbarWidth == value)
        return;
    m_toolbarWidth = value;
    update();
}

void BoardCanvasView::setReviewWidth(double value)
{
    if (m_reviewWidth == value)
        return;
    m_reviewWidth = value;
    update();
}

QList<BoardCanvasView::Slot> BoardCanvasView::presentSlots() const
{
    QList<Slot> present;
    // Slot values run from 0 without gaps, so the index serves as both array position and slot,
    // and counting up gives back to front: edges is index 2, above backdropNodes at 1.
    for (int index = 0; index < slotCount; ++index) {
        if (m_present[std::size_t(index)])
            present.append(Slot(index));
    }
    return present;
}

CanvasLayer* BoardCanvasView::layer(Slot slot) const
{
    // Null when the slot's condition fails, and also when it holds but nobody supplied a layer.
    return m_layers[std::size_t(slot)].get();
}

void BoardCanvasView::refreshSlots()
{
    BoardModel* shown = board();
    if (!shown) {
        m_present = {};
        m_layers = {};
        update();
        return;
    }
    // One snapshot decides every slot, so all of them are judged by the same facts even if making
    // a layer changes something on the way.
    const StageState state = stageState();
    // This object lasts only for the call, so a layer that needs it later has to keep a copy, not
    // a reference to it.
    const CanvasContext context{m_model.layout(), m_model.seams(), *shown, *this};
    for (int index = 0; index < slotCount; ++index) {
        const bool present = slotPresent(Slot(index), state);
        m_present[std::size_t(index)] = present;
        std::unique_ptr<CanvasLayer>& held = m_layers[std::size_t(index)];
        // Left out, not hidden: a slot whose condition fails holds no layer at all.
        if (!present)
            held.reset();
        else if (!held) {
            // Reached only for a present slot that holds nothing; existing layers keep their state
            // across refreshes. If neither source supplies a layer, the slot stays empty and both
            // are asked again at the next refresh.
            held = makeLayer(Slot(index), context);
            if (!held && m_contributions.makeLayer)
                held = m_contributions.makeLayer(Slot(index), context);
        }
    }
    update();
}

void BoardCanvasView::paintEvent(QPaintEvent*)
{
    // Read once at the start, so a frame is recorded only if counting was on when it began.
    const bool timed = DebugCounters::counting();
    // Has to start before any layer paints: frameElapsedNs measures from here, and layers share
    // that one budget.
    m_frameClock.start();
    // Later parts of this turn count what the frame spends.
    TurnShare::frameBegins();
    QPainter painter(this);
    painter.setClipRect(rect());
    // Array order is slot order, so later layers paint over earlier ones.
    for (const std::unique_ptr<CanvasLayer>& held : m_layers) {
        if (held) {
            // Keeps a layer's transform, clip or pen from leaking into the next one.
            painter.save();
            held->paint(painter);
            painter.restore();
        }
    }
    if (timed) {
        const BoardModel* shown = board();
        DebugCounters::noteFrame(m_frameClock.nsecsElapsed(), shown ? shown->viewport().scale : 0, m_renderScale);
    }
    // Makes frameElapsedNs return nullopt again until the next paint.
    m_frameClock.invalidate();
}

} // namespace wexly
