// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"
#include "models/board/BoardModelHost.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/EditorFocus.h"
#include "models/board/NodeState.h"
#include "services/platform/Clock.h"

#include <QtCore/QPointer>
#include <QtGui/QWindow>

#include <memory>

namespace wexly {

namespace {

// How long a resigned editor waits before the focus is read: a click into a cell field or a
// second editor moves the focus in two steps.
constexpr int resignCheckMs = 150;
// The slack around the edited node within which a field still counts as over it.
constexpr double fieldSlack = 4;

} // namespace

Point CanvasInteraction::windowPoint(Point canvasPoint) const
{
    const Point origin = m_board.canvasFrameInWindow().origin;
    return {canvasPoint.x + origin.x, canvasPoint.y + origin.y};
}

bool CanvasInteraction::fieldEditorIsInside(Point centre, const QUuid& id) const
{
    const NodeState* state = m_board.state(id);
    if (!state)
        return false;
    const Rect frame = state->displayFrame().standardized();
    const CanvasViewport& viewport = m_board.viewport();
    const Point origin = windowPoint(viewport.toScreen(frame.origin));
    const Rect rect{Point{origin.x - fieldSlack, origin.y - fieldSlack},
                    Size{frame.size.width * viewport.scale + 2 * fieldSlack,
                         frame.size.height * viewport.scale + 2 * fieldSlack}};
    return rect.contains(centre);
}

bool CanvasInteraction::editorOwns(const QWindow* window, const QUuid& id) const
{
    if (m_editingID != id || !window || window != m_board.host().windowProvider() || !m_editorFocus)
        return false;
    const EditorFocus::Focus focus = m_editorFocus->focus(window);
    switch (focus.holder) {
    case EditorFocus::Holder::boardEditor: return true;
    case EditorFocus::Holder::fieldEditor: return focus.fieldCentre && fieldEditorIsInside(*focus.fieldCentre, id);
    default: return false;
    }
}

void CanvasInteraction::editorResigned(const QWindow* window)
{
    if (!m_editingID || !window || window != m_board.host().windowProvider())
        return;
    const QUuid id = *m_editingID;
    // The timers die with the controller, so a closed board drops its checks.
    std::erase_if(m_resignChecks, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    m_resignChecks.push_back(Clock::shared().startSingleShot(resignCheckMs, [this, id, window = QPointer<QWindow>(const_cast<QWindow*>(window))] {
        if (m_editingID != id || !window)
            return;
        const EditorFocus::Focus focus = m_editorFocus ? m_editorFocus->focus(window) : EditorFocus::Focus{};
        switch (focus.holder) {
        case EditorFocus::Holder::none:
        case EditorFocus::Holder::window:
        case EditorFocus::Holder::boardEditor: return;
        case EditorFocus::Holder::fieldEditor:
            if (focus.fieldCentre && fieldEditorIsInside(*focus.fieldCentre, id))
                return;
            break;
        case EditorFocus::Holder::other: break;
        }
        endEditing();
    }));
}

} // namespace wexly
