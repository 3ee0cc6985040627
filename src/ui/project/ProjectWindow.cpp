// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ProjectWindow.h"

#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/EditorTabs.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelEditorNotices.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/NoticeBand.h"
#include "ui/editor/UnsavedPrompt.h"
#include "ui/home/RelativeDate.h"
#include "ui/intro/IntroHost.h"
#include "ui/project/ProjectWindowView.h"
#include "ui/project/WindowChrome.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPalette>
#include <QtGui/QShowEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

namespace wexly {

// A running tour ends while the window's views still stand: closing the window hides them
// first, and the canvas would remake its layers in a window being destroyed.
ProjectWindow::ProjectWindow(ProjectModel& model, std::shared_ptr<ProjectWindowParts> parts, QWidget* parent)
    : QMainWindow(parent), m_model(model),
      m_rootPath(QDir::cleanPath(QFileInfo(model.project().rootURL).absoluteFilePath()))
{
    setWindowTitle(projectName(m_rootPath));

    m_boardArea = new ProjectWindowView(m_model, std::move(parts), this);
    setCentralWidget(m_boardArea);
    IntroHost::install(m_boardArea);

    m_chrome = new WindowChrome(this);
    m_chrome->onWindow = [this](QWidget* window) { m_model.layout().window = window->windowHandle(); };
    m_chrome->onFullScreenChange = [this](bool fullScreen) { m_model.layout().setIsFullScreen(fullScreen); };

    connect(&m_model.boards(), &ProjectBoards::saveFailureAlert, this, &ProjectWindow::showSaveFailure);
    connect(&m_model.tabs(), &EditorTabs::saveFailureAlert, this, &ProjectWindow::showSaveFailure);
    UnsavedPrompt::install(m_model.tabs(), this);
    setBlameDateText([](double seconds) {
        return RelativeDate::format(Date::fromUnixSeconds(seconds), Clock::shared().now(), UIText::language());
    });
}

ProjectWindow::~ProjectWindow()
{
    // Deleted without a close (the application's end): the same, while the window is whole.
    leave(false);
}

void ProjectWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        leave(true);
}

// What runs in the window ends while its views are whole: the show, whose end puts the
// selection back for the views to follow, the tour, and the in-place edit, whose text goes
// into the board and to disk.
void ProjectWindow::leave(bool flush)
{
    if (m_left)
        return;
    m_left = true;
    m_model.presentation().end();
    if (BoardModel* board = m_model.boards().boardModel(); board && board->tour().phase() != TourPlayer::Phase::idle)
        board->tour().end(false);
    m_model.boards().commitOpenEdits(true);
    if (flush)
        m_model.boards().flushLocalState();
}

QString ProjectWindow::projectName(const QString& rootPath)
{
    QString path = rootPath;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return QFileInfo(path).fileName();
}

NoticeBand* ProjectWindow::failureBand() const
{
    auto* band = qobject_cast<NoticeBand*>(m_boardArea->layer(ProjectWindowView::Layer::notice));
    return band && band->objectName() == QStringLiteral("loadFailureBand") ? band : nullptr;
}

void ProjectWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        emit appeared();
    if (m_shown)
        return;
    m_shown = true;
    if (m_model.boards().loadState() == ProjectBoards::LoadState::loaded) {
        // The model outlived an earlier window of this project: nothing to wait for.
        QTimer::singleShot(0, this, &ProjectWindow::firstLoadFinished);
        return;
    }
    connect(&m_model.boards(), &ProjectBoards::loadFinished, this, &ProjectWindow::firstLoadFinished);
    m_model.boards().load();
}

void ProjectWindow::firstLoadFinished()
{
    if (m_loaded)
        return;
    m_loaded = true;
    disconnect(&m_model.boards(), &ProjectBoards::loadFinished, this, &ProjectWindow::firstLoadFinished);
    if (afterFirstLoad)
        afterFirstLoad(*this);
}

void ProjectWindow::showSaveFailure(const QString& message, const QString& informative)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, message, message, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("saveFailureAlert"));
    alert->setInformativeText(informative);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open(); // a sheet of this window; the app keeps running behind it
}

} // namespace wexly
