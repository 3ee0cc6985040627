// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"
#include "services/project/DroppedItem.h"
#include "services/project/FileTree.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace wexly {

class FileWatcher;
class Preferences;
class Timer;
class Trash;

// The navigator's file tree of one project folder: open folders (remembered per root), the
// cached listing of each folder read so far, the selection, inline naming, the pending
// questions, the file operations, what drops and pastes bring in, and the drop highlight.
// Paths are absolute path texts; every write stays inside the root. Main thread only; the
// copy of outside files runs on the thread pool and reports back here.
class FileTreeModel final : public QObject {
    Q_OBJECT
public:
    enum class Creation { file, folder };
    struct Creating {
        QString parent;
        Creation kind = Creation::file;
        friend bool operator==(const Creating&, const Creating&) = default;
    };
    struct IncomingFiles {
        QStringList urls;
        QString directory;
        QStringList conflicts;
        friend bool operator==(const IncomingFiles&, const IncomingFiles&) = default;
    };
    enum class ConflictChoice { keepBoth, replace };
    struct DropBlock {
        bool top = false;
        bool bottom = false;
        friend bool operator==(const DropBlock&, const DropBlock&) = default;
    };
    // Where a view lies in the window (top-left origin); nothing once it is gone or hidden.
    using WindowRect = std::function<std::optional<Rect>()>;
    struct Anchor {
        WindowRect rect;
        QString folder;
    };

    // `defaults` keeps the open folders; `trash` takes what goes to the trash.
    FileTreeModel(QString root, Preferences& defaults, Trash& trash, QObject* parent = nullptr);
    // `freshLayout`: every folder starts closed and the stored set is not read (the process's
    // "--fresh-layout"); the first change stores the new set.
    FileTreeModel(QString root, Preferences& defaults, Trash& trash, bool freshLayout, QObject* parent = nullptr);
    explicit FileTreeModel(QString root, QObject* parent = nullptr);
    ~FileTreeModel() override;

    const QString& root() const { return m_root; }
    const QString& defaultsKey() const { return m_defaultsKey; }

    std::function<void(const QString& from, const QString& to)> onMove;
    std::function<void(const QString& path)> onDelete;
    std::function<void()> onGitChange;
    std::function<void(const QStringList& paths)> onBoardFilesChange;
    std::function<void(const QStringList& paths)> onExternalChange;

    // Sorts one watcher report out to the callbacks; the watcher calls it on the main thread.
    void handleReport(const QStringList& paths);
    // Whether another program still has the file open for writing, as the watcher saw it (a
    // change and no close since); and a wait of at most `ms` for its close (for the quit).
    bool beingWritten(const QString& path) const;
    bool awaitClosed(const QString& path, int ms) const;

    // ---- open folders and listings
    void expand(const QString& folder);
    void toggle(const QString& folder);
    bool isExpanded(const QString& folder) const { return m_expanded.contains(folder); }
    const QSet<QString>& expanded() const { return m_expanded; }
    // The folder's entries, from the cache or read once (a shared copy: the cache may change).
    QList<FileNode> children(const QString& folder) const;
    // Drops the cached listings and raises the revision once.
    void invalidate(const QStringList& folders);
    // Raised whenever cached listings were dropped, so views list their folders again.
    qint64 revision() const { return m_revision; }

    // The project-relative paths of the project's files in the navigator's walk (folders
    // first, names in natural order; dot names and hidden names left out, linked folders not
    // entered), at most `limit`; kept until the revision changes.
    QStringList allFiles(qsizetype limit) const;
    QString relative(const QString& path) const;

    // ---- observed state
    const std::optional<QString>& selectedPath() const { return m_selectedPath; }
    void setSelectedPath(const std::optional<QString>& value);
    const std::optional<QString>& renamingPath() const { return m_renamingPath; }
    void setRenamingPath(const std::optional<QString>& value);
    const std::optional<Creating>& creating() const { return m_creating; }
    void setCreating(const std::optional<Creating>& value);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString>& value);
    const std::optional<QString>& pendingTrash() const { return m_pendingTrash; }
    void setPendingTrash(const std::optional<QString>& value);
    const std::optional<IncomingFiles>& pendingIncoming() const { return m_pendingIncoming; }
    const std::optional<QString>& dropTargetPath() const { return m_dropTargetPath; }
    bool isCopyingIn() const { return m_isCopyingIn; }
    // Whether a copy into the project runs, however briefly, and how many bytes it has written
    // (read four times a second while it runs).
    bool isCopying() const { return m_copyToken.has_value(); }
    qint64 copiedBytes() const { return m_copiedBytes; }
    bool isWritingBoardFiles() const { return m_isWritingBoardFiles; }
    void setWritingBoardFiles(bool value);
    double rootHighlightTop() const { return m_rootHighlightTop; }

    // ---- file operations
    void beginCreating(Creation kind, const QString& folder);
    std::optional<QString> commitCreate(const QString& name);
    void beginRenaming(const QString& path);
    void commitRename(const QString& path, const QString& name);
    // Into a folder under its own name; nothing when it is there already or lies inside.
    void move(const QString& path, const QString& folder);
    // A path in the folder under "name n" (n from 2) whose name is free.
    static QString uniqueDestination(const QString& name, const QString& folder);
    void duplicate(const QString& path);
    void confirmTrash(const QString& path);
    void trash();

    // ---- where the last press went, for copy and paste
    // `focus`: what held the keyboard focus at the press (none counts as itself).
    void rowWasPressed(QObject* focus);
    void pressedElsewhere();
    bool receivesClipboardCommands(QObject* focusNow) const;
    // The selection as a file URL and as its path; nothing without a selection.
    std::unique_ptr<QMimeData> selectedFileData() const;
    // Puts the selection on the clipboard; false with nothing selected.
    bool copySelectedFile() const;
    QString pasteDirectory() const;
    void copyPath(const QString& path, bool relative) const;
    void revealInFinder(const QString& path) const;

    // ---- drops and pastes
    bool receiveDropped(const QList<DroppedItem>& items, const QString& folder);
    // The items a drag or the clipboard carries: file URLs, else the text.
    static QList<DroppedItem> droppedItems(const QMimeData& data);
    bool pasteFiles(const QMimeData& data);
    void resolveIncoming(std::optional<ConflictChoice> choice);

    // ---- drop targets
    void setDropTarget(const QString& folder, bool on);
    const std::optional<QString>& boardDragTarget() const { return m_boardDragTarget; }
    void setBoardDragTarget(const std::optional<QString>& folder);
    bool isRootDropTarget() const { return m_dropTargetPath == m_root; }
    std::optional<DropBlock> dropBlock(const QString& row) const;
    QString lastVisiblePath(const QString& folder) const;
    std::optional<QString> folder(Point windowPoint) const;
    static std::optional<QString> folder(Point point, std::optional<Rect> list, std::optional<Rect> header,
                                         const QList<QPair<Rect, QString>>& rows, const QString& root);
    void didWrite(const QStringList& paths, const QString& folder);

    QHash<QString, Anchor> rowAnchors;
    WindowRect listAnchor;
    WindowRect filesHeaderAnchor;

signals:
    void expandedChanged();
    void selectedPathChanged();
    void boardDragTargetChanged();
    void revisionChanged();
    void renamingPathChanged();
    void creatingChanged();
    void errorMessageChanged();
    void pendingTrashChanged();
    void pendingIncomingChanged();
    void dropTargetPathChanged();
    void isCopyingInChanged();
    void copiedBytesChanged();
    void isWritingBoardFilesChanged();
    void rootHighlightTopChanged();

private:
    void storeExpanded();
    void explainUnlisted(const QString& folder);
    void followMove(const QString& from, const QString& to);
    std::optional<QString> validate(const QString& name, const QString& folder,
                                    const std::optional<QString>& excluding) const;
    bool moveItem(const QString& from, const QString& to);
    bool copyOrAsk(const QStringList& urls, const QString& folder);
    void copyIn(const QStringList& urls, const QString& folder, bool replacing);
    void setPendingIncoming(const std::optional<IncomingFiles>& value);
    void setCopyingIn(bool value);
    void setCopiedBytes(qint64 value);
    void refreshDropTarget();
    void setDropTargetPath(const std::optional<QString>& value);

    QString m_root;
    QString m_defaultsKey;
    Preferences& m_defaults;
    Trash& m_trash;
    std::unique_ptr<FileWatcher> m_watcher;
    QSet<QString> m_expanded;
    mutable QHash<QString, QList<FileNode>> m_cache;
    qint64 m_revision = 0;
    std::optional<QString> m_selectedPath;
    std::optional<QString> m_renamingPath;
    std::optional<Creating> m_creating;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_pendingTrash;
    std::optional<IncomingFiles> m_pendingIncoming;
    std::optional<QString> m_dropTargetPath;
    std::optional<QString> m_boardDragTarget;
    QStringList m_targetStack;
    std::unique_ptr<Timer> m_springLoad;
    bool m_isCopyingIn = false;
    bool m_isWritingBoardFiles = false;
    double m_rootHighlightTop = 0;
    std::optional<QUuid> m_copyToken;
    std::unique_ptr<Timer> m_copyFlag;
    std::unique_ptr<Timer> m_copyProgress;
    std::shared_ptr<std::atomic<qint64>> m_copyCounter;
    qint64 m_copiedBytes = 0;
    // Set when the model goes, so a copy still running stops at its next step.
    std::shared_ptr<std::atomic_bool> m_closed = std::make_shared<std::atomic_bool>(false);
    bool m_rowPressed = false;
    QPointer<QObject> m_pressedFocus;
    bool m_pressedWithoutFocus = false;
    struct FileList {
        qint64 revision = -1;
        qsizetype limit = 0;
        QStringList paths;
    };
    mutable FileList m_files;
};

} // namespace wexly
