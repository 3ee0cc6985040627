// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/navigator/FileTreeModel.h"

#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "services/platform/Trash.h"
#include "services/project/FileTree.h"
#include "services/project/FileWatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <vector>

namespace wexly {

// Keeps the state behind a project's file tree and tells views and owner callbacks when it
// changes. Watcher reports enter through handleReport and followMove, which sort paths into git,
// board and ordinary changes, drop stale listings and call the on... callbacks. Folder listings
// are read on demand into m_cache, and m_revision rises when listings are dropped, which also
// outdates the flat list kept by allFiles. The open folders are read from the preferences at
// construction and written back by expand and toggle. The setters at the end store a value and
// signal only when it differs.
FileTreeModel::FileTreeModel(QString root, QObject* parent)
    : FileTreeModel(std::move(root), Preferences::standard(), Trash::standard(), parent)
{
}

FileTreeModel::FileTreeModel(QString root, Preferences& defaults, Trash& trash, QObject* parent)
    : FileTreeModel(std::move(root), defaults, trash,
                    QCoreApplication::arguments().contains(QStringLiteral("--fresh-layout")), parent)
{
}

// The key is built from m_root because the parameter has already been moved from; this relies on
// m_root being declared before m_defaultsKey.
FileTreeModel::FileTreeModel(QString root, Preferences& defaults, Trash& trash, bool freshLayout, QObject* parent)
    : QObject(parent),
      m_root(std::move(root)),
      m_defaultsKey(QStringLiteral("tree.expanded.") + m_root),
      m_defaults(defaults),
      m_trash(trash)
{
    if (!freshLayout) {
        if (const std::optional<QStringList> stored = m_defaults.stringArray(m_defaultsKey))
            m_expanded = QSet<QString>(stored->begin(), stored->end());
    }
    m_watcher = std::make_unique<FileWatcher>(m_root, [this](const QStringList& paths) { handleReport(paths); });
    m_watcher->setOnMove([this](const QString& from, const QString& to) { followMove(from, to); });
}

void FileTreeModel::followMove(const QString& from, const QString& to)
{
    // Another program renamed an item: followed as a rename in the tree is.
    for (const QString& path : {from, to}) {
        // Both ends must lie below the root and outside the two data folders, so a move into or
        // out of the project stops here. The added slash keeps a sibling out: with root "/p",
        // "/p2/a" does not match.
        if (path.contains(QStringLiteral("/.git/")) || path.contains(QStringLiteral("/.tessary/")) ||
            !path.startsWith(m_root + u'/'))
            return;
    }
    // A hidden name renamed into place is a program's atomic save (ours too), not a move of
    // anything the tree shows.
    if (from.mid(from.lastIndexOf(u'/') + 1).startsWith(u'.'))
        return;
    // remove() tells whether the folder was open, so a closed folder or a plain file changes
    // nothing here.
    if (m_expanded.remove(from)) {
        m_expanded.insert(to);
        emit expandedChanged();
    }
    if (onMove)
        onMove(relative(from), relative(to));
}

// The flag is shared, so whoever holds a copy of the pointer can still read it after the model is
// gone.
FileTreeModel::~FileTreeModel() { m_closed->store(true); }

bool FileTreeModel::beingWritten(const QString& path) const { return m_watcher && m_watcher->beingWritten(path); }

bool FileTreeModel::awaitClosed(const QString& path, int ms) const
{
    // Without a watcher there is nothing to wait for, which counts as closed, in line with
    // beingWritten returning false.
    return !m_watcher || m_watcher->awaitClosed(path, ms);
}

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
        // With root "/p", "/p/src/a.cpp" lands here, "/p/.git/HEAD" only sets the git flag, and
        // "/p/.tessary/boards/b.json" only joins the board files.
        if (!path.contains(dataPart) && !path.contains(gitPart) && !path.endsWith(QLatin1String(".DS_Store")))
            outside.append(path);
    }
    if (git && onGitChange)
        onGitChange();
    if (!boardFiles.isEmpty() && onBoardFilesChange)
        onBoardFilesChange(boardFiles);
    if (!outside.isEmpty()) {
        for (const QString& path : outside) {
            // The path may itself be a listed folder, and its parent's listing names it, so both
            // entries go: "/p/src/a" drops "/p/src/a" and "/p/src".
            m_cache.remove(path);
            m_cache.remove(QFileInfo(path).path());
        }
        // Raised once per report and before the callbacks, so a listener that calls allFiles gets
        // a new walk instead of the old list.
        ++m_revision;
        emit revisionChanged();
        if (onExternalChange)
            onExternalChange(outside);
    }
}

// ---- open folders and listings

void FileTreeModel::storeExpanded() { m_defaults.setStringArray(m_defaultsKey, QStringList(m_expanded.begin(), m_expanded.end())); }

void FileTreeModel::expand(const QString& folder)
{
    if (m_expanded.contains(folder))
        return;
    m_expanded.insert(folder);
    storeExpanded();
    emit expandedChanged();
    explainUnlisted(folder);
}

void FileTreeModel::explainUnlisted(const QString& folder)
{
    // A folder that cannot be read opens onto nothing; the band says why.
    if (const std::optional<QString> problem = FileTree::listingProblem(folder))
        setErrorMessage(*problem);
}

void FileTreeModel::toggle(const QString& folder)
{
    // remove() returns true when the folder was open, so one call both closes it and decides the
    // direction.
    const bool opening = !m_expanded.remove(folder);
    if (opening)
        m_expanded.insert(folder);
    storeExpanded();
    emit expandedChanged();
    if (opening)
        explainUnlisted(folder);
}

QList<FileNode> FileTreeModel::children(const QString& folder) const
{
    auto found = m_cache.constFind(folder);
    if (found == m_cache.constEnd())
        found = m_cache.insert(folder, FileTree::children(folder));
    return *found;
}

void FileTreeModel::invalidate(const QStringList& folders)
{
    for (const QString& folder : folders)
        m_cache.remove(folder);
    // Rises even for an empty list of folders, which still makes allFiles walk again.
    ++m_revision;
    emit revisionChanged();
}

QString FileTreeModel::relative(const QString& path) const
{
    if (path == m_root)
        return {};
    // Compares text first, without resolving anything on disk. The slash check matters: with root
    // "/p", "/p/src/a" gives "src/a", while "/p2/a" falls through to the canonical comparison, and
    // a path outside the root comes back unchanged.
    if (path.startsWith(m_root) && path.size() > m_root.size() && path[m_root.size()] == u'/')
        return path.mid(m_root.size() + 1);
    const QString canonicalRoot = FileTree::canonicalPath(m_root);
    const QString canonical = FileTree::canonicalPath(path);
    if (canonical == canonicalRoot)
        return {};
    if (canonical.startsWith(canonicalRoot + u'/'))
        return canonical.mid(canonicalRoot.size() + 1);
    return path;
}

QStringList FileTreeModel::allFiles(qsizetype limit) const
{
    if (limit <= 0)
        return {};
    // A list cut at a smaller limit cannot answer a larger one.
    const bool cut = m_files.paths.size() >= m_files.limit;
    // A list shorter than its limit is complete: 40 paths kept at limit 100 also answer 500. With
    // 100 paths kept at limit 100, a request for 20 is cut from them, but 500 needs a new walk.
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
        // Copied, and the position advanced, before anything is pushed: push_back can reallocate
        // both vectors and leave level and at dangling.
        const FileNode node = level[at++];
        if (!node.isDirectory) {
            paths.append(node.url.mid(prefix));
        } else if (!QFileInfo(node.url).isSymLink()) {
            // Pushing pauses the current level, so a folder's contents come before its next
            // sibling. Links are skipped, so one pointing back to a parent cannot make the walk
            // endless.
            pending.push_back(FileTree::children(node.url));
            next.push_back(0);
        }
    }
    m_files = {m_revision, limit, paths};
    return paths;
}

// ---- observed state

void FileTreeModel::setSelectedPath(const std::optional<QString>& value)
{
    if (m_selectedPath == value)
        return;
    // Stored before the signal, so a slot reads the new value, and one that sets the same value
    // again ends at the check above.
    m_selectedPath = value;
    emit selectedPathChanged();
}

void FileTreeModel::setRenamingPath(const std::optional<QString>& value)
{
    if (m_renamingPath == value)
        return;
    m_renamingPath = value;
    emit renamingPathChanged();
}

void FileTreeModel::setCreating(const std::optional<Creating>& value)
{
    // Parent and kind are both compared, so switching from a new file to a new folder in the same
    // place still signals.
    if (m_creating == value)
        return;
    m_creating = value;
    emit creatingChanged();
}

void FileTreeModel::setErrorMessage(const std::optional<QString>& value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = value;
    emit errorMessageChanged();
}

void FileTreeModel::setPendingTrash(const std::optional<QString>& value)
{
    if (m_pendingTrash == value)
        return;
    m_pendingTrash = value;
    emit pendingTrashChanged();
}

void FileTreeModel::setPendingIncoming(const std::optional<IncomingFiles>& value)
{
    if (m_pendingIncoming == value)
        return;
    m_pendingIncoming = value;
    emit pendingIncomingChanged();
}

void FileTreeModel::setCopyingIn(bool value)
{
    if (m_isCopyingIn == value)
        return;
    m_isCopyingIn = value;
    emit isCopyingInChanged();
}

void FileTreeModel::setWritingBoardFiles(bool value)
{
    if (m_isWritingBoardFiles == value)
        return;
    m_isWritingBoardFiles = value;
    emit isWritingBoardFilesChanged();
}

void FileTreeModel::setDropTargetPath(const std::optional<QString>& value)
{
    // No value differs from the root path, so clearing the target also ends isRootDropTarget.
    if (m_dropTargetPath == value)
        return;
    m_dropTargetPath = value;
    emit dropTargetPathChanged();
}

} // namespace wexly
