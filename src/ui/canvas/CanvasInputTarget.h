// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the canvas's input asks of the interaction controller. The canvas calls the
// controller only through this, so that tests can put a recording target in its place.

#include "domain/core/Geometry.h"
#include "models/board/CanvasTool.h"

#include <QtCore/QString>

namespace wexly {

class BoardCanvasView;

class CanvasInputTarget {
public:
    virtual ~CanvasInputTarget();

    virtual void mouseDown(Point screen, Point boardPoint, int clickCount, bool shift, bool option) = 0;
    virtual void mouseDragged(Point screen, Point boardPoint, bool shift) = 0;
    virtual void mouseUp(Point screen, Point boardPoint, bool shift) = 0;
    virtual void hover(Point boardPoint) = 0;
    virtual void hoverEnded() = 0;
    virtual bool keyDown(const QString& characters) = 0;
    virtual bool enter() = 0;
    virtual bool tab() = 0;
    virtual bool escape() = 0;
    virtual bool deleteSlideElement() = 0;
    virtual bool pressStaysInEditor(Point boardPoint) = 0;
    virtual void setSpaceDown(bool down) = 0;
    virtual void refreshCursor() = 0;
    virtual CanvasTool tool() const = 0;
    virtual bool isEditing() const = 0;
};

// The default: the interaction controller of the board the canvas shows now; nothing while
// no board is shown.
class InteractionInputTarget final : public CanvasInputTarget {
public:
    explicit InteractionInputTarget(BoardCanvasView& view) : m_view(view) {}

    void mouseDown(Point screen, Point boardPoint, int clickCount, bool shift, bool option) override;
    void mouseDragged(Point screen, Point boardPoint, bool shift) override;
    void mouseUp(Point screen, Point boardPoint, bool shift) override;
    void hover(Point boardPoint) override;
    void hoverEnded() override;
    bool keyDown(const QString& characters) override;
    bool enter() override;
    bool tab() override;
    bool escape() override;
    bool deleteSlideElement() override;
    bool pressStaysInEditor(Point boardPoint) override;
    void setSpaceDown(bool down) override;
    void refreshCursor() override;
    CanvasTool tool() const override;
    bool isEditing() const override;

private:
    BoardCanvasView& m_view;
};

} // namespace wexly
