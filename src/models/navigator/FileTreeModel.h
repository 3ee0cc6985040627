// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class FileWatcher;

// The navigator's file tree of one project folder, with its watcher. The watcher's reports
// are sorted out here and handed to whoever set the callbacks (the project model).
class FileTreeModel final : public QObject {
    Q_OBJECT
public:
    explicit FileTreeModel(QString root, QObject* parent = nullptr);
    ~FileTreeModel() override;

    const QString& root() const { return m_root; }

    std::function<void(const QString& from, const QString& to)> onMove;
    std::function<void(const QString& path)> onDelete;
    std::function<void()> onGitChange;
    std::function<void(const QStringList& paths)> onBoardFilesChange;
    std::function<void(const QStringList& paths)> onExternalChange;

    // Sorts one watcher report out to the callbacks; the watcher calls it on the main thread.
    void handleReport(const QStringList& paths);

    void expand(const QString& folder);
    const QSet<QString>& expanded() const { return m_expanded; }

    const std::optional<QString>& selectedPath() const { return m_selectedPath; }
    void setSelectedPath(const std::optional<QString>& value);

    const std::optional<QString>& boardDragTarget() const { return m_boardDragTarget; }
    void setBoardDragTarget(const std::optional<QString>& folder);

    // Raised whenever cached listings were dropped, so views list their folders again.
    qint64 revision() const { return m_revision; }
    // Folders whose cached listing is stale since the last revision.
    const QSet<QString>& staleFolders() const { return m_staleFolders; }

    // The project-relative paths of the project's files in the navigator's walk (folders
    // first, names in natural order; dot names and hidden names left out, linked folders not
    // entered), at most `limit`; kept until the revision changes.
    QStringList allFiles(qsizetype limit) const;

signals:
    void expandedChanged();
    void selectedPathChanged();
    void boardDragTargetChanged();
    void revisionChanged();

private:
    QString m_root;
    std::unique_ptr<FileWatcher> m_watcher;
    QSet<QString> m_expanded;
    std::optional<QString> m_selectedPath;
    std::optional<QString> m_boardDragTarget;
    QSet<QString> m_staleFolders;
    qint64 m_revision = 0;
    struct FileList {
        qint64 revision = -1;
        qsizetype limit = 0;
        QStringList paths;
    };
    mutable FileList m_files;
};

} // namespace wexly
