// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModel.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"

#include <QtCore/QPointer>

namespace wexly {

namespace {

constexpr double snapshotMargin = 32;

} // namespace

// Captures what the window is showing, so the board must be on screen and at rest: no shown board,
// another surface, a running interaction or an open edit all reply with the busy error.
void ProjectModel::renderBoardImage(const Rect& bounds, double scale, RenderReply reply)
{
    const BoardModel* shown = boards().boardModel();
    const CanvasInteraction* interaction = shown ? shown->interaction() : nullptr;
    if (!shown || layout().surface() != Surface::board || !interaction || !interaction->isIdle() ||
        interaction->isEditing())
        return reply(unexpected(message(BoardRenderError::busy)));
    // Tested after the busy conditions, so a busy board is reported as busy even when no capture
    // function is set.
    if (!m_boardCapture)
        return reply(unexpected(message(BoardExportError::noWindow)));
    m_boardCapture(bounds, scale, snapshotMargin, std::move(reply));
}

std::function<void(const QUuid&, const Rect&, double, RenderReply)> ProjectModel::agentRenderFunction()
{
    return [model = QPointer<ProjectModel>(this)](const QUuid& board, const Rect& bounds, double scale, RenderReply reply) {
        // The returned function may outlive the model, and then answers with an error.
        if (!model)
            return reply(unexpected(message(BoardExportError::noWindow)));
        const BoardModel* shown = model->boards().boardModel();
        // Another board on show gives the not-shown error; with no board at all the call goes on
        // and renderBoardImage replies busy.
        if (shown && shown->board().id != board)
            return reply(unexpected(message(BoardRenderError::notShown)));
        model->renderBoardImage(bounds, scale, std::move(reply));
    };
}

} // namespace wexly
