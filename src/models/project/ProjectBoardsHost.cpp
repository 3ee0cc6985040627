// SPDX-License-Identifier: GPL-3.0-or-later
// The boards area as the host of the board models it shows: what each board asks of the
// window, the file tree, the editor and the subsystems still to come.
#include "models/project/ProjectBoards.h"

#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QWindow>

namespace wexly {

std::optional<Asks::Delivery> ProjectBoards::onDeliver(const BoardNode& ask, const QString& text)
{
    return m_seams.deliver(text, ask);
}

bool ProjectBoards::onRetract(const BoardNode& ask, const Asks::Delivery& delivery, const QString& text)
{
    return m_seams.retract(text, ask, delivery);
}

void ProjectBoards::onAskAI(const QUuid& thread) { m_seams.answerComment(thread); }

// Takes the same route as other references, so a card gets the beep for a missing file and the
// morph into the editor.
void ProjectBoards::onOpenFile(const QString& path) { openReference(path); }

QWindow* ProjectBoards::windowProvider() const { return m_layout.window.data(); }

std::optional<QString> ProjectBoards::treeDropFolder(Point windowPoint) const { return m_seams.treeFolder(windowPoint); }

QString ProjectBoards::treeDropName(const QString& folder) const
{
    const QString& root = m_project.rootURL;
    if (QDir::cleanPath(folder) == QDir::cleanPath(root))
        return QFileInfo(QDir::cleanPath(root)).fileName();
    // cleanPath removes a trailing slash, after which fileName() would be empty: "/p/docs/"
    // becomes "/p/docs" and gives "docs".
    return QFileInfo(QDir::cleanPath(folder)).fileName();
}

void ProjectBoards::treeDropHighlight(const std::optional<QString>& folder) { m_fileTree.setBoardDragTarget(folder); }

void ProjectBoards::treeDropSave(const QList<QUuid>& ids, const QString& folder)
{
    m_seams.saveBoardItems(ids, folder);
}

std::optional<QString> ProjectBoards::unsavedTextProvider(const QString& path) const
{
    const QHash<QString, QString>& buffers = m_tabs.buffers();
    const auto it = buffers.constFind(path);
    // A missing buffer and an empty one are different answers: nullopt says there is no buffer for
    // the path, while an empty string is text the person has cleared and must be taken as the
    // file's content.
    if (it == buffers.cend())
        return std::nullopt;
    return *it;
}

QHash<QString, QString> ProjectBoards::allUnsavedTextsProvider() const { return m_tabs.unsavedTextsByAbsolutePath(); }

std::optional<Expected<void, QString>> ProjectBoards::fileWriter(const FileChange& change)
{
    // The writer is optional. The outer nullopt says that no writer is set, which a caller can
    // tell from an Expected that holds an error: there the writer was called and reported a
    // failure.
    if (!aiFileWriter)
        return std::nullopt;
    return aiFileWriter(change);
}

} // namespace wexly
