// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/BoardCanvasView.h"

#include "board/BoardModel.h"
#include "board/CanvasInteraction.h"
#include "canvas/AgentCursorsLayer.h"
#include "canvas/BoardAccessibilityLayer.h"
#include "canvas/CanvasInput.h"
#include "canvas/EchoLayer.h"
#include "canvas/EdgesLayer.h"
#include "canvas/FrameFilesLayer.h"
#include "canvas/FrameGuidesLayer.h"
#include "canvas/FrameLabelsLayer.h"
#include "canvas/GitMarksLayer.h"
#include "canvas/GridLayer.h"
#include "canvas/IslandsLayer.h"
#include "canvas/NodesLayer.h"
#include "canvas/PreviewsLayer.h"
#include "canvas/RipplesLayer.h"
#include "project/ProjectModel.h"

#include <QtGui/QPainter>

namespace wexly {

namespace {

std::unique_ptr<CanvasLayer> makeLayer(BoardCanvasView::Slot slot, const CanvasContext& context)
{
    using Slot = BoardCanvasView::Slot;
    switch (slot) {
    case Slot::background: return std::make_unique<GridLayer>(context);
    case Slot::backdropNodes: return std::make_unique<NodesLayer>(context, NodesLayer::Kind::backdrop);
    case Slot::edges: return std::make_unique<EdgesLayer>(context);
    case Slot::frontNodes: return std::make_unique<NodesLayer>(context, NodesLayer::Kind::front);
    case Slot::liveNodes: return std::make_unique<NodesLayer>(context, NodesLayer::Kind::live);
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
    default: return nullptr;
    }
}

} // namespace

BoardCanvasView::BoardCanvasView(ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_input(std::make_unique<CanvasInput>(*this))
{
    setObjectName(QStringLiteral("canvas"));
    connect(&m_model, &ProjectModel::boardModelChanged, this, [this] {
        m_layers = {};
        refreshSlots();
    });
    refreshSlots();
}

BoardCanvasView::~BoardCanvasView()
{
    // Layers may hold child widgets and connections to the view; drop them first.
    m_layers = {};
}

BoardModel* BoardCanvasView::board() const
{
    return m_model.boardModel();
}

CanvasInteraction* BoardCanvasView::interaction() const
{
    BoardModel* shown = board();
    return shown ? shown->interaction() : nullptr;
}

void BoardCanvasView::setRenderScale(double value)
{
    if (m_renderScale == value)
        return;
    m_renderScale = value;
    emit renderScaleChanged();
    update();
}

void BoardCanvasView::setToolbarWidth(double value)
{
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
    if (!board())
        return present;
    for (int index = 0; index < slotCount; ++index) {
        if (m_layers[std::size_t(index)])
            present.append(Slot(index));
    }
    return present;
}

CanvasLayer* BoardCanvasView::layer(Slot slot) const
{
    return m_layers[std::size_t(slot)].get();
}

void BoardCanvasView::refreshSlots()
{
    BoardModel* shown = board();
    if (!shown) {
        m_layers = {};
        update();
        return;
    }
    const CanvasContext context{m_model, *shown, *this};
    for (int index = 0; index < slotCount; ++index) {
        std::unique_ptr<CanvasLayer>& held = m_layers[std::size_t(index)];
        if (!held)
            held = makeLayer(Slot(index), context);
    }
    update();
}

void BoardCanvasView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    for (const std::unique_ptr<CanvasLayer>& held : m_layers) {
        if (held) {
            painter.save();
            held->paint(painter);
            painter.restore();
        }
    }
}

} // namespace wexly
