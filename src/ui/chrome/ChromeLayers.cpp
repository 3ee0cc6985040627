// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ChromeLayers.h"

#include "models/board/BoardModel.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/StageLayout.h"
#include "ui/chrome/ToolsBar.h"
#include "ui/chrome/ZoomChip.h"

#include <cmath>

namespace wexly {


// Puts the tools bar and the zoom chip on the canvas as its children and places them from the
// view's chrome geometry. Each constructor connects the signals, sizes the widget, syncs and only
// then shows it, so it first appears in its place. A width change syncs at once, model changes go
// through syncLater, and the tools bar also reports its width to the view before it is placed.
ToolsBarLayer::ToolsBarLayer(const CanvasContext& context) : CanvasLayer(context)
{
    m_bar = new ToolsBar(context.view.model(), context.board, &context.view);
    QObject::connect(m_bar, &ChromeBar::widthChanged, this, [this](int width) {
        m_context.view.setToolbarWidth(width);
        sync();
    });
    for (auto signal : {&BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged})
        QObject::connect(&context.board, signal, this, [this] { syncLater(); });
    m_bar->adjustSize();
    m_context.view.setToolbarWidth(m_bar->width());
    sync();
    m_bar->show();
}

// The canvas, as parent, may have deleted the bar already; the QPointer is then null and the
// delete does nothing.
ToolsBarLayer::~ToolsBarLayer() { delete m_bar.data(); }

ToolsBar* ToolsBarLayer::bar() const { return m_bar; }

void ToolsBarLayer::sync()
{
    syncDone();
    if (!m_bar)
        return;
    const QPointF centre = m_context.view.chrome().toolsBar;
    const QSize size = m_bar->sizeHint();
    // From centre to top left: a 301 × 36 bar centred at (400, 30) goes to (250, 12), 249.5 being
    // rounded up.
    const QPoint topLeft(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(centre.y() - size.height() / 2.0)));
    if (m_bar->pos() != topLeft)
        m_bar->move(topLeft);
}

ZoomChipLayer::ZoomChipLayer(const CanvasContext& context) : CanvasLayer(context)
{
    m_chip = new ZoomChip(context.board, &context.view);
    QObject::connect(m_chip, &ChromeBar::widthChanged, this, [this] { sync(); });
    // A new percentage may change the chip's width (the chip hears of it first).
    for (auto signal : {&BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged, &BoardModel::viewportChanged})
        QObject::connect(&context.board, signal, this, [this] { syncLater(); });
    m_chip->adjustSize();
    sync();
    m_chip->show();
}

ZoomChipLayer::~ZoomChipLayer() { delete m_chip.data(); }

ZoomChip* ZoomChipLayer::chip() const { return m_chip; }

void ZoomChipLayer::sync()
{
    syncDone();
    if (!m_chip)
        return;
    const QPointF corner = m_context.view.chrome().zoomChipCorner;
    const QSize size = m_chip->sizeHint();
    // The corner is the chip's bottom right, so a wider chip grows to the left: 90 × 36 at (800,
    // 600) starts at (710, 564).
    const QPoint topLeft(int(std::lround(corner.x() - size.width())), int(std::lround(corner.y() - size.height())));
    m_chip->setGeometry(QRect(topLeft, size));
}

} // namespace wexly
