// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/CanvasInputTarget.h"

#include "models/board/CanvasInteraction.h"
#include "ui/canvas/BoardCanvasView.h"

namespace wexly {

// Passes the canvas's input to the interaction controller of whichever board the view shows at the
// moment of the call. Each forwarding method asks the view for the controller afresh and keeps no
// pointer, so a board change between two events needs no rewiring here. While there is no
// controller, the void calls do nothing, the yes/no calls answer false and the tool reads as
// select.
CanvasInputTarget::~CanvasInputTarget() = default;

// Both points come from the caller and are passed on unchanged; no conversion between screen and
// board coordinates happens here.
void InteractionInputTarget::mouseDown(Point screen, Point boardPoint, int clickCount, bool shift, bool option)
{
    if (CanvasInteraction* interaction = m_view.interaction())
        interaction->mouseDown(screen, boardPoint, clickCount, shift, option);
}

void InteractionInputTarget::mouseDragged(Point screen, Point boardPoint, bool shift)
{
    if (CanvasInteraction* interaction = m_view.interaction())
        interaction->mouseDragged(screen, boardPoint, shift);
}

void InteractionInputTarget::mouseUp(Point screen, Point boardPoint, bool shift)
{
    if (CanvasInteraction* interaction = m_view.interaction())
        interaction->mouseUp(screen, boardPoint, shift);
}

void InteractionInputTarget::hover(Point boardPoint)
{
    if (CanvasInteraction* interaction = m_view.interaction())
        interaction->hover(boardPoint);
}

void InteractionInputTarget::hoverEnded()
{
    if (CanvasInteraction* interaction = m_view.interaction())
        interaction->hoverEnded();
}

bool InteractionInputTarget::keyDown(const QString& characters)
{
    CanvasInteraction* interaction = m_view.interaction();
    // The null test must come first: it short-circuits the call, and the false it yields is the
    // same answer as a controller that did not take the key.
    return interaction && interaction->keyDown(characters);
}

bool InteractionInputTarget::enter()
{
    CanvasInteraction* interaction = m_view.interaction();
    return interaction && interaction->enter();
}

bool InteractionInputTarget::tab()
{
    CanvasInteraction* interaction = m_view.interaction();
    return interaction && interaction->tab();
}

bool InteractionInputTarget::escape()
{
    CanvasInteraction* interaction = m_view.interaction();
    return interaction && interaction->escape();
}

bool InteractionInputTarget::deleteSlideElement()
{
    CanvasInteraction* interaction = m_view.interaction();
    return interaction && interaction->deleteSlideElement();
}

bool InteractionInputTarget::pressStaysInEditor(Point boardPoint)
{
    CanvasInteraction* interaction = m_view.interaction();
    return interaction && interaction->pressStaysInEditor(boardPoint);
}

void InteractionInputTarget::setSpaceDown(bool down)
{
    if (CanvasInteraction* interaction = m_view.interaction())
        interaction->setSpaceDown(down);
}

void InteractionInputTarget::refreshCursor()
{
    if (CanvasInteraction* interaction = m_view.interaction())
        interaction->refreshCursor();
}

CanvasTool InteractionInputTarget::tool() const
{
    CanvasInteraction* interaction = m_view.interaction();
    // Callers get a usable tool even while no board is shown, so they need no null case of their
    // own.
    return interaction ? interaction->tool() : CanvasTool::select;
}

bool InteractionInputTarget::isEditing() const
{
    CanvasInteraction* interaction = m_view.interaction();
    // Either sign of editing is enough: with isEditing() false but an editingID() set, the answer
    // is still true.
    return interaction && (interaction->isEditing() || interaction->editingID());
}

} // namespace wexly
