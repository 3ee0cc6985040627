// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <utility>

class QSocketNotifier;
struct inotify_event;

namespace wexly {

class Clock;
class Timer;

// Reports changed paths below one folder, on the thread that made it (the main thread).
// Every folder of the tree is watched except names of FileTree::hidden, other than ".git"
// and ".tessary"; a new folder is watched and then scanned, so files made in it before the
// watch are reported too. The first change after a quiet time is delivered at once, later
// ones gathered for 0.25 s. An overflow reports every watched folder. Nothing after stop().
// A rename within the tree is also told as a move, with its changes and before them, when
// nothing has taken the old name again by then. When the
// folder itself goes, its parent is watched until a folder of that name is back, which is
// then watched and reported again.
class FileWatcher {
public:
    static constexpr int latencyMs = 250;

    FileWatcher(const QString& path, std::function<void(const QStringList&)> onChange);
    FileWatcher(const QString& path, std::function<void(const QStringList&)> onChange, Clock& clock);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Told of each rename from one watched place to another (old path, new path).
    void setOnMove(std::function<void(const QString&, const QString&)> onMove) { m_onMove = std::move(onMove); }

    void stop();
    bool isWatching() const { return m_fd >= 0; }

    // Whether another program still writes the file: a change of it was seen (bytes written,
    // a truncation, its making) and no close after writing since, nor a rename over it or its
    // removal. The events waiting are taken in first (their report comes as usual).
    bool beingWritten(const QString& path);
    // Waits up to `ms` for the writer of the file to close it; whether it did (or none was at
    // work). Reports wait for the next turn of the event loop.
    bool awaitClosed(const QString& path, int ms);
    int watchedFolderCount() const { return int(m_folders.size()); }

private:
    void watchTree(const QString& folder, bool reportContents);
    // `deliver` false leaves what was read for the gathering window to report.
    void readEvents(bool deliverNow = true);
    void report(const QString& path);
    void deliver();
    void flushWindow();
    void watchParent();
    void rootCame();
    void rootWent();
    void rootEvent(const inotify_event& event);

    std::function<void(const QStringList&)> m_onChange;
    std::function<void(const QString&, const QString&)> m_onMove;
    QString m_root;
    int m_parentWatch = -1; // on the root's parent
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<Timer> m_window;
    QHash<int, QString> m_folders; // watch descriptor → folder path
    QHash<QString, int> m_watches;
    QStringList m_pending;
    QSet<QString> m_pendingSet;
    QList<std::pair<QString, QString>> m_moves; // renames waiting for the next delivery
    QSet<QString> m_writing; // files changed and not closed since
};

} // namespace wexly
