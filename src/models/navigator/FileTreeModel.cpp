// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/navigator/FileTreeModel.h"

#include "services/project/FileTree.h"
#include "services/project/FileWatcher.h"

#include <QtCore/QFileInfo>

#include <vector>

namespace wexly {

FileTreeModel::FileTreeModel(QString root, QObject* parent) : QObject(parent), m_root(std::move(root))
{
    m_watcher = std::make_unique<FileWatcher>(m_root, [this](const QStringList& paths) { handleReport(paths); });
}

FileTreeModel::~FileTreeModel() = default;

void FileTreeModel::handleReport(const QStringList& paths)
{
    const QString gitPart = QStringLiteral("/.git/");
    const QString dataPart = QStringLiteral("/.tessary/");
    const QString boardsPart = QStringLiteral("/.tessary/boards/");
    bool git = false;
    QStringList boardFiles;
    QStringList outside;
    for (const QString& path : paths) {
        if (path.contains(gitPart))
            git = true;
        if (path.contains(boardsPart) && path.endsWith(QLatin1String(".json")))
            boardFiles.append(path);
        if (!path.contains(dataPart) && !path.contains(gitPart) && !path.endsWith(QLatin1String(".DS_Store")))
            outside.append(path);
    }
    if (git && onGitChange)
        onGitChange();
    if (!boardFiles.isEmpty() && onBoardFilesChange)
        onBoardFilesChange(boardFiles);
    if (!outside.isEmpty()) {
        for (const QString& path : outside)
            m_staleFolders.insert(QFileInfo(path).path());
        ++m_revision;
        emit revisionChanged();
        if (onExternalChange)
            onExternalChange(outside);
    }
}

QStringList FileTreeModel::allFiles(qsizetype limit) const
{
    if (limit <= 0)
        return {};
    // A list cut at a smaller limit cannot answer a larger one.
    const bool cut = m_files.paths.size() >= m_files.limit;
    if (m_files.revision == m_revision && (limit <= m_files.limit || !cut))
        return m_files.paths.mid(0, limit);
    QStringList paths;
    const qsizetype prefix = m_root.size() + 1;
    // Folders still to list, the next one last; a work list, so depth costs no stack.
    std::vector<QList<FileNode>> pending{FileTree::children(m_root)};
    std::vector<qsizetype> next{0};
    while (!pending.empty() && paths.size() < limit) {
        QList<FileNode>& level = pending.back();
        qsizetype& at = next.back();
        if (at >= level.size()) {
            pending.pop_back();
            next.pop_back();
            continue;
        }
        const FileNode node = level[at++];
        if (!node.isDirectory) {
            paths.append(node.url.mid(prefix));
        } else if (!QFileInfo(node.url).isSymLink()) {
            pending.push_back(FileTree::children(node.url));
            next.push_back(0);
        }
    }
    m_files = {m_revision, limit, paths};
    return paths;
}

void FileTreeModel::expand(const QString& folder)
{
    if (m_expanded.contains(folder))
        return;
    m_expanded.insert(folder);
    emit expandedChanged();
}

void FileTreeModel::setSelectedPath(const std::optional<QString>& value)
{
    if (m_selectedPath == value)
        return;
    m_selectedPath = value;
    emit selectedPathChanged();
}

void FileTreeModel::setBoardDragTarget(const std::optional<QString>& folder)
{
    if (m_boardDragTarget == folder)
        return;
    m_boardDragTarget = folder;
    emit boardDragTargetChanged();
}

} // namespace wexly
