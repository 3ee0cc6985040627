// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectWindowView.h"

#include "BottomPanel.h"
#include "CenterBand.h"
#include "ChromeControls.h"
#include "FileDropBadge.h"
#include "FloatingPanel.h"
#include "board/BoardModel.h"
#include "design/Theme.h"
#include "palette/CommandPaletteView.h"
#include "platform/AppUpdater.h"
#include "project/ProjectModel.h"
#include "terminals/TerminalsModel.h"

#include <QtGui/QPainter>

#include <cmath>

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
      m_parts(parts ? std::move(parts) : std::make_shared<ProjectWindowParts>())
{
    setObjectName(QStringLiteral("projectWindowView"));
    markShell(this);
    m_parts->attach(model);
    m_centre = new QWidget(this);
    m_centre->setObjectName(QStringLiteral("centre"));
    m_layers[int(Layer::centre)] = m_centre;
    // The editor stays for the window's life; a surface switch only hides it.
    m_editor = m_parts->make(Piece::editor, m_centre);

    const auto refreshing = [this] { refresh(); };
    connect(&model, &ProjectModel::layoutsChanged, this, [this] { react(Event::layoutChanged); });
    connect(&model, &ProjectModel::surfaceChanged, this, [this] { react(Event::surfaceChanged); });
    connect(&model, &ProjectModel::boardModelChanged, this, [this] {
        watchBoard();
        refresh();
    });
    for (auto signal : {&ProjectModel::peekingChanged, &ProjectModel::isFullScreenChanged,
                        &ProjectModel::paletteModeChanged, &ProjectModel::morphChanged, &ProjectModel::boardsChanged,
                        &ProjectModel::loadFinished, &ProjectModel::projectSettingsOpenChanged})
        connect(&model, signal, this, refreshing);
    AppUpdater& updater = AppUpdater::shared();
    connect(&updater, &AppUpdater::pendingChanged, this, refreshing);
    connect(&updater, &AppUpdater::bandDismissedChanged, this, refreshing);
    TerminalsModel& terminals = model.terminals();
    connect(&terminals, &TerminalsModel::dockChanged, this, [this] { react(Event::dockChanged); });
    connect(&terminals, &TerminalsModel::placementChanged, this, [this] { react(Event::placementChanged); });
    connect(&terminals, &TerminalsModel::isOpenChanged, this, [this] { react(Event::terminalOpenChanged); });
    connect(&terminals, &TerminalsModel::widthChanged, this, refreshing);
    connect(&terminals, &TerminalsModel::heightChanged, this, refreshing);
    watchBoard();
    refresh();
}

ProjectWindowView::~ProjectWindowView()
{
    // Children first, while the model's exclusions are still reachable through them.
    for (QPointer<QWidget>& layer : m_layers)
        delete layer.data();
}

void ProjectWindowView::watchBoard()
{
    for (QMetaObject::Connection& connection : m_boardConnections)
        disconnect(connection);
    BoardModel* board = m_model.boardModel();
    if (!board)
        return;
    m_boardConnections[0] = connect(board, &BoardModel::fileDropHoverChanged, this, [this] { refresh(); });
    m_boardConnections[1] = connect(board, &BoardModel::boardChanged, this, [this] { refresh(); });
    m_boardConnections[2] = connect(board, &BoardModel::selectionChanged, this, [this] { refresh(); });
    m_boardConnections[3] = connect(board, &BoardModel::sinceLastVisitShownChanged, this, [this] { refresh(); });
}

bool ProjectWindowView::presenting() const { return m_model.presentationActive(); }

Size ProjectWindowView::size2() const { return {double(width()), double(height())}; }

WindowGeometry::Inputs ProjectWindowView::geometryInputs() const
{
    return WindowGeometry::inputs(size2(), m_model.layout(), m_model.terminalShown(), m_model.terminals());
}

void ProjectWindowView::react(Event event)
{
    // Before the first appearance nothing is recomputed: the appearance does both.
    if (m_appeared) {
        for (const WindowGeometry::Action action : WindowGeometry::reactions(event)) {
            if (action == WindowGeometry::Action::resolveTerminal)
                WindowGeometry::resolveTerminal(m_model.terminals(), size2(), m_model.layout());
            else if (BoardModel* board = m_model.boardModel())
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
    if (BoardModel* board = m_model.boardModel())
        board->setContentInsets(WindowGeometry::contentInsets(geometryInputs()));
    WindowGeometry::resolveTerminal(m_model.terminals(), size2(), m_model.layout());
    refresh();
}

void ProjectWindowView::resizeEvent(QResizeEvent*)
{
    if (m_appeared)
        WindowGeometry::resolveTerminal(m_model.terminals(), size2(), m_model.layout());
    placeLayers();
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

BottomPanel* ProjectWindowView::terminalPanel() const { return static_cast<BottomPanel*>(layer(Layer::terminalPanel)); }

QList<ProjectWindowView::Layer> ProjectWindowView::presentLayers() const
{
    QList<Layer> out;
    for (int i = 0; i <= int(Layer::settingsSheet); ++i)
        if (m_layers[i])
            out.append(Layer(i));
    return out;
}

void ProjectWindowView::setNotice(QWidget* notice)
{
    QWidget* old = m_layers[int(Layer::notice)];
    if (old == notice)
        return;
    delete old;
    m_layers[int(Layer::notice)] = notice;
    if (notice) {
        notice->setParent(this);
        notice->show();
    }
    placeLayers();
    raiseInOrder();
}

void ProjectWindowView::morphDone(const QUuid& id)
{
    if (m_model.morph() && m_model.morph()->id == id)
        m_model.setMorph(std::nullopt);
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
    const bool board = m_model.surface() == Surface::board;
    const PanelLayout layout = m_model.layout();
    const std::optional<PanelSide> peeking = m_model.peeking();

    // A layer is made when its condition turns true and deleted when it turns false. Layers
    // that end themselves (a click, a key, a timer) go later: they may still be on the stack.
    const auto keep = [this](Layer which, bool shown, const std::function<QWidget*()>& make) -> QWidget* {
        QPointer<QWidget>& slot = m_layers[int(which)];
        if (!shown) {
            if (slot && endsItself(which)) {
                slot->hide();
                slot->deleteLater();
            } else {
                delete slot.data();
            }
            slot = nullptr;
        } else if (!slot) {
            slot = make();
            slot->show();
        }
        return slot;
    };

    // Centre: the editor always, the canvas only on the board surface.
    m_editor->setVisible(!board);
    m_editor->setAttribute(Qt::WA_TransparentForMouseEvents, board);
    if (board && !m_canvas) {
        m_canvas = m_parts->make(Piece::canvas, m_centre);
        m_canvas->show();
    } else if (!board && m_canvas) {
        delete m_canvas.data();
    }

    if (auto* band = static_cast<CenterBand*>(keep(Layer::centerBand, board && !presenting, [this] {
            return new CenterBand(m_model, *m_parts, this);
        })))
        band->refresh();
    keep(Layer::leftHotZone, !layout.leftOpen && !presenting,
         [this] { return new EdgeHotZone(PanelSide::left, m_model, this); });
    keep(Layer::rightHotZone, !layout.rightOpen && !presenting,
         [this] { return new EdgeHotZone(PanelSide::right, m_model, this); });

    const SessionActivity activity = sessionActivity(m_parts->sessionStates());
    const bool edge = !layout.rightOpen && !presenting && activity.busy;
    if (edge && m_layers[int(Layer::activityEdge)] && m_edgeWaiting != activity.waiting)
        keep(Layer::activityEdge, false, {});
    keep(Layer::activityEdge, edge, [this, &activity] {
        m_edgeWaiting = activity.waiting;
        QWidget* widget = m_parts->make(Piece::activityEdge, this, activity.waiting);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        return widget;
    });

    keep(Layer::terminalPanel, m_model.terminals().isOpen() || m_parts->terminalTabCount() > 0, [this] {
        return new BottomPanel(m_model, m_parts->make(Piece::terminalPanel, nullptr), this);
    });

    keep(Layer::leftPanel, (layout.leftOpen || peeking == PanelSide::left) && !presenting, [this] {
        return new FloatingPanel(PanelSide::left, m_model, m_parts->make(Piece::navigator, nullptr), this);
    });
    keep(Layer::rightPanel, (layout.rightOpen || peeking == PanelSide::right) && !presenting, [this] {
        return new FloatingPanel(PanelSide::right, m_model, m_parts->make(Piece::sessionsPanel, nullptr), this);
    });
    for (const PanelSide side : {PanelSide::left, PanelSide::right}) {
        auto* toggle = static_cast<PanelToggle*>(
            keep(side == PanelSide::left ? Layer::leftToggle : Layer::rightToggle, !presenting,
                 [this, side] { return new PanelToggle(side, m_model, *m_parts, this); }));
        if (toggle)
            toggle->refresh();
    }
    keep(Layer::slideShow, presenting, [this] { return m_parts->make(Piece::slideShow, this); });
    // Each opening makes a new palette, so it starts empty; a mode switch keeps it.
    QWidget* palette =
        keep(Layer::palette, m_model.paletteMode().has_value(), [this] { return m_parts->make(Piece::palette, this); });
    if (auto* view = qobject_cast<CommandPaletteView*>(palette); view && view->mode() != *m_model.paletteMode())
        view->setMode(*m_model.paletteMode());

    // A new morph makes a new ghost.
    const std::optional<ProjectModel::Morph>& morph = m_model.morph();
    if (morph && m_morphID != morph->id)
        keep(Layer::morphGhost, false, {});
    keep(Layer::morphGhost, morph.has_value(), [this, &morph] {
        m_morphID = morph->id;
        QWidget* ghost = m_parts->make(Piece::morphGhost, this);
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        return ghost;
    });
    if (!morph)
        m_morphID.reset();

    const BoardModel* boardModel = m_model.boardModel();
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
    keep(Layer::updateBand, m_parts->updatePending() && !presenting && !catchUpCovers,
         [this] { return m_parts->make(Piece::updateBand, this); });
    keep(Layer::settingsSheet, m_model.projectSettingsOpen(),
         [this] { return m_parts->make(Piece::settingsSheet, this); });
}

bool ProjectWindowView::endsItself(Layer which)
{
    switch (which) {
    case Layer::palette:
    case Layer::morphGhost:
    case Layer::updateBand:
    case Layer::settingsSheet: return true;
    default: return false;
    }
}

void ProjectWindowView::placeLayers()
{
    const double W = width(), H = height();
    const WindowGeometry::Inputs in = geometryInputs();
    const PanelLayout& layout = in.layout;

    const WindowGeometry::WorkArea work = WindowGeometry::workArea(in);
    m_centre->setGeometry(rounded(work.x, 0, work.width, work.height));
    const EdgeInsets margins = WindowGeometry::editorMargins(in);
    m_editor->setGeometry(rounded(margins.leading, margins.top, work.width - margins.leading - margins.trailing,
                                  work.height - margins.top - margins.bottom));
    if (m_canvas)
        m_canvas->setGeometry(m_centre->rect());

    if (CenterBand* band = centerBand())
        band->place(W);
    const double zoneTop = WindowGeometry::edgeZoneTopClearance;
    if (QWidget* zone = layer(Layer::leftHotZone))
        zone->setGeometry(rounded(0, zoneTop, EdgeHotZone::width, H - zoneTop));
    if (QWidget* zone = layer(Layer::rightHotZone))
        zone->setGeometry(rounded(W - EdgeHotZone::width, zoneTop, EdgeHotZone::width, H - zoneTop));
    if (QWidget* edge = layer(Layer::activityEdge)) {
        const double w = hintOr(edge, {6, 0}).width();
        edge->setGeometry(rounded(W - w, 0, w, H));
    }

    if (BottomPanel* terminal = terminalPanel()) {
        const WindowGeometry::TerminalPanel place = WindowGeometry::terminalPanel(in);
        const double card = 2 * BottomPanel::margin;
        QRectF frame;
        switch (place.edge) {
        case TerminalsModel::Dock::bottom:
            frame = QRectF(place.leadingMargin, H - in.terminalHeight - card,
                           W - place.leadingMargin - place.trailingMargin, in.terminalHeight + card);
            break;
        case TerminalsModel::Dock::left:
            frame = QRectF(place.leadingMargin, 0, in.terminalWidth + card, H);
            break;
        case TerminalsModel::Dock::right:
            frame = QRectF(W - place.trailingMargin - in.terminalWidth - card, 0, in.terminalWidth + card, H);
            break;
        }
        frame.translate(place.offset.x, place.offset.y);
        terminal->setGeometry(rounded(frame.x(), frame.y(), frame.width(), frame.height()));
        terminal->setAttribute(Qt::WA_TransparentForMouseEvents, !place.takesInput);
        terminal->relayout();
    }

    if (QWidget* left = layer(Layer::leftPanel))
        left->setGeometry(rounded(0, 0, layout.leftWidth + 2 * FloatingPanel::margin, H));
    if (QWidget* right = layer(Layer::rightPanel)) {
        const double w = layout.rightWidth + 2 * FloatingPanel::margin;
        right->setGeometry(rounded(W - w, 0, w, H));
    }
    if (QWidget* toggle = layer(Layer::leftToggle)) {
        const Point at = WindowGeometry::leftToggleOffset(m_model.isFullScreen());
        toggle->setGeometry(rounded(at.x, at.y, 28, 28));
    }
    if (QWidget* toggle = layer(Layer::rightToggle)) {
        const Point at = WindowGeometry::rightToggleOffset(W);
        toggle->setGeometry(rounded(at.x, at.y, 28, 28));
    }
    for (const Layer full : {Layer::slideShow, Layer::palette, Layer::morphGhost})
        if (QWidget* widget = layer(full))
            widget->setGeometry(rect());
    if (QWidget* badge = layer(Layer::fileDropBadge)) {
        const BoardModel* boardModel = m_model.boardModel();
        if (boardModel && boardModel->fileDropHover()) {
            const Point at = WindowGeometry::fileDropBadgeOffset(boardModel->fileDropHover()->point);
            const QSize size = hintOr(badge, {0, 0});
            badge->setGeometry(rounded(at.x, at.y, size.width(), size.height()));
        }
    }
    if (QWidget* band = layer(Layer::updateBand)) {
        // Centred between the open panels, at most 560 wide with 16 points either side.
        const EdgeInsets insets = WindowGeometry::contentInsets(in);
        const double row = W - insets.leading - insets.trailing;
        const double w = std::min(560.0, std::max(0.0, row - 32));
        const double h = hintOr(band, {0, 44}).height();
        band->setGeometry(rounded(insets.leading + (row - w) / 2, WindowGeometry::updateBandTop, w, h));
    }
    if (QWidget* sheet = layer(Layer::settingsSheet)) {
        // Hangs from the top, centred.
        const QSize size = hintOr(sheet, {520, 400}).expandedTo(sheet->minimumSize()).boundedTo(sheet->maximumSize());
        const double w = std::min<double>(size.width(), W), h = std::min<double>(size.height(), H);
        sheet->setGeometry(rounded((W - w) / 2, 0, w, h));
    }
    if (QWidget* notice = layer(Layer::notice)) {
        constexpr double spacing = 12;
        const double w = std::min(560.0, std::max(0.0, W - 2 * spacing));
        const double h = notice->heightForWidth(int(w)) > 0 ? notice->heightForWidth(int(w))
                                                             : hintOr(notice, {0, 44}).height();
        notice->setGeometry(rounded((W - w) / 2, H - spacing - h, w, h));
    }
}

void ProjectWindowView::raiseInOrder()
{
    for (const QPointer<QWidget>& layer : m_layers)
        if (layer)
            layer->raise();
}

void ProjectWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), presenting() ? QColor(Qt::black) : Theme::resolve(Shell::base(), this));
}

} // namespace wexly
