// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/OpenedBoard.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QWheelEvent>

namespace wexly::bench_support {

// Sets up a temporary project with in-memory preferences, which open() then loads, shows and
// paints. The constructor replaces the process-wide standard preferences and local store root and
// the destructor clears both, so keep one instance alive at a time. board(), view(), frame() and
// wheel() dereference what open() creates, so they need it to have run.
OpenedBoard::OpenedBoard(const std::optional<Board>& board)
{
    Preferences::setStandard(&m_preferences);
    ProjectLocalStore::useFreshRootOverride();
    m_settings = std::make_unique<AppSettings>(m_preferences);
    m_project.rootURL = QDir(m_folder.path()).canonicalPath();
    if (board)
        (void)ProjectStore::saveNow(*board, m_project);
}

OpenedBoard::~OpenedBoard()
{
    // The canvas is built on the model, so it goes first, and both go before the process-wide
    // settings are cleared.
    m_view.reset();
    m_model.reset();
    Preferences::setStandard(nullptr);
    ProjectLocalStore::setRootOverride(std::nullopt);
}

void OpenedBoard::open(Loading loading)
{
    m_model = std::make_unique<ProjectModel>(m_project, *m_settings);
    m_model->boards().load();
    while (m_model->boards().loadState() == ProjectBoards::LoadState::loading) {
        if (loading == Loading::asTheApp) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            // Lets the posted work finish first, so that the next call can deliver the events it
            // queued for this thread.
            m_model->store().waitForPosted();
            QCoreApplication::processEvents();
        }
    }
    if (loading == Loading::settled)
        m_model->store().waitForPosted();
    m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
    m_view->resize(width, height);
    m_view->show();
    QCoreApplication::processEvents();
    frame();
}

BoardModel& OpenedBoard::board() const { return *m_model->boards().boardModel(); }

BoardCanvasView& OpenedBoard::view() const { return *m_view; }

void OpenedBoard::frame()
{
    // Delivers pending layout requests only, not the whole queue; repaint() then paints before it
    // returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_view->repaint();
}

void OpenedBoard::wheel(QPointF at, QPoint pixelDelta, QPoint angleDelta)
{
    QWheelEvent event(at, m_view->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered synchronously, so the view has received it before a following frame().
    QCoreApplication::sendEvent(m_view.get(), &event);
}

} // namespace wexly::bench_support
