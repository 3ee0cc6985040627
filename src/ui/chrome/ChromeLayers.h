// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas slots that hold the chrome's widgets: each layer makes its widget as a child of
// the canvas while the slot holds it, and keeps it where the stage places it.

#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QPointer>

class QWidget;

namespace wexly {

class ToolsBar;
class ZoomChip;

class ToolsBarLayer final : public CanvasLayer {
public:
    explicit ToolsBarLayer(const CanvasContext& context);
    ~ToolsBarLayer() override;
    void paint(QPainter&) override {}
    void sync() override;
    ToolsBar* bar() const;

private:
    QPointer<ToolsBar> m_bar;
};

class ZoomChipLayer final : public CanvasLayer {
public:
    explicit ZoomChipLayer(const CanvasContext& context);
    ~ZoomChipLayer() override;
    void paint(QPainter&) override {}
    void sync() override;
    ZoomChip* chip() const;

private:
    QPointer<ZoomChip> m_chip;
};

} // namespace wexly
