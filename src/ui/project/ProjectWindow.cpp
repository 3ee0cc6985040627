// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectWindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace wexly {

ProjectWindow::ProjectWindow(const QString& rootPath, QWidget* parent)
    : QMainWindow(parent), m_rootPath(QDir::cleanPath(QFileInfo(rootPath).absoluteFilePath()))
{
    setWindowTitle(projectName(m_rootPath));
    resize(1280, 800);

    // The board area; the canvas takes its place.
    auto* board = new QWidget(this);
    board->setObjectName(QStringLiteral("boardArea"));
    board->setAutoFillBackground(true);
    QPalette palette = board->palette();
    palette.setColor(QPalette::Window, QColor(0xf7, 0xf7, 0xf5));
    board->setPalette(palette);
    setCentralWidget(board);
}

QString ProjectWindow::projectName(const QString& rootPath)
{
    QString path = rootPath;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return QFileInfo(path).fileName();
}

} // namespace wexly
