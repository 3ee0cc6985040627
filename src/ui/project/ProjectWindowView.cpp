// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ProjectWindowView.h"

#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/Presentation.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include "models/project/ProjectBoards.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "models/terminals/TerminalsModel.h"
#include "services/localization/UIText.h"
#include "services/platform/AppUpdater.h"
#include "services/platform/StartupWork.h"
#include "ui/design/AccessibleHidden.h"
#include "ui/design/NoticeBand.h"
#include "ui/design/Theme.h"
#include "ui/design/WidgetOpacity.h"
#include "ui/palette/CommandPaletteView.h"
#include "ui/project/BottomPanel.h"
#include "ui/project/CenterBand.h"
#include "ui/project/EdgeHotZone.h"
#include "ui/project/FileDropBadge.h"
#include "ui/project/FloatingPanel.h"
#include "ui/project/LayerMotion.h"
#include "ui/project/PanelToggle.h"
#include "ui/project/SheetHost.h"
#include "ui/project/ShellFrame.h"
#include "ui/project/UpdateBand.h"

#include <QtGui/QHideEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

#include <cmath>
#include <utility>

namespace wexly {

using Piece = ProjectWindowParts::Piece;
using WindowGeometry::Event;

namespace {

QRect rounded(double x, double y, double w, double h)
{
    return QRect(int(std::round(x)), int(std::round(y)), int(std::round(std::max(0.0, w))),
                 int(std::round(std::max(0.0, h))));
}

QSize hintOr(const QWidget* widget, QSize fallback)
{
    const QSize hint = widget->sizeHint();
    return hint.isValid() ? hint : fallback;
}

} // namespace

ProjectWindowView::ProjectWindowView(ProjectModel& model, std::shared_ptr<ProjectWindowParts> parts, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_parts(parts ? std::move(parts) : std::make_shared<ProjectWindowParts>()),
      m_editorPresence(model.layout().surface() == Surface::editor ? 1 : 0, [this] { frameTick(); })
{
    setObjectName(QStringLiteral("projectWindowView"));
    markShell(this);
    m_parts->attach(model);
    m_centre = new QWidget(this);
    m_centre->setObjectName(QStringLiteral("centre"));
    m_layers[int(Layer::centre)] = m_centre;
    // The editor is built when the editor surface is first shown, or once the first frame is
    // out (see the end), then stays for the window's life; a surface switch only hides it.
    m_centreMotion = std::make_unique<LayerMotion>([this] { frameTick(); });

    const auto refreshing = [this] { refresh(); };
    connect(&model.layout(), &WindowLayout::layoutsChanged, this, [this] { react(Event::layoutChanged); });
    connect(&model.layout(), &WindowLayout::surfaceChanged, this, [this] { react(Event::surfaceChanged); });
    connect(&model.boards(), &ProjectBoards::boardModelChanged, this, [this] {
        watchBoard();
        refresh();
    });
    for (auto signal : {&WindowLayout::peekingChanged, &WindowLayout::isFullScreenChanged,
                        &WindowLayout::paletteModeChanged, &WindowLayout::morphChanged,
                        &WindowLayout::projectSettingsOpenChanged, &WindowLayout::exportSheetChanged,
                        &WindowLayout::historySheetOpenChanged})
        connect(&model.layout(), signal, this, refreshing);
    for (auto signal :
         {&ProjectBoards::boardsChanged, &ProjectBoards::loadFinished, &ProjectBoards::loadFailureChanged})
        connect(&model.boards(), signal, this, refreshing);
    connect(&model.tabs(), &EditorTabs::restoredNoticeChanged, this, refreshing);
    AppUpdater& updater = AppUpdater::shared();
    connect(&updater, &AppUpdater::pendingChanged, this, refreshing);
    connect(&updater, &AppUpdater::bandDismissedChanged, this, refreshing);
    connect(&updater, &AppUpdater::justUpdatedChanged, this, refreshing);
    TerminalsModel& terminals = model.terminals();
    connect(&terminals, &TerminalsModel::dockChanged, this, [this] { react(Event::dockChanged); });
    connect(&terminals, &TerminalsModel::placementChanged, this, [this] { react(Event::placementChanged); });
    connect(&terminals, &TerminalsModel::isOpenChanged, this, [this] {
        react(Event::terminalOpenChanged);
        if (!m_model.terminals().isOpen())
            takeKeysFromHiddenTerminal();
    });
    connect(&terminals, &TerminalsModel::widthChanged, this, refreshing);
    connect(&terminals, &TerminalsModel::heightChanged, this, refreshing);
    connect(&model.presentation(), &Presentation::isActiveChanged, this, refreshing);
    // Something behind the palette or a sheet that takes the keys (a panel that focuses its
    // field as it appears) gives them back to the layer in front.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        keepFocusInFront(now);
        if (!now && old && isAncestorOf(old))
            keepKeysOnTheBoard(old);
    });
    watchBoard();
    refresh();
    // A window that opens on the board shows none of the editor, so its first frame does not
    // wait for it; it is there soon after for what reaches the editor from the board (the
    // palette's line and symbol modes, the restored tabs' documents).
    StartupWork::later([self = QPointer<ProjectWindowView>(this)] {
        if (self)
            self->ensureEditor();
    });
}

ProjectWindowView::~ProjectWindowView()
{
    // No model's notice reaches a view being destroyed: it would remake layers in a window
    // that is going.
    for (QMetaObject::Connection& connection : m_boardConnections)
        disconnect(connection);
    // Nor the focus moves of the layers going with it.
    QObject::disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    for (QObject* source : {static_cast<QObject*>(&m_model.layout()), static_cast<QObject*>(&m_model.boards()),
                            static_cast<QObject*>(&m_model.tabs()), static_cast<QObject*>(&AppUpdater::shared()),
                            static_cast<QObject*>(&m_model.terminals()), static_cast<QObject*>(&m_model.presentation())})
        source->disconnect(this);
    // A show ends first: its filter goes and its windows are put back. Its views go with this
    // one, so none hears of it: they would remake themselves in a window being destroyed.
    {
        const QSignalBlocker quiet(&m_model.presentation());
        m_model.presentation().end();
    }
    if (isVisible())
        endTour();
    // Children first, while the model's exclusions are still reachable through them.
    for (QPointer<QWidget>& layer : m_layers)
        delete layer.data();
    for (Leaving& leaving : m_leaving)
        delete leaving.widget.data();
}

void ProjectWindowView::watchBoard()
{
    for (QMetaObject::Connection& connection : m_boardConnections)
        disconnect(connection);
    BoardModel* board = m_model.boards().boardModel();
    if (!board)
        return;
    m_boardConnections[0] = connect(board, &BoardModel::fileDropHoverChanged, this, [this] { refresh(); });
    m_boardConnections[1] = connect(board, &BoardModel::boardChanged, this, [this] { refresh(); });
    m_boardConnections[2] = connect(board, &BoardModel::selectionChanged, this, [this] { refresh(); });
    m_boardConnections[3] = connect(board, &BoardModel::sinceLastVisitShownChanged, this, [this] { refresh(); });
    m_boardConnections[4] = connect(&board->tour(), &TourPlayer::phaseChanged, this, [this] { refresh(); });
    // The start panel's condition reads these flags; the layers it keeps away follow them.
    m_boardConnections[5] = connect(board, &BoardModel::originDismissedChanged, this, [this] { refresh(); });
    m_boardConnections[6] = connect(board, &BoardModel::originForcedChanged, this, [this] { refresh(); });
}

bool ProjectWindowView::presenting() const { return m_model.seams().presentationActive(); }

Size ProjectWindowView::size2() const { return {double(width()), double(height())}; }

WindowGeometry::Inputs ProjectWindowView::geometryInputs() const
{
    const WindowLayout& layout = m_model.layout();
    return WindowGeometry::inputs(size2(), layout.current(), layout.terminalShown(), m_model.terminals());
}

void ProjectWindowView::react(Event event)
{
    // Before the first appearance nothing is recomputed: the appearance does both.
    if (m_appeared) {
        for (const WindowGeometry::Action action : WindowGeometry::reactions(event)) {
            if (action == WindowGeometry::Action::resolveTerminal)
                WindowGeometry::resolveTerminal(m_model.terminals(), size2(), m_model.layout().current());
            else if (BoardModel* board = m_model.boards().boardModel())
                board->setContentInsets(WindowGeometry::contentInsets(geometryInputs()));
        }
    }
    refresh();
}

void ProjectWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    if (BoardModel* board = m_model.boards().boardModel())
        board->setContentInsets(WindowGeometry::contentInsets(geometryInputs()));
    WindowGeometry::resolveTerminal(m_model.terminals(), size2(), m_model.layout().current());
    refresh();
    // The board takes the window's first focus, whatever the Tab order puts before it (the
    // composer, the chrome's buttons); the window hands it over when it becomes active.
    if (m_canvas && !window()->focusWidget())
        m_canvas->setFocus(Qt::OtherFocusReason);
}

void ProjectWindowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising is not leaving the screen.
    if (!event->spontaneous())
        endTour();
}

void ProjectWindowView::endTour()
{
    BoardModel* board = m_model.boards().boardModel();
    if (board && board->tour().phase() != TourPlayer::Phase::idle)
        board->tour().end(false);
}

void ProjectWindowView::resizeEvent(QResizeEvent*)
{
    // A window's own size change lands at once; everything else moves with the spring.
    m_jump = true;
    if (m_appeared)
        WindowGeometry::resolveTerminal(m_model.terminals(), size2(), m_model.layout().current());
    placeLayers();
    m_jump = false;
}

QWidget* ProjectWindowView::layer(Layer which) const { return m_layers[int(which)]; }

CenterBand* ProjectWindowView::centerBand() const { return static_cast<CenterBand*>(layer(Layer::centerBand)); }

FloatingPanel* ProjectWindowView::panel(PanelSide side) const
{
    return static_cast<FloatingPanel*>(layer(side == PanelSide::left ? Layer::leftPanel : Layer::rightPanel));
}

EdgeHotZone* ProjectWindowView::hotZone(PanelSide side) const
{
    return static_cast<EdgeHotZone*>(layer(side == PanelSide::left ? Layer::leftHotZone : Layer::rightHotZone));
}

PanelToggle* ProjectWindowView::toggle(PanelSide side) const
{
    return static_cast<PanelToggle*>(layer(side == PanelSide::left ? Layer::leftToggle : Layer::rightToggle));
}

// A hidden terminal stays in the window, out of sight, while it has tabs; the keys it held
// go to the surface in front (or to the window, where the surface takes none).
void ProjectWindowView::takeKeysFromHiddenTerminal()
{
    BottomPanel* panel = terminalPanel();
    QWidget* focus = QApplication::focusWidget();
    if (!panel || !focus || !panel->isAncestorOf(focus))
        return;
    focus->clearFocus();
    if (m_model.layout().surface() == Surface::editor)
        m_model.layout().requestEditorFocus();
    else if (m_canvas)
        m_canvas->setFocus(Qt::OtherFocusReason);
}

BottomPanel* ProjectWindowView::terminalPanel() const { return static_cast<BottomPanel*>(layer(Layer::terminalPanel)); }

QList<ProjectWindowView::Layer> ProjectWindowView::presentLayers() const
{
    QList<Layer> out;
    for (int i = 0; i < layerCount; ++i)
        if (m_layers[i])
            out.append(Layer(i));
    return out;
}

QWidget* ProjectWindowView::sheet(Layer which) const
{
    auto* host = dynamic_cast<SheetHost*>(layer(which));
    return host ? host->content() : nullptr;
}

int ProjectWindowView::leavingCount() const
{
    int count = 0;
    for (const Leaving& leaving : m_leaving)
        count += leaving.widget ? 1 : 0;
    return count;
}

void ProjectWindowView::morphDone(const QUuid& id)
{
    if (m_model.layout().morph() && m_model.layout().morph()->id == id)
        m_model.layout().setMorph(std::nullopt);
}

void ProjectWindowView::refresh()
{
    syncLayers();
    placeLayers();
    raiseInOrder();
    update();
}

void ProjectWindowView::syncLayers()
{
    const bool presenting = this->presenting();
    const bool board = m_model.layout().surface() == Surface::board;
    const PanelLayout layout = m_model.layout().current();
    const std::optional<PanelSide> peeking = m_model.layout().peeking();

    // A layer is made when its condition turns true and deleted when it turns false. Layers
    // that end themselves (a click, a key, a timer) go later: they may still be on the stack.
    {
        QWidget* focus = QApplication::focusWidget();
        m_focusBeforeSync = focus && focus->window() == window() ? focus : nullptr;
    }
    const auto keep = [this](Layer which, bool shown, const std::function<QWidget*()>& make) -> QWidget* {
        QPointer<QWidget>& slot = m_layers[int(which)];
        if (!shown) {
            if (slot)
                retire(which);
        } else if (!slot) {
            if (isModal(which)) {
                // Back to what had the keys (what had them last in the window's areas while
                // the menu bar holds them), and, when that was another modal layer's, on to
                // what that one gives them back to.
                QList<QPointer<QWidget>>& back = m_returnFocus[int(which)];
                back = {m_focusBeforeSync && isAncestorOf(m_focusBeforeSync) ? m_focusBeforeSync : m_focusInside};
                for (int other = 0; other < layerCount; ++other)
                    if (m_modalShown[other] && m_focusBeforeSync && m_modalShown[other]->isAncestorOf(m_focusBeforeSync))
                        back += m_returnFocus[other];
            }
            slot = make();
            if (isModal(which))
                m_modalShown[int(which)] = slot;
            // In front before it shows and takes the keys.
            m_madeAt[int(which)] = ++m_madeCount;
            m_entering[int(which)] = true;
            slot->show();
        }
        return slot;
    };

    syncCentre(board);

    if (auto* band = static_cast<CenterBand*>(keep(Layer::centerBand, board && !presenting, [this] {
            return new CenterBand(m_model, *m_parts, this);
        })))
        band->refresh();
    keep(Layer::leftHotZone, !layout.leftOpen && !presenting,
         [this] { return new EdgeHotZone(PanelSide::left, m_model.layout(), this); });
    keep(Layer::rightHotZone, !layout.rightOpen && !presenting,
         [this] { return new EdgeHotZone(PanelSide::right, m_model.layout(), this); });

    const SessionActivity activity = sessionActivity(m_parts->sessionStates());
    const bool edge = !layout.rightOpen && !presenting && activity.busy;
    if (edge && m_layers[int(Layer::activityEdge)] && m_edgeWaiting != activity.waiting)
        keep(Layer::activityEdge, false, {});
    keep(Layer::activityEdge, edge, [this, &activity] {
        m_edgeWaiting = activity.waiting;
        QWidget* widget = m_parts->make(Piece::activityEdge, this, activity.waiting);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleHidden(widget);
        return widget;
    });

    keep(Layer::terminalPanel, m_model.terminals().isOpen() || m_parts->terminalTabCount() > 0, [this] {
        auto* panel =
            new BottomPanel(m_model.terminals(), m_model.layout(), m_parts->make(Piece::terminalPanel, nullptr), this);
        setAccessibleHidden(panel, false);
        return panel;
    });

    keep(Layer::leftPanel, (layout.leftOpen || peeking == PanelSide::left) && !presenting, [this] {
        return new FloatingPanel(PanelSide::left, m_model.layout(), m_parts->make(Piece::navigator, nullptr), this);
    });
    keep(Layer::rightPanel, (layout.rightOpen || peeking == PanelSide::right) && !presenting, [this] {
        return new FloatingPanel(PanelSide::right, m_model.layout(), m_parts->make(Piece::sessionsPanel, nullptr),
                                 this);
    });
    for (const PanelSide side : {PanelSide::left, PanelSide::right}) {
        auto* toggle = static_cast<PanelToggle*>(
            keep(side == PanelSide::left ? Layer::leftToggle : Layer::rightToggle, !presenting,
                 [this, side] { return new PanelToggle(side, m_model.layout(), *m_parts, this); }));
        if (toggle)
            toggle->refresh();
    }
    keep(Layer::slideShow, presenting, [this] { return m_parts->make(Piece::slideShow, this); });
    // Each opening makes a new palette, so it starts empty; a mode switch keeps it.
    const std::optional<PaletteMode>& paletteMode = m_model.layout().paletteMode();
    QWidget* palette =
        keep(Layer::palette, paletteMode.has_value(), [this] { return m_parts->make(Piece::palette, this); });
    if (auto* view = qobject_cast<CommandPaletteView*>(palette); view && view->mode() != *paletteMode)
        view->setMode(*paletteMode);

    // A new morph makes a new ghost.
    const std::optional<WindowLayout::Morph>& morph = m_model.layout().morph();
    if (morph && m_morphID != morph->id)
        keep(Layer::morphGhost, false, {});
    keep(Layer::morphGhost, morph.has_value(), [this, &morph] {
        m_morphID = morph->id;
        QWidget* ghost = m_parts->make(Piece::morphGhost, this);
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleHidden(ghost);
        return ghost;
    });
    if (!morph)
        m_morphID.reset();

    const BoardModel* boardModel = m_model.boards().boardModel();
    QWidget* badge = keep(Layer::fileDropBadge, boardModel && boardModel->fileDropHover(), [this] {
        QWidget* badge = m_parts->make(Piece::fileDropBadge, this);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        return badge;
    });
    if (auto* drop = qobject_cast<FileDropBadge*>(badge))
        drop->setHover(*boardModel->fileDropHover());
    // Not over a slide show, nor over the since-last-visit card while it lists updates.
    const bool catchUpCovers =
        boardModel && boardModel->sinceLastVisitShown() && !boardModel->updatesSinceLastVisit().isEmpty();
    // Nor over a running tour, nor over the board's start panel.
    const bool tourActive = boardModel && boardModel->tour().phase() != TourPlayer::Phase::idle;
    const bool startPanel = board && m_parts->startPanelShown();
    // A band made for a found update gives way to one for the update made ready.
    if (const auto* shown = qobject_cast<UpdateBand*>(layer(Layer::updateBand));
        shown && AppUpdater::shared().pending() != shown->pending())
        retire(Layer::updateBand);
    keep(Layer::updateBand, m_parts->updatePending() && !presenting && !catchUpCovers && !tourActive && !startPanel,
         [this] { return m_parts->make(Piece::updateBand, this); });

    // Window-modal sheets, in this order; closing one writes its model value back.
    const auto sheet = [this](Piece piece, std::function<void()> cancel) {
        return new SheetHost(m_parts->make(piece, nullptr), std::move(cancel), this);
    };
    keep(Layer::settingsSheet, m_model.layout().projectSettingsOpen(),
         [this, &sheet] {
             return sheet(Piece::settingsSheet, [this] { m_model.layout().setProjectSettingsOpen(false); });
         });
    // A new export request makes a new sheet.
    const std::optional<WindowLayout::ExportRequest>& request = m_model.layout().exportSheet();
    if (request && m_exportID != request->id)
        keep(Layer::exportSheet, false, {});
    keep(Layer::exportSheet, request.has_value(), [this, &request, &sheet] {
        m_exportID = request->id;
        return sheet(Piece::exportSheet, [this] { m_model.layout().setExportSheet(std::nullopt); });
    });
    if (!request)
        m_exportID.reset();
    keep(Layer::historySheet, m_model.layout().historySheetOpen(),
         [this, &sheet] {
             return sheet(Piece::historySheet, [this] { m_model.layout().setHistorySheetOpen(false); });
         });
    syncNotice();
}

QWidget* ProjectWindowView::editor() const { return const_cast<ProjectWindowView*>(this)->ensureEditor(); }

QWidget* ProjectWindowView::ensureEditor()
{
    if (m_editor)
        return m_editor;
    m_editor = m_parts->make(Piece::editor, m_centre);
    // Under the canvas, as when it was the centre's first child.
    m_editor->lower();
    const bool board = m_model.layout().surface() == Surface::board;
    m_editor->setAttribute(Qt::WA_TransparentForMouseEvents, board);
    setAccessibleHidden(m_editor, board);
    placeEditor();
    return m_editor;
}

void ProjectWindowView::syncCentre(bool board)
{
    // The editor once the editor surface is first asked for (its fade is placed with the
    // layers), the canvas only on the board surface. Both cross-fade with the window spring.
    if (!board)
        ensureEditor();
    const auto releaseFocus = [](QWidget* from) {
        if (QWidget* focus = QApplication::focusWidget(); focus && (focus == from || from->isAncestorOf(focus)))
            focus->clearFocus();
    };
    if (m_editor) {
        m_editor->setAttribute(Qt::WA_TransparentForMouseEvents, board);
        setAccessibleHidden(m_editor, board);
        if (board)
            releaseFocus(m_editor);
    }
    if (board && !m_canvas) {
        m_canvas = m_parts->make(Piece::canvas, m_centre);
        m_canvasMotion = std::make_unique<LayerMotion>([this] { frameTick(); });
        m_canvasEntering = true;
        // Laid out at the centre's size before it shows: a first resize from a default size
        // would read as the window growing and move the board's view.
        m_canvas->setGeometry(m_centre->rect());
        m_canvas->show();
    } else if (!board && m_canvas) {
        QWidget* canvas = m_canvas;
        m_canvas = nullptr;
        std::unique_ptr<LayerMotion> motion = std::move(m_canvasMotion);
        const Curve curve = windowSpring();
        if (!motion || curve.duration() <= 0 || !canvas->isVisible()) {
            delete canvas;
            return;
        }
        // Fades out over the editor, drawn but out of use, and goes when it has come to rest.
        releaseFocus(canvas);
        canvas->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleHidden(canvas);
        motion->setOpacity(0, curve);
        m_leaving.push_back({canvas, Entrance::fade, std::move(motion)});
    }
}

void ProjectWindowView::syncNotice()
{
    // At most one, the first that applies: a failed load, a finished update, restored texts.
    NoticeBand::Content content;
    QString key;
    const std::optional<QString>& failure = m_model.boards().loadFailure();
    if (failure != m_dismissedFailure)
        m_dismissedFailure.reset();
    AppUpdater& updater = AppUpdater::shared();
    if (failure && !m_dismissedFailure) {
        content.kind = NoticeBand::Kind::error;
        content.text = m_model.boards().loadFailureText();
        content.actionTitle = UIText::l(QStringLiteral("再試行"));
        content.action = [this] { m_model.boards().load(); };
        content.dismiss = [this] {
            m_dismissedFailure = m_model.boards().loadFailure();
            refresh();
        };
        key = QStringLiteral("loadFailureBand:") + content.text;
    } else if (const std::optional<QString>& version = updater.justUpdated()) {
        content.kind = NoticeBand::Kind::success;
        content.text = UIText::l(QStringLiteral("%@ に更新しました"), {*version});
        content.actionTitle = UIText::l(QStringLiteral("変更点"));
        const QUrl notes = m_parts->releaseNotes();
        content.action = [notes] {
            UpdateBand::openURL()(notes);
            AppUpdater::shared().setJustUpdated(std::nullopt);
        };
        content.dismiss = [] { AppUpdater::shared().setJustUpdated(std::nullopt); };
        key = QStringLiteral("justUpdatedBand:") + *version;
    } else if (const std::optional<QString> restored = m_parts->restoredNotice()) {
        content.kind = NoticeBand::Kind::success;
        content.text = *restored;
        content.actionTitle = UIText::l(QStringLiteral("エディタで見る"));
        content.action = [this] {
            m_model.layout().setSurface(Surface::editor);
            m_parts->clearRestoredNotice();
            refresh();
        };
        content.dismiss = [this] {
            m_parts->clearRestoredNotice();
            refresh();
        };
        key = QStringLiteral("restoredBand:") + *restored;
    }
    if (key == m_noticeKey && (key.isEmpty() || layer(Layer::notice)))
        return;
    if (layer(Layer::notice))
        retire(Layer::notice);
    m_noticeKey = key;
    if (key.isEmpty())
        return;
    content.floating = true;
    auto* band = new NoticeBand(content, this);
    band->setObjectName(key.section(u':', 0, 0));
    band->setMaximumWidth(560);
    band->show();
    m_layers[int(Layer::notice)] = band;
    m_entering[int(Layer::notice)] = true;
}

bool ProjectWindowView::endsItself(Layer which)
{
    switch (which) {
    case Layer::palette:
    case Layer::morphGhost:
    case Layer::updateBand:
    case Layer::notice:
    case Layer::settingsSheet:
    case Layer::exportSheet:
    case Layer::historySheet: return true;
    default: return false;
    }
}

bool ProjectWindowView::isModal(Layer which)
{
    return which == Layer::palette || which == Layer::settingsSheet || which == Layer::exportSheet ||
           which == Layer::historySheet;
}

QWidget* ProjectWindowView::frontModal() const
{
    int front = -1;
    for (int i = 0; i < layerCount; ++i)
        if (isModal(Layer(i)) && m_layers[i] && (front < 0 || m_madeAt[i] > m_madeAt[front]))
            front = i;
    return front < 0 ? nullptr : m_layers[front].data();
}

bool ProjectWindowView::takesKeys(const QWidget* widget) const
{
    if (!widget || widget->window() != window() || !widget->isVisible() || !widget->isEnabled() ||
        widget->focusPolicy() == Qt::NoFocus || !isAncestorOf(widget))
        return false;
    for (const QWidget* up = widget; up && up != this; up = up->parentWidget())
        if (up->testAttribute(Qt::WA_TransparentForMouseEvents))
            return false;
    for (const Leaving& leaving : m_leaving)
        if (leaving.widget && (leaving.widget == widget || leaving.widget->isAncestorOf(widget)))
            return false;
    const QWidget* modal = frontModal();
    return !modal || modal == widget || modal->isAncestorOf(widget);
}

// Where a widget stands in the view with every scroll area around it at its start: a stop
// that scrolls into view as it takes the focus keeps its place in the order.
QPoint ProjectWindowView::unscrolledPlace(const QWidget* widget) const
{
    QPoint at;
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        const QWidget* viewport = w->parentWidget();
        const auto* area = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (!area || area->widget() != w)
            at += w->pos();
    }
    return at;
}

QList<QWidget*> ProjectWindowView::tabStops() const
{
    // The areas as the screen reads them; a panel's toggle stands in its top row.
    static const QList<QList<Layer>> areas{{Layer::leftToggle, Layer::leftPanel},
                                           {Layer::centerBand, Layer::updateBand},
                                           {Layer::centre, Layer::notice},
                                           {Layer::rightToggle, Layer::rightPanel},
                                           {Layer::terminalPanel}};
    QList<QWidget*> stops;
    for (const QList<Layer>& area : areas) {
        struct Stop {
            QWidget* widget;
            QPoint at;
        };
        QList<Stop> found;
        for (const Layer which : area) {
            QWidget* root = layer(which);
            if (!root || !root->isVisible())
                continue;
            QWidget* w = root;
            do {
                if ((w == root || root->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                    !w->focusProxy() && !w->isWindow() && takesKeys(w))
                    found.append({w, unscrolledPlace(w)});
                w = w->nextInFocusChain();
            } while (w && w != root);
        }
        // Rows from the top, each read from the left: a stop whose top lies within 12 points of
        // a row's first stop stands in that row.
        std::stable_sort(found.begin(), found.end(), [](const Stop& a, const Stop& b) { return a.at.y() < b.at.y(); });
        for (qsizetype first = 0; first < found.size();) {
            qsizetype end = first + 1;
            while (end < found.size() && found[end].at.y() - found[first].at.y() < 12)
                ++end;
            std::stable_sort(found.begin() + first, found.begin() + end,
                             [](const Stop& a, const Stop& b) { return a.at.x() < b.at.x(); });
            for (qsizetype i = first; i < end; ++i)
                stops.append(found[i].widget);
            first = end;
        }
    }
    return stops;
}

bool ProjectWindowView::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    const QList<QWidget*> stops = tabStops();
    // The palette and the sheets keep their own order; so does anything outside the areas.
    if (stops.isEmpty() || frontModal() || (focus && focus->window() == window() && !isAncestorOf(focus)))
        return QWidget::focusNextPrevChild(next);
    qsizetype at = focus ? stops.indexOf(focus) : -1;
    if (focus && at < 0 && isAncestorOf(focus)) {
        // A widget that is no stop itself (one a click focused): the stop after it, or before.
        for (QWidget* w = next ? focus->nextInFocusChain() : focus->previousInFocusChain(); w && w != focus;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (const qsizetype found = stops.indexOf(w); found >= 0) {
                stops[found]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ProjectWindowView::focusInto(QWidget* modal)
{
    // Where the layer last had the keys, or its first stop.
    QWidget* inner = modal->focusWidget();
    if (inner && inner != modal && modal->isAncestorOf(inner) && takesKeys(inner)) {
        inner->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget* w = modal->nextInFocusChain(); w && w != modal; w = w->nextInFocusChain()) {
        if (modal->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && takesKeys(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    modal->setFocus(Qt::OtherFocusReason);
}

void ProjectWindowView::returnFocus(Layer closing)
{
    for (const QPointer<QWidget>& widget : std::as_const(m_returnFocus[int(closing)])) {
        if (takesKeys(widget)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (QWidget* modal = frontModal()) {
        focusInto(modal);
        return;
    }
    if (m_model.layout().surface() == Surface::editor)
        m_model.layout().requestEditorFocus();
    else if (m_canvas)
        m_canvas->setFocus(Qt::OtherFocusReason);
}

// A control that goes away with the keys (a bar that hides as its button starts a tour, the
// terminal closed by its button) leaves them to the surface shown, the board or the editor, so
// they never go nowhere; a control that gives them up itself keeps that choice.
void ProjectWindowView::keepKeysOnTheBoard(QWidget* old)
{
    QMetaObject::invokeMethod(
        this,
        [this, gone = QPointer<QWidget>(old)] {
            if (QApplication::focusWidget() || !isActiveWindow() || frontModal() || (gone && gone->isVisible()))
                return;
            if (m_model.layout().surface() == Surface::editor)
                m_model.layout().requestEditorFocus();
            else if (m_canvas)
                m_canvas->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void ProjectWindowView::keepFocusInFront(QWidget* now)
{
    if (m_trapping || !now || now->window() != window() || !isAncestorOf(now))
        return;
    QWidget* modal = frontModal();
    if (!modal)
        m_focusInside = now;
    // Only a sheet holds the window: what the palette's command opens behind it as it closes
    // (a file picker on the board) takes the keys.
    if (!modal || modal == layer(Layer::palette) || modal == now || modal->isAncestorOf(now) || !modal->isVisible())
        return;
    m_trapping = true;
    focusInto(modal);
    m_trapping = false;
}

ProjectWindowView::Entrance ProjectWindowView::entrance(Layer which)
{
    switch (which) {
    case Layer::leftPanel: return Entrance::fromLeading;
    case Layer::rightPanel: return Entrance::fromTrailing;
    case Layer::updateBand: return Entrance::fromTop;
    case Layer::terminalPanel: return Entrance::terminal;
    case Layer::centerBand:
    case Layer::activityEdge:
    case Layer::palette:
    case Layer::fileDropBadge:
    case Layer::notice: return Entrance::fade;
    case Layer::settingsSheet:
    case Layer::exportSheet:
    case Layer::historySheet: return Entrance::sheet;
    default: return Entrance::none;
    }
}

Curve ProjectWindowView::windowSpring() const
{
    return m_animated && !m_jump && isVisible() ? Motion::panel() : Curve::immediate();
}

QRectF ProjectWindowView::terminalFrame(const WindowGeometry::Inputs& in) const
{
    const double W = width(), H = height();
    const WindowGeometry::TerminalPanel place = WindowGeometry::terminalPanel(in);
    const double card = 2 * BottomPanel::margin;
    QRectF frame;
    switch (place.edge) {
    case TerminalsModel::Dock::bottom:
        frame = QRectF(place.leadingMargin, H - in.terminalHeight - card, W - place.leadingMargin - place.trailingMargin,
                       in.terminalHeight + card);
        break;
    case TerminalsModel::Dock::left: frame = QRectF(place.leadingMargin, 0, in.terminalWidth + card, H); break;
    case TerminalsModel::Dock::right:
        frame = QRectF(W - place.trailingMargin - in.terminalWidth - card, 0, in.terminalWidth + card, H);
        break;
    }
    return frame.translated(place.offset.x, place.offset.y);
}

QRectF ProjectWindowView::offstage(Entrance entrance, const QRectF& frame) const
{
    switch (entrance) {
    case Entrance::fromLeading: return frame.translated(-frame.right(), 0);
    case Entrance::fromTrailing: return frame.translated(width() - frame.left(), 0);
    case Entrance::fromTop: return frame.translated(0, -frame.bottom());
    case Entrance::terminal: {
        WindowGeometry::Inputs hidden = geometryInputs();
        hidden.terminalShown = false;
        return terminalFrame(hidden);
    }
    default: return frame;
    }
}

void ProjectWindowView::move(Layer which, const QRectF& target, double opacity, const Curve& curve,
                             std::optional<Curve> frameCurve)
{
    QWidget* widget = layer(which);
    if (!widget)
        return;
    std::unique_ptr<LayerMotion>& motion = m_motions[int(which)];
    const Entrance how = entrance(which);
    if (!motion)
        motion = std::make_unique<LayerMotion>([this] { frameTick(); });
    if (std::exchange(m_entering[int(which)], false) && how != Entrance::none && curve.duration() > 0)
        motion->startFrom(offstage(how, target), 0);
    motion->setFrame(target, frameCurve.value_or(curve));
    motion->setOpacity(opacity, curve);
    if (how == Entrance::sheet) {
        widget->setGeometry(target.toRect());
        static_cast<SheetHost*>(widget)->setPresence(motion->opacity());
    } else {
        motion->apply(widget);
    }
}

void ProjectWindowView::retire(Layer which)
{
    QPointer<QWidget>& slot = m_layers[int(which)];
    QWidget* widget = slot;
    slot = nullptr;
    m_entering[int(which)] = false;
    std::unique_ptr<LayerMotion> motion = std::move(m_motions[int(which)]);
    if (!widget)
        return;
    // A modal layer that goes with the keys gives them back first: hidden with them, it
    // would pass them on to whatever comes next. What it opened on its way out keeps them.
    QWidget* focus = QApplication::focusWidget();
    if (isModal(which) && (!focus || focus == widget || widget->isAncestorOf(focus)))
        returnFocus(which);
    const Entrance how = entrance(which);
    const Curve curve = windowSpring();
    if (how == Entrance::none || !motion || curve.duration() <= 0 || !widget->isVisible()) {
        // Layers that end themselves (a click, a key, a timer) go later: they may still be on the stack.
        if (endsItself(which)) {
            widget->hide();
            widget->deleteLater();
        } else {
            delete widget;
        }
        return;
    }
    // Leaves with the spring, drawn but out of use; deleted when it has come to rest.
    if (auto* panel = dynamic_cast<FloatingPanel*>(widget))
        panel->retire();
    if (auto* terminal = dynamic_cast<BottomPanel*>(widget))
        terminal->retire();
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == widget || widget->isAncestorOf(focus)))
        focus->clearFocus();
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleHidden(widget);
    motion->setFrame(offstage(how, motion->targetFrame()), curve);
    motion->setOpacity(0, curve);
    m_leaving.push_back({widget, how, std::move(motion)});
}

void ProjectWindowView::frameTick()
{
    if (m_placing)
        return;
    placeLayers();
}

void ProjectWindowView::placeEditor()
{
    if (!m_editor)
        return;
    const EdgeInsets margins = WindowGeometry::editorMargins(geometryInputs());
    m_editor->setGeometry(rounded(margins.leading, margins.top, m_centre->width() - margins.leading - margins.trailing,
                                  m_centre->height() - margins.top - margins.bottom));
    const bool onBoard = m_model.layout().surface() == Surface::board;
    const bool editorFading = m_editorPresence.isRunning();
    m_editor->setVisible(!onBoard || editorFading);
    applyWidgetOpacity(m_editor, editorFading || !onBoard ? m_editorPresence.value() : 1);
}

void ProjectWindowView::placeLayers()
{
    m_placing = true;
    const double W = width(), H = height();
    const WindowGeometry::Inputs in = geometryInputs();
    const PanelLayout& layout = in.layout;
    const Curve spring = windowSpring();
    const Curve now = Curve::immediate();

    // The centre follows the work area with the spring (an opening panel or terminal
    // narrows it as it arrives).
    const WindowGeometry::WorkArea work = WindowGeometry::workArea(in);
    m_centreMotion->setFrame(QRectF(work.x, 0, std::max(0.0, work.width), std::max(0.0, work.height)), spring);
    m_centreMotion->apply(m_centre);
    // On the board surface the editor fades out, then rests hidden; it is never re-created.
    m_editorPresence.animateTo(m_model.layout().surface() == Surface::board ? 0 : 1, spring);
    placeEditor();
    if (m_canvas && m_canvasMotion) {
        const QRectF frame(m_centre->rect());
        if (std::exchange(m_canvasEntering, false) && spring.duration() > 0)
            m_canvasMotion->startFrom(frame, 0);
        m_canvasMotion->setFrame(frame, now);
        m_canvasMotion->setOpacity(1, spring);
        m_canvasMotion->apply(m_canvas);
    }

    if (CenterBand* band = centerBand()) {
        // The band places itself; only its coming and going fades.
        band->place(W);
        move(Layer::centerBand, QRectF(band->geometry()), 1, spring, now);
    }
    const double zoneTop = WindowGeometry::edgeZoneTopClearance;
    if (QWidget* zone = layer(Layer::leftHotZone))
        zone->setGeometry(rounded(0, zoneTop, EdgeHotZone::width, H - zoneTop));
    if (QWidget* zone = layer(Layer::rightHotZone))
        zone->setGeometry(rounded(W - EdgeHotZone::width, zoneTop, EdgeHotZone::width, H - zoneTop));
    if (QWidget* edge = layer(Layer::activityEdge)) {
        const double w = hintOr(edge, {6, 0}).width();
        move(Layer::activityEdge, QRectF(W - w, 0, w, H), 1, spring);
    }

    if (BottomPanel* terminal = terminalPanel()) {
        const WindowGeometry::TerminalPanel place = WindowGeometry::terminalPanel(in);
        move(Layer::terminalPanel, terminalFrame(in), place.opacity, spring);
        terminal->setAttribute(Qt::WA_TransparentForMouseEvents, !place.takesInput);
        setAccessibleHidden(terminal, !place.takesInput);
        terminal->relayout();
    }

    if (layer(Layer::leftPanel))
        move(Layer::leftPanel, QRectF(0, 0, layout.leftWidth + 2 * FloatingPanel::margin, H), 1, spring);
    if (layer(Layer::rightPanel)) {
        const double w = layout.rightWidth + 2 * FloatingPanel::margin;
        move(Layer::rightPanel, QRectF(W - w, 0, w, H), 1, spring);
    }
    if (layer(Layer::leftToggle)) {
        // Only full screen moves it, with the full-screen ease-out.
        const Point at = WindowGeometry::leftToggleOffset(m_model.layout().isFullScreen());
        move(Layer::leftToggle, QRectF(at.x, at.y, 28, 28), 1,
             m_animated && isVisible() ? Curve::easeOut(0.2) : now);
    }
    if (QWidget* toggle = layer(Layer::rightToggle)) {
        const Point at = WindowGeometry::rightToggleOffset(W);
        toggle->setGeometry(rounded(at.x, at.y, 28, 28));
    }
    for (const Layer full : {Layer::slideShow, Layer::morphGhost})
        if (QWidget* widget = layer(full))
            widget->setGeometry(rect());
    if (layer(Layer::palette))
        move(Layer::palette, rect(), 1, spring);
    if (QWidget* badge = layer(Layer::fileDropBadge)) {
        const BoardModel* boardModel = m_model.boards().boardModel();
        if (boardModel && boardModel->fileDropHover()) {
            // Follows the pointer at once; only its coming and going fades.
            const Point at = WindowGeometry::fileDropBadgeOffset(boardModel->fileDropHover()->point);
            const QSize size = hintOr(badge, {0, 0});
            move(Layer::fileDropBadge, QRectF(at.x, at.y, size.width(), size.height()), 1, spring, now);
        }
    }
    if (QWidget* band = layer(Layer::updateBand)) {
        // Centred between the open panels, at most 560 wide with 16 points either side.
        const EdgeInsets insets = WindowGeometry::contentInsets(in);
        const double row = W - insets.leading - insets.trailing;
        const double w = std::min(560.0, std::max(0.0, row - 32));
        const double h = hintOr(band, {0, 44}).height();
        move(Layer::updateBand, QRectF(insets.leading + (row - w) / 2, WindowGeometry::updateBandTop, w, h), 1, spring);
    }
    for (const Layer sheet : {Layer::settingsSheet, Layer::exportSheet, Layer::historySheet})
        if (layer(sheet))
            move(sheet, rect(), 1, spring);
    if (QWidget* notice = layer(Layer::notice)) {
        constexpr double spacing = 12;
        // The load failure stands in the default margin and does not fade; the others 72 up.
        const bool failure = notice->objectName() == QStringLiteral("loadFailureBand");
        const double w = std::min(560.0, std::max(0.0, W - 2 * spacing));
        const double h = notice->heightForWidth(int(w)) > 0 ? notice->heightForWidth(int(w))
                                                             : hintOr(notice, {0, 44}).height();
        if (failure)
            m_entering[int(Layer::notice)] = false;
        move(Layer::notice, QRectF((W - w) / 2, H - (failure ? spacing : 72) - h, w, h), 1, failure ? now : spring);
    }

    // Layers on their way out, until they come to rest.
    for (auto it = m_leaving.begin(); it != m_leaving.end();) {
        if (!it->widget || !it->motion->isRunning()) {
            if (it->widget) {
                it->widget->hide();
                it->widget->deleteLater();
            }
            it = m_leaving.erase(it);
            continue;
        }
        if (it->entrance == Entrance::sheet)
            static_cast<SheetHost*>(it->widget.data())->setPresence(it->motion->opacity());
        else
            it->motion->apply(it->widget);
        ++it;
    }
    m_placing = false;
}

void ProjectWindowView::raiseInOrder()
{
    // The palette and the sheets above the rest, the one opened last in front.
    const auto opensOver = [](Layer which) {
        return which == Layer::palette || which == Layer::settingsSheet || which == Layer::exportSheet ||
               which == Layer::historySheet;
    };
    QList<int> over;
    for (int i = 0; i < layerCount; ++i) {
        if (!m_layers[i])
            continue;
        if (opensOver(Layer(i)))
            over.append(i);
        else
            m_layers[i]->raise();
    }
    std::stable_sort(over.begin(), over.end(), [this](int a, int b) { return m_madeAt[a] < m_madeAt[b]; });
    for (const int i : over)
        m_layers[i]->raise();
}

void ProjectWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), presenting() ? QColor(Qt::black) : Theme::resolve(Shell::base(), this));
}

} // namespace wexly
